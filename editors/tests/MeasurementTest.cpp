// The units controls against a real Orvando on the test's own bus: binding,
// conversion on a unit pick, what a refill and an unreadable text do, and
// the unit list over a grid cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <memory>

#include <QAction>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "data/sample/SampleCatalogue.h"
#include "editors/tests/PrivateOrvando.h"
#include "editors/units/Measurement.h"
#include "editors/units/MeasurementCombo.h"
#include "editors/units/MeasurementUnitPopup.h"
#include "editors/units/MeasurementUnitSelect.h"
#include "editors/units/MeasurementUnitSelectLogic.h"
#include "editors/units/UnitTrees.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/WindowOpener.h"
#include "units_server/testing/OrvandoOnBus.h"
#include "window_entries/MainWindowEntries.h"

using namespace editors;

namespace {

// From data/units/units.json.
const QString kThickness = "VD365431448F449839ED0BB225A7754C5";  // Длина / Линейный размер / Толщина
// The basic unit of lengths: binding kThickness selects it, and millimetres and centimetres
// convert through it.
const QString kMetre = "V689DA594A71A4B2FBF96E4FDC38E780F";
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
// Celsius and kelvin differ by an offset and not by a factor, so this pair exercises conversion by
// formula.
const QString kCelsius = "V951C5EA463DA4D87A67D342CFFF9CA1E";
const QString kKelvin = "V3125926AA78845A0A27DD7EA9E1EDE0F";

TEST(MeasurementValue, ReadsCommaThenPointElseNone) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // A comma or a point may separate the decimals, but not both: "1,5.0" fits neither reading.
  // Blanks around the number are accepted and a blank inside is not. An exponent works with a
  // comma as well, so "-3,25e2" is -3.25 times 100, or -325.
  const Case cases[] = {
      {"1,5", 1.5},
      {"1.5", 1.5},
      {" 2 ", 2.0},
      {"-3,25e2", -325.0},
      {",5", 0.5},
      {"7.", 7.0},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"1,5.0", std::nullopt},
      {"1 000", std::nullopt},
      {"1,5мм", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The parser tells "no number" from zero by an empty optional. MeasurementValue below folds
    // the two together, so "abc" and "" read as 0.0 there.
    EXPECT_EQ(ParseMeasurementValue(QString::fromUtf8(c.text)), c.value);
    EXPECT_EQ(MeasurementValue(QString::fromUtf8(c.text)), c.value.value_or(0.0));
  }
  TMeasurementControl none;
  EXPECT_EQ(none.Value(), 0.0) << "no edit reads 0";
}

// Fixture with a units server on a bus of its own and a unit list connected to it. Tests bind an
// entity or a unit through the list's Measurement, attach edits through MeasurementControls, and
// pick units as a user would.
class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper returns from the helper alone. The wrapper makes SetUp stop
    // too, before the list is built on a connection that was not made.
    ASSERT_NO_FATAL_FAILURE(editors::testing::registerOrvando(bus, client));
    combo = std::make_unique<TMUnitComboBox>(nullptr, client);
  }
  void TearDown() override {
    // The list goes first, while its connection and the bus are still up.
    combo.reset();
    // The configuration registry is shared by the process; freeing it keeps one test's settings
    // from staying loaded for the next.
    core::FreeConfigRegistry();
  }
  int indexOf(const QString& designation) const { return combo->findText(designation); }
  QStringList items() const {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  // A pick by the user.
  void pick(const QString& designation) {
    const int i = indexOf(designation);
    // Stops this helper only; the calling test goes on and reports its own checks.
    ASSERT_GE(i, 0) << designation.toStdString();
    combo->setCurrentIndex(i);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so a pick
    // has to send it by hand.
    emit combo->activated(i);
  }

  // Members are destroyed in reverse order: the list, then the connection, then the bus, and the
  // home folder last.
  testkit::TempHome home;
  comtest::PrivateBus bus;
  // QDBusConnection has no default constructor, so it starts with an empty name and is filled in
  // by SetUp.
  QDBusConnection client{QString()};
  std::unique_ptr<TMUnitComboBox> combo;
};

}  // namespace

