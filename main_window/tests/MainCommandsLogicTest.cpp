// What the catalogue window's commands do, without widgets, over a copy of
// the sample catalogue: the window stands in by a recording host and the
// other windows by entries of the test. Deletions go through the delete
// confirmation of the object's kind, new documents are made in an open
// level, changes open their level, paste moves the cut element.
#include <QSet>
#include <QStringList>
#include <list>
#include <optional>

#include "catalogue/LegacyDispatcher.h"
#include "catalogue/SavedObject.h"
#include "catalogue/UndoManager.h"
#include "main_window/tests/PanelsFixture.h"
#include "main_window/window/MainCommandsLogic.h"
#include "main_window/window/MainWindowLogic.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace mainwindow;
using bo::BusinessObject;

// The window as the logic sees it: a selection in the current tree, and a
// log of what the logic asked of it.
struct Host : MainCommandsHost {
  int tree = KindMaterial;
  // The selected node comes first and its parents after it, as in {steel, group}. The same chain
  // is returned whatever tree is asked for.
  std::vector<BusinessObject*> chain;
  QString reference;  // the reference of the selection
  QStringList log;
  MainCommandsLogic* logic = nullptr;

  int CurrentTree() const override { return tree; }
  std::vector<BusinessObject*> NodeChain(int) const override { return chain; }
  QString MakeReferenceText(BusinessObject* object) override {
    // A null object stands for the current selection, which a test sets in advance through the
    // field above.
    return object ? catalogue::GetObjectReference(object) : reference;
  }
  bool LocateObject(const catalogue::TSavedObject& r, bool) override {
    // The last object of the reference is the one to be found, so only its class is logged. The
    // reference must hold at least one object.
    log << "locate " + r.Objects.back()->classInfo().name;
    return true;
  }
  bool LocateInTree(int kind, BusinessObject* object) override {
    log << QStringLiteral("tree %1 %2").arg(kind).arg(object->classInfo().name);
    return true;
  }
  void KeepNode(BusinessObject*, const std::function<void()>& edit) override {
    log << "keep node";
    // The edit has to be called here, because the change itself is inside it. Without this call a
    // command would be logged but would do nothing.
    edit();
  }
  void ClearSelection() override { log << "clear selection"; }
  void CollapseTree(int kind) override { log << QStringLiteral("collapse %1").arg(kind); }
  void UpdateCommands() override {}
  void RefreshCommands() override {
    log << "refresh";
    // The refresh also saves. The paste test relies on it when it expects no unsaved objects after
    // the command.
    logic->Save();
  }
};

class MainCommandsLogicTest : public paneltest::CatalogueFixture {
 protected:
  // The host is declared before the logic, so it exists when the logic is built with it. The
  // pointer back can only be set afterwards, and RefreshCommands needs it from the first command
  // on.
  MainCommandsLogicTest() : logic(host, sampleCatalogue.session()) { host.logic = &logic; }
  // The editing mode is shared by the whole program, so it is switched off for the next test.
  ~MainCommandsLogicTest() override { uikit::SetEditingMode(false); }
  void select(int tree, std::vector<BusinessObject*> chain) {
    host.tree = tree;
    host.chain = std::move(chain);
  }
  // The undo manager is shared too, so tests compare with the level they found at their start and
  // not with a fixed number.
  int level() const { return catalogue::GetUndoManager()->Level(); }

  Host host;
  MainCommandsLogic logic;
};

// The check works both ways for every command number: those in the set must be refused and all
// others accepted. A newly added command is expected to run in the logic unless it is put into
// this set.
TEST(MainCommandsRoutes, TheWindowRunsOnlyItsViewCommands) {
  QSet<int> view{ActionSearch,
                 ActionSelectExt,
                 ActionCollapse,
                 ActionEditor,
                 ActionShowToolBar,
                 ActionShowStatusBar,
                 ActionShowProperties,
                 ActionShowParams,
                 ActionViewCO,
                 ActionOnlySE,
                 ActionObjectHelp,
                 ActionSelected,
                 ActionSetup,
                 ActionExit,
                 ActionLegacyPrototypeOnly,
                 ActionLegacyNotPrototypeOnly};
  // Both ranges include their last command and depend on the order of the command numbers, so a
  // command inserted between the two ends joins the set.
  for (int c = ActionInfo; c <= ActionInformClassificationLeaf; ++c) view << c;
  for (int c = ActionDocMat; c <= ActionDocProc; ++c) view << c;
  for (int c = 0; c < CommandCount; ++c)
    EXPECT_EQ(MainCommandsLogic::Runs(c), !view.contains(c)) << Commands()[size_t(c)].name.toStdString();
}

