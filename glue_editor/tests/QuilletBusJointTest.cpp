// Joint properties with a real Orvando on a private bus over the shipped
// units database: the grid's texts in the user's units, the value editor's
// conversions, and the grid, copy buffer and editor windows as a user
// reaches them.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "catalogue/PropertyValues.h"
#include "glue_editor/Form1.h"
#include "glue_editor/JointDialogs.h"
#include "glue_logic/JointProperties.h"
#include "glue_logic/tests/JointFixture.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/testkit/TestDatabases.h"
#include "platform/ui/MessageBox.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace gluetest {
namespace {

using glue::GridRow;

// Joins a temporary catalogue with a units server on a bus of the test's own. The bus is declared
// first and therefore destroyed last, after the units link that holds a connection to it.
class QuilletJoint : public ::testing::Test {
 protected:
  // The order matters: the bus has to run before the server can register on it, and the catalogue
  // and store have to exist before the definitions are made from them. The units link pairs the
  // user's choice of units with a connection to that bus.
  void SetUp() override {
    ASSERT_TRUE(bus.ok());
    ASSERT_TRUE(unitstest::RegisterOrvando(bus));
    ids = makeCatalogue(file.db(), cat);
    store = std::make_unique<glue::GlueStore>(file.db());
    joint = makeDefinitions(cat, *store, ids);
    units = {userLines(), bus.connect("quillet")};
  }
  // Returns a handle by value; copies of a QSqlDatabase share one connection.
  QSqlDatabase db() const { return file.db(); }
  // A value row written as it stands (basic units), as Materials writes it.
  qint64 write(qint64 propDef, int kind, double origin, double min, double max, const QString& text = " ",
               qint64 item = -1, qint64 context = -1, qint64 assembly = 0) {
    glue::JointValue v;
    v.propDef = propDef;
    v.kind = kind;
    v.origin = origin;
    v.min = min;
    v.max = max;
    v.text = text;
    v.enumItem = item;
    v.context = context;
    // An assembly of 0 stands for the fixture's own joint. The result is the id of the new
    // property, which stored() takes to find its value.
    return store->addJointProperty(assembly ? assembly : joint.assembly, v);
  }
  // A column name cannot be bound in SQL, so it is pasted into the text, while the id is bound.
  // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  double stored(qint64 property, const char* column) {
    QSqlQuery q(db());
    q.prepare(QString("SELECT %1 FROM PROPVALUE WHERE PROPERTIES = ?").arg(column));
    q.addBindValue(property);
    EXPECT_TRUE(q.exec() && q.next());
    return q.value(0).toDouble();
  }

  comtest::PrivateBus bus;
  testkit::TempCatalogue file;
  cattest::CatalogueDb cat;
  Ids ids;
  JointIds joint;
  std::unique_ptr<glue::GlueStore> store;
  glue::UnitsLink units;
  uikit::AnsweringUiService boxes;
};

QString sys(QString text) { return text.replace('.', QLocale::system().decimalPoint()); }

TEST_F(QuilletJoint, GridTextsPerKindInTheUsersUnits) {
  // The values are stored in basic units and shown in the user's. Here the factor is 1000, so
  // 0.0125 is shown as 12.5 мм.
  write(joint.length, glue::kSingle, 0.0125, 0.0125, 0.0125);
  // A formula unit converts each end by itself, as t * 1.8 + 32: 0 gives 32 and 100 gives 212.
  write(joint.temperature, glue::kRange, 0, 0, 100);
  // A tolerance is stored as limits and shown as deviations. The nominal 20 gives 68, the limits
  // 19 and 22 give 66.2 and 71.6, and their differences from 68 are -1.8 and 3.6. Converting the
  // deviations themselves with the offset of 32 would be wrong.
  write(joint.temperature, glue::kTolerance, 20, 19, 22, " ", -1, joint.context);
  write(joint.text, glue::kText, 0, 0, 0, "12,5 мм");
  write(joint.colour, glue::kEnumeration, 0, 0, 0, " ", joint.grey);
  write(joint.duration, glue::kSingle, 3600, 3600, 3600, " ", -1, joint.context);
  const std::vector<GridRow> rows = glue::JointGridRows(*store, units, joint.assembly);
  ASSERT_EQ(rows.size(), 6u);
  // Each row lists the grid's columns 0 to 3 and then column 6, which holds the kind of the value:
  // 1 single, 2 range, 3 tolerance, 4 text, 5 enumeration. Empty cells hold a single blank, not an
  // empty string.
  const QStringList want[] = {
      {"Толщина шва", sys("12.5"), "мм", " ", "1"},  // a factor unit
      {"Температура отверждения", "32 .. 212", "°F", " ",
       "2"},  // a formula unit, both ends; the entity's nature
      {"Температура отверждения", sys("68<-1.8 .. 3.6>"), "°F", "При 20 °C", "3"},
      {"Примечание", "12,5 мм", " ", " ", "4"},  // a text that is no number
      {"Цвет", "серый", " ", " ", "5"},
      {"Время отверждения", "3600", " ", "При 20 °C", "1"},  // no line for its nature: the basic value
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ((QStringList{rows[r][0], rows[r][1], rows[r][2], rows[r][3], rows[r][6]}), want[r]) << r;
    // Columns 4 and 5 hold the ids of the property and of its definition. Looking the first up in
    // the table must give the second.
    EXPECT_EQ(rows[r][5].toLongLong(),
              scalar(db(), "SELECT PROPDEF FROM PROPERTIES WHERE BOLD_ID = ?", {rows[r][4].toLongLong()}));
  }
}

