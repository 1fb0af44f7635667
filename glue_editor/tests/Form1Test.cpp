// The main window as a user reaches it, on the fixture catalogue: clicks on
// trees and the mode panel, the chooser, the window-size file.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "glue_editor/Form1.h"
#include "glue_logic/QuilletIni.h"
#include "glue_logic/tests/GlueFixture.h"
#include "platform/testkit/TestDatabases.h"
#include "platform/ui/MessageBox.h"

namespace gluetest {
namespace {

// Searches every level of the tree, collapsed branches included, for an exact match on the first
// column. The first hit wins, so a name used twice is ambiguous here, and a name not in the tree
// gives null.
QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& name) {
  const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

// The tests drive a real window over a real temporary database. Members are destroyed in reverse
// order of declaration, so the window goes before the logic it refers to, the logic before the
// store, and the store before the file. Keep that order when adding members.
class Form1 : public ::testing::Test {
 protected:
  // Only the data and the logic are built here. Opening the window is left to each test, so that a
  // test can first add rows, a trigger or an ini file that the window must meet at its start.
  void SetUp() override {
    ids = makeCatalogue(file.db(), cat);
    store = std::make_unique<glue::GlueStore>(file.db());
    logic = std::make_unique<glue::Form1Logic>(*store);
  }
  // Waits until the window is exposed, because the clicks that follow need item rectangles from a
  // finished layout. A failed ASSERT leaves only this helper; the calling test goes on.
  void open() {
    window = std::make_unique<glue::TForm1>(*logic, automation::IPellundProvider(), QString());
    window->Start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Clicks the node in the tree, opening its parents first.
  void click(int which, const QString& name) {
    QTreeWidget* tree = window->tree(which);
    QTreeWidgetItem* item = findItem(tree, name);
    ASSERT_TRUE(item) << name.toStdString();
    // An item under a collapsed parent has an empty visual rectangle, so the whole chain of
    // parents is opened before its position is asked for.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    tree->scrollToItem(item);
    // Item views take mouse events on their viewport, and visualItemRect is in viewport
    // coordinates. The scroll just before puts the item inside that area, without which the click
    // could land outside it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  }
  // The first-column texts of the glue list from top to bottom. A caption is the glue's name, a
  // blank and its document, so a glue without a document ends in the blank, as in "Клей К ".
  QStringList captions() const {
    QStringList out;
    for (int n = 0; n < window->glueList()->topLevelItemCount(); ++n)
      out << window->glueList()->topLevelItem(n)->text(0);
    return out;
  }
  // The action is used unchecked, so the name must be one the window knows.
  bool enabled(const char* name) const { return window->action(QString::fromLatin1(name))->isEnabled(); }

  testkit::TempCatalogue file;
  cattest::CatalogueDb cat;
  Ids ids;
  std::unique_ptr<glue::GlueStore> store;
  std::unique_ptr<glue::Form1Logic> logic;
  std::unique_ptr<glue::TForm1> window;
  // Stands in for the user at message boxes. No test hands it to the window, yet the boxes the
  // window raises and the URLs it opens are read from here, along with the answer a test prepared.
  uikit::AnsweringUiService boxes;
};

TEST_F(Form1, TheTreesHoldGroupsAndMaterialsAndTheModePanelSwitchesTwice) {
  open();
  EXPECT_EQ(window->windowTitle(), "Вермодан. Склеиваемые материалы 1.0");
  QTreeWidget* first = window->tree(1);
  QStringList roots;
  for (int n = 0; n < first->topLevelItemCount(); ++n) roots << first->topLevelItem(n)->text(0);
  // The list comparison covers order and number as well as the texts, so an extra root or a moved
  // one fails too.
  EXPECT_EQ(roots, (QStringList{"G1", "H1", "x", "Клей 'БФ-2'; марка", "Клей К"}));
  EXPECT_EQ(findItem(first, "a")->parent()->text(0), "G2");
  EXPECT_TRUE(window->action("tbParentMat")->isChecked());
  EXPECT_FALSE(window->action("tbUse")->isChecked());

  QToolButton* mode = window->modePanel();
  EXPECT_EQ(mode->text(), "Чтение");
  EXPECT_FALSE(enabled("tbAddClue"));
  // The list shows the glues of the pair chosen in the two trees, so one click in each is needed
  // before it can hold anything.
  click(1, "a");
  click(2, "b");
  // Written straight to the store, without telling the window. The row can appear in the list only
  // if the switch of mode reads the data again, which is what the captions below prove.
  store->writeAssembly(ids.a, ids.b, ids.g, false);
  QTest::mouseClick(mode, Qt::LeftButton);
  EXPECT_EQ(mode->text(), "Редактирование");
  EXPECT_TRUE(enabled("tbAddClue") && enabled("mmInsertClue") && enabled("tbDelClue"));
  EXPECT_TRUE(window->action("mmEditMode")->isChecked());
  EXPECT_EQ(captions(), QStringList{"Клей 'БФ-2'; марка ГОСТ 24064-80"});  // rebuilt
  // The same trick for the way back: the second glue of the pair, k, joins g only through a
  // rebuild, so the list ends with two rows.
  store->writeAssembly(ids.a, ids.b, ids.k, false);
  QTest::mouseClick(mode, Qt::LeftButton);
  EXPECT_EQ(mode->text(), "Чтение");
  // The negated "or" fails as soon as a single editing command is still enabled after the return
  // to reading.
  EXPECT_FALSE(enabled("tbAddClue") || enabled("mmInsertClue") || enabled("tbDelClue") ||
               enabled("mmDelClue"));
  EXPECT_FALSE(window->action("mmEditMode")->isChecked());
  EXPECT_EQ(captions().size(), 2);  // rebuilt again
}

// The focus leaving a dying tree or list must not update the commands of a
// window already half destroyed.
TEST_F(Form1, DestroyedWhileAListHoldsTheFocus) {
  // The window does not exist yet when this table is built, and each round makes a new one. The
  // entries are therefore functions that fetch the widget from the window of their round, not
  // pointers to widgets.
  const std::pair<const char*, QTreeWidget* (*)(glue::TForm1&)> cases[] = {
      {"the first tree", [](glue::TForm1& w) { return w.tree(1); }},
      {"the second tree", [](glue::TForm1& w) { return w.tree(2); }},
      {"the glue list", [](glue::TForm1& w) { return w.glueList(); }},
  };
  for (const auto& [name, list] : cases) {
    SCOPED_TRACE(name);
    open();
    // QApplication::focusWidget() gives null while no window of the program is active, so
    // activation has to come before the focus is set and checked.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTreeWidget* focused = list(*window);
    focused->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), focused);
    // Deletes the window while its child still has the focus, so the loss of focus happens during
    // destruction. The events processed next deliver whatever that destruction has posted.
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
  }
}

TEST_F(Form1, AGlueChosenInTheChooserIsListedAndDeleteRemovesIt) {
  open();
  // The window starts in reading mode, where adding and deleting are disabled.
  QTest::mouseClick(window->modePanel(), Qt::LeftButton);
  click(1, "a");
  click(2, "b");
  EXPECT_TRUE(captions().isEmpty());
  // The user picks glue k, presses "&Выбрать", then "В&ыход".
  QTimer::singleShot(0, [&] {
    // Queued before the key press that opens the chooser. That press does not return until the
    // chooser is closed, so this body runs inside the chooser's own event loop, and the locals it
    // captures by reference are still alive.
    auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->windowTitle(), "Выбор клея");
    auto* tree = chooser->findChild<QTreeWidget*>("dxDBTreeList1");
    auto* ok = chooser->findChild<QPushButton*>("btnOK");
    tree->setCurrentItem(findItem(tree, "G1"));
    EXPECT_FALSE(ok->isEnabled());  // a group is no glue
    tree->setCurrentItem(findItem(tree, "Клей К"));
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::mouseClick(chooser->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
  });
  window->glueList()->setFocus();
  // Blocks until the queued steps above have closed the chooser; the checks below then see the
  // finished result.
  QTest::keyClick(window.get(), Qt::Key_Insert);
  EXPECT_EQ(captions(), QStringList{"Клей К "});
  // The remembered name is the bare one, without the blank and document that the list's caption
  // adds.
  EXPECT_EQ(logic->lastGlueName(), "Клей К");

  // The answer has to be ready before Delete is pressed, since the question is raised and answered
  // within that key press.
  boxes.answer(uikit::AnswerYes);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->glueList()->setFocus();
  QTest::keyClick(window.get(), Qt::Key_Delete);
  // Exactly one box: the question was asked once and no error followed it.
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].text, "Удалить?");
  EXPECT_TRUE(captions().isEmpty());
  // The list could be emptied without touching the data, so the table is counted as well.
  EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLY"), 0);
}

