#include "units_server/UDataModule.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

#include "platform/base/Error.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/dbalias/DatabaseKinds.h"

namespace orvando {
namespace {

const char kConnection[] = "Database";

}  // namespace

TBDM::TBDM() = default;

TBDM::~TBDM() { Deactivate(); }

void TBDM::Deactivate() {
  system_.reset();
  if (QSqlDatabase::contains(kConnection)) {
    { QSqlDatabase::database(kConnection, false).close(); }
    QSqlDatabase::removeDatabase(kConnection);
  }
}

void TBDM::DataModuleCreate(const OrvandoSettings& settings) {
  state_ = StateOpenFailed;
  Connect(dbalias::BuildAliasName("Measurement", settings.measurement), settings.UserName, settings.Password);
}

void TBDM::Connect(const QString& alias, const QString& userName, const QString&) {
  Deactivate();
  alias_ = alias;
  userName_ = userName;
  lastError_.clear();
  try {
    const dbalias::AliasStore store;
    const dbalias::AliasDefinition def = store.resolve(alias);
    // The units database is only read: a missing file is a missing database,
    // never a new empty one.
    if (def.driver == "QSQLITE" && !QFileInfo(def.database).isFile())
      throw veltrano::Error(QString("Нет базы данных единиц измерения \"%1\" (%2)").arg(alias, def.database));
    QSqlDatabase db = dbalias::openAlias(alias, kConnection, store);
    // The login user of the settings replaces the alias's own; passwords are
    // left to the server's own means and never taken from the settings file.
    if (!userName.isEmpty() && def.driver != "QSQLITE") {
      db.close();
      db.setUserName(userName);
      if (!db.open())
        throw veltrano::Error(
            QString("Не удалось войти в базу данных \"%1\": %2").arg(alias, db.lastError().text().trimmed()));
    }
  } catch (const veltrano::Error& e) {
    lastError_ = e.message();
    state_ = StateOpenFailed;
    return;
  }
  ActivateSystem();
}

void TBDM::ActivateSystem() {
  state_ = StateActive;
  try {
    auto system = std::make_unique<TMeasurementSystem>();
    system->Load(kConnection);
    system_ = std::move(system);
  } catch (const veltrano::Error& e) {
    lastError_ = e.message();
    state_ = StateActivateFailed;
  }
}

}  // namespace orvando
