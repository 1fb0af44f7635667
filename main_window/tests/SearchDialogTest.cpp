// The search dialog on the offscreen platform over a copy of the sample
// catalogue: control rules, change mode and Esc, search in the found, files,
// nothing found, what a search with two conditions shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "catalogue/testing/SearchCatalogue.h"
#include "main_window/search/SearchContextWindow.h"
#include "main_window/search/SearchDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

using namespace mainwindow;

namespace {

// Works the search dialog through its widgets, found by object name, and reads back the list of
// conditions, the results grid, the count label and the message boxes. One dialog lives through
// each test and keeps its conditions and results between steps, so a test clears the set with
// Shift+Delete or the clear button before building another. The usual path is to choose a kind of
// condition, fill in its value, add it to the set and search. A property is chosen directly in the
// dialog's logic, and refresh then brings the controls into line.
QString u(const char* t) { return QString::fromUtf8(t); }

class SearchDialogTest : public SearchCatalogueTest {
 protected:
  void SetUp() override {
    // The base comes first because it provides the catalogue whose session the dialog is shown
    // with.
    SearchCatalogueTest::SetUp();
    dialog = std::make_unique<TfrmSearch>();
    dialog->ShowSearch(sampleCatalogue->session(), nullptr);
    // The visibility checks and key presses in the tests need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  void TearDown() override {
    // The context window is not the dialog's own and can outlive it, so its callback is dropped
    // before the dialog goes.
    frmSearchContext()->logic().callback = nullptr;
    // Destroyed before the base tears down the catalogue the dialog works on.
    dialog.reset();
    SearchCatalogueTest::TearDown();
  }
  template <class W>
  W* child(const char* name) {
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    // A control that was renamed or has another type is reported by name here.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void chooseKind(int conditionKind) {
    auto* by = child<QComboBox>("cbSearchType");
    // Looked up by the kind stored with the item, not by position, so the order of the list may
    // change. A kind that is not offered gives -1 and fails the next line.
    const int index = by->findData(conditionKind);
    ASSERT_GE(index, 0);
    by->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which a user's choice does, so it is
    // sent by hand.
    emit by->activated(index);
  }
  void addName(int op, const QString& text) {
    chooseKind(catalogue::ckName);
    // Operator 1 is listed as "Начинается с" and 2 as "Содержит"; the tests use 0 with whole
    // names.
    child<QRadioButton>(op == 0 ? "rbText0" : op == 1 ? "rbText1" : "rbText2")->setChecked(true);
    child<QLineEdit>("edText")->setText(text);
    QTest::mouseClick(child<QPushButton>("btnNewCond"), Qt::LeftButton);
  }
  QStringList listed() {
    QStringList out;
    auto* list = child<QListWidget>("lbConditions");
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }

