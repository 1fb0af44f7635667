// The catalogue window with every library of the program, as a user drives
// it: "Показать объект в справочнике" on a sortament instance from each
// window that offers it, and the masks of the settings dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>

#include "catalogue/SavedObject.h"
#include "catalogue/SearchCondition.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "codifier_windows/Codification2Window.h"
#include "core/Messages.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/search/SearchDialog.h"
#include "main_window/settings/SetupDialog.h"
#include "main_window/window/MainCommands.h"
#include "main_window/window/MainWindow.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "properties/enums/StrInput.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using mainwindow::TfrmMain;

// The instance of the grade, the sortament standard and the typo-size.
TSortamentEx* instanceOf(const cattest::OpenCatalogue& catalogue, const QString& grade,
                         const QString& standard, const QString& typoSize) {
  for (bo::BusinessObject* o : catalogue.all(QStringLiteral("SortamentEx.allInstances"))) {
    auto* e = dynamic_cast<TSortamentEx*>(o);
    TSortamentMaterial* link = e ? e->Get_sortamentMaterial() : nullptr;
    if (!link || !e->Get_typoSizeValue()) continue;
    TGOST_SORT* gost = link->Get_sortament()->Get_gost_SORT();
    if (link->Get_material()->Get_Name() == grade && gost && gost->Get_Name() == standard &&
        e->Get_typoSizeValue()->Get_ItemValue() == typoSize)
      return e;
  }
  return nullptr;
}

template <class W>
W* topLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) return found;
  return nullptr;
}

// Runs `act` on the modal window of type W once it is up.
template <class W>
void whenShown(QObject* context, std::function<void(W*)> act) {
  auto* timer = new QTimer(context);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, context, [timer, act] {
    auto* w = dynamic_cast<W*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
}

class CatalogueWindow : public ::testing::Test {
 protected:
  CatalogueWindow() {
    core::ClearDeferredMessages();
    window = std::make_unique<TfrmMain>(sampleCatalogue.session());
    core::ClearDeferredMessages();  // no units server here: its start warning
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
  }
  ~CatalogueWindow() override {
    uikit::SetEditingMode(false);
    // The favourites beside, made here without a window to own them, live
    // on this catalogue: they go with it.
    // One window beside; deleting it takes windows of its own along.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* favourites = qobject_cast<mainwindow::FavouritesWindow*>(w)) {
        delete favourites;
        break;
      }
    window.reset();
  }
  mainwindow::TfrmTypoSizes* panel() const { return window->findChild<mainwindow::TfrmTypoSizes*>(); }

  uikit::AnsweringUiService ui;
  cattest::OpenCatalogue sampleCatalogue;
  std::unique_ptr<TfrmMain> window;
};

// The favourite's node clicked, then Alt+F.
void fromFavourites(TfrmMain& w, TSortamentEx* instance) {
  uikit::windowOpener().call(mainwindow::kAddToFavourites, w.Session(),
                             catalogue::GetObjectReference(instance));
  QTest::keyClick(&w, Qt::Key_F6);
  auto* favourites = topLevel<mainwindow::FavouritesWindow>();
  ASSERT_NE(favourites, nullptr) << "F6 showed the favourites";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(favourites));
  favourites->activateWindow();
  QTreeWidget* tree = favourites->tree();
  QTreeWidgetItem* leaf = nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->childCount() == 0 && (*it)->parent()) leaf = *it;
  ASSERT_NE(leaf, nullptr);
  tree->scrollToItem(leaf);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(leaf).center());
  ASSERT_EQ(tree->currentItem(), leaf);
  QTest::keyClick(tree, Qt::Key_F, Qt::AltModifier);
}

