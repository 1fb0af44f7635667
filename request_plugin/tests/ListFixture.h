/*
 * Builds two small catalogues through the catalogue model, one for searching and one for the
 * result tree, and supplies the requests and text forms needed to check answers on them. Both
 * builders go through `writeCatalogue`, which creates the tables, lets a callback fill the object
 * system and then saves. `ListRequest` assembles a request through the C interface and owns it,
 * while the text functions turn returned attributes, objects and responses into strings, freeing
 * each C string they read. `findCases` pairs requests with the names expected from
 * `buildListCatalogue`, so a change to that catalogue means checking the table too.
 */
#pragma once
// Small catalogues the restrictive-list tests search and answer from,
// catalogue model, and requests built as a host builds them.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/PellundC.h"
#include "platform/testkit/TempHome.h"
#include "request_plugin/tests/InfoFixture.h"

namespace brellintest {

// Sets the identifier and name of a new catalogue object.
template <class T>
T* named(T* o, const char* id, const char* name) {
  // Returns the object with its own type, so creating and naming fit into one expression. Both
  // texts are read as UTF-8, which the Cyrillic names need.
  o->Set_ObjectID(QString::fromUtf8(id));
  o->Set_Name(QString::fromUtf8(name));
  return o;
}

// The names of found objects, and a list, in order: what a query finds
// compares without regard to the order it comes in.
template <class T>
QStringList sortedNames(const std::vector<T*>& objects) {
  // Duplicates are kept, so an object found twice makes the list differ from the expected one.
  QStringList out;
  for (T* o : objects) out << o->Get_Name();
  out.sort();
  return out;
}

// Expected lists must go through this before being compared with `sortedNames`; the case table
// holds them unsorted.
inline QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// Fills a new catalogue in an empty database through the catalogue model.
inline void writeCatalogue(QSqlDatabase db, const std::function<void(bo::ObjectSystem&)>& fill) {
  ASSERT_TRUE(db.isOpen());
  // Installing registers the model that the next line looks up by name, so the two can't change
  // places.
  model::Install();
  bo::ObjectSystem sys(*bo::findModelRegistration(u"BusinessClasses")->model);
  bo::PersistenceMapper mapper(sys, db);
  // The tables are created here, so the database must be empty. The objects made by `fill` are
  // saved by the single update after it.
  mapper.createSchema();
  fill(sys);
  mapper.UpdateDatabase();
}

// Groups "Металлы" > "Стали", and "Сплавы"; materials under them; three
// sortaments, two of them made of materials. Identifiers are "V" + name.
inline void buildListCatalogue(QSqlDatabase db) {
  writeCatalogue(db, [](bo::ObjectSystem& sys) {
    auto* metals = named(sys.create<TMaterialGroup>(), "VG1", "Металлы");
    auto* steels = named(sys.create<TMaterialGroup>(), "VG2", "Стали");
    auto* alloys = named(sys.create<TMaterialGroup>(), "VG3", "Сплавы");
    // "Стали" lies inside "Металлы", so a filter on the outer group has to reach the materials of
    // the inner one as well.
    steels->Set_partOf(metals);
    auto* standard = named(sys.create<TGOST_Mat>(), "VGM1", "ГОСТ 1050-88");
    auto material = [&](const char* id, const char* name, TMaterialGroup* group, TGOST_Mat* gost) {
      auto* m = named(sys.create<TMaterial>(), id, name);
      m->Set_partOf(group);
      // Some materials have no standard, which lets a filter on the document name tell them from
      // the two steels that share one.
      if (gost) m->Set_gost_Mat(gost);
      return m;
    };
    auto* m20 = material("VM20", "Сталь 20", steels, standard);
    auto* m45 = material("VM45", "Сталь 45", steels, standard);
    material("VMQ", "Сталь 'особая'", steels, nullptr);
    // The percent sign and the underscore are wildcards in LIKE, so this name shows whether an
    // equality search takes them literally.
    material("VMP", "Сплав 50%_Ni", alloys, nullptr);
    auto* al = material("VMA", "алюминий АД1", metals, nullptr);
    // A document name that sends a backtracking pattern into its limit.
    auto* longName = named(sys.create<TGOST_Mat>(), "VGM2", "");
    // Forty equal letters followed by a different character: a pattern with nested repeats can
    // split the run in a huge number of ways before it fails. The empty name given above is only a
    // placeholder.
    longName->Set_Name(QString(40, QChar(0x430)) + '!');
    material("VMX", "Проба", alloys, longName);
    auto sortament = [&](const char* id, const char* name, const char* gostId, const char* gost) {
      auto* s = named(sys.create<TSortament>(), id, name);
      s->Set_gost_SORT(named(sys.create<TGOST_SORT>(), gostId, gost));
      return s;
    };
    auto* round = sortament("VSR", "Круг", "VGS1", "ГОСТ 2590-2006");
    auto* sheet = sortament("VSS", "Лист", "VGS2", "ГОСТ 19903-2015");
    // This sortament is joined to no material, so a search can find it while finding no materials.
    sortament("VSW", "Проволока", "VGS3", "ГОСТ 3282-74");
    // "Круг" ends up with both plain steels, and "Лист" with "Сталь 20" and the aluminium. "Сталь
    // 20" is thus the only material made in two sortaments.
    m20->Get_sortament().Add(round);
    m45->Get_sortament().Add(round);
    al->Get_sortament().Add(sheet);
    m20->Get_sortament().Add(sheet);
  });
}

// A small catalogue with sortament instances for the restrictive list's
// result tree, written through the catalogue model. Identifiers are "V…".
//
//   Металлы (VG1) > Стали (VG2) > Сталь 20 (VM20), Сталь 45 (VM45)
//   Пластмассы (VG3) > Полиамид (VMP, no sortament)
//   Фторопласт (VMF, in no group, no standard)
//   Круг (VSR; sizes D, L): typo-sizes "10" (VT1), "9" (VT2), "10" (VT3)
//   Лист (VSS; size S): "2" (VT4), "4" (VT5);  Проволока (VSW; size D): "1" (VT6)
//   Сталь 20: Круг VX1 VX2 VX3, Лист VX4 VX5;  Сталь 45: Круг VX6, Проволока VX7
//   Фторопласт: Круг VX8
inline void buildTreeCatalogue(QSqlDatabase db) {
  writeCatalogue(db, [](bo::ObjectSystem& sys) {
    auto* metals = named(sys.create<TMaterialGroup>(), "VG1", "Металлы");
    auto* steels = named(sys.create<TMaterialGroup>(), "VG2", "Стали");
    auto* plastics = named(sys.create<TMaterialGroup>(), "VG3", "Пластмассы");
    steels->Set_partOf(metals);
    auto* standard = named(sys.create<TGOST_Mat>(), "VGM1", "ГОСТ 1050-88");
    auto material = [&](const char* id, const char* name, TMaterialGroup* group, TGOST_Mat* gost) {
      auto* m = named(sys.create<TMaterial>(), id, name);
      // A material may stand in no group, as "Фторопласт" does, and it then has to appear in the
      // tree without a group above it.
      if (group) m->Set_partOf(group);
      if (gost) m->Set_gost_Mat(gost);
      return m;
    };
    auto* m20 = material("VM20", "Сталь 20", steels, standard);
    auto* m45 = material("VM45", "Сталь 45", steels, standard);
    material("VMP", "Полиамид", plastics, nullptr);
    auto* ptfe = material("VMF", "Фторопласт", nullptr, nullptr);

    auto sortament = [&](const char* id, const char* name, std::initializer_list<const char*> codes) {
      auto* s = named(sys.create<TSortament>(), id, name);
      for (const char* code : codes) {
        // The identifier joins those of sortament and code, "VSR" and "D" giving "VSRD". The code
        // "D" of two sortaments therefore yields two separate definitions, "VSRD" and "VSWD".
        auto* def = named(sys.create<TDefinedSizeDef>(), (std::string(id) + code).c_str(), code);
        def->Set_Code(QString::fromUtf8(code));
        def->Set_sortament(s);
      }
      return s;
    };
    auto* round = sortament("VSR", "Круг", {"D", "L"});
    auto* sheet = sortament("VSS", "Лист", {"S"});
    auto* wire = sortament("VSW", "Проволока", {"D"});

    // Form 1 uses `origin` alone, form 2 runs from `min` to `max`, and form 3 has all three
    // numbers.
    struct Size {
      int form;
      double origin, min, max;
    };
    auto typoSize = [&](const char* id, TSortament* s, const char* value, std::initializer_list<Size> sizes) {
      auto* tsv = sys.create<TTypoSizeValue>();
      tsv->Set_ItemValue(QString::fromUtf8(value));
      // `id` goes into the key only, "VT1" giving "KVT1". The key tells apart the two typo-sizes
      // that both show "10".
      tsv->Set_ItemKey(QStringLiteral("K") + QString::fromUtf8(id));
      tsv->Set_sortament(s);
      TDefinedSizeDefList defs = s->Get_definedSizeDef();
      // One value object appears per definition, in the order of the sortament's codes. `sizes`
      // has to follow that order and must not be longer than the list of codes.
      for (int i = 0; i < defs.Count(); ++i) tsv->Get_definedSizeDef().Add(defs.GetItem(i));
      int i = 0;
      for (const Size& size : sizes) {
        auto* v = static_cast<TDefinedSizeValue*>(tsv->Get_DefinedSizeValue().GetItem(i++));
        v->Set_FormatType(size.form);
        v->Set_BU_Origin(size.origin);
        // A single value is stored with both bounds equal to it: {1, 10, 0, 0} gives 10, 10 and
        // 10. The other forms keep their own bounds, so {3, 10, 9.5, 10.25} stays as written.
        v->Set_BU_Min(size.form == 1 ? size.origin : size.min);
        v->Set_BU_Max(size.form == 1 ? size.origin : size.max);
      }
      return tsv;
    };
    // "10" appears twice with different numbers behind it, and "9" sorts before "10" by number but
    // after it as text. The lengths add a range, a very large value and a fraction.
    auto* t1 = typoSize("VT1", round, "10", {{1, 10, 0, 0}, {2, 0, 1000, 6000}});
    auto* t2 = typoSize("VT2", round, "9", {{1, 9, 0, 0}, {1, 2e6, 0, 0}});
    auto* t3 = typoSize("VT3", round, "10", {{3, 10, 9.5, 10.25}, {1, 1234.5, 0, 0}});
    auto* t4 = typoSize("VT4", sheet, "2", {{1, 2, 0, 0}});
    auto* t5 = typoSize("VT5", sheet, "4", {{1, 4, 0, 0}});
    auto* t6 = typoSize("VT6", wire, "1", {{1, 1, 0, 0}});

    auto join = [&](TMaterial* m, TSortament* s,
                    std::initializer_list<std::pair<const char*, TTypoSizeValue*>> items) {
      m->Get_sortament().Add(s);
      TSortamentMaterialList links = m->Get_SortamentMaterial();
      // The link just made by `Add` is the last one: for "Сталь 20", "Круг" is item 0 and "Лист"
      // item 1. A pair must therefore be joined once, with all its instances in the same call.
      TSortamentMaterial* link = links.GetItem(links.Count() - 1);
      for (const auto& [id, tsv] : items) {
        auto* ex = sys.create<TSortamentEx>();
        ex->Set_ObjectID(QString::fromUtf8(id));
        ex->Set_sortamentMaterial(link);
        ex->Set_typoSizeValue(tsv);
      }
    };
    join(m20, round, {{"VX1", t1}, {"VX2", t2}, {"VX3", t3}});
    join(m20, sheet, {{"VX4", t4}, {"VX5", t5}});
    // Typo-sizes are shared between materials: VX1 and VX6 both use the first, VX2 and VX8 the
    // second.
    join(m45, round, {{"VX6", t1}});
    join(m45, wire, {{"VX7", t6}});
    join(ptfe, round, {{"VX8", t2}});
  });
}

// Materials' settings naming "materialsAccess", and the tree catalogue above
// as that alias's file in the data folder: what the plug-in opens.
inline void writeTreeCatalogueHome(const testkit::TempHome& home) {
  testkit::writeFile(home.settingsFolder() + "/config.xml", configOfKind(1));
  QDir().mkpath(home.dataFolder());
  {
    // The handle lives in its own block, because the connection may be removed only once nothing
    // uses it.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tree-host");
    db.setDatabaseName(home.dataFolder() + "/MaterialsAccess.sqlite");
    ASSERT_TRUE(db.open());
    buildTreeCatalogue(db);
  }
  QSqlDatabase::removeDatabase("tree-host");
}

// A "RestrictiveList" request, released with the builder.
class ListRequest {
 public:
  ListRequest() : request_(pellund_request_new()) { pellund_request_set_name(request_, "RestrictiveList"); }
  ~ListRequest() { pellund_request_release(request_); }
  // A copy would hold the same pointer, and the request would then be released twice.
  ListRequest(const ListRequest&) = delete;
  ListRequest& operator=(const ListRequest&) = delete;

