// The structure upgrade of older catalogues, checked against the model.
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include "model/DatabaseUpgrade.h"
#include "model/testing/UpgradeFixtures.h"
#include "platform/testkit/TestDatabases.h"

// The structure the upgrade gives is the one the model makes, to the type
// of every column.
TEST(DatabaseUpgrade, UpgradedCataloguesHaveTheTablesAndColumnsOfANewOne) {
  for (int subVersion : {0, 1}) {
    testkit::TempCatalogue old, fresh;
    QSqlDatabase db = old.db(), created = fresh.db();
    upgradetest::upgradedCatalogueMatchesANewOne(db, created, subVersion);
  }
}

// What the model stores belongs to the structure version the upgrade
// records: a new, renamed or retyped column or class table needs a new
// version with its upgrade step (docs/architecture.md, "Adding a stored
// member"). The digest stands for the tables and columns of that version.
TEST(DatabaseUpgrade, TheModelStoresTheLayoutOfTheCurrentStructureVersion) {
  const struct {
    model::StructureVersion version;
    const char* layout;
  } recorded[] = {{{12, 0}, "2b28a70a9e68389b95b214c49df74cd2c36a8086"}};
  testkit::TempCatalogue fresh;
  QSqlDatabase db = fresh.db();
  upgradetest::createNewCatalogue(db);
  const QString digest =
      QCryptographicHash::hash(upgradetest::layoutOf(db).join(u'\n').toUtf8(), QCryptographicHash::Sha1)
          .toHex();
  const auto* entry = std::find_if(std::begin(recorded), std::end(recorded),
                                   [](const auto& r) { return r.version == model::CurrentStructureVersion; });
  ASSERT_NE(entry, std::end(recorded)) << "no layout recorded for the current structure version";
  EXPECT_EQ(digest, QString::fromLatin1(entry->layout))
      << "the stored layout changed: raise model::CurrentStructureVersion, add the upgrade step and its "
         "history in model/testing/UpgradeFixtures.cpp, then record this digest for the new version";
}

namespace {
// Runs one check of the suite on a new catalogue file.
void onSqlite(void (*check)(QSqlDatabase&)) {
  testkit::TempCatalogue cat;
  QSqlDatabase db = cat.db();
  check(db);
}
}  // namespace

TEST(DatabaseUpgrade, From110ReachesCurrentStructure) {
  onSqlite(upgradetest::upgradeFrom110ReachesCurrentStructure);
}

TEST(DatabaseUpgrade, From111ReachesCurrentStructure) {
  onSqlite(upgradetest::upgradeFrom111ReachesCurrentStructure);
}

TEST(DatabaseUpgrade, FailureMidwayLeavesDatabaseAsItWas) {
  onSqlite(upgradetest::failureMidwayLeavesDatabaseAsItWas);
}

TEST(DatabaseUpgrade, CurrentAndNewDatabasesAreLeftAlone) {
  onSqlite(upgradetest::currentAndNewDatabasesAreLeftAlone);
}

TEST(DatabaseUpgrade, PropertyLinksGetTheirUniqueKey) {
  onSqlite(upgradetest::propertyLinksGetTheirUniqueKey);
}

namespace {
QStringList indexNames(QSqlDatabase& db, const QString& table) {
  QStringList out;
  QSqlQuery q(db);
  q.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY name");
  q.addBindValue(table);
  q.exec();
  while (q.next()) out << q.value(0).toString();
  return out;
}
}  // namespace

// Index names follow one counter; replaced definitions keep their numbers.
TEST(DatabaseUpgrade, IndexNumbersOfTheCommonRun) {
  testkit::TempCatalogue cat;
  QSqlDatabase db = cat.db();
  upgradetest::buildOldCatalogue(db, 0);
  // Numbers below hold for the first run in a process; later runs continue.
  const int offset = model::NextIndexNumberForTests() - 1;
  model::UpgradeDatabaseStructure(db, 1);
  struct Case {
    const char* table;
    QStringList names;
  } cases[] = {
      {"VERSION", {"IDX_1", "IDX_2"}},
      {"EXTAPP", {"IDX_3", "IDX_4", "IDX_5"}},
      {"ADMCATEGORY", {"IDX_14", "IDX_15", "IDX_16"}},
      {"EXTERNALPROPDEFCATEGORY", {"IDX_79", "IDX_80", "IDX_81", "IDX_82"}},
      {"CODIFICATIONTOPIC", {"IDX_85", "IDX_86"}},
      {"CODIFICATIONATTRIBUTE", {"IDX_89", "IDX_90", "IDX_91"}},
      {"CODIFICATIONGROUP", {"IDX_102", "IDX_103", "IDX_104", "IDX_105"}},
      {"CODIFICATIONTEMPLATE", {"IDX_126", "IDX_127"}},
      {"ARTICLE", {"IDX_135", "IDX_136", "IDX_137"}},
  };
  for (auto& c : cases) {
    QStringList want;
    for (const QString& n : c.names) want << QString("IDX_%1").arg(n.mid(4).toInt() + offset);
    want.sort();
    EXPECT_EQ(indexNames(db, c.table), want) << c.table;
  }
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(QString("SELECT sql FROM sqlite_master WHERE name = 'IDX_%1'").arg(3 + offset)) &&
              q.next());
  EXPECT_TRUE(q.value(0).toString().startsWith("CREATE UNIQUE INDEX")) << q.value(0).toString().toStdString();
  EXPECT_EQ(model::NextIndexNumberForTests(), 138 + offset);
}

// An 11.1 database (no VERSION, but ADMACTION) numbers step C from 3.
TEST(DatabaseUpgrade, From111IndexNumberingStartsAfterVersionTable) {
  testkit::TempCatalogue cat;
  QSqlDatabase db = cat.db();
  upgradetest::buildOldCatalogue(db, 1);
  const int first = model::NextIndexNumberForTests() + 2;
  model::UpgradeDatabaseStructure(db, 1);
  QStringList want;
  for (int n = first; n < first + 4; ++n) want << QString("IDX_%1").arg(n);
  want.sort();
  EXPECT_EQ(indexNames(db, "EXTERNALPROPDEFCATEGORY"), want);
}