  // Answers the message boxes in place of a user, so none blocks a test, and keeps them for
  // checking. They add up until cleared.
  uikit::AnsweringUiService boxes;
  std::unique_ptr<TfrmSearch> dialog;
};

TEST_F(SearchDialogTest, ControlRules) {
  auto* add = child<QPushButton>("btnNewCond");
  EXPECT_FALSE(add->isEnabled()) << "no kind chosen";
  EXPECT_FALSE(dialog->action("ActionDeleteCond")->isEnabled());
  EXPECT_FALSE(dialog->action("ActionUpdateMode")->isEnabled());
  EXPECT_FALSE(child<QCheckBox>("cbInFound")->isEnabled());
  EXPECT_FALSE(child<QWidget>("pnPropDef")->isVisible());
  EXPECT_EQ(child<QComboBox>("cbObjectType")->count(), 5) << "no external classifier";
  EXPECT_EQ(child<QLineEdit>("edContext")->text(), u("Материалы.Все"));

  chooseKind(catalogue::ckProperty);
  EXPECT_TRUE(child<QWidget>("pnPropDef")->isVisible());
  // Choosing the kind shows the property controls, but the condition is incomplete until a
  // property is picked.
  EXPECT_FALSE(add->isEnabled()) << "no property chosen";

  // Also moves the dialog from the property kind back to the name kind, as addName chooses its
  // kind first.
  addName(1, u("ст"));
  EXPECT_EQ(listed(), QStringList({u("(Наименование)->Начинается с \"ст\"")}));
  EXPECT_TRUE(dialog->action("ActionDeleteCond")->isEnabled());
  EXPECT_TRUE(dialog->action("ActionUpdateMode")->isEnabled());
  // The conditions belong to one kind of object, so the kind is locked while the set has any;
  // emptying the set at the end unlocks it.
  EXPECT_FALSE(child<QComboBox>("cbObjectType")->isEnabled()) << "the set is not empty";

  // SQL LIKE hides the text operators.
  child<QCheckBox>("cbSQLLike")->setChecked(true);
  EXPECT_FALSE(child<QWidget>("rgTextMode")->isVisible());
  child<QCheckBox>("cbSQLLike")->setChecked(false);

  // A number that does not read keeps the add button disabled.
  chooseKind(catalogue::ckProperty);
  dialog->logic().choosePropDef(propDef("HB"));
  // The property went straight into the logic, so the controls know nothing of it until this call.
  dialog->refresh();
  child<QLineEdit>("edNumber")->setText("abc");
  EXPECT_FALSE(add->isEnabled());
  EXPECT_TRUE(child<QWidget>("lbNumberError")->isVisible());
  // The decimal comma is accepted, and correcting the value takes the error message away again.
  child<QLineEdit>("edNumber")->setText("250,5");
  EXPECT_TRUE(add->isEnabled());
  EXPECT_FALSE(child<QWidget>("lbNumberError")->isVisible());

  // Sent to the dialog as a whole: the shortcut empties the set wherever the focus is.
  QTest::keyClick(dialog.get(), Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_TRUE(child<QComboBox>("cbObjectType")->isEnabled());
}

TEST_F(SearchDialogTest, ChangeModeAndEsc) {
  addName(2, "a");
  auto* list = child<QListWidget>("lbConditions");
  list->setCurrentRow(0);
  dialog->action("ActionUpdateMode")->trigger();
  // The list is locked during a change, so the condition being edited cannot be swapped for
  // another halfway.
  EXPECT_FALSE(list->isEnabled());
  EXPECT_EQ(child<QPushButton>("btnNewCond")->text(), kChangeConditionCaption);
  EXPECT_EQ(child<QLineEdit>("edText")->text(), "a");
  // Typed but not confirmed; Esc has to throw it away and bring back "a".
  child<QLineEdit>("edText")->setText("b");
  // A dialog normally closes on Esc, so the change mode must take the key first.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible()) << "Esc leaves the change mode, not the dialog";
  EXPECT_FALSE(dialog->logic().changeMode());
  EXPECT_EQ(child<QLineEdit>("edText")->text(), "a");
  EXPECT_EQ(listed(), QStringList({u("(Наименование)->Содержит \"a\"")}));
  EXPECT_TRUE(list->isEnabled());

  // The row was not chosen again, so leaving by Esc must have kept it current.
  dialog->action("ActionUpdateMode")->trigger();
  child<QLineEdit>("edText")->setText("c");
  // F4 confirms the change. The condition is replaced in place, so the list still has one entry.
  QTest::keyClick(dialog.get(), Qt::Key_F4);
  EXPECT_FALSE(dialog->logic().changeMode());
  EXPECT_EQ(listed(), QStringList({u("(Наименование)->Содержит \"c\"")}));
}

TEST_F(SearchDialogTest, SearchInFoundAndNothingFound) {
  addName(1, u("ст"));
  dialog->action("ActionSearch")->trigger();
  auto* grid = child<QTableView>("grdResult");
  // The sample's names begin with "Сталь" while the condition says "ст", so upper and lower case
  // are not told apart.
  EXPECT_EQ(grid->model()->rowCount(), 18);
  EXPECT_EQ(child<QLabel>("lbFoundCount")->text(), "18");
  EXPECT_TRUE(child<QCheckBox>("cbInFound")->isEnabled());
  EXPECT_TRUE(dialog->action("ActionInsSel")->isEnabled());
  EXPECT_TRUE(dialog->action("ActionFind")->isEnabled());

  // Removes the conditions but not the results, which the search in the found needs as its
  // starting set.
  QTest::keyClick(dialog.get(), Qt::Key_Delete, Qt::ShiftModifier);
  child<QCheckBox>("cbInFound")->setChecked(true);
  // The set to search is now the former result, so neither the kind nor the context may be
  // changed.
  EXPECT_FALSE(child<QComboBox>("cbObjectType")->isEnabled());
  EXPECT_FALSE(child<QCheckBox>("cbRangeContext")->isEnabled());
  addName(2, "5");
  QTest::keyClick(dialog.get(), Qt::Key_F, Qt::ControlModifier);
  // Of the 18 found before, six contain a 5. Materials outside those 18 do not come back in.
  EXPECT_EQ(grid->model()->rowCount(), 6);
  EXPECT_TRUE(boxes.boxes().isEmpty());

  QTest::keyClick(dialog.get(), Qt::Key_Delete, Qt::ShiftModifier);
  child<QCheckBox>("cbInFound")->setChecked(false);
  addName(0, u("нет такого"));
  dialog->action("ActionSearch")->trigger();
  EXPECT_EQ(grid->model()->rowCount(), 0);
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].text, kNothingFound);
  // An empty result leaves nothing to search in, so the option is switched off again.
  EXPECT_FALSE(child<QCheckBox>("cbInFound")->isEnabled());
}