TEST_F(Units, BindingAnEntityFillsTheNaturesUnitsAndSelectsTheBasicOne) {
  TMeasurement& m = combo->Measurement();
  EXPECT_FALSE(m.Connected());
  m.SetEntityID(kThickness);
  EXPECT_TRUE(m.Connected());
  EXPECT_EQ(m.EntityID(), kThickness);
  EXPECT_EQ(m.EntityName(), "Толщина");
  // The binding names an entity and no unit, so the list falls back on the basic unit of the
  // entity's nature.
  EXPECT_EQ(m.UnitID(), kMetre);
  EXPECT_EQ(m.UnitDesignation(), "м");
  EXPECT_EQ(m.BasicUnitID(), kMetre);
  EXPECT_EQ(m.BasicUnitDesignation(), "м");
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_EQ(combo->currentText(), "м");
  // The drop-down is as long as the list, so it opens without scrolling.
  EXPECT_EQ(combo->maxVisibleItems(), combo->count());
  // The expected order is worked out from the list's own texts, so the check holds whatever units
  // the data has: by designation, ignoring case.
  QStringList sorted = items();
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(items(), sorted);
  EXPECT_TRUE(items().contains("мм") && items().contains("км")) << items().join('|').toStdString();
}

TEST_F(Units, AnEmptyOrUnknownIdEmptiesAndDisablesTheList) {
  for (const QString& id : {QString(), QStringLiteral("VNOSUCHENTITY")}) {
    SCOPED_TRACE(id.toStdString());
    // Binds a valid entity in each round first, so the empty list comes from the bad id and not
    // from the state left by the round before.
    combo->Measurement().SetEntityID(kThickness);
    ASSERT_GT(combo->count(), 0);
    combo->Measurement().SetEntityID(id);
    const TMeasurement& m = combo->Measurement();
    EXPECT_FALSE(m.Connected());
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(combo->isEnabled());
    // The six texts joined are empty only if each one of them is.
    EXPECT_EQ(m.UnitID() + m.UnitDesignation() + m.BasicUnitID() + m.BasicUnitDesignation() + m.EntityID() +
                  m.EntityName(),
              QString());
  }
  // The same rule when the unknown id is that of a unit and not of an entity.
  combo->Measurement().SetUnitID("VNOSUCHUNIT");
  EXPECT_EQ(combo->count(), 0);
  EXPECT_FALSE(combo->isEnabled());
}

TEST_F(Units, PickingAnotherUnitConvertsTheBoundEditsThroughTheBasicUnit) {
  QLineEdit a, b, c;
  // One edit for each kind of text: a whole number, a number with a comma, and no number at all.
  combo->MeasurementControls() = {TMeasurementControl(&a), TMeasurementControl(&b), TMeasurementControl(&c)};
  // Binding comes before the texts are set; it chooses the unit that the numbers typed next are
  // in.
  combo->Measurement().SetUnitID(kMillimetre);
  EXPECT_EQ(combo->currentText(), "мм");
  EXPECT_EQ(combo->Measurement().BasicUnitID(), kMetre);
  a.setText("1500");
  b.setText("2,5");
  c.setText("abc");
  pick("м");
  // 1500 mm is 1.5 m and 2,5 mm is 0.0025 m. The result is written with a point even where a comma
  // was typed.
  EXPECT_EQ(a.text(), "1.5");
  EXPECT_EQ(b.text(), "0.0025");
  EXPECT_EQ(c.text(), "abc") << "an unreadable text stays as typed";
  EXPECT_EQ(combo->Measurement().UnitID(), kMetre);
  EXPECT_EQ(combo->Measurement().UnitDesignation(), "м");
  // The same unit again converts nothing.
  pick("м");
  // Had the second pick converted again from millimetres, 1.5 would have become 0.0015.
  EXPECT_EQ(a.text(), "1.5");
  // The setter converts as the user's pick does.
  combo->SetItemIndex(indexOf("см"));
  // 1.5 m is 150 cm, without the activated signal that pick sends.
  EXPECT_EQ(a.text(), "150");
}

