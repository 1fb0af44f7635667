// The shipped sample as an engineer meets it: every instance designated by
// the suite's translator, the sortament tables consistent with geometry, and
// reading designations leaves the catalogue file as it was.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>
#include <map>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Designation.h"
#include "catalogue/Install.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/ValueTexts.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "model/testing/SampleFiles.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/Printers.h"
#include "platform/testkit/TempHome.h"

namespace {

using cattest::OpenCatalogue;

// The translator Materials loads, for one test; the designation services
// too, which a test before may have taken away.
struct Translator {
  // Begins by freeing any translator an earlier test left loaded, so that `false` really means
  // none. The services are installed only if the designation service is empty. Loading is checked
  // with EXPECT because a fatal assertion of GoogleTest returns from the function and cannot be
  // used in a constructor.
  explicit Translator(bool present) {
    catalogue::FreeDesignationTranslator();
    if (model::modelServices().sortamentExDesignation.empty())
      catalogue::InstallDesignationServices(model::modelServices());
    if (present) {
      EXPECT_TRUE(catalogue::LoadDesignationTranslator(QString::fromUtf8(TREVANT_FOLDER)));
    }
  }
  ~Translator() { catalogue::FreeDesignationTranslator(); }
};

// The cast needs no check, as the query asks for this class only.
std::vector<TSortamentEx*> instances(const OpenCatalogue& c) {
  std::vector<TSortamentEx*> out;
  for (bo::BusinessObject* o : c.all(QStringLiteral("SortamentEx.allInstances")))
    out.push_back(static_cast<TSortamentEx*>(o));
  return out;
}

// NAME of every stored instance by its identifier, read with SQL.
std::map<QString, QString> storedNames(const QString& file) {
  std::map<QString, QString> names;
  {
    // A named connection of its own, so the one the catalogue uses is not replaced. The inner
    // braces matter: Qt needs the database and query objects gone before removeDatabase, or it
    // warns that the connection is still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names"));
    db.setDatabaseName(file);
    EXPECT_TRUE(db.open());
    QSqlQuery q(QStringLiteral("SELECT OBJECTID, NAME FROM SORTAMENTEX"), db);
    while (q.next()) names[q.value(0).toString()] = q.value(1).toString();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("names"));
  return names;
}

void setStoredNames(const QString& file, const QString& name) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names"));
    db.setDatabaseName(file);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    // Without a WHERE clause this renames every instance. It works on the file and passes by the
    // object system, so nothing is marked as changed.
    q.prepare(QStringLiteral("UPDATE SORTAMENTEX SET NAME = ?"));
    q.addBindValue(name);
    EXPECT_TRUE(q.exec());
  }
  QSqlDatabase::removeDatabase(QStringLiteral("names"));
}