TEST_F(SearchDialogTest, SaveAndLoad) {
  addName(2, u("Х18"));
  const QString file = home.dataFolder() + "/" + kSearchFileName;
  // Takes the place of the file dialog, for saving and loading alike, since the argument is
  // ignored.
  dialog->askFileName = [&](bool) { return file; };
  dialog->action("ActionSave")->trigger();
  ASSERT_TRUE(QFile::exists(file));
  // Emptied so that the condition listed after loading can only have come from the file.
  QTest::keyClick(dialog.get(), Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(listed().isEmpty());
  dialog->action("ActionLoad")->trigger();
  EXPECT_EQ(listed(), QStringList({u("(Наименование)->Содержит \"Х18\"")}));
  // The loaded condition is also put into the value field, not only into the list.
  EXPECT_EQ(child<QLineEdit>("edText")->text(), u("Х18"));
  dialog->action("ActionSearch")->trigger();
  EXPECT_EQ(child<QTableView>("grdResult")->model()->rowCount(), 2);

  QFile bad(home.dataFolder() + "/bad.src");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The content does not read as a saved search; the file itself can be opened, so the refusal is
  // about what is in it.
  bad.write("5  abc");
  bad.close();
  dialog->askFileName = [&](bool) { return bad.fileName(); };
  dialog->action("ActionLoad")->trigger();
  // A failed load leaves the set empty: neither the former condition nor part of the bad file
  // stays.
  EXPECT_TRUE(listed().isEmpty());
  // The only box of the test, so saving, loading and searching before it raised none.
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].text, bad.fileName() + "\n\n" + kBadSearchFile);
}

