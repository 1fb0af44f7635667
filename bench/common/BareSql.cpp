#include "bench/common/BareSql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace benchsupport {

void TimeRowsOnFreshConnection(benchmark::State& state, const QString& file, const QString& sql, qint64 id,
                               int column, int atLeast) {
  int serial = 0;
  for (auto _ : state) {
    const QString name = QStringLiteral("bench%1").arg(++serial);
    {
      QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      d.setDatabaseName(file);
      if (!d.open()) qFatal("cannot open %s", qPrintable(d.lastError().text()));
      QSqlQuery q(d);
      if (!q.prepare(sql)) qFatal("%s", qPrintable(q.lastError().text()));
      q.addBindValue(id);
      if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
      int n = 0;
      QString last;
      while (q.next()) {
        last = q.value(column).toString();
        ++n;
      }
      benchmark::DoNotOptimize(last);
      if (n < atLeast) qFatal("read %d rows", n);
    }
    QSqlDatabase::removeDatabase(name);
  }
}

int ReadEveryColumn(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) qFatal("%s", qPrintable(q.lastError().text()));
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
  const int columns = q.record().count();
  int n = 0;
  while (q.next()) {
    for (int i = 0; i < columns; ++i) benchmark::DoNotOptimize(q.value(i));
    ++n;
  }
  return n;
}

}  // namespace benchsupport
