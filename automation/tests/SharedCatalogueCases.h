#pragma once
// A Materials the bus started and another user's program on one catalogue,
// an SQLite file or a database of the PostgreSQL test server: what the
// client is answered and what the database holds after each step. Each
// test program instantiates the suite for its database.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "automation/client/PellundClient.h"
#include "data/sample/SampleCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TestDatabases.h"

namespace sharedtest {

using Attrs = QList<QPair<QString, QString>>;

// Property links and values whose owner row is gone.
inline constexpr const char* kOwnerless[] = {
    "SELECT COUNT(*) FROM PROPERTIES WHERE PROPHAVINGOBJECT NOT IN (SELECT BOLD_ID FROM BOLD_OBJECT)",
    "SELECT COUNT(*) FROM PROPVALUE WHERE PROPERTIES IS NULL OR PROPERTIES NOT IN (SELECT BOLD_ID FROM "
    "BOLD_OBJECT)"};

class SharedCatalogue : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok());
    dbalias::AliasDefinition alias;
    if (postgres()) {
      TESTKIT_REQUIRE_PG(server);
      pg_ = std::make_unique<testkit::TempPgDatabase>(server);
      ASSERT_TRUE(pg_->error().isEmpty()) << pg_->error().toStdString();
      alias = {"QPSQL", pg_->databaseName(), server.host, server.port, server.user, {}};
    } else {
      // An empty file: the program makes its catalogue there.
      file_ = bus.dataHome() + "/shared.sqlite";
      QFile empty(file_);
      ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
      alias = {"QSQLITE", file_, {}, 0, {}, {}};
    }
    dbalias::AliasStore(bus.settingsHome() + "/aliases.ini").define("MaterialsAccess", alias);
    ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
    p = automation::IPellundProvider::Create(bus.connect("client"));
    ASSERT_EQ(p.Status() & 1, 0) << "the catalogue did not open";
    pellund::IBOResponse& group = run("objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "Стали"}});
    ASSERT_EQ(group.ErrorCode(), 0) << group.ErrorText().toStdString();
    groupId = group.Attributes().Find("ObjectID")->Value();
    pellund::IBOResponse& steel =
        run("objectnew", {{"ClassID", "Material"}, {"Name", "Сталь 45"}, {"PartOf", groupId}});
    ASSERT_EQ(steel.ErrorCode(), 0) << steel.ErrorText().toStdString();
    steelId = steel.Attributes().Find("ObjectID")->Value();
    check_ = open("check");
    // Two properties, the material's density among its values.
    Other other(*this);
    auto* density = other.db.make<TPropDef>(QStringLiteral("Плотность"));
    density->Set_Code(QStringLiteral("RO"));
    density->Set_PropType(0);
    auto* hardness = other.db.make<TPropDef>(QStringLiteral("Твёрдость"));
    hardness->Set_Code(QStringLiteral("HB"));
    hardness->Set_PropType(0);
    other.value(other.steel(), density, 7850);
    other.db.commit();
    densityId = density->Get_ObjectID();
    hardnessId = hardness->Get_ObjectID();
    steelRow = other.steel()->id();
  }
  void TearDown() override {
    p = {};
    check_ = QSqlDatabase();
    for (const QString& c : connections_) QSqlDatabase::removeDatabase(c);
  }

  bool postgres() const { return QLatin1String(GetParam()) == QLatin1String("postgres"); }
  QSqlDatabase open(const QString& name) {
    connections_ << name;
    if (pg_) return pg_->open(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file_);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    return db;
  }
  pellund::IBOResponse& run(const QString& action, const Attrs& attrs) {
    p.Request().SetName(action);
    for (const auto& [name, value] : attrs) p.Request().Attributes().Add(name, value);
    p.Execute();
    return p.Response();
  }
  qint64 count(const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q(check_);
    q.prepare(sql);
    for (const QVariant& b : binds) q.addBindValue(b);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
  }
  void expectNoOwnerlessValues() {
    for (const char* sql : kOwnerless) EXPECT_EQ(count(sql), 0) << sql;
  }
  // The material's value of a property, as "properties" answers it.
  QString answeredValue(const QString& code) {
    pellund::IBOResponse& r =
        run("properties", {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", steelId}});
    EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
    if (r.Count() != 1) return QStringLiteral("<no object>");
    const pellund::IBOAttribute* list = r.Item(0)->Attributes().Find("Properties");
    for (int i = 0; list && i < list->Attributes().Count(); ++i) {
      const pellund::IBOAttribute* e = list->Attributes().Item(i);
      if (e->Value() != code) continue;
      const pellund::IBOAttribute* v = e->Attributes().Find("Value");
      return v ? v->Value() : QStringLiteral("<no value>");
    }
    return QStringLiteral("<none>");
  }

  // Another user's program on the catalogue, reading what is stored now.
  struct Other {
    explicit Other(SharedCatalogue& t) { db.open(t.open(QStringLiteral("other%1").arg(++t.others_))); }
    bo::BusinessObject* one(const QString& ocl) {
      const auto found = bo::evaluateQuery(*db.mapper, ocl).objects;
      EXPECT_EQ(found.size(), 1u) << ocl.toStdString();
      return found.empty() ? nullptr : found.front();
    }
    TMaterial* steel() { return static_cast<TMaterial*>(one(QStringLiteral("Material.allInstances"))); }
    TPropDef* def(const char* code) {
      return static_cast<TPropDef*>(
          one(QStringLiteral("PropDef.allInstances->select(code = '%1')").arg(QLatin1String(code))));
    }
    // The owner's first value of `def`.
    bo::BusinessObject* value(bo::BusinessObject* owner, bo::BusinessObject* def, double number) {
      sample::link(owner, "propDef", def);
      bo::BusinessObject* link =
          static_cast<TPropHavingObject*>(owner)->Get_propDefProperties().objects().back();
      auto* v = db.sys->create<TPropValue>();
      sample::link(v, "properties", link);
      v->Set_FormatType(1);
      v->Set_BU_Origin(number);
      return v;
    }
    cattest::CatalogueDb db;
  };

  comtest::PrivateBus bus;
  automation::IPellundProvider p;
  QString groupId, steelId, densityId, hardnessId;
  qint64 steelRow = 0;

 private:
  std::unique_ptr<testkit::TempPgDatabase> pg_;
  QString file_;
  QSqlDatabase check_;
  QStringList connections_;
  int others_ = 0;
};

// The client read the material and its density; another user changed the
// density since. The deletion is refused with 14, and the material and the
// value stay as the other user left them, which they can change again.
TEST_P(SharedCatalogue, ARefusedDeletionKeepsTheMaterialAndItsValue) {
  ASSERT_EQ(answeredValue("RO"), "7850");
  {
    Other other(*this);
    static_cast<TPropHavingObject*>(other.steel())
        ->Get_propDefProperties()
        .GetItem(0)
        ->Get_propValue()
        .GetItem(0)
        ->Set_BU_Origin(7800);
    other.db.commit();
  }
  pellund::IBOResponse& r = run("objectdelete", {{"ClassID", "Material"}, {"ObjectID", steelId}});
  EXPECT_EQ(r.ErrorCode(), 14) << r.ErrorText().toStdString();
  // Named in the user's words: the value by its property and material.
  EXPECT_TRUE(r.ErrorText().contains("Значение свойства «Плотность» (Материал «Сталь 45»)"))
      << r.ErrorText().toStdString();
  EXPECT_FALSE(r.ErrorText().contains("№")) << r.ErrorText().toStdString();
  EXPECT_FALSE(r.ErrorText().contains("BU_")) << r.ErrorText().toStdString();
  ASSERT_EQ(count("SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ?", {steelRow}), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PROPVALUE WHERE BU_ORIGIN = 7800"), 1);
  expectNoOwnerlessValues();
  {
    Other other(*this);
    static_cast<TPropHavingObject*>(other.steel())
        ->Get_propDefProperties()
        .GetItem(0)
        ->Get_propValue()
        .GetItem(0)
        ->Set_BU_Origin(7810);
    EXPECT_NO_THROW(other.db.commit());
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM PROPVALUE WHERE BU_ORIGIN = 7810"), 1);
  EXPECT_EQ(answeredValue("RO"), "7810");
}

// The client and another user each give the material its first hardness:
// the later save is refused with 14, the catalogue holds one value, and
// the client answers the stored one.
TEST_P(SharedCatalogue, TwoFirstValuesOfOnePropertyAreStoredOnce) {
  pellund::IBOResponse& set =
      run("setproperty",
          {{"ClassID", "Material"}, {"ObjectID", steelId}, {"PropID", hardnessId}, {"Value", "200"}});
  ASSERT_EQ(set.ErrorCode(), 0) << set.ErrorText().toStdString();
  {
    Other other(*this);
    other.value(other.steel(), other.def("HB"), 300);
    other.db.commit();
  }
  // The client's value goes out with its next change.
  pellund::IBOResponse& r = run("objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "Чугуны"}});
  EXPECT_EQ(r.ErrorCode(), 14) << r.ErrorText().toStdString();
  EXPECT_TRUE(r.ErrorText().contains("Значение свойства «Твёрдость» (Материал «Сталь 45»)"))
      << r.ErrorText().toStdString();
  const QString pairs =
      "SELECT COUNT(*) FROM PROPERTIES WHERE PROPHAVINGOBJECT = ? AND PROPDEF IN (SELECT BOLD_ID FROM "
      "PROPDEF "
      "WHERE CODE = 'HB')";
  EXPECT_EQ(count(pairs, {steelRow}), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PROPVALUE WHERE BU_ORIGIN IN (200, 300)"), 1);
  EXPECT_EQ(answeredValue("HB"), "300");
}

// Another user added a value to the material after the client read it: the
// deletion answers 0 or 14, never fails the call, and a deletion asked
// again after a 14 takes the material with both values.
TEST_P(SharedCatalogue, ADeletionAfterAnotherUsersNewValueNeverFailsTheCall) {
  ASSERT_EQ(answeredValue("RO"), "7850");
  {
    Other other(*this);
    other.value(other.steel(), other.def("HB"), 300);
    other.db.commit();
  }
  for (int attempt = 0; attempt < 2 && count("SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ?", {steelRow});
       ++attempt) {
    pellund::IBOResponse& r = run("objectdelete", {{"ClassID", "Material"}, {"ObjectID", steelId}});
    EXPECT_TRUE(r.ErrorCode() == 0 || r.ErrorCode() == 14)
        << r.ErrorCode() << " " << r.ErrorText().toStdString();
    expectNoOwnerlessValues();
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM MATERIAL WHERE BOLD_ID = ?", {steelRow}), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PROPERTIES"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PROPVALUE"), 0);
}

// Another user renamed the material and changed its density after the
// client read them: every answer says what the database holds.
TEST_P(SharedCatalogue, AnotherUsersRenameAndValueAreAnswered) {
  const Attrs group = {{"ClassID", "MaterialGroup"}, {"ObjectID", groupId}};
  const auto names = [](const pellund::IBOObjectCollection& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list.Item(i)->DisplayName();
    return out.join(", ");
  };
  ASSERT_EQ(names(run("groupmembers", group)), "Сталь 45");
  ASSERT_TRUE(names(*p.GetObjects("Material", 0)).contains("Сталь 45"));
  ASSERT_EQ(answeredValue("RO"), "7850");
  {
    Other other(*this);
    TMaterial* steel = other.steel();
    steel->Set_Name(QStringLiteral("Сталь 45Л"));
    steel->Get_propDefProperties().GetItem(0)->Get_propValue().GetItem(0)->Set_BU_Origin(7800);
    other.db.commit();
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM MATERIAL WHERE NAME = 'Сталь 45Л'"), 1);
  EXPECT_EQ(names(run("groupmembers", group)), "Сталь 45Л");
  EXPECT_TRUE(names(*p.GetObjects("Material", 0)).contains("Сталь 45Л"));
  EXPECT_EQ(answeredValue("RO"), "7800");
  pellund::IBOResponse& r =
      run("properties", {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", steelId}});
  ASSERT_EQ(r.Count(), 1);
  EXPECT_EQ(r.Item(0)->Attributes().Find("Name")->Value(), "Сталь 45Л");
}

}  // namespace sharedtest
