/*
 * Checks what the catalogue data module writes to its database when it opens, what it takes back
 * when it closes, and what a later start finds. The module is opened in inner scopes, so leaving a
 * scope closes the catalogue and the next module starts on the rows left behind; the blocks inside
 * a check therefore depend on their order. Stored rows are read by SQL through a separate
 * connection, while the live objects are reached through the catalogue functions. Each check
 * installs the layers first and counts on starting with an empty database.
 */
#include "catalogue/tests/DataModuleChecks.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "core/SharedServices.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"

namespace datamoduletest {

namespace {

// Reads the catalogue as another program would, through its own connection.
class Outside {
 public:
  // The connection name is fixed, so one Outside may exist at a time. The checks keep to this by
  // letting one go out of scope before making the next.
  Outside() { db_ = dbalias::openAlias(QStringLiteral("MaterialsAccess"), QStringLiteral("outside")); }
  // Qt expects no QSqlDatabase handle to refer to a connection when it is removed, so the member
  // is replaced by an empty handle first.
  ~Outside() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
  }
  // Returns the first column of the result. A failing statement is recorded as a test failure and
  // gives an empty list, which callers then read as 0 or an empty text.
  QVariantList column(const QString& sql) {
    QSqlQuery q(db_);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QVariantList out;
    while (q.next()) out << q.value(0);
    return out;
  }
  // The table name comes from the class description, so the checks follow the model's own mapping.
  int rows(const bo::ClassInfo& cls) { return column("SELECT COUNT(*) FROM " + cls.table).value(0).toInt(); }
  // The condition goes into the statement as it stands, so it must be valid on both database
  // systems.
  int rows(const bo::ClassInfo& cls, const QString& where) {
    return column("SELECT COUNT(*) FROM " + cls.table + " WHERE " + where).value(0).toInt();
  }

 private:
  QSqlDatabase db_;
};

QString text(const char* s) { return QString::fromUtf8(s); }

// The layers the data module stands on, installed as the program does.
void installLayers() {
  model::Install();
  catalogue::Install();
}

}  // namespace

void freshCatalogueIsSeededAndTheSessionLinkGoesAtClose() {
  installLayers();
  {
    catalogue::TBoldDataModule dm;
    ASSERT_TRUE(catalogue::SystemOpened());
    // Being a second connection, it sees committed rows, so these checks show that the seeding was
    // saved and not just made in memory. Declared after the module, it is also closed before it.
    Outside out;
    EXPECT_EQ(out.rows(TAdmUser::staticClassInfo(), "CODE = -1"), 1);
    EXPECT_EQ(out.column("SELECT NAME FROM " + TAdmUser::staticClassInfo().table).value(0).toString(),
              text(admin::rs::BuiltInUserName));
    EXPECT_EQ(out.rows(TAdmUserGroup::staticClassInfo(), "CODE = 0"), 1);
    EXPECT_EQ(out.rows(TAdmRoleGroup::staticClassInfo(), "CODE = 0"), 1);
    EXPECT_EQ(out.rows(TAdmRole::staticClassInfo(), "CODE = -100 AND STATUS = -1"), 1);
    // Seven job roles, which with the built-in role -100 make eight seeded rows in this table.
    EXPECT_EQ(out.rows(TAdmRole::staticClassInfo(), "CODE BETWEEN -7 AND -1 AND STATUS = 1"), 7);
    EXPECT_EQ(out.column("SELECT NUM FROM " + TVersion::staticClassInfo().table).value(0).toInt(), 12);
    EXPECT_EQ(out.column("SELECT SUBNUM FROM " + TVersion::staticClassInfo().table).value(0).toInt(), 0);
    // The built-in user holds the built-in role while the catalogue is open.
    EXPECT_EQ(out.rows(TRoleUser::staticClassInfo()), 1);
    ASSERT_NE(catalogue::CurrentUser(), nullptr);
    EXPECT_EQ(catalogue::CurrentUser()->Get_Code(), -1);
    EXPECT_TRUE(catalogue::CurrentUser()->Get_Active());
    EXPECT_TRUE(catalogue::CurrentUser()->Get_EnabledPublicCategories());
    EXPECT_EQ(catalogue::CurrentUser()->DirtyStatus, 1);
    ASSERT_NE(catalogue::CurrentVersion(), nullptr);
    EXPECT_EQ(catalogue::CurrentVersion()->Get_Num(), 12);
  }
  EXPECT_FALSE(catalogue::SystemOpened());
  // The module is closed by now. The link row counted as 1 above must be gone, while the seeded
  // rows checked below remain.
  Outside out;
  EXPECT_EQ(out.rows(TRoleUser::staticClassInfo()), 0);
  // Codification topics 0, 1 and 2; the first two with their sections attribute.
  EXPECT_EQ(
      out.column("SELECT TOPIC FROM " + TCodificationTopic::staticClassInfo().table + " ORDER BY TOPIC"),
      (QVariantList{0, 1, 2}));
  EXPECT_EQ(out.column("SELECT NAME FROM " + TCodificationTopic::staticClassInfo().table + " ORDER BY TOPIC"),
            (QVariantList{text("Материал"), text("Профиль"), text("Типоразмер")}));
  EXPECT_EQ(out.rows(TCodificationAttribute::staticClassInfo(), QString("STATUS = 2 AND NAME = 'Разделы'")),
            2);
  EXPECT_EQ(out.rows(TCodificationGroup::staticClassInfo(), "STATUS = 1"), 1);
}

