#pragma once
// The databases a benchmark over a generated catalogue fills once and then
// measures in (library bench_sql): SQLite in a temporary folder, and
// PostgreSQL when the test server is described (VELTRANO_TEST_PG_*). Each
// is made by the first case that uses it, so only the databases whose cases
// run are filled.
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

#include "platform/testkit/TestDatabases.h"

namespace benchsupport {

// `Store` holds the connection as `db`; `Fill` fills the new database and
// keeps in the store what the cases need (the floor's queries).
template <class Store, void (*Fill)(Store&)>
struct Databases {
  static Store* sqlite() {
    static std::unique_ptr<Store> store = [] {
      static QTemporaryDir folder;
      auto s = std::make_unique<Store>();
      s->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqlite"));
      s->db.setDatabaseName(folder.filePath(QStringLiteral("catalogue.sqlite")));
      if (!s->db.open()) qFatal("cannot open %s", qPrintable(s->db.lastError().text()));
      Fill(*s);
      return s;
    }();
    return store.get();
  }

  // None without a test server.
  static Store* postgres() {
    static std::unique_ptr<testkit::TempPgDatabase> database;
    static std::unique_ptr<Store> store = []() -> std::unique_ptr<Store> {
      testkit::PgServer server;
      if (!testkit::pgServer(server)) return nullptr;
      database = std::make_unique<testkit::TempPgDatabase>(server);
      auto s = std::make_unique<Store>();
      s->db = database->open(QStringLiteral("postgres"));
      if (!s->db.isOpen()) qFatal("cannot open the test database: %s", qPrintable(database->error()));
      Fill(*s);
      return s;
    }();
    return store.get();
  }

  // The stores the cases used, in order, by name; the summary makes none.
  static std::vector<std::pair<const char*, Store*>>& made() {
    static std::vector<std::pair<const char*, Store*>> stores;
    return stores;
  }

  // The store `get` gives, recorded under `name` the first time.
  static Store* use(const char* name, Store* (*get)()) {
    Store* s = get();
    for (const auto& [n, known] : made())
      if (known == s) return s;
    if (s) made().push_back({name, s});
    return s;
  }
};

}  // namespace benchsupport
