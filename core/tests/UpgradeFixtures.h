#pragma once
// Old catalogue databases built from the layouts of structure 11.0 and 11.1,
// and the suite of upgrade checks run on SQLite and on PostgreSQL.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace upgradetest {

// Builds an empty-data catalogue of structure 11.0 or 11.1 (no VERSION
// table) with one material, one sortament instance and the object layer's
// system tables.
void buildOldCatalogue(QSqlDatabase& db, int subVersion);

// Every table with its columns and the contents of the system tables, so two
// states of a database can be compared.
QString describe(QSqlDatabase& db);

// The checks, each on a freshly built database supplied by `open`.
void upgradeFrom110ReachesCurrentStructure(QSqlDatabase& db);
void upgradeFrom111ReachesCurrentStructure(QSqlDatabase& db);
void failureMidwayLeavesDatabaseAsItWas(QSqlDatabase& db);
void currentAndNewDatabasesAreLeftAlone(QSqlDatabase& db);

}  // namespace upgradetest
