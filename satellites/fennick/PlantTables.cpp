/*
 * Reads and writes the four tables behind the trees: groups, enterprises, parameter names, and the
 * values that link an enterprise to a parameter. Each loader opens its own connection and reports
 * failure as false or nullopt, which callers can tell from an empty result. Changes run inside
 * source.write, where the callback returns false at the first step that fails. New identifiers are
 * the highest existing one plus one, found in the same callback that inserts the row.
 */
#include "satellites/fennick/PlantTables.h"

namespace satellites::fennick {
namespace {

// Only inserts, so an enterprise that already has values must have them deleted first, as
// EditPlant does.
bool writeValues(Database& db, qint64 plantId, const PlantData& data) {
  Recordset values(db, "ParamsPlants");
  for (const auto& [param, value] : data.values) {
    // A blank value gets no row; LoadPlantEditValues turns the missing row back into a blank
    // field.
    if (value.isEmpty()) continue;
    if (!values.AddNew({{"ID_Plant", plantId}, {"ID_Param", param}, {"ZValue", value}})) return false;
  }
  qint64 nextParam = db.MaxValue("ParamPlant", "ID_Param");
  // A negative maximum is treated as a failed query.
  if (nextParam < 0) return false;
  Recordset params(db, "ParamPlant");
  for (const auto& [name, value] : data.newParams) {
    // A new parameter needs both a name and a value. The check precedes the increment, so a
    // skipped entry uses up no identifier: with 12 as the highest, two complete entries around an
    // incomplete one get 13 and 14.
    if (name.isEmpty() || value.isEmpty()) continue;
    ++nextParam;
    if (!params.AddNew({{"ID_Param", nextParam}, {"NameParam", name}})) return false;
    if (!values.AddNew({{"ID_Plant", plantId}, {"ID_Param", nextParam}, {"ZValue", value}})) return false;
  }
  return true;
}

}  // namespace

QStringList PlantCreateStatements(bool postgres) {
  // ID_Row is the one key the inserts here leave to the database. SERIAL supplies it on
  // PostgreSQL, while in SQLite an INTEGER PRIMARY KEY fills itself. The loaders sort values by
  // it, which gives the order of insertion.
  const QString rowKey = postgres ? "\"ID_Row\" SERIAL PRIMARY KEY" : "\"ID_Row\" INTEGER PRIMARY KEY";
  // Lets the statements run again on a database that already has the tables. The quoted names keep
  // their mixed case on PostgreSQL, which would otherwise fold them to lower case.
  const QString ifNew = "CREATE TABLE IF NOT EXISTS ";
  return {ifNew +
              "\"GroupPlant\" (\"ID_Group\" INTEGER PRIMARY KEY, \"NameGroup\" TEXT, \"PartOf\" INTEGER, "
              "\"ObjectID\" INTEGER, \"SEL\" INTEGER NOT NULL DEFAULT 0)",
          ifNew +
              "\"NamePlant\" (\"ID_Plant\" INTEGER PRIMARY KEY, \"NamePlant\" TEXT, \"ID_Group\" INTEGER, "
              "\"SEL\" INTEGER NOT NULL DEFAULT 0)",
          ifNew + "\"ParamPlant\" (\"ID_Param\" INTEGER PRIMARY KEY, \"NameParam\" TEXT)",
          ifNew + "\"ParamsPlants\" (" + rowKey +
              ", \"ID_Plant\" INTEGER, \"ID_Param\" INTEGER, \"ZValue\" TEXT)"};
}

TableSetup PlantTableSetup() {
  return {{"GroupPlant", "NamePlant", "ParamPlant", "ParamsPlants"}, PlantCreateStatements};
}

bool LoadCatalogue(DataSource& source, Catalogue& out) {
  auto db = source.connect();
  if (!db) return false;
  Recordset groups(*db, "GroupPlant");
  Recordset plants(*db, "NamePlant");
  if (!groups.Open({}, "ID_Group") || !plants.Open({}, "ID_Plant")) {
    source.reportReadFailure(*db);
    return false;
  }
  // Filled locally and moved to out at the end, so a failed load leaves the caller's catalogue
  // untouched.
  Catalogue c;
  c.groups.reserve(groups.GetRecordCount());
  qint64 largest = 0;
  // Column positions are looked up once, ahead of the loop, rather than by name for every row.
  const int gId = groups.fieldIndex("ID_Group"), gName = groups.fieldIndex("NameGroup"),
            gPartOf = groups.fieldIndex("PartOf"), gSel = groups.fieldIndex("SEL");
  for (int i = 0; i < groups.GetRecordCount(); ++i) {
    GroupRow g;
    g.id = groups.field(i, gId).toLongLong();
    g.name = groups.field(i, gName).toString();
    g.partOf = groups.field(i, gPartOf).toLongLong();
    g.sel = groups.field(i, gSel).toInt();
    largest = std::max(largest, g.id);
    c.groups << g;
  }
  // Identifiers 2 and 5 give 6, and an empty table gives 1. Gaps are not reused.
  c.nextGroupId = largest + 1;
  largest = 0;
  c.plants.reserve(plants.GetRecordCount());
  const int pId = plants.fieldIndex("ID_Plant"), pName = plants.fieldIndex("NamePlant"),
            pGroup = plants.fieldIndex("ID_Group"), pSel = plants.fieldIndex("SEL");
  for (int i = 0; i < plants.GetRecordCount(); ++i) {
    PlantRow p;
    p.id = plants.field(i, pId).toLongLong();
    p.name = plants.field(i, pName).toString();
    p.group = plants.field(i, pGroup).toLongLong();
    p.sel = plants.field(i, pSel).toInt();
    largest = std::max(largest, p.id);
    c.plants << p;
  }
  c.nextPlantId = largest + 1;
  out = std::move(c);
  return true;
}

std::optional<QList<ParamRow>> LoadParams(DataSource& source) {
  auto db = source.connect();
  if (!db) return std::nullopt;
  Recordset rs(*db, "ParamPlant");
  // nullopt means the read failed; a table without parameters gives an empty list.
  if (!rs.Open({}, "ID_Param")) return std::nullopt;
  QList<ParamRow> params;
  for (int i = 0; i < rs.GetRecordCount(); ++i)
    params << ParamRow{rs.field(i, "ID_Param").toLongLong(), rs.field(i, "NameParam").toString()};
  return params;
}

std::optional<QList<std::pair<QString, QString>>> LoadPlantValues(DataSource& source, qint64 plantId) {
  auto db = source.connect();
  if (!db) return std::nullopt;
  Recordset values(*db, "ParamsPlants");
  Recordset params(*db, "ParamPlant");
  // ID_Row order keeps the values as they were written. The names are read whole and matched in
  // memory below.
  if (!values.Open({{"ID_Plant", plantId}}, "ID_Row") || !params.Open()) {
    source.reportReadFailure(*db);
    return std::nullopt;
  }
  QList<std::pair<QString, QString>> out;
  QHash<qint64, QString> names;
  for (int i = 0; i < params.GetRecordCount(); ++i)
    names.insert(params.field(i, "ID_Param").toLongLong(), params.field(i, "NameParam").toString());
  for (int i = 0; i < values.GetRecordCount(); ++i)
    out.append({names.value(values.field(i, "ID_Param").toLongLong()), values.field(i, "ZValue").toString()});
  return out;
}

std::optional<QList<std::pair<ParamRow, QString>>> LoadPlantEditValues(DataSource& source, qint64 plantId) {
  auto db = source.connect();
  if (!db) return std::nullopt;
  Recordset values(*db, "ParamsPlants");
  Recordset params(*db, "ParamPlant");
  if (!values.Open({{"ID_Plant", plantId}}, "ID_Row") || !params.Open({}, "ID_Param")) {
    source.reportReadFailure(*db);
    return std::nullopt;
  }
  QList<std::pair<ParamRow, QString>> out;
  QHash<qint64, QString> byParam;
  for (int i = 0; i < values.GetRecordCount(); ++i) {
    const qint64 param = values.field(i, "ID_Param").toLongLong();
    // If a parameter has several rows for this enterprise, the one with the lowest ID_Row is kept.
    if (!byParam.contains(param)) byParam.insert(param, values.field(i, "ZValue").toString());
  }
  // The parameters drive the result, not the values: with parameters 1, 2 and 3 and a value for 2
  // alone, three entries come back, 1 and 3 blank. The dialog can then offer the unset ones too.
  for (int i = 0; i < params.GetRecordCount(); ++i) {
    ParamRow p{params.field(i, "ID_Param").toLongLong(), params.field(i, "NameParam").toString()};
    out.append({p, byParam.value(p.id)});
  }
  return out;
}

bool LoadSearchData(DataSource& source, QList<PlantRow>& plants, QList<ValueRow>& values) {
  auto db = source.connect();
  if (!db) return false;
  Recordset p(*db, "NamePlant");
  Recordset v(*db, "ParamsPlants");
  // Both tables are opened before anything is appended, so a failure leaves the caller's lists as
  // they were. Rows are added to what the lists already hold, so they should arrive empty.
  if (!p.Open({}, "ID_Plant") || !v.Open({}, "ID_Row")) {
    source.reportReadFailure(*db);
    return false;
  }
  for (int i = 0; i < p.GetRecordCount(); ++i)
    plants << PlantRow{p.field(i, "ID_Plant").toLongLong(), p.field(i, "NamePlant").toString(),
                       p.field(i, "ID_Group").toLongLong(), p.field(i, "SEL").toInt()};
  for (int i = 0; i < v.GetRecordCount(); ++i)
    values << ValueRow{v.field(i, "ID_Plant").toLongLong(), v.field(i, "ID_Param").toLongLong(),
                       v.field(i, "ZValue").toString()};
  return true;
}

std::optional<qint64> AddPlant(DataSource& source, qint64 groupId, const PlantData& data) {
  qint64 id = 0;
  const bool ok = source.write([&](Database& db) {
    id = db.MaxValue("NamePlant", "ID_Plant");
    if (id < 0) return false;
    ++id;
    Recordset plants(db, "NamePlant");
    // SEL 0 makes the new enterprise no favourite.
    if (!plants.AddNew({{"ID_Plant", id}, {"NamePlant", data.name}, {"ID_Group", groupId}, {"SEL", 0}}))
      return false;
    return writeValues(db, id, data);
  });
  // id may already hold a number when a later step fails, so the result of the write decides, not
  // id.
  if (!ok) return std::nullopt;
  return id;
}

bool EditPlant(DataSource& source, qint64 plantId, const PlantData& data) {
  return source.write([&](Database& db) {
    Recordset plants(db, "NamePlant");
    if (!plants.Update({"ID_Plant", plantId}, {{"NamePlant", data.name}})) return false;
    // The old values must go before the new ones are written, otherwise both sets would be listed.
    // A field the user blanked disappears this way, because writeValues skips it. The parameter
    // names themselves stay.
    if (!Recordset(db, "ParamsPlants").Delete({{"ID_Plant", plantId}})) return false;
    return writeValues(db, plantId, data);
  });
}

std::optional<qint64> AddGroup(DataSource& source, const QString& name, qint64 partOf) {
  qint64 id = 0;
  const bool ok = source.write([&](Database& db) {
    id = db.MaxValue("GroupPlant", "ID_Group");
    if (id < 0) return false;
    ++id;
    // ObjectID is given the same number as ID_Group. For a top-level group partOf is -1.
    return Recordset(db, "GroupPlant")
        .AddNew({{"ID_Group", id}, {"NameGroup", name}, {"PartOf", partOf}, {"ObjectID", id}, {"SEL", 0}});
  });
  if (!ok) return std::nullopt;
  return id;
}

bool DeleteObjects(DataSource& source, const QList<ObjectRef>& objects) {
  return source.write([&](Database& db) {
    Recordset groups(db, "GroupPlant");
    Recordset plants(db, "NamePlant");
    Recordset values(db, "ParamsPlants");
    for (const ObjectRef& o : objects) {
      // Deleting a group removes just its own row, so the list must name its subgroups and
      // enterprises if they are to go as well. An enterprise takes its values with it, while
      // parameter names remain for the others.
      if (o.kind == Kind::Group) {
        if (!groups.Delete({{"ID_Group", o.id}})) return false;
      } else if (!plants.Delete({{"ID_Plant", o.id}}) || !values.Delete({{"ID_Plant", o.id}})) {
        return false;
      }
    }
    return true;
  });
}

bool SetFavoriteFlags(DataSource& source, const QList<ObjectRef>& objects, int value) {
  return source.write([&](Database& db) {
    Recordset groups(db, "GroupPlant");
    Recordset plants(db, "NamePlant");
    for (const ObjectRef& o : objects) {
      // Flags just the objects listed and does not descend into groups; the view passes whole
      // subtrees. The column is called SEL in both tables, so only the table and key differ.
      const bool ok = o.kind == Kind::Group ? groups.Update({"ID_Group", o.id}, {{"SEL", value}})
                                            : plants.Update({"ID_Plant", o.id}, {{"SEL", value}});
      if (!ok) return false;
    }
    return true;
  });
}

}  // namespace satellites::fennick