// Each kind goes to its own confirmation, which deletes on consent; a No
// deletes nothing. A deleted document leaves no node selected and keeps the
// cut element; any other deletion forgets it.
TEST_F(MainCommandsLogicTest, DeletionsGoThroughTheConfirmationOfTheirKind) {
  BusinessObject* steel = material(QStringLiteral("Сталь 45"));
  BusinessObject* group = dynamic_cast<TAbsTreeElement*>(steel)->Get_partOf();
  BusinessObject* document =
      find(QStringLiteral("GOST_Mat.allInstances->select(name=varName)"), QStringLiteral("ГОСТ 1050-2013"));
  ASSERT_TRUE(document);
  struct Case {
    int command, tree;
    BusinessObject* object;
    editors::DeleteEntry entry;
    bool cutKept;
  };
  // The last field tells whether the cut element outlives the command. It does so only for the
  // document.
  const Case cases[] = {
      {ActionDeleteMaterial, KindMaterial, steel, editors::kDeleteMaterial, false},
      {ActionDeleteMaterialGroup, KindMaterial, group, editors::kDeleteGroup, false},
      {ActionDeleteDocum, KindDocMat, document, editors::kDeleteGostMat, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name);
    QStringList asked;
    // A list keeps each entry where it was built, which a growing vector would not. All three
    // confirmations are registered in each pass, so a call to the wrong one shows up in asked.
    std::list<uikit::ScopedWindowEntry> entries;
    for (editors::DeleteEntry name :
         {editors::kDeleteMaterial, editors::kDeleteGroup, editors::kDeleteGostMat})
      entries.emplace_back(name, [&asked, name](BusinessObject* o) {
        asked << name.text() + " " + o->classInfo().name;
        // False is the No of the user, so nothing may be deleted in this test.
        return false;
      });
    select(KindMaterial, {steel, group});
    // The cut is made anew in each pass, since two of the three deletions forget it. The log is
    // cleared afterwards, so only the deletion's own requests are compared.
    logic.Run(ActionCut);
    ASSERT_EQ(logic.CutElement(), steel);
    select(c.tree, {c.object});
    host.log.clear();
    logic.Run(c.command);
    EXPECT_EQ(asked, QStringList{c.entry.text() + " " + c.object->classInfo().name});
    EXPECT_FALSE(c.object->isDeleted());
    // The answer was No, and still the cut element is dropped for the material and the group, and
    // the selection is cleared for the document. Both follow from the command, not from the
    // consent.
    EXPECT_EQ(logic.CutElement() != nullptr, c.cutKept);
    EXPECT_EQ(host.log.contains("clear selection"), c.command == ActionDeleteDocum);
    EXPECT_EQ(host.log.last(), "refresh");
  }
}

// The classifier's deletions too, while the command is shown.
TEST_F(MainCommandsLogicTest, ClassifierDeletionsGoThroughTheirConfirmation) {
  auto* node = system().create<TClassificationNode>();
  auto* leaf = system().create<TClassificationLeaf>();
  // The leaf is placed in the node, so the two selections below come from one small tree.
  leaf->setSingle(TClassificationLeaf::kpartOfM, node);
  QStringList asked;
  std::list<uikit::ScopedWindowEntry> entries;
  for (editors::DeleteEntry name : {editors::kDeleteClassificationNode, editors::kDeleteClassificationLeaf})
    entries.emplace_back(name, [&asked, name](BusinessObject*) {
      asked << name.text();
      return false;
    });
  CommandContext x;
  x.currentTree = KindClassify;
  x.treeFocused = true;
  // These flags make the two deletions available to the logic. The editing mode is varied
  // separately in the loop.
  x.legacy.deleteNode = x.legacy.deleteLeaf = true;
  for (bool editing : {false, true}) {
    x.editing = editing;
    for (auto [object, command] : {std::pair<BusinessObject*, int>{leaf, ActionDeleteClassificationLeaf},
                                   std::pair<BusinessObject*, int>{node, ActionDeleteClassificationNode}}) {
      x.chain = {object};
      select(KindClassify, x.chain);
      // Update hands the logic the state on which it decides whether the command may run, so it
      // must come before Run. The same chain goes to the host, where the logic finds the selected
      // object.
      logic.Update(x);
      logic.Run(command);
    }
  }
  // Four runs but two questions: the pass without editing asks nothing. The leaf comes first
  // because it is tried first.
  EXPECT_EQ(asked, (QStringList{editors::kDeleteClassificationLeaf.text(),
                                editors::kDeleteClassificationNode.text()}))
      << "asked only in the editing mode";
  EXPECT_FALSE(leaf->isDeleted());
  EXPECT_FALSE(node->isDeleted());
}

