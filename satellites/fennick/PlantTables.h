#pragma once
// Fennick's four tables: groups of enterprises (GroupPlant), enterprises
// (NamePlant), parameter definitions (ParamPlant) and the enterprises'
// parameter values (ParamsPlants). Rows are found by identifier; names are
// only shown. Identifiers are the table's largest + 1, taken inside the
// write's transaction.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "satellites/data/Database.h"

namespace satellites::fennick {

struct GroupRow {
  qint64 id = 0;
  QString name;
  qint64 partOf = -1;  // -1: a top-level group
  int sel = 0;         // 1: a favourite
};

struct PlantRow {
  qint64 id = 0;
  QString name;
  qint64 group = 0;
  int sel = 0;
};

struct ParamRow {
  qint64 id = 0;
  QString name;
};

struct ValueRow {
  qint64 plant = 0;
  qint64 param = 0;
  QString value;
};

// Groups sorted by identifier and enterprises in table order, read on one
// connection.
struct Catalogue {
  QList<GroupRow> groups;
  QList<PlantRow> plants;
  qint64 nextGroupId = 1;  // largest + 1 over all rows
  qint64 nextPlantId = 1;
};

// Statements that make the tables in the program's own file (SQLite) or in
// a PostgreSQL database.
QStringList PlantCreateStatements(bool postgres = false);
// The four tables, made by a data source where they are missing.
TableSetup PlantTableSetup();

// Unless noted, a table that cannot be read is said once; the loader then
// gives false or nothing.
bool LoadCatalogue(DataSource& source, Catalogue& out);
// Parameter definitions in table order; nothing, and nothing said, when the
// table is unreadable (the search dialog says it in its own words).
std::optional<QList<ParamRow>> LoadParams(DataSource& source);
// Name and value of each parameter value of an enterprise, in table order.
std::optional<QList<std::pair<QString, QString>>> LoadPlantValues(DataSource& source, qint64 plantId);
// Every definition with the enterprise's value (empty when it has none).
std::optional<QList<std::pair<ParamRow, QString>>> LoadPlantEditValues(DataSource& source, qint64 plantId);
// Every enterprise and every value, for a search pass.
bool LoadSearchData(DataSource& source, QList<PlantRow>& plants, QList<ValueRow>& values);

// What a dialog of enterprise data gives: values of known parameters, and new
// parameters (name and value) to define.
struct PlantData {
  QString name;
  QList<std::pair<qint64, QString>> values;
  QList<std::pair<QString, QString>> newParams;
};

// Each write runs in one transaction; nothing or 0 when it failed (said).
std::optional<qint64> AddPlant(DataSource& source, qint64 groupId, const PlantData& data);
bool EditPlant(DataSource& source, qint64 plantId, const PlantData& data);
std::optional<qint64> AddGroup(DataSource& source, const QString& name, qint64 partOf);

enum class Kind { Group = 0, Plant = 1 };
struct ObjectRef {
  Kind kind = Kind::Plant;
  qint64 id = 0;
  bool operator==(const ObjectRef&) const = default;
};
// Deletes groups and enterprises (with their values) by identifier.
bool DeleteObjects(DataSource& source, const QList<ObjectRef>& objects);
bool SetFavoriteFlags(DataSource& source, const QList<ObjectRef>& objects, int value);

}  // namespace satellites::fennick
