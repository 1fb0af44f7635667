#pragma once
// Ravlin's work: pointing the bus activation of both automation servers at
// their installed programs, all or nothing.
#include <QList>
#include <QString>

namespace dcomtool {

// One automation server as the tool sets it up.
struct ServerEntry {
  QString busName;  // its activation file is "<busName>.service"
  QString program;  // the program's file name in its install folder
};

// `Materials`, then `Orvando`.
QList<ServerEntry> automationServers();

// Finds each server's program (its recorded install folder, else
// `toolFolder`), checks that it is an executable file and that the server is
// registered (its activation file exists), and only then rewrites the
// activation files whose Exec line differs. A failed write puts back the
// files already rewritten. Returns an empty text on success, else what
// failed; `changed` tells whether a file was rewritten.
QString ConfigureServers(const QList<ServerEntry>& servers, const QString& toolFolder,
                         bool* changed = nullptr);

// The tool's run for both servers: 0, or -1 after printing what failed to
// stderr. The bus rereads its configuration when a file changed.
int RunRavlin(const QString& toolFolder);

}  // namespace dcomtool
