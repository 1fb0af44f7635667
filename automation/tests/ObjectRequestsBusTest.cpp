// Object lists, deletion and creation as a client meets them: a real
// Materials started by the bus over a copy of the sample catalogue.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <functional>

#include "automation/client/PellundClient.h"
#include "automation/handlers/Handlers.h"
#include "automation/tests/FileHost.h"
#include "core/BORegistry.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

using automation::IPellundProvider;

namespace {

using Attrs = QList<QPair<QString, QString>>;

// Identifiers the tests read in the sample, and what they add to it.
struct Ids {
  QString steel20, steel45, steel10, carbonGroup, steelsGroup, round, roundStandard, steel20Round20,
      steel20Round30, shapeGroup, roundShape, tuSteel, tuAlu, alu, aluGroup, square, squareShape, tensile;
};

// A null object gives an empty identifier. The cast is unchecked, so the caller must pass an
// object whose class derives from TIDAbleObject.
QString idOf(bo::BusinessObject* o) { return o ? static_cast<TIDAbleObject*>(o)->Get_ObjectID() : QString(); }

// Сталь 45 and Сталь 10 substitute Сталь 20; Сталь 45 has a round bar of
// 20 mm like Сталь 20, none of 30 mm.
Ids prepare(const QString& file) {
  // Runs before the server is registered, so the server first meets the file with these changes in
  // it. The objects belong to the local catalogue and end with it; identifiers are strings, so
  // they can outlive it and be sent in requests.
  Ids ids;
  cattest::CatalogueDb catalogue;
  catalogue.openFile(file);
  bo::PersistenceMapper& mapper = *catalogue.mapper;
  // Expects exactly one match. With several it records a failure and still returns the first; with
  // none it returns null.
  const auto one = [&](const QString& ocl) {
    const auto found = bo::evaluateQuery(mapper, ocl).objects;
    EXPECT_EQ(found.size(), 1u) << ocl.toStdString();
    return found.empty() ? nullptr : found.front();
  };
  auto* steel20 = static_cast<TMaterial*>(one("Material.allInstances->select(name = 'Сталь 20')"));
  auto* steel45 = static_cast<TMaterial*>(one("Material.allInstances->select(name = 'Сталь 45')"));
  auto* steel10 = static_cast<TMaterial*>(one("Material.allInstances->select(name = 'Сталь 10')"));
  auto* alu = static_cast<TMaterial*>(one("Material.allInstances->select(name = 'Д16')"));
  ids.steel20 = idOf(steel20);
  ids.steel45 = idOf(steel45);
  ids.steel10 = idOf(steel10);
  ids.alu = idOf(alu);
  ids.aluGroup = idOf(alu->Get_partOf());
  ids.carbonGroup = idOf(steel20->Get_partOf());
  // Two steps up from the material: Сталь 20 lies in carbonGroup, which lies in steelsGroup. The
  // group test needs this parent and child pair.
  ids.steelsGroup = idOf(steel20->Get_partOf()->Get_partOf());
  auto* round = static_cast<TSortament*>(one("Sortament.allInstances->select(name = 'Круг горячекатаный')"));
  ids.round = idOf(round);
  ids.roundStandard = idOf(round->Get_gost_SORT());
  ids.roundShape = idOf(round->Get_shape());
  ids.shapeGroup = idOf(round->Get_shape()->Get_partOf());
  ids.tuSteel = idOf(one("GOST_TU.allInstances->select(name = 'ГОСТ 1050-2013')"));
  ids.tuAlu = idOf(one("GOST_TU.allInstances->select(name = 'ГОСТ 21488-97')"));
  ids.tensile = idOf(one("PropDef.allInstances->select(code = 'SIGMA_B')"));
  for (bo::BusinessObject* o : bo::evaluateQuery(mapper, u"SortamentEx.allInstances").objects) {
    auto* i = static_cast<TSortamentEx*>(o);
    TSortamentMaterial* link = i->Get_sortamentMaterial();
    // Compares object pointers, not identifiers, which relies on one mapper handing out the same
    // object for the same row.
    if (link->Get_material() != steel20 || link->Get_sortament() != round) continue;
    if (i->Get_typoSizeValue()->Get_ItemValue() == "20") ids.steel20Round20 = idOf(i);
    if (i->Get_typoSizeValue()->Get_ItemValue() == "30") ids.steel20Round30 = idOf(i);
  }
  // Two instances share a code; Сталь 45's square bars lost their document.
  int coded = 0;
  for (bo::BusinessObject* o : steel45->Get_SortamentMaterial()) {
    auto* link = static_cast<TSortamentMaterial*>(o);
    // Only the square bars are not offered to the user (status bit 0 off).
    link->Get_sortament()->Set_Status(1);
    // Must come after the status was set to 1 above, because the square bar's status is put back
    // to 0 here. Its link also loses its document, so creating an instance of that pair is
    // expected to answer error 6.
    if (link->Get_sortament()->Get_Name() == "Квадрат горячекатаный") {
      ids.square = idOf(link->Get_sortament());
      ids.squareShape = idOf(link->Get_sortament()->Get_shape());
      link->Set_gost_TU(nullptr);
      link->Get_sortament()->Set_Status(0);
    }
    // The counter runs on across the links, so the first two instances met overall get the code
    // "ДВА", whether or not they share a sortament. Creating an instance with that code must
    // answer error 5.
    for (bo::BusinessObject* i : link->Get_sortamentEx())
      if (coded++ < 2) static_cast<TSortamentEx*>(i)->Set_Code("ДВА");
  }
  // Сталь 45 is added before Сталь 10 although the answer is expected with Сталь 10 first, so the
  // test can tell sorting by name from the order of adding.
  steel20->Get_substitutes().Add(steel45);
  steel20->Get_substitutes().Add(steel10);
  // The link objects exist once the substitutes are added, so their descriptions are filled in
  // afterwards.
  for (bo::BusinessObject* l : steel20->Get_substitutesSubstitution())
    static_cast<TSubstitution*>(l)->Set_Description("замена");
  mapper.UpdateDatabase();
  return ids;
}

// Gives each test a bus, a catalogue file and a client of its own. Requests travel through p to a
// server process, while rows() and the local catalogues open the same file directly, so a test can
// compare what the server answered with what it stored. The order in SetUp is needed: the file is
// placed and prepared before the program registers itself, and the client connects last.
class ObjectRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok());
    file = cattest::placeShippedSample(bus.dataHome() + "/veltrano");
    ASSERT_FALSE(file.isEmpty());
    ids = prepare(file);
    ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
    client = bus.connect("client");
    p = IPellundProvider::Create(client);
  }

  // Sends one request and returns the client's own response by reference, not a copy. Tests
  // therefore take names, counts or identifiers out of it before they call run again.
  pellund::IBOResponse& run(const QString& action, const Attrs& attrs = {}) {
    p.Request().SetName(action);
    for (const auto& [name, value] : attrs) p.Request().Attributes().Add(name, value);
    p.Execute();
    return p.Response();
  }
  QString answer(const QString& name) {
    const pellund::IBOAttribute* a = p.Response().Attributes().Find(name);
    return a ? a->Value() : QString("<none>");
  }
  // A count read straight from the file the server writes.
  int rows(const QString& sql) {
    // Stays -1 if the query fails, so a broken statement is not taken for a count of 0. The
    // connection is separate from the server's, so it sees committed changes and nothing the
    // server still holds in memory.
    int n = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
      db.setDatabaseName(file);
      db.open();
      QSqlQuery q(db);
      if (q.exec(sql) && q.next()) n = q.value(0).toInt();
    }
    // Comes after the inner block, where the query and the database handle have gone; Qt warns
    // when a connection is removed while still in use.
    QSqlDatabase::removeDatabase("check");
    return n;
  }

  // Declared first so that it is destroyed last: the provider and the client connection go before
  // the bus they use.
  comtest::PrivateBus bus;
  // QDBusConnection has no default constructor, so it is built on a name here and replaced by the
  // real connection in SetUp.
  QDBusConnection client{QString()};
  QString file;
  Ids ids;
  IPellundProvider p;
};

