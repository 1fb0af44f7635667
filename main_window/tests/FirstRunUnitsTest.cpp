// What a new user meets on the shipped sample with a real Orvando: without a
// binding a size shows in the basic unit; with the settings scripts/run
// writes for a new user it shows in millimetres, and the search dialog's
// unit lists offer every unit of the nature and convert the typed number;
// a size that has no number in its unit shows a mark, never "NAN".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "catalogue/LookUps.h"
#include "catalogue/SearchCondition.h"
#include "catalogue/UnitsPresentation.h"
#include "catalogue/testing/NumberMarks.h"
#include "catalogue/testing/ScreenCatalogue.h"
#include "core/BORegistry.h"
#include "core/ConfigKeys.h"
#include "main_window/panels/TypoSizesLogic.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/search/SearchDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

using namespace mainwindow;

namespace {

// Units are named by these identifiers in the settings and to the units server; the designations
// such as "мм" are only what the user sees.
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";
const QString kMicrometre = "V051E30949FF84CE496F45773AE0CA3CE";

// Handling one event can queue another, for example a repaint after a selection, so the queue is
// run several times before a test looks at the result.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A link is found from its two ends, the material by name and the sortament by the name of its
// standard. The text after each query is the value of varName in it.
TSortamentMaterial* roundBarOfSteel45() {
  return catalogue::FindSortamentMaterial(
      screens::first<TMaterial>("Material.allInstances->select(name=varName)", "Сталь 45"),
      screens::first<TSortament>("Sortament.allInstances->select(gost_Sort.name=varName)", "ГОСТ 2590-2006"));
}

TTypoSizeValue* typoSize20(TSortamentMaterial* link) {
  // Item values are text, so "20" has to match exactly. The result is null when the sortament has
  // no such size, which the callers check before using it.
  for (auto* o : link->Get_sortament()->Get_typoSizeValue())
    if (static_cast<TTypoSizeValue*>(o)->Get_ItemValue() == "20") return static_cast<TTypoSizeValue*>(o);
  return nullptr;
}

// The panel on the link's typo-size, its "Размеры" page opened by a click.
void showSizes(TfrmTypoSizes& panel, TSortamentMaterial* link, TTypoSizeValue* typoSize) {
  // The function returns void because the ASSERT macros need that. The link is set before the
  // typo-size is located, since the typo-size belongs to the link's sortament, and the click goes
  // to the second tab, index 1.
  panel.resize(800, 300);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  panel.SetSortamentMaterial(link);
  panel.LocateTypoSize(typoSize);
  settle();
  QTabBar* tabs = panel.pcSortamentEx->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  settle();
}

// A choice in a closed combo box by the arrow keys, as a user makes it.
void chooseByKeys(QComboBox* box, const QString& text) {
  // findText gives -1 for a missing entry, which stops here instead of sending keys towards an
  // index that does not exist.
  const int target = box->findText(text);
  ASSERT_GE(target, 0) << text.toStdString();
  box->setFocus();
  // Every entry between the old and the new choice becomes current on the way, so the dialog
  // reacts to each of them. If a key leaves the index unchanged the helper stops, as the loop
  // would otherwise never end.
  while (box->currentIndex() != target) {
    const int before = box->currentIndex();
    QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    settle();
    ASSERT_NE(box->currentIndex(), before) << "the key moved nothing";
  }
}

// The same stored numbers are shown twice. The diameter 0.02 m becomes 20 mm, and the area
// 0.0003142 m² times 10000 becomes 3.142 cm². The mass reads 2.47 kg in both cases.
TEST(FirstRunUnits, ANewUsersSizesShowInMillimetresWhileNoBindingStillMeansTheBasicUnit) {
  struct Case {
    bool firstRun;
    QStringList rows;
  } cases[] = {
      {false, {"Диаметр 0,02 м", "Масса 1 м 2,47 кг", "Площадь поперечного сечения 0,0003142 м²"}},
      {true, {"Диаметр 20 мм", "Масса 1 м 2,47 кг", "Площадь поперечного сечения 3,142 см²"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstRun ? "first-run settings" : "no settings");
    // A new catalogue for each case keeps the settings of one from reaching the other. The panel
    // is declared after it and is therefore destroyed before the session it uses.
    screens::ScreenCatalogue catalogue({.units = true, .firstRun = c.firstRun});
    ASSERT_TRUE(catalogue.opened());
    TSortamentMaterial* link = roundBarOfSteel45();
    ASSERT_NE(link, nullptr);
    TTypoSizeValue* twenty = typoSize20(link);
    ASSERT_NE(twenty, nullptr);

    TfrmTypoSizes panel(catalogue.session(), nullptr);
    showSizes(panel, link, twenty);
    ASSERT_TRUE(panel.dbgSizes->isVisible());
    const QAbstractItemModel* sizes = panel.dbgSizes->model();
    QStringList rows;
    // A row is joined from its first three columns: name, number and unit. Comparing whole rows
    // also fixes their order and their count.
    for (int r = 0; r < sizes->rowCount(); ++r)
      rows << sizes->index(r, 0).data().toString() + " " + sizes->index(r, 1).data().toString() + " " +
                  sizes->index(r, 2).data().toString();
    EXPECT_EQ(rows.join(" | ").toStdString(), c.rows.join(" | ").toStdString());
  }
}

TDefinedSizeValue* sizeNamed(TTypoSizeValue* typoSize, const QString& name) {
  for (auto* o : typoSize->Get_DefinedSizeValue()) {
    auto* v = static_cast<TDefinedSizeValue*>(o);
    // A value may lack its definition, so that is checked before the name is read. Null means that
    // no size has this name.
    if (v->Get_definedSizeDef() && v->Get_definedSizeDef()->Get_Name() == name) return v;
  }
  return nullptr;
}

// Round bar 20: a diameter of 1e304 m has no number in micrometres, a mass
// stored with NULL numbers has none; each reads as a mark with a Russian
// tip, never "NAN", beside the area as shipped.
TEST(FirstRunUnits, ASizeWhoseNumberCannotBeShownIsAMarkWithATip) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  TSortamentMaterial* link = roundBarOfSteel45();
  ASSERT_NE(link, nullptr);
  TTypoSizeValue* twenty = typoSize20(link);
  ASSERT_NE(twenty, nullptr);
  TDefinedSizeValue* diameter = sizeNamed(twenty, "Диаметр");
  TDefinedSizeValue* mass = sizeNamed(twenty, "Масса 1 м");
  ASSERT_TRUE(diameter && mass);
  // The unit matters here: 1e304 m is 1e307 mm, which a double can still hold, but 1e310 µm, above
  // its limit of about 1.8e308. So the diameter is bound to micrometres on the next line, in place
  // of the first-run millimetres.
  cattest::SetBasicNumbers(diameter, 1e304);
  catalogue::BindEntityUnit(TypoSizesLogic::UnitEntity(diameter), kMicrometre);
  // The other way to have no number: nothing is stored at all. Both changes come before the panel
  // is built, so the panel reads them when it first loads the sizes.
  cattest::ForgetNumbers(mass);

  TfrmTypoSizes panel(catalogue.session(), nullptr);
  showSizes(panel, link, twenty);
  const QAbstractItemModel& sizes = *panel.dbgSizes->model();
  // The whole table is searched for the word, not only the two changed rows.
  EXPECT_EQ(cattest::NanCells(sizes), QStringList());
  struct Row {
    QString name;
    cattest::ShownCell value;
  } rows[] = {
      {"Диаметр", {"", "Число не переводится в единицу измерения «мкм»", true}},
      {"Масса 1 м", {"", "Число значения не записано", true}},
      {"Площадь поперечного сечения", {"3,142", "3,142", false}},  // the tip of a cell is its text
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name.toStdString());
    // Column 1 holds the number. Exactly one cell is expected, so a row that is missing or listed
    // twice fails before its content is compared.
    const QList<cattest::ShownCell> cells = cattest::ShownIn(sizes, r.name, 1);
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].text, r.value.text);
    EXPECT_EQ(cells[0].tip, r.value.tip);
    EXPECT_EQ(cells[0].mark, r.value.mark);
  }
}

