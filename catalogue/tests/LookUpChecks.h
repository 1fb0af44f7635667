#pragma once
// Look-ups and references checked the same way on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include "catalogue/LookUps.h"
#include "catalogue/SavedObject.h"
#include "model/testing/CatalogueDb.h"

namespace cattest {

// One object of every class a reference can name, on top of the sample.
struct EveryKind {
  std::vector<bo::BusinessObject*> objects;
  TClassificationLeaf* otherLibraryLeaf = nullptr;

  explicit EveryKind(CatalogueDb& c) {
    sample::buildCatalogue(*c.sys, 300);
    auto* processingGroup = c.make<TProcessingGroup>("Термообработка");
    auto* processing = c.make<TProcessing>("Закалка");
    processing->Set_partOf(processingGroup);
    auto* shapeGroup = c.make<TShapeGroup>("Сортовой прокат");
    auto* shape = c.make<TShape>("Круг");
    shape->Set_partOf(shapeGroup);
    auto* tu = c.make<TGOST_TU>("ТУ 14-1-1");
    auto* proc = c.make<TGost_Proc>("ГОСТ 8479-70");
    auto* node = c.make<TClassificationNode>();
    node->Set_ExtKey("N1");
    auto* leaf = c.make<TClassificationLeaf>();
    leaf->Set_ExtKey("123");
    otherLibraryLeaf = c.make<TClassificationLeaf>();
    otherLibraryLeaf->Set_ExtKey("456");
    otherLibraryLeaf->Set_RootKey("OTH");
    objects = {c.first<TMaterial>(),
               c.first<TMaterialGroup>(),
               c.first<TSortamentEx>(),
               processing,
               processingGroup,
               shape,
               shapeGroup,
               c.first<TGOST_Mat>(),
               c.first<TGOST_SORT>(),
               c.first<TSortament>(),
               tu,
               proc,
               leaf,
               node};
  }
};

// Texts that mean something to OCL or SQL: each must find only its object.
inline const QStringList kAwkwardTexts{"O'Brien",
                                       "100%",
                                       "%",
                                       "_",
                                       "1_0",
                                       "a\"b",
                                       "' or '1'='1",
                                       "x') or (true",
                                       "nil",
                                       "self and true",
                                       "allInstances",
                                       "-- c",
                                       "Сталь'; DROP TABLE MATERIAL; --"};

// Every reference written for an object reads back, after a reopen, to that
// object under the same tree number.
inline void checkReferenceRoundTrips(CatalogueDb& c) {
  EveryKind every(c);
  c.commit();
  struct Expect {
    QString reference, className, id;
    int kind;
  };
  std::vector<Expect> expected;
  for (bo::BusinessObject* o : every.objects) {
    const QString ref = catalogue::GetObjectReference(o);
    ASSERT_FALSE(ref.isEmpty()) << o->classInfo().name.toStdString();
    expected.push_back({ref, o->classInfo().name, catalogue::ReferenceID(o), ref.section('^', 0, 0).toInt()});
  }
  QSet<int> kinds;
  for (const Expect& e : expected) kinds.insert(e.kind);
  EXPECT_EQ(kinds, (QSet<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  c.reopen();
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.reference.toStdString());
    const auto saved = catalogue::TSavedObject::CreateFromText(*c.sys, e.reference);
    ASSERT_NE(saved.GetObject(), nullptr);
    EXPECT_EQ(saved.Kind, e.kind);
    EXPECT_EQ(saved.GetObject()->classInfo().name, e.className);
    EXPECT_EQ(catalogue::ReferenceID(saved.GetObject()), e.id);
    EXPECT_EQ(saved.ObjectClass, &saved.GetObject()->classInfo());
    // The path written again reads to the same path.
    const auto again = catalogue::TSavedObject::CreateFromText(*c.sys, saved.GetReference());
    EXPECT_EQ(again.Objects, saved.Objects);
  }

  // An instance: material, sortament, instance; the two writers differ only
  // in the first separator.
  const Expect& instance = expected[2];
  ASSERT_EQ(instance.className, "SortamentEx");
  const auto path = catalogue::TSavedObject::CreateFromText(*c.sys, instance.reference);
  ASSERT_EQ(path.Objects.size(), 3u);
  EXPECT_EQ(path.Objects[0]->classInfo().name, "Material");
  EXPECT_EQ(path.Objects[1]->classInfo().name, "Sortament");
  QString written = path.GetReference();
  EXPECT_EQ(written.replace(1, 1, "^"), instance.reference);
  // A sortament: its standard, then the sortament.
  const auto sortament = catalogue::TSavedObject::CreateFromText(*c.sys, expected[9].reference);
  ASSERT_EQ(sortament.Objects.size(), 2u);
  EXPECT_EQ(sortament.Objects[0]->classInfo().name, "GOST_SORT");
  EXPECT_EQ(sortament.GetObject()->classInfo().name, "Sortament");
}

// Identifiers and codes holding quotes, wildcards and OCL words find
// exactly their object in the database, and near misses find nothing.
inline void checkAwkwardSearchTexts(CatalogueDb& c) {
  sample::buildCatalogue(*c.sys, 300);
  auto* tsv = c.first<TTypoSizeValue>();
  auto* link = c.first<TSortamentMaterial>();
  for (const QString& text : kAwkwardTexts) {
    auto* doc = c.make<TGOST_Mat>("Документ " + text);
    doc->Set_ObjectID(text);
    auto* ex = c.make<TSortamentEx>();
    ex->Set_typoSizeValue(tsv);
    ex->Set_sortamentMaterial(link);
    ex->Set_Code(text);
  }
  auto* material = c.make<TMaterial>("Только в памяти");
  material->Set_Code("M'%_ and");
  c.commit();
  c.reopen();
  for (const QString& text : kAwkwardTexts) {
    SCOPED_TRACE(text.toStdString());
    bo::BusinessObject* doc = catalogue::FindObjectByID(*c.sys, "GOST_Mat", text, true);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(static_cast<TGOST_Mat*>(doc)->Get_Name(), "Документ " + text);
    int count = -1;
    bo::BusinessObject* ex = catalogue::FindByCode(*c.sys, "  " + text + " ", count);
    EXPECT_EQ(count, 1);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(static_cast<TSortamentEx*>(ex)->Get_Code(), text.trimmed());
  }
  for (const QString& miss : {QString("V%"), QString("' or ''='"), QString("O'Brien "), QString("__")}) {
    EXPECT_EQ(catalogue::FindObjectByID(*c.sys, "GOST_Mat", miss, true), nullptr) << miss.toStdString();
    int count = -1;
    EXPECT_EQ(catalogue::FindByCode(*c.sys, miss + "x", count), nullptr);
    EXPECT_EQ(count, 0);
  }
  // Materials are searched among the objects in memory.
  c.mapper->loadExtent(TMaterial::staticClassInfo());
  int count = -1;
  bo::BusinessObject* m = catalogue::FindByCode(*c.sys, "M'%_ and", count);
  EXPECT_EQ(count, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(static_cast<TMaterial*>(m)->Get_Name(), "Только в памяти");
}

}  // namespace cattest
