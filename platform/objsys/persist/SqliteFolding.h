#pragma once
// SQLite's own UPPER() folds Latin letters only. On a SQLite connection it
// is replaced by one that folds as QString::toUpper does, so searches that
// ignore case (Cyrillic included) run in the database as in memory.
#include <QSqlDatabase>

namespace bo {

// True when the connection's UPPER() now folds as the program does; false
// for other drivers, or when the driver's SQLite is not the one linked here.
bool foldCaseAsProgram(const QSqlDatabase& db);

}  // namespace bo
