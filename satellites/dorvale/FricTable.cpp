#include "satellites/dorvale/FricTable.h"

#include <QSet>

namespace satellites::dorvale {
namespace {
const QString kTable = QStringLiteral("fric");
const QString kId = QStringLiteral("id");
const QString kSection = QStringLiteral("razdel");
const QStringList kFields = {"id", "material", "surface", "coefficient", "razdel"};

QList<FricRow> rowsOf(const Recordset& rs) {
  const int id = rs.fieldIndex(kFields[0]), material = rs.fieldIndex(kFields[1]),
            surface = rs.fieldIndex(kFields[2]), coefficient = rs.fieldIndex(kFields[3]);
  QList<FricRow> rows;
  rows.reserve(rs.GetRecordCount());
  for (int i = 0; i < rs.GetRecordCount(); ++i)
    rows << FricRow{rs.field(i, id).toLongLong(), rs.field(i, material).toString(),
                    rs.field(i, surface).toString(), rs.field(i, coefficient).toString()};
  return rows;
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

std::optional<QStringList> LoadSectionNames(DataSource& source) {
  auto db = source.connect();
  if (!db) return std::nullopt;
  Recordset rs(*db, kTable);
  if (!rs.Open({}, kId)) {
    source.reportReadFailure(*db);
    return std::nullopt;
  }
  QStringList names;
  const int section = rs.fieldIndex(kSection);
  for (int i = 0; i < rs.GetRecordCount(); ++i) {
    const QString name = rs.field(i, section).toString();
    if (!names.contains(name)) names << name;
  }
  return names;
}

std::optional<QList<FricRow>> LoadSectionRows(DataSource& source, const QString& section) {
  auto db = source.connect();
  if (!db) return std::nullopt;
  Recordset rs(*db, kTable);
  if (!rs.Open({{kSection, section}}, kId)) {
    source.reportReadFailure(*db);
    return std::nullopt;
  }
  return rowsOf(rs);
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
    for (const FricRow& kept : rowsOf(rs)) sectionIds.insert(kept.id);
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
