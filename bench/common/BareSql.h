#pragma once
// The bare-SQL floors the benchmarks measure a window or a request against
// (library bench_sql): the same rows read with QtSql alone, nothing of the
// object framework.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <initializer_list>

namespace benchsupport {

// A window's floor: `sql` on `db` with `values` bound in order, the
// `columns` of every row read as text. The rows read.
int ReadRowsAsText(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                   std::initializer_list<int> columns);
// The same on a connection of its own to the SQLite file, opened and closed
// around the query, as a window's fresh session opens one: neither side
// reads from a warm page cache of its own.
int ReadRowsOnFreshConnection(const QString& file, const QString& sql, const QVariantList& values,
                              std::initializer_list<int> columns);

// A request's floor: `sql` on `db`, forward only, with `values` bound in
// order, every column of every row read into a value. The rows read.
int ReadEveryColumn(const QSqlDatabase& db, const QString& sql, const QVariantList& values);

}  // namespace benchsupport
