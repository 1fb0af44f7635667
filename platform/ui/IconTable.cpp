#include "platform/ui/IconTable.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QStandardPaths>

// Outside any namespace, as the resource initialiser needs.
static void initUiIcons() { Q_INIT_RESOURCE(ui_icons); }

namespace uikit {

namespace {
const char* const kTheme = "Adwaita";
const char* const kFallback = "text-x-generic";

// Even index: the picture; odd: the same one selected.
const QHash<int, QString>& treeNames() {
  static const QHash<int, QString> names{
      {0, QStringLiteral("folder")},
      {1, QStringLiteral("folder")},
      {2, QStringLiteral("folder-open")},
      {3, QStringLiteral("folder-open")},
      {4, QStringLiteral("text-x-generic")},
      {5, QStringLiteral("text-x-generic")},
      {6, QStringLiteral("x-office-document")},
      {7, QStringLiteral("x-office-document")},
      {8, QStringLiteral(":/veltrano/icons/shape.svg")},
      {9, QStringLiteral(":/veltrano/icons/shape.svg")},
      {10, QStringLiteral(":/veltrano/icons/processing.svg")},
      {11, QStringLiteral(":/veltrano/icons/processing.svg")},
      {12, QStringLiteral(":/veltrano/icons/material.svg")},
      {13, QStringLiteral(":/veltrano/icons/material.svg")},
      {14, QStringLiteral(":/veltrano/icons/sortament.svg")},
      {15, QStringLiteral(":/veltrano/icons/sortament.svg")},
      {16, QStringLiteral(":/veltrano/icons/unit.svg")},
      {17, QStringLiteral(":/veltrano/icons/unit.svg")},
  };
  return names;
}

const QHash<int, QString>& actionNames() {
  static const QHash<int, QString> names{
      {2, QStringLiteral("document-open-symbolic")},         // read mode
      {8, QStringLiteral("document-edit-symbolic")},         // editing mode
      {35, QStringLiteral("insert-link-symbolic")},          // an inherited property value
      {48, QStringLiteral("view-restore-symbolic")},         // collapse the tree
      {67, QStringLiteral("edit-paste-symbolic")},           // object clipboard
      {73, QStringLiteral("object-select-symbolic")},        // choose
      {115, QStringLiteral("document-new-symbolic")},        // add an item
      {116, QStringLiteral("dialog-information-symbolic")},  // about an item
      {117, QStringLiteral("document-edit-symbolic")},       // change an item
      {124, QStringLiteral("edit-delete-symbolic")},         // delete an item
  };
  return names;
}
// The picture's shape filled with one colour.
QPixmap tinted(const QPixmap& picture, const QColor& colour) {
  QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), colour);
  painter.end();
  return QPixmap::fromImage(image);
}

QIcon recoloured(const QIcon& symbolic) {
  const QPalette palette = QGuiApplication::palette();
  const QColor ink = palette.color(QPalette::Active, QPalette::WindowText);
  QColor pale = ink;
  pale.setAlphaF(0.35f);
  const QColor selected = palette.color(QPalette::Active, QPalette::HighlightedText);
  QIcon out;
  for (int side : {16, 22, 24, 32, 48}) {
    const QPixmap picture = symbolic.pixmap(QSize(side, side));
    if (picture.isNull()) continue;
    out.addPixmap(tinted(picture, ink), QIcon::Normal);
    out.addPixmap(tinted(picture, ink), QIcon::Active);
    out.addPixmap(tinted(picture, pale), QIcon::Disabled);
    out.addPixmap(tinted(picture, selected), QIcon::Selected);
  }
  return out.isNull() ? symbolic : out;
}

}  // namespace

QIcon ThemeIcon(const QString& name) {
  UseIconTheme();
  QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull() || !name.endsWith(QLatin1String("-symbolic"))) return icon;
  return recoloured(icon);
}

void UseIconTheme() {
  static const bool once = (initUiIcons(), true);
  Q_UNUSED(once);
  if (QIcon::themeName() == QLatin1String(kTheme)) return;
  // Platforms without a desktop theme (offscreen) search no system folder.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& dir : QStandardPaths::locateAll(
           QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
    if (!paths.contains(dir)) paths << dir;
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(QString::fromLatin1(kTheme));
}

QString ImageName(ImageList list, int index) {
  const auto& names = list == ImageList::Tree ? treeNames() : actionNames();
  return names.value(index, QString::fromLatin1(kFallback));
}

QIcon ImageIcon(ImageList list, int index) {
  UseIconTheme();
  const QString name = ImageName(list, index);
  if (name.startsWith(QLatin1Char(':'))) return QIcon(name);
  QIcon icon = ThemeIcon(name);
  return icon.isNull() ? QIcon::fromTheme(QString::fromLatin1(kFallback)) : icon;
}

}  // namespace uikit