TEST_F(Form1, AWriteTheDatabaseRefusesIsSaidAndChangesNothing) {
  // The refusal comes at ASSEMBLYMEMBER and not at ASSEMBLY, so any rows that ASSEMBLY or EXTAPP
  // received earlier in the same write must be taken back. The two zero counts at the end check
  // that.
  ASSERT_TRUE(exec(
      file.db(),
      "CREATE TRIGGER refuse BEFORE INSERT ON ASSEMBLYMEMBER BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  open();
  QTest::mouseClick(window->modePanel(), Qt::LeftButton);
  click(1, "a");
  click(2, "b");
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(chooser);
    auto* tree = chooser->findChild<QTreeWidget*>("dxDBTreeList1");
    tree->setCurrentItem(findItem(tree, "Клей К"));
    QTest::mouseClick(chooser->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    // Ends the modal loop, so that trigger() below can return.
    chooser->reject();
  });
  window->action("tbAddClue")->trigger();
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_TRUE(boxes.boxes()[0].text.startsWith("Ошибка базы данных каталога"))
      << boxes.boxes()[0].text.toStdString();
  EXPECT_TRUE(captions().isEmpty());
  EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM ASSEMBLY"), 0);
  EXPECT_EQ(scalar(file.db(), "SELECT COUNT(*) FROM EXTAPP"), 0);
}

TEST_F(Form1, TheWindowSizeComesFromQuilletIniAndGoesBackOnClose) {
  // The expected size for the oversized case comes from the screen the test runs on, which must be
  // smaller than 4000 by 4000 for that case to mean anything.
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  // A missing file and a missing key differ: with no file the width is 800, while a file holding
  // only Height=700 gives 400 by 700. A value that is no number spoils the whole size: with
  // Height=abc the good Width=900 is dropped too, and the design size is used after one message.
  const struct {
    const char* ini;  // null: no file
    int width, height;
    bool error;
  } cases[] = {
      {nullptr, 800, 600, false},
      {"[Main Form]\r\nHeight=700\r\n", 400, 700, false},
      // Larger than the test screen: fitted into it.
      {"[Main Form]\r\nHeight=4000\r\nWidth=4000\r\n", screen.width(), screen.height(), false},
      {"[Main Form]\r\nHeight=abc\r\nWidth=900\r\n", glue::kDesignWidth, glue::kDesignHeight, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    // The previous round's close() wrote this file, so it must go before the next case sets up its
    // own.
    QFile::remove(glue::IniPath());
    if (c.ini) {
      QFile f(glue::IniPath());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // The QFile closes at the end of this block, which puts the text on disk before open() reads
      // it.
      f.write(c.ini);
    }
    boxes.clear();
    open();
    EXPECT_EQ(window->size(), QSize(c.width, c.height));
    EXPECT_EQ(boxes.boxes().size(), c.error ? 1 : 0);
    // Width and height differ from each other and from the first two starting sizes, so swapped or
    // stale values would show in the file.
    window->resize(760, 640);
    window->close();
    // Read while the window object still exists, so it is the closing that saves the size and not
    // the destructor. With an empty default, a key that was never written cannot pass.
    EXPECT_EQ(glue::ReadIniValue(glue::IniPath(), "Main Form", "Width", {}), "760");
    EXPECT_EQ(glue::ReadIniValue(glue::IniPath(), "Main Form", "Height", {}), "640");
    window.reset();
  }
}

// The chooser stays on the glue chosen last, in view inside its opened
// groups, the others collapsed; "Свернуть дерево" hides it and so moves the
// choice to its top group, where Enter assigns nothing.
TEST_F(Form1, TheChooserOpensOnTheLastGlueInView) {
  open();
  QTest::mouseClick(window->modePanel(), Qt::LeftButton);
  click(1, "x");
  click(2, "b");
  QStringList current, expanded;
  bool inView = false, choosable = false;
  QString afterCollapse;
  bool choosableAfterCollapse = true;
  // The first round chooses "a", and the second only looks at how the chooser opens after that.
  // Results are kept in locals outside the loop and compared once both modal windows are gone.
  for (int n = 0; n < 2; ++n) {
    QTimer::singleShot(0, [&, n] {
      auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(chooser);
      auto* tree = chooser->findChild<QTreeWidget*>("dxDBTreeList1");
      auto* ok = chooser->findChild<QPushButton*>("btnOK");
      if (n == 0) {
        // Item "a" lies in G2, which lies in G1, so its parent's parent is G1. Both are opened by
        // hand because nothing has been chosen yet.
        QTreeWidgetItem* a = findItem(tree, "a");
        a->parent()->parent()->setExpanded(true);
        a->parent()->setExpanded(true);
        tree->setCurrentItem(a);
        QTest::mouseClick(ok, Qt::LeftButton);
        chooser->reject();
        return;
      }
      current << (tree->currentItem() ? tree->currentItem()->text(0) : QString());
      // The iterator walks the tree from top to bottom with parents before children, which gives
      // the order G1, G2 expected below.
      for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->isExpanded()) expanded << (*it)->text(0);
      // The whole rectangle of the item must lie in the viewport; a row cut at the edge does not
      // count as in view.
      inView =
          tree->currentItem() && tree->viewport()->rect().contains(tree->visualItemRect(tree->currentItem()));
      choosable = ok->isEnabled();
      chooser->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(chooser)) << "the chooser never became the active window";
      tree->setFocus();
      QTest::keyClick(tree, Qt::Key_F5);
      afterCollapse = tree->currentItem() ? tree->currentItem()->text(0) : QString();
      choosableAfterCollapse = ok->isEnabled();
      // Pressed while the current item is the group G1. Had it assigned something, the list would
      // hold more than the one glue from the first round.
      QTest::keyClick(tree, Qt::Key_Return);
      chooser->reject();
    });
    window->action("tbAddClue")->trigger();
  }
  EXPECT_EQ(logic->lastGlueName(), "a");
  EXPECT_EQ(current, QStringList{"a"});
  EXPECT_EQ(expanded, (QStringList{"G1", "G2"}));
  EXPECT_TRUE(inView);
  EXPECT_TRUE(choosable);
  EXPECT_EQ(afterCollapse, "G1");
  EXPECT_FALSE(choosableAfterCollapse);
  EXPECT_EQ(captions().size(), 1) << "Enter on a group assigns nothing";
}