void secondStartSeedsNothingTwice() {
  installLayers();
  // The tables seeded at the first start, together with the session link's table, whose count must
  // return to the same value after a close.
  const bo::ClassInfo* tables[] = {&TAdmUser::staticClassInfo(),
                                   &TAdmRole::staticClassInfo(),
                                   &TAdmUserGroup::staticClassInfo(),
                                   &TAdmRoleGroup::staticClassInfo(),
                                   &TVersion::staticClassInfo(),
                                   &TCodificationTopic::staticClassInfo(),
                                   &TCodificationAttribute::staticClassInfo(),
                                   &TCodificationGroup::staticClassInfo(),
                                   &TRoleUser::staticClassInfo()};
  // Opens its own connection and drops it on return, so none is held while the next module starts.
  auto counts = [&] {
    Outside out;
    std::vector<int> n;
    for (const bo::ClassInfo* c : tables) n.push_back(out.rows(*c));
    return n;
  };
  { catalogue::TBoldDataModule dm; }
  const std::vector<int> first = counts();
  { catalogue::TBoldDataModule dm; }
  EXPECT_EQ(counts(), first);
  // A job role deleted by a user stays deleted; the built-in role stays.
  {
    catalogue::TBoldDataModule dm;
    ASSERT_TRUE(catalogue::SystemOpened());
    bo::ObjectSystem& s = *catalogue::CatalogueSystem();
    // The loop runs over a copy of the extent, because Delete changes the extent itself.
    for (bo::BusinessObject* o :
         std::vector<bo::BusinessObject*>(s.extentObjects(TAdmRole::staticClassInfo())))
      if (static_cast<TAdmRole*>(o)->Get_Code() == -3) o->Delete();
    // Without the save the deletion would end with this module, and the next start would find the
    // role still stored.
    catalogue::SaveChanges();
  }
  { catalogue::TBoldDataModule dm; }
  Outside out;
  // Eight roles were seeded and -3 was deleted, so 7 remain. A start that refilled missing roles
  // would give 8.
  EXPECT_EQ(out.rows(TAdmRole::staticClassInfo()), 7);
  EXPECT_EQ(out.rows(TAdmRole::staticClassInfo(), "CODE = -3"), 0);
  EXPECT_EQ(out.rows(TAdmRole::staticClassInfo(), "CODE = -100"), 1);
}

void builtInRoleGetsEveryCategory() {
  installLayers();
  {
    catalogue::TBoldDataModule dm;
    ASSERT_TRUE(catalogue::SystemOpened());
    bo::ObjectSystem& s = *catalogue::CatalogueSystem();
    // A category made since the last start, not given to the role yet.
    auto* c = s.create<TAdmCategory>();
    c->Set_Code(1);
    c->Set_Name(QStringLiteral("Чертежи"));
    // Saved before the module closes, so that the next start finds a category without a link to
    // the role.
    catalogue::SaveChanges();
  }
  catalogue::TBoldDataModule dm;
  ASSERT_TRUE(catalogue::SystemOpened());
  TAdmUser* user = catalogue::CurrentUser();
  ASSERT_EQ(catalogue::AllCategories()->count(), 1);
  auto* category = static_cast<TAdmCategory*>(catalogue::AllCategories()->at(0));
  // The test itself sets no such link, so it must have been made while the second module opened.
  EXPECT_TRUE(user->Get_categories().Includes(category));
  EXPECT_TRUE(category->Get_Enabled());
  // The seeding and the session link are not the user's changes.
  EXPECT_EQ(user->DirtyStatus, 1);
}

void namedSettingsLiveInTheCatalogue() {
  installLayers();
  const QString name = QString::fromLatin1(core::DesignationPrefixSetting);
  {
    catalogue::TBoldDataModule dm;
    ASSERT_TRUE(catalogue::SystemOpened());
    // Nothing is stored yet, so the default passed in comes back.
    EXPECT_EQ(core::ReadIntVariable(catalogue::CatalogueVariables(), name, 1), 1);
    // Writes the opposite of the default, so that the 0 read after the restart can come from the
    // database alone.
    core::WriteIntVariable(catalogue::CatalogueVariables(), name, 0);
    // A setting is kept as one item in the form name~value, here the name followed by ~0.
    EXPECT_EQ(catalogue::GetVariablesPropDef()->Get_items().GetItem(0)->Get_ItemValue(), name + "~0");
    catalogue::SaveChanges();
  }
  catalogue::TBoldDataModule dm;
  ASSERT_TRUE(catalogue::SystemOpened());
  EXPECT_EQ(core::ReadIntVariable(catalogue::CatalogueVariables(), name, 1), 0);
  Outside out;
  // Two starts and a write must share one definition with this status, not add another.
  EXPECT_EQ(out.rows(TPropDef::staticClassInfo(), "STATUS = -2"), 1);
}

}  // namespace datamoduletest
