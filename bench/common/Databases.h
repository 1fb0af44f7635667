#pragma once
// The databases a benchmark over a generated catalogue fills once and then
// measures in (library bench_sql): SQLite in a temporary folder, and
// PostgreSQL when the test server is described (VELTRANO_TEST_PG_*). Each
// is made by the first case that uses it, so only the databases whose cases
// run are filled.
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/testkit/TestDatabases.h"

namespace benchsupport {

// `Store` holds the connection as `db`; `Fill` fills the new database for a
// catalogue of the size given (0 for a benchmark of one size) and keeps in
// the store what the cases need (the floor's queries). Each size has
// databases of its own.
template <class Store, void (*Fill)(Store&, int)>
struct Databases {
  static Store* sqlite() { return sqliteOf(0); }
  static Store* sqliteOf(int size) {
    static std::map<int, std::unique_ptr<Store>> stores;
    std::unique_ptr<Store>& store = stores[size];
    if (!store) {
      static QTemporaryDir folder;
      const QString name = QStringLiteral("sqlite%1").arg(size);
      store = std::make_unique<Store>();
      store->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      store->db.setDatabaseName(folder.filePath(name + QStringLiteral(".sqlite")));
      if (!store->db.open()) qFatal("cannot open %s", qPrintable(store->db.lastError().text()));
      Fill(*store, size);
    }
    return store.get();
  }

  // None without a test server.
  static Store* postgres() { return postgresOf(0); }
  static Store* postgresOf(int size) {
    static std::map<int, std::unique_ptr<testkit::TempPgDatabase>> databases;
    static std::map<int, std::unique_ptr<Store>> stores;
    static bool noServer = false;
    std::unique_ptr<Store>& store = stores[size];
    if (!store && !noServer) {
      testkit::PgServer server;
      if (!testkit::pgServer(server)) {
        noServer = true;
        return nullptr;
      }
      auto& database = databases[size];
      database = std::make_unique<testkit::TempPgDatabase>(server);
      store = std::make_unique<Store>();
      store->db = database->open(QStringLiteral("postgres%1").arg(size));
      if (!store->db.isOpen()) qFatal("cannot open the test database: %s", qPrintable(database->error()));
      Fill(*store, size);
    }
    return store.get();
  }

  // The stores the cases used, in order, by name; the summary makes none.
  static std::vector<std::pair<const char*, Store*>>& made() {
    static std::vector<std::pair<const char*, Store*>> stores;
    return stores;
  }

  // The store `get` gives, recorded under `name` the first time.
  static Store* use(const char* name, Store* (*get)()) { return use(name, get()); }
  static Store* use(const char* name, Store* s) {
    for (const auto& [n, known] : made())
      if (known == s) return s;
    if (s) made().push_back({name, s});
    return s;
  }
};

}  // namespace benchsupport
