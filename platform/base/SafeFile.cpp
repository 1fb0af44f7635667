#include "platform/base/SafeFile.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace veltrano {

QString writeFileAtomically(const QString& path, const QByteArray& content) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(content) != content.size()) {
    const QString why = file.errorString();
    file.cancelWriting();
    return why;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

QString keepDamagedFile(const QString& path) {
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
  QString target = path + ".damaged-" + stamp;
  for (int n = 2; QFile::exists(target); ++n) target = path + ".damaged-" + stamp + "-" + QString::number(n);
  return QFile::rename(path, target) ? target : QString();
}

}  // namespace veltrano