TEST(FirstRunUnits, TheSearchOffersEveryLengthUnitForASizeAndConvertsTheTypedSize) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  const orvando::IOrvando* server = catalogue::PropValuePresentation()->Server();
  ASSERT_NE(server, nullptr);
  QStringList lengthUnits;
  // The expected list comes from the units server, going from the millimetre to its nature and
  // from there to all units of that nature. The test therefore needs no list of its own, only the
  // check below that this one is not nearly empty.
  const orvando::IMUnitCol all = server->MUnit(kMillimetre).MNature().MUnitCol();
  for (int i = 0; i < all.Count(); ++i) lengthUnits << all.Item(i).Designation();
  ASSERT_TRUE(lengthUnits.contains("м") && lengthUnits.contains("см") && lengthUnits.size() > 3)
      << lengthUnits.join(' ').toStdString();

  TfrmSearch dialog;
  dialog.ShowSearch(catalogue.session(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  chooseByKeys(dialog.findChild<QComboBox*>("cbObjectType"), "Экземпляры сортамента");
  auto* by = dialog.findChild<QComboBox*>("cbSearchType");
  // The search kind is found by its data value and then chosen by its text, so the test does not
  // depend on how the entry is worded.
  chooseByKeys(by, by->itemText(by->findData(catalogue::ckDefinedSize)));
  auto* size = dialog.findChild<QComboBox*>("cbSize");
  ASSERT_TRUE(size->isVisible());
  chooseByKeys(size, "Диаметр");
  auto* units = dialog.findChild<QComboBox*>("cbSizeUnits");
  ASSERT_TRUE(units->isEnabled());
  QStringList listed;
  for (int i = 0; i < units->count(); ++i) listed << units->itemText(i);
  // The comparison covers the order as well as the content: the dialog lists the units as the
  // server does.
  EXPECT_EQ(listed, lengthUnits);
  EXPECT_EQ(units->currentText(), "мм") << "the unit bound to the size's entity";

  auto* value = dialog.findChild<QLineEdit*>("edSize");
  // The number is typed while "мм" is current. Choosing "см" turns 25 into 2,5 and "м" turns that
  // into 0,025, so the size meant stays the same and only its number changes. The decimal sign is
  // a comma.
  QTest::keyClicks(value, "25");
  chooseByKeys(units, "см");
  EXPECT_EQ(value->text().toStdString(), "2,5");
  EXPECT_EQ(units->currentText(), "см");
  chooseByKeys(units, "м");
  EXPECT_EQ(value->text().toStdString(), "0,025");
}

// The numeric panel's list as well: a strength bound to MPa for a new user.
TEST(FirstRunUnits, TheSearchOffersEveryPressureUnitForAStrengthAndConvertsTheTypedNumber) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  auto* strength = screens::first<TPropDef>("PropDef.allInstances->select(code=varName)", "SIGMA_B");
  ASSERT_NE(strength, nullptr);
  // The button for choosing a property opens this window entry, which returns the strength at
  // once, without a real window. The entry must stay registered until the click below has been
  // handled.
  uikit::ScopedWindowEntry picker(
      editors::kShowPropDefManager,
      [strength](const catalogue::Session&, int, bo::BusinessObject*) -> bo::BusinessObject* {
        return strength;
      });
  TfrmSearch dialog;
  dialog.ShowSearch(catalogue.session(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* by = dialog.findChild<QComboBox*>("cbSearchType");
  chooseByKeys(by, by->itemText(by->findData(catalogue::ckProperty)));
  QTest::mouseClick(dialog.findChild<QPushButton*>("btnPropDefNumeric"), Qt::LeftButton);
  settle();
  auto* units = dialog.findChild<QComboBox*>("cbUnits");
  ASSERT_TRUE(units->isEnabled());
  QStringList listed;
  for (int i = 0; i < units->count(); ++i) listed << units->itemText(i);
  // Only these five units are required, in any order; the list may hold more.
  for (const char* unit : {"Па", "кПа", "МПа", "ГПа", "кгс/мм²"}) EXPECT_TRUE(listed.contains(unit)) << unit;
  EXPECT_EQ(units->currentText(), "МПа");
  auto* value = dialog.findChild<QLineEdit*>("edNumber");
  QTest::keyClicks(value, "410");
  // 410 MPa is 410000 kPa, shown without a separator between the thousands.
  chooseByKeys(units, "кПа");
  EXPECT_EQ(value->text().toStdString(), "410000");
}

// The unit bound to an entity in a settings file, empty when none; the
// value `name` of the key `key`, for a setting of the user's own.
QString boundUnit(const QString& file, const QString& entity) {
  core::TBORegistry settings;
  settings.LoadFromFile(file);
  // With false a missing key is not created but reported, which gives the empty result. The
  // entity's key is opened relative to the bindings' key, so the two calls must stay in this
  // order.
  if (!settings.OpenKey(core::cfg::PropertiesBind, false) || !settings.OpenSubKey(entity, false)) return {};
  return settings.ReadString(core::cfg::BindUnit, false, QString());
}

// scripts/run's first-run settings write the bindings only for a user who
// has none, and keep everything else of the file.
TEST(FirstRunUnits, TheSettingsAreWrittenOnlyForAUserWithoutBindingsAndKeepTheRest) {
  const QString diameter = "V530A359B91EE47608A0C4FDCEDBBFE23";
  // The user's own binding uses centimetres so that it can be told from the millimetres the script
  // would write.
  const QString centimetre = "V13E2857E82924AA9A5741D8CD81783D6";
  const QByteArray marker = "<config CRC=\"{CC329F9D-3FA1-4DF2-B270-65F76544F495}\"";
  // The line break is a carriage return and a line feed on purpose: XML parsers turn that pair
  // into a single line feed, so a careless rewrite would change the value. The check at the end
  // expects both characters.
  const QByteArray own = "<key name=\"startup\"><data name=\"note\" type=\"string\">a\r\nb</data></key>";
  struct Case {
    const char* name;
    QByteArray file;  // none: no file
    QString diameterUnit;
    bool keepsOwn;
  } cases[] = {
      {"no file", {}, kMillimetre, false},
      {"empty settings", marker + "/>", kMillimetre, false},
      {"other settings", marker + ">" + own + "</config>", kMillimetre, true},
      {"a binding of the user's",
       marker + ">" + own + "<key name=\"properties\"><key name=\"bind\"><key name=\"" + diameter.toLatin1() +
           "\"><data name=\"unit\" type=\"string\">" + centimetre.toLatin1() +
           "</data></key></key></key></config>",
       centimetre, true},
      {"a damaged file", "<config", QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own home, so no settings file is left over from the case before. Empty
    // content means that no file is written at all.
    testkit::TempHome home;
    const QString file = home.settingsFolder() + "/config.xml";
    if (!c.file.isEmpty()) testkit::writeFile(file, c.file);
    QProcess script;
    script.start(FIRST_RUN_SETTINGS, {home.settingsFolder()});
    ASSERT_TRUE(script.waitForFinished(30000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    // The script ends without an error here too but must not touch the file. The rest of the loop
    // is skipped because there is no registry content to read from it.
    if (c.file == "<config") {
      EXPECT_EQ(testkit::readFile(file), c.file) << "left for the program to keep aside";
      continue;
    }
    EXPECT_EQ(boundUnit(file, diameter).toStdString(), c.diameterUnit.toStdString());
    if (c.keepsOwn) {
      core::TBORegistry settings;
      settings.LoadFromFile(file);
      ASSERT_TRUE(settings.OpenKey("\\startup", false));
      EXPECT_EQ(settings.ReadString("note", false, QString()).toStdString(), "a\r\nb");
    }
  }
}

// Every binding names a measured entity (or nature) of the shipped units and
// a unit of its nature.
TEST(FirstRunUnits, EveryBindingNamesAUnitOfItsEntitysNature) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  ASSERT_TRUE(catalogue.opened());
  const orvando::IOrvando* server = catalogue::PropValuePresentation()->Server();
  ASSERT_NE(server, nullptr);
  core::TBORegistry& settings = core::GetConfigRegistry();
  ASSERT_TRUE(settings.OpenKey(core::cfg::PropertiesBind, false));
  // The names of the keys under the bindings are the entities. They are collected before the loop,
  // which goes on to read from the same registry.
  const QStringList entities = settings.GetKeyNames();
  // Without a lower bound an empty list would let the test pass with nothing checked.
  EXPECT_GE(entities.size(), 10);
  for (const QString& entity : entities) {
    SCOPED_TRACE(entity.toStdString());
    const QString unit = catalogue::ReadUnitBinding(settings, entity);
    // A binding may name a nature or an entity, so the identifier is tried as a nature first. An
    // unknown one can come back as a null object or as one with an empty ID, hence the double
    // check.
    orvando::IMNature nature = server->MNature(entity);
    if (nature.isNull() || nature.ID().isEmpty()) nature = server->MEntity(entity).MNature();
    ASSERT_FALSE(nature.isNull() || nature.ID().isEmpty()) << "no such entity";
    QStringList units;
    const orvando::IMUnitCol all = nature.MUnitCol();
    // Units are compared by ID, since that is what a binding stores.
    for (int i = 0; i < all.Count(); ++i) units << all.Item(i).ID();
    EXPECT_TRUE(units.contains(unit)) << unit.toStdString();
  }
}

}  // namespace
