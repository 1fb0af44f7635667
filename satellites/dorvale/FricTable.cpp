#include "satellites/dorvale/FricTable.h"

#include <QSet>

namespace satellites::dorvale {
namespace {
const QString kTable = QStringLiteral("fric");
const QString kId = QStringLiteral("id");
const QString kSection = QStringLiteral("razdel");
const QStringList kFields = {"id", "material", "surface", "coefficient", "razdel"};

FricRow rowOf(const Recordset& rs, int i) {
  FricRow r;
  r.id = rs.field(i, 0).toLongLong();
  r.material = rs.field(i, 1).toString();
  r.surface = rs.field(i, 2).toString();
  r.coefficient = rs.field(i, 3).toString();
  return r;
}

bool insertRow(Recordset& rs, qint64 id, const FricRow& row, const QString& section) {
  return rs.AddNew({{kFields[0], id},
                    {kFields[1], row.material},
                    {kFields[2], row.surface},
                    {kFields[3], row.coefficient},
                    {kFields[4], section}});
}

}  // namespace

QStringList FricCreateStatements() {
  return {
      "CREATE TABLE IF NOT EXISTS fric (id INTEGER PRIMARY KEY, material TEXT, surface TEXT, "
      "coefficient TEXT, razdel TEXT)"};
}

bool IsSavedRow(const FricRow& row) {
  return !row.material.trimmed().isEmpty() && !row.coefficient.trimmed().isEmpty();
}

QStringList LoadSectionNames(DataSource& source) {
  QStringList names;
  auto db = source.connect();
  if (!db) return names;
  Recordset rs(*db, kTable);
  if (!rs.Open({}, kId)) return names;
  for (int i = 0; i < rs.GetRecordCount(); ++i) {
    const QString name = rs.field(i, 4).toString();
    if (!names.contains(name)) names << name;
  }
  return names;
}

QList<FricRow> LoadSectionRows(DataSource& source, const QString& section) {
  return LoadSectionRows(source, section, nullptr);
}

QList<FricRow> LoadSectionRows(DataSource& source, const QString& section, qint64* largestId) {
  QList<FricRow> rows;
  auto db = source.connect();
  if (!db) return rows;
  if (largestId) *largestId = std::max<qint64>(0, db->MaxValue(kTable, kId));
  Recordset rs(*db, kTable);
  if (!rs.Open({{kSection, section}}, kId)) return rows;
  for (int i = 0; i < rs.GetRecordCount(); ++i) rows << rowOf(rs, i);
  return rows;
}

bool AppendRows(DataSource& source, const QString& section, const QList<FricRow>& rows) {
  return source.write([&](Database& db) {
    qint64 next = db.MaxValue(kTable, kId);
    if (next < 0) return false;
    Recordset rs(db, kTable);
    for (const FricRow& row : rows) {
      if (!IsSavedRow(row)) continue;
      if (!insertRow(rs, ++next, row, section)) return false;
    }
    return true;
  });
}

bool RewriteSection(DataSource& source, const QString& section, const QList<FricRow>& rows) {
  return source.write([&](Database& db) {
    qint64 next = db.MaxValue(kTable, kId);
    if (next < 0) return false;
    Recordset rs(db, kTable);
    if (!rs.Open({{kSection, section}})) return false;
    // Only ids the section still holds are kept; any other row is new.
    QSet<qint64> sectionIds;
    for (int i = 0; i < rs.GetRecordCount(); ++i) sectionIds.insert(rs.field(i, 0).toLongLong());
    if (!sectionIds.isEmpty() && !rs.Delete({{kSection, section}})) return false;
    for (const FricRow& row : rows) {
      if (!IsSavedRow(row)) continue;
      const qint64 id = sectionIds.contains(row.id) ? row.id : ++next;
      if (!insertRow(rs, id, row, section)) return false;
    }
    return true;
  });
}

bool DeleteSection(DataSource& source, const QString& section) {
  return source.write([&](Database& db) { return Recordset(db, kTable).Delete({{kSection, section}}); });
}

bool DeleteRow(DataSource& source, qint64 id) {
  return source.write([&](Database& db) { return Recordset(db, kTable).Delete({{kId, id}}); });
}

}  // namespace satellites::dorvale