// Keeps the order of the answer and any duplicates, which the sorting checks depend on.
QStringList names(const pellund::IBOObjectCollection& list) {
  QStringList out;
  for (int i = 0; i < list.Count(); ++i) out << list.Item(i)->DisplayName();
  return out;
}

}  // namespace

TEST_F(ObjectRequests, GetObjectsAndAvailableClasses) {
  pellund::IBOResponse* all = p.GetObjects("MATERIAL", 0);
  ASSERT_EQ(all->ErrorCode(), 0) << all->ErrorText().toStdString();
  EXPECT_GE(all->Count(), 20);
  // GetObjects shows a material with its standard in the name, whereas groupmembers answers the
  // plain "Сталь 20"; the tests look for each form accordingly.
  EXPECT_TRUE(names(*all).contains("Сталь 20 ГОСТ 1050-2013"));
  // The request said "MATERIAL", the answer says "Material": here the class name comes back in its
  // own spelling, not in the caller's.
  EXPECT_EQ(all->Item(0)->ClassID(), "Material");

  pellund::IBOResponse& get = run("AvClasses", {{"Action", "GET"}});
  ASSERT_EQ(get.ErrorCode(), 0);
  // The classes are checked by position as well as by name, so both their number and the places of
  // the first and the last are fixed for clients.
  ASSERT_EQ(get.Attributes().Count(), 14);
  EXPECT_EQ(get.Attributes().Item(0)->Name(), "material");
  EXPECT_EQ(get.Attributes().Item(0)->Value(), "Материал");
  EXPECT_EQ(get.Attributes().Item(13)->Name(), "classificationnode");
  EXPECT_EQ(get.Attributes().Item(13)->Value(), "Группа внешней классификации");

  // Setting accepts a name that is no class: "Bogus" does not spoil the request. An unknown action
  // answers 4 and a missing one answers 3.
  EXPECT_EQ(
      run("avclasses", {{"Action", "set"}, {"Material", ""}, {"SortamentEx", ""}, {"Bogus", ""}}).ErrorCode(),
      0);
  EXPECT_EQ(run("avclasses", {{"Action", "swap"}}).ErrorCode(), 4);
  EXPECT_EQ(run("avclasses").ErrorCode(), 3);
}

// Writes one "name=value" line for each attribute and then its nested attributes one space deeper,
// so a change in value, order or depth changes the text.
QString dumpAttributes(const pellund::IBOAttributeCollection& c, const QString& indent) {
  QString out;
  for (int i = 0; i < c.Count(); ++i) {
    out += indent + c.Item(i)->Name() + "=" + c.Item(i)->Value() + "\n";
    out += dumpAttributes(c.Item(i)->Attributes(), indent + " ");
  }
  return out;
}
// Writes the object's line, then its attributes, then its child objects, both one space deeper. A
// material in a list starts as "[Material|identifier|name]", and comparing two such texts compares
// the whole trees.
QString dumpObjects(const pellund::IBOObjectCollection& c, const QString& indent = {}) {
  QString out;
  for (int i = 0; i < c.Count(); ++i) {
    const pellund::IBOObject* o = c.Item(i);
    out += indent + "[" + o->ClassID() + "|" + o->ObjectID() + "|" + o->DisplayName() + "]\n";
    out += dumpAttributes(o->Attributes(), indent + " ") + dumpObjects(o->Objects(), indent + " ");
  }
  return out;
}

// A list that crossed the bus reads, field by field, as the handler's own
// answer over the same file.
TEST_F(ObjectRequests, ListsOverTheBusAreTheHandlersAnswerFieldByField) {
  {
    cattest::CatalogueDb catalogue;
    catalogue.openFile(file);
    bo::ObjectSystem& system = *catalogue.sys;
    // SetHost here affects this test's process; the server runs in another process with a host of
    // its own. Both read the same file, so their answers can be compared.
    automation::testing::FileHost host(system);
    automation::SetHost(&host);
    // The same class is asked for with two option values, so the comparison does not rest on a
    // single form of the answer.
    const std::pair<const char*, int> lists[] = {{"MATERIAL", 0}, {"MATERIAL", 4}, {"MaterialGroup", 4}};
    for (const auto& [classId, options] : lists) {
      pellund::IBOResponse local;
      automation::handlers::AnswerGetObjects(classId, options, local);
      const pellund::IBOResponse* remote = p.GetObjects(classId, options);
      ASSERT_EQ(remote->ErrorCode(), 0) << classId;
      EXPECT_GT(remote->Count(), 5) << classId;
      EXPECT_EQ(dumpObjects(*remote), dumpObjects(local)) << classId << " " << options;
      EXPECT_EQ(dumpAttributes(remote->Attributes(), {}), dumpAttributes(local.Attributes(), {}));
    }
    // The host lives in this block, so it is withdrawn before the block ends; otherwise the global
    // would keep pointing at a destroyed object.
    automation::SetHost(nullptr);
  }
}

TEST_F(ObjectRequests, GroupTreesAndMembers) {
  pellund::IBOResponse& tree = run("classifier", {{"ClassID", "MaterialGroup"}});
  ASSERT_EQ(tree.ErrorCode(), 0) << tree.ErrorText().toStdString();
  QStringList roots;
  for (int i = 0; i < tree.Count(); ++i) {
    EXPECT_EQ(tree.Item(i)->ClassID(), "MaterialGroup") << "as the client wrote it";
    roots << tree.Item(i)->ObjectID();
  }
  // Guards the next line: indexOf gives -1 for a missing identifier. The position is valid in the
  // tree because roots received one entry for each item, in the same order.
  ASSERT_TRUE(roots.contains(ids.steelsGroup));
  const pellund::IBOObject* steels = tree.Item(int(roots.indexOf(ids.steelsGroup)));
  QStringList subIds;
  for (int i = 0; i < steels->Objects().Count(); ++i) subIds << steels->Objects().Item(i)->ObjectID();
  EXPECT_TRUE(subIds.contains(ids.carbonGroup));
  // Material is a known class but has no tree of groups, so it is refused as a wrong value.
  EXPECT_EQ(run("classifier", {{"ClassID", "Material"}}).ErrorCode(), 4);

  const struct {
    QString classId, objectId;
    QStringList someMembers;
    QString memberClass;
  } cases[] = {
      {"ShapeGroup", ids.shapeGroup, {"Круг", "Квадрат"}, "Shape"},
      {"materialgroup", ids.carbonGroup, {"Сталь 10", "Сталь 20"}, "Material"},
      {"MaterialGroup", ids.steelsGroup, {}, ""},
  };
  // The class name is accepted in lower case too. The steels group holds sub-groups but no
  // materials of its own, so its empty list shows that members of sub-groups are not counted in.
  for (const auto& c : cases) {
    pellund::IBOResponse& members = run("groupmembers", {{"ClassID", c.classId}, {"ObjectID", c.objectId}});
    ASSERT_EQ(members.ErrorCode(), 0) << c.classId.toStdString();
    for (const QString& m : c.someMembers) EXPECT_TRUE(names(members).contains(m)) << m.toStdString();
    for (int i = 0; i < members.Count(); ++i)
      EXPECT_EQ(members.Item(i)->ClassID(), c.memberClass) << "members only, no sub-groups";
    if (c.someMembers.isEmpty()) {
      EXPECT_EQ(members.Count(), 0);
    }
  }
}