  ListRequest& attribute(const char* name, const QString& value) {
    pellund_attributes_add(pellund_request_attributes(request_), name, value.toUtf8().constData());
    return *this;
  }
  // A new attribute `owner` ("MATERIAL", "SORTAMENTEX") holding one
  // sub-attribute `sub` ("Filter", "FilterSize") with the entries.
  ListRequest& add(const char* owner, const char* sub,
                   std::initializer_list<std::pair<const char*, QString>> entries) {
    // A new owner is made on each call, even if one of that name exists; `addToLast` is the way to
    // put a second filter into the same owner.
    PellundAttribute* o = pellund_attributes_add(pellund_request_attributes(request_), owner, "");
    addTo(o, sub, entries);
    return *this;
  }
  // One more sub-attribute in the last attribute named `owner`.
  ListRequest& addToLast(const char* owner, const char* sub,
                         std::initializer_list<std::pair<const char*, QString>> entries) {
    PellundAttributes* all = pellund_request_attributes(request_);
    PellundAttribute* last = nullptr;
    // Walks to the end rather than stopping at the first match, so the latest owner of that name
    // wins. Names are compared without regard to case.
    for (int32_t i = 0; i < pellund_attributes_count(all); ++i) {
      PellundAttribute* a = pellund_attributes_item(all, i);
      char* name = pellund_attribute_name(a);
      if (QString::fromUtf8(name).compare(QLatin1String(owner), Qt::CaseInsensitive) == 0) last = a;
      pellund_free_string(name);
    }
    // With no such owner yet, the call works like `add`.
    if (!last) return add(owner, sub, entries);
    addTo(last, sub, entries);
    return *this;
  }
  // Lends the pointer: the builder still releases it, so it must not be used after the builder is
  // gone.
  PellundRequest* get() const { return request_; }