TEST_F(Units, ConversionByFormula) {
  QLineEdit edit;
  combo->MeasurementControls() = {TMeasurementControl(&edit)};
  combo->Measurement().SetUnitID(kCelsius);
  edit.setText("20");
  pick("К");
  // 20 °C plus 273.15 gives 293.15 K; a plain factor could not give this.
  EXPECT_EQ(edit.text(), "293.15");
  EXPECT_EQ(combo->Measurement().UnitID(), kKelvin);
}

TEST_F(Units, ARefillConvertsNothing) {
  QLineEdit edit;
  combo->MeasurementControls() = {TMeasurementControl(&edit)};
  combo->Measurement().SetUnitID(kMillimetre);
  edit.setText("1500");
  // Binding another unit of the same nature refills the list; the number
  // typed stays as it is.
  combo->Measurement().SetUnitID(kMetre);
  EXPECT_EQ(combo->currentText(), "м");
  EXPECT_EQ(edit.text(), "1500");
  // The previous index is where the next pick converts from. After a refill it has to be the bound
  // unit's row, because an index from the old list could point at another unit.
  EXPECT_EQ(combo->PreviousIndex(), combo->currentIndex());
  // So does binding a unit of another nature.
  combo->Measurement().SetUnitID(kCelsius);
  EXPECT_EQ(edit.text(), "1500");
  // A pick after the refill converts from the bound unit.
  pick("К");
  // The 1500 is now taken as degrees Celsius: 1500 + 273.15 = 1773.15. That the same digits once
  // meant millimetres no longer counts.
  EXPECT_EQ(edit.text(), "1773.15");
}

TEST_F(Units, ADestroyedEditIsSkippedAndTheOtherConverts) {
  auto gone = std::make_unique<QLineEdit>("1000");
  QLineEdit kept("2000");
  combo->MeasurementControls() = {TMeasurementControl(gone.get()), TMeasurementControl(&kept)};
  combo->Measurement().SetUnitID(kMillimetre);
  // The edit dies while its control is still in the list, as happens when a form drops a field
  // before the list.
  gone.reset();
  // The control notices that its edit is gone and gives null instead of a stale pointer; the
  // conversion relies on this to pass over it.
  EXPECT_EQ(combo->MeasurementControls().front().Control(), nullptr);
  pick("м");
  EXPECT_EQ(kept.text(), "2");
}

namespace {

// Adds to the units fixture a small grid whose column 2 holds units, and a stored binding of the
// thickness to millimetres. A test calls popup at a point of the grid, finds the opened list with
// shown, and reads the ids picked from chosen.
class UnitPopup : public Units {
 protected:
  void SetUp() override {
    Units::SetUp();
    server = orvando::IOrvando::Create(client);
    model.setColumnCount(3);
    model.setRowCount(3);
    grid.setModel(&model);
    grid.resize(400, 200);
    // Shown, so that the cells have real places for the hit test and for mapping to the screen.
    grid.show();
    core::TBORegistry& settings = core::GetConfigRegistry();
    // The unit bound to an entity is kept in the settings under the entity's id. The list opened
    // later highlights the unit written here.
    settings.OpenKey("\\properties\\bind\\" + kThickness, true);
    settings.WriteString("unit", kMillimetre);
  }
  void TearDown() override {
    // An opened list is a top-level window and can outlive the test body. It is deleted before the
    // base class takes down what it stands on; topLevelWidgets returns a copy, so deleting inside
    // the loop is allowed.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmUnitSelect") delete w;
    Units::TearDown();
  }
  QPoint centre(int row, int column) const { return grid.visualRect(model.index(row, column)).center(); }
  // Row 1 answers with an empty entity id and the others with the thickness, while 2 names the
  // unit column. The return value tells whether a list was opened.
  bool popup(QPoint at) {
    return PopupUnitSelect(
        catalogue::ProgramContext(), at.x(), at.y(), &grid, [this](const QString& id) { chosen << id; }, 2,
        [](int row) { return row == 1 ? QString() : kThickness; }, &server);
  }
  // Looks among visible windows only, so a list that is closed but not yet deleted counts as gone.
  static TfrmUnitSelect* shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TfrmUnitSelect*>(w); f && f->isVisible()) return f;
    return nullptr;
  }

  orvando::IOrvando server;
  QStandardItemModel model;
  QTableView grid;
  QStringList chosen;
};

}  // namespace