TEST_F(ObjectRequests, SortamentsByOptions) {
  pellund::IBOResponse& all =
      run("sortaments", {{"ClassID", "Material"}, {"ObjectID", ids.steel45}, {"Options", "0"}});
  ASSERT_EQ(all.ErrorCode(), 0) << all.ErrorText().toStdString();
  const QStringList every = names(all);
  EXPECT_EQ(every.size(), 3) << every.join(", ").toStdString();
  EXPECT_TRUE(every.contains("Круг горячекатаный ГОСТ 2590-2006"));
  QStringList sorted = every;
  // Sorts with this process's locale, so the expectation holds as long as the server compares
  // names by the same rules.
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
  EXPECT_EQ(every, sorted);
  const QStringList visible =
      names(run("sortaments", {{"ClassID", "Material"}, {"ObjectID", ids.steel45}, {"Options", "1"}}));
  QStringList offered = every;
  // The square bar is the sortament whose status prepare set to 0. Option 1 must leave it out and
  // keep the others in the same order.
  offered.removeAll("Квадрат горячекатаный ГОСТ 2591-2006");
  EXPECT_EQ(visible, offered);
  EXPECT_TRUE(names(run("sortaments", {{"ClassID", "Shape"}, {"ObjectID", ids.roundShape}, {"Options", "0"}}))
                  .contains("Круг горячекатаный ГОСТ 2590-2006"));

  const struct {
    Attrs attrs;
    int code;
  } errors[] = {
      {{{"ClassID", "Material"}, {"ObjectID", ids.steel45}, {"Options", "2"}}, 4},
      {{{"ClassID", "Material"}, {"ObjectID", ids.steel45}}, 3},
      {{{"ClassID", "Sortament"}, {"ObjectID", ids.round}, {"Options", "0"}}, 4},
  };
  // The three requests differ from a good one in a single point: an option outside 0 and 1 answers
  // 4, a missing option answers 3, and a class that is neither a material nor a shape answers 4.
  // None may return a partial list.
  for (const auto& e : errors) {
    pellund::IBOResponse& r = run("sortaments", e.attrs);
    EXPECT_EQ(r.ErrorCode(), e.code) << r.ErrorText().toStdString();
    EXPECT_EQ(r.Count(), 0);
  }
}

TEST_F(ObjectRequests, SubstitutesOfAMaterialAndOfAnInstance) {
  pellund::IBOResponse& m = run("substitutes", {{"ClassID", "Material"}, {"ObjectID", ids.steel20}});
  ASSERT_EQ(m.ErrorCode(), 0) << m.ErrorText().toStdString();
  ASSERT_EQ(m.Count(), 2);
  // By name Сталь 10 precedes Сталь 45, although prepare linked them the other way round.
  EXPECT_EQ(m.Item(0)->ObjectID(), ids.steel10) << "by name";
  EXPECT_EQ(m.Item(1)->ObjectID(), ids.steel45);
  EXPECT_EQ(m.Item(1)->Attributes().Find("Description")->Value(), "замена");
  EXPECT_FALSE(m.Item(1)->Attributes().Find("Location")->Value().isEmpty());
  ASSERT_EQ(m.Item(1)->Objects().Count(), 1) << "the substitute's standard";
  EXPECT_EQ(m.Item(1)->Objects().Item(0)->DisplayName(), "ГОСТ 1050-2013");

  // Сталь 45 has a round bar of 20 mm; Сталь 10 none.
  pellund::IBOResponse& i =
      run("substitutes", {{"ClassID", "SortamentEx"}, {"ObjectID", ids.steel20Round20}});
  ASSERT_EQ(i.ErrorCode(), 0) << i.ErrorText().toStdString();
  ASSERT_EQ(i.Count(), 1);
  EXPECT_EQ(i.Item(0)->ObjectID(), ids.steel45);
  // Takes the last child, because the substitute's standard may stand before the matching bar in
  // the same list.
  const pellund::IBOObject* bar = i.Item(0)->Objects().Item(i.Item(0)->Objects().Count() - 1);
  EXPECT_EQ(bar->ClassID(), "SortamentEx");
  // The designation joins both halves: shape, size 20 and the sortament's standard, then grade 45
  // and the material's standard. It shows that the bar found is the substitute's and has the size
  // asked for.
  EXPECT_EQ(bar->Attributes().Find("Designation")->Value(), "Круг 20 ГОСТ 2590-2006 / 45 ГОСТ 1050-2013");
  EXPECT_NE(bar->Attributes().Find("Status"), nullptr);

  pellund::IBOResponse& none =
      run("substitutes", {{"ClassID", "SortamentEx"}, {"ObjectID", ids.steel20Round30}});
  EXPECT_EQ(none.ErrorCode(), 0);
  // No substitute has a 30 mm bar. That is an empty list with code 0, not an error.
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(run("substitutes", {{"ClassID", "Shape"}, {"ObjectID", ids.roundShape}}).ErrorCode(), 4);
}

TEST_F(ObjectRequests, DeletingAMaterialReachesTheDatabase) {
  const int before = rows("SELECT COUNT(*) FROM Material");
  pellund::IBOResponse& r = run("objectdelete", {{"ClassID", "Material"}, {"ObjectID", ids.steel10}});
  ASSERT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Material"), before - 1);
  // The same identifier now names nothing, so the second deletion answers 2 instead of succeeding
  // silently.
  EXPECT_EQ(run("objectdelete", {{"ClassID", "Material"}, {"ObjectID", ids.steel10}}).ErrorCode(), 2);
}

