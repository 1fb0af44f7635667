#pragma once
// A catalogue of the catalogue model on a real database, made or opened
// through the mapper, and a second program's view of the same database
// after a reopen; or a catalogue file opened on its own connection, as a
// test prepares or reads the file a program started on a bus works on.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <atomic>
#include <memory>

#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "platform/base/Error.h"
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
    if (connection_.isEmpty()) return;
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
  }
  CatalogueDb(const CatalogueDb&) = delete;
  CatalogueDb& operator=(const CatalogueDb&) = delete;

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
  // The SQLite catalogue `file` as another program opens it: on a
  // connection of its own, which goes with this object. Throws when the
  // file does not open.
  void openFile(const QString& file) {
    static std::atomic<int> serial{0};
    connection_ = QStringLiteral("catalogue-file-%1").arg(++serial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(file);
    if (!db.open())
      throw veltrano::Error(QStringLiteral("cannot open %1: %2").arg(file, db.lastError().text()));
    open(db);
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
  QString connection_;
};

}  // namespace cattest
