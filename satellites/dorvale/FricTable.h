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

// Statements that make the table in the program's own file.
QStringList FricCreateStatements();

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
// Replaces the section's rows by the saved ones in one transaction: rows keep
// their ids, new ones get ids after the largest. When the section no longer
// has rows, every row gets a new id.
bool RewriteSection(DataSource& source, const QString& section, const QList<FricRow>& rows);
bool DeleteSection(DataSource& source, const QString& section);
bool DeleteRow(DataSource& source, qint64 id);

}  // namespace satellites::dorvale
