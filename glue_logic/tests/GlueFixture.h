#pragma once
// A small catalogue for the glue editor's tests, made through the main
// model's mapper: groups G1 > G2 > a and H1 > b, a material x at the root,
// glues g and k (k without a document), and the store over the same
// connection.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "glue_logic/GlueStore.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"

namespace gluetest {

struct Ids {
  qint64 g1 = 0, g2 = 0, h1 = 0, a = 0, b = 0, x = 0, g = 0, k = 0, doc = 0;
};

inline qint64 scalar(QSqlDatabase db, const QString& sql, const QVariantList& binds = {}) {
  QSqlQuery q(db);
  EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
  for (const QVariant& v : binds) q.addBindValue(v);
  EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
  return q.next() ? q.value(0).toLongLong() : -999;
}

inline bool exec(QSqlDatabase db, const QString& sql, const QVariantList& binds = {}) {
  QSqlQuery q(db);
  if (binds.isEmpty()) return q.exec(sql);
  if (!q.prepare(sql)) return false;
  for (const QVariant& v : binds) q.addBindValue(v);
  return q.exec();
}

// Makes the catalogue in the empty database `db` and answers its numbers.
inline Ids makeCatalogue(QSqlDatabase db, cattest::CatalogueDb& cat) {
  cat.create(db);
  Ids ids;
  auto* g1 = cat.make<TMaterialGroup>("G1");
  auto* g2 = cat.make<TMaterialGroup>("G2");
  auto* h1 = cat.make<TMaterialGroup>("H1");
  g2->Set_partOf(g1);
  auto* a = cat.make<TMaterial>("a");
  a->Set_partOf(g2);
  auto* b = cat.make<TMaterial>("b");
  b->Set_partOf(h1);
  auto* x = cat.make<TMaterial>("x");
  auto* doc = cat.make<TGOST_Mat>("ГОСТ 24064-80");
  auto* g = cat.make<TMaterial>("Клей 'БФ-2'; марка");
  g->Set_gost_Mat(doc);
  g->Set_Status(1);
  g->Set_ObjectID("VGLUEG");
  auto* k = cat.make<TMaterial>("Клей К");
  cat.commit();
  ids = {g1->id(), g2->id(), h1->id(), a->id(), b->id(), x->id(), g->id(), k->id(), doc->id()};
  return ids;
}

}  // namespace gluetest