TEST_F(UnitPopup, OnlyADataRowOfTheUnitColumnWithAnEntityOpensTheList) {
  struct Case {
    const char* what;
    QPoint at;
    bool opens;
  };
  // The points are in the viewport's coordinates, where the header lies above zero, hence the
  // negative y. The opening case stands last because its list stays open and would be found by the
  // cases after it.
  const Case cases[] = {
      {"another column", centre(0, 1), false},
      {"the header row", QPoint(centre(0, 2).x(), -grid.horizontalHeader()->height() / 2), false},
      {"below the rows", QPoint(centre(0, 2).x(), grid.viewport()->height() - 2), false},
      {"a row without an entity", centre(1, 2), false},
      {"the unit column", centre(2, 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(popup(c.at), c.opens);
    // Checked besides the return value, so that a refusal cannot leave a window behind.
    EXPECT_EQ(shown() != nullptr, c.opens);
  }
}

TEST_F(UnitPopup, ListsTheNaturesUnitsWithTheBoundOneHighlightedAndHandsThePick) {
  ASSERT_TRUE(popup(centre(0, 2)));
  TfrmUnitSelect* f = shown();
  ASSERT_NE(f, nullptr);
  QListWidget* list = f->ListBox();
  EXPECT_EQ(list->objectName(), "ListBox");
  const orvando::IMUnitCol units = server.MEntity(kThickness).MNature().MUnitCol();
  // The expected list comes from the server by the way entity, nature, units. The rows keep the
  // server's order, unlike the combo box, which sorts.
  ASSERT_EQ(list->count(), units.Count());
  for (int i = 0; i < units.Count(); ++i) EXPECT_EQ(list->item(i)->text(), units.Item(i).Designation());
  ASSERT_GE(list->currentRow(), 0);
  // Rows and UnitIDs run in parallel, so the current row gives the id of the highlighted unit,
  // here the one SetUp stored.
  EXPECT_EQ(f->UnitIDs().at(list->currentRow()), kMillimetre);
  // Right-aligned to the unit column, at the cell's top.
  const QPoint corner = grid.viewport()->mapToGlobal(grid.visualRect(model.index(0, 2)).topLeft());
  // QRect::right is left + width - 1, one less than the true edge, so 1 is added before comparing
  // it with the column's edge.
  EXPECT_EQ(f->geometry().right() + 1, corner.x() + grid.columnWidth(2));
  EXPECT_EQ(f->geometry().top(), corner.y());
  EXPECT_EQ(f->size(), QSize(107, 179));

  const int metre = int(f->UnitIDs().indexOf(kMetre));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(metre)).center());
  EXPECT_EQ(chosen, QStringList{kMetre});
  // Deletions asked for with deleteLater wait for the event loop; this carries them out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shown(), nullptr);
}

TEST_F(UnitPopup, EnterChoosesAndEscapeLeavesWithoutAChoice) {
  ASSERT_TRUE(popup(centre(0, 2)));
  // A unit is highlighted from the start, yet Escape must hand nothing over.
  QTest::keyClick(shown()->ListBox(), Qt::Key_Escape);
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_EQ(shown(), nullptr);
  ASSERT_TRUE(popup(centre(0, 2)));
  // No row was chosen after opening, so Enter takes the highlighted one, the bound millimetre.
  QTest::keyClick(shown()->ListBox(), Qt::Key_Return);
  EXPECT_EQ(chosen, QStringList{kMillimetre});
  EXPECT_EQ(shown(), nullptr);
}

