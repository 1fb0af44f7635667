// The data module of the plug-in: connection, read-only object system.
#include "request_plugin/BrellinDM.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/base/Folders.h"
#include "platform/dbalias/AliasStore.h"
#include "request_plugin/BrellinConfig.h"
#include "request_plugin/MClasses.h"
#include "request_plugin/Units.h"

namespace brellin {

namespace {

// The single name under which Qt's connection registry holds the catalogue. openCatalogue,
// closeConnection and TDM::disconnect all go by it, so no more than one catalogue connection is
// registered at a time.
const QString kConnection = QStringLiteral("brellin-catalogue");

// Both texts go in through one arg call, so an alias that itself contains "%2" is shown as it is
// and not filled with the cause.
[[noreturn]] void fail(const QString& alias, const QString& cause) {
  throw veltrano::Error(QStringLiteral("Не удалось открыть каталог \"%1\": %2").arg(alias, cause));
}

void closeConnection() {
  if (!QSqlDatabase::contains(kConnection)) return;
  { QSqlDatabase::database(kConnection, false).close(); }
  // The handle from the block above is gone by now. Qt warns, and breaks the queries of the
  // connection, when one is removed while a handle to it still exists.
  QSqlDatabase::removeDatabase(kConnection);
}

// Resolving the alias and checking the driver come before the registry is touched, so these two
// failures leave no half-made connection behind.
QSqlDatabase openCatalogue(const QString& alias) {
  const CatalogueSource source = ResolveCatalogue(alias);
  if (!QSqlDatabase::isDriverAvailable(source.driver))
    fail(alias, QStringLiteral("драйвер %1 не установлен").arg(source.driver));
  closeConnection();
  QSqlDatabase db = QSqlDatabase::addDatabase(source.driver, kConnection);
  db.setDatabaseName(source.database);
  if (!source.host.isEmpty()) db.setHostName(source.host);
  // A port of 0 means none was given; the driver then uses its own default.
  if (source.port) db.setPort(source.port);
  if (!source.user.isEmpty()) db.setUserName(source.user);
  QString options = source.options;
  // Options are separated by ";": "a=1" becomes "a=1;QSQLITE_OPEN_READONLY", and an empty text
  // gets no leading separator.
  auto addOption = [&](const QString& option) { options += (options.isEmpty() ? "" : ";") + option; };
  if (source.driver == QLatin1String("QSQLITE")) addOption(QStringLiteral("QSQLITE_OPEN_READONLY"));
  if (source.driver == QLatin1String("QPSQL") && !options.contains(QLatin1String("connect_timeout")))
    addOption(QStringLiteral("connect_timeout=10"));
  db.setConnectOptions(options);
  QString cause;
  if (!db.open()) {
    cause = db.lastError().text().trimmed();
  } else {
    // SQLite opens a file that is no database without complaint and fails only at the first
    // statement, so success of open() proves little. The query returns no rows; it only needs the
    // table and its column to exist. The probe ends with this block, before the connection may be
    // removed.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT BOLD_TYPE FROM BOLD_TYPE WHERE 1=0")))
      cause = QStringLiteral("это не каталог: %1").arg(probe.lastError().text().trimmed());
  }
  if (!cause.isEmpty()) {
    // The local handle is let go first, because closeConnection removes the connection from the
    // registry. The cause is already copied as text.
    db = QSqlDatabase();
    closeConnection();
    fail(alias, cause);
  }
  return db;
}

}  // namespace

std::optional<dbalias::AliasDefinition> FindAlias(const QString& alias) {
  const dbalias::AliasStore store;
  if (auto exact = store.find(alias)) return exact;
  for (const QString& name : store.names())
    if (name.compare(alias, Qt::CaseInsensitive) == 0) return store.find(name);
  return std::nullopt;
}

QString DefaultCatalogueFile(const QString& alias) {
  const QString exact = dbalias::AliasStore::defaultFile(alias);
  if (QFileInfo::exists(exact)) return exact;
  const QFileInfo info(exact);
  const QDir dir = info.absoluteDir();
  // A folder that is missing lists nothing, so the exact name is returned and the caller finds out
  // that the file is absent.
  for (const QString& name : dir.entryList(QDir::Files))
    if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(name);
  return exact;
}

CatalogueSource ResolveCatalogue(const QString& alias) {
  if (alias.isEmpty()) fail(alias, QStringLiteral("псевдоним базы данных не настроен"));
  CatalogueSource source;
  if (auto def = FindAlias(alias)) {
    source = {def->driver, def->database, def->host, def->port, def->user, def->options};
  } else {
    source.driver = QStringLiteral("QSQLITE");
    source.database = DefaultCatalogueFile(alias);
  }
  if (source.driver == QLatin1String("QSQLITE")) {
    const QFileInfo info(source.database);
    // SQLite takes an empty name for a temporary database, so it is refused here. isFile also
    // turns away a folder of that name.
    if (source.database.isEmpty() || !info.isFile())
      fail(alias, QStringLiteral("файл \"%1\" не найден").arg(source.database));
    if (!info.isReadable())
      fail(alias, QStringLiteral("файл \"%1\" недоступен для чтения").arg(source.database));
  }
  return source;
}

TDM::TDM() { Model(); }

TDM::~TDM() { disconnect(); }

void TDM::disconnect() {
  // Closed through the mapper's handle: looked up by its name from another
  // thread than the loader's (a host unloading there), Qt refuses the
  // connection with a warning and leaves it open.
  QSqlDatabase db = mapper_ ? mapper_->database() : QSqlDatabase();
  // The units code was given a bare pointer to system_ by openSystem; it is withdrawn before that
  // system is destroyed. The mapper was made over the system and therefore goes before it.
  SetUnitsSystem(nullptr);
  mapper_.reset();
  system_.reset();
  layout_.reset();
  if (db.isValid()) db.close();
  db = QSqlDatabase();
  if (QSqlDatabase::contains(kConnection)) QSqlDatabase::removeDatabase(kConnection);
  alias_.clear();
}

void TDM::SyncDatabaseAlias() { Connect(ResolveMaterialsAlias()); }

// An empty alias changes nothing: a module connected to "A" stays on "A". Otherwise the old
// connection is closed before the new one is opened, and alias_, cleared by disconnect, is set
// last.
void TDM::Connect(const QString& alias) {
  if (alias.isEmpty() || (alias == alias_ && Connected())) return;
  disconnect();
  openSystem(openCatalogue(alias));
  alias_ = alias;
}

// The handle is taken by value, so FreshSystem can pass the one its mapper holds and the reset
// below does not take it away.
void TDM::openSystem(QSqlDatabase db) {
  mapper_.reset();
  try {
    system_ = std::make_unique<bo::ObjectSystem>(Model());
    mapper_ = std::make_unique<bo::PersistenceMapper>(*system_, db);
    // The first open over a connection reads the layout and keeps it; each later FreshSystem hands
    // it back. disconnect clears it, since another catalogue may differ.
    if (layout_) {
      mapper_->open(bo::PersistenceMapper::OpenMode::ReadOnly, *layout_);
    } else {
      mapper_->open(bo::PersistenceMapper::OpenMode::ReadOnly);
      layout_ = mapper_->layout();
    }
  } catch (...) {
    // The failure may have come before mapper_ was set, and disconnect would then have no handle
    // to close. So the connection is closed here and the handle dropped before disconnect removes
    // it from the registry.
    db.close();
    db = QSqlDatabase();
    disconnect();
    throw;
  }
  SetUnitsSystem(system_.get());
}

// The reference holds until the next FreshSystem or reconnection, as both replace the mapper.
bo::PersistenceMapper& TDM::FreshSystem() {
  if (!Connected())
    throw veltrano::Error(QStringLiteral("Каталог не подключён: псевдоним базы данных не настроен"));
  openSystem(mapper_->database());
  return *mapper_;
}

TDM& EnsureDataModule() {
  // Qt's database registry and driver loader are made first, so that they
  // outlive the module, which closes its connection when it goes (at
  // unload or at exit).
  // Both, always: a short-circuit would leave the connection registry to
  // be made after the module, and gone before it at exit.
  static const bool registryFirst = [] {
    const bool drivers = !QSqlDatabase::drivers().isEmpty();
    const bool connected = QSqlDatabase::contains(kConnection);
    return drivers && connected;
  }();
  (void)registryFirst;
  static TDM module;
  // Run at each call, so a changed setting takes effect with the next request. A throw leaves the
  // module made, and the next call tries again.
  module.SyncDatabaseAlias();
  return module;
}

}  // namespace brellin
