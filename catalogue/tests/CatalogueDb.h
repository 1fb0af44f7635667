#pragma once
// A catalogue on a real database: the sample catalogue plus one object of
// every tree kind it lacks, committed, and a second program's view of the
// same database after a reopen.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <memory>

#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace cattest {

class CatalogueDb {
 public:
  CatalogueDb() {
    sample::catalogueModel();
    model::modelServices() = model::ModelServices();
  }
  ~CatalogueDb() {
    mapper.reset();
    sys.reset();
  }

  // A new catalogue in the empty database `db`.
  void create(QSqlDatabase db) {
    db_ = db;
    sys = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
    mapper = std::make_unique<bo::PersistenceMapper>(*sys, db);
    mapper->createSchema();
  }
  // An existing catalogue in `db`.
  void open(QSqlDatabase db) {
    db_ = db;
    reopen();
  }
  // The same database as a new run of the program sees it.
  void reopen() {
    mapper.reset();
    sys = std::make_unique<bo::ObjectSystem>(sample::catalogueModel());
    mapper = std::make_unique<bo::PersistenceMapper>(*sys, db_);
    mapper->open();
  }
  void commit() { mapper->UpdateDatabase(); }

  template <class T>
  T* make(const QString& name = {}) {
    T* o = sys->create<T>();
    if constexpr (requires { o->Set_Name(name); })
      if (!name.isEmpty()) o->Set_Name(name);
    return o;
  }
  template <class T>
  T* first() {
    const auto& all = sys->extentObjects(T::staticClassInfo());
    return all.empty() ? nullptr : static_cast<T*>(all.front());
  }

  std::unique_ptr<bo::ObjectSystem> sys;
  std::unique_ptr<bo::PersistenceMapper> mapper;

 private:
  QSqlDatabase db_;
};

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

}  // namespace cattest
