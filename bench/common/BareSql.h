#pragma once
// The bare-SQL floors the benchmarks measure a window or a request against
// (library bench_sql): the same rows read with QtSql alone, nothing of the
// object framework.
#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace benchsupport {

// A window's floor, timed by `state`: each run opens its own connection to
// the SQLite file, as the window's fresh session does, so neither side reads
// from a warm page cache of its own; runs `sql` with `id` bound and reads
// column `column` of every row as text. Fails the program when a run reads
// fewer than `atLeast` rows.
void TimeRowsOnFreshConnection(benchmark::State& state, const QString& file, const QString& sql, qint64 id,
                               int column, int atLeast);

// A request's floor: `sql` on `db`, forward only, with `values` bound in
// order, every column of every row read into a value. The rows read.
int ReadEveryColumn(const QSqlDatabase& db, const QString& sql, const QVariantList& values);

}  // namespace benchsupport
