#include "platform/com/Activation.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

#include "platform/base/Folders.h"
#include "platform/base/SafeFile.h"

namespace com {

ServerSwitches parseServerSwitches(const QStringList& arguments) {
  ServerSwitches s;
  for (const QString& a : arguments) {
    if (a.size() < 2 || (a[0] != '/' && a[0] != '-')) continue;
    const QString name = a.mid(1).toUpper();
    if (name == "REGSERVER")
      s.regServer = true;
    else if (name == "UNREGSERVER")
      s.unregServer = true;
    else if (name == "EMBEDDING")
      s.embedding = true;
    else if (name == "AUTOMATION")
      s.automation = true;
  }
  return s;
}

QString activationFilePath(const QString& busName) {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty() || !QDir::isAbsolutePath(data)) data = QDir::homePath() + "/.local/share";
  return QDir::cleanPath(data) + "/dbus-1/services/" + busName + ".service";
}

QString activationExecLine(const QString& program) {
  QString path = QFileInfo(program).absoluteFilePath();
  if (path.contains(' ') || path.contains('\t') || path.contains('"') || path.contains('\\')) {
    path.replace('\\', "\\\\").replace('"', "\\\"");
    path = '"' + path + '"';
  }
  return path + " -embedding";
}

QByteArray activationFileContent(const QString& busName, const QString& program) {
  return QString("[D-BUS Service]\nName=%1\nExec=%2\n").arg(busName, activationExecLine(program)).toUtf8();
}

QString writeActivationFile(const QString& busName, const QString& program) {
  const QString file = activationFilePath(busName);
  if (!QDir().mkpath(QFileInfo(file).absolutePath()))
    return QString("Не удалось создать папку %1").arg(QFileInfo(file).absolutePath());
  return veltrano::writeFileAtomically(file, activationFileContent(busName, program));
}

QString removeActivationFile(const QString& busName) {
  QFile file(activationFilePath(busName));
  if (!file.exists() || file.remove()) return {};
  return QString("Не удалось удалить %1: %2").arg(file.fileName(), file.errorString());
}

namespace {
// QSettings writes through a temporary file and a lock, so two servers
// registering at once both keep their entry.
QString installKey(const QString& busName) { return busName + "/InstallPath"; }
QString installFile() { return veltrano::settingsFile("install.ini"); }
}  // namespace

QString recordedInstallPath(const QString& busName) {
  return QSettings(installFile(), QSettings::IniFormat).value(installKey(busName)).toString();
}

QString recordInstallPath(const QString& busName, const QString& folder) {
  QSettings ini(installFile(), QSettings::IniFormat);
  ini.setValue(installKey(busName), folder);
  ini.sync();
  if (ini.status() != QSettings::NoError) return QString("Не удалось записать %1").arg(installFile());
  return {};
}

void reloadBusConfig(const QDBusConnection& connection) {
  if (!connection.isConnected()) return;
  connection.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "ReloadConfig"),
                  QDBus::Block, 5000);
}

std::optional<int> handleRegistration(const ServerSwitches& switches, const QString& busName) {
  const QString program = QCoreApplication::applicationFilePath();
  if (switches.unregServer) {
    const QString error = removeActivationFile(busName);
    if (!error.isEmpty()) {
      std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
      return 1;
    }
    reloadBusConfig(QDBusConnection::sessionBus());
    return 0;
  }
  if (switches.regServer) {
    const QString error = recordInstallPath(busName, QFileInfo(program).absolutePath());
    if (!error.isEmpty()) {
      std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
      return 1;
    }
  }
  const QString error = writeActivationFile(busName, program);
  // Every start refreshes the activation file; a failure there must be seen
  // even when it does not stop this start.
  if (!error.isEmpty() && !switches.regServer) std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
  if (switches.regServer) {
    if (!error.isEmpty()) {
      std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
      return 1;
    }
    reloadBusConfig(QDBusConnection::sessionBus());
    return 0;
  }
  return std::nullopt;
}

std::optional<int> registerFromMain(int& argc, char** argv, const QString& busName) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const ServerSwitches switches = parseServerSwitches(arguments);
  if (!switches.regServer && !switches.unregServer) return std::nullopt;
  QCoreApplication app(argc, argv);
  return handleRegistration(switches, busName);
}

}  // namespace com