// A new document of the tree's class, named to sort last, in a level the
// editor closes; a cancel takes the tree back to where it was.
TEST_F(MainCommandsLogicTest, NewDocumentIsMadeInAnOpenLevelAndACancelGoesBack) {
  BusinessObject* before =
      find(QStringLiteral("GOST_SORT.allInstances->select(name=varName)"), QStringLiteral("ГОСТ 2590-2006"));
  ASSERT_TRUE(before);
  select(KindDocSort, {before});
  // The host returns this as the reference of the selection, and it is where the logic should go
  // back to after the cancel.
  host.reference = catalogue::GetObjectReference(before);
  const int base = level();
  QString seen;
  uikit::ScopedWindowEntry edit(editors::kEditDocument, [&](int mode, TGOST* document, quintptr) {
    // The values are noted while the editor is open, because the rollback below undoes the new
    // document. The last one is 1 when a level above the starting one is open at that moment.
    seen = QStringLiteral("%1 %2 %3 %4")
               .arg(mode)
               .arg(document->classInfo().name)
               .arg(document->Get_Name())
               .arg(level() > base);
    // A refresh asked for while the editor is open must be refused.
    EXPECT_FALSE(uikit::CommandRefresh());
    // The editor closes the level itself, and its null result tells the logic that the user
    // cancelled. The level is back at its starting value afterwards.
    catalogue::RollbackTransaction();
    return nullptr;
  });
  logic.Run(ActionNewDocum);
  EXPECT_EQ(seen, QStringLiteral("0 GOST_SORT яяяяяяяяяя<Новый документ> 1"));
  EXPECT_EQ(level(), base);
  // The single locate request is for the document selected before, so the tree does not stay on
  // the one that was cancelled.
  EXPECT_EQ(host.log, (QStringList{"locate GOST_SORT", "refresh"}));
}

// Material, processing and shape are changed in a level opened for their
// editor, the sortament in its editor's own; the node is kept.
TEST_F(MainCommandsLogicTest, ChangesOpenTheirLevelButTheSortamentsOwn) {
  const int base = level();
  // The value -2 remains if an editor is never called, so the comparison below would fail then.
  int materialLevel = -2, sortamentLevel = -2;
  uikit::ScopedWindowEntry materialEditor(editors::kEditMaterial, [&](int mode, TMaterial*, quintptr) {
    EXPECT_EQ(mode, 1);
    materialLevel = level();
    return true;
  });
  uikit::ScopedWindowEntry sortamentEditor(editors::kEditSortament, [&](int mode, TSortament*, quintptr) {
    EXPECT_EQ(mode, 1);
    sortamentLevel = level();
  });
  select(KindMaterial, {material(QStringLiteral("Сталь 45"))});
  logic.Run(ActionUpdateMaterial);
  // The sortament is selected in the material tree as well. Its editor must find the level
  // unchanged, because it opens its own.
  select(KindMaterial, {sortament(QStringLiteral("ГОСТ 2590-2006"))});
  logic.Run(ActionUpdateSortament);
  EXPECT_EQ(materialLevel, base + 1);
  EXPECT_EQ(sortamentLevel, base);
  EXPECT_EQ(level(), base) << "the level the editor left open is rolled back";
  EXPECT_EQ(host.log, (QStringList{"keep node", "refresh", "keep node", "refresh"}));
}

// The material moves one step up, from its group to that group's parent. Paste then forgets the
// cut element, so a second paste has nothing to move.
TEST_F(MainCommandsLogicTest, PasteMovesTheCutMaterialIntoTheGroup) {
  auto* steel = material(QStringLiteral("Сталь 45"));
  TAbsTreeNode* former = steel->Get_partOf();
  TAbsTreeNode* target = former->Get_partOf();
  ASSERT_NE(target, nullptr);
  select(KindMaterial, {steel, former});
  logic.Run(ActionCut);
  select(KindMaterial, {target});
  logic.Run(ActionPaste);
  EXPECT_EQ(steel->Get_partOf(), target);
  EXPECT_EQ(logic.CutElement(), nullptr);
  EXPECT_TRUE(system().dirtyObjects().empty()) << "saved after the command";
}

