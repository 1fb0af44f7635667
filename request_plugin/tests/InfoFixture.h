/*
 * Writes a known set of materials, sortaments and sizes into a catalogue database, and runs the
 * test host on requests against it in a separate process. `SetUpSample` must come first: it puts
 * the settings and a copy of the sample catalogue into a temporary home, then adds the fixture
 * objects to that copy. `start` points the child's HOME there, so host and test share nothing but
 * files and the child's output. `runWithChange` also alters things between two groups of requests,
 * using a signal file to hold the host.
 */
#pragma once
// A copy of the sample catalogue with a material whose sizes the
// "SortamentInfo" tests read, and the test host asking about it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <functional>

#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"
#include "request_plugin/tests/HostRun.h"

namespace brellintest {

// `kind` goes in as decimal text, so 1 gives "<data name='materials' type='integer'>1</data>".
inline QByteArray configOfKind(int kind) {
  return "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'><key name='startup'/><key name='aliases'>"
         "<data name='materials' type='integer'>" +
         QByteArray::number(kind) + "</data></key></config>";
}

// Adds what the answers are checked against, through the catalogue model
// on its own connection.
// `create`: the database is empty and gets the catalogue's tables first.
inline void addFixture(QSqlDatabase db, bool create = false) {
  {
    // A failed ASSERT leaves this function only; the caller carries on with the failure recorded.
    ASSERT_TRUE(db.isOpen());
    model::Install();
    bo::ObjectSystem sys(*bo::findModelRegistration(u"BusinessClasses")->model);
    bo::PersistenceMapper mapper(sys, db);
    if (create)
      mapper.createSchema();
    else
      mapper.open();
    auto named = [&]<class T>(T* o, const char* id, const QString& name) {
      o->Set_ObjectID(QString::fromUtf8(id));
      o->Set_Name(name);
      return o;
    };
    // The apostrophes in the identifier and the name make a lookup fail if either is put into a
    // query without quoting.
    auto* material = named(sys.create<TMaterial>(), "VMAT'1", "Сталь 'особая'");
    auto* other = named(sys.create<TMaterial>(), "VMAT2", "Сталь другая");
    auto* standard = named(sys.create<TGOST_SORT>(), "VGS1", "ГОСТ 2590-2006");
    auto* sortament = named(sys.create<TSortament>(), "VSORT1", "Круг");
    auto* foreign = named(sys.create<TSortament>(), "VSORT2", "Лист");
    sortament->Set_gost_SORT(standard);
    foreign->Set_gost_SORT(standard);
    material->Get_sortament().Add(sortament);
    other->Get_sortament().Add(foreign);
    auto definition = [&](const char* id, const char* code, int propType) {
      auto* def = named(sys.create<TDefinedSizeDef>(), id, QString::fromUtf8(code));
      def->Set_Code(QString::fromUtf8(code));
      def->Set_PropType(propType);
      def->Set_sortament(sortament);
      return def;
    };
    TDefinedSizeDef* diameter = definition("VDEF0", "D", 0);
    TDefinedSizeDef* length = definition("VDEF1", "L", 1);
    struct Size {
      int formatType;
      double origin, min, max, length;
    } sizes[] = {{1, 10, 0, 0, 1.5}, {1, 10, 0, 0, 2}, {2, 0, 8, 12, 1.5}};
    // The first two sizes differ in length alone, 1.5 against 2. The third has the range 8 to 12
    // as its diameter and shares the length 1.5 with the first.
    for (const Size& s : sizes) {
      auto* tsv = sys.create<TTypoSizeValue>();
      tsv->Set_sortament(sortament);
      tsv->Get_definedSizeDef().Add(diameter);
      tsv->Get_definedSizeDef().Add(length);
      // Adding a definition creates the value object that links it to the typo-size. Values follow
      // the order of the `Add` calls, so item 0 is the diameter and item 1 the length; swapping
      // those calls would swap the numbers.
      auto* d = static_cast<TDefinedSizeValue*>(tsv->Get_DefinedSizeValue().GetItem(0));
      auto* l = static_cast<TDefinedSizeValue*>(tsv->Get_DefinedSizeValue().GetItem(1));
      d->Set_FormatType(s.formatType);
      d->Set_BU_Origin(s.origin);
      d->Set_BU_Min(s.min);
      d->Set_BU_Max(s.max);
      l->Set_FormatType(1);
      l->Set_BU_Origin(s.length);
    }
    mapper.UpdateDatabase();
  }
}

// The same on a SQLite file.
inline void addFixture(const QString& file) {
  const QString connection = QStringLiteral("sortament-info-fixture");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    addFixture(db);
  }
  // Qt wants no `QSqlDatabase` handle on a connection to be alive when it is removed, so the inner
  // block ends the life of `db` first.
  QSqlDatabase::removeDatabase(connection);
}

// Keeps one temporary home per test, so changes to the catalogue don't carry over to the next
// test.
class InfoHost : public ::testing::Test {
 protected:
  void SetUpSample() {
    testkit::writeFile(home.settingsFolder() + "/config.xml", configOfKind(1));
    QDir().mkpath(home.dataFolder());
    // Materials opens "MaterialsAccess"; the settings say "materialsAccess".
    catalogue = home.dataFolder() + "/MaterialsAccess.sqlite";
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(BRELLIN_SAMPLE_CATALOGUE), catalogue));
    // `QFile::copy` also copies the permissions, and a read-only sample would make the writes of
    // `addFixture` fail.
    QFile(catalogue).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    addFixture(catalogue);
  }

  void start(QProcess& p, const QStringList& requests) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    p.setProcessEnvironment(env);
    p.start(BRELLIN_HOST, QStringList{BRELLIN_LIBRARY, "info"} + requests);
  }
  static HostRun finish(QProcess& p) { return brellintest::finish(p); }
  HostRun run(const QStringList& requests) const {
    QProcess p;
    start(p, requests);
    return finish(p);
  }
  // Runs the requests; at "@wait" does what another program does meanwhile.
  HostRun runWithChange(const QStringList& before, const std::function<void()>& change,
                        const QStringList& after) const {
    const QString signal = home.file("go");
    // A signal file left by an earlier run would let the host pass its wait at once.
    QFile::remove(signal);
    QProcess p;
    start(p, before + QStringList{"@wait:" + signal} + after);
    // `peek` leaves the output in the process buffer, so `finish` can still return all of it, and
    // "waiting" is found even if it arrives in two pieces. The loop also ends when 30 seconds pass
    // without new output or the host exits; the change is then made regardless.
    QByteArray seen;
    while (!seen.contains("waiting\n") && p.waitForReadyRead(30000)) seen += p.peek(1 << 20);
    change();
    // Written after the change, so the requests in `after` run on the changed state.
    testkit::writeFile(signal, "go");
    return finish(p);
  }

  testkit::TempHome home;
  QString catalogue;
};

}  // namespace brellintest