// A name and a numeric condition: both listed, the matches in the grid and
// their count in the status bar, no box.
TEST_F(SearchDialogTest, TwoConditionsAndTheirResultsShown) {
  addName(1, u("ст"));
  chooseKind(catalogue::ckProperty);
  dialog->logic().choosePropDef(propDef("HB"));
  dialog->refresh();
  child<QLineEdit>("edNumber")->setText("200");
  auto* op = child<QComboBox>("cbNumCondition");
  op->setCurrentIndex(2);
  // Index 2 is ">", as the listed text shows. The signal is sent by hand because setting the index
  // does not emit activated.
  emit op->activated(2);
  QTest::mouseClick(child<QPushButton>("btnNewCond"), Qt::LeftButton);
  dialog->action("ActionSearch")->trigger();
  // Listed in the order of adding. A material has to meet both conditions to be shown.
  EXPECT_EQ(listed(),
            QStringList({u("(Наименование)->Начинается с \"ст\""), u("Твёрдость по Бринеллю > 200")}));
  EXPECT_EQ(child<QLineEdit>("edContext")->text(), u("Материалы.Все"));
  auto* grid = child<QTableView>("grdResult");
  ASSERT_TRUE(grid->isVisible());
  QStringList shown;
  for (int r = 0; r < grid->model()->rowCount(); ++r) shown << grid->model()->index(r, 0).data().toString();
  // Сталь 30 (HB 179) stays out.
  EXPECT_EQ(shown, QStringList({u("Сталь 35"), u("Сталь 40"), u("Сталь 45"), u("Сталь 50"), u("Сталь 55")}));
  EXPECT_EQ(child<QLabel>("lbFoundCount")->text(), "5");
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Switching "Искать" to another kind drops the results of the last one:
// the grid, the count and the description are empty until the next search.
TEST_F(SearchDialogTest, AnotherKindToSearchDropsTheOldResults) {
  addName(1, u("ст"));
  dialog->action("ActionSearch")->trigger();
  auto* grid = child<QTableView>("grdResult");
  ASSERT_GT(grid->model()->rowCount(), 0);
  QTest::keyClick(dialog.get(), Qt::Key_Delete, Qt::ShiftModifier);  // the conditions go
  auto* kind = child<QComboBox>("cbObjectType");
  // The kind can be changed only once the set is empty, which is why the conditions were deleted
  // first.
  ASSERT_TRUE(kind->isEnabled());
  kind->setFocus();
  ASSERT_EQ(kind->currentIndex(), 0);
  // A key press goes the way of a real choice and emits the signals that setting the index would
  // leave out.
  QTest::keyClick(kind, Qt::Key_Down);  // "Искать": the next kind, as the user picks it
  ASSERT_EQ(kind->currentIndex(), 1);
  EXPECT_EQ(grid->model()->rowCount(), 0);
  EXPECT_EQ(child<QLabel>("lbFoundCount")->text(), "0");
  // The results must be gone from the logic too, or a search in the found could still use objects
  // of the old kind.
  EXPECT_TRUE(dialog->logic().found().empty());
}

// The found object's description shows in the description area as the
// description editor shows it docked read-only: grey, out of the tab order,
// only copy and "В отдельном окне", which shows it read-only on its own.
TEST_F(SearchDialogTest, DescriptionAreaShowsTheFoundObjectReadOnly) {
  // Descriptions are kept as bytes, so the text is turned into UTF-8 here and comes back as text
  // in the area.
  material(u("Сталь 45"))->Set_Description(u("Для валов и осей").toUtf8());
  QStringList shownApart;
  // Stands in for the separate window and notes the text together with the read-only flag, which
  // is written as 1 for true.
  uikit::ScopedWindowEntry apart(editors::kEditDescModal, [&](QString& text, bool readOnly) {
    shownApart << QStringLiteral("%1 %2").arg(text).arg(readOnly);
    return false;
  });
  addName(0, u("Сталь 45"));
  dialog->action("ActionSearch")->trigger();
  ASSERT_EQ(child<QTableView>("grdResult")->model()->rowCount(), 1);
  auto* area = child<QFrame>("pnDesc");
  auto* text = area->findChild<QTextEdit*>("fRE");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isVisible());
  EXPECT_EQ(text->toPlainText(), u("Для валов и осей"));
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_FALSE(text->focusPolicy() & Qt::TabFocus) << "out of the tab order";
  EXPECT_EQ(text->palette().color(QPalette::Base), text->palette().color(QPalette::Button)) << "grey";

  // Asks for the menu by signal, as a right click would; the position only has to lie inside the
  // text.
  emit text->customContextMenuRequested(QPoint(5, 5));
  auto* popup = text->findChild<QMenu*>("PopupMenuDesc");
  ASSERT_NE(popup, nullptr);
  QStringList items;
  for (QAction* a : popup->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{u("Копировать"), u("В отдельном окне")})) << "no cut, no paste";
  // Closed first, then the last item, "В отдельном окне", is triggered directly.
  popup->hide();
  popup->actions().back()->trigger();
  // Opened once, with the full text and the read-only flag set.
  EXPECT_EQ(shownApart, QStringList{u("Для валов и осей 1")});

  // A new search empties it until its results show.
  addName(0, u("нет такого"));
  // The new name condition joins "Сталь 45" in the set. No material can have both names, so
  // nothing is found and the old description must go.
  dialog->action("ActionSearch")->trigger();
  EXPECT_TRUE(text->toPlainText().isEmpty());
}

// The dialog's progress follows the ranges read; "Стоп" ends the search
// between ranges and the grid shows what was found so far.
TEST_F(SearchDialogTest, ProgressPerRangeAndStopBetweenRanges) {
  // The catalogue is read in ranges of 250, so 600 materials make two full ranges and one of 100.
  addMaterials(u("Стали"), u("Ряд "), 600);
  addName(1, u("Ряд"));
  auto* bar = child<QProgressBar>("pbSearch");
  QList<int> values;
  QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) {
    // Skips the return to zero, so the list holds only real progress.
    if (v > 0) values << v;
  });
  // The click lands while the first range's progress lets the window work.
  QTimer::singleShot(0, dialog.get(),
                     [&] { QTest::mouseClick(child<QPushButton>("btnStop"), Qt::LeftButton); });
  // Does not return until the search is over or stopped; the queued click gets its turn while it
  // runs.
  dialog->action("ActionSearch")->trigger();
  // The stop takes effect after the first range is complete: its 250 are kept and the second range
  // is not reported.
  EXPECT_EQ(values, QList<int>{250});
  // The maximum is the whole number to read, 600, even when the search ends early.
  EXPECT_EQ(bar->maximum(), 600);
  EXPECT_EQ(child<QTableView>("grdResult")->model()->rowCount(), 250);
  EXPECT_EQ(child<QLabel>("lbFoundCount")->text(), "250");
  EXPECT_TRUE(boxes.boxes().isEmpty());

  values.clear();
  // The timer fired once only, so this search runs through. It starts from the beginning and not
  // where the stopped one ended.
  dialog->action("ActionSearch")->trigger();
  EXPECT_EQ(values, (QList<int>{250, 500, 600}));
  EXPECT_EQ(child<QTableView>("grdResult")->model()->rowCount(), 600);
}

}  // namespace

