// The favourites: stored form, damaged values, the duplicate question, the
// picker's rule, and the window on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "catalogue/SavedObject.h"
#include "catalogue/Session.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "main_window/favourites/FavouritesLogic.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/Visibility.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

using namespace mainwindow;

namespace {

// Each test gets its own object system and a registry read from a config file in a temporary home.
// The home is declared first among the members, so it is destroyed last, after the registry and
// the objects that may still use it.
class Favourites : public ::testing::Test {
 protected:
  void SetUp() override {
    model::Install();
    // The model services are shared by the whole test program, so they are copied aside before
    // being replaced by empty ones, and TearDown puts the copy back.
    kept_ = model::modelServices();
    model::modelServices() = model::ModelServices();
    sys = std::make_unique<bo::ObjectSystem>(BusinessClasses_model());
    registry.LoadFromFile(configPath());
    core::ClearDeferredMessages();
    // A user who sees every object.
    auto* user = sys->create<TAdmUser>();
    user->Set_EnabledPublicCategories(true);
    model::SetCurrentUser(user);
    steel = material("Сталь 45");
    brass = material("Латунь Л63");
  }
  void TearDown() override {
    core::SelectableClasses().clear();
    // The user belongs to sys, so the global pointer to it is cleared before sys is destroyed. The
    // class registration goes only after the last object of those classes is gone.
    model::SetCurrentUser(nullptr);
    sys.reset();
    UnregisterBusinessClasses();
    // The shared sample catalogue's, for the tests after this one.
    model::modelServices() = kept_;
  }
  QString configPath() const { return home.file("config.xml"); }
  TMaterial* material(const QString& name) {
    auto* m = sys->create<TMaterial>();
    m->Set_Name(name);
    return m;
  }
  // Each call builds a new logic over the same registry and object system, so a second one loads
  // what the first one saved. The picker test depends on this.
  std::unique_ptr<FavouritesLogic> logic(FavouritesLogic::Use use = FavouritesLogic::Use::Beside) {
    return std::make_unique<FavouritesLogic>(catalogue::ProgramContext(), registry, *sys, use);
  }
  // A reference as the main window makes it.
  catalogue::TSavedObject ref(bo::BusinessObject* o) {
    // The object is turned into reference text and read back from it, so the tests use a reference
    // that has been through its text form.
    return catalogue::TSavedObject::CreateFromText(*sys, catalogue::GetObjectReference(o));
  }
  // The tree as lines "depth caption [location]".
  static QStringList outline(const FavouriteTree& tree) {
    QStringList lines;
    for (FavouriteNode* n : tree.all()) {
      int depth = 0;
      // Depth is counted by walking the parent pointers, so a wrong parent link shows up as a
      // wrong number of dots. A reference two folders down reads "..Латунь Л63 @" and its
      // reference text; a folder has no "@" part.
      for (FavouriteNode* p = n->parent; p; p = p->parent) ++depth;
      lines << QString(depth, '.') + n->caption + (n->isFolder() ? "" : " @" + n->saved.GetReference());
    }
    return lines;
  }
  void storeText(const QString& text) {
    registry.OpenKey(kFavouritesKey, true);
    registry.WriteString("treeview", text);
    registry.SaveToFile();
  }
  // Opens the key itself, so the answer does not depend on which key the logic left open. It reads
  // the registry in memory, not the file.
  QString storedText() {
    registry.OpenKey(kFavouritesKey, true);
    return registry.ReadString("treeview", false, {});
  }

  testkit::TempHome home;
  core::TBORegistry registry;
  std::unique_ptr<bo::ObjectSystem> sys;
  model::ModelServices kept_;
  TMaterial* steel = nullptr;
  TMaterial* brass = nullptr;
  uikit::AnsweringUiService boxes;
};

}  // namespace

// With no stored value the logic makes one folder with the default name and takes it as the
// current folder, so a reference can be added straight away.
TEST_F(Favourites, FirstStartHasOneFolderAndCreatesTheKey) {
  auto l = logic();
  l->LoadOnce();
  EXPECT_EQ(outline(l->Tree()), QStringList{kNewFavouritesFolder});
  EXPECT_TRUE(registry.FindKey(kFavouritesKey));
  EXPECT_EQ(l->CurrentFolder(), l->Tree().nodes.front().get());
}

