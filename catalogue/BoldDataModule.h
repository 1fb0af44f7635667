#pragma once
// The catalogue data module: owns the catalogue's object system for the
// whole process. Creating it opens the catalogue (alias, structure upgrade,
// object system, built-in user and role, version record, codification
// topics); destroying it saves and closes.
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"  // SaveChanges
#include "core/SharedServices.h"

namespace bo {
class ObjectList;
class ObjectSystem;
class PersistenceMapper;
}  // namespace bo
class TAdmRole;
class TAdmUser;
class TCodificationAttribute;
class TCodificationTopic;
class TPropDef;
class TVersion;

namespace catalogue {

namespace rs {
inline constexpr char AppServerUnreachable[] = "Невозможно установить соединение с сервером приложений";
inline constexpr char ServerUnreachable[] = "Невозможно установить соединение с сервером||||(%s)";
inline constexpr char SystemNotActivated[] = "Не удалось открыть систему объектов справочника.||||%s";
inline constexpr char CatalogueLocked[] =
    "Справочник занят другим сеансом: он держит блокировку счётчика номеров объектов дольше %s с. Повторите "
    "попытку позже.";
inline constexpr char TopicSections[] = "Разделы";
// Said by the program before the failure's message when the changes could
// not be saved at close.
inline constexpr char NotSavedAtClose[] = "Изменения справочника не сохранены при закрытии.\n\n";
}  // namespace rs

// The connection name of the catalogue database.
inline constexpr char CatalogueConnection[] = "MaterialsAccess";

// The warning queued when the catalogue cannot be connected or upgraded:
// the failure's message and the paragraph naming the alias, or the
// application-server text alone.
QString ConnectionFailureText(const QString& message, const QString& alias);

class TBoldDataModule {
 public:
  // Opens the catalogue; SystemOpened() tells whether it worked.
  TBoldDataModule();
  // Saves and closes the catalogue when it is open.
  ~TBoldDataModule();
  TBoldDataModule(const TBoldDataModule&) = delete;
  TBoldDataModule& operator=(const TBoldDataModule&) = delete;

  // Never throws: failures are traced and, where the user must know, queued
  // as deferred messages. May be called again after a failure.
  void OpenSystem();
  // Removes the session's link of the built-in role and user, saves and
  // closes. Nothing when the catalogue is not open. The message of a save
  // that failed (the catalogue is closed all the same), else empty: the
  // program tells its user (the destructor only traces it).
  QString CloseSystem();
  void SetupCodificationTopics();

  // The catalogue's object system and its mapper; null while closed.
  bo::ObjectSystem* system() const { return system_.get(); }
  bo::PersistenceMapper* mapper() const { return mapper_.get(); }
  // What the windows work on: system, mapper and the signed-in user; closed
  // while the catalogue is.
  Session session() const;

  int DatabaseKind = 1;
  QString Alias;

 private:
  TCodificationTopic* EnsureCodificationTopic(int topic, int needAttribute);
  TCodificationAttribute* EnsureTopicAttribute(TCodificationTopic* topic, int status, const QString& name);
  void closeDatabase();
  void dropSystem();

  std::unique_ptr<bo::ObjectSystem> system_;
  std::unique_ptr<bo::PersistenceMapper> mapper_;
};

// The module of the process (null before it is made and after it is gone).
TBoldDataModule* BoldDataModule();

// Catalogue state of the process, set while the catalogue is open.
bool SystemOpened();
bo::ObjectSystem* CatalogueSystem();
bo::PersistenceMapper* CatalogueMapper();
QSqlDatabase CatalogueDatabase();
TAdmUser* CurrentUser();
// All access categories (a live list); null while the catalogue is closed.
bo::ObjectList* AllCategories();
TVersion* CurrentVersion();

// Named settings kept in the catalogue: the system property definition
// "Variables" (status -2), made when missing.
TPropDef* GetVariablesPropDef();
// Its enumeration items as the settings the core reads and writes; throws
// when the catalogue is not open.
core::TVariableItems& CatalogueVariables();

}  // namespace catalogue
