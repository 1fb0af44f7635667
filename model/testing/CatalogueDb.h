#pragma once
// A catalogue of the catalogue model on a real database, made or opened
// through the mapper, and a second program's view of the same database
// after a reopen.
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

}  // namespace cattest