 private:
  // Builds three levels: "MATERIAL" holds "Filter", and "Filter" holds entries such as "name/0"
  // with the text sought as value. The two outer levels have empty values.
  static void addTo(PellundAttribute* owner, const char* sub,
                    std::initializer_list<std::pair<const char*, QString>> entries) {
    PellundAttribute* s = pellund_attributes_add(pellund_attribute_attributes(owner), sub, "");
    for (const auto& [name, value] : entries)
      pellund_attributes_add(pellund_attribute_attributes(s), name, value.toUtf8().constData());
  }
  PellundRequest* request_;
};

// Takes over the string: it is copied and then freed, so the pointer passed in is of no use
// afterwards.
inline QString take(char* text) {
  const QString out = QString::fromUtf8(text);
  pellund_free_string(text);
  return out;
}

// Goes down into sub-attributes, and puts a space before each one: A=1 holding B=2 gives " A=1{
// B=2 }". No attributes give an empty text.
inline QString attributesText(PellundAttributes* attributes) {
  QString out;
  for (int32_t i = 0; i < pellund_attributes_count(attributes); ++i) {
    PellundAttribute* a = pellund_attributes_item(attributes, i);
    out += ' ' + take(pellund_attribute_name(a)) + '=' + take(pellund_attribute_value(a));
    if (PellundAttributes* sub = pellund_attribute_attributes(a); pellund_attributes_count(sub) > 0)
      out += '{' + attributesText(sub) + " }";
  }
  return out;
}

// The tree as the host prints it.
inline void treeLines(PellundObjects* objects, int depth, QStringList& out) {
  // An object's line comes before those of its children, which are indented two spaces more per
  // level. The parts are class, identifier and display name, split by "|", with the attributes
  // right behind.
  for (int32_t i = 0; i < pellund_objects_count(objects); ++i) {
    PellundObject* o = pellund_objects_item(objects, i);
    out << QString(2 * depth, ' ') + take(pellund_object_class_id(o)) + '|' +
               take(pellund_object_object_id(o)) + '|' + take(pellund_object_display_name(o)) +
               attributesText(pellund_object_attributes(o));
    treeLines(pellund_object_objects(o), depth + 1, out);
  }
}

// What a response holds, as one line: error, attributes, objects.
inline QString responseText(PellundResponse* response) {
  auto take = [](char* t) {
    const QString s = QString::fromUtf8(t);
    pellund_free_string(t);
    return s;
  };
  // Error code 0 with no text, one attribute A=1 and two objects give "0: A=1 objects=2". Only the
  // top level is shown: nested attributes are left out and objects are merely counted.
  QString out = QStringLiteral("%1:%2")
                    .arg(pellund_response_error_code(response))
                    .arg(take(pellund_response_error_text(response)));
  PellundAttributes* a = pellund_response_attributes(response);
  for (int32_t i = 0; i < pellund_attributes_count(a); ++i) {
    PellundAttribute* item = pellund_attributes_item(a, i);
    out += ' ' + take(pellund_attribute_name(item)) + '=' + take(pellund_attribute_value(item));
  }
  out += QStringLiteral(" objects=%1").arg(pellund_objects_count(pellund_response_objects(response)));
  return out;
}

// A request and what it finds on the catalogue above (names; groups empty:
// not checked; sortaments empty: all of them).
struct FindCase {
  // An empty `materials` is a real expectation, namely that no material is found, unlike the other
  // two lists.
  const char* label;
  std::function<void(ListRequest&)> build;
  QStringList materials, groups, sortaments;
};

inline std::vector<FindCase> findCases() {
  using R = ListRequest;
  // The number after the slash picks the comparison: 0 equal, 1 begins with, 2 regular expression,
  // 3 not equal, -1 LIKE. Both arguments are captured by copy because the functions outlive this
  // call; `entry` is just a pointer, so it has to be a literal.
  auto material = [](const char* entry, const QString& value) {
    return [=](R& r) { r.add("MATERIAL", "Filter", {{entry, value}}); };
  };
  const QStringList steels = {"Сталь 20", "Сталь 45", "Сталь 'особая'"};
  return {
      {"equal", material("name/0", "Сталь 20"), {"Сталь 20"}, {"Металлы", "Стали"}, {}},
      {"equal, quotes", material("name/0", "Сталь 'особая'"), {"Сталь 'особая'"}, {}, {}},
      {"a quote cannot end the text", material("name/0", "x' or name<>'"), {}, {}, {}},
      {"equal, % and _ are plain", material("name/0", "Сплав 50%_Ni"), {"Сплав 50%_Ni"}, {"Сплавы"}, {}},
      {"equal, no pattern", material("name/0", "Сплав 50%"), {}, {}, {}},
      {"begins", material("name/1", "Сталь"), steels, {}, {}},
      {"begins, quote", material("name/1", "Сталь '"), {"Сталь 'особая'"}, {}, {}},
      {"begins, case counts", material("name/1", "сталь"), {}, {}, {}},
      {"regular expression", material("name/2", "^Сталь \\d+$"), {"Сталь 20", "Сталь 45"}, {}, {}},
      {"regular expression, case counts", material("name/2", "^сталь"), {}, {}, {}},
      {"not equal",
       material("name/3", "Сталь 20"),
       {"Сталь 45", "Сталь 'особая'", "Сплав 50%_Ni", "алюминий АД1", "Проба"},
       {"Металлы", "Стали", "Сплавы"},
       {}},
      {"like, case ignored", material("name/-1", "СТАЛЬ%"), steels, {}, {}},
      {"like, lower case found", material("name/-1", "АЛЮМИНИЙ%"), {"алюминий АД1"}, {"Металлы"}, {}},
      {"like, one character", material("name/-1", "сталь _0"), {"Сталь 20"}, {}, {}},
      {"like, quote", material("name/-1", "%'%"), {"Сталь 'особая'"}, {}, {}},
      {"document", material("gost_mat.name/0", "ГОСТ 1050-88"), {"Сталь 20", "Сталь 45"}, {}, {}},
      {"identifier", material("objectid/0", "VM45"), {"Сталь 45"}, {}, {}},
      {"entries are alternatives",
       [](R& r) {
         // Two entries in one filter widen the result: a material matching either of them is
         // found.
         r.add("MATERIAL", "Filter", {{"name/0", "Сталь 20"}, {"name/0", "алюминий АД1"}});
       },
       {"Сталь 20", "алюминий АД1"},
       {"Металлы", "Стали"},
       {}},
      {"filters intersect",
       [](R& r) {
         // The first filter finds three steels; the second drops "Сталь 'особая'", which has no
         // standard, and leaves two.
         r.add("MATERIAL", "Filter", {{"name/1", "Сталь"}})
             .addToLast("MATERIAL", "Filter", {{"gost_mat.name/0", "ГОСТ 1050-88"}});
       },
       {"Сталь 20", "Сталь 45"},
       {},
       {}},
      {"group",
       [](R& r) {
         r.add("MATERIALGROUP", "Filter", {{"name/0", "Стали"}});
       },
       steels,
       {},
       {}},
      {"group and the groups below",
       [](R& r) {
         // The aluminium stands directly in "Металлы" and the steels in the group below it, so
         // both levels have to contribute.
         r.add("MATERIALGROUP", "Filter", {{"name/0", "Металлы"}});
       },
       steels + QStringList{"алюминий АД1"},
       {"Металлы", "Стали"},
       {}},
      {"group by its parent",
       [](R& r) {
         // Only "Стали" has "Металлы" as its parent, so the aluminium, which is in "Металлы"
         // itself, is not found here.
         r.add("MATERIALGROUP", "Filter", {{"partof.name/0", "Металлы"}});
       },
       steels,
       {},
       {}},
      {"sortament",
       [](R& r) {
         r.add("SORTAMENT", "Filter", {{"name/0", "Круг"}});
       },
       {"Сталь 20", "Сталь 45"},
       {},
       {"Круг"}},
      {"sortament document",
       [](R& r) {
         r.add("SORTAMENT", "Filter", {{"gost_sort.name/1", "ГОСТ 19903"}});
       },
       {"Сталь 20", "алюминий АД1"},
       {},
       {"Лист"}},
      {"sortament without materials",
       [](R& r) {
         // The sortament is still reported although no material is made in it.
         r.add("SORTAMENT", "Filter", {{"name/0", "Проволока"}});
       },
       {},
       {},
       {"Проволока"}},
      {"group, material and sortament",
       [](R& r) {
         // Filters on different owners narrow each other: the group gives three steels, "%20"
         // leaves "Сталь 20", and that one is made as "Лист".
         r.add("MATERIALGROUP", "Filter", {{"name/0", "Стали"}})
             .add("MATERIAL", "Filter", {{"name/-1", "%20"}})
             .add("SORTAMENT", "Filter", {{"name/0", "Лист"}});
       },
       {"Сталь 20"},
       {"Металлы", "Стали"},
       {"Лист"}},
  };
}

}  // namespace brellintest