// Ctrl+F, the instances of "Сталь 20" by ГОСТ 1050 searched by their name,
// the instance's row clicked, then Alt+F.
void fromSearch(TfrmMain& w, TSortamentEx* instance) {
  w.Tree(mainwindow::KindMaterial)->setFocus();
  QTest::keyClick(w.Tree(mainwindow::KindMaterial), Qt::Key_F, Qt::ControlModifier);
  auto* search = topLevel<mainwindow::TfrmSearch>();
  ASSERT_NE(search, nullptr) << "Ctrl+F opened the search";
  // Offscreen no window manager hands it the focus: the user clicks into it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(search));
  QApplication::setActiveWindow(search);
  auto* kinds = search->findChild<QComboBox*>("cbObjectType");
  kinds->setCurrentIndex(catalogue::srSortamentEx);
  emit kinds->activated(catalogue::srSortamentEx);
  auto* by = search->findChild<QComboBox*>("cbSearchType");
  const int name = by->findData(catalogue::ckName);
  ASSERT_GE(name, 0);
  by->setCurrentIndex(name);
  emit by->activated(name);
  search->findChild<QRadioButton*>("rbText2")->setChecked(true);
  search->findChild<QLineEdit*>("edText")->setText(QStringLiteral("/ 20 ГОСТ 1050"));
  QTest::mouseClick(search->findChild<QPushButton*>("btnNewCond"), Qt::LeftButton);
  QTest::keyClick(search, Qt::Key_F, Qt::ControlModifier);
  auto* grid = search->findChild<QTableView*>("grdResult");
  int row = -1;
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    if (grid->model()->index(r, 0).data(Qt::UserRole + 1).value<void*>() == instance) row = r;
  ASSERT_GE(row, 0) << "the instance is found";
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(row, 0)).center());
  QTest::keyClick(grid, Qt::Key_F, Qt::AltModifier);
}

// The code classifier: the instance's group chosen, its row clicked, Alt+F.
void fromCodeClassifier(TfrmMain& w, TSortamentEx* instance) {
  codtest::CodifierCatalogue codification(w.Session());
  codification.assign(instance, codification.g02, {});
  bool done = false;
  whenShown<codifier::TfrmCodification2>(&w, [&done](codifier::TfrmCodification2* classifier) {
    QApplication::setActiveWindow(classifier);  // offscreen no window manager does it
    auto* tree = classifier->findChild<QTreeWidget*>("TreeView");
    tree->setCurrentItem(tree->findItems(QStringLiteral("02 - Группа 02"), Qt::MatchExactly).value(0));
    auto* grid = classifier->findChild<QTableWidget*>("bgObjects");
    // The group's objects are listed once the tree's change has gone round.
    EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->rowCount() > 0 && grid->isVisible(); }, 20000));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    QTest::keyClick(grid, Qt::Key_F, Qt::AltModifier);
    if (classifier->isVisible()) classifier->reject();
    done = true;
  });
  w.Command(mainwindow::ActionCodification2)->trigger();
  EXPECT_TRUE(done);
}

TEST_F(CatalogueWindow, ShowInCatalogueSelectsTheInstancesTypoSizeAndTheInstance) {
  struct Route {
    const char* name;
    void (*act)(TfrmMain&, TSortamentEx*);
  };
  // Not the sortament's first typo-size, which a link shows first.
  TSortamentEx* instance =
      instanceOf(sampleCatalogue, QStringLiteral("Сталь 20"), QStringLiteral("ГОСТ 2590-2006"), "40");
  ASSERT_NE(instance, nullptr);
  TSortamentEx* elsewhere =
      instanceOf(sampleCatalogue, QStringLiteral("Сталь 45"), QStringLiteral("ГОСТ 2591-2006"), "20");
  ASSERT_NE(elsewhere, nullptr);
  for (const Route& route : {Route{"favourites", fromFavourites}, Route{"search", fromSearch},
                             Route{"code classifier", fromCodeClassifier}}) {
    SCOPED_TRACE(route.name);
    // The window starts at another grade's sortament.
    ASSERT_TRUE(window->LocateReference(
        window->MakeReferenceText(elsewhere->Get_sortamentMaterial()->Get_material())));
    ASSERT_NE(panel()->CurrentTypoSize(), instance->Get_typoSizeValue());
    route.act(*window, instance);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->CurrentTreeKind(), mainwindow::KindMaterial);
    EXPECT_EQ(window->SelectionTable()[mainwindow::KindMaterial].Sortament,
              instance->Get_sortamentMaterial()->Get_sortament());
    EXPECT_EQ(panel()->SortamentMaterial(), instance->Get_sortamentMaterial());
    EXPECT_EQ(panel()->CurrentTypoSize(), instance->Get_typoSizeValue());
    EXPECT_EQ(panel()->CurrentInstance(), instance);
    EXPECT_EQ(panel()->Instances(), std::vector<bo::BusinessObject*>{instance});
    EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
    ui.clear();
  }
}

