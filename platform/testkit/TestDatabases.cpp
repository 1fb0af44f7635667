#include "platform/testkit/TestDatabases.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace testkit {
namespace {
QString uniqueName(const char* prefix) {
  return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QSqlDatabase connect(const PgServer& server, const QString& database, const QString& connectionName) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connectionName);
  db.setHostName(server.host);
  db.setPort(server.port);
  db.setUserName(server.user);
  db.setDatabaseName(database);
  db.open();
  return db;
}
}  // namespace

TempCatalogue::TempCatalogue() : path_(dir_.path() + "/catalogue.sqlite"), name_(uniqueName("tmpcat_")) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
  db.setDatabaseName(path_);
  db.open();
}

TempCatalogue::~TempCatalogue() {
  { QSqlDatabase::database(name_, false).close(); }
  QSqlDatabase::removeDatabase(name_);
}

bool pgServer(PgServer& out) {
  const QString host = qEnvironmentVariable("VELTRANO_TEST_PG_HOST");
  if (host.isEmpty()) return false;
  out.host = host;
  out.port = qEnvironmentVariable("VELTRANO_TEST_PG_PORT", "5432").toInt();
  out.user = qEnvironmentVariable("VELTRANO_TEST_PG_USER", "postgres");
  out.database = qEnvironmentVariable("VELTRANO_TEST_PG_DB", "postgres");
  return true;
}

TempPgDatabase::TempPgDatabase(const PgServer& server) : server_(server), dbName_(uniqueName("t_")) {
  const QString admin = uniqueName("pgadmin_");
  {
    QSqlDatabase db = connect(server, server.database, admin);
    if (!db.isOpen()) {
      error_ = db.lastError().text();
    } else {
      QSqlQuery q(db);
      // The name is ours (letters and digits), so it can stand in the text.
      if (!q.exec("CREATE DATABASE " + dbName_ + " ENCODING 'UTF8' TEMPLATE template0"))
        error_ = q.lastError().text();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(admin);
}

TempPgDatabase::~TempPgDatabase() {
  const QString admin = uniqueName("pgadmin_");
  {
    QSqlDatabase db = connect(server_, server_.database, admin);
    if (db.isOpen()) QSqlQuery(db).exec("DROP DATABASE IF EXISTS " + dbName_ + " WITH (FORCE)");
    db.close();
  }
  QSqlDatabase::removeDatabase(admin);
}

QSqlDatabase TempPgDatabase::open(const QString& connectionName) const {
  return connect(server_, dbName_, connectionName);
}

}  // namespace testkit
