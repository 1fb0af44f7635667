#include "platform/ui/FileDialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardPaths>

namespace uikit {

namespace {

QString& lastFolder() {
  static QString folder;
  return folder;
}

// The columns of the file list as a Russian user reads them: Qt's own
// follow the system's language and show "Folder", "bytes" and "Dec".
class RussianFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const titles[] = {"Имя", "Размер", "Тип", "Изменён"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
      return QString::fromUtf8(titles[section]);
    return QIdentityProxyModel::headerData(section, orientation, role);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole || index.column() == 0)
      return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    switch (index.column()) {
      case 1:
        return info.isDir() ? QString()
                            : russian.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
      case 2:
        if (info.isDir()) return QStringLiteral("Папка");
        return info.suffix().isEmpty() ? QStringLiteral("Файл")
                                       : QStringLiteral("Файл %1").arg(info.suffix().toUpper());
      case 3:
        return russian.toString(info.lastModified(), QStringLiteral("dd.MM.yyyy HH:mm"));
      default:
        return QIdentityProxyModel::data(index, role);
    }
  }
};

QString run(QWidget* parent, QFileDialog::AcceptMode mode, const QString& suggested, const QString& filter,
            QFileDialog::Options options) {
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("fileDialog"));
  dialog.setOptions(options | QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  dialog.setProxyModel(new RussianFileColumns(&dialog));
  const QString start = FileDialogStart(suggested);
  const QFileInfo info(start);
  if (info.isDir()) {
    dialog.setDirectory(start);
  } else {
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().constFirst();
  RememberFileDialogChoice(chosen);
  return chosen;
}

}  // namespace

QString FileDialogStart(const QString& suggested) {
  const QFileInfo given(suggested);
  if (!suggested.isEmpty() && given.isAbsolute()) {
    if (given.isDir()) return given.absoluteFilePath();
    if (given.dir().exists()) return given.absoluteFilePath();
  }
  QString folder = lastFolder();
  if (folder.isEmpty() || !QDir(folder).exists()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  }
  const QString name = suggested.isEmpty() ? QString() : given.fileName();
  return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

void RememberFileDialogChoice(const QString& chosen) {
  if (chosen.isEmpty()) return;
  const QFileInfo info(chosen);
  lastFolder() = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

QString LastFileDialogFolder() { return lastFolder(); }
void ForgetFileDialogFolder() { lastFolder().clear(); }

QString OpenFileName(QWidget* parent, const QString& suggested, const QString& filter,
                     QFileDialog::Options options) {
  return run(parent, QFileDialog::AcceptOpen, suggested, filter, options);
}

QString SaveFileName(QWidget* parent, const QString& suggested, const QString& filter,
                     QFileDialog::Options options) {
  return run(parent, QFileDialog::AcceptSave, suggested, filter, options);
}

}  // namespace uikit