TEST_F(ObjectRequests, CreationErrorsMakeNothing) {
  const int materials = rows("SELECT COUNT(*) FROM Material");
  const int instances = rows("SELECT COUNT(*) FROM SortamentEx");
  const struct {
    const char* what;
    Attrs attrs;
    int code;
  } cases[] = {
      {"material without a group", {{"ClassID", "material"}, {"Name", "Сталь 99"}}, 3},
      {"blank name", {{"ClassID", "MATERIAL"}, {"Name", "   "}, {"PartOf", ids.carbonGroup}}, 7},
      {"shape group under a material group",
       {{"ClassID", "SHAPEGROUP"}, {"Name", "Новая"}, {"PartOf", ids.carbonGroup}},
       2},
      {"no such class", {{"ClassID", "Assembly"}, {"Name", "x"}}, 4},
      {"instance of an unlinked pair",
       {{"ClassID", "SORTAMENTEX"},
        {"Sortament", ids.round},
        {"Material", ids.alu},
        {"Code", ""},
        {"TypoSize", "20"}},
       6},
      {"instance without a technical-conditions document",
       {{"ClassID", "SORTAMENTEX"},
        {"Sortament", ids.square},
        {"Material", ids.steel45},
        {"Code", ""},
        {"TypoSize", "20"}},
       6},
      {"code held twice",
       {{"ClassID", "SORTAMENTEX"},
        {"Sortament", ids.round},
        {"Material", ids.steel20},
        {"Code", "ДВА"},
        {"TypoSize", "23"}},
       5},
      {"instance without a sortament", {{"ClassID", "SORTAMENTEX"}, {"Material", ids.steel20}}, 3},
      {"a show-dialog flag that is no flag",
       {{"ClassID", "SORTAMENTEX"},
        {"Sortament", ids.round},
        {"Material", ids.steel20},
        {"Code", "НОВЫЙ"},
        {"TypoSize", "21"},
        {"ShowDialog", "maybe"}},
       4},
  };
  // Each case breaks one rule: 3 is a missing attribute, 7 a blank value, 2 a parent of the wrong
  // kind, 4 a class or flag that is not accepted, 6 a pair without a link or document, 5 a code
  // already held. The "ДВА" case depends on the codes prepare gave out.
  for (const auto& c : cases) {
    pellund::IBOResponse& r = run("objectnew", c.attrs);
    EXPECT_EQ(r.ErrorCode(), c.code) << c.what << ": " << r.ErrorText().toStdString();
    // Accepts an absent identifier or an empty one. The check fails if a refused creation still
    // hands out an identifier.
    EXPECT_EQ(answer("ObjectID"), r.Attributes().Find("ObjectID") ? "" : "<none>") << c.what;
  }
  // Counted in the file after all the cases, so an object saved by mistake in one of them is found
  // even when its answer was right.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Material"), materials);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM SortamentEx"), instances);
}

TEST_F(ObjectRequests, CreatedObjectsAreSavedAtOnce) {
  pellund::IBOResponse& m =
      run("objectnew", {{"ClassID", "Material"}, {"Name", "Сталь 99"}, {"PartOf", ids.carbonGroup}});
  ASSERT_EQ(m.ErrorCode(), 0) << m.ErrorText().toStdString();
  EXPECT_FALSE(answer("ObjectID").isEmpty());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Material WHERE Name = 'Сталь 99'"), 1);

  // One typo-size for the same text twice, linked to each size definition.
  for (int i = 0; i < 2; ++i) {
    // The apostrophe in 21'5 also checks quoting: the text must come back unchanged, and the SQL
    // below doubles it to match the same value.
    pellund::IBOResponse& t =
        run("objectnew", {{"ClassID", "TypoSizeValue"}, {"Sortament", ids.round}, {"TypoSize", "21'5"}});
    ASSERT_EQ(t.ErrorCode(), 0) << t.ErrorText().toStdString();
    EXPECT_EQ(answer("ITEMVALUE"), "21'5");
  }
  EXPECT_EQ(rows("SELECT COUNT(*) FROM TypoSizeValue WHERE ItemValue = '21''5'"), 1);
  // Expects one row for each size definition of the sortament. Had the second request linked the
  // sizes again, there would be 6 rows instead of 3.
  EXPECT_EQ(
      rows("SELECT COUNT(*) FROM DefinedSizeValue d JOIN TypoSizeValue t ON d.typoSizeValue = t.BOLD_ID "
           "WHERE t.ItemValue = '21''5'"),
      3);
}

// A save the database refuses answers error 12 and leaves nothing pending:
// the next save does not carry the refused object out.
TEST_F(ObjectRequests, ARefusedCreationLeavesNothingForTheNextSave) {
  // The query is a temporary that ends with its statement, and the handle ends with the block, so
  // the connection can be removed afterwards. A failed ASSERT leaves the lambda, not the test.
  const auto sql = [&](const QString& text) {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other-program");
      db.setDatabaseName(file);
      ASSERT_TRUE(db.open());
      ASSERT_TRUE(QSqlQuery(db).exec(text)) << text.toStdString();
    }
    QSqlDatabase::removeDatabase("other-program");
  };
  // Refuses the insertion of a single name, so the same save path stays open for other materials.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON Material WHEN NEW.Name = 'Сталь 98' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // A pointer, because the response is needed after the macro and a reference could not be bound
  // inside it.
  pellund::IBOResponse* refused = nullptr;
  ASSERT_NO_THROW(
      refused =
          &run("objectnew", {{"ClassID", "Material"}, {"Name", "Сталь 98"}, {"PartOf", ids.carbonGroup}}));
  EXPECT_EQ(refused->ErrorCode(), 12);
  EXPECT_TRUE(refused->ErrorText().startsWith("Ошибка базы данных: ")) << refused->ErrorText().toStdString();
  // The trigger goes before the next save. If Сталь 98 were still pending, nothing would stop it
  // now and the last count would be 1.
  sql("DROP TRIGGER refuse");
  pellund::IBOResponse& next =
      run("objectnew", {{"ClassID", "Material"}, {"Name", "Сталь 97"}, {"PartOf", ids.carbonGroup}});
  ASSERT_EQ(next.ErrorCode(), 0) << next.ErrorText().toStdString();
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Material WHERE Name = 'Сталь 97'"), 1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Material WHERE Name = 'Сталь 98'"), 0);
}

TEST_F(ObjectRequests, InstancesSilentlyAndTheirDuplicates) {
  const Attrs bar = {{"ClassID", "SortamentEx"},
                     {"Sortament", ids.round},
                     {"Material", ids.steel20},
                     {"Code", "К-77"},
                     {"TypoSize", "22"}};
  pellund::IBOResponse& made = run("objectnew", bar);
  ASSERT_EQ(made.ErrorCode(), 0) << made.ErrorText().toStdString();
  EXPECT_EQ(answer("OK"), "1");
  const QString id = answer("ObjectID");
  ASSERT_FALSE(id.isEmpty());
  pellund::IBOObject* props = p.ObjectProperties("SortamentEx", id, 0);
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->Attributes().Find("Name")->Value(), "Круг 22 ГОСТ 2590-2006 / 20 ГОСТ 1050-2013");
  // Taken after the first instance was made, so the duplicates below must add nothing to it.
  const int instances = rows("SELECT COUNT(*) FROM SortamentEx");

  // The same code again; the same property set under another code.
  Attrs again = bar;
  // Index 3 is the Code pair in bar. Reordering bar would change another attribute here and the
  // case would test something else.
  again[3].second = "К-78";
  const struct {
    const char* what;
    Attrs attrs;
  } duplicates[] = {{"code held once", bar},
                    {"repeated property set", again},
                    {"the property set of a shipped instance",
                     {{"ClassID", "SortamentEx"},
                      {"Sortament", ids.round},
                      {"Material", ids.steel20},
                      {"Code", "К-79"},
                      {"TypoSize", "20"}}}};
  for (const auto& d : duplicates) {
    pellund::IBOResponse& r = run("objectnew", d.attrs);
    EXPECT_EQ(r.ErrorCode(), 5) << d.what;
    EXPECT_EQ(answer("ObjectID"), "") << d.what;
  }
  EXPECT_EQ(rows("SELECT COUNT(*) FROM SortamentEx"), instances);
}

