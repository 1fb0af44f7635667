#pragma once
// The plug-in's data module: its own object system of the plug-in's model
// over the catalogue that Materials' settings name, opened read-only. One
// per process, made by the first request that reads the catalogue.
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

#include "platform/base/Error.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace brellin {

class TDM {
 public:
  TDM();
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // Connects to the configured alias when it differs from the one connected
  // (names compared exactly). The alias is recorded only once the catalogue
  // is open, so a failure is tried again at the next call; the failure is
  // thrown (veltrano::Error) and leaves the module without a connection.
  void SyncDatabaseAlias();
  // Connects to the alias given (the same rules).
  void Connect(const QString& alias);
  // A fresh object system over the connected catalogue: what an earlier
  // request read is dropped, so each request sees the database as it is
  // now (its class numbers too; the tables' layout is read once per
  // connection). Throws when there is no connection.
  bo::PersistenceMapper& FreshSystem();

  QString AliasName() const { return alias_; }
  bool Connected() const { return mapper_ != nullptr; }
  bo::ObjectSystem* CurrentSystem() const { return system_.get(); }

 private:
  void disconnect();
  // A new object system and a read-only mapper over `db`; when that fails,
  // nothing stays connected.
  void openSystem(QSqlDatabase db);
  QString alias_;
  // The tables' layout, read by the first system over the connection.
  std::optional<bo::PersistenceMapper::Layout> layout_;
  std::unique_ptr<bo::ObjectSystem> system_;
  std::unique_ptr<bo::PersistenceMapper> mapper_;
};

// The data module, made when there is none, then SyncDatabaseAlias.
TDM& EnsureDataModule();

// The alias store's entry of the alias: the exact name first, else one that
// differs in case only.
std::optional<dbalias::AliasDefinition> FindAlias(const QString& alias);
// The SQLite file of the data folder for an alias the store does not hold:
// the file named after the alias, else one whose name differs in case only;
// the exact name when there is neither.
QString DefaultCatalogueFile(const QString& alias);

// The connection definition of an alias as the plug-in reads it: the alias
// store's entry, else the default file. A catalogue file that does not exist
// is an error: the plug-in never creates one.
struct CatalogueSource {
  QString driver;
  QString database;
  QString host;
  int port = 0;
  QString user;
  QString options;
};
CatalogueSource ResolveCatalogue(const QString& alias);

}  // namespace brellin
