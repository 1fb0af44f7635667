// The catalogue window's command rules without widgets: which commands each
// tree shows and enables in read and editing mode, the keys they carry, the
// paste rule, "Выбрать" for automation clients, and the menus' contents.
#include <gtest/gtest.h>

#include <QSet>

#include "data/sample/SampleCatalogue.h"
#include "main_window/window/MainCommands.h"
#include "main_window/window/MainWindowLogic.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"

namespace {

using namespace mainwindow;
using bo::BusinessObject;
using Chain = std::vector<BusinessObject*>;

// The tree commands: information, new, change, delete, cut, paste and the
// classifier's own.
bool treeCommand(int c) {
  // The two ranges lean on the declaration order of the command enum. A command inserted between
  // their ends is compared against the expected lists below, and one added outside them goes
  // unnoticed unless it is named here, as cut and paste are.
  return (c >= ActionInformMaterialGroup && c <= ActionInformClassificationLeaf) ||
         (c >= ActionNewMaterialGroup && c <= ActionShowLegacyMat) || c == ActionCut || c == ActionPaste;
}

// Turns computed states into a list that can be compared with a case. It keeps the visible tree
// commands, or with enabledOnly those that are also enabled, so a command that is enabled but
// hidden is not reported. mid(6) drops the "Action" prefix, which is six characters long:
// "ActionCut" becomes "Cut".
QStringList names(const CommandStates& st, bool enabledOnly) {
  QStringList out;
  for (int c = 0; c < CommandCount; ++c)
    if (treeCommand(c) && st[size_t(c)].visible && (!enabledOnly || st[size_t(c)].enabled))
      out << Commands()[size_t(c)].name.mid(6);
  out.sort();
  return out;
}

// The cases list their commands in reading order while names() returns them sorted, so the
// expected side passes through the same sort and only the content of the lists is compared.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// A small catalogue built in memory: material lies in carbon, carbon in steels, and processing and
// shape each have a group of their own. The sortament and the two standards are linked to nothing,
// so a test places them under a parent only by the chain it writes. The raw pointers are not
// deleted here and are used only while the system member lives.
struct Catalogue {
  Catalogue() : system(sample::catalogueModel()) {
    steels = make(u"MaterialGroup");
    carbon = make(u"MaterialGroup");
    sample::link(carbon, "partOf", steels);
    material = make(u"Material");
    sample::link(material, "partOf", carbon);
    sortament = make(u"Sortament");
    processingGroup = make(u"ProcessingGroup");
    processing = make(u"Processing");
    sample::link(processing, "partOf", processingGroup);
    shapeGroup = make(u"ShapeGroup");
    shape = make(u"Shape");
    sample::link(shape, "partOf", shapeGroup);
    gostSort = make(u"GOST_SORT");
    gostMat = make(u"GOST_Mat");
    node = make(u"ClassificationNode");
    leaf = make(u"ClassificationLeaf");
    // A classification leaf hangs on its node through partOfM, whereas the materials, processings
    // and shapes above use partOf.
    sample::link(leaf, "partOfM", node);
    sample::link(leaf, "protoType", material);
  }
  BusinessObject* make(const char16_t* cls) { return system.create(cls); }
  bo::ObjectSystem system;
  BusinessObject *steels, *carbon, *material, *sortament, *processingGroup, *processing, *shapeGroup, *shape,
      *gostSort, *gostMat, *node, *leaf;
};

TEST(MainCommands, TableHasEveryCommandOnceWithItsCaptionKeyAndHelp) {
  QSet<QString> seen;
  for (const CommandFacts& c : Commands()) {
    // names() cuts a fixed six characters off each name, so a command without this prefix would
    // appear garbled in the lists of the tree test.
    EXPECT_TRUE(c.name.startsWith("Action")) << c.name.toStdString();
    EXPECT_FALSE(c.caption.isEmpty()) << c.name.toStdString();
    seen.insert(c.name);
  }
  // Equal names collapse in the set, so a repeated name lowers the count just as a missing row
  // does. The number has to change together with the command table.
  EXPECT_EQ(seen.size(), 78);
  EXPECT_EQ(Commands()[ActionEditor].caption, QStringLiteral("Режим редактирования"));
  EXPECT_EQ(Commands()[ActionSelectExt].key, QStringLiteral("Ctrl+Return"));
  EXPECT_EQ(Commands()[ActionInformClassificationNode].caption,
            QStringLiteral("Подробнее о группе классификации.."));
  EXPECT_EQ(Commands()[ActionNewSortament].help, 169);
  EXPECT_EQ(Commands()[ActionDocProc].key, QStringLiteral("Shift+P"));

  // The editor menu: four blocks of ten, in the order of its own.
  const MenuSpec& editor = MainMenu()[1];
  EXPECT_EQ(editor.caption, QStringLiteral("&Редактор"));
  // Gives a command's index in the editor menu, separators counted, or the size of the list when
  // the command is absent. The checks below use differences of two indexes, so they fix the order
  // inside a block without fixing where the block starts.
  const auto at = [&](int c) {
    return std::find(editor.items.begin(), editor.items.end(), c) - editor.items.begin();
  };
  EXPECT_EQ(at(ActionInformMaterial) - at(ActionInformMaterialGroup), 1);
  EXPECT_EQ(at(ActionNewMaterial) - at(ActionNewMaterialGroup), 3);
  // In the change block the material comes directly before its group, the reverse of the
  // information block, where the group comes first.
  EXPECT_EQ(at(ActionUpdateMaterialGroup) - at(ActionUpdateMaterial), 1);
  // First and last entry of a block of ten are nine steps apart, so this also fails when an entry
  // is added between them.
  EXPECT_EQ(at(ActionDeleteClassificationNode) - at(ActionDeleteMaterialGroup), 9);
  QStringList captions;
  for (const MenuSpec& m : MainMenu()) captions << m.caption;
  EXPECT_EQ(captions, (QStringList{"&Файл", "&Редактор", "&Вид", "&Сервис", "&?"}));
  // The general information command sits on no menu or tool bar.
  for (const auto* items : {&TreePopupItems(), &ToolBarItems(), &MainMenu()[1].items})
    EXPECT_EQ(std::count(items->begin(), items->end(), int(ActionInfo)), 0);
  EXPECT_EQ(std::count(ToolBarItems().begin(), ToolBarItems().end(), int(ViewDropDown)), 1);
}

// What the menus, pop-ups and tool bar are built from: each command once
// per carrier, separators only between entries, a button never blank, and
// every command run by exactly one side (the logic or the window).
TEST(MainCommands, EveryCarrierAndRunComesFromOneRecordPerCommand) {
  // A label for the failure trace and a copy of one item list, so that menus, pop-ups and tool bar
  // rows all pass through the same checks.
  struct Carrier {
    const char* what;
    std::vector<int> items;
  };
  std::vector<Carrier> carriers{{"tree pop-up", TreePopupItems()},
                                {"view drop-down", ViewDropDownItems()},
                                {"document pop-up", DocumentPopupItems()},
                                {"tool bar row 1", ToolBarRows()[0]},
                                {"tool bar row 2", ToolBarRows()[1]}};
  for (const MenuSpec& m : MainMenu()) carriers.push_back({"main menu", m.items});
  for (const Carrier& c : carriers) {
    SCOPED_TRACE(c.what);
    // This has to stop the test, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(c.items.empty());
    EXPECT_NE(c.items.front(), int(Separator));
    EXPECT_NE(c.items.back(), int(Separator));
    for (size_t i = 0; i < c.items.size(); ++i) {
      const int item = c.items[i];
      // A separator may occur many times in one list, only not twice in a row, so it leaves the
      // loop before the once-only count.
      if (item == Separator) {
        EXPECT_NE(c.items[i - 1], int(Separator)) << "two separators at " << i;
        continue;
      }
      // The count stays within one carrier: the same command may well sit on a menu, a pop-up and
      // the tool bar together.
      EXPECT_EQ(std::count(c.items.begin(), c.items.end(), item), 1) << item;
    }
  }
  EXPECT_EQ(DocumentPopupItems(),
            (std::vector<int>{ActionDocMat, ActionDocSort, ActionDocTU, ActionDocProc}));
  for (int c : ToolBarItems()) {
    // Negative items are not indexes into the command table; cast to size_t, one would become a
    // huge index.
    if (c >= 0) {
      EXPECT_FALSE(Commands()[size_t(c)].icon.isEmpty()) << Commands()[size_t(c)].name.toStdString();
    }
  }
  for (const CommandFacts& c : Commands()) {
    // Comparing the two null tests works as an exclusive or: it fails when both handlers are set
    // and also when neither is.
    EXPECT_NE(c.run.logic == nullptr, c.run.window == nullptr) << c.name.toStdString();
    // Only a command whose key is shared may show it without carrying it.
    if (c.keyUse == KeyUse::MenuOnly) {
      EXPECT_EQ(c.key, Commands()[ActionInfo].key) << c.name.toStdString();
    }
  }
}

TEST(MainCommands, EachTreeShowsItsCommandsInReadAndEditingMode) {
  Catalogue o;
  struct Case {
    const char* what;
    bool editing;
    int tree;
    bool focused;
    // The selected object comes first, followed by what it lies under, up to the root. An empty
    // chain means that nothing is selected.
    Chain chain;
    QStringList shown;    // tree commands shown
    QStringList enabled;  // of those, the usable ones
  };
  // No case sets a cut element, so "Paste" appears in shown lists but in no enabled one; the paste
  // test below covers the enabled state. Shown and enabled differ elsewhere too: with nothing
  // selected among the materials, four commands are shown and only NewMaterialGroup is usable.
  const std::vector<Case> cases{
      {"read: material",
       false,
       KindMaterial,
       true,
       {o.material, o.carbon, o.steels},
       {"InformMaterial"},
       {"InformMaterial"}},
      {"read: document", false, KindDocSort, true, {o.gostSort}, {"InformDocum"}, {"InformDocum"}},
      {"read: classification leaf with prototype",
       false,
       KindClassify,
       true,
       {o.leaf, o.node},
       {"InformClassificationLeaf", "SearchProtoType"},
       {"InformClassificationLeaf", "SearchProtoType"}},
      {"edit: material",
       true,
       KindMaterial,
       true,
       {o.material, o.carbon, o.steels},
       {"InformMaterial", "NewMaterialGroup", "NewMaterial", "UpdateMaterial", "DeleteMaterial", "Cut",
        "Paste"},
       {"InformMaterial", "NewMaterialGroup", "NewMaterial", "UpdateMaterial", "DeleteMaterial", "Cut"}},
      {"edit: material group",
       true,
       KindMaterial,
       true,
       {o.carbon, o.steels},
       {"InformMaterialGroup", "NewMaterialGroup", "NewMaterial", "UpdateMaterialGroup",
        "DeleteMaterialGroup", "Cut", "Paste"},
       {"InformMaterialGroup", "NewMaterialGroup", "NewMaterial", "UpdateMaterialGroup",
        "DeleteMaterialGroup", "Cut"}},
      {"edit: sortament under material",
       true,
       KindMaterial,
       true,
       {o.sortament, o.material, o.carbon},
       {"InformSortament", "NewMaterialGroup", "NewMaterial", "UpdateSortament", "Cut", "Paste"},
       {"InformSortament", "NewMaterialGroup", "NewMaterial", "UpdateSortament"}},
      {"edit: nothing selected in materials",
       true,
       KindMaterial,
       true,
       {},
       {"NewMaterialGroup", "NewMaterial", "Cut", "Paste"},
       {"NewMaterialGroup"}},
      {"edit: processing",
       true,
       KindProcessing,
       true,
       {o.processing, o.processingGroup},
       {"InformProcessing", "NewProcessingGroup", "NewProcessing", "UpdateProcessing", "DeleteProcessing",
        "Cut", "Paste"},
       {"InformProcessing", "NewProcessingGroup", "NewProcessing", "UpdateProcessing", "DeleteProcessing",
        "Cut"}},
      {"edit: material under a processing",
       true,
       KindProcessing,
       true,
       {o.material, o.sortament, o.processing, o.processingGroup},
       {"InformMaterial", "NewProcessingGroup", "NewProcessing", "UpdateMaterial", "Cut", "Paste"},
       {"InformMaterial", "NewProcessingGroup", "NewProcessing", "UpdateMaterial"}},
      {"edit: shape group",
       true,
       KindShape,
       true,
       {o.shapeGroup},
       {"InformShapeGroup", "NewShapeGroup", "NewShape", "UpdateShapeGroup", "DeleteShapeGroup", "Cut",
        "Paste"},
       {"InformShapeGroup", "NewShapeGroup", "NewShape", "UpdateShapeGroup", "DeleteShapeGroup", "Cut"}},
      {"edit: sortament standard",
       true,
       KindDocSort,
       true,
       {o.gostSort},
       {"InformDocum", "NewDocum", "NewSortament", "UpdateDocum", "DeleteDocum"},
       {"InformDocum", "NewDocum", "NewSortament", "UpdateDocum", "DeleteDocum"}},
      {"edit: sortament in its standard",
       true,
       KindDocSort,
       true,
       {o.sortament, o.gostSort},
       {"InformSortament", "NewDocum", "NewSortament", "UpdateSortament", "DeleteSortament"},
       {"InformSortament", "NewDocum", "NewSortament", "UpdateSortament", "DeleteSortament"}},
      {"edit: material in a material standard",
       true,
       KindDocMat,
       true,
       {o.material, o.gostMat},
       {"InformMaterial", "NewDocum", "UpdateMaterial"},
       {"InformMaterial", "NewDocum", "UpdateMaterial"}},
      {"edit: classifier without its library",
       true,
       KindClassify,
       true,
       {o.leaf, o.node},
       {"InformClassificationLeaf", "SearchProtoType"},
       {"InformClassificationLeaf", "SearchProtoType"}},
      {"edit: the focus left the tree",
       true,
       KindMaterial,
       false,
       {o.material, o.carbon},
       {"InformMaterial"},
       {}},
      {"edit: the focus left a document tree",
       true,
       KindDocMat,
       false,
       {o.gostMat},
       {"InformDocum", "NewDocum"},
       {}},
  };
  for (const Case& c : cases) {
    // Each case starts from a new context, so only the mode, tree, focus and chain set here differ
    // from the defaults and nothing carries over from the case before.
    CommandContext x;
    x.editing = c.editing;
    x.currentTree = c.tree;
    x.treeFocused = c.focused;
    x.chain = c.chain;
    const CommandStates st = ComputeCommands(x);
    EXPECT_EQ(names(st, false), sorted(c.shown)) << c.what;
    EXPECT_EQ(names(st, true), sorted(c.enabled)) << c.what;
    // A shared key goes only to a shown command; no key is carried twice
    // (the information commands only show F3, which ActionInfo carries).
    QStringList keys;
    for (int k = 0; k < CommandCount; ++k) {
      const CommandState& s = st[size_t(k)];
      if (SharesKey(k) && !s.visible) {
        EXPECT_TRUE(s.key.isEmpty()) << c.what << " " << k;
      }
      // These commands would otherwise add F3 to the list next to ActionInfo and be reported as a
      // clash.
      const bool showsOnly = k >= ActionInformMaterialGroup && k <= ActionInformClassificationLeaf;
      if (s.visible && !s.key.isEmpty() && !showsOnly) keys << s.key;
    }
    // A set drops repeats, so the sizes differ as soon as two shown commands carry one key: Ins
    // twice gives a set of one against a list of two.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
        << c.what << keys.join(',').toStdString();
    // Read mode: no new, change, delete, cut or paste anywhere.
    if (!c.editing) {
      // The range ends before treeCommand's does, and SearchProtoType must stay outside it, since
      // read mode shows that command for a classification leaf. Cut and paste are covered in read
      // mode by the comparison with the shown list.
      for (int k = ActionNewMaterialGroup; k <= ActionDeleteClassificationLeaf; ++k)
        EXPECT_FALSE(st[size_t(k)].visible) << c.what << " " << k;
    }
  }
}

TEST(MainCommands, ServiceCommandsFollowTheModeAndTheClipboard) {
  struct Case {
    bool editing;
    int clipboard;
    bool clipShown, clipEnabled, codifierShown;
  };
  // Visibility follows the mode and the enabled state follows the clipboard count, independently
  // of each other. With three objects on the clipboard in read mode the clipboard command is
  // therefore enabled although hidden.
  for (const Case c : {Case{false, 0, false, false, false}, Case{false, 3, false, true, false},
                       Case{true, 0, true, false, true}, Case{true, 2, true, true, true}}) {
    CommandContext x;
    x.editing = c.editing;
    x.clipboardCount = c.clipboard;
    const CommandStates st = ComputeCommands(x);
    EXPECT_EQ(st[ActionClipBoardInfo].visible, c.clipShown);
    EXPECT_EQ(st[ActionClipBoardInfo].enabled, c.clipEnabled);
    EXPECT_EQ(st[ActionCodification].visible, c.codifierShown);
    EXPECT_EQ(st[ActionCategory].visible, c.codifierShown);
    EXPECT_TRUE(st[ActionEditor].enabled);
    EXPECT_EQ(st[ActionEditor].checked, c.editing);
    // These stay hidden in both modes, whatever the clipboard holds.
    for (int hidden :
         {ActionExport, ActionUser, ActionShowLegacyMat, ActionMakeLegacyStatus, ActionApplyLegacyFilters})
      EXPECT_FALSE(st[size_t(hidden)].visible) << hidden;
    EXPECT_TRUE(st[ActionUserLocal].visible && st[ActionUserLocal].enabled);
    EXPECT_EQ(st[ActionInfo].key, QStringLiteral("F3"));
  }
  CommandContext none;
  none.systemExists = false;
  EXPECT_FALSE(ComputeCommands(none)[ActionSearch].enabled);
  EXPECT_FALSE(ComputeCommands(none)[ActionSetup].enabled);
  // Kind 2 matches the third entry of the document pop-up, counted from zero: Mat 0, Sort 1, TU 2.
  // The check mark is set even while no system exists.
  none.documentKind = 2;
  EXPECT_TRUE(ComputeCommands(none)[ActionDocTU].checked);
  EXPECT_FALSE(ComputeCommands(none)[ActionDocMat].checked);
}

TEST(MainCommands, PasteMovesOnlyIntoAGroupOfTheSameKindAndNotBelowItself) {
  Catalogue o;
  // Has no partOf link, so it is a root group unrelated to steels and carbon, and moving either of
  // them into it cannot form a loop.
  BusinessObject* otherSteels = o.make(u"MaterialGroup");
  struct Case {
    const char* what;
    BusinessObject* target;
    BusinessObject* cut;
    bool allowed;
  };
  // The sub-group case depends on the links made in Catalogue: carbon is part of steels, so
  // putting steels into carbon would make the group its own ancestor.
  const std::vector<Case> cases{
      {"material into another material group", otherSteels, o.material, true},
      {"group into a group beside it", otherSteels, o.carbon, true},
      {"group into its own sub-group", o.carbon, o.steels, false},
      {"onto itself", o.carbon, o.carbon, false},
      {"material into a processing group", o.processingGroup, o.material, false},
      {"into a leaf", o.material, o.processing, false},
      {"nothing cut", o.carbon, nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PasteAllowed(c.target, c.cut), c.allowed) << c.what;
  // In the tree: cut and paste are shown in the group trees in editing mode.
  CommandContext x;
  x.editing = true;
  x.treeFocused = true;
  x.chain = {otherSteels};
  x.cutElement = o.material;
  EXPECT_TRUE(ComputeCommands(x)[ActionPaste].enabled);
  // The selected object, first in the chain, is the paste target. Mode and focus stay on from the
  // check before, so only the rule against moving a group below itself can disable the command
  // here.
  x.chain = {o.carbon, o.steels};
  x.cutElement = o.steels;
  EXPECT_FALSE(ComputeCommands(x)[ActionPaste].enabled);
}

TEST(MainCommands, SelectForAClientFollowsModeHoldersAndAcceptedClasses) {
  Catalogue o;
  struct Case {
    const char* what;
    bool mode;
    int held;
    QStringList accepted;
    Chain chain;
    bool shown, enabled;
  };
  // The command is shown when selection mode is on and at least one object is held. To be enabled
  // it also needs a selected object of an accepted class, where an empty list accepts any class
  // and letter case does not matter. Only the first object of the chain counts: a sortament under
  // a material is refused although its parent would be accepted.
  const std::vector<Case> cases{
      {"no selection mode", false, 1, {}, {o.material}, false, false},
      {"no client holds objects", true, 0, {}, {o.material}, false, false},
      {"any class", true, 1, {}, {o.carbon}, true, true},
      {"nothing selected", true, 1, {}, {}, true, false},
      {"material accepted, material", true, 2, {"material"}, {o.material, o.carbon}, true, true},
      {"material accepted, group", true, 2, {"Material"}, {o.carbon}, true, false},
      {"material accepted, sortament", true, 2, {"Material"}, {o.sortament, o.material}, true, false},
      {"material accepted, document", true, 2, {"Material"}, {o.gostSort}, true, false},
  };
  for (const Case& c : cases) {
    CommandContext x;
    x.selectionMode = c.mode;
    x.automationObjects = c.held;
    x.acceptedClasses = c.accepted;
    x.chain = c.chain;
    const CommandStates st = ComputeCommands(x);
    EXPECT_EQ(st[ActionSelectExt].visible, c.shown) << c.what;
    EXPECT_EQ(st[ActionSelectExt].enabled, c.enabled) << c.what;
  }
}

TEST(MainCommands, SearchContextDocumentClassAndModeTexts) {
  Catalogue o;
  // The search starts from the nearest group above the material, so carbon is returned and not the
  // root group steels. In a document tree the standard takes that place, and in the classifier the
  // node.
  EXPECT_EQ(SearchContext(KindMaterial, {o.material, o.carbon, o.steels}), o.carbon);
  EXPECT_EQ(SearchContext(KindDocSort, {o.sortament, o.gostSort}), o.gostSort);
  EXPECT_EQ(SearchContext(KindClassify, {o.leaf, o.node}), o.node);
  EXPECT_EQ(SearchContext(KindMaterial, {}), nullptr);
  EXPECT_EQ(NearestOf({o.material, o.carbon}, "MaterialGroup"), o.carbon);
  EXPECT_EQ(DocumentClass(KindDocProc), QStringLiteral("Gost_Proc"));
  EXPECT_EQ(ModeText(true), QStringLiteral("Редактирование"));
  EXPECT_EQ(ModeImage(false), 2);
}

}  // namespace
