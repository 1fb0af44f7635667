#include "platform/base/Folders.h"

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veltrano {
namespace {

QString ensured(const QString& path) {
  QDir().mkpath(path);
  return QDir::cleanPath(path);
}

QString xdg(const char* var, const QString& fallbackUnderHome) {
  const QString value = qEnvironmentVariable(var);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
  return QDir::homePath() + fallbackUnderHome;
}

}  // namespace

QString settingsFolder() {
  const QString home = qEnvironmentVariable("VELTRANO_HOME");
  if (!home.isEmpty()) return ensured(home);
  return ensured(xdg("XDG_CONFIG_HOME", "/.config") + "/veltrano");
}

QString dataFolder() { return ensured(xdg("XDG_DATA_HOME", "/.local/share") + "/veltrano"); }

QString runtimeFolder() {
  const QString rt = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!rt.isEmpty() && QDir(rt).exists()) return QDir::cleanPath(rt);
  // Named by the user's number, and used only when it is really ours: a
  // shared temporary folder lets anybody create the name first.
  const QString own = QDir::tempPath() + "/veltrano-" + QString::number(::getuid());
  ensured(own);
  const QFileInfo info(own);
  if (info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid()) {
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return own;
  }
  return ensured(settingsFolder() + "/run");
}

QString settingsFile(const QString& name) { return settingsFolder() + "/" + name; }

}  // namespace veltrano