namespace {

QStringList namesOf(const std::vector<TAbsTreeElement*>& list) {
  QStringList out;
  for (TAbsTreeElement* e : list) out << e->Get_Name();
  return out;
}

}  // namespace

// The modal picker's mirror: built from the server, rebuilt (not doubled) at
// the next opening, other objects of the catalogue and their edits left alone.
TEST_F(Units, PickerMirrorsTheServerOnceAndLeavesOtherObjectsAlone) {
  model::Install();
  bo::ObjectSystem system(sample::catalogueModel());
  auto* material = system.create<TMaterial>();
  // An edit that is not saved: the mirror must not lose it when it clears its own objects.
  material->Set_Name("Сталь, не сохранена");
  const orvando::IOrvando server = orvando::IOrvando::Create(client);
  int natures = 0, units = 0;
  // The expected counts are taken from the server, so the test does not depend on how many units
  // the data has.
  const orvando::IMNatureCol col = server.MNatureCol();
  natures = col.Count();
  for (int i = 0; i < natures; ++i) units += col.Item(i).MUnitCol().Count();

  // If the second opening added to the mirror without clearing the first, the count of live units
  // would be twice the expected one.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    MirrorUnitTree(system, server);
    int live = 0;
    // The extent may still hold null entries or deleted objects of the earlier mirror, so only
    // live ones are counted.
    for (bo::BusinessObject* o : system.extentObjects(TMUnit::staticClassInfo()))
      live += o && !o->isDeleted();
    EXPECT_EQ(live, units);
    // A null parent asks for the roots.
    EXPECT_EQ(UnitTreeChildren(system, nullptr).size(), size_t(natures)) << "one root per nature";
  }
  EXPECT_FALSE(material->isDeleted());
  EXPECT_EQ(material->Get_Name(), "Сталь, не сохранена");

  TMUnit* mm = FindMirroredUnit(system, kMillimetre);
  ASSERT_NE(mm, nullptr);
  EXPECT_EQ(mm->Get_Name(), "миллиметр");
  TAbsTreeNode* length = mm->Get_partOf();
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->Get_partOf(), nullptr) << "units hang only under natures";
  // Entities come before units and each group is sorted by itself, which is why "Шероховатость"
  // stands ahead of "дециметр".
  EXPECT_EQ(namesOf(UnitTreeChildren(system, length)),
            (QStringList{"Линейный размер", "Шероховатость", "дециметр", "дюйм", "километр", "метр",
                         "микрометр", "миллиметр", "сантиметр", "фут"}))
      << "entities by name, then units by name";
  const std::vector<TAbsTreeElement*> sizes = UnitTreeChildren(system, length);
  // The first child is the entity "Линейный размер", a node with children of its own, so the cast
  // to a tree node holds.
  EXPECT_EQ(namesOf(UnitTreeChildren(system, static_cast<TAbsTreeNode*>(sizes.front()))),
            (QStringList{"Диаметр", "Длина изделия", "Толщина", "Ширина"}));
  EXPECT_EQ(FindMirroredUnit(system, "VNOSUCH"), nullptr);

  struct Case {
    const char* what;
    TAbsTreeElement* chosen;
    QString answer;
  };
  // The metre is the unit held before the pick. Choosing a nature or nothing keeps it; only a unit
  // replaces it.
  const Case cases[] = {
      {"a unit", mm, kMillimetre},
      {"a nature", length, kMetre},
      {"nothing", nullptr, kMetre},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PickedUnitID(kMetre, c.chosen), c.answer);
    // Only the unit case has an answer other than the metre, so the comparison also says which
    // node is a unit.
    EXPECT_EQ(IsUnitNode(c.chosen), c.answer != kMetre);
  }
}

namespace {

// Scrolls first: the rectangle of an item out of view lies outside the viewport, and a click at
// its centre would miss.
QPoint centreOf(QTreeWidget* tree, QTreeWidgetItem* item) {
  tree->scrollToItem(item);
  return tree->visualItemRect(item).center();
}

}  // namespace

