#pragma once
// Registration of a server with the session bus: the activation file that
// lets a client's first call start the server, and the server switches.
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <optional>

namespace com {

// The server switches "RegServer", "UnregServer", "Embedding" and
// "Automation", each after "/" or "-", in any letter case.
struct ServerSwitches {
  bool regServer = false;
  bool unregServer = false;
  bool embedding = false;
  bool automation = false;
  // Started by the bus for a client.
  bool byAutomation() const { return embedding || automation; }
};
ServerSwitches parseServerSwitches(const QStringList& arguments);

// $XDG_DATA_HOME/dbus-1/services/<busName>.service (XDG_DATA_HOME defaults
// to ~/.local/share), one of the bus's standard session service folders.
QString activationFilePath(const QString& busName);

// The Exec line: the program's absolute path (quoted when it holds blanks)
// and the embedding switch, so that an activated start is an automation start.
QString activationExecLine(const QString& program);

// The activation file's text: bus name and Exec line.
QByteArray activationFileContent(const QString& busName, const QString& program);

// Write or remove the activation file; an empty text on success, else what
// failed. Removing a file that is not there succeeds.
QString writeActivationFile(const QString& busName, const QString& program);
QString removeActivationFile(const QString& busName);

// The folder a server was registered from ("InstallPath" under the bus name
// in "install.ini" of the settings folder), recorded at "-RegServer" so that
// set-up tools find the program; empty when none is recorded.
QString recordedInstallPath(const QString& busName);
// Records it; an empty text on success, else what failed.
QString recordInstallPath(const QString& busName, const QString& folder);

// Asks the bus to reread its configuration; best effort.
void reloadBusConfig(const QDBusConnection& connection);

// Handles the register and unregister switches for the running program:
// returns the exit code when the program must end now (0, or 1 after
// printing the error to stderr), nothing otherwise. Registering also records
// the program's folder (recordInstallPath). On other starts the file
// is rewritten and a failure ignored.
std::optional<int> handleRegistration(const ServerSwitches& switches, const QString& busName);

// The register and unregister switches from main, before the program makes
// its application: registering writes files only, so it runs on a core
// application and needs no display. The exit code when either switch is
// given, nothing otherwise.
std::optional<int> registerFromMain(int& argc, char** argv, const QString& busName);

}  // namespace com
