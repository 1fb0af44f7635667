#include "platform/base/Folders.h"

#include <QDir>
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
  const QString own = QDir::tempPath() + "/veltrano-" + qEnvironmentVariable("USER", "user");
  ensured(own);
  QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return own;
}

QString settingsFile(const QString& name) { return settingsFolder() + "/" + name; }

}  // namespace veltrano