// Another user's program on the same file: its own objects and saves.
class AnotherUser {
 public:
  explicit AnotherUser(const QString& file) { db_.openFile(file); }
  // The object returned belongs to this user's catalogue, so it may be used while this AnotherUser
  // lives. It must match exactly one row, or a failure is recorded.
  bo::BusinessObject* find(const QString& ocl) {
    const auto found = bo::evaluateQuery(*db_.mapper, ocl).objects;
    EXPECT_EQ(found.size(), 1u) << ocl.toStdString();
    return found.empty() ? nullptr : found.front();
  }
  bo::ObjectSystem& system() { return *db_.sys; }
  void save() { db_.commit(); }

 private:
  cattest::CatalogueDb db_;
};

// A save that meets another user's saved change in a copy the bus started
// asks nobody: the request answers error 14 at once with the conflict in
// the user's words, what stood in the way is taken back, and the next
// change is served.
TEST_F(ObjectRequests, ASaveAnotherUserRefusesAnswers14AndTheNextChangeIsServed) {
  const auto made = [&](const Attrs& attrs) {
    pellund::IBOResponse& r = run("objectnew", attrs);
    EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
    return answer("ObjectID");
  };
  // Each object made here serves one case: the other user deletes the first group, puts a material
  // into the second and deletes the steel, while this server still knows all three as they were.
  const QString emptied = made({{"ClassID", "MaterialGroup"}, {"Name", "Пустая"}});
  const QString filled = made({{"ClassID", "MaterialGroup"}, {"Name", "Наполненная"}});
  const QString steel = made({{"ClassID", "Material"}, {"Name", "Сталь 99"}, {"PartOf", ids.carbonGroup}});
  // A value of the material, saved with the next change.
  pellund::IBOResponse& value =
      run("setproperty",
          {{"ClassID", "Material"}, {"ObjectID", steel}, {"PropID", ids.tensile}, {"Value", "612"}});
  ASSERT_EQ(value.ErrorCode(), 0) << value.ErrorText().toStdString();
  {
    // The other user saves and leaves before the cases run, so the conflicts are met as changes
    // already stored in the file, not as a lock.
    AnotherUser other(file);
    other.find(QStringLiteral("MaterialGroup.allInstances->select(name = 'Пустая')"))->Delete();
    other.find(QStringLiteral("Material.allInstances->select(name = 'Сталь 99')"))->Delete();
    auto* added = other.system().create<TMaterial>();
    added->Set_Name(QStringLiteral("Сталь 98"));
    // The new material refers to the filled group. This reference is what must stop the later
    // deletion, and the error text names it.
    added->Set_partOf(static_cast<TAbsTreeNode*>(
        other.find(QStringLiteral("MaterialGroup.allInstances->select(name = 'Наполненная')"))));
    other.save();
  }
  // Adding into a group another user deleted is refused before anything is
  // made: the reference is looked up in the database (the save's own check
  // of it is the catalogue's test).
  const struct {
    const char* what;
    QString action;
    Attrs attrs;
    int code;
    QStringList says;
  } cases[] = {
      {"a value of an object another user deleted",
       "objectnew",
       {{"ClassID", "MaterialGroup"}, {"Name", "После значения"}},
       14,
       // The request's own group is not made: the text says so.
       {"Значение свойства «", "» (Материал «Сталь 99»)", "удалённый другим пользователем",
        "Эти изменения отменены, остальные сохранены. Запрошенное действие не выполнено: повторите его."}},
      {"adding into a group another user deleted",
       "objectnew",
       {{"ClassID", "Material"}, {"Name", "Сталь 97"}, {"PartOf", emptied}},
       2,
       {"PartOf. ", emptied, "не существует"}},
      {"deleting a group another user filled",
       "objectdelete",
       {{"ClassID", "MaterialGroup"}, {"ObjectID", filled}},
       14,
       {"Группа материалов «Наполненная»: удалить нельзя — другой пользователь сохранил ссылку на этот "
        "объект: Материал «Сталь 98», поле «Группа»"}},
  };
  int next = 0;
  // The order of the cases matters: the value set above waits for the next change, so the first
  // request is the one that meets its conflict.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QElapsedTimer t;
    t.start();
    pellund::IBOResponse& r = run(c.action, c.attrs);
    // Bounds the wait: a server that stopped to ask its user would not answer within ten seconds.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(r.ErrorCode(), c.code) << r.ErrorText().toStdString();
    for (const QString& says : c.says)
      EXPECT_TRUE(r.ErrorText().contains(says)) << r.ErrorText().toStdString();
    if (c.code == 14) {
      EXPECT_TRUE(r.ErrorText().startsWith(c.action + ". Часть изменений сохранить нельзя:\n"))
          << r.ErrorText().toStdString();
      EXPECT_TRUE(r.ErrorText().contains("Эти изменения отменены, остальные сохранены."))
          << r.ErrorText().toStdString();
      // The sum is 0 only if both counts are, so an error 14 carries neither attributes nor
      // objects.
      EXPECT_EQ(r.Attributes().Count() + r.Count(), 0);
    }
    // Nothing waits for an answer, and the next change is served.
    const QString name = QStringLiteral("Следующая %1").arg(++next);
    pellund::IBOResponse& after = run("objectnew", {{"ClassID", "MaterialGroup"}, {"Name", name}});
    EXPECT_EQ(after.ErrorCode(), 0) << after.ErrorText().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM MaterialGroup WHERE Name = '%1'").arg(name)), 1);
  }
  // The request for this group was valid in itself, but the refused value was in the same save, so
  // the group must not be there either.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM MaterialGroup WHERE Name = 'После значения'"), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Material WHERE Name = 'Сталь 97'"), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM MaterialGroup WHERE Name = 'Наполненная'")), 1);
  // Looks for materials whose group no longer exists. Rows without a group are left out, since an
  // empty reference points at nothing.
  EXPECT_EQ(
      rows("SELECT COUNT(*) FROM Material WHERE PartOf IS NOT NULL AND PartOf NOT IN (SELECT BOLD_ID FROM "
           "MaterialGroup)"),
      0);
  // The refused deletion must leave the group usable in the server as well as present in the file.
  EXPECT_EQ(
      run("properties", {{"Action", "get"}, {"ClassID", "MaterialGroup"}, {"ObjectID", filled}}).ErrorCode(),
      0);
}

