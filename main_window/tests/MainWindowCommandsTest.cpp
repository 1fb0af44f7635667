// The catalogue window's commands on the offscreen platform over a copy of
// the sample catalogue: menus show only usable commands while the tool bar
// keeps its buttons, the editing mode, keys without ambiguity, the opened
// windows through the window opener, and a command whose window is missing.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/SavedObject.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "main_window/tests/CatalogueWindowFixture.h"
#include "main_window/window/MainWindow.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace mainwindow;

class MainWindowCommands : public testfixture::CatalogueWindowTest {
 protected:
  MainWindowCommands() {
    uikit::SetEditingMode(false);
    w = std::make_unique<TfrmMain>(sampleCatalogue.session());
    testfixture::dropStartWarnings();
    w->show();
  }
  ~MainWindowCommands() override {
    w.reset();
    uikit::SetEditingMode(false);
  }
  bo::BusinessObject* material(const QString& name) {
    bo::ocl::Variables v;
    v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(name));
    const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(),
                                     QStringLiteral("Material.allInstances->select(name=varName)"), &v);
    return e.objects.empty() ? e.object : e.objects.front();
  }
  // Selects the object in its tree, which takes the focus.
  void select(bo::BusinessObject* o) {
    ASSERT_TRUE(w->LocateReference(catalogue::GetObjectReference(o)));
    w->UpdateCommands();
  }
  bool inMenu(int command) { return w->MenuEntry(command)->isVisible(); }

  std::unique_ptr<TfrmMain> w;
};

TEST_F(MainWindowCommands, ReadModeMenusShowOnlyWhatAppliesAndTheToolBarKeepsDisabledButtons) {
  bo::BusinessObject* steel = material("Сталь 45");
  select(steel);
  EXPECT_TRUE(inMenu(ActionInformMaterial));
  EXPECT_FALSE(inMenu(ActionInformMaterialGroup));
  for (int c : {ActionNewMaterial, ActionUpdateMaterial, ActionDeleteMaterial, ActionCut, ActionPaste,
                ActionClipBoardInfo, ActionExport, ActionCodification})
    EXPECT_FALSE(inMenu(c)) << Commands()[size_t(c)].name.toStdString();
  EXPECT_TRUE(w->Command(ActionNewMaterial)->shortcut().isEmpty());
  EXPECT_EQ(w->Command(ActionInfo)->shortcut(), QKeySequence(Qt::Key_F3));
  QStringList menus;
  for (QAction* a : w->menuBar()->actions())
    if (a->isVisible()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&Файл", "&Редактор", "&Вид", "&Сервис", "&?"}));
  // "Выбрать" is for automation clients only.
  EXPECT_FALSE(inMenu(ActionSelectExt));

  // The focus leaves the tree: the tree commands are disabled, the menus
  // lose them, the tool bar shows the button disabled.
  w->findChild<QWidget*>("edCurrentObject")->setFocus();
  w->UpdateCommands();
  QCoreApplication::processEvents();  // the tool bar lays its buttons out
  EXPECT_FALSE(inMenu(ActionInformMaterial));
  QWidget* button = w->CommandButton(ActionInformMaterial);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isHidden());
  EXPECT_FALSE(button->isEnabled());
}

// The "Редактор" menu opened as a user opens it, by a click on the menu bar
// or by its letter with Alt, lists the selected material's commands in both
// modes: opening a menu moves the focus off the tree, which must not count.
TEST_F(MainWindowCommands, EditorMenuOpenedByTheUserListsTheSelectedMaterialsCommands) {
  struct Case {
    const char* name;
    bool editing;
    enum { Click, Letter, Arrows } way;
    std::vector<int> shown;
  };
  const std::vector<int> read{ActionInsertToSelected, ActionInformMaterial};
  const std::vector<int> editing{ActionInsertToSelected,
                                 ActionInformMaterial,
                                 ActionNewMaterialGroup,
                                 ActionNewMaterial,
                                 ActionUpdateMaterial,
                                 ActionDeleteMaterial,
                                 ActionCut};
  const Case cases[] = {
      {"read mode, click", false, Case::Click, read},
      {"read mode, Alt and the letter", false, Case::Letter, read},
      {"read mode, Alt and the arrows", false, Case::Arrows, read},
      {"editing mode, click", true, Case::Click, editing},
      {"editing mode, Alt and the letter", true, Case::Letter, editing},
  };
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QMenu* menu = w->menuBar()->findChild<QMenu*>(QStringLiteral("miEditor"));
  ASSERT_NE(menu, nullptr);
  bo::BusinessObject* steel = material("Сталь 45");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (uikit::EditingMode() != c.editing) w->Command(ActionEditor)->trigger();
    select(steel);
    ASSERT_TRUE(w->Tree(KindMaterial)->hasFocus());
    QWidget* tree = w->Tree(KindMaterial);
    if (c.way == Case::Click) {
      QTest::mouseClick(w->menuBar(), Qt::LeftButton, {},
                        w->menuBar()->actionGeometry(menu->menuAction()).center());
    } else if (c.way == Case::Letter) {
      QTest::sendKeyEvent(QTest::Click, tree, Qt::Key(0x0420), QStringLiteral("р"), Qt::AltModifier);
    } else {
      // Alt alone puts the menu bar on "Файл"; right to "Редактор", down opens it.
      QTest::keyClick(tree, Qt::Key_Alt);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w->menuBar()->hasFocus(); }));
      QTest::keyClick(w->menuBar(), Qt::Key_Right);
      QTest::keyClick(w->menuBar(), Qt::Key_Down);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QStringList usable;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible() && a->isEnabled()) usable << a->objectName();
    QStringList expected;
    for (int command : c.shown) expected << w->MenuEntry(command)->objectName();
    EXPECT_EQ(usable.join(' ').toStdString(), expected.join(' ').toStdString());
    menu->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
  }
}

