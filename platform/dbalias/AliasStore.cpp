#include "platform/dbalias/AliasStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/base/Folders.h"

namespace dbalias {
namespace {

QHash<QString, QString>& defaultFiles() {
  static QHash<QString, QString> files;
  return files;
}

// INI groups are case-insensitive on some platforms; keep aliases exact by
// storing them under a percent-encoded group name.
QString groupOf(const QString& alias) { return QString::fromLatin1(alias.toUtf8().toPercentEncoding()); }
// The alias of a group: the decoded name of a group written here, else the
// name as it stands, as a user writes a section by hand ("[Мой каталог]").
QString aliasOf(const QString& group) {
  const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(group.toUtf8()));
  return groupOf(decoded) == group ? decoded : group;
}
// The groups of the file that hold the alias.
QStringList groupsOf(const QSettings& ini, const QString& alias) {
  QStringList out;
  for (const QString& g : ini.childGroups())
    if (aliasOf(g) == alias) out << g;
  return out;
}

[[noreturn]] void fail(const QString& alias, const QString& cause) {
  throw AliasError(QString("Не удалось открыть базу данных \"%1\": %2").arg(alias, cause));
}

}  // namespace

AliasStore::AliasStore() : file_(veltrano::settingsFile("aliases.ini")) {}
AliasStore::AliasStore(const QString& file) : file_(file) {}

QStringList AliasStore::names() const {
  QSettings ini(file_, QSettings::IniFormat);
  QStringList out;
  for (const QString& g : ini.childGroups()) out << aliasOf(g);
  return out;
}

std::optional<AliasDefinition> AliasStore::find(const QString& alias) const {
  QSettings ini(file_, QSettings::IniFormat);
  const QStringList groups = groupsOf(ini, alias);
  if (groups.isEmpty()) return std::nullopt;
  ini.beginGroup(groups.first());
  AliasDefinition d;
  d.driver = ini.value("driver").toString();
  d.database = ini.value("database").toString();
  d.host = ini.value("host").toString();
  d.port = ini.value("port", 0).toInt();
  d.user = ini.value("user").toString();
  d.options = ini.value("options").toString();
  return d;
}

AliasDefinition AliasStore::resolve(const QString& alias) const {
  if (auto d = find(alias)) return *d;
  AliasDefinition d;
  d.driver = "QSQLITE";
  d.database = defaultFile(alias);
  return d;
}

void AliasStore::define(const QString& alias, const AliasDefinition& def) {
  if (alias.isEmpty()) throw AliasError("Имя псевдонима базы данных не задано");
  if (def.driver != "QSQLITE" && def.driver != "QPSQL")
    throw AliasError(QString("Псевдоним \"%1\": неизвестный драйвер \"%2\"").arg(alias, def.driver));
  if (def.options.contains("password", Qt::CaseInsensitive))
    throw AliasError(QString("Псевдоним \"%1\": пароль не хранится в файле псевдонимов").arg(alias));
  QSettings ini(file_, QSettings::IniFormat);
  for (const QString& g : groupsOf(ini, alias)) ini.remove(g);
  ini.beginGroup(groupOf(alias));
  ini.setValue("driver", def.driver);
  ini.setValue("database", def.database);
  if (!def.host.isEmpty()) ini.setValue("host", def.host);
  if (def.port) ini.setValue("port", def.port);
  if (!def.user.isEmpty()) ini.setValue("user", def.user);
  if (!def.options.isEmpty()) ini.setValue("options", def.options);
  ini.endGroup();
  ini.sync();
  if (ini.status() != QSettings::NoError)
    throw AliasError(QString("Не удалось записать файл псевдонимов \"%1\"").arg(file_));
}

void AliasStore::remove(const QString& alias) {
  QSettings ini(file_, QSettings::IniFormat);
  for (const QString& g : groupsOf(ini, alias)) ini.remove(g);
  ini.sync();
  if (ini.status() != QSettings::NoError)
    throw AliasError(QString("Не удалось записать файл псевдонимов \"%1\"").arg(file_));
}

void AliasStore::setDefaultFile(const QString& alias, const QString& path) {
  defaultFiles().insert(alias, path);
}

QString AliasStore::defaultFile(const QString& alias) {
  const QString own = defaultFiles().value(alias);
  if (!own.isEmpty()) return own;
  return veltrano::dataFolder() + "/" + alias + ".sqlite";
}

QSqlDatabase openAlias(const QString& alias, const QString& connectionName, const AliasStore& store,
                       const Login& login) {
  const AliasDefinition def = store.resolve(alias);
  if (!QSqlDatabase::isDriverAvailable(def.driver))
    fail(alias, QString("драйвер %1 не установлен").arg(def.driver));
  if (def.driver == "QSQLITE") {
    const QFileInfo info(def.database);
    if (def.database.isEmpty()) fail(alias, "не задан файл базы данных");
    if (!info.absoluteDir().exists())
      fail(alias, QString("папка \"%1\" не существует").arg(info.absolutePath()));
    if (info.exists() && !info.isReadable())
      fail(alias, QString("файл \"%1\" недоступен для чтения").arg(def.database));
  }
  if (QSqlDatabase::contains(connectionName)) {
    { QSqlDatabase::database(connectionName, false).close(); }
    QSqlDatabase::removeDatabase(connectionName);
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(def.driver, connectionName);
  db.setDatabaseName(def.database);
  if (!def.host.isEmpty()) db.setHostName(def.host);
  if (def.port) db.setPort(def.port);
  if (!def.user.isEmpty()) db.setUserName(def.user);
  if (def.driver == "QPSQL") {
    if (!login.user.isEmpty()) db.setUserName(login.user);
    if (!login.password.isEmpty()) db.setPassword(login.password);
  }
  QString options = def.options;
  if (def.driver == "QPSQL" && !options.contains("connect_timeout"))
    options += QString(options.isEmpty() ? "" : ";") + "connect_timeout=10";
  db.setConnectOptions(options);
  const auto cleanup = [&](const QString& cause) {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    fail(alias, cause);
  };
  if (!db.open()) cleanup(db.lastError().text().trimmed());
  if (def.driver == "QSQLITE") {
    // SQLite opens any file lazily; read the schema to be sure it is a database.
    QString cause;
    {
      QSqlQuery probe(db);
      if (!probe.exec("SELECT count(*) FROM sqlite_master"))
        cause =
            QString("файл \"%1\" не является базой данных: %2").arg(def.database, probe.lastError().text());
    }
    if (!cause.isEmpty()) cleanup(cause);
  }
  return db;
}

}  // namespace dbalias