// A client that opened an editor and then left the bus: the editor ends as
// cancelled (nothing written) and change requests are served again.
TEST_F(ObjectRequests, AnEditorWhoseClientLeftEndsAsCancelled) {
  // The connection closes only once no object of this test holds it.
  QString leaver;
  {
    QDBusConnection connection = bus.connect("leaver");
    leaver = connection.name();
    IPellundProvider theirs = IPellundProvider::Create(connection);
    theirs.Request().SetName("objectupdate");
    theirs.Request().Attributes().Add("ClassID", "Material");
    theirs.Request().Attributes().Add("ObjectID", ids.steel20);
    theirs.Request().Attributes().Add("ReadOnly", "false");
    // The request is sent and the test goes on without reading an answer, since the editor is
    // meant to stay open while the block ends.
    ASSERT_TRUE(theirs.SendExecute());
  }
  // A change is refused while the editor is open; one that names nothing
  // says 2 once it is gone.
  const auto changeAnswers = [&](int code) {
    // Repeats a harmless probe every 50 ms for up to 20 seconds. The identifier names nothing, so
    // no attempt can delete an object: 13 tells that an editor is open, 2 that the request got as
    // far as looking for the object.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
      if (run("objectdelete", {{"ClassID", "Material"}, {"ObjectID", "VNOSUCH"}}).ErrorCode() == code)
        return true;
      QThread::msleep(50);
    }
    return false;
  };
  // Must be seen before the client leaves. Without it the 2 expected below could come from an
  // editor that had not opened yet.
  ASSERT_TRUE(changeAnswers(13)) << "the editor did not open";
  // Uses the local name under which Qt keeps the connection, saved above because the handles are
  // gone by now.
  QDBusConnection::disconnectFromBus(leaver);
  EXPECT_TRUE(changeAnswers(2)) << "the editor stayed open after its client left";
  pellund::IBOResponse& r = run("objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "После редактора"}});
  EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Material WHERE Name = 'Сталь 20'"), 1);
}