TEST_F(MainWindowCommands, EditingModeShowsTheTreesCommandsWithTheirKeys) {
  bo::BusinessObject* steel = material("Сталь 45");
  select(steel);
  w->Command(ActionEditor)->trigger();
  EXPECT_TRUE(uikit::EditingMode());
  EXPECT_EQ(w->Status()->panelText(1), QStringLiteral("Редактирование"));
  w->Tree(KindMaterial)->setFocus();
  w->UpdateCommands();
  for (int c :
       {ActionNewMaterialGroup, ActionNewMaterial, ActionUpdateMaterial, ActionDeleteMaterial, ActionCut})
    EXPECT_TRUE(inMenu(c)) << Commands()[size_t(c)].name.toStdString();
  for (int c : {ActionNewProcessing, ActionUpdateMaterialGroup, ActionPaste, ActionNewDocum})
    EXPECT_FALSE(inMenu(c)) << Commands()[size_t(c)].name.toStdString();
  EXPECT_EQ(w->Command(ActionNewMaterial)->shortcut(), QKeySequence(Qt::Key_Insert));
  EXPECT_EQ(w->Command(ActionDeleteMaterial)->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_TRUE(w->Command(ActionNewProcessing)->shortcut().isEmpty());
  EXPECT_TRUE(w->MenuEntry(ActionNewMaterial)->text().endsWith(QStringLiteral("\tIns")));
  // Every key carried by a shown command is carried once.
  QStringList keys;
  for (QAction* a : w->actions())
    if (a->isVisible() && !a->shortcut().isEmpty()) keys << a->shortcut().toString();
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << keys.join(' ').toStdString();

  w->Command(ActionEditor)->trigger();
  EXPECT_FALSE(uikit::EditingMode());
  EXPECT_EQ(w->Status()->panelText(1), QStringLiteral("Чтение"));
}

TEST_F(MainWindowCommands, CommandsOpenTheirWindowsThroughTheOpener) {
  bo::BusinessObject* steel = material("Сталь 45");
  select(steel);
  QStringList calls;
  uikit::ScopedWindowEntry info(editors::kEditMaterial, [&](int mode, TMaterial* m, quintptr) {
    calls << QStringLiteral("EditMaterial %1 %2").arg(mode).arg(m->Get_Name());
    EXPECT_FALSE(uikit::CommandRefresh()) << "refresh suspended around the editor";
    return true;
  });
  uikit::ScopedWindowEntry search(
      kShowSearch, [&](const catalogue::Session&, QWidget*, bo::BusinessObject* context) {
        calls << QStringLiteral("ShowSearch %1").arg(context ? context->classInfo().name : "-");
      });
  w->Command(ActionInfo)->trigger();
  w->Command(ActionSearch)->trigger();
  EXPECT_EQ(calls, (QStringList{"EditMaterial 2 Сталь 45", "ShowSearch MaterialGroup"}));
  EXPECT_TRUE(uikit::CommandRefresh());

  // A new material in editing mode goes into the group above the selection.
  w->Command(ActionEditor)->trigger();
  w->Tree(KindMaterial)->setFocus();
  w->UpdateCommands();
  ASSERT_TRUE(w->Command(ActionNewMaterial)->isEnabled());
  calls.clear();
  uikit::ScopedWindowEntry add(editors::kAddMaterial,
                               [&](const catalogue::Session&, TAbsTreeNode* group, quintptr) {
                                 calls << QStringLiteral("AddMaterial %1").arg(group->Get_Name());
                                 return nullptr;
                               });
  w->Command(ActionNewMaterial)->trigger();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0],
            QStringLiteral("AddMaterial ") + dynamic_cast<TAbsTreeElement*>(steel)->Get_partOf()->Get_Name());

  // A window that is not in this program says so.
  EXPECT_FALSE(uikit::windowOpener().has(editors::kShowPropDefManager));
  w->Command(ActionPropDef)->trigger();
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_TRUE(ui.boxes()[0].text.contains(QStringLiteral("\"Свойства...\" пока недоступно")))
      << ui.boxes()[0].text.toStdString();
}

