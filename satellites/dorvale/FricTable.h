#pragma once
// The friction table "fric": rows of material, surface and coefficient,
// grouped in sections by the text of field "razdel". Fields are read by name:
// a table made elsewhere may hold them in any order.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "satellites/data/Database.h"

namespace satellites::dorvale {

struct FricRow {
  qint64 id = 0;  // 0: a new row
  QString material;
  QString surface;
  QString coefficient;
};

// Statements that make the table (the same on SQLite and PostgreSQL), and
// the table set a data source makes where it is missing.
QStringList FricCreateStatements(bool postgres = false);
TableSetup FricTableSetup();

// A grid row is saved when it has a material and a coefficient.
bool IsSavedRow(const FricRow& row);

// Section names, each once, in table order; nothing when the table is
// unreadable (said once).
std::optional<QStringList> LoadSectionNames(DataSource& source);
// The rows of one section in table order; nothing when unreadable (said once).
std::optional<QList<FricRow>> LoadSectionRows(DataSource& source, const QString& section);

// Appends the saved rows to the section (made when new), with ids after the
// largest one, in one transaction. False when the write failed (said).
bool AppendRows(DataSource& source, const QString& section, const QList<FricRow>& rows);
// Saves what the user did to the rows read as `before` (now `after`), by
// id, in one transaction: rows no longer saved are deleted, changed ones
// updated, new ones added with ids after the largest. Rows of the section
// that other copies of the program wrote meanwhile stay as they are.
bool SaveSectionChanges(DataSource& source, const QString& section, const QList<FricRow>& before,
                        const QList<FricRow>& after);
bool DeleteSection(DataSource& source, const QString& section);
bool DeleteRow(DataSource& source, qint64 id);

}  // namespace satellites::dorvale
