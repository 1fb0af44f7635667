#pragma once
// Ravlin's work: pointing the bus activation of both automation servers at
// their installed programs, all or nothing.
#include <QList>
#include <QString>
#include <QStringList>

namespace dcomtool {

// One automation server as the tool sets it up.
struct ServerEntry {
  QString busName;  // its activation file is "<busName>.service"
  QString program;  // the program's file name in its install folder
};

// `Materials`, then `Orvando`.
QList<ServerEntry> automationServers();

// Finds each server's program (its recorded install folder; `toolFolder`
// when none is recorded or the program is gone from there), checks that it is an executable file and that the
// server is registered (its activation file exists), and only then rewrites the activation files whose Exec
// line differs. A failed write puts back the files already rewritten. Returns an empty text on success, else
// what failed; `written` gets each rewritten file with the program it names.
QString ConfigureServers(const QList<ServerEntry>& servers, const QString& toolFolder,
                         QStringList* written = nullptr);

// The tool's run for both servers: 0 after one line to stdout saying what
// was written or that nothing needed writing, or -1 after printing what
// failed to stderr. The bus rereads its configuration when a file changed.
int RunRavlin(const QString& toolFolder);

}  // namespace dcomtool