TEST_F(QuilletJoint, TheEditorTypesInTheUsersUnitAndStoresTheBasicOne) {
  glue::ValueEditorLogic editor(*store, units);
  editor.openNew();
  // The choice of definition sets the unit, so it comes before the number that is to be read in
  // that unit.
  editor.chooseDefinition(joint.length);
  EXPECT_EQ(editor.unitText(), "мм");
  // Typed with a comma. In мм this is 12.5, which is stored divided by 1000 as 0.0125.
  editor.setNumber(glue::kEdNum, "12,5");
  ASSERT_TRUE(editor.okEnabled());
  editor.save(joint.assembly);
  // The newest property is found by the highest id, which works because nothing else adds
  // properties between the save and this query.
  const qint64 length = scalar(db(), "SELECT MAX(BOLD_ID) FROM PROPERTIES");
  EXPECT_DOUBLE_EQ(stored(length, "BU_ORIGIN"), 0.0125);

  // a tolerance in °F: the limits are nominal plus deviation, each converted
  editor.openNew();
  editor.chooseDefinition(joint.temperature);
  EXPECT_EQ(editor.unitText(), "°F");
  editor.setKind(glue::kTolerance);
  // The limits are formed in °F first: 68 - 1.8 = 66.2 and 68 + 3.6 = 71.6. Converted back, they
  // are stored as 19 and 22, beside the nominal 20.
  editor.setNumber(glue::kEdNum, "68");
  editor.setNumber(glue::kEdNumDown, "-1,8");
  editor.setNumber(glue::kEdNumUp, "3,6");
  ASSERT_TRUE(editor.okEnabled());
  editor.save(joint.assembly);
  const qint64 tolerance = scalar(db(), "SELECT MAX(BOLD_ID) FROM PROPERTIES");
  // The formula conversion goes through subtraction and division in floating point, so a small
  // difference is allowed.
  EXPECT_NEAR(stored(tolerance, "BU_ORIGIN"), 20, 1e-9);
  EXPECT_NEAR(stored(tolerance, "BU_MIN"), 19, 1e-9);
  EXPECT_NEAR(stored(tolerance, "BU_MAX"), 22, 1e-9);

  // and it opens as typed
  editor.open(glue::EditorCase::Change, tolerance, joint.temperature);
  // The stored limits are turned back into deviations. Input was typed with a comma, but the
  // fields show the decimal sign of the system's locale.
  EXPECT_EQ(editor.number(glue::kEdNum), "68");
  EXPECT_EQ(editor.number(glue::kEdNumDown), sys("-1.8"));
  EXPECT_EQ(editor.number(glue::kEdNumUp), sys("3.6"));
  EXPECT_EQ(editor.unitText(), "°F");
}

// Both programs on one file: Materials shows what Quillet stored with the
// nominal and deviations typed, and Quillet shows what Materials stored.
TEST_F(QuilletJoint, MaterialsAndQuilletReadEachOthersRangesAndTolerances) {
  glue::ValueEditorLogic editor(*store, units);
  // Enters one value of the count definition through the editor's logic, as a user would type it.
  // The number of strings given decides how many fields are filled.
  const auto enter = [&](int kind, QStringList typed) {
    editor.openNew();
    editor.chooseDefinition(joint.count);
    editor.setKind(kind);
    // For a range, kEdNum takes the lower end and the second field, kEdMinNum, takes the upper one
    // despite its name: {"1", "4"} comes out as 1 .. 4. A range has only two strings, so the third
    // field is left alone.
    const glue::NumberField fields[] = {
        glue::kEdNum, kind == glue::kRange ? glue::kEdMinNum : glue::kEdNumDown, glue::kEdNumUp};
    for (int i = 0; i < typed.size(); ++i) editor.setNumber(fields[i], typed[i]);
    ASSERT_TRUE(editor.okEnabled());
    editor.save(joint.assembly);
  };
  enter(glue::kTolerance, {"20", "-1", "2"});
  enter(glue::kRange, {"1", "4"});
  const QStringList quillet{"20<-1 .. 2>", "1 .. 4"};

  // Materials: the text of each value, then the same numbers stored its way
  cat.reopen();
  cat.mapper->loadExtent(TPropValue::staticClassInfo());
  std::vector<TPropValue*> values;
  for (bo::BusinessObject* o : cat.sys->extentObjects(TPropValue::staticClassInfo()))
    values.push_back(static_cast<TPropValue*>(o));
  ASSERT_EQ(values.size(), 2u);
  // Sorted by id, the values stand in the order they were entered, tolerance first. The records
  // below are matched to them by index, so nothing depends on the order of the extent.
  std::sort(values.begin(), values.end(), [](TPropValue* x, TPropValue* y) { return x->id() < y->id(); });
  // The record carries the deviations -1 and 2 from the nominal 20, while the basic columns hold
  // limits, which would be 19 and 22. A mix-up between the two forms would change the text
  // compared below.
  catalogue::TPropValueRec tolerance;
  tolerance.ValueKind = 3;
  tolerance.Nominal = 20;
  tolerance.DeviationDown = -1;
  tolerance.DeviationUp = 2;
  tolerance.Factor = 1;
  catalogue::TPropValueRec range;
  range.ValueKind = 2;
  range.RangeMin = 1;
  range.RangeMax = 4;
  range.Factor = 1;
  const catalogue::TPropValueRec* records[] = {&tolerance, &range};
  for (size_t n = 0; n < values.size(); ++n) {
    // The text is first taken from Quillet's stored row, then the same numbers are assigned the
    // way Materials does it. An unchanged text means that both programs read and write the row
    // alike.
    const QString written = values[n]->Get_Format();
    catalogue::AssignNumericValue(values[n], values[n]->Get_properties()->Get_propDef(), *records[n]);
    EXPECT_EQ(values[n]->Get_Format(), written) << n;
  }
  // Must come before the grid rows are read, as the store reads the database and not these
  // objects.
  cat.commit();

  const std::vector<GridRow> rows = glue::JointGridRows(*store, units, joint.assembly);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], sys(quillet[0]));
  EXPECT_EQ(rows[1][1], sys(quillet[1]));
}

