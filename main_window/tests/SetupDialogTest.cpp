// The settings dialog against a real Orvando on the test's own bus: the unit
// list, binding, and what Cancel keeps.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "catalogue/testing/OwnWindowContext.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "main_window/settings/SetupDialog.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "units_server/testing/OrvandoOnBus.h"

using namespace mainwindow;

namespace {

// From data/units/units.json.
const QString kLinearSize = "V034A82C31C6C44CC823E2851EB26E413";  // Линейный размер (м basic)
const QString kThickness = "VD365431448F449839ED0BB225A7754C5";   // under Линейный размер
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";

// Units client and config registry are reached through global functions, so a test would hand them
// on to the next one if TearDown did not free them. TearDown runs before the members are
// destroyed, so the temporary home and the bus still exist at that point.
class Setup : public ::testing::Test {
 protected:
  void SetUp() override { core::ClearDeferredMessages(); }
  void TearDown() override {
    catalogue::FreePropValuePresentation();
    core::FreeConfigRegistry();
    core::ClearDeferredMessages();
  }
  // Brings up the bus, then the server on it, then the program's units client over the test's
  // connection. The order matters: the client is expected to find its server at once. A failing
  // ASSERT leaves this helper only, not the test that called it.
  void startUnits() {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    client = bus.connect("client");
    ASSERT_TRUE(unitstest::RegisterOrvando(bus));
    ASSERT_NE(catalogue::CreatePropValuePresentation(client)->Server(), nullptr);
  }
  // Selects by unit entity id, through the tree's current index, so the dialog reacts as it does
  // to a user's choice. The cast relies on the tree showing a QStandardItemModel directly, with no
  // proxy between.
  void choose(SetupDialog& d, const QString& id) {
    auto* tree = d.findChild<QTreeView*>("tvEntity");
    auto* model = static_cast<QStandardItemModel*>(tree->model());
    QStandardItem* item = catalogue::SelectItemNode(*model, id);
    ASSERT_NE(item, nullptr) << id.toStdString();
    tree->setCurrentIndex(item->index());
  }
  // "status designation" of each unit row.
  static QStringList rows(SetupDialog& d) {
    // Column 0 is the status and column 2 the designation. A row without a status still gets the
    // separating blank, so it reads " мм" with a leading space.
    QStringList out;
    auto* list = d.findChild<QTreeWidget*>("lvMUnits");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(2);
    return out;
  }

  testkit::TempHome home;
  comtest::PrivateBus bus;
  // QDBusConnection has no default constructor, so a placeholder stands here until startUnits
  // assigns the real connection.
  QDBusConnection client{QString()};
  // Stands in for the message boxes: a test queues the answer before the step that asks, then
  // reads the recorded boxes in the order they were shown.
  uikit::AnsweringUiService boxes;
};

}  // namespace

// The first flag gives Б and the second П, in that order when both hold.
TEST(SetupStatus, Letters) {
  EXPECT_EQ(SetupLogic::StatusText(true, false), "Б");
  EXPECT_EQ(SetupLogic::StatusText(false, true), "П");
  EXPECT_EQ(SetupLogic::StatusText(true, true), "БП");
  EXPECT_EQ(SetupLogic::StatusText(false, false), "");
}

TEST(SetupRules, AFontSizeNotListedGoesBeforeTheFirstLarger) {
  const QStringList sizes = {"8", "10", "12", "14", "18", "24"};
  struct Case {
    int size, row;
  };
  // 16 passes 8, 10, 12 and 14 and stops before 18, hence row 4. 36 is larger than the whole list
  // and goes to its end, row 6. 12 is itself listed at index 2, and the answer is the row after
  // it, 3: an equal size does not count as larger.
  for (const Case& c : {Case{9, 1}, Case{7, 0}, Case{16, 4}, Case{36, 6}, Case{12, 3}})
    EXPECT_EQ(SetupLogic::SizeInsertRow(sizes, c.size), c.row) << c.size;
  EXPECT_EQ(SetupLogic::SizeInsertRow({}, 10), 0);
}

TEST_F(Setup, RemovingAToolAsksFirst) {
  ToolsLogic tools;
  // Row -1 appends a new entry.
  ASSERT_TRUE(tools.Store(-1, {"Калькулятор", "/usr/bin/calc", "", ""}));
  boxes.answer(uikit::AnswerNo);
  // A refusal must leave the list as it was and return false, so the caller can tell that nothing
  // changed.
  EXPECT_FALSE(SetupLogic::RemoveTool(tools, 0));
  EXPECT_EQ(tools.Entries().size(), 1u);
  ASSERT_EQ(boxes.boxes().size(), 1);
  EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8("Удалить \"Калькулятор\" ?"));
  boxes.answer(uikit::AnswerYes);
  EXPECT_TRUE(SetupLogic::RemoveTool(tools, 0));
  EXPECT_TRUE(tools.Entries().empty());
}

