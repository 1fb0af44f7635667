#pragma once
// Databases for tests: a temporary SQLite catalogue, and the PostgreSQL
// server that scripts/test starts.
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace testkit {

// An empty SQLite file in a temporary folder, open as a named connection.
class TempCatalogue {
 public:
  TempCatalogue();
  ~TempCatalogue();
  TempCatalogue(const TempCatalogue&) = delete;
  TempCatalogue& operator=(const TempCatalogue&) = delete;

  QString filePath() const { return path_; }
  QString connectionName() const { return name_; }
  QSqlDatabase db() const { return QSqlDatabase::database(name_); }

 private:
  QTemporaryDir dir_;
  QString path_;
  QString name_;
};

// Connection parameters of the test PostgreSQL server, taken from the
// VELTRANO_TEST_PG_HOST/PORT/USER/DB variables that scripts/test sets.
struct PgServer {
  QString host;
  int port = 5432;
  QString user;
  QString database;
};

// The test server, or nothing. When nothing: the calling test skips, unless
// VELTRANO_REQUIRE_PG is set (as scripts/test does), where it fails.
bool pgServer(PgServer& out);

// Use at the start of a PostgreSQL test body.
#define TESTKIT_REQUIRE_PG(server)                                            \
  testkit::PgServer server;                                                   \
  if (!testkit::pgServer(server)) {                                           \
    if (!qEnvironmentVariableIsEmpty("VELTRANO_REQUIRE_PG"))                  \
      FAIL() << "VELTRANO_REQUIRE_PG is set but no test server is described"; \
    GTEST_SKIP() << "no PostgreSQL test server (run through scripts/test)";   \
  }

// A fresh, empty database on the test server for one test; dropped at the end.
class TempPgDatabase {
 public:
  explicit TempPgDatabase(const PgServer& server);
  ~TempPgDatabase();
  TempPgDatabase(const TempPgDatabase&) = delete;
  TempPgDatabase& operator=(const TempPgDatabase&) = delete;

  QString databaseName() const { return dbName_; }
  // A new named connection to the fresh database.
  QSqlDatabase open(const QString& connectionName) const;
  QString error() const { return error_; }

 private:
  PgServer server_;
  QString dbName_;
  QString error_;
};

}  // namespace testkit