// The plain picker: filled once for the run, the preselected unit selected,
// "Выбрать" only on a unit.
TEST_F(Units, PlainPickerSelectsAUnitAndKeepsItsTree) {
  const orvando::IOrvando server = orvando::IOrvando::Create(client);
  TfrmMUnitSelect form(catalogue::ProgramContext(), &server);
  // Set before the form is shown, so that the showing can select this unit.
  form.PreselectedUnitID = kMillimetre;
  form.show();
  QTreeWidget* tree = form.TreeView();
  ASSERT_GT(tree->topLevelItemCount(), 10);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Безразмерная величина") << "sorted by text";
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), "миллиметр");
  EXPECT_EQ(tree->currentItem()->parent()->text(0), "Длина");
  EXPECT_TRUE(form.SelectButton()->isEnabled());

  QTreeWidgetItem* length = tree->currentItem()->parent();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centreOf(tree, length));
  EXPECT_FALSE(form.SelectButton()->isEnabled()) << "a nature is no unit";
  // Ctrl+Enter must not get round the disabled button: with a nature selected the form stays open.
  QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(form.isVisible());

  // The search has to be recursive, because units lie below their natures. value(0) gives null for
  // an empty result, which the next check catches.
  QTreeWidgetItem* inch = tree->findItems("дюйм", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(inch, nullptr);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centreOf(tree, inch));
  // The click before has made the inch current; the double click then takes it and closes the
  // form.
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centreOf(tree, inch));
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.Selected);
  EXPECT_EQ(form.SelectedUnitID(), server.MUnit(form.SelectedUnitID()).ID());
  EXPECT_EQ(server.MUnit(form.SelectedUnitID()).Name(), "дюйм");

  const int natures = tree->topLevelItemCount();
  // The same form is shown again after a choice. The choice has to be forgotten while the tree
  // stays, so equal counts mean that it was not filled a second time.
  form.show();
  EXPECT_FALSE(form.Selected) << "a new showing starts without a choice";
  EXPECT_EQ(tree->topLevelItemCount(), natures) << "filled once";
  QTest::keyClick(tree, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Selected);
}

TEST(UnitTrees, ThePlainPickerIsASecondaryWindowOfTheRun) {
  // The window is looked up by its name, as the application would open it, and the call takes no
  // arguments and returns nothing.
  const auto create = uikit::windowOpener().get(uikit::WindowEntry<void()>{"TfrmMUnitSelect"});
  ASSERT_TRUE(create) << "registered as a secondary window";
  create();
  TfrmMUnitSelect* form = MUnitSelectForm();
  ASSERT_NE(form, nullptr);
  // A second call has to find the form of the first and not replace it, since pointers to it may
  // be held elsewhere.
  create();
  EXPECT_EQ(MUnitSelectForm(), form) << "one for the run";
  // Creating the form does not show it.
  EXPECT_FALSE(form->isVisible());
}