TEST_F(Favourites, SavedTreeLoadsWithNamesReferencesNestingAndOrder) {
  {
    auto l = logic();
    l->LoadOnce();
    FavouriteNode* top = l->Tree().nodes.front().get();
    l->RenameFolder(top, "Стали", false);
    l->AddReference(ref(steel));
    l->Select(top);
    // The second argument decides the place: false nests the folder under the selected one, true
    // puts it at the top level, as with "Алюминий" below, which is made while inner is selected.
    FavouriteNode* inner = l->NewFolder("Б & <вложенная>", false);
    l->Select(inner);
    l->AddReference(ref(brass));
    l->NewFolder("Алюминий \"АД\"", true);
    l->SaveIfModified();
    EXPECT_FALSE(l->Changed());
  }
  // The order is not that of insertion: "Алюминий" was made last and comes first, and inside
  // "Стали" the folder stands before the steel that was added earlier.
  const QStringList expected = {
      "Алюминий \"АД\"",
      "Стали",
      ".Б & <вложенная>",
      "..Латунь Л63 @" + catalogue::GetObjectReference(brass),
      ".Сталь 45 @" + catalogue::GetObjectReference(steel),
  };
  // A second registry reads the file from disk, so the test fails if the save only reached the
  // first registry's memory.
  core::TBORegistry reread;
  reread.LoadFromFile(configPath());
  FavouritesLogic again(catalogue::ProgramContext(), reread, *sys);
  again.LoadOnce();
  EXPECT_EQ(outline(again.Tree()), expected);

  // The stored form: "root", nested "node", "name" or "location", nothing else.
  FavouriteTree one;
  auto folder = std::make_unique<FavouriteNode>(catalogue::TSavedObject::CreateFolder(0));
  folder->caption = "Папка";
  auto leaf = std::make_unique<FavouriteNode>(ref(steel));
  leaf->caption = "Сталь 45";
  // The parent pointer has to be set by hand when a tree is built without the logic. Moving the
  // unique_ptr into the tree later does not change the folder's address, so the pointer stays
  // valid.
  leaf->parent = folder.get();
  folder->children.push_back(std::move(leaf));
  one.nodes.push_back(std::move(folder));
  // The leaf has a caption, yet only its location is written. A folder is stored by its name alone
  // and a reference by its location alone.
  EXPECT_EQ(TreeToXml(one), "<root><node name=\"Папка\"><node location=\"0^Material:" +
                                steel->Get_ObjectID() + "\"/></node></root>");
}

// Three kinds of damage: XML cut short, a wrong root element, and sound XML with one reference of
// an unknown class. In the third case both folders are still shown, but the value counts as
// damaged and is kept aside too.
TEST_F(Favourites, DamagedValueIsKeptAsideByteForByteBeforeTheNextSave) {
  const QString goodSteel = catalogue::GetObjectReference(steel);
  const struct {
    QString text;
    QStringList readable;  // what the tree shows of it
  } cases[] = {
      {"<root><node name=\"Мои\"><node location=\"" + goodSteel + "\"/>", {}},  // cut short
      {"<favourites><node name=\"Мои\"/></favourites>", {}},
      {"<root><node name=\"Мои\"/><node location=\"0^NoSuchClass:1\"/><node name=\"Ещё\"/></root>",
       {"Ещё", "Мои"}},
  };
  for (const auto& c : cases) {
    storeText(c.text);
    auto l = logic();
    l->LoadOnce();
    QStringList folders;
    for (FavouriteNode* n : l->Tree().all()) folders << n->caption;
    if (c.readable.isEmpty())
      EXPECT_EQ(folders, QStringList{kNewFavouritesFolder}) << c.text.toStdString();
    else
      EXPECT_EQ(folders, c.readable) << c.text.toStdString();
    // Nothing changed: nothing written.
    l->SaveIfModified();
    EXPECT_EQ(storedText(), c.text);
    // The first real change makes the next save replace the stored text, so the old text must be
    // in the kept file by then, compared below as raw bytes.
    l->AddReference(ref(brass));
    l->SaveIfModified();
    ASSERT_FALSE(l->KeptCopy().isEmpty()) << c.text.toStdString();
    QFile kept(l->KeptCopy());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), c.text.toUtf8());
    EXPECT_TRUE(storedText().contains(catalogue::GetObjectReference(brass)));
    // Removed so that the next case cannot pass on the copy left by this one.
    QFile::remove(l->KeptCopy());
  }
}

