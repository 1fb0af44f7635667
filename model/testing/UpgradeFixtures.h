#pragma once
// Old catalogue databases of structure 11.0 and 11.1, built from the layout
// the mapper makes from the model with the upgrade's history taken back,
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

// The tables a new catalogue gets: the mapper's schema of the model.
void createNewCatalogue(QSqlDatabase& db);

// Every table with its columns and their SQL types, sorted: what two
// catalogues of one structure share.
QStringList layoutOf(QSqlDatabase& db);

// The checks, each on an empty database.
// An old catalogue of structure 11.<subVersion>, upgraded, has the tables
// and columns, with their types, that a new catalogue gets from the model
// (made in `fresh`, of the same kind).
void upgradedCatalogueMatchesANewOne(QSqlDatabase& old, QSqlDatabase& fresh, int subVersion);
void upgradeFrom110ReachesCurrentStructure(QSqlDatabase& db);
void upgradeFrom111ReachesCurrentStructure(QSqlDatabase& db);
void failureMidwayLeavesDatabaseAsItWas(QSqlDatabase& db);
void currentAndNewDatabasesAreLeftAlone(QSqlDatabase& db);
// A catalogue whose property links are doubled opens without their unique
// index and gets it once the doubles are gone; then a double is refused.
void propertyLinksGetTheirUniqueKey(QSqlDatabase& db);

}  // namespace upgradetest
