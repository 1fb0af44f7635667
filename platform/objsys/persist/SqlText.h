#pragma once
// Statement texts the mapper's parts build: placeholder lists, the names of
// bound values, and id lists cut into chunks a driver takes.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace bo::mapping {

// Bound parameters per IN list: well below every driver's limit.
constexpr int kChunk = 500;

// New rows per insert statement, and at most so many values bound to one
// (SQLite's smallest limit is 999).
constexpr int kRowsPerInsert = 32;
constexpr int kMaxBoundValues = 999;

// "?,?,?" for 3.
QString placeholders(int n);

// The name of the n-th value a write statement binds. Values are bound by
// name: Qt makes up a name for every value bound by position. Enough for a
// row of as many columns as SQLite allows a table (2000).
const QString& valueName(int n);

// ":v0,:v1,:v2" for 3 values.
QString valueList(int n);

// "(:v0,:v1),(:v2,:v3)" for 2 rows of 2 values.
QString valueRows(int rows, int width);

template <class F>
void forChunks(const QList<qint64>& ids, F f) {
  for (qsizetype i = 0; i < ids.size(); i += kChunk) f(ids.mid(i, kChunk));
}

}  // namespace bo::mapping