TEST_F(Favourites, OnlyReferencesThatResolveToNothingAreRemovedOnRefresh) {
  auto l = logic();
  l->LoadOnce();
  l->AddReference(ref(steel));
  l->AddReference(ref(brass));
  // A reference that cannot be read now (here: a class this build lacks)
  // is not known to be gone, so it stays.
  catalogue::TSavedObject unreadable = ref(steel);
  // Without the resolved objects only the text is left to go by, and its class is not known here.
  unreadable.Objects.clear();
  unreadable.Reference = "0^RetiredClass:V1";
  // The caption is given by hand so that the row can be recognised in the final list. Brass is the
  // one entry expected to go, because its object was deleted.
  l->InsertReference(l->CurrentFolder(), unreadable)->caption = "Старая ссылка";
  brass->Delete();
  l->RefreshNodes();
  QStringList captions;
  for (FavouriteNode* n : l->Tree().all()) captions << n->caption;
  EXPECT_EQ(captions, (QStringList{kNewFavouritesFolder, "Сталь 45", "Старая ссылка"}));
}

TEST_F(Favourites, DuplicateQuestionOnlyWithinOneFolder) {
  auto l = logic();
  l->LoadOnce();
  FavouriteNode* first = l->CurrentFolder();
  ASSERT_NE(l->AddReference(ref(steel)), nullptr);
  EXPECT_TRUE(boxes.boxes().isEmpty());
  l->Select(first);
  // The answer has to be set before the call, since the box is answered while AddReference is
  // still running. No returns null and adds nothing; Yes adds a second node for the same object,
  // hence two children.
  boxes.answer(uikit::AnswerNo);
  EXPECT_EQ(l->AddReference(ref(steel)), nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].text, "Внимание !\nОбъект уже включен в данный раздел\nДублировать ?");
  boxes.answer(uikit::AnswerYes);
  EXPECT_NE(l->AddReference(ref(steel)), nullptr);
  EXPECT_EQ(first->children.size(), 2u);
  // Another folder: not asked.
  boxes.clear();
  l->Select(l->NewFolder("Другая", true));
  EXPECT_NE(l->AddReference(ref(steel)), nullptr);
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(Favourites, ATopLevelReferenceSendsNewReferencesToTheTopLevel) {
  auto l = logic();
  l->LoadOnce();
  FavouriteNode* node = l->AddReference(ref(steel));
  // A null target means the top level. In the same way a null CurrentFolder further down is a
  // valid place for new references, not a failure.
  ASSERT_TRUE(l->MoveNode(node, nullptr));
  EXPECT_TRUE(node->isTopLevel());
  l->Select(node);
  EXPECT_EQ(l->CurrentFolder(), nullptr);
  FavouriteNode* added = l->AddReference(ref(brass));
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->isTopLevel());
  // A folder dropped on a top-level reference goes to the top level too.
  FavouriteNode* folder = l->Tree().nodes.front().get();
  l->Select(folder);
  FavouriteNode* inner = l->NewFolder("Внутри", false);
  EXPECT_EQ(inner->parent, folder);
  EXPECT_TRUE(l->MoveNode(inner, added));
  EXPECT_TRUE(inner->isTopLevel());
  EXPECT_FALSE(l->MoveNode(folder, folder));  // not into itself
  // A reference dropped from another window on a top-level reference joins
  // the top level, asking first when that level holds the object already.
  EXPECT_EQ(l->DropReference(catalogue::GetObjectReference(steel), added), nullptr);  // safe answer: No
  ASSERT_EQ(boxes.boxes().size(), 1);
  // No question comes here: the steel was moved out of this folder at the start, so the folder no
  // longer holds it. An unanswered question would have given null, as it did on the line for the
  // top level.
  FavouriteNode* dropped = l->DropReference(catalogue::GetObjectReference(steel), folder);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->parent, folder);
}

