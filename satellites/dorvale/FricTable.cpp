/*
 * Reads and writes the friction table through recordsets. A section has no record of its own: it
 * is the text its rows share in "razdel", so it appears with its first row and is gone with its
 * last. Loads return nothing on failure, which callers must tell apart from an empty list. Writes
 * run as a callback inside the data source's write, where returning false reports failure, and
 * coefficients are normalized just before they are stored.
 */
#include "satellites/dorvale/FricTable.h"

#include <QHash>
#include <QSet>

#include "satellites/dorvale/DorvaleLogic.h"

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
                    {kFields[3], NormalizeCoefficient(row.coefficient)},
                    {kFields[4], section}});
}

}  // namespace

QStringList FricCreateStatements(bool) {
  return {
      "CREATE TABLE IF NOT EXISTS fric (id INTEGER PRIMARY KEY, material TEXT, surface TEXT, "
      "coefficient TEXT, razdel TEXT)"};
}

TableSetup FricTableSetup() { return {{kTable}, FricCreateStatements}; }

// Cells holding only spaces count as empty; the surface may be left blank.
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
    // Searching the list itself keeps the order of first appearance: rows in sections A, B, A give
    // A, B.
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
    // A negative maximum ends the write before any row is added. Otherwise ids count on from it:
    // after 7 come 8 and 9, and skipped rows use up no id.
    if (next < 0) return false;
    Recordset rs(db, kTable);
    for (const FricRow& row : rows) {
      if (!IsSavedRow(row)) continue;
      if (!insertRow(rs, ++next, row, section)) return false;
    }
    return true;
  });
}

// Example: rows 1, 2 and 3 were read; now 1 is unchanged, 2 has a new coefficient, 3 is missing
// and one row has id 0. Row 2 is updated, 3 is deleted and the new row gets the largest id plus
// one.
bool SaveSectionChanges(DataSource& source, const QString& section, const QList<FricRow>& before,
                        const QList<FricRow>& after) {
  QHash<qint64, FricRow> read;
  for (const FricRow& row : before)
    if (row.id > 0) read.insert(row.id, row);
  return source.write([&](Database& db) {
    qint64 next = db.MaxValue(kTable, kId);
    if (next < 0) return false;
    Recordset rs(db, kTable);
    QSet<qint64> kept;
    for (const FricRow& row : after) {
      // A known row whose material or coefficient was emptied is not marked as kept, so the last
      // loop deletes it.
      if (!IsSavedRow(row)) continue;
      const auto old = read.constFind(row.id);
      // A second row carrying an id already kept is inserted as a new one; updating by that id
      // again would overwrite the first.
      if (old == read.cend() || kept.contains(row.id)) {
        if (!insertRow(rs, ++next, row, section)) return false;
        continue;
      }
      kept.insert(row.id);
      // The text is compared as typed, so "0.18" against a stored "0,18" counts as a change and is
      // written as "0,18" again.
      const bool same =
          old->material == row.material && old->surface == row.surface && old->coefficient == row.coefficient;
      if (!same && !rs.Update({kId, row.id}, {{kFields[1], row.material},
                                              {kFields[2], row.surface},
                                              {kFields[3], NormalizeCoefficient(row.coefficient)}}))
        return false;
    }
    // Goes through the rows read earlier, not the table, so a row this copy never saw cannot be
    // deleted here.
    for (auto it = read.cbegin(); it != read.cend(); ++it)
      if (!kept.contains(it.key()) && !rs.Delete({{kId, it.key()}, {kSection, section}})) return false;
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