// The window: marking, copying, pasting and the buffer window.
class QuilletJointWindow : public QuilletJoint {
 protected:
  void open() {
    logic = std::make_unique<glue::Form1Logic>(*store);
    // The units are given to the logic before the window starts, so that its grid can use them
    // from the first joint shown.
    logic->setUnits(units);
    window = std::make_unique<glue::TForm1>(*logic, automation::IPellundProvider(), QString());
    window->Start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window starts in reading mode, and most of these tests change data, so every one begins
    // with editing switched on.
    QTest::mouseClick(window->modePanel(), Qt::LeftButton);
    ASSERT_TRUE(logic->editMode());
  }
  // Chooses one item in each tree, which is what makes a joint current and fills the glue list and
  // the grid. Each name must be unique in its tree, or the click could choose another joint than
  // the test means.
  void pair(const QString& first, const QString& second) {
    for (auto [which, name] : {std::pair{1, first}, std::pair{2, second}}) {
      QTreeWidget* tree = window->tree(which);
      const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1) << name.toStdString();
      for (QTreeWidgetItem* p = found[0]->parent(); p; p = p->parent()) p->setExpanded(true);
      // Parents are opened first and the item is scrolled into view after that, because its
      // rectangle is valid for a click only then.
      tree->scrollToItem(found[0]);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
    }
  }
  QTableWidget* grid() const { return window->propertyGrid(); }
  // The click is sent straight to the grid's own viewport, so it reaches the grid even where the
  // frozen name column lies over column 0.
  void pressRow(int row, Qt::KeyboardModifiers mods = {}) {
    const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, mods, cell.center());
  }
  QStringList names() const {
    QStringList out;
    // A joint without properties still shows one row, and that row may have no item, which is read
    // here as an empty name.
    for (int r = 0; r < grid()->rowCount(); ++r)
      out << (grid()->item(r, 0) ? grid()->item(r, 0)->text() : "");
    return out;
  }
  bool enabled(const char* name) const { return window->action(QString::fromLatin1(name))->isEnabled(); }

  // Declared before the window so that it is destroyed after it, since the window keeps using it
  // until its end.
  std::unique_ptr<glue::Form1Logic> logic;
  std::unique_ptr<glue::TForm1> window;
};