TEST(SampleDesignations, EveryInstanceReadsAsEngineersWriteIt) {
  // Made before the catalogue is opened and, being declared first, freed only after the catalogue
  // has closed.
  Translator translator(true);
  OpenCatalogue c;
  ASSERT_TRUE(c.opened());
  const auto all = instances(c);
  ASSERT_EQ(all.size(), 36u);
  QStringList texts;
  for (TSortamentEx* i : all) {
    const QString text = i->Get_DisplayName();
    EXPECT_FALSE(text.trimmed().isEmpty()) << i->Get_ObjectID().toStdString();
    // Angle brackets are a sign of a pattern that was not filled in: without a translator the
    // display name starts with "<FieldDefs".
    EXPECT_FALSE(text.contains(u'<') || text.contains(u'>')) << text.toStdString();
    EXPECT_NE(text, QString::fromUtf8(catalogue::kNoPatternText));
    EXPECT_EQ(catalogue::GetSortamentExDesignation(i), text);
    EXPECT_EQ(i->Get_Name(), text) << "the stored name is the designation";
    texts << text;
  }
  // removeDuplicates returns how many texts it took out, so 0 means that they all differ.
  EXPECT_EQ(texts.removeDuplicates(), 0) << "no two instances read alike";
  // One of each kind of pattern the sample has.
  for (const char* expected :
       {"Круг 20 ГОСТ 2590-2006 / 45 ГОСТ 1050-2013", "Круг 30 ГОСТ 2590-2006 / 40Х ГОСТ 4543-2016",
        "Круг 12 ГОСТ 2590-2006 / 12Х18Н10Т ГОСТ 5949-2018", "Квадрат 30 ГОСТ 2591-2006 / 45 ГОСТ 1050-2013",
        "Уголок 50×50×5 ГОСТ 8509-93 / Ст3сп ГОСТ 535-2005", "Швеллер 10У ГОСТ 8240-97 / Ст3сп ГОСТ 535-2005",
        "Лист 6 ГОСТ 19903-2015 / Ст3сп ГОСТ 14637-89", "Труба 57×3,5 ГОСТ 8732-78 / В20 ГОСТ 8731-74",
        "Круг 10 ГОСТ 7417-75 / 45 ГОСТ 1050-2013", "Пруток Д16 30 ГОСТ 21488-97",
        "Пруток 16 ЛС59-1 ГОСТ 2060-2006"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
  // Other objects may be dirty after opening. The check fails only if an instance is among them,
  // which would mean that reading its name had changed it.
  EXPECT_FALSE(c.system().hasDirtyObjects() && [&] {
    for (bo::BusinessObject* o : c.system().dirtyObjects())
      if (dynamic_cast<TSortamentEx*>(o)) return true;
    return false;
  }());
}

// The defined sizes of a typo-size by their codes, in the basic units.
std::map<QString, double> sizes(TTypoSizeValue* t) {
  // Keyed by the code of the size, such as D for the diameter or M for the mass. A size that is
  // not defined has no entry, so callers must test for it before using at().
  std::map<QString, double> out;
  for (bo::BusinessObject* o : t->Get_DefinedSizeValue()) {
    auto* v = static_cast<TDefinedSizeValue*>(o);
    out[v->Get_definedSizeDef()->Get_Code()] = v->Get_BU_Origin();
  }
  return out;
}

// Half a unit of the third significant digit: the least any of these
// standards prints.
double rounding(double v) { return 0.5 * std::pow(10.0, std::floor(std::log10(v)) - 2); }

TEST(SampleDesignations, MassOfOneMetreOfEveryRoundBarFollowsItsDiameter) {
  // The density each standard's table is computed with, in kg/m³.
  const std::map<QString, double> densities = {
      {"ГОСТ 2590-2006", 7850}, {"ГОСТ 7417-75", 7850}, {"ГОСТ 2060-2006", 8500}, {"ГОСТ 21488-97", 2780}};
  OpenCatalogue c;
  // Counts the bars really compared, since rows without a mass are passed over; a loop that
  // skipped them all would otherwise succeed.
  int checked = 0;
  for (bo::BusinessObject* o : c.all(QStringLiteral("Sortament.allInstances"))) {
    auto* s = static_cast<TSortament*>(o);
    if (s->Get_shape()->Get_Name() != u"Круг") continue;
    const QString standard = s->Get_gost_SORT()->Get_Name();
    for (bo::BusinessObject* t : s->Get_typoSizeValue()) {
      const auto size = sizes(static_cast<TTypoSizeValue*>(t));
      if (!size.count("M")) continue;
      // A mass under a standard missing from the table must stop the test here, because at() would
      // throw below.
      ASSERT_TRUE(densities.count(standard)) << standard.toStdString() << " has masses of no known density";
      const double d = size.at("D");
      const double area = M_PI * d * d / 4;
      const double density = densities.at(standard);
      // For a 20 mm bar of 7850 kg/m³: the area is π·0.02²/4 = 0.000314 m² and the mass 2.466 kg.
      // Half a unit of the third digit is 0.005 kg for the mass and 0.0000005 m² for the area,
      // which is worth another 0.004 kg, so the table may differ by about 0.009 kg.
      const double mass = area * density;
      // Some masses are those of the exact area, some those of the area rounded.
      EXPECT_NEAR(size.at("M"), mass, rounding(mass) + density * rounding(area))
          << standard.toStdString() << " d=" << d;
      // Not every size has an area stored. Where there is one, only its own rounding is allowed
      // for.
      if (size.count("F")) {
        EXPECT_NEAR(size.at("F"), area, rounding(area)) << standard.toStdString() << " d=" << d;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 15 + 8 + 6 + 8)
      << "every bar of ГОСТ 2590-2006, ГОСТ 7417-75, ГОСТ 2060-2006 and ГОСТ 21488-97";
}

TEST(SampleDesignations, AnglesAreaAndMassFollowTheirProfile) {
  OpenCatalogue c;
  auto* angles = c.first<TSortament>(QStringLiteral("Sortament.allInstances->select(name=varName)->first"),
                                     QStringLiteral("Уголок стальной равнополочный"));
  ASSERT_NE(angles, nullptr);
  ASSERT_EQ(angles->Get_typoSizeValue().Count(), 7);
  for (bo::BusinessObject* t : angles->Get_typoSizeValue()) {
    // Not const, because operator[] is used below. A code that is missing then reads as 0 and
    // shows up as a wrong area.
    auto s = sizes(static_cast<TTypoSizeValue*>(t));
    // For flanges of 50 mm and a thickness of 5 mm the first term is 5·(100 − 5) = 475 mm²: the
    // corner belongs to both flanges and is counted once. A rounding of radius r differs from its
    // square corner by (1 − π/4)·r², which is added once for the fillet and taken off twice for
    // the toes.
    const double b = s["B"], th = s["T"], r = s["R"], r1 = s["R1"];
    // Two flanges less their overlap, the fillet added, the two toe roundings taken off.
    const double area = th * (2 * b - th) + (1 - M_PI / 4) * (r * r - 2 * r1 * r1);
    const QString text = static_cast<TTypoSizeValue*>(t)->Get_ItemValue();
    // Half of the last printed place, 0.01 cm², expressed in m². The 1e-9 leaves room for
    // floating-point error at the very edge.
    EXPECT_NEAR(s["F"], area, 0.005e-4 + 1e-9) << text.toStdString();
    EXPECT_NEAR(s["M"], area * 7850, 0.005 + 1e-9) << text.toStdString();
    EXPECT_GT(r, r1) << text.toStdString();
  }
}

TEST(SampleDesignations, TypoSizeTextsAsPrintedKeepTheirKeys) {
  OpenCatalogue c;
  const struct {
    const char* sortament;
    const char* text;
  } cases[] = {{"Труба бесшовная горячедеформированная", "57×3,5"},
               {"Уголок стальной равнополочный", "100×100×10"},
               {"Круг горячекатаный", "12"},
               {"Швеллер с уклоном внутренних граней полок", "16У"}};
  for (const auto& k : cases) {
    auto* s = c.first<TSortament>(QStringLiteral("Sortament.allInstances->select(name=varName)->first"),
                                  QString::fromUtf8(k.sortament));
    ASSERT_NE(s, nullptr) << k.sortament;
    bool found = false;
    for (bo::BusinessObject* o : s->Get_typoSizeValue()) {
      auto* t = static_cast<TTypoSizeValue*>(o);
      // Holds for every size of the sortament, not just the one looked for: the texts use '×' and
      // a decimal comma, not the letter x and a point.
      EXPECT_FALSE(t->Get_ItemValue().contains(u'x') || t->Get_ItemValue().contains(u'.'))
          << t->Get_ItemValue().toStdString();
      // The key is stored apart from the text, so a text changed without its key would show here.
      EXPECT_EQ(t->Get_ItemKey(), core::MakeTypoSizeKey(t->Get_ItemValue()))
          << t->Get_ItemValue().toStdString();
      // Collected without leaving the loop early, so that the checks above reach the remaining
      // sizes.
      found = found || t->Get_ItemValue() == QString::fromUtf8(k.text);
    }
    EXPECT_TRUE(found) << k.text;
  }
}

TEST(SampleDesignations, ReadingDisplayNamesChangesNothingStored) {
  const struct {
    const char* what;
    bool translator;
    const char* storedName;  // null: as shipped
  } cases[] = {{"as shipped, with the translator", true, nullptr},
               {"as shipped, without the translator", false, nullptr},
               {"names out of date, with the translator", true, "старое имя"},
               {"names out of date, without the translator", false, "старое имя"}};
  for (const auto& k : cases) {
    // A new home for each row; the names written into one copy of the file must not reach the next
    // row.
    testkit::TempHome home;
    Translator translator(k.translator);
    const QString file = cattest::placeShippedSample(home);
    ASSERT_FALSE(file.isEmpty());
    // Must be done before the program opens the file, so that the names are out of date from its
    // point of view.
    if (k.storedName) setStoredNames(file, QString::fromUtf8(k.storedName));
    // Taken after the names were changed and before the opening, so it is exactly what has to be
    // found again at the end.
    const auto before = storedNames(file);
    ASSERT_EQ(before.size(), 36u) << k.what;
    {
      // Opened and closed as the program does; closing saves whatever is dirty.
      model::Install();
      catalogue::Install();
      catalogue::TBoldDataModule dm;
      ASSERT_TRUE(catalogue::SystemOpened());
      // The second pass asks for names that have been worked out once already.
      for (int pass = 0; pass < 2; ++pass)
        for (bo::BusinessObject* o :
             bo::evaluateQuery(*catalogue::CatalogueMapper(), QStringLiteral("SortamentEx.allInstances"))
                 .objects) {
          const QString text = static_cast<TSortamentEx*>(o)->Get_DisplayName();
          EXPECT_EQ(text.startsWith(u"<FieldDefs"), !k.translator) << k.what;
        }
      // Checked while the catalogue is still open. Once it has closed, a changed instance would
      // have been saved and would no longer be listed as dirty.
      for (bo::BusinessObject* o : catalogue::CatalogueSystem()->dirtyObjects())
        EXPECT_EQ(dynamic_cast<TSortamentEx*>(o), nullptr) << k.what << ": an instance made dirty by a read";
    }
    // Stands after the inner block, so the saving done on closing has already happened when the
    // file is read.
    EXPECT_EQ(storedNames(file), before) << k.what;
  }
}

TEST(SampleDesignations, AnEditStoresTheNewDesignation) {
  testkit::TempHome home;
  Translator translator(true);
  QString file, id;
  {
    OpenCatalogue c(home);
    file = c.databaseFile();
    TSortamentEx* i = instances(c).front();
    id = i->Get_ObjectID();
    const QString old = i->Get_DisplayName();
    // Another typo-size of its sortament: the designation and the stored name follow.
    TTypoSizeValue* other = nullptr;
    // Any size other than the present one will do; the loop ends with the last of them. The
    // assertion below covers a sortament that has no second size.
    for (bo::BusinessObject* t : i->Get_sortamentMaterial()->Get_sortament()->Get_typoSizeValue())
      if (t != i->Get_typoSizeValue()) other = static_cast<TTypoSizeValue*>(t);
    ASSERT_NE(other, nullptr);
    i->Set_typoSizeValue(other);
    const QString now = i->Get_DisplayName();
    EXPECT_NE(now, old);
    EXPECT_TRUE(now.contains(other->Get_ItemValue())) << now.toStdString();
    // The stored name follows the edit at once in memory; the file still has to be updated.
    EXPECT_EQ(i->Get_Name(), now);
    c.mapper().UpdateDatabase();
    // Read through a separate connection while the catalogue is open, so it shows what
    // UpdateDatabase wrote and not what the objects in memory hold.
    EXPECT_EQ(storedNames(file)[id], now);
  }
}

}  // namespace
