/*
 * Runs a given query through QtSql and returns how many rows it read, which gives benchmarks a
 * cost to compare with. One reader turns chosen columns into text, and the variant with a fresh
 * connection wraps that reader between opening and removing a connection. The other reader goes
 * through all columns forward only. A failed open, prepare or execute ends the program, so no time
 * is taken from a query that never ran.
 */
#include "bench/common/BareSql.h"

#include <benchmark/benchmark.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace benchsupport {

int ReadRowsAsText(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                   std::initializer_list<int> columns) {
  QSqlQuery q(db);
  if (!q.prepare(sql)) qFatal("%s", qPrintable(q.lastError().text()));
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
  int n = 0;
  QString last;
  while (q.next()) {
    QString row;
    for (int c : columns) row += q.value(c).toString();
    last = row;
    ++n;
  }
  // Without a visible use of the text, the compiler could drop the work of building it.
  benchmark::DoNotOptimize(last);
  return n;
}

int ReadRowsOnFreshConnection(const QString& file, const QString& sql, const QVariantList& values,
                              std::initializer_list<int> columns) {
  // A new name for each call, because addDatabase replaces a connection that already has the name.
  static int serial = 0;
  const QString name = QStringLiteral("bench%1").arg(++serial);
  int n = 0;
  {
    // The handle lives in this inner block so that it is gone when removeDatabase runs.
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    d.setDatabaseName(file);
    if (!d.open()) qFatal("cannot open %s", qPrintable(d.lastError().text()));
    n = ReadRowsAsText(d, sql, values, columns);
  }
  QSqlDatabase::removeDatabase(name);
  return n;
}

int ReadEveryColumn(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) qFatal("%s", qPrintable(q.lastError().text()));
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
  // Counted once from the executed query, so any select list works.
  const int columns = q.record().count();
  int n = 0;
  while (q.next()) {
    for (int i = 0; i < columns; ++i) benchmark::DoNotOptimize(q.value(i));
    ++n;
  }
  return n;
}

}  // namespace benchsupport