TEST_F(QuilletJointWindow, CopyMarkedAndSelectedRowsPasteOnceAndEmptyTheBuffer) {
  for (int n = 1; n <= 5; ++n) write(joint.count, glue::kSingle, n, n, n);
  // A second joint, a with x, that already holds the value 1. It is the target of the paste, and
  // its own row tests the skipping of duplicates.
  const qint64 other = store->writeAssembly(ids.a, ids.x, ids.k, false);
  write(joint.count, glue::kSingle, 1, 1, 1, " ", -1, -1, other);
  open();
  pair("a", "b");
  ASSERT_EQ(grid()->rowCount(), 5);
  EXPECT_EQ(grid()->item(2, 1)->text(), "3");
  EXPECT_TRUE(enabled("tbCopyProp") && enabled("tbEditProp") && enabled("tbDelProp"));
  // With nothing copied yet, the commands that need a filled buffer are all closed.
  EXPECT_FALSE(enabled("tbPasteProp") || enabled("tbBuffer") || enabled("tbClearBuffer"));

  // Ctrl marks row 5; the keys select rows 1 to 3 and keep the mark
  grid()->setFocus();
  pressRow(4, Qt::ControlModifier);
  // The mark is kept in the first cell under UserRole + 3, as 1 for marked and 0 for not. It is
  // separate from the selection, which is why moving with the keys keeps it.
  EXPECT_EQ(grid()->item(4, 0)->data(Qt::UserRole + 3).toInt(), 1);
  // Four steps up lead from row index 4 to 0, and the two steps with Shift then select indexes 0
  // to 2.
  for (int n = 0; n < 4; ++n) QTest::keyClick(grid(), Qt::Key_Up);
  QTest::keyClick(grid(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(grid(), Qt::Key_Down, Qt::ShiftModifier);
  window->action("tbCopyProp")->trigger();
  // Three selected rows and one marked row make four. The second copy adds nothing, since the same
  // rows are in the buffer already.
  EXPECT_EQ(logic->buffer().size(), 4);
  window->action("tbCopyProp")->trigger();
  EXPECT_EQ(logic->buffer().size(), 4);
  EXPECT_TRUE(enabled("tbPasteProp") && enabled("tbBuffer") && enabled("tbClearBuffer"));
  // a press without Ctrl clears the marks
  pressRow(1);
  EXPECT_EQ(grid()->item(4, 0)->data(Qt::UserRole + 3).toInt(), 0);

  // pasting twice adds once; the row "1" the joint has already is skipped
  pair("a", "x");
  // Only the row written above for this joint. The buffer holds 1, 2, 3 and 5, so the first paste
  // adds three rows and the second none.
  ASSERT_EQ(grid()->rowCount(), 1);
  window->action("tbPasteProp")->trigger();
  window->action("tbPasteProp")->trigger();
  QStringList values;
  for (int r = 0; r < grid()->rowCount(); ++r) values << grid()->item(r, 1)->text();
  EXPECT_EQ(values, (QStringList{"1", "2", "3", "5"}));

  // the buffer window removes exactly the three selected rows
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Буфер обмена");
    auto* g = d->findChild<QTableWidget*>("strgProperties");
    ASSERT_EQ(g->rowCount(), 4);
    // Rows 0 to 2 over columns 0 to 6. Marking whole rows leaves the value 5 as the one that must
    // survive.
    g->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 6), true);
    d->findChild<QAction*>("tbDelFromBuf")->trigger();
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->item(0, 1)->text(), "5");
    QTest::mouseClick(d->findChild<QPushButton*>("btnExit"), Qt::LeftButton);
  });
  // Returns only after the queued steps have closed the buffer window; the buffer must then have
  // lost the same rows as that window's grid.
  window->action("tbBuffer")->trigger();
  EXPECT_EQ(logic->buffer().size(), 1);
  window->action("tbClearBuffer")->trigger();
  EXPECT_EQ(logic->buffer().size(), 0);
  EXPECT_FALSE(enabled("tbPasteProp") || enabled("tbBuffer") || enabled("tbClearBuffer"));
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(QuilletJointWindow, PastingAfterTheSourceWasDeletedSaysSoAndWritesNoBareProperty) {
  write(joint.count, glue::kSingle, 7, 7, 7);
  write(joint.text, glue::kText, 0, 0, 0, "ровно");
  store->writeAssembly(ids.a, ids.x, ids.k, false);
  open();
  pair("a", "b");
  grid()->setFocus();
  grid()->selectAll();
  window->action("tbCopyProp")->trigger();
  // Both rows are in the buffer before one of them is deleted, which sets up the case: a buffered
  // row whose source property no longer exists.
  ASSERT_EQ(logic->buffer().size(), 2);
  // Without Ctrl, so the click leaves only this row selected and the delete takes the text row
  // alone.
  pressRow(1);
  window->action("tbDelProp")->trigger();
  EXPECT_EQ(names(), QStringList{"Число слоёв"});
  pair("a", "x");
  window->action("tbPasteProp")->trigger();
  EXPECT_EQ(names(), QStringList{"Число слоёв"});
  // The delete raised no box of its own, so the single box here belongs to the paste. It names the
  // property that could not be pasted, while the other one was added.
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_TRUE(boxes.boxes()[0].text.contains("Примечание")) << boxes.boxes()[0].text.toStdString();
}