// The about box: its picture and texts, closed by "&ОК".
TEST_F(Form1, TheAboutBoxShowsItsPictureAndTexts) {
  open();
  QString caption, text;
  bool picture = false, readOnly = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box);
    caption = box->windowTitle();
    auto* image = box->findChild<QLabel*>("Image1");
    // Checks that the label holds a real image, since a label whose picture failed to load would
    // still be found by name.
    picture = image && !image->pixmap().isNull();
    auto* memo = box->findChild<QPlainTextEdit*>("Memo1");
    ASSERT_TRUE(memo);
    text = memo->toPlainText();
    readOnly = memo->isReadOnly();
    auto* ok = box->findChild<QPushButton*>("btnOK");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), "&ОК");
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  window->action("N14")->trigger();
  EXPECT_EQ(caption, "О программе...");
  EXPECT_TRUE(picture);
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(text.split('\n').mid(0, 2), (QStringList{"Вермодан", "Склеиваемые материалы"}));
  for (const char* part : {"1.0", "12", "11.01.05"}) EXPECT_TRUE(text.contains(part)) << part;
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

}  // namespace
}  // namespace gluetest

namespace gluetest {
namespace {

TEST_F(Form1, HelpOpensThePageInTheFolderOfMaterials) {
  QTemporaryDir folder;
  ASSERT_TRUE(QDir().mkpath(folder.path() + "/help/Quillet"));
  const QString page = folder.path() + "/help/Quillet/index.html";
  // Built by hand because open() passes an empty path. The window is never shown, as triggering an
  // action needs no layout.
  window =
      std::make_unique<glue::TForm1>(*logic, automation::IPellundProvider(), folder.path() + "/Materials");
  window->Start();
  window->action("N13")->trigger();
  EXPECT_EQ(boxes.boxes().size(), 1);  // no page yet
  {
    QFile f(page);
    // Opening for writing creates the empty file, and the end of the block closes it. The same
    // action then succeeds, so the page is looked for at each use and not once at the start.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  window->action("N13")->trigger();
  ASSERT_EQ(boxes.openedUrls().size(), 1);
  EXPECT_EQ(boxes.openedUrls()[0], QUrl::fromLocalFile(page));
}

}  // namespace
}  // namespace gluetest

namespace gluetest {
namespace {

// The fields of the modal dialog the action opens, by object name.
QMap<QString, QString> fieldsOf(glue::TForm1& window, const char* action, const QStringList& names) {
  // A name that matches no widget leaves no entry, so comparing whole maps also catches a missing
  // field. If no dialog opens, the map stays empty.
  QMap<QString, QString> out;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    out["caption"] = d->windowTitle();
    for (const QString& n : names) {
      if (auto* e = d->findChild<QLineEdit*>(n)) out[n] = e->text();
      if (auto* m = d->findChild<QPlainTextEdit*>(n)) out[n] = m->toPlainText();
      if (auto* c = d->findChild<QCheckBox*>(n))
        out[n] = c->checkState() == Qt::Checked ? "checked" : "clear";
    }
    d->accept();
  });
  // Blocks while the dialog is open; the map is filled by the time it returns.
  window.action(QString::fromLatin1(action))->trigger();
  return out;
}

TEST_F(Form1, DetailsAndSourceShowTheSelectedGlueAndWhereItWasAssigned) {
  // The glue is assigned to the groups G1 and H1, not to a and b. The list for a and b still shows
  // it, and the source window must name the two groups it came from.
  store->writeAssembly(ids.g1, ids.h1, ids.g, false);
  open();
  click(1, "a");
  click(2, "b");
  ASSERT_EQ(captions(), QStringList{"Клей 'БФ-2'; марка ГОСТ 24064-80"});
  const auto info = fieldsOf(*window, "mmClueDelails", {"edName", "edDocument", "chbUse", "Edit1", "mDESC"});
  EXPECT_EQ(info, (QMap<QString, QString>{{"caption", "Информация"},
                                          {"edName", "Клей 'БФ-2'; марка"},
                                          {"edDocument", "ГОСТ 24064-80"},
                                          {"chbUse", "checked"},
                                          {"Edit1", ""},
                                          {"mDESC", ""}}));
  // The menu item needs the focus in the list: the user clicks the glue.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTreeWidget* list = window->glueList();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->topLevelItem(0)).center());
  // Enabled only while the glue list has the focus, hence the real click on the row before it.
  ASSERT_TRUE(window->action("mmParentInfo")->isEnabled());
  const auto source = fieldsOf(*window, "mmParentInfo", {"edMat1", "edMat2"});
  EXPECT_EQ(source,
            (QMap<QString, QString>{
                {"caption", "Информация об источнике назначения"}, {"edMat1", "G1"}, {"edMat2", "H1"}}));
}

}  // namespace
}  // namespace gluetest