// The masks kept in the catalogue, as the settings dialog's file holds them.
QStringList storedMasks(const QString& file) {
  QStringList out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("masks"));
    db.setDatabaseName(file);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(
        q.exec(QStringLiteral("SELECT i.ITEMVALUE FROM PROPDEFENUMITEM i JOIN PROPDEF d "
                              "ON i.PROPDEF = d.BOLD_ID WHERE d.CODE = 'Masked' ORDER BY i.ITEMVALUE")));
    while (q.next()) out << q.value(0).toString();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("masks"));
  return out;
}

// Shift+U in the editing mode, the page "Шаблоны обозначений": its mask
// editor lists the masks; Insert adds one, OK keeps it in the catalogue,
// "В&ыход" drops what was added.
TEST_F(CatalogueWindow, TheSettingsMaskEditorAddsMasksKeptOnOkOnly) {
  const QString file = sampleCatalogue.databaseFile();
  ASSERT_EQ(storedMasks(file), QStringList{QStringLiteral("Сталь")});
  window->Command(mainwindow::ActionEditor)->trigger();
  ASSERT_TRUE(uikit::EditingMode());
  struct Case {
    const char* name;
    const char* button;
    QStringList stored;
  };
  const Case cases[] = {
      {"OK", "btnOK", {QStringLiteral("Ст"), QStringLiteral("Сталь")}},
      {"exit", "btnExit", {QStringLiteral("Ст"), QStringLiteral("Сталь")}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString typed = number++ == 0 ? QStringLiteral("Ст") : QStringLiteral("Ст.");
    QStringList listed;
    bool done = false;
    whenShown<mainwindow::SetupDialog>(window.get(), [&](mainwindow::SetupDialog* setup) {
      QApplication::setActiveWindow(setup);  // offscreen no window manager does it
      auto* pages = setup->findChild<QTabWidget*>("pc");
      QWidget* masksPage = setup->findChild<QWidget*>("tsDP");
      ASSERT_TRUE(pages->isTabVisible(pages->indexOf(masksPage)));
      QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                        pages->tabBar()->tabRect(pages->indexOf(masksPage)).center());
      auto* grid = masksPage->findChild<QTableView*>("grdEnums");
      ASSERT_NE(grid, nullptr) << "the mask editor is in its group";
      EXPECT_TRUE(grid->isVisible());
      EXPECT_EQ(QApplication::focusWidget(), grid);
      whenShown<properties::TfrmStrInput>(setup, [&](properties::TfrmStrInput* input) {
        QLineEdit* edit = input->edit();
        edit->insert(typed);  // Cyrillic: QTest types Latin keys only
        QTest::keyClick(edit, Qt::Key_Return);
      });
      const int rows = grid->model()->rowCount();
      QTest::keyClick(grid, Qt::Key_Insert);
      // The list follows the new item once its change has gone round (a
      // loaded machine may take its time).
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            if (grid->model()->rowCount() <= rows) return false;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
              if (grid->model()->index(r, 0).data().toString() == typed) return true;
            return false;
          },
          20000));
      for (int r = 0; r < grid->model()->rowCount(); ++r)
        listed << grid->model()->index(r, 0).data().toString();
      QTest::mouseClick(setup->findChild<QPushButton*>(c.button), Qt::LeftButton);
      done = true;
    });
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window->Tree(mainwindow::KindMaterial), Qt::Key_U, Qt::ShiftModifier);
    ASSERT_TRUE(done);
    EXPECT_TRUE(listed.contains(typed)) << listed.join('|').toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Сталь")));
    EXPECT_EQ(storedMasks(file), c.stored);
    EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
  }
}

}  // namespace