TEST_F(QuilletJointWindow, TheEditorWindowAddsATolerance) {
  open();
  pair("a", "b");
  // This joint has no properties; the one row is the empty one. The count is 1 again after adding,
  // so the texts have to be checked and not the number of rows.
  EXPECT_EQ(grid()->rowCount(), 1);
  // Two modal windows are nested here. This body runs in the event loop of the editor window, and
  // the timer set inside it runs in the loop of the property chooser that the click on
  // btnChooseProp opens.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Значение свойства");
    auto* ok = d->findChild<QPushButton*>("btnOK");
    EXPECT_FALSE(ok->isEnabled());
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(chooser);
      EXPECT_EQ(chooser->windowTitle(), "Выбор свойства.");
      auto* tree = chooser->findChild<QTreeWidget*>("dxDBTreeList1");
      const auto found = tree->findItems("Температура отверждения", Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      EXPECT_TRUE(tree->findItems("Токсичен", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
      tree->setCurrentItem(found[0]);
      QTest::mouseClick(chooser->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    // Blocks until the chooser closes; the name and unit of the chosen property can be read right
    // after it.
    QTest::mouseClick(d->findChild<QPushButton*>("btnChooseProp"), Qt::LeftButton);
    EXPECT_EQ(d->findChild<QLineEdit*>("edPropName")->text(), "Температура отверждения");
    EXPECT_EQ(d->findChild<QLabel*>("Label3")->text(), "Единица измерения: °F");
    QTest::mouseClick(d->findChild<QRadioButton*>("rbtnNear"), Qt::LeftButton);
    QTest::keyClicks(d->findChild<QLineEdit*>("edNum"), "68");
    // Typed with a comma, while the upper deviation below is typed with a point: both signs must
    // be accepted whatever the locale.
    QTest::keyClicks(d->findChild<QLineEdit*>("edNumDown"), "-1,8");
    EXPECT_FALSE(ok->isEnabled());  // the upper deviation is still empty
    QTest::keyClicks(d->findChild<QLineEdit*>("edNumUp"), "3.6");
    EXPECT_TRUE(ok->isEnabled());
    // One key makes the text invalid and the next one removes it again, so the state of OK must
    // follow every change and not just the first complete input.
    QTest::keyClick(d->findChild<QLineEdit*>("edNumDown"), Qt::Key_Period);  // "-1,8." is no number
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClick(d->findChild<QLineEdit*>("edNumDown"), Qt::Key_Backspace);
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  window->action("tbAddProp")->trigger();
  ASSERT_EQ(grid()->rowCount(), 1);
  EXPECT_EQ(grid()->item(0, 1)->text(), sys("68<-1.8 .. 3.6>"));
  EXPECT_EQ(grid()->item(0, 2)->text(), "°F");
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Each shown column is as wide as its texts and title (the name up to what
// leaves the widest other column beside it, or half the grid); a grid too
// narrow for them scrolls sideways, and the names stay at its left.
TEST_F(QuilletJointWindow, TheGridShowsWholeTextsAndKeepsTheNamesWhileScrolling) {
  // The rows bring a wide value, a filled context, a unit and a long text, so that each shown
  // column has something that decides its width.
  write(joint.temperature, glue::kRange, 0, 0, 100);
  write(joint.temperature, glue::kTolerance, 20, 19, 22, " ", -1, joint.context);
  write(joint.length, glue::kSingle, 0.0125, 0.0125, 0.0125);
  write(joint.text, glue::kText, 0, 0, 0, "Склеивать после обезжиривания и сушки");
  open();
  pair("a", "b");
  ASSERT_EQ(grid()->rowCount(), 4);
  QTableView* names = window->frozenColumn();
  const auto wanted = [&](int c) {
    // Held through the base class because QTableView makes sizeHintForColumn protected, while it
    // is public in QAbstractItemView.
    const QAbstractItemView* view = grid();
    return std::max(view->sizeHintForColumn(c), grid()->horizontalHeader()->sectionSizeHint(c));
  };
  const auto check = [&](const char* when) {
    const int room = grid()->viewport()->width();
    const int widest = std::max({wanted(1), wanted(2), wanted(3)});
    // The name gets what it wants, up to a limit. With 480 pixels of room, a widest other column
    // of 200 and a name wanting 400, the limit is max(480 - 200, 240) = 280, so 280 is enough.
    // With a widest column of 300, half the room, 240, would apply.
    EXPECT_GE(grid()->columnWidth(0), std::min(wanted(0), std::max(room - widest, room / 2))) << when;
    for (int c = 1; c < 4; ++c) EXPECT_GE(grid()->columnWidth(c), wanted(c)) << when << ", column " << c;
    EXPECT_TRUE(names->isVisible()) << when;
    EXPECT_EQ(names->columnWidth(0), grid()->columnWidth(0)) << when;
    // The frozen column is a view of its own laid over the grid. It must sit just inside the
    // grid's frame and be as wide as the column it covers, or the names would not line up with
    // their rows.
    EXPECT_EQ(names->geometry().topLeft(), QPoint(grid()->frameWidth(), grid()->frameWidth())) << when;
  };
  window->resize(1600, window->height());
  // The new size reaches the grid and its columns through events, which have to be handled before
  // the widths are measured.
  QApplication::processEvents();
  check("wide");
  EXPECT_EQ(grid()->horizontalScrollBar()->maximum(), 0) << "the wide window has room for every text";

  window->resize(500, window->height());
  QApplication::processEvents();
  check("narrow");
  QScrollBar* sideways = grid()->horizontalScrollBar();
  // Without something to scroll, the checks that follow would pass without testing anything.
  ASSERT_GT(sideways->maximum(), 0);
  sideways->setValue(sideways->maximum());
  QApplication::processEvents();
  check("scrolled");
  const QModelIndex name = grid()->model()->index(3, 0);
  // Both views show the same index. In the grid it has moved out to the left, while in the overlay
  // it still begins at 0.
  EXPECT_LT(grid()->visualRect(name).left(), 0) << "the grid's own column 0 is scrolled away";
  EXPECT_EQ(names->visualRect(name).left(), 0) << "the names stay";
  EXPECT_LE(grid()->visualRect(grid()->model()->index(3, 3)).right(), grid()->viewport()->width());

  // A click on a name selects its row and gives the grid the focus; the
  // grid stays scrolled.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The click goes to the overlay, yet the row, the focus and the scroll position checked below
  // are the grid's. Making a cell of column 0 current would normally scroll the grid back to its
  // left end.
  QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualRect(name).center());
  EXPECT_EQ(grid()->currentRow(), 3);
  EXPECT_EQ(QApplication::focusWidget(), grid());
  EXPECT_EQ(sideways->value(), sideways->maximum());
  // Moving along the row never leaves a cell under the names.
  QTest::keyClick(grid(), Qt::Key_Right);
  ASSERT_EQ(grid()->currentIndex().column(), 1);
  // A cell can be inside the viewport and still hidden by the overlay, so its left edge is
  // compared with the width of the names and not with 0.
  EXPECT_GE(grid()->visualRect(grid()->currentIndex()).left(), names->width());
}

// A marked row stands apart from the selected one and from the others, in
// the names too.
TEST_F(QuilletJointWindow, MarkedRowsAreDrawnApart) {
  for (int n = 1; n <= 3; ++n) write(joint.count, glue::kSingle, n, n, n);
  open();
  pair("a", "b");
  ASSERT_EQ(grid()->rowCount(), 3);
  // Row 1 is marked, row 0 is then selected, and row 2 is left plain, so all three states are on
  // the screen at once.
  pressRow(1, Qt::ControlModifier);
  grid()->selectRow(0);
  QApplication::processEvents();
  // The colour at the right end of a cell, where no text is.
  const auto colour = [&](QAbstractItemView* view, int row, int column) {
    const QRect cell = view->visualRect(view->model()->index(row, column));
    // Reads the colour from the painted picture, not from the model, so it covers what the user
    // really sees. The point lies two pixels inside the right edge at half height.
    return view->viewport()->grab().toImage().pixelColor(cell.right() - 2, cell.center().y());
  };
  const QColor marked = colour(grid(), 1, 1);
  // The mark's colour is taken once from the grid and must be the same in the frozen column,
  // though that is a separate view with its own painting.
  for (auto [view, column] : {std::pair<QAbstractItemView*, int>{grid(), 1}, {window->frozenColumn(), 0}}) {
    SCOPED_TRACE(column);
    const QColor selected = colour(view, 0, column), plain = colour(view, 2, column);
    EXPECT_EQ(colour(view, 1, column), marked);
    EXPECT_NE(marked, selected);
    EXPECT_NE(marked, plain);
    EXPECT_NE(selected, plain);
  }
  // Selected as well, it stays marked.
  grid()->selectRow(1);
  QApplication::processEvents();
  EXPECT_EQ(colour(grid(), 1, 1), marked);
}

// A click on a row, then Ctrl-clicks on rows below it, on the values or on
// the names: Ctrl+C copies the clicked row and the Ctrl-clicked ones, none
// between.
TEST_F(QuilletJointWindow, CtrlClicksAfterAClickMarkSingleRows) {
  for (int n = 1; n <= 5; ++n) write(joint.count, glue::kSingle, n, n, n);
  open();
  pair("a", "b");
  ASSERT_EQ(grid()->rowCount(), 5);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const std::pair<const char*, QAbstractItemView*> places[] = {{"the values", grid()},
                                                               {"the names", window->frozenColumn()}};
  for (const auto& [where, view] : places) {
    SCOPED_TRACE(where);
    // The two rounds share one window, so the buffer is emptied first. The marks left from the
    // round before go with the plain click on row 0.
    window->action("tbClearBuffer")->trigger();
    // In the grid the click goes to column 1, because column 0 lies under the names; the frozen
    // view is clicked in its own column 0.
    const int column = view == grid() ? 1 : 0;
    const auto click = [&](int row, Qt::KeyboardModifiers mods) {
      const QRect cell = view->visualRect(view->model()->index(row, column));
      QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, cell.center());
    };
    click(0, {});
    click(2, Qt::ControlModifier);
    click(4, Qt::ControlModifier);
    QList<int> selected;
    for (const QModelIndex& i : grid()->selectionModel()->selectedRows()) selected << i.row();
    // Ctrl-clicks add marks and leave the selection alone, so only the row clicked first is
    // selected.
    EXPECT_EQ(selected, QList<int>{0});
    // Sent to the grid in both rounds, also after clicks on the names. The selected row 0 and the
    // marked rows 2 and 4 give the values 1, 3 and 5, in the order of the rows.
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    QStringList copied;
    for (const GridRow& row : logic->buffer().rows()) copied << row[1];
    EXPECT_EQ(copied, (QStringList{"1", "3", "5"}));
  }
}

// At the window's default size and a little larger, with a name as long as
// the catalogue's definitions have, the unit and context columns come whole
// into view beside the names as the user moves along a row with the arrow
// keys.
TEST_F(QuilletJointWindow, TheUnitColumnCanBeReadAtTheDefaultSizes) {
  // The name is long enough to claim all the width it can get, which is what could push the unit
  // and context columns out of view.
  auto* thickness = cat.make<TPropDef>("Толщина клеевого шва после отверждения при нормальных условиях");
  thickness->Set_PropType(0);
  auto* length = cat.make<TMEntityReference>();
  // This reference gives the definition the nature of a length, through which the user's unit мм
  // is found for it.
  length->Set_ObjectID(kLengthNature);
  thickness->Set_mEntityReference(length);
  // The value row below refers to the definition by its id, so the definition has to be in the
  // database first.
  cat.commit();
  write(thickness->id(), glue::kSingle, 0.0125, 0.0125, 0.0125, " ", -1, joint.context);
  write(joint.temperature, glue::kTolerance, 20, 19, 22, " ", -1, joint.context);
  write(joint.text, glue::kText, 0, 0, 0, "Склеивать после обезжиривания и сушки");
  for (const QSize size : {QSize(800, 600), QSize(900, 650)}) {
    SCOPED_TRACE(size.width());
    open();
    window->resize(size);
    QApplication::processEvents();
    QApplication::processEvents();
    pair("a", "b");
    ASSERT_EQ(grid()->rowCount(), 3);
    QApplication::processEvents();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const QRect value = grid()->visualRect(grid()->model()->index(0, 1));
    // Starts in the value column, which one press of Right leaves for the unit and a second for
    // the context.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, value.center());
    ASSERT_EQ(grid()->currentIndex(), grid()->model()->index(0, 1));
    const int names = window->frozenColumn()->width();
    for (const int column : {2, 3}) {
      QTest::keyClick(grid(), Qt::Key_Right);
      ASSERT_EQ(grid()->currentIndex().column(), column);
      const QRect cell = grid()->visualRect(grid()->currentIndex());
      // Each cell must lie wholly between the right edge of the names and the right edge of the
      // viewport at the moment it becomes current.
      EXPECT_GE(cell.left(), names) << "column " << column << " under the names";
      EXPECT_LE(cell.right(), grid()->viewport()->width()) << "column " << column << " cut at the right";
    }
    EXPECT_EQ(grid()->item(0, 2)->text(), "мм");
  }
}

// Enter in "Значение" saves the value typed, as "&ОК" does; it opens no
// chooser.
TEST_F(QuilletJointWindow, EnterInTheValueConfirmsIt) {
  open();
  pair("a", "b");
  QStringList opened;  // windows Enter opened
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    // Queued inside the editor's event loop, so that it runs in the chooser opened by the click
    // below.
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(chooser);
      auto* tree = chooser->findChild<QTreeWidget*>("dxDBTreeList1");
      const auto found = tree->findItems("Число слоёв", Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      tree->setCurrentItem(found[0]);
      QTest::mouseClick(chooser->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(d->findChild<QPushButton*>("btnChooseProp"), Qt::LeftButton);
    // The chooser took the activation away, and without an active window the focus check below
    // would fail.
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    auto* number = d->findChild<QLineEdit*>("edNum");
    QTest::mouseClick(number, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), number);
    QTest::keyClicks(number, "7");
    // Set before Return is pressed. If Return opened another window, the key press would not come
    // back until that window closed, so this notes its title and closes it, and the test fails
    // with the title instead of hanging.
    QTimer::singleShot(0, [&] {
      QWidget* other = QApplication::activeModalWidget();
      if (!other || other == d) return;
      opened << other->windowTitle();
      qobject_cast<QDialog*>(other)->reject();
    });
    QTest::keyClick(number, Qt::Key_Return);
    // If Return did not close the editor, it is closed here without saving, so trigger() can
    // return and the missing row is reported below.
    if (d->isVisible()) d->reject();
  });
  window->action("tbAddProp")->trigger();
  EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
  ASSERT_EQ(names(), QStringList{"Число слоёв"});
  EXPECT_EQ(grid()->item(0, 1)->text(), "7");
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

// F4, Ctrl+C, Ctrl+V and Shift+F3 by keys alone, the menu never opened,
// with the focus in the glue list and in the grid.
TEST_F(QuilletJointWindow, TheKeysWorkFromTheListAndTheGridWithoutTheMenu) {
  write(joint.count, glue::kSingle, 7, 7, 7);
  write(joint.text, glue::kText, 0, 0, 0, "ровно");
  store->writeAssembly(ids.a, ids.x, ids.k, false);
  open();
  int menuOpened = 0;
  // Counts openings of the menu. The count must still be 0 at the end, which proves that the state
  // of the commands does not depend on the menu having been shown.
  QObject::connect(window->editorMenu(), &QMenu::aboutToShow, [&] { ++menuOpened; });
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The key goes to the focus; the modal window it opens is read and closed.
  struct Seen {
    QString caption, field;
    int rows = -1;
  };
  const auto press = [&](int key, Qt::KeyboardModifiers mods = {}) {
    Seen seen;
    // If the key opens a window, this runs inside it and closes it. If not, it runs in
    // processEvents() below and finds nothing. Either way it is finished before seen, which it
    // holds by reference, is returned.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      seen.caption = d->windowTitle();
      if (auto* e = d->findChild<QLineEdit*>("edPropName")) seen.field = e->text();
      if (auto* g = d->findChild<QTableWidget*>("strgProperties")) seen.rows = g->rowCount();
      d->reject();
    });
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus);
    if (!focus) return seen;
    QTest::keyClick(focus, Qt::Key(key), mods);
    QApplication::processEvents();
    // The offscreen platform gives the window no activation back.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // A window opened by a key must give the focus back to the place it was called from, or the
    // next key of the user would go astray.
    EXPECT_EQ(QApplication::focusWidget(), focus);
    return seen;
  };
  // The user's place: the glue list (its first glue) or a row of the grid.
  const auto go = [&](bool toList, int row) {
    if (!toList) return pressRow(row);
    QTreeWidget* list = window->glueList();
    ASSERT_GT(list->topLevelItemCount(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(0)).center());
  };
  const QStringList both{"Число слоёв", "Примечание"};

  // A tree has the focus: the property keys do nothing.
  pair("a", "b");
  window->tree(1)->setFocus();
  // The commands bound to the keys are closed while a tree has the focus, so F4 on the next line
  // must open no window.
  EXPECT_FALSE(enabled("mmEditProp") || enabled("mmCopyProp") || enabled("mmParentInfo") ||
               enabled("mmShowVmd"));
  EXPECT_EQ(press(Qt::Key_F4).caption, "");

  // From the list the grid's current row (the first) is copied and edited;
  // from the grid the row clicked. Each place pastes into another joint.
  for (const bool toList : {true, false}) {
    SCOPED_TRACE(toList ? "the glue list" : "the grid");
    // The rows differ on purpose: the list round takes the grid's first row, the grid round the
    // second. The names in both are in the same order, so row is also the index of the expected
    // name.
    const int row = toList ? 0 : 1;
    pair("a", "b");
    go(toList, row);
    ASSERT_EQ(QApplication::focusWidget(),
              toList ? static_cast<QWidget*>(window->glueList()) : static_cast<QWidget*>(grid()));
    EXPECT_TRUE(enabled("mmShowVmd"));
    // Of the commands checked here, this one belongs to the glue list alone, while mmShowVmd works
    // from both places.
    EXPECT_EQ(enabled("mmParentInfo"), toList);
    EXPECT_EQ(press(Qt::Key_C, Qt::ControlModifier).caption, "");
    // The buffer is not emptied between the rounds: it holds one row after the first and two after
    // the second.
    EXPECT_EQ(logic->buffer().size(), row + 1);
    Seen seen = press(Qt::Key_F4);
    EXPECT_EQ(seen.caption, "Значение свойства");
    EXPECT_EQ(seen.field, both[row]);
    seen = press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(seen.caption, "Буфер обмена");
    EXPECT_EQ(seen.rows, row + 1);
    pair("a", "x");
    go(toList, 0);
    press(Qt::Key_V, Qt::ControlModifier);
    // The first round pastes one property. In the second the buffer holds both, and the one
    // already in the joint is skipped, so two names are there and not three.
    EXPECT_EQ(names(), both.mid(0, row + 1));
  }

  EXPECT_EQ(menuOpened, 0);
  EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A stored value opens with OK closed and the focus on "О&тмена"; only a
// change opens OK, and a buffered row is shown read-only.
TEST_F(QuilletJointWindow, TheEditorOpensOnAValueWithOkClosedAndTheFocusOnCancel) {
  const qint64 property = write(joint.count, glue::kSingle, 3, 3, 3);
  for (glue::EditorCase editorCase : {glue::EditorCase::Change, glue::EditorCase::View}) {
    const bool view = editorCase == glue::EditorCase::View;
    SCOPED_TRACE(view ? "view" : "change");
    glue::ValueEditorLogic editor(*store, units);
    editor.open(editorCase, property, joint.count);
    // Built directly and opened with show(), which does not block, so the steps can follow in
    // plain order without a timer.
    glue::TfrmChooseProp d(editor, joint.assembly);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto* ok = d.findChild<QPushButton*>("btnOK");
    auto* number = d.findChild<QLineEdit*>("edNum");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d.findChild<QPushButton*>("btnCancel"));
    EXPECT_EQ(number->text(), "3");
    EXPECT_EQ(number->isEnabled(), !view);
    QTest::keyClicks(number, "5");
    // In the view case the field is disabled and ignores the typing, so OK has nothing to open it.
    // In the change case the same key opens it.
    EXPECT_EQ(ok->isEnabled(), !view);
    // Sent to the dialog itself and not to the field. Even after the change typed above, the
    // database must still hold 3.
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stored(property, "BU_ORIGIN"), 3);  // Return is "О&тмена"
  }
}

// The buffer window shows every title whole, in view as it opens.
TEST_F(QuilletJointWindow, TheBufferShowsWholeTitles) {
  write(joint.temperature, glue::kTolerance, 20, 19, 22, " ", -1, joint.context);
  write(joint.length, glue::kSingle, 0.0125, 0.0125, 0.0125);
  write(joint.text, glue::kText, 0, 0, 0, "Склеивать после обезжиривания и сушки");
  glue::CopyBuffer buffer;
  // Filled straight from the rows of the joint, so the buffer window is tested without the main
  // window.
  buffer.copy(glue::JointGridRows(*store, units, joint.assembly));
  glue::TfrmBuffer d(buffer, {});
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QTableWidget* g = d.grid();
  EXPECT_EQ(g->horizontalHeaderItem(2)->text(), "Ед. измерения");
  // Columns 0 to 3 are the ones with titles to read; those behind them hold ids and the kind.
  for (int c = 0; c < 4; ++c) {
    EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c)) << c;
    // The right edge of each column must lie inside the viewport, so all four titles can be read
    // without scrolling or resizing.
    EXPECT_LE(g->columnViewportPosition(c) + g->columnWidth(c), g->viewport()->width()) << c;
  }
}

}  // namespace
}  // namespace gluetest