namespace {

// "Найти" with a condition typed but not added searches with it (added to
// the set first); one that is not complete is refused with a message instead
// of a search over everything; Enter in a value adds the condition.
TEST_F(SearchDialogTest, FindWithATypedConditionSearchesWithItAndEnterAddsIt) {
  // Reads the grid afresh at each call, so the same lambda serves every round of the loop.
  auto shown = [this] {
    QStringList out;
    auto* grid = child<QTableView>("grdResult");
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, 0).data().toString();
    return out;
  };
  const QString hardness = u("Твёрдость по Бринеллю > 200");
  struct Case {
    const char* name;
    const char* typed;
    bool enter;  // Enter in the value, else "Найти" at once
    QStringList listed;
    QStringList found;
    QString box;
  };
  // Every material of the sample harder than 200 HB (Сталь 30, 179 HB, stays out).
  const QStringList harder{u("12ХН3А"),   u("18ХГТ"),    u("30ХГСА"),   u("38Х2МЮА"),  u("40Х"),
                           u("Сталь 35"), u("Сталь 40"), u("Сталь 45"), u("Сталь 50"), u("Сталь 55")};
  // The refused case comes first, while the grid is still empty from the start; after a search it
  // might show the results of an earlier round.
  const Case cases[] = {
      {"not a number, then Найти", "abc", false, {}, {}, kIncompleteTypedCondition},
      {"typed, then Найти", "200", false, {hardness}, harder, {}},
      {"typed, Enter, then Найти", "200", true, {hardness}, harder, {}},
  };
  for (const Case& c : cases) {
    // Adds the name of the case to a failure message, since all the cases run through the same
    // lines.
    SCOPED_TRACE(c.name);
    auto* clear = child<QToolButton>("btnClearConds");
    // One dialog serves all the cases, so the set of the previous one is removed; the button is
    // disabled when there is nothing to clear, as in the first round.
    if (clear->isEnabled()) QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_TRUE(listed().isEmpty());
    // Boxes add up over the rounds, and the check at the end expects those of this round alone.
    boxes.clear();
    chooseKind(catalogue::ckProperty);
    dialog->logic().choosePropDef(propDef("HB"));
    dialog->refresh();
    auto* op = child<QComboBox>("cbNumCondition");
    op->setFocus();
    // Home first, then two steps down: the choice ends on index 2 whatever the previous round
    // left.
    QTest::keyClick(op, Qt::Key_Home);
    QTest::keyClick(op, Qt::Key_Down);
    QTest::keyClick(op, Qt::Key_Down);
    ASSERT_EQ(op->currentIndex(), 2);
    auto* number = child<QLineEdit>("edNumber");
    number->setFocus();
    // The value of the previous round may still be in the field and would otherwise run together
    // with the new one.
    number->clear();
    QTest::keyClicks(number, u(c.typed));
    if (c.enter) {
      QTest::keyClick(number, Qt::Key_Return);
      // Checked before the search, because the search adds a typed condition by itself and would
      // hide an Enter that did nothing.
      EXPECT_EQ(listed(), c.listed) << "Enter did not add the condition";
    }
    QTest::mouseClick(child<QPushButton>("btnSearch"), Qt::LeftButton);
    // After Enter the condition is already in the set, and the search must not add it a second
    // time. A refused value leaves the set empty.
    EXPECT_EQ(listed(), c.listed);
    EXPECT_EQ(shown(), c.found);
    if (c.box.isEmpty()) {
      EXPECT_TRUE(boxes.boxes().isEmpty());
    } else {
      // An incomplete value gives exactly one message, and the empty grid above shows that no
      // search over everything took place.
      ASSERT_EQ(boxes.boxes().size(), 1);
      EXPECT_EQ(boxes.boxes()[0].text, c.box);
    }
  }
}

}  // namespace
