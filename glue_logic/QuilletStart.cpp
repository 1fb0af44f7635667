/*
 * Sets up the link to the running Materials program and opens the catalogue it works with.
 * ConnectToMaterials makes the provider on the given bus, asks "TaskInfo" for the alias and login,
 * passes them to OpenCatalogue, and then asks for the user's units. The order matters, because the
 * database cannot be opened before the first answer is read. Failed requests and missing
 * attributes end in a veltrano::Error.
 */
#include "glue_logic/QuilletStart.h"

#include <QFileInfo>

#include "glue_logic/GlueStore.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/pellund/Pellund.h"

namespace glue {
namespace {

// Answers a reference obtained through the provider, not a copy, so callers take the values out
// before they send the next request.
pellund::IBOAttributeCollection& ask(automation::IPellundProvider& provider, const QString& request) {
  provider.Request().SetName(request);
  provider.Execute();
  pellund::IBOResponse& r = provider.Response();
  if (r.ErrorCode() != 0)
    throw veltrano::Error(QStringLiteral("Программа Materials не ответила на запрос \"%1\": %2")
                              .arg(request, veltrano::UserMessage(r.ErrorText())));
  return r.Attributes();
}

QString answer(const pellund::IBOAttributeCollection& attributes, const QString& name) {
  const pellund::IBOAttribute* a = attributes.Find(name);
  if (!a) throw veltrano::Error(QStringLiteral("В ответе программы Materials нет атрибута \"%1\"").arg(name));
  return a->Value();
}

}  // namespace

QSqlDatabase OpenCatalogue(const QString& alias, const QString& user, const QString& password) {
  const dbalias::AliasStore store;
  const dbalias::AliasDefinition def = store.resolve(alias);
  // SQLite would create a missing file on opening and present an empty database as the catalogue.
  if (def.driver == QLatin1String("QSQLITE") && !QFileInfo::exists(def.database))
    throw veltrano::Error(
        QStringLiteral("Каталог \"%1\" не найден: нет файла \"%2\"").arg(alias, def.database));
  QSqlDatabase db = dbalias::openAlias(alias, QString::fromLatin1(kConnection), store, {user, password});
  try {
    // Built for its constructor alone: if that throws, the database is refused.
    GlueStore check(db);
  } catch (...) {
    db.close();
    // Qt wants no QSqlDatabase object left on a connection when it is removed, so this handle is
    // emptied first. Removal frees the name for another try.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QString::fromLatin1(kConnection));
    throw;
  }
  return db;
}

CatalogueLink ConnectToMaterials(const QDBusConnection& bus) {
  CatalogueLink link;
  link.bus = bus;
  try {
    link.provider = automation::IPellundProvider::Create(bus);
  } catch (const std::exception& e) {
    throw veltrano::Error(
        QStringLiteral("Не удалось связаться с программой Materials: %1").arg(veltrano::LogMessage(e)));
  }
  {
    pellund::IBOAttributeCollection& info = ask(link.provider, QStringLiteral("TaskInfo"));
    link.alias = answer(info, QStringLiteral("Alias"));
    const QString user = answer(info, QStringLiteral("Username"));
    const QString password = answer(info, QStringLiteral("Password"));
    link.mainExeFileName = answer(info, QStringLiteral("ExeFileName"));
    link.db = OpenCatalogue(link.alias, user, password);
  }
  pellund::IBOAttributeCollection& units = ask(link.provider, QStringLiteral("MeasurementUserUnits"));
  for (int i = 0; i < units.Count(); ++i)
    link.userUnits.append({units.Item(i)->Name(), units.Item(i)->Value()});
  return link;
}

}  // namespace glue