TEST_F(Setup, EntitiesOfOneNatureKeepTheListAndBindingsMarkTheRows) {
  startUnits();
  SetupDialog d(catalogue::ProgramContext());
  d.Prepare();
  d.show();
  choose(d, kLinearSize);
  auto* list = d.findChild<QTreeWidget*>("lvMUnits");
  ASSERT_GT(list->topLevelItemCount(), 1);
  // The item pointer serves as a marker: a refill would put another item in row 0, which texts
  // alone would not reveal.
  QTreeWidgetItem* firstRow = list->topLevelItem(0);
  EXPECT_TRUE(rows(d).contains("Б м")) << rows(d).join('|').toStdString();
  choose(d, kThickness);
  EXPECT_EQ(list->topLevelItem(0), firstRow) << "same nature: not refilled";

  // Bind millimetres to the thickness.
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->data(0, catalogue::ItemIDRole).toString() == kMillimetre)
      list->setCurrentItem(list->topLevelItem(i));
  auto* bind = d.findChild<QAction*>("ActionMeasurementConnect");
  ASSERT_TRUE(bind->isEnabled());
  // The action binds the list's current row to the entity chosen in the tree, so both have to be
  // set beforehand.
  bind->trigger();
  EXPECT_TRUE(rows(d).contains("Б м"));
  EXPECT_TRUE(rows(d).contains("П мм"));
  // The binding reaches the registry with the trigger itself, not with OK. That is why Cancel
  // further down cannot take it back.
  EXPECT_EQ(catalogue::ReadUnitBinding(core::GetConfigRegistry(), kThickness), kMillimetre);
  // The basic unit bound as well shows both letters.
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(2) == "м") list->setCurrentItem(list->topLevelItem(i));
  // An entity has one bound unit: binding the metre moves П away from the millimetre, whose status
  // becomes empty, while the metre keeps its Б and gains П.
  bind->trigger();
  EXPECT_TRUE(rows(d).contains("БП м"));
  EXPECT_TRUE(rows(d).contains(" мм"));
  // Leaving with Cancel keeps the binding.
  d.reject();
  EXPECT_FALSE(catalogue::ReadUnitBinding(core::GetConfigRegistry(), kThickness).isEmpty());
}

// The units page lists what the units client of the dialog's context
// answers: none there leaves it empty while the program has one.
TEST_F(Setup, TheUnitsPageAsksTheUnitsClientOfItsContext) {
  startUnits();
  // The program's units client runs in both passes; the two differ only in what the dialog's own
  // context holds, so a dialog that asked the program would fail the first pass.
  for (const bool handed : {false, true}) {
    SCOPED_TRACE(handed);
    cattest::OwnWindowContext own;
    own.unitsClient = handed ? catalogue::PropValuePresentation() : nullptr;
    SetupDialog d(own);
    d.Prepare();
    auto* tree = d.findChild<QTreeView*>("tvEntity");
    EXPECT_EQ(tree->model()->rowCount() > 0, handed);
  }
}

TEST_F(Setup, CancelRestoresFontsAndToolsAsTheyWereOnOpening) {
  core::TBORegistry& registry = core::GetConfigRegistry();
  SetupDialog d(catalogue::ProgramContext());
  QMenu menu("Инструменты");
  d.LoadTools();
  d.SetToolsMenu(&menu);
  EXPECT_FALSE(menu.menuAction()->isVisible()) << "no entries: no menu";
  ASSERT_TRUE(d.Tools().Store(-1, {"Калькулятор", "/usr/bin/calc", "", ""}));
  d.LoadTools();  // nothing saved yet: the list is empty again
  EXPECT_TRUE(d.Tools().Entries().empty());
  ASSERT_TRUE(d.Tools().Store(-1, {"Калькулятор", "/usr/bin/calc", "", ""}));
  // SaveTools puts the entry into the registry, so the LoadTools after it finds the entry that the
  // earlier, unsaved Store lost.
  d.Tools().SaveTools(registry);
  d.LoadTools();
  d.SetToolsMenu(&menu);
  EXPECT_TRUE(menu.menuAction()->isVisible());
  ASSERT_EQ(menu.actions().size(), 1);

  // One saved tool and the fonts as loaded are the state that reject has to bring back.
  d.Prepare();
  d.show();
  d.findChild<QTabWidget*>("pc")->setCurrentWidget(d.findChild<QWidget*>("tsTools"));
  auto* del = d.findChild<QAction*>("ActionDel");
  ASSERT_TRUE(del->isEnabled());
  boxes.answer(uikit::AnswerYes);
  del->trigger();
  EXPECT_EQ(boxes.boxes().at(0).text, "Удалить \"Калькулятор\" ?");
  EXPECT_TRUE(d.Tools().Entries().empty());
  // The menu follows the deletion at once, before OK or Cancel is chosen.
  EXPECT_FALSE(menu.menuAction()->isVisible());

  d.findChild<QTabWidget*>("pc")->setCurrentWidget(d.findChild<QWidget*>("tsFonts"));
  d.findChild<QListWidget*>("lbFonts")->setCurrentRow(11);  // "Избранное"
  // Remembered rather than assumed, so the checks hold whichever weight the area starts with.
  const bool bold = d.Fonts().GetFont("Избранное").font.bold();
  auto* boldBox = d.findChild<QCheckBox*>("cbBold");
  // click() toggles the box and emits the signals of a user's click.
  boldBox->click();
  EXPECT_NE(d.Fonts().GetFont("Избранное").font.bold(), bold);

  d.reject();
  EXPECT_EQ(d.Fonts().GetFont("Избранное").font.bold(), bold);
  ASSERT_EQ(d.Tools().Entries().size(), 1u);
  EXPECT_TRUE(menu.menuAction()->isVisible());
  // The settings file holds the entry still.
  core::TBORegistry reread;
  // A second registry reads the file afresh, so a deletion that had been written to disk would
  // show here even though the dialog's list is restored.
  reread.LoadFromFile(registry.FileName());
  ASSERT_TRUE(reread.OpenKey("\\tools", false));
  EXPECT_EQ(reread.GetKeyNames(), QStringList{"Калькулятор"});

  // Toggling bold twice leaves font and box as they were; OK saves.
  d.Prepare();
  // The same dialog object is opened again after Cancel, so boldBox still points to its live check
  // box.
  d.show();
  d.findChild<QListWidget*>("lbFonts")->setCurrentRow(11);
  boldBox->click();
  boldBox->click();
  EXPECT_EQ(boldBox->isChecked(), bold);
  EXPECT_EQ(d.Fonts().GetFont("Избранное").font.bold(), bold);
  d.accept();
}