// The entity tree: the bound node marked, "Связать" moves the mark to the
// selected node and tells the editor; never in the information mode.
TEST_F(Units, EntityTreeBindsTheSelectedNodeOutsideTheInformationMode) {
  const orvando::IOrvando server = orvando::IOrvando::Create(client);
  // Modes 0 and 1 may bind; mode 2 is the information mode.
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    // A new host for each mode, declared first, so the panel is built afresh and no mark or
    // selection carries over.
    QWidget host;
    host.resize(300, 500);
    int calls = 0;
    // The callback counts the bindings reported, and a call with a null panel would not count.
    TfrmTVEntity* panel = CreateEntityPanel(
        catalogue::ProgramContext(), mode, kThickness, &host, [&](TfrmTVEntity* p) { calls += p != nullptr; },
        &server);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTreeView* view = panel->tvEntity();
    const QModelIndex bound = view->currentIndex();
    ASSERT_TRUE(bound.isValid());
    EXPECT_EQ(bound.data().toString(), "Толщина");
    EXPECT_FALSE(bound.data(Qt::DecorationRole).value<QIcon>().isNull()) << "the bound node is marked";
    EXPECT_FALSE(panel->ActionBinding()->isEnabled()) << "already bound";

    // The entities are sorted by name, so "Диаметр" is expected first beside "Толщина". If it is
    // not, the index stays invalid and the test stops instead of binding some other node.
    const QModelIndex diameter =
        bound.siblingAtRow(0).data().toString() == "Диаметр" ? bound.siblingAtRow(0) : QModelIndex();
    ASSERT_TRUE(diameter.isValid());
    view->scrollTo(diameter);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(diameter).center());
    EXPECT_EQ(panel->ActionBinding()->isEnabled(), mode != 2);
    // Insert is the key for the binding action. In the information mode it must do nothing, though
    // another node is selected.
    QTest::keyClick(view, Qt::Key_Insert);
    if (mode == 2) {
      EXPECT_EQ(panel->GetEntityID(), kThickness);
      EXPECT_EQ(calls, 0);
      // The rest of the loop deals with a mark that has moved, which does not happen in this mode.
      continue;
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(panel->GetEntityID(), diameter.data(catalogue::ItemIDRole).toString());
    EXPECT_TRUE(bound.data(Qt::DecorationRole).value<QIcon>().isNull()) << "the mark moved";
    EXPECT_FALSE(diameter.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(panel->ActionBinding()->isEnabled());
    // A nature binds as well.
    const QModelIndex nature = diameter.parent().parent();
    // Two steps up from "Диаметр": its parent is the entity "Линейный размер" and the next is the
    // nature.
    ASSERT_TRUE(nature.isValid());
    view->setCurrentIndex(nature);
    panel->ActionBinding()->trigger();
    // The second binding reports once more, now with the id of the nature, so the panel does not
    // demand an entity.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(panel->GetEntityID(), nature.data(catalogue::ItemIDRole).toString());
  }
}

// Both unit pickers draw a node by its kind: a nature or an entity as a
// group, closed or open, a unit with its own picture.
TEST_F(Units, UnitPickerTreesShowEachNodesKind) {
  const orvando::IOrvando server = orvando::IOrvando::Create(client);
  // Icons have no comparison of their own, so both are drawn at 16 by 16 and the images compared.
  // A null item simply counts as not matching.
  const auto shows = [](QTreeWidgetItem* item, int image) {
    return item && item->icon(0).pixmap(16, 16).toImage() ==
                       uikit::ImageIcon(uikit::ImageList::Tree, image).pixmap(16, 16).toImage();
  };
  model::Install();
  bo::ObjectSystem system(sample::catalogueModel());
  TfrmMUnitSelect plain(catalogue::ProgramContext(), &server);
  plain.PreselectedUnitID = kMillimetre;
  // This picker shows the mirror kept in the object system, while the plain one reads the server
  // directly. One loop holds both to the same pictures.
  TfrmMeasurementUnitSelect entities(system, server, kMillimetre);
  for (QDialog* picker : std::initializer_list<QDialog*>{&plain, &entities}) {
    SCOPED_TRACE(picker->objectName().toStdString());
    picker->show();
    auto* tree = picker->findChild<QTreeWidget*>();
    QTreeWidgetItem* mm = tree->currentItem();
    ASSERT_NE(mm, nullptr);
    ASSERT_EQ(mm->text(0), "миллиметр");
    EXPECT_TRUE(shows(mm, 16)) << "a unit";
    QTreeWidgetItem* length = mm->parent();
    // The nature is open from the start because the preselected unit lies inside it.
    ASSERT_TRUE(length->isExpanded());
    EXPECT_TRUE(shows(length, 2)) << "open";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centreOf(tree, length));
    // The click has made the nature current, so Left closes it and Right opens it again. The
    // picture must change both ways, not just when the tree is filled.
    QTest::keyClick(tree, Qt::Key_Left);
    ASSERT_FALSE(length->isExpanded());
    EXPECT_TRUE(shows(length, 0)) << "closed";
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(shows(length, 2)) << "open again";
    picker->close();
  }
}