// The keys each action carries and its menu entry shows: an own key (and
// its second) always, a shared one only while shown, F3 of the information
// commands only on their menu entry.
TEST_F(MainWindowCommands, EachActionCarriesItsKeysAndItsMenuEntryShowsThem) {
  struct Case {
    const char* what;
    int command;
    QStringList carried;  // the action's keys
    QString shown;        // after the tab of the menu entry ("" none)
  };
  const auto check = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      QStringList carried;
      for (const QKeySequence& k : w->Command(c.command)->shortcuts()) carried << k.toString();
      EXPECT_EQ(carried, c.carried);
      const QString text = w->MenuEntry(c.command)->text();
      EXPECT_EQ(text.section(QLatin1Char('\t'), 1), c.shown) << text.toStdString();
    }
  };
  select(material("Сталь 45"));
  check({{"read: general information", ActionInfo, {"F3"}, "F3"},
         {"read: material information", ActionInformMaterial, {}, "F3"},
         {"read: group information hidden", ActionInformMaterialGroup, {}, ""},
         {"read: choose", ActionSelectExt, {"Ctrl+Return", "Ctrl+Enter"}, "Ctrl+Return"},
         {"read: search", ActionSearch, {"Ctrl+F"}, "Ctrl+F"},
         {"read: new material hidden", ActionNewMaterial, {}, ""},
         {"read: no key", ActionCodification2, {}, ""}});
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), QStringLiteral("GOST_Mat.allInstances"));
  ASSERT_FALSE(e.objects.empty());
  select(e.objects.front());
  w->Command(ActionEditor)->trigger();
  w->Tree(KindDocMat)->setFocus();
  w->UpdateCommands();
  check({{"edit: new document", ActionNewDocum, {"Ins", "Alt+Ins"}, "Ins"},
         {"edit: delete document", ActionDeleteDocum, {"Del"}, "Del"},
         {"edit: new material hidden", ActionNewMaterial, {}, ""},
         {"edit: document information", ActionInformDocum, {}, "F3"}});
}

// In a document tree in editing mode Ins and Alt+Ins both make a new
// document of the tree's kind.
TEST_F(MainWindowCommands, InsAndAltInsMakeANewDocumentInADocumentTree) {
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(), QStringLiteral("GOST_Mat.allInstances"));
  ASSERT_FALSE(e.objects.empty());
  select(e.objects.front());
  w->Command(ActionEditor)->trigger();
  QTreeView* tree = w->Tree(KindDocMat);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  tree->setFocus();
  w->UpdateCommands();
  ASSERT_TRUE(w->Command(ActionNewDocum)->isEnabled());
  QStringList calls;
  uikit::ScopedWindowEntry edit(editors::kEditDocument, [&](int mode, TGOST* document, quintptr) -> TGOST* {
    calls << QStringLiteral("%1 %2").arg(mode).arg(document->classInfo().name);
    return nullptr;
  });
  struct Case {
    const char* what;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c : {Case{"Ins", {}}, Case{"Alt+Ins", Qt::AltModifier}}) {
    SCOPED_TRACE(c.what);
    calls.clear();
    QTest::keyClick(tree, Qt::Key_Insert, c.modifiers);
    EXPECT_EQ(calls, QStringList{"0 GOST_Mat"});
  }
}