// Information opens the editor of the object's class in mode 2; only the
// catalogue editors take the window back to its tree.
TEST_F(MainCommandsLogicTest, InformationOpensTheEditorOfTheClass) {
  QStringList opened;
  uikit::ScopedWindowEntry materialEditor(editors::kEditMaterial, [&](int mode, TMaterial*, quintptr) {
    opened << QStringLiteral("material %1").arg(mode);
    return true;
  });
  // This entry takes the object first and the mode second, the reverse of the material's editor.
  uikit::ScopedWindowEntry instanceEditor(editors::kEditSortamentEx, [&](TSortamentEx*, int mode, quintptr) {
    opened << QStringLiteral("instance %1").arg(mode);
    return true;
  });
  TSortamentMaterial* l = link(QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2590-2006"));
  EXPECT_TRUE(logic.ShowInformation(material(QStringLiteral("Сталь 45"))));
  // The editor's own answer was true, yet the result is false. It tells whether the window should
  // go back to its tree, not whether an editor was opened. Null and a link open nothing, so the
  // list below has two entries.
  EXPECT_FALSE(logic.ShowInformation(instance(l, QStringLiteral("20"))));
  EXPECT_FALSE(logic.ShowInformation(nullptr));
  EXPECT_FALSE(logic.ShowInformation(l)) << "a link has no editor here";
  EXPECT_EQ(opened, (QStringList{"material 2", "instance 2"}));
}

TEST_F(MainCommandsLogicTest, AMissingWindowIsNotAvailable) {
  // The test only means something while no such window is registered, so that is checked first.
  // Run then throws and does not pass over the command in silence.
  ASSERT_FALSE(uikit::windowOpener().has(editors::kShowPropDefManager));
  EXPECT_THROW(logic.Run(ActionPropDef), NotAvailable);
  EXPECT_EQ(NotAvailableText(ActionPropDef), QStringLiteral("Окно команды \"Свойства...\" пока недоступно."));
}

// Filters changed in the filter window go to the library; the classifier
// tree collapses and every node is read again under the wait window, which
// counts them. Unchanged filters leave the tree alone.
TEST_F(MainCommandsLogicTest, ChangedClassifierFiltersReloadTheTreeUnderTheWaitWindow) {
  std::optional<catalogue::TMaterialsLegacyDataDispatcher> own;
  catalogue::TMaterialsLegacyDataDispatcher* d = catalogue::CurrentLegacyDispatcher();
  // A dispatcher that already exists is used as it is. Otherwise one is made here, and the
  // optional keeps it alive until the end of the test.
  if (!d) d = &own.emplace();
  d->LibraryInfo.CurrentLibrary = QStringLiteral("lib");
  d->LibraryInfo.Add(QStringLiteral("lib")).Filters = {{QStringLiteral("A"), true},
                                                       {QStringLiteral("B"), false}};
  auto* classification = system().create<TClassification>();
  std::vector<TClassificationNode*> nodes;
  for (int i = 0; i < 3; ++i) {
    nodes.push_back(system().create<TClassificationNode>());
    classification->Get_classificationNode().Add(nodes.back());
  }
  // One node is placed under another, so the reload has to go below the first level to reach all
  // three.
  nodes[2]->setSingle(TClassificationNode::kpartOfG, nodes[0]);
  d->CurrentClassification = classification;
  // The wait window's maximum is compared with this count, while its steps come from the nodes
  // actually read.
  const int all = catalogue::CountClassificationNodes(sampleCatalogue.session());
  ASSERT_GE(all, 3);

  bool changed = false;
  QStringList wait;
  // The entry captures the flag by reference, so the loop below changes the answer without
  // registering the entry again.
  uikit::ScopedWindowEntry filters(kShowLegacyFilters,
                                   [&](const catalogue::WindowContext&) { return changed; });
  uikit::ScopedWindowEntry show(kShowWait, [&](const QString& caption, int maximum) {
    wait << QStringLiteral("%1 %2").arg(caption).arg(maximum);
  });
  // All the wait entries write to one list, so the check covers their order too: shown with its
  // maximum, then each step, then hidden.
  uikit::ScopedWindowEntry step(kStepWait, [&](int position) { wait << QString::number(position); });
  uikit::ScopedWindowEntry hide(kHideWait, [&] { wait << QStringLiteral("hide"); });
  select(KindClassify, {nodes[0]});
  for (bool c : {false, true}) {
    SCOPED_TRACE(c);
    changed = c;
    host.log.clear();
    wait.clear();
    logic.Run(ActionApplyLegacyFilters);
    // The filter window was closed without a change, so neither the tree nor the wait window may
    // be touched.
    if (!c) {
      EXPECT_TRUE(host.log.isEmpty());
      EXPECT_TRUE(wait.isEmpty());
      continue;
    }
    // Collapsing is the only request expected, with no refresh after it, unlike the commands
    // tested above.
    EXPECT_EQ(host.log, QStringList{QStringLiteral("collapse %1").arg(KindClassify)});
    EXPECT_EQ(wait, (QStringList{QStringLiteral("Применение фильтров %1").arg(all), "1", "2", "3", "hide"}))
        << "each node read once";
  }
  // The dispatcher may live longer than this test, so it must not keep a pointer to the
  // classification made here.
  d->CurrentClassification = nullptr;
}

}  // namespace
