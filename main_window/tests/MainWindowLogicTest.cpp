// The window's rules without widgets: the selection table filled from the
// selected node in each kind of tree, the references built from it and the
// route that locates them, the trees of the headers, and what the panels
// show for a selection.
#include <gtest/gtest.h>

#include "data/sample/SampleCatalogue.h"
#include "main_window/tests/PanelsFixture.h"
#include "main_window/window/MainWindowLogic.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"

namespace {

using namespace mainwindow;
using bo::BusinessObject;

// A catalogue system of its own for each test, so objects and links made in one test cannot show
// up in another. The tests leave the objects without names or other attributes and compare them by
// pointer alone.
struct Objects {
  Objects() : system(sample::catalogueModel()) {}
  bo::ObjectSystem system;
  BusinessObject* make(const char16_t* cls) { return system.create(cls); }
};

// Each case goes through two steps: UpdateEntry sorts the chain of nodes into the fields of an
// entry, then ReferencePath turns that entry back into an ordered path.
TEST(MainWindowLogic, SelectionEntryAndReferenceOfEachTree) {
  Objects o;
  BusinessObject* material = o.make(u"Material");
  BusinessObject* sortament = o.make(u"Sortament");
  BusinessObject* processing = o.make(u"Processing");
  BusinessObject* shape = o.make(u"Shape");
  BusinessObject* gostSort = o.make(u"GOST_SORT");
  BusinessObject* gostProc = o.make(u"Gost_Proc");
  BusinessObject* group = o.make(u"MaterialGroup");
  using Chain = std::vector<BusinessObject*>;
  struct Case {
    const char* what;
    int kind;
    Chain chain;  // selected first
    TSelectionEntry entry;
    // Outermost object first, the reverse of the chain, with the material group left out unless it
    // is itself selected: {sortament, material, group} gives {material, sortament}.
    Chain reference;
  };
  // Fields that fill leaves alone keep their defaults and are compared as well, so each case also
  // states what must stay unset.
  auto entry = [](auto fill) {
    TSelectionEntry e;
    fill(e);
    return e;
  };
  const std::vector<Case> cases{
      {"material group", KindMaterial, {group}, entry([&](auto& e) { e.MaterialGroup = group; }), {group}},
      {"material",
       KindMaterial,
       {material, group},
       entry([&](auto& e) { e.Material = material; }),
       {material}},
      {"sortament under material",
       KindMaterial,
       {sortament, material, group},
       entry([&](auto& e) {
         e.Sortament = sortament;
         e.Material = material;
       }),
       {material, sortament}},
      {"material under sortament under processing",
       KindProcessing,
       {material, sortament, processing},
       entry([&](auto& e) {
         e.Material = material;
         e.Sortament = sortament;
         e.Processing = processing;
       }),
       {processing, sortament, material}},
      {"sortament under shape",
       KindShape,
       {sortament, shape},
       entry([&](auto& e) {
         e.Sortament = sortament;
         e.Shape = shape;
       }),
       {shape, sortament}},
      {"material under sortament under a sortament standard",
       KindDocSort,
       {material, sortament, gostSort},
       entry([&](auto& e) {
         // The standards of both document trees share the one GOST field; the tree's kind tells
         // which sort of standard it holds.
         e.GOST = gostSort;
         e.Material = material;
         e.Sortament = sortament;
       }),
       {gostSort, sortament, material}},
      {"the standard alone", KindDocSort, {gostSort}, entry([&](auto& e) { e.GOST = gostSort; }), {gostSort}},
      {"material in processing standards",
       KindDocProc,
       {material, sortament, processing, gostProc},
       entry([&](auto& e) {
         e.GOST = gostProc;
         e.Processing = processing;
         e.Material = material;
         e.Sortament = sortament;
       }),
       {gostProc, processing, sortament, material}},
  };
  for (const Case& c : cases) {
    TSelectionEntry e;
    // In the shape case this is already the expected value; in the other cases the stale shape
    // must be gone after the update.
    e.Shape = shape;  // every field is rewritten
    UpdateEntry(c.kind, c.chain, e);
    EXPECT_EQ(e.Material, c.entry.Material) << c.what;
    EXPECT_EQ(e.Sortament, c.entry.Sortament) << c.what;
    EXPECT_EQ(e.Processing, c.entry.Processing) << c.what;
    EXPECT_EQ(e.Shape, c.entry.Shape) << c.what;
    EXPECT_EQ(e.GOST, c.entry.GOST) << c.what;
    EXPECT_EQ(e.MaterialGroup, c.entry.MaterialGroup) << c.what;
    // The path is built from the entry UpdateEntry has just filled, not from the expected one, so
    // a wrong entry can fail here too. The front of the chain is the selected object, so a case
    // needs at least one node.
    EXPECT_EQ(ReferencePath(c.kind, c.chain.front(), e), c.reference) << c.what;
  }
  EXPECT_TRUE(ReferencePath(KindMaterial, nullptr, {}).empty());
}

TEST(MainWindowLogic, ParentGroupsAndTexts) {
  Objects o;
  BusinessObject* top = o.make(u"MaterialGroup");
  BusinessObject* sub = o.make(u"MaterialGroup");
  BusinessObject* material = o.make(u"Material");
  sample::link(sub, "partOf", top);
  sample::link(material, "partOf", sub);
  // The walk goes up from the material to sub and then top, but the result runs from the top down
  // and leaves out the object asked about.
  EXPECT_EQ(ParentGroups(material), (std::vector<BusinessObject*>{top, sub}));
  EXPECT_TRUE(ParentGroups(top).empty());
  // Only the beginnings are compared. The material text has a blank line after the caption, the
  // classifier text a single line break, and their hints differ.
  EXPECT_TRUE(
      NotFoundText(KindMaterial, "X").startsWith("X\n\nНе удается найти объект\n(Возможно включен режим"));
  EXPECT_TRUE(NotFoundText(KindClassify, "X").startsWith("X\nНе удается найти объект\n(Возможно он не"));
  EXPECT_EQ(DocHeaderCaption(KindDocTU), QStringLiteral("Документы на технические условия"));
  // A kind that is not a document tree gets the general caption.
  EXPECT_EQ(DocHeaderCaption(KindMaterial), QStringLiteral("Документы"));
  EXPECT_TRUE(CloseAllowed(0));
  EXPECT_FALSE(CloseAllowed(2));
  // These are the names the layout is saved under, and the window test looks for each of them in
  // the written config.xml. Adding or removing one means changing this count.
  EXPECT_EQ(LayoutValueNames().size(), 18);
  EXPECT_EQ(LayoutValueNames().last(), QStringLiteral("pnProperties.Filter"));
}

TEST(MainWindowLogic, HeadersShowTheirTrees) {
  const std::pair<int, int> cases[] = {{HeaderMaterial, KindMaterial},
                                       {HeaderProcessing, KindProcessing},
                                       {HeaderShape, KindShape},
                                       {HeaderClassify, KindClassify},
                                       {HeaderCount, -1},
                                       {-1, -1}};
  // The second argument picks a document tree, so the 2 passed here must make no difference to the
  // other headers. Headers out of range, HeaderCount and -1, give -1.
  for (auto [header, tree] : cases) EXPECT_EQ(TreeOfHeader(header, 2), tree) << header;
  // This holds only while the four document kinds are numbered consecutively from KindDocMat.
  for (int d = 0; d < 4; ++d) EXPECT_EQ(TreeOfHeader(HeaderDoc, d), KindDocMat + d);
}

// A reference is located through the groups above its first object in the
// group trees; an instance at its end is the typo-sizes panel's.
TEST(MainWindowLogic, RoutesWalkTheGroupsAboveThenThePath) {
  Objects o;
  BusinessObject* top = o.make(u"MaterialGroup");
  BusinessObject* sub = o.make(u"MaterialGroup");
  BusinessObject* material = o.make(u"Material");
  BusinessObject* sortament = o.make(u"Sortament");
  BusinessObject* instance = o.make(u"SortamentEx");
  BusinessObject* standard = o.make(u"GOST_Mat");
  sample::link(sub, "partOf", top);
  sample::link(material, "partOf", sub);
  using Chain = std::vector<BusinessObject*>;
  struct Case {
    int kind;
    Chain path, nodes;
    // How many nodes lead up to and include the path's first object: for a material under top and
    // sub that is 2 + 1 = 3, and the sortament after it is not counted. A standard has no groups
    // above it, so it gives 1.
    size_t required;
  };
  // The instance is dropped when it follows a material and sortament, but stays when it is the
  // whole path. An empty path gives an empty route.
  const Case cases[] = {
      {KindMaterial, {material, sortament, instance}, {top, sub, material, sortament}, 3},
      {KindMaterial, {sub}, {top, sub}, 2},
      {KindDocMat, {standard, material, sortament}, {standard, material, sortament}, 1},
      {KindDocMat, {instance}, {instance}, 1},
      {KindMaterial, {}, {}, 0},
  };
  for (const Case& c : cases) {
    const TreeRoute route = RouteInTree(c.kind, c.path);
    // No two cases share both kind and path length, so the pair identifies the failing one.
    EXPECT_EQ(route.nodes, c.nodes) << c.kind << " " << c.path.size();
    EXPECT_EQ(route.required, c.required) << c.kind << " " << c.path.size();
  }
}

}  // namespace