TEST_F(Favourites, ExcludingAsksWithTheCounts) {
  auto l = logic();
  l->LoadOnce();
  FavouriteNode* a = l->AddReference(ref(steel));
  FavouriteNode* b = l->AddReference(ref(brass));
  boxes.answer(uikit::AnswerYes);
  // Two references and no folder give "групп (0), объектов (2)". A single reference gets the
  // shorter question checked below.
  EXPECT_TRUE(l->Exclude({a, b}));
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].text,
            "Внимание !\n\nИз избранного будут исключены:\nгрупп (0), объектов (2)\n\nИсключить ?");
  FavouriteNode* c = l->AddReference(ref(steel));
  // No answer was set, so the box gives its default No and c stays in the tree, where the count
  // below can still use it.
  EXPECT_FALSE(l->Exclude({c}));  // safe answer: No
  EXPECT_EQ(boxes.boxes()[1].text, "Исключить объект из избранного ?");
  int folders = 0, objects = 0;
  FavouriteNode* top = l->Tree().nodes.front().get();
  FavouritesLogic::CountSelection({top, c}, folders, objects);
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(objects, 1);
}

TEST_F(Favourites, PickerRefusesAClassTheRequestDoesNotAllow) {
  auto* shape = sys->create<TShape>();
  shape->Set_Name("Круг");
  {
    // This logic saves both references to the registry, and the picker made afterwards loads them
    // from there.
    auto l = logic();
    l->LoadOnce();
    l->AddReference(ref(steel));
    l->AddReference(ref(shape));
    l->SaveIfModified();
  }
  auto picker = logic(FavouritesLogic::Use::Picker);
  picker->LoadOnce();
  // Classes are listed by their model name, "Shape" for TShape. The select command stays visible
  // for both references but is enabled only for the shape, while the commands that change or
  // locate entries are off in a picker.
  core::SelectableClasses() = QStringList{"Shape"};
  for (FavouriteNode* n : picker->Tree().all()) {
    if (n->isFolder()) continue;
    picker->Select(n);
    const auto s = picker->Commands(false, true);
    EXPECT_TRUE(s.selectVisible);
    EXPECT_EQ(s.select, n->saved.GetObject() == shape) << n->caption.toStdString();
    EXPECT_FALSE(s.locate || s.newGroup || s.rename || s.exclude || s.copy);
  }
  // An empty list sets no limit on the class, so the first reference can now be selected.
  core::SelectableClasses().clear();
  picker->Select(picker->Tree().nodes.front()->children.front().get());
  EXPECT_TRUE(picker->Commands(false, true).select);
  // The picker never writes.
  const QString before = storedText();
  // The picker's own tree may change, but its save must leave the stored text as it was.
  picker->AddReference(ref(brass));
  picker->SaveIfModified();
  EXPECT_EQ(storedText(), before);
}

TEST_F(Favourites, WindowShowsTheTreeAndAddsAFolder) {
  FavouritesWindow window(logic());
  // The hook stands in for the folder dialog and answers through its reference parameters. Since
  // root is left true, the new folder lands at the top level and the item count goes from one to
  // two.
  window.editFolder = [](int mode, QString& name, bool& root) {
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(name, kNewFavouritesFolder);
    EXPECT_TRUE(root);
    name = "Прутки";
    return true;
  };
  window.resize(300, 300);
  window.show();
  auto* tree = window.findChild<QTreeWidget*>("tvSelected");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), kNewFavouritesFolder);
  auto* exclude = window.findChild<QAction*>("ActionDeleteFromSelected");
  EXPECT_FALSE(exclude->isEnabled());  // a folder
  window.findChild<QAction*>("ActionNewGroup")->trigger();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->currentItem()->text(0), "Прутки");
  EXPECT_TRUE(window.findChild<QAction*>("ActionUpdate")->isEnabled());
  // Written at once: nothing waits for the window to close.
  EXPECT_FALSE(window.logic().Changed());
  EXPECT_TRUE(storedText().contains("Прутки")) << storedText().toStdString();
}

// The limits are tested on both sides: 1 and 255 characters pass, 0 and 256 do not. Three blanks
// are refused although their length is in range, so a name needs something besides blanks.
TEST(FavouritesFolder, OkNeedsOneTo255Characters) {
  const struct {
    QString name;
    bool ok;
  } cases[] = {
      {"", false}, {"   ", false}, {"a", true}, {QString(255, 'x'), true}, {QString(256, 'x'), false}};
  for (const auto& c : cases) EXPECT_EQ(FavouritesLogic::FolderNameOk(c.name), c.ok) << c.name.size();
}
