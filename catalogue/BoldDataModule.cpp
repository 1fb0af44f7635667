/*
 * Opens, holds and closes the one catalogue of the process. OpenSystem connects the alias,
 * upgrades the structure, builds the object system and mapper, seeds the built-in data, saves it
 * and only then marks the state opened. CloseSystem unlinks the built-in user, saves, and tears
 * down through dropSystem and closeDatabase. The free functions read one shared State, whose raw
 * pointers refer to objects in the module's system and are cleared before it is destroyed. A
 * failed opening leaves no object system and queues a message, so another attempt can follow.
 */
#include "catalogue/BoldDataModule.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>

#include "admin/AdminCommon.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/Install.h"
#include "catalogue/LookUps.h"
#include "catalogue/SaveConflictText.h"
#include "catalogue/UndoManager.h"
#include "catalogue/UnitsPresentation.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "model/CodificationTopics.h"
#include "model/DatabaseUpgrade.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/base/Folders.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/dbalias/DatabaseKinds.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/ui/UiService.h"

namespace catalogue {

namespace {

// Only allCategories is owned here; currentUser and currentVersion point to objects living in the
// module's system, so dropSystem nulls them before it frees that system.
struct State {
  TBoldDataModule* module = nullptr;
  bool opened = false;
  TAdmUser* currentUser = nullptr;
  std::unique_ptr<bo::ObjectList> allCategories;
  TVersion* currentVersion = nullptr;
};

State& state() {
  static State s;
  return s;
}

// The first object a text selects, evaluated in memory.
bo::BusinessObject* firstObject(bo::ObjectSystem& system, bo::BusinessObject* self, const QString& text,
                                const bo::ocl::Variables* vars = nullptr) {
  const bo::ocl::Element e = bo::ocl::evaluate(system, self, text, vars);
  return e.kind == bo::ocl::Element::Kind::Object ? e.object : nullptr;
}

bo::ocl::Variables intVariable(const QString& name, int value) {
  bo::ocl::Variables v;
  v.set(name, bo::ocl::Element::fromValue(value));
  return v;
}

// Tells an existing catalogue from a database without its tables. A driver may list tables with
// their schema, so the text up to the first dot is cut: public.bold_type becomes bold_type, which
// matches whatever the case.
bool hasObjectTables(const QSqlDatabase& db) {
  for (QString name : db.tables(QSql::Tables)) {
    const int dot = name.indexOf('.');
    if (dot >= 0) name = name.mid(dot + 1);
    if (name.compare(QLatin1String("BOLD_TYPE"), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// The classes the start-up reads and seeds, read from the database once so
// that the in-memory look-ups see the stored objects.
const char* const kStartExtents[] = {"AdmElement", "Version", "CodificationTopic", "CodificationGroup"};

}  // namespace

QString ConnectionFailureText(const QString& message, const QString& alias) {
  if (message == core::Msg(rs::AppServerUnreachable)) return message;
  return message + "\n\n" + core::FormatMsg(core::Msg(rs::ServerUnreachable), {alias});
}

TBoldDataModule* BoldDataModule() { return state().module; }
bool SystemOpened() { return state().opened; }
bo::ObjectSystem* CatalogueSystem() {
  return state().module && state().opened ? state().module->system() : nullptr;
}
bo::PersistenceMapper* CatalogueMapper() {
  return state().module && state().opened ? state().module->mapper() : nullptr;
}
QSqlDatabase CatalogueDatabase() { return QSqlDatabase::database(QLatin1String(CatalogueConnection), false); }
TAdmUser* CurrentUser() { return state().currentUser; }
bo::ObjectList* AllCategories() { return state().allCategories.get(); }
TVersion* CurrentVersion() { return state().currentVersion; }

Session TBoldDataModule::session() const {
  if (state().module != this || !state().opened) return {};
  return {system_.get(), mapper_.get(), state().currentUser};
}

TBoldDataModule::TBoldDataModule() {
  state().module = this;
  core::Trace(QStringLiteral("Создание модуля данных"));
  if (!PropValuePresentation()) CreatePropValuePresentation();
  OpenSystem();
}

// CloseSystem returns early when the opening failed, so dropSystem and closeDatabase run again
// here to clear what such an attempt left; after a normal close they find nothing more to release.
// The presentation is freed after dropSystem has detached it from the system.
TBoldDataModule::~TBoldDataModule() {
  CloseSystem();
  dropSystem();
  closeDatabase();
  FreePropValuePresentation();
  state().module = nullptr;
}

// The temporary handle lives in its own block so that it is gone before removeDatabase, which Qt
// wants called with no handle to the connection in use. An unregistered name returns at once, so
// repeated calls do no harm.
void TBoldDataModule::closeDatabase() {
  if (!QSqlDatabase::contains(QLatin1String(CatalogueConnection))) return;
  { QSqlDatabase::database(QLatin1String(CatalogueConnection), false).close(); }
  QSqlDatabase::removeDatabase(QLatin1String(CatalogueConnection));
}

void TBoldDataModule::dropSystem() {
  State& s = state();
  // The services let go of the catalogue before its objects go.
  SetUndoSystem(nullptr, nullptr);
  if (auto* units = PropValuePresentation()) units->SetSystem(nullptr);
  model::SetCurrentUser(nullptr);
  s.opened = false;
  s.currentUser = nullptr;
  s.currentVersion = nullptr;
  // From here the order is fixed by references: the list and the mapper were both built on the
  // system, so the system goes last.
  s.allCategories.reset();
  mapper_.reset();
  system_.reset();
}

void TBoldDataModule::OpenSystem() {
  State& s = state();
  // Opening an open catalogue again would drop its unsaved changes.
  if (s.opened) return;
  core::Trace(QStringLiteral("Инициализация модуля данных"));
  DatabaseKind = 1;
  Alias = dbalias::BuildAliasName(QString::fromUtf8(core::rs::BaseAliasName), DatabaseKind);
  dropSystem();
  try {
    closeDatabase();
    core::Trace(QStringLiteral("Alias: ") + Alias);
    // A copy started for clients never makes an empty catalogue in place of
    // a missing file: its clients would read empty trees as the catalogue.
    if (AutomationMode()) {
      // Only SQLite aliases name a file to test here, and the test must precede openAlias, as
      // SQLite creates a missing file on opening.
      const dbalias::AliasDefinition def = dbalias::AliasStore().resolve(Alias);
      if (def.driver == QLatin1String("QSQLITE") && !QFileInfo::exists(def.database))
        throw veltrano::Error(QString::fromUtf8("файл справочника \"%1\" не найден").arg(def.database));
    }
    // No user name or password is passed: the alias names the server's own means.
    QSqlDatabase db = dbalias::openAlias(Alias, QLatin1String(CatalogueConnection));
    core::Trace(QStringLiteral("База данных открыта успешно"));
    model::UpgradeDatabaseStructure(db, DatabaseKind);
    core::Trace(QStringLiteral("Структура базы данных проверена успешно"));
    try {
      system_ = std::make_unique<bo::ObjectSystem>(BusinessClasses_model());
      mapper_ = std::make_unique<bo::PersistenceMapper>(*system_, db);
      if (hasObjectTables(db)) {
        try {
          mapper_->open();
        } catch (const bo::LockWaitExpired& e) {
          core::Trace(QStringLiteral("open: ") + e.message());
          throw veltrano::Error(core::FormatMsg(
              core::Msg(rs::CatalogueLocked), {QString::number(bo::PersistenceMapper::kLockWaitMs / 1000)}));
        }
      } else {
        mapper_->createSchema();
        // A new catalogue records its structure at once: a later start
        // must never find the table without its record.
        auto* version = system_->create<TVersion>();
        version->Set_Num(model::CurrentStructureVersion.num);
        version->Set_SubNum(model::CurrentStructureVersion.subNum);
        mapper_->UpdateDatabase();
      }
      model::EnsureUniqueKeys(db);
      core::Trace(QStringLiteral("Система открыта"));
      bo::ObjectSystem& sys = *system_;
      sys.undoHandler().setEnabled(true);
      for (const char* cls : kStartExtents)
        mapper_->loadExtent(*sys.model().findClass(QString::fromLatin1(cls)));

      admin::SeedDefaultUsers(sys);
      admin::SeedDefaultRoles(sys);
      s.allCategories = std::make_unique<bo::ObjectList>(sys, TAdmCategory::staticClassInfo());
      TAdmUser* user =
          admin::FindUserByName(sys, QString::fromUtf8("{CC329F9D-3FA1-4DF2-B270-65F76544F495}"));
      TAdmRole* role = admin::FindBuiltInRole(sys);
      if (!user || !role) throw veltrano::Error(QStringLiteral("the built-in user or role is missing"));
      TAdmCategoryList roleCategories = role->Get_admCategory();
      // Walks a copy of the list, here and for the user's categories below, so changes made by the
      // loop body can't invalidate the iteration.
      for (bo::BusinessObject* c : std::vector<bo::BusinessObject*>(s.allCategories->objects()))
        roleCategories.Add(static_cast<TAdmCategory*>(c));
      // This link lasts for the session only: CloseSystem deletes it again before the closing
      // save.
      user->Get_admRole().Add(role);
      role->DirtyStatus = 1;
      user->Set_Active(true);
      user->DirtyStatus = 1;
      s.currentUser = user;
      for (bo::BusinessObject* c : std::vector<bo::BusinessObject*>(user->Get_categories().objects()))
        static_cast<TAdmCategory*>(c)->Set_Enabled(true);
      user->Set_EnabledPublicCategories(true);

      // A catalogue created above already holds its version object in memory, and a stored one was
      // loaded with the start extents, so a new one is made only for an existing catalogue without
      // a version row.
      auto* version =
          static_cast<TVersion*>(firstObject(sys, nullptr, QStringLiteral("Version.allInstances->first")));
      if (!version) {
        version = sys.create<TVersion>();
        version->Set_Num(model::CurrentStructureVersion.num);
        version->Set_SubNum(model::CurrentStructureVersion.subNum);
      }
      s.currentVersion = version;
      // Seeded in the opening's save, which stores them before any other
      // program opening the catalogue reads it, never at exit, when another
      // copy open meanwhile would seed them too.
      SetupCodificationTopics();
      mapper_->UpdateDatabase();
      model::SetCurrentUser(user);
      SetUndoSystem(&sys, mapper_.get());
      if (auto* units = PropValuePresentation()) units->SetSystem(&sys);
      if (AutomationMode()) {
        // The group trees an automation client asks for first.
        for (const char* cls : {"MaterialGroup", "ShapeGroup", "ProcessingGroup"})
          mapper_->loadExtent(*sys.model().findClass(QString::fromLatin1(cls)));
      }
      // Set last: an exception anywhere above leaves it false, and until here CatalogueSystem()
      // and CatalogueMapper() return null.
      s.opened = true;
    } catch (const std::exception& e) {
      const QString what = QString::fromUtf8(e.what());
      core::Trace(QStringLiteral("inner Exception: ") + what);
      dropSystem();
      // Nothing of the catalogue is open: neither is its database.
      db.close();
      // The user is told, not left with a program that silently ends.
      core::AddDeferredMessage(core::FormatMsg(core::Msg(rs::SystemNotActivated), {what}),
                               uikit::BoxIconWarning | uikit::BoxOk);
    }
  } catch (const std::exception& e) {
    // Reached by failures before the object system is built, such as a missing file, a refused
    // connection or a failed upgrade. The message names the alias, while the inner catch reports
    // the object system.
    const QString what = QString::fromUtf8(e.what());
    core::Trace(QStringLiteral("outer Exception: ") + what);
    dropSystem();
    core::AddDeferredMessage(ConnectionFailureText(what, Alias), uikit::BoxIconWarning | uikit::BoxOk);
  }
}

QString TBoldDataModule::CloseSystem() {
  State& s = state();
  if (!s.opened) return {};
  QString failure;
  try {
    if (TAdmRole* role = admin::FindBuiltInRole(*system_)) {
      // Uses the position of the user among the role's users as the position of their link object:
      // a user at index 2 means the link at index 2 is deleted. A result below zero means there is
      // no link to remove.
      const int at = role->Get_admUser().IndexOf(s.currentUser);
      if (at >= 0) role->objects(TAdmRole::kRoleUser).at(size_t(at))->Delete();
    }
    // Nobody is left to ask: what other users' changes refuse is taken
    // back, so the rest of the session's work is saved, and said.
    QStringList refused;
    // The handler adds the lines of each conflict it is given to refused. Those lines then become
    // the returned text although the other changes were stored, so a non-empty result doesn't mean
    // that nothing was saved.
    mapper_->SaveDroppingVanished([this, &refused](const bo::SaveConflict& e) {
      refused << ConflictLines(e, mapper_.get());
      return true;
    });
    if (!refused.isEmpty())
      failure = refused.join(u'\n') + QStringLiteral("\n\n") + QString::fromUtf8(rs::ConflictRestSaved);
  } catch (const bo::SaveConflict& e) {
    failure = ConflictMessage(e, mapper_.get());
  } catch (const bo::PersistError& e) {
    failure = QString::fromUtf8(rs::DatabaseRefusedSave) + (e.cause().isEmpty() ? e.message() : e.cause());
  } catch (const std::exception& e) {
    // Nothing more can be done at the end; the caller tells the user.
    failure = QString::fromUtf8(rs::DatabaseRefusedSave) + QString::fromUtf8(e.what());
  }
  if (!failure.isEmpty()) {
    core::Trace(QStringLiteral("CloseSystem: ") + failure);
    // The line an automation copy leaves where a user would have seen the box.
    const QString line = QString::fromUtf8(rs::NotSavedAtClose).trimmed() + u' ' + failure;
    std::fprintf(stderr, "Materials: %s\n", line.toUtf8().constData());
  }
  dropSystem();
  closeDatabase();
  return failure;
}

// Tests system_ rather than SystemOpened(), because OpenSystem calls this before the state is
// marked opened. The topics are looked up before they are created, so a second run adds none.
// Topics 1 and 0 also get an attribute, topic 2 doesn't.
void TBoldDataModule::SetupCodificationTopics() {
  if (!system_) return;
  model::GetHiddenCodificationGroup(*system_);
  EnsureCodificationTopic(1, 1);
  EnsureCodificationTopic(0, 1);
  EnsureCodificationTopic(2, 0);
}

// Finds the topic by number in memory, which relies on the CodificationTopic extent having been
// loaded. needAttribute is stored only in a new topic, but it decides for old ones too whether the
// attribute is ensured.
TCodificationTopic* TBoldDataModule::EnsureCodificationTopic(int topicNumber, int needAttribute) {
  const auto vars = intVariable(QStringLiteral("varTopic"), topicNumber);
  auto* topic = static_cast<TCodificationTopic*>(
      firstObject(*system_, nullptr,
                  QStringLiteral("CodificationTopic.allInstances->select(topic=varTopic)->first"), &vars));
  if (!topic) {
    topic = system_->create<TCodificationTopic>();
    topic->Set_Topic(topicNumber);
    topic->Set_NeedAttribute(needAttribute);
    topic->Set_Name(topic->GetText(5));
  }
  if (needAttribute == 1) EnsureTopicAttribute(topic, 2, core::Msg(rs::TopicSections));
  return topic;
}

// Searches only this topic's attributes by status. One already there keeps its name, even if it
// differs from the given one; a new one is linked to the topic before its status and name are set.
TCodificationAttribute* TBoldDataModule::EnsureTopicAttribute(TCodificationTopic* topic, int status,
                                                              const QString& name) {
  const auto vars = intVariable(QStringLiteral("varStatus"), status);
  auto* attribute = static_cast<TCodificationAttribute*>(
      firstObject(*system_, topic, QStringLiteral("attributes->select(status=varStatus)->first"), &vars));
  if (!attribute) {
    attribute = system_->create<TCodificationAttribute>();
    attribute->Set_codificationTopic(topic);
    attribute->Set_Status(status);
    attribute->Set_Name(name);
  }
  return attribute;
}

TPropDef* GetVariablesPropDef() {
  bo::ObjectSystem* sys = CatalogueSystem();
  return sys ? FindPropDefByStatus(*sys, -2, 1, QStringLiteral("Variables")) : nullptr;
}

// The check runs on each call, also after items exists, because the static outlives a closed
// catalogue. It is given the look-up function rather than its result, which would belong to one
// system.
core::TVariableItems& CatalogueVariables() {
  if (!CatalogueSystem()) throw veltrano::Error(QStringLiteral("the catalogue is not open"));
  static PropDefVariables items(&GetVariablesPropDef);
  return items;
}

}  // namespace catalogue
