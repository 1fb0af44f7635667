#include "main_window/window/MainWindowPanels.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QTableView>

#include "catalogue/SavedObject.h"
#include "core/widgets/GridHelpers.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/panels/MaterialAppPanel.h"
#include "main_window/panels/ObjectsPanel.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "model/MaterialClasses_classes.h"
#include "window_entries/MainWindowEntries.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mainwindow {

TfrmProperties::TfrmProperties(int operations, QWidget* parent) : QFrame(parent), operations_(operations) {
  setObjectName(QStringLiteral("frmProperties"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(2, 2, 2, 2);
  cbFilters = new QComboBox(this);
  cbFilters->setObjectName(QStringLiteral("cbFilters"));
  cbFilters->addItem(QStringLiteral("Все свойства"));
  bgProperties = new QTableWidget(0, 2, this);
  bgProperties->setObjectName(QStringLiteral("bgProperties"));
  bgProperties->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
  bgProperties->horizontalHeader()->setStretchLastSection(true);
  bgProperties->verticalHeader()->hide();
  bgProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  box->addWidget(cbFilters);
  box->addWidget(bgProperties, 1);
}

void TfrmProperties::SetObject(bo::BusinessObject* object, bo::BusinessObject* owner) {
  object_ = object;
  owner_ = owner;
}

void TfrmProperties::SelectFilter(const QString& name) {
  const int i = cbFilters->findText(name);
  cbFilters->setCurrentIndex(i < 0 ? 0 : i);
}

QString TfrmProperties::SelectedFilter() const { return cbFilters->currentText(); }

QFrame* CreateStandInPanel(const QString& name, QWidget* parent, const catalogue::Session& session,
                           PanelHost* host) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::StyledPanel);
  if (name == QLatin1String("pnSortamentEx")) {
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(CreateTypoSizesPanel(session, host, panel));
  } else if (name == QLatin1String("pnObjects")) {
    CreateObjectsPanel(session, panel);
  } else if (name == QLatin1String("pnMaterialApp")) {
    CreateMaterialAppPanel(session, panel);
  }
  return panel;
}

bool DragObjectReference(QWidget* source, QEvent* event, bo::BusinessObject* object) {
  static QPoint pressedAt;
  if (event->type() == QEvent::MouseButtonPress) {
    pressedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
    return false;
  }
  if (event->type() != QEvent::MouseMove || !object) return false;
  auto* move = static_cast<QMouseEvent*>(event);
  if (!(move->buttons() & Qt::LeftButton) ||
      (move->position().toPoint() - pressedAt).manhattanLength() < QApplication::startDragDistance())
    return false;
  auto* drag = new QDrag(source);
  auto* mime = new QMimeData;
  mime->setData(kReferenceMimeType, catalogue::GetObjectReference(object).toUtf8());
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
  return true;
}

void ApplyDockedPanelFonts(QWidget* window, const DisplayFont& font) {
  // A font and its colour on a control.
  const auto apply = [&font](QWidget* control, const QString& area) {
    if (!control) return;
    QColor color;
    const QFont f = font(area, &color);
    if (auto* grid = qobject_cast<QTableView*>(control))
      core::ApplyGridFont(grid, f);
    else
      control->setFont(f);
    QPalette p = control->palette();
    p.setColor(QPalette::Text, color);
    control->setPalette(p);
  };
  if (auto* typoSizes = window->findChild<TfrmTypoSizes*>()) {
    typoSizes->SetInstanceFont(font(QStringLiteral("Экземпляры сортаментов"), nullptr));
    typoSizes->SetTypoSizeFont(font(QStringLiteral("Типоразмеры"), nullptr));
    typoSizes->SetSizeFont(font(QStringLiteral("Определяемые размеры"), nullptr));
  }
  if (auto* objects = window->findChild<TfrmObjects*>())
    apply(objects->dbgObjects, QStringLiteral("Панель параметров объекта"));
  if (auto* properties = window->findChild<TfrmProperties*>())
    apply(properties->bgProperties, QStringLiteral("Панель свойств"));
  if (auto* favourites = window->findChild<FavouritesWindow*>())
    apply(favourites->tree(), QStringLiteral("Избранное"));
}

void SetDockedPanelsEditable(QWidget* window, bool on) {
  if (auto* typoSizes = window->findChild<TfrmTypoSizes*>()) typoSizes->SetEditable(on);
}

void UpdateDockedPanels(QWidget* window, int treeKind, const TSelectionTable& selection,
                        bo::BusinessObject* current) {
  const DockedObjects docked = DockedPanelObjects(treeKind, selection, current);
  if (auto* typoSizes = window->findChild<TfrmTypoSizes*>()) {
    typoSizes->SetSelectionTable(&selection);
    typoSizes->SetTreeView(treeKind);
    typoSizes->SetSortamentMaterial(docked.link);
  }
  if (auto* objects = window->findChild<TfrmObjects*>()) objects->SetObject(docked.objects);
  if (auto* material = window->findChild<TfrmMaterialApp*>()) material->SetMaterial(docked.material);
}

}  // namespace mainwindow