// Another program on the same file adds and deletes: every list the client
// reads next answers what the file holds, and the deleted object is gone
// for an object request too.
TEST_F(ObjectRequests, ListsAnswerWhatAnotherProgramSavedSince) {
  const Attrs carbon = {{"ClassID", "MaterialGroup"}, {"ObjectID", ids.carbonGroup}};
  const Attrs steel20 = {{"ClassID", "Material"}, {"ObjectID", ids.steel20}};
  // This first round makes the server read each of the lists before the other program writes, so
  // the second round shows whether rows it already holds are refreshed.
  ASSERT_TRUE(names(run("groupmembers", carbon)).contains("Сталь 10"));
  ASSERT_EQ(run("substitutes", steel20).Count(), 2);
  ASSERT_TRUE(names(*p.GetObjects("Material", 0)).contains("Сталь 10 ГОСТ 1050-2013"));
  const pellund::IBOResponse& tree = run("classifier", {{"ClassID", "MaterialGroup"}});
  // Searches the dump of the whole tree, because the new sub-group will lie below the top level.
  ASSERT_FALSE(dumpObjects(tree).contains("Новая подгруппа"));
  const Attrs roundBars = {{"ClassID", "Shape"}, {"ObjectID", ids.roundShape}, {"Options", "0"}};
  ASSERT_TRUE(names(run("sortaments", roundBars)).filter("Круг шлифованный").isEmpty());
  QString added;
  {
    cattest::CatalogueDb other;
    other.openFile(file);
    bo::PersistenceMapper& mapper = *other.mapper;
    bo::ocl::Variables vars;
    // Passes the identifier as a query variable, so the group is found among this catalogue's own
    // objects; the new rows must be linked to those.
    vars.set("varID", bo::ocl::Element::fromValue(ids.carbonGroup));
    const auto one = [&](const QString& ocl) { return bo::evaluateQuery(mapper, ocl, &vars).objects.at(0); };
    auto* group = static_cast<TAbsTreeNode*>(one("MaterialGroup.allInstances->select(objectID = varID)"));
    auto* fresh = other.sys->create<TMaterial>();
    fresh->Set_Name("Сталь 77");
    fresh->Set_partOf(group);
    auto* sub = other.sys->create<TMaterialGroup>();
    sub->Set_Name("Новая подгруппа");
    sub->Set_partOf(group);
    one("Material.allInstances->select(name = 'Сталь 10')")->Delete();
    auto* hot = static_cast<TSortament*>(one("Sortament.allInstances->select(name = 'Круг горячекатаный')"));
    auto* drawn = other.sys->create<TSortament>();
    drawn->Set_Name("Круг шлифованный");
    // The new sortament gets a shape and no standard, so it can be listed by the shape alone.
    drawn->Set_shape(hot->Get_shape());
    mapper.UpdateDatabase();
    added = fresh->Get_ObjectID();
  }
  const QStringList members = names(run("groupmembers", carbon));
  EXPECT_TRUE(members.contains("Сталь 77")) << members.join(", ").toStdString();
  EXPECT_FALSE(members.contains("Сталь 10")) << members.join(", ").toStdString();
  const QStringList all = names(*p.GetObjects("Material", 0));
  EXPECT_TRUE(all.contains("Сталь 77")) << all.join(", ").toStdString();
  EXPECT_FALSE(all.contains("Сталь 10 ГОСТ 1050-2013"));
  const pellund::IBOResponse& substitutes = run("substitutes", steel20);
  // Deleting Сталь 10 must also take it off the substitutes of Сталь 20, which leaves Сталь 45.
  ASSERT_EQ(substitutes.Count(), 1);
  EXPECT_EQ(substitutes.Item(0)->ObjectID(), ids.steel45);
  EXPECT_TRUE(dumpObjects(run("classifier", {{"ClassID", "MaterialGroup"}})).contains("Новая подгруппа"));
  EXPECT_FALSE(names(run("sortaments", roundBars)).filter("Круг шлифованный").isEmpty());

  // The deleted one is unknown to object requests; the new one is known.
  pellund::IBOResponse& gone =
      run("properties", {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", ids.steel10}});
  EXPECT_EQ(gone.ErrorCode(), 2) << gone.ErrorText().toStdString();
  // ObjectProperties reports a failure by a null result; the reason is then read from the
  // provider's response.
  EXPECT_EQ(p.ObjectProperties("Material", ids.steel10, 0), nullptr);
  EXPECT_EQ(p.Response().ErrorCode(), 2);
  EXPECT_EQ(run("objectdelete", {{"ClassID", "Material"}, {"ObjectID", ids.steel10}}).ErrorCode(), 2);
  pellund::IBOObject* made = p.ObjectProperties("Material", added, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Attributes().Find("Name")->Value(), "Сталь 77");

  // The server's own next change still saves.
  pellund::IBOResponse& next =
      run("objectnew", {{"ClassID", "Material"}, {"Name", "Сталь 78"}, {"PartOf", ids.carbonGroup}});
  ASSERT_EQ(next.ErrorCode(), 0) << next.ErrorText().toStdString();
  // Shows that refreshing the lists left the server able to write: its own creation goes through
  // after the foreign changes.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Material WHERE Name = 'Сталь 78'"), 1);
  EXPECT_TRUE(names(run("groupmembers", carbon)).contains("Сталь 78"));
}

// Another program moves a row from one owner to another: the lists of both
// answer where the row is now, also when this server had read the row under
// its old owner.
TEST_F(ObjectRequests, ListsAnswerARowAnotherProgramMovedToAnotherOwner) {
  const struct {
    const char* what;
    const char* request;
    Attrs from, to;
    QString name, ocl, member, target;
  } cases[] = {
      {"a material into another group",
       "groupmembers",
       {{"ClassID", "MaterialGroup"}, {"ObjectID", ids.aluGroup}},
       {{"ClassID", "MaterialGroup"}, {"ObjectID", ids.carbonGroup}},
       "Д16",
       "Material.allInstances->select(name = 'Д16')",
       "partOf",
       "MaterialGroup.allInstances->select(objectID = varID)"},
      {"a sortament onto another shape",
       "sortaments",
       {{"ClassID", "Shape"}, {"ObjectID", ids.squareShape}, {"Options", "0"}},
       {{"ClassID", "Shape"}, {"ObjectID", ids.roundShape}, {"Options", "0"}},
       "Квадрат горячекатаный",
       "Sortament.allInstances->select(name = 'Квадрат горячекатаный')",
       "shape",
       "Shape.allInstances->select(objectID = varID)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Searches for a part of the name, since a sortament is listed with its standard after it
    // while a material in a group is not.
    const auto lists = [&](const Attrs& owner) {
      const QStringList listed = names(run(c.request, owner));
      return !listed.filter(c.name).isEmpty();
    };
    // Both lists are read before the move, so the server may already hold the row under its old
    // owner when the reference changes in the file.
    ASSERT_TRUE(lists(c.from));
    ASSERT_FALSE(lists(c.to));
    {
      cattest::CatalogueDb other;
      other.openFile(file);
      bo::ocl::Variables vars;
      // The second pair of the new owner's request is its ObjectID. Cases must keep that order, or
      // the query would look for another value.
      vars.set("varID", bo::ocl::Element::fromValue(c.to.at(1).second));
      bo::BusinessObject* row = bo::evaluateQuery(*other.mapper, c.ocl).objects.at(0);
      bo::BusinessObject* target = bo::evaluateQuery(*other.mapper, c.target, &vars).objects.at(0);
      // Sets the reference by the member's name and index, so one loop moves a material to a group
      // and a sortament to a shape.
      row->setSingle(row->classInfo().findMember(c.member)->index, target);
      other.mapper->UpdateDatabase();
    }
    EXPECT_TRUE(lists(c.to));
    // Checked as well as the new owner: a row added to one list without leaving the other would
    // pass the first check.
    EXPECT_FALSE(lists(c.from));
  }
}

// Texts a column cannot hold and typo-size texts that would read as another
// are refused by the attribute's name before anything is made.
TEST_F(ObjectRequests, CreationRefusesTextsByTheAttributesName) {
  const int materials = rows("SELECT COUNT(*) FROM Material");
  const int documents = rows("SELECT COUNT(*) FROM GOST_Mat");
  const int sizes = rows("SELECT COUNT(*) FROM TypoSizeValue");
  const int instances = rows("SELECT COUNT(*) FROM SortamentEx");
  // One character over the limit. The limit counts characters and not bytes: 255 letters Ж, which
  // take 510 bytes in UTF-8, are accepted at the end of this test.
  const QString tooLong(256, QChar(u'Ж'));
  const Attrs instance = {{"ClassID", "SortamentEx"}, {"Sortament", ids.round}, {"Material", ids.steel20}};
  const struct {
    const char* what;
    Attrs attrs;
    int code;
    QString attribute;
  } cases[] = {
      {"name of 256 characters",
       {{"ClassID", "Material"}, {"Name", tooLong}, {"PartOf", ids.carbonGroup}},
       4,
       "Name"},
      {"address of 256 characters",
       {{"ClassID", "GOST_MAT"}, {"Name", "ГОСТ 1"}, {"URL", tooLong}},
       4,
       "URL"},
      {"empty typo-size",
       {{"ClassID", "TypoSizeValue"}, {"Sortament", ids.round}, {"TypoSize", ""}},
       7,
       "TypoSize"},
      {"blank typo-size",
       {{"ClassID", "TypoSizeValue"}, {"Sortament", ids.round}, {"TypoSize", "  "}},
       7,
       "TypoSize"},
      {"typo-size with a trailing blank",
       {{"ClassID", "TypoSizeValue"}, {"Sortament", ids.round}, {"TypoSize", "24 "}},
       4,
       "TypoSize"},
      {"typo-size of 81 characters",
       {{"ClassID", "TypoSizeValue"}, {"Sortament", ids.round}, {"TypoSize", QString(81, u'9')}},
       4,
       "TypoSize"},
      {"instance with a trailing blank", instance + Attrs{{"Code", "К-1"}, {"TypoSize", "24 "}}, 4,
       "TypoSize"},
      {"instance without a typo-size", instance + Attrs{{"Code", "К-1"}, {"TypoSize", ""}}, 7, "TypoSize"},
      {"code of 51 characters", instance + Attrs{{"Code", QString(51, u'К')}, {"TypoSize", "24"}}, 4, "Code"},
  };
  // Empty and blank texts answer 7, while texts that are too long or end in a blank answer 4. "24
  // " is refused rather than trimmed to "24".
  for (const auto& c : cases) {
    pellund::IBOResponse& r = run("objectnew", c.attrs);
    EXPECT_EQ(r.ErrorCode(), c.code) << c.what << ": " << r.ErrorText().toStdString();
    // The name is searched for with its quotes, so the text must name the offending attribute
    // itself and not merely contain the word.
    EXPECT_TRUE(r.ErrorText().contains("\"" + c.attribute + "\""))
        << c.what << ": " << r.ErrorText().toStdString();
  }
  // All four tables are counted, because creating an instance could also leave a typo-size behind.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Material"), materials);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM GOST_Mat"), documents);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM TypoSizeValue"), sizes);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM SortamentEx"), instances);

  // The longest name a column holds is made.
  pellund::IBOResponse& longest =
      run("objectnew", {{"ClassID", "Material"}, {"Name", tooLong.left(255)}, {"PartOf", ids.carbonGroup}});
  EXPECT_EQ(longest.ErrorCode(), 0) << longest.ErrorText().toStdString();
}

// A new typo-size's sizes are not known yet: stored empty, not as 0.
TEST_F(ObjectRequests, ANewTypoSizesSizesAreEmpty) {
  pellund::IBOResponse& t =
      run("objectnew", {{"ClassID", "TypoSizeValue"}, {"Sortament", ids.round}, {"TypoSize", "23"}});
  ASSERT_EQ(t.ErrorCode(), 0) << t.ErrorText().toStdString();
  const QString join =
      "FROM DefinedSizeValue d JOIN TypoSizeValue t ON d.typoSizeValue = t.BOLD_ID WHERE t.ItemValue = '23'";
  // Makes sure there are size rows to look at; with none, the zero count below would prove
  // nothing.
  EXPECT_GT(rows("SELECT COUNT(*) " + join), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) " + join + " AND d.FormatType <> 0"), 0);
}

namespace {

// Runs `sql` on the catalogue file as another program would.
void onTheFile(const QString& file, const QStringList& statements) {
  {
    // Opens and closes its own connection, so the statements are carried out before the function
    // returns. They run in order and the first failure ends the list.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other_program");
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    for (const QString& sql : statements) ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
  }
  QSqlDatabase::removeDatabase("other_program");
}

}  // namespace

// The database fails under a running Materials: every request that reads or
// writes it answers error 12 in Russian (never a failed call), and once the
// database is back the same requests are served.
TEST_F(ObjectRequests, ADatabaseOutageIsAnsweredWithError12ByEveryRequest) {
  const QStringList tables = {"MATERIAL",   "MATERIALGROUP", "BOLD_ID",
                              "PROPERTIES", "PROPVALUE",     "BOLD_OBJECT"};
  QStringList away, back;
  for (const QString& t : tables) {
    // Both places take the same name: MATERIAL becomes MATERIAL_AWAY. Renaming makes the server's
    // statements fail while the file stays open and the rows are kept, so the second list of
    // statements restores it exactly.
    away << QString("ALTER TABLE %1 RENAME TO %1_AWAY").arg(t);
    back << QString("ALTER TABLE %1_AWAY RENAME TO %1").arg(t);
  }
  struct Case {
    const char* label;
    std::function<const pellund::IBOResponse&()> ask;
  };
  // The requests are kept as functions so that the same ones run during the outage and after it.
  // The lambdas spell out their reference result; without it they would return copies, and the
  // reference taken from the function would dangle.
  const Case cases[] = {
      {"groupmembers",
       [&]() -> const pellund::IBOResponse& {
         return run("groupmembers", {{"ClassID", "MaterialGroup"}, {"ObjectID", ids.carbonGroup}});
       }},
      {"properties",
       [&]() -> const pellund::IBOResponse& {
         return run(
             "properties",
             {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", ids.steel45}, {"Options", "4"}});
       }},
      {"setproperty",
       [&]() -> const pellund::IBOResponse& {
         return run("setproperty", {{"ClassID", "Material"},
                                    {"ObjectID", ids.steel10},
                                    {"PropID", ids.tensile},
                                    {"ValueType", "1"},
                                    {"Value", "400000000"}});
       }},
      {"objectnew",
       [&]() -> const pellund::IBOResponse& {
         return run("objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "Во время сбоя"}});
       }},
      {"GetObjects", [&]() -> const pellund::IBOResponse& { return *p.GetObjects("Material", 0); }},
  };
  // The server has not been asked anything in this test yet, so it meets the missing tables with
  // its first request.
  onTheFile(file, away);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const pellund::IBOResponse* r = nullptr;
    // Takes the address inside the macro so that the response can be examined afterwards.
    ASSERT_NO_THROW(r = &c.ask()) << "the call failed";
    EXPECT_EQ(r->ErrorCode(), 12) << r->ErrorText().toStdString();
    EXPECT_TRUE(r->ErrorText().startsWith("Ошибка базы данных: ")) << r->ErrorText().toStdString();
    EXPECT_EQ(r->Count(), 0);
  }
  onTheFile(file, back);
  // The same creation that answered 12 must now succeed, so the failed attempt may leave nothing
  // in the server that blocks it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const pellund::IBOResponse& r = c.ask();
    EXPECT_EQ(r.ErrorCode(), 0) << "after the outage: " << r.ErrorText().toStdString();
  }
}

// Another program holds the file's write lock longer than a save waits:
// the request answers error 12 with the Russian text of the lock, and
// saves once the lock is gone.
TEST_F(ObjectRequests, ALockHeldByAnotherProgramIsAnsweredInRussian) {
  QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
  holder.setDatabaseName(file);
  ASSERT_TRUE(holder.open());
  QSqlQuery lock(holder);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything. The server can
  // still read, so it is the save that is held up.
  ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
  pellund::IBOResponse* r = nullptr;
  ASSERT_NO_THROW(r = &run("objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "Под замком"}}))
      << "the call failed";
  EXPECT_EQ(r->ErrorCode(), 12) << r->ErrorText().toStdString();
  // The code is the same 12 as for other database errors, but the text differs, so a user can tell
  // a busy catalogue from a broken one.
  EXPECT_TRUE(r->ErrorText().startsWith("Справочник занят другим сеансом")) << r->ErrorText().toStdString();
  // The lock is given up before the next request; the query, the connection and its handle are
  // then let go before the connection is removed.
  ASSERT_TRUE(lock.exec("ROLLBACK"));
  lock.finish();
  holder.close();
  holder = QSqlDatabase();
  QSqlDatabase::removeDatabase("holder");
  EXPECT_EQ(run("objectnew", {{"ClassID", "MaterialGroup"}, {"Name", "После замка"}}).ErrorCode(), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM MaterialGroup WHERE Name = 'После замка'"), 1);
  // The group refused under the lock must not slip into the file with the later save.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM MaterialGroup WHERE Name = 'Под замком'"), 0);
}

// Two programs open a catalogue that has no codification topics yet (a new
// copy), each on its own bus; both are open at once and end one after the
// other: the topics, their hidden group and their "Разделы" attributes are
// stored once.
TEST(CodificationSeeding, TwoProgramsOnANewCatalogueSeedTheTopicsOnce) {
  // Two buses give two server processes. On a single bus both clients would reach the one process
  // that owns the service name.
  comtest::PrivateBus first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  const QString file = cattest::placeShippedSample(first.dataHome() + "/veltrano");
  ASSERT_FALSE(file.isEmpty());
  // The file lies in the first bus's data home, so the second program is pointed to the same file
  // by an alias in its own settings.
  dbalias::AliasStore(second.settingsHome() + "/aliases.ini")
      .define("MaterialsAccess", {"QSQLITE", file, {}, 0, {}, {}});
  const auto count = [&](const QString& sql) {
    int n = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seeds");
      db.setDatabaseName(file);
      // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns
      // a value.
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      if (q.exec(sql) && q.next()) n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("seeds");
    return n;
  };
  ASSERT_EQ(count("SELECT COUNT(*) FROM CodificationTopic"), 0) << "a catalogue without topics";
  QList<QDBusConnection> clients;
  QList<IPellundProvider> programs;
  for (comtest::PrivateBus* bus : {&first, &second}) {
    ASSERT_EQ(bus->run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
    clients << bus->connect("client");
    programs << IPellundProvider::Create(clients.back());
    // The request makes the bus start the program, and its answer shows that the program is
    // running. The loop finishes before either one is released, so the two overlap.
    programs.back().Request().SetName("taskinfo");
    programs.back().Execute();
    ASSERT_EQ(programs.back().Response().ErrorCode(), 0);
  }
  // Both are open; they end one after the other.
  for (int i = 0; i < 2; ++i) {
    // Replacing the provider releases the program. Waiting until the service name has no owner
    // lets the first program end before the second is released.
    programs[i] = IPellundProvider();
    ASSERT_TRUE((i == 0 ? first : second).waitForOwner(clients[i], "org.veltrano.Materials", false));
  }
  // Counted after both programs have ended, so anything stored on the way out is included. If each
  // had seeded its own set, the counts would be 6, 2 and 4.
  EXPECT_EQ(count("SELECT COUNT(*) FROM CodificationTopic"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CodificationGroup WHERE Status = 1"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CodificationAttribute WHERE Name = 'Разделы'"), 2);
}
