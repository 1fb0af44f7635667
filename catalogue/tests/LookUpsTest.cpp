// References and look-ups on a real SQLite catalogue.
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/tests/LookUpChecks.h"
#include "catalogue/tests/TextLimitChecks.h"
#include "core/BOStrUtils.h"
#include "core/Messages.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/testkit/TestDatabases.h"

using catalogue::FindObjectByID;
using catalogue::TSavedObject;

namespace {

// Runs reference texts, look-ups, captions and node images against a SQLite file made for the test
// at hand. A test makes its objects or takes them from the sample; where the database itself is in
// question it commits and reopens, so that a later look-up cannot be answered by an object left in
// memory. Identifiers are copied out before a reopen and the objects are looked up again by them.
// Reading a text gives a TSavedObject whose path of objects then supplies the class, the caption,
// the images and a new reference text.
class SqliteCatalogue : public ::testing::Test {
 protected:
  void SetUp() override { catalogue.create(file.db()); }
  // Declared before the catalogue on purpose: members are destroyed in reverse order, so the
  // catalogue goes first, while the file and its connection still exist.
  testkit::TempCatalogue file;
  cattest::CatalogueDb catalogue;
};

TEST_F(SqliteCatalogue, ReferencesOfEveryTreeKindReadBackAfterAReopen) {
  cattest::checkReferenceRoundTrips(catalogue);
}

TEST_F(SqliteCatalogue, SearchTextsWithQuotesWildcardsAndKeywordsFindOnlyTheirObject) {
  cattest::checkAwkwardSearchTexts(catalogue);
}

TEST_F(SqliteCatalogue, ReadingStopsAtTheFirstElementThatDoesNotResolve) {
  auto* top = catalogue.make<TMaterialGroup>("Стали");
  auto* middle = catalogue.make<TMaterialGroup>("Конструкционные");
  auto* material = catalogue.make<TMaterial>("Сталь 20");
  middle->Set_partOf(top);
  material->Set_partOf(middle);
  TSavedObject path(material);
  // InsertObject puts the object in front of those already there. The path is therefore built from
  // the inside out: material, then middle before it, then top before both.
  path.InsertObject(middle);
  path.InsertObject(top);
  // The kind becomes the number that opens the text. Left unset, it would be written as -1, as the
  // last check of CaptionsByWhatThePathHolds shows.
  path.Kind = 0;
  const QString text = path.GetReference();
  // Only the last object follows '^'; the groups above it are separated by ';'. The order runs
  // from the outermost group to the material.
  EXPECT_EQ(text, QString("0;MaterialGroup:%1;MaterialGroup:%2^Material:%3")
                      .arg(top->Get_ObjectID(), middle->Get_ObjectID(), material->Get_ObjectID()));
  catalogue.commit();
  // Found in memory before it is saved, and in the database after.
  EXPECT_EQ(TSavedObject::CreateFromText(*catalogue.sys, text).Objects,
            (std::vector<bo::BusinessObject*>{top, middle, material}));

  // Both identifiers are needed after the deletion and the reopen, so they are copied while the
  // objects can still be asked.
  const QString topId = top->Get_ObjectID(), middleId = middle->Get_ObjectID();
  // Breaks the text in its middle: the first element still resolves and the second does not. The
  // reading must end there with one object, without going on to the material's element.
  middle->Delete();
  catalogue.commit();
  catalogue.reopen();
  const auto partial = TSavedObject::CreateFromText(*catalogue.sys, text);
  // An assertion, because the lines below use GetObject() without checking it for null.
  ASSERT_EQ(partial.Objects.size(), 1u);
  EXPECT_EQ(static_cast<TMaterialGroup*>(partial.GetObject())->Get_ObjectID(), topId);
  // The class comes from what was read, not from the Material that ends the text.
  EXPECT_EQ(partial.ObjectClass, &TMaterialGroup::staticClassInfo());
  EXPECT_EQ(partial.GetCaption(), static_cast<TMaterialGroup*>(partial.GetObject())->Get_DisplayName());
  // The text is built again from the one object found. As the last of the path, the group now
  // stands after '^' and no ';' remains.
  EXPECT_EQ(partial.GetReference(), "0^MaterialGroup:" + topId);

  // Nothing resolves: the text is kept as it was.
  const QString lost = "0^Material:" + middleId;
  // The identifier was that of a group, now deleted, and it is asked for as a Material.
  const auto none = TSavedObject::CreateFromText(*catalogue.sys, lost);
  EXPECT_TRUE(none.Objects.empty());
  EXPECT_EQ(none.GetObject(), nullptr);
  EXPECT_EQ(none.GetCaption(), "");
  EXPECT_EQ(none.GetReference(), lost);
}

TEST_F(SqliteCatalogue, MalformedReferences) {
  sample::buildCatalogue(*catalogue.sys, 200);
  // A real identifier, so a row that finds nothing does so because of its form and not because the
  // object is missing.
  const QString id = catalogue.first<TMaterial>()->Get_ObjectID();
  // The kind is read up to the first separator, which may be ';' as well as '^': "0;;Material:"
  // gives kind 0 without any '^'. Once a kind is read it stays, even if no element after it can be
  // used. With no separator at all the kind is -1.
  struct Case {
    QString text;
    int kind;
    size_t objects;
  } cases[] = {
      {"Material:" + id, -1, 0},    // no separator: no reference
      {"", -1, 0},                  //
      {"0^", 0, 0},                 // an empty element
      {"0^Material" + id, 0, 0},    // no colon
      {"0;;Material:" + id, 0, 0},  // the empty first element ends the reading
      {"0^material:" + id, 0, 1},   // class names without regard to case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const auto s = TSavedObject::CreateFromText(*catalogue.sys, c.text);
    EXPECT_EQ(s.Kind, c.kind);
    EXPECT_EQ(s.Objects.size(), c.objects);
  }
  // A kind that is not a number is an error for the caller, unlike the rows above, which just give
  // fewer objects.
  EXPECT_THROW(TSavedObject::CreateFromText(*catalogue.sys, "x^Material:" + id), core::EBOConvertError);
  // A class token is never put into a query unless it is a model class.
  for (const QString& token :
       {QString("Nothing"), QString("Material.allInstances->select(true)->union(Material"),
        QString("Material ")})
    EXPECT_THROW(FindObjectByID(*catalogue.sys, token, id, true), bo::ocl::OclError) << token.toStdString();
}

TEST_F(SqliteCatalogue, ExternalKeysResolveOnlyInTheOpenLibrary) {
  cattest::EveryKind every(catalogue);
  catalogue.commit();
  catalogue.reopen();
  catalogue::TMaterialsLegacyDataDispatcher dispatcher;
  // MakeExtKeyID turns the key into the form an element uses in place of an object identifier. The
  // object found must give back the same key, 123.
  const auto leaf =
      TSavedObject::CreateFromText(*catalogue.sys, "7^ClassificationLeaf:" + catalogue::MakeExtKeyID("123"));
  ASSERT_NE(leaf.GetObject(), nullptr);
  EXPECT_EQ(static_cast<TClassificationLeaf*>(leaf.GetObject())->Get_ExtKey(), "123");

  const QString other = "7^ClassificationLeaf:EK_456";
  const auto elsewhere = TSavedObject::CreateFromText(*catalogue.sys, other);
  EXPECT_TRUE(elsewhere.Objects.empty());
  // The class name was understood even though no object was found, so the class is still known to
  // the caller.
  EXPECT_EQ(elsewhere.ObjectClass, &TClassificationLeaf::staticClassInfo());
  // Empty, although the class is a classification leaf. The "unavailable" captions in
  // CaptionsByWhatThePathHolds appear after a null object has been inserted; here the path holds
  // nothing.
  EXPECT_EQ(elsewhere.GetCaption(), "");
  EXPECT_EQ(elsewhere.GetReference(), other);
  // A class without external keys holds no such element.
  EXPECT_EQ(FindObjectByID(*catalogue.sys, "Material", "EK_123", true), nullptr);
}

TEST_F(SqliteCatalogue, CodeSharedByTwoInstancesFindsNothingAndSkipsMaterials) {
  sample::buildCatalogue(*catalogue.sys, 200);
  const auto& instances = catalogue.sys->extentObjects(TSortamentEx::staticClassInfo());
  static_cast<TSortamentEx*>(instances[0])->Set_Code("K-1");
  static_cast<TSortamentEx*>(instances[1])->Set_Code("K-1");
  // A third object with the same code, of a class the search must leave out. If it were counted,
  // the result below would be 3.
  catalogue.first<TMaterial>()->Set_Code("K-1");
  catalogue.commit();
  // Starts at a value neither search should give, so the checks show that the call has set it.
  int count = -1;
  EXPECT_EQ(catalogue::FindByCode(*catalogue.sys, "K-1", count), nullptr);
  EXPECT_EQ(count, 2);
  // Spaces alone are not a code to search for. The count must drop to 0 and not keep the 2 of the
  // call before.
  EXPECT_EQ(catalogue::FindByCode(*catalogue.sys, "   ", count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(SqliteCatalogue, SmallLookUps) {
  sample::buildCatalogue(*catalogue.sys, 2000);
  auto* material = catalogue.first<TMaterial>();
  // Makes sure that there is an item for GetItem(1) to return.
  ASSERT_EQ(material->Get_sortament().Count(), 2);
  auto* sortament = static_cast<TSortament*>(material->Get_sortament().GetItem(1));
  TSortamentMaterial* link = catalogue::FindSortamentMaterial(material, sortament);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Get_sortament(), sortament);
  EXPECT_EQ(link->Get_material(), material);
  EXPECT_EQ(catalogue::FindSortamentMaterial(material, nullptr), nullptr);
  // This sortament has just been made and was never joined to the material. The look-up reports
  // that with null and does not make a link.
  EXPECT_EQ(catalogue::FindSortamentMaterial(material, catalogue.make<TSortament>("Другой")), nullptr);

  TPropDef* variables = catalogue::FindPropDefByStatus(*catalogue.sys, -2, 1, "Variables");
  EXPECT_EQ(variables->Get_Code(), "Variables");
  EXPECT_EQ(variables->Get_PropType(), 1);
  // The second call must give the definition of the first one; a call that made another each time
  // would fail here.
  EXPECT_EQ(catalogue::FindPropDefByStatus(*catalogue.sys, -2, 1, "Variables"), variables);
  EXPECT_NE(catalogue::FindPropDefByStatus(*catalogue.sys, -1, 1, "Masked"), variables);

  auto* group = catalogue.first<TMaterialGroup>();
  // The marker is put inside the name, and the path below must show the name with it taken out:
  // "xСтали".
  group->Set_Name("x" + core::Msg(core::rs::NameMarker) + "Стали");
  auto* child = catalogue.make<TMaterialGroup>("Прочие");
  child->Set_partOf(group);
  auto* m = catalogue.make<TMaterial>("Сталь 45");
  m->Set_partOf(child);
  // The path runs from the outermost group down and ends with the object's own name.
  EXPECT_EQ(catalogue::GetObjectPath(m), (QStringList{"xСтали", "Прочие", "Сталь 45"}));
}

// A system definition that is only in the database is found, never made a
// second time (a second "Variables" would split the named settings).
TEST_F(SqliteCatalogue, StoredSystemDefinitionIsFoundBeforeOneIsMade) {
  TPropDef* stored = catalogue::FindPropDefByStatus(*catalogue.sys, -2, 1, "Variables");
  catalogue::PropDefVariables items(
      [&] { return catalogue::FindPropDefByStatus(*catalogue.sys, -2, 1, "Variables"); });
  // The stored "0" differs from the "1" passed when it is read at the end, so a reading that
  // missed the stored value would show.
  core::WriteVariable(items, "prefix", "0");
  catalogue.commit();
  const QString id = stored->Get_ObjectID();
  catalogue.reopen();
  // With no definition in memory, the next look-up can succeed only by going to the database.
  // Without this check the test could pass on a leftover object.
  ASSERT_TRUE(catalogue.sys->extentObjects(TPropDef::staticClassInfo()).empty()) << "nothing read yet";
  TPropDef* found = catalogue::FindPropDefByStatus(*catalogue.sys, -2, 1, "Variables");
  EXPECT_EQ(found->Get_ObjectID(), id);
  // Together with the same identifier this shows that the definition was read and not made now.
  EXPECT_FALSE(found->isNew());
  catalogue::PropDefVariables again(
      [&] { return catalogue::FindPropDefByStatus(*catalogue.sys, -2, 1, "Variables"); });
  EXPECT_EQ(core::ReadVariable(again, "prefix", "1"), "0");
}

TEST_F(SqliteCatalogue, GroupTreeIsFetchedWithItsParts) {
  sample::buildCatalogue(*catalogue.sys, 2000);
  // Counted while the built groups are still in memory; after the reopen it is the number the
  // fetch has to reach.
  const int groups = int(catalogue.sys->extentObjects(TMaterialGroup::staticClassInfo()).size());
  catalogue.commit();
  catalogue.reopen();
  const auto fetched = catalogue::FetchGroupTree(*catalogue.sys, "Material");
  EXPECT_EQ(int(fetched.size()), groups);
  const bo::MemberInfo* parts = TMaterialGroup::staticClassInfo().findMember(u"parts");
  // The parts of a group must already be there when it is returned, so that walking down the tree
  // does not have to fetch them group by group.
  for (bo::BusinessObject* g : fetched) EXPECT_TRUE(catalogue.mapper->isLinkFetched(g, *parts));
  // A class name without such a tree gives an empty result, while a text that is an expression and
  // not a name is refused with an error.
  EXPECT_TRUE(catalogue::FetchGroupTree(*catalogue.sys, "Shape").empty());
  EXPECT_THROW(catalogue::FetchGroupTree(*catalogue.sys, "Material.allInstances->union(Shape"),
               veltrano::Error);
}

TEST_F(SqliteCatalogue, NodeImagesByKindOfObject) {
  auto* leaf = catalogue.make<TClassificationLeaf>();
  // The rows passed as expanded give 2 and 3, the collapsed group 0 and 1. The remaining rows have
  // a pair of their own with the selected image one higher, except the context, which uses 4 for
  // both.
  struct Case {
    bo::BusinessObject* object;
    bool expanded;
    int image, selected;
  } cases[] = {
      {catalogue.make<TMaterialGroup>(), false, 0, 1},
      {catalogue.make<TShapeGroup>(), true, 2, 3},
      {catalogue.make<TClassificationNode>(), true, 2, 3},
      {catalogue.make<TMaterial>(), false, 12, 13},
      {catalogue.make<TGOST_TU>(), false, 6, 7},
      {catalogue.make<TSortament>(), false, 14, 15},
      {catalogue.make<TShape>(), false, 8, 9},
      {catalogue.make<TProcessing>(), false, 10, 11},
      {catalogue.make<TMEntity>(), true, 2, 3},
      {catalogue.make<TMUnit>(), false, 16, 17},
      {catalogue.make<TContext>(), false, 4, 4},
  };
  for (const Case& c : cases) {
    const catalogue::NodeImages images = catalogue::ObjectNodeImages(c.object, c.expanded);
    EXPECT_EQ(images.image, c.image) << c.object->classInfo().name.toStdString();
    EXPECT_EQ(images.selected, c.selected);
  }
  // A leaf is answered with `keep` and not with a pair of numbers, which is why it stands outside
  // the table.
  EXPECT_TRUE(catalogue::ObjectNodeImages(leaf, false).keep);
}

TEST_F(SqliteCatalogue, CaptionsByWhatThePathHolds) {
  auto* standard = catalogue.make<TGOST_Mat>("ГОСТ 1050-88");
  auto* material = catalogue.make<TMaterial>("Сталь 20");
  material->Set_gost_Mat(standard);
  auto* bare = catalogue.make<TMaterial>("Сталь 45");
  auto* sortStandard = catalogue.make<TGOST_SORT>("ГОСТ 2590-2006");
  auto* sortament = catalogue.make<TSortament>("Круг");
  sortament->Set_gost_SORT(sortStandard);
  auto* procStandard = catalogue.make<TGost_Proc>("ГОСТ 8479-70");
  auto* processing = catalogue.make<TProcessing>("Закалка");
  processing->Set_gost_PROC(procStandard);
  auto* group = catalogue.make<TMaterialGroup>("Стали");
  // Fills Objects directly and in the order given, so the last argument is the innermost object of
  // the path.
  const auto path = [](std::initializer_list<bo::BusinessObject*> objects) {
    TSavedObject s(nullptr);
    for (bo::BusinessObject* o : objects) s.Objects.push_back(o);
    return s;
  };
  // The last object decides the caption: a material, sortament or processing gives its name
  // followed by that of its standard, or the name alone if it has none. Turning {material,
  // sortament} round therefore changes the text. A group alone gives its display name, but after a
  // material and a sortament it gives an empty caption.
  struct Case {
    TSavedObject saved;
    QString caption;
  } cases[] = {
      {path({group, material}), "Сталь 20 ГОСТ 1050-88"},
      {path({bare}), "Сталь 45"},
      {path({sortStandard, sortament}), "Круг ГОСТ 2590-2006"},
      {path({material, sortament}), "Круг ГОСТ 2590-2006"},
      {path({sortament, material}), "Сталь 20 ГОСТ 1050-88"},
      {path({material, sortament, group}), ""},
      {path({processing}), "Закалка ГОСТ 8479-70"},
      {path({group}), group->Get_DisplayName()},
      {path({}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.saved.GetCaption(), c.caption) << c.caption.toStdString();

  TSavedObject named(material);
  // A caption set by hand goes before the one worked out from the path, which would be "Сталь 20
  // ГОСТ 1050-88".
  named.CaptionText = "[Объект недоступен]";
  EXPECT_EQ(named.GetCaption(), "[Объект недоступен]");
  TSavedObject unavailable(nullptr);
  unavailable.InsertObject(nullptr);
  EXPECT_EQ(unavailable.GetCaption(), "");
  // With no object to ask, the class chooses the text; without a class the caption was empty just
  // above.
  unavailable.ObjectClass = &TClassificationNode::staticClassInfo();
  EXPECT_EQ(unavailable.GetCaption(), "[Группа классификации недоступна]");
  unavailable.ObjectClass = &TClassificationLeaf::staticClassInfo();
  EXPECT_EQ(unavailable.GetCaption(), "[Объект классификации недоступен]");

  const TSavedObject folder = TSavedObject::CreateFolder(3);
  EXPECT_EQ(folder.FolderIndex, 3);
  // A folder uses the images of a group: 0 when collapsed and, two lines below, 3 for the selected
  // image when expanded.
  EXPECT_EQ(folder.GetNodeImages(false).image, 0);
  EXPECT_EQ(folder.GetNodeImages(true).selected, 3);
  EXPECT_EQ(named.GetNodeImages(false).image, 12);
  EXPECT_EQ(named.GetReference(), "-1^Material:" + material->Get_ObjectID());
}

TEST_F(SqliteCatalogue, AnObjectSavedByAnotherProgramIsFoundInTheDatabase) {
  catalogue.commit();
  // A second program with its own connection to the same file.
  QSqlDatabase second = QSqlDatabase::cloneDatabase(file.db(), "second_program");
  ASSERT_TRUE(second.open());
  cattest::CatalogueDb other;
  other.open(second);
  auto* material = catalogue.make<TMaterial>("Сталь 20");
  const QString id = material->Get_ObjectID();
  // The material exists only in the memory of the first program, so the second one cannot see it
  // yet.
  EXPECT_EQ(FindObjectByID(*other.sys, "Material", id, true), nullptr);
  catalogue.commit();
  // The same question, asked again without reopening the second catalogue. The earlier miss must
  // not have been remembered.
  bo::BusinessObject* found = FindObjectByID(*other.sys, "Material", id, true);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(static_cast<TMaterial*>(found)->Get_Name(), "Сталь 20");
  EXPECT_EQ(FindObjectByID(*other.sys, "Material", id, false), found) << "now in memory too";
  // The order matters: the mapper goes first, then the object system, then the connection they
  // were opened on. Left to the end of the scope, both would outlive the call that closes it.
  other.mapper.reset();
  other.sys.reset();
  second.close();
}

}  // namespace

namespace {

TEST_F(SqliteCatalogue, TextsAsLongAsTheirColumnsTakeSaveAndOneMoreIsRefused) {
  cattest::checkTextsAtTheirColumnsWidth(catalogue);
}

}  // namespace