TEST_F(MainWindowCommands, CutAndPasteMoveAMaterialIntoAnotherGroup) {
  bo::BusinessObject* steel = material("Сталь 45");
  auto* element = dynamic_cast<TAbsTreeElement*>(steel);
  ASSERT_NE(element, nullptr);
  TAbsTreeNode* former = element->Get_partOf();
  w->Command(ActionEditor)->trigger();
  select(steel);
  w->Command(ActionCut)->trigger();
  // Another material group: the parent of the former one or a root.
  TAbsTreeNode* target = former->Get_partOf();
  ASSERT_NE(target, nullptr);
  select(target);
  ASSERT_TRUE(w->Command(ActionPaste)->isEnabled());
  w->Command(ActionPaste)->trigger();
  EXPECT_EQ(element->Get_partOf(), target);
  EXPECT_FALSE(w->Command(ActionPaste)->isEnabled()) << "the cut element is forgotten";
}

TEST_F(MainWindowCommands, ApplicabilitySwitchSetsTheDisplayModeAndTheViewCommandsToggle) {
  EXPECT_FALSE(model::ApplicabilityDisplayMode());
  w->Command(ActionOnlySE)->trigger();
  EXPECT_TRUE(model::ApplicabilityDisplayMode());
  EXPECT_TRUE(w->Command(ActionOnlySE)->isChecked());
  w->Command(ActionOnlySE)->trigger();
  EXPECT_FALSE(model::ApplicabilityDisplayMode());
  const bool shown = !w->findChild<QWidget*>("pnCurrentObject")->isHidden();
  w->Command(ActionViewCO)->trigger();
  EXPECT_EQ(w->findChild<QWidget*>("pnCurrentObject")->isHidden(), shown);
  EXPECT_EQ(w->Command(ActionViewCO)->isChecked(), !shown);
}

// The focus going from a tree to a panel leaves every tool-bar button where
// it was; the tree's own commands stay there, disabled.
TEST_F(MainWindowCommands, ToolBarButtonsStayInPlaceWhenTheFocusGoesToAPanel) {
  w->Command(ActionEditor)->trigger();
  ASSERT_TRUE(uikit::EditingMode());
  select(material("Сталь 45"));
  const auto places = [&] {
    QCoreApplication::processEvents();
    QMap<QString, QRect> out;
    for (QToolBar* bar : w->CommandBars())
      for (QAction* a : bar->actions())
        if (QWidget* button = bar->widgetForAction(a); button && button->isVisible())
          out.insert(a->objectName(), button->geometry());
    return out;
  };
  const QMap<QString, QRect> inTree = places();
  ASSERT_TRUE(w->Command(ActionUpdateMaterial)->isEnabled());
  auto* grid = w->findChild<QWidget*>(QStringLiteral("bgProperties"));
  ASSERT_NE(grid, nullptr);
  QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(5, 5));
  grid->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  w->UpdateCommands();
  EXPECT_EQ(places(), inTree);
  EXPECT_FALSE(w->Command(ActionUpdateMaterial)->isEnabled()) << "usable only from its tree";
  EXPECT_FALSE(w->MenuEntry(ActionUpdateMaterial)->isVisible()) << "the menus show only usable commands";
  w->Command(ActionEditor)->trigger();
}

// At 1024 pixels no command falls off the tool bar: in the states a user
// reaches, and with every command of the tool bar shown at once, each row
// keeps all its buttons inside it and needs no extension menu.
TEST_F(MainWindowCommands, ToolBarKeepsEveryCommandAt1024Pixels) {
  w->resize(1024, 700);
  ASSERT_EQ(w->CommandBars().size(), 2u) << "the tool bar has two rows";
  auto expectAllFit = [&] {
    QCoreApplication::processEvents();  // the rows lay their buttons out
    int buttons = 0;
    for (QToolBar* bar : w->CommandBars()) {
      SCOPED_TRACE(bar->objectName().toStdString());
      EXPECT_LE(bar->width(), 1024);
      auto* extension = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
      EXPECT_TRUE(!extension || extension->isHidden()) << "commands fell into the extension menu";
      for (QAction* a : bar->actions()) {
        if (!a->isVisible()) continue;
        QWidget* button = bar->widgetForAction(a);
        EXPECT_TRUE(button && button->isVisible() && bar->rect().contains(button->geometry()))
            << a->objectName().toStdString();
        ++buttons;
      }
    }
    return buttons;
  };
  select(material("Сталь 45"));
  const int readMode = expectAllFit();
  EXPECT_GT(readMode, 5);
  w->Command(ActionEditor)->trigger();
  select(material("Сталь 45"));
  EXPECT_GT(expectAllFit(), readMode) << "editing mode adds its commands";
  // The worst case: every command of the tool bar shown.
  for (int c : ToolBarItems())
    if (c >= 0 && c < CommandCount) w->Command(c)->setVisible(true);
  // (the "Вид" drop-down among them)
  EXPECT_EQ(expectAllFit(), int(ToolBarItems().size()));
}

}  // namespace