// On the sample catalogue: the object the panels show for a selection, and
// what each docked panel gets.
class MainWindowPanelsLogic : public paneltest::CatalogueFixture {};

TEST_F(MainWindowPanelsLogic, CurrentObjectAndDockedPanels) {
  TMaterial* steel = material(QStringLiteral("Сталь 45"));
  TSortament* round = sortament(QStringLiteral("ГОСТ 2590-2006"));
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  TAbsTreeNode* group = steel->Get_partOf();
  // With a null link or group, the comparisons below could pass on two nulls and prove nothing.
  ASSERT_TRUE(l && group);
  TSelectionEntry groupOnly;
  groupOnly.MaterialGroup = group;
  // The group stays set in the copy, so the check on this entry also shows that the material and
  // sortament together take precedence over it.
  TSelectionEntry both = groupOnly;
  both.Material = steel;
  both.Sortament = round;
  TSelectionEntry leaf;
  leaf.Material = steel;
  leaf.ClassificationLeaf = group;  // any object stands for the leaf here
  EXPECT_EQ(CurrentObject(KindMaterial, groupOnly), group);
  EXPECT_EQ(CurrentObject(KindMaterial, both), l) << "the link of the two";
  // The classifier tree yields no current object although the entry holds a material; the same
  // entry in a document tree yields that material.
  EXPECT_EQ(CurrentObject(KindClassify, leaf), nullptr);
  EXPECT_EQ(CurrentObject(KindDocMat, leaf), steel);

  TSelectionTable table;
  table[KindMaterial] = both;
  table[KindClassify] = leaf;
  // The objects panel gets the object passed in, not the link, which is handed over separately.
  DockedObjects d = DockedPanelObjects(KindMaterial, table, steel);
  EXPECT_EQ(d.link, l);
  EXPECT_EQ(d.objects, steel);
  EXPECT_EQ(d.material, steel);
  // With no object passed in, the objects panel falls back to the classification leaf.
  d = DockedPanelObjects(KindClassify, table, nullptr);
  EXPECT_EQ(d.link, nullptr);
  EXPECT_EQ(d.objects, group);
  // With no tree, the object passed in still reaches the objects panel, but the material stays
  // null: it is not taken from that argument.
  d = DockedPanelObjects(-1, table, steel);
  EXPECT_EQ(d.objects, steel);
  EXPECT_EQ(d.material, nullptr);
}
