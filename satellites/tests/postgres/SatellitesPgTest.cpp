// The data layer and Dorvale's table on the test run's PostgreSQL server,
// reached through the program's INI file as a user would set it up.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "../SatelliteFixtures.h"
#include "platform/testkit/PgDatabaseTest.h"
#include "platform/testkit/TempHome.h"
#include "platform/testkit/TestDatabases.h"
#include "platform/ui/MessageBox.h"
#include "satellites/data/Database.h"
#include "satellites/dorvale/DorvaleWindow.h"
#include "satellites/dorvale/FricTable.h"
#include "satellites/fennick/FennickLogic.h"
#include "satellites/fennick/FennickWindow.h"
#include "satellites/fennick/PlantTables.h"
#include "satellites/shell/ConnectionString.h"

using namespace satellites;

namespace {
// Builds a connection string without a line break; callers add one where they need it. The last
// two values go in through one arg() call, so a percent sign in the database name can't be taken
// for the user's placeholder.
QString iniLine(const testkit::PgServer& server, const testkit::TempPgDatabase& db) {
  return QString("Provider=PostgreSQL;Server=%1;Port=%2;Data Source=%3;User ID=%4")
      .arg(server.host)
      .arg(server.port)
      .arg(db.databaseName(), server.user);
}

// A fresh database on the test run's server and a home for each test.
class SatellitesPg : public testkit::PgDatabaseTest {
 protected:
  // The server and the database come from the base class; these two add a private settings folder
  // and a record of message boxes, which the tests expect to stay empty.
  testkit::TempHome home;
  uikit::AnsweringUiService ui;
};

}  // namespace

TEST_F(SatellitesPg, DorvaleTableThroughTheIni) {
  const ProgramPaths paths = sattest::programIn(home, "Dorvale");
  // The comment line before the string and the blank lines after it must not keep the loader from
  // finding it.
  testkit::writeFile(paths.iniFile, ("; server of the team\n" + iniLine(server, *pg) + "\n\n").toUtf8());
  const LoadedConnection loaded = LoadConnectionString(paths);
  ASSERT_EQ(loaded.source, ConnectionSource::Ini);
  // The empty last argument gives the source no table setup, so the test runs the create
  // statements itself in the block below.
  DataSource source(loaded.text, paths, {});
  {
    auto db = source.connect();
    ASSERT_TRUE(db);
    for (const QString& sql : dorvale::FricCreateStatements())
      ASSERT_TRUE(db->Execute(sql)) << db->GetLastError().toStdString();
  }
  // An id of 0 marks a row not stored yet; the server numbers it. The three calls use up ids 1 and
  // 2, then 3, then 4.
  ASSERT_TRUE(
      dorvale::AppendRows(source, "Д'Артаньян", {{0, "Шпага", "Сталь", "0,1"}, {0, "Плащ", "", "0,6"}}));
  // This section name contains quotes and a piece of SQL and has to be stored as plain text. Were
  // it read as a condition, the sections would mix and the load below would not return exactly two
  // rows.
  ASSERT_TRUE(dorvale::AppendRows(source, "Д'Артаньян' OR 'x'='x", {{0, "Мушкет", "Дерево", "0,3"}}));
  ASSERT_TRUE(dorvale::AppendRows(source, "Другой", {{0, "Шляпа", "Ткань", "0,5"}}));
  // A failed read becomes an empty list, so the size check fails instead of an empty optional
  // being dereferenced.
  const auto rows = dorvale::LoadSectionRows(source, "Д'Артаньян").value_or(QList<dorvale::FricRow>{});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[1].material, "Плащ");
  EXPECT_EQ(dorvale::LoadSectionNames(source),
            QStringList({"Д'Артаньян", "Д'Артаньян' OR 'x'='x", "Другой"}));
  // The save gets the rows as read and as edited and works from the difference: row 1 is updated
  // in place and keeps its id, and the new row gets 5, the next number after the four used above.
  auto changed = rows;
  changed[0].coefficient = "0,12";
  changed << dorvale::FricRow{0, "Сапоги", "Кожа", "0,4"};
  ASSERT_TRUE(dorvale::SaveSectionChanges(source, "Д'Артаньян", rows, changed));
  const auto after = dorvale::LoadSectionRows(source, "Д'Артаньян").value_or(QList<dorvale::FricRow>{});
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after[0].id, 1);
  EXPECT_EQ(after[0].coefficient, "0,12");
  EXPECT_EQ(after[2].id, 5);
  // The middle row is the untouched one with id 2; rows 1 and 5 remain.
  ASSERT_TRUE(dorvale::DeleteRow(source, after[1].id));
  EXPECT_EQ(dorvale::LoadSectionRows(source, "Д'Артаньян")->size(), 2);
  EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(SatellitesPg, FennickCommandsOnTheServer) {
  const ProgramPaths paths = sattest::programIn(home, "Fennick");
  testkit::writeFile(paths.iniFile, iniLine(server, *pg).toUtf8());
  DataSource source(LoadConnectionString(paths).text, paths, {});
  {
    auto db = source.connect();
    ASSERT_TRUE(db);
    for (const QString& sql : fennick::PlantCreateStatements(true))
      ASSERT_TRUE(db->Execute(sql)) << db->GetLastError().toStdString();
    // The gap between 1 and 5 matters: a parameter added later gets 6, one past the highest id,
    // and not the free 2.
    ASSERT_TRUE(db->Execute("INSERT INTO \"ParamPlant\" VALUES (1, 'Город'), (5, 'Продукция')"));
  }
  using fennick::Kind;
  // A parent of -1 puts the group at the top level. Numbering starts at 1 in the empty table.
  const auto root = fennick::AddGroup(source, "Металлургия", -1);
  ASSERT_TRUE(root);
  EXPECT_EQ(*root, 1);
  const auto sub = fennick::AddGroup(source, "O'Neil", *root);
  ASSERT_TRUE(sub);
  EXPECT_EQ(*sub, 2);
  // The first list gives values for known parameter ids, the second names parameters that have to
  // be created.
  fennick::PlantData data{"Завод", {{1, "Тула"}, {5, ""}}, {{"Сайт", "zavod.example"}}};
  const auto plant = fennick::AddPlant(source, *sub, data);
  ASSERT_TRUE(plant);
  data.name = "Завод им. O'Neil";
  // The parameter created above is now known as 6. The list of new ones is cleared so that the
  // edit doesn't ask for it again.
  data.values = {{1, "Тула"}, {6, "zavod.example"}};
  data.newParams.clear();
  ASSERT_TRUE(fennick::EditPlant(source, *plant, data));
  ASSERT_TRUE(fennick::SetFavoriteFlags(source, {{Kind::Group, *sub}, {Kind::Plant, *plant}}, 1));
  fennick::Catalogue catalogue;
  ASSERT_TRUE(fennick::LoadCatalogue(source, catalogue));
  // The next numbers are one past the highest in use: groups 1 and 2 give 3, plant 1 gives 2.
  // Under favourites the plant appears once, inside its flagged group, and the unflagged group 1
  // is absent.
  EXPECT_EQ(fennick::DumpTrees(catalogue, fennick::BuildTrees(catalogue)),
            "next group 3, next enterprise 2\nПредприятия\n  [G1] Металлургия\n    [G2] O'Neil\n"
            "      [P1] Завод им. O'Neil\nИзбранное\n  [G2] O'Neil\n    [P1] Завод им. O'Neil\n");
  const auto values = fennick::LoadPlantValues(source, *plant);
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 2);
  EXPECT_EQ(values->at(1), (std::pair<QString, QString>("Сайт", "zavod.example")));
  ASSERT_TRUE(fennick::DeleteObjects(source, {{Kind::Group, *sub}, {Kind::Plant, *plant}}));
  // The same object is filled again, so loading must replace its contents; the one group left is
  // number 1.
  ASSERT_TRUE(fennick::LoadCatalogue(source, catalogue));
  EXPECT_EQ(catalogue.groups.size(), 1);
  EXPECT_TRUE(catalogue.plants.isEmpty());
  // Deleting the plant must take its values with it.
  EXPECT_TRUE(fennick::LoadPlantValues(source, *plant)->isEmpty());
  EXPECT_TRUE(ui.boxes().isEmpty());
}

// Both programs start on an empty database of the server and make their
// tables there, Fennick's value rows numbered by the server.
TEST_F(SatellitesPg, BothProgramsStartOnAnEmptyServerDatabase) {
  for (const QString program : {"Dorvale", "Fennick"})
    testkit::writeFile(sattest::programIn(home, program).iniFile, iniLine(server, *pg).toUtf8());
  // Creating the frame also creates the missing tables, which is why rows can be added straight
  // away. The variable may share the namespace's name, since a name before :: is looked up only
  // among namespaces and types.
  auto dorvale = dorvale::CreateDorvale(sattest::programIn(home, "Dorvale"));
  EXPECT_TRUE(dorvale->sectionBar()->sectionNames().isEmpty());
  // Written with a point; the second user below reads it back as 0,15 with a comma.
  ASSERT_TRUE(dorvale::AppendRows(dorvale->dataSource(), "Металлы", {{0, "Сталь 45", "Сталь", "0.15"}}));
  auto fennick = fennick::CreateFennick(sattest::programIn(home, "Fennick"));
  const auto group = fennick::AddGroup(fennick->dataSource(), "Металлургия", -1);
  ASSERT_TRUE(group);
  for (const QString name : {"Завод", "Комбинат"})
    ASSERT_TRUE(fennick::AddPlant(fennick->dataSource(), *group, {name, {}, {{"Город", "Тула"}}}));
  EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
  // A second user, who may use the tables but may create none (the server's
  // default for the public schema), starts both programs and writes.
  testkit::PgServer engineer = server;
  // Roles belong to the whole server and not to one database, so the database name is built in to
  // keep this one from clashing with another run's.
  engineer.user = "engineer_" + pg->databaseName();
  QSqlDatabase admin = pg->open("grants");
  // Grants on all tables and sequences cover just those that exist at this moment, so they must
  // come after both programs have made theirs. The sequence right lets the second user draw
  // numbers for new rows.
  for (const QString& sql :
       {"CREATE ROLE " + engineer.user + " LOGIN",
        "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + engineer.user,
        "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + engineer.user})
    ASSERT_TRUE(QSqlQuery(admin).exec(sql)) << sql.toStdString();
  {
    // A second home keeps this user's settings apart. The block closes the user's windows before
    // the role is dropped.
    testkit::TempHome second;
    for (const QString program : {"Dorvale", "Fennick"})
      testkit::writeFile(sattest::programIn(second, program).iniFile, iniLine(engineer, *pg).toUtf8());
    auto again = dorvale::CreateDorvale(sattest::programIn(second, "Dorvale"));
    EXPECT_EQ(again->sectionBar()->sectionNames(), QStringList({"Металлы"}));
    EXPECT_EQ(dorvale::LoadSectionRows(again->dataSource(), "Металлы")->value(0).coefficient, "0,15");
    auto fennickAgain = fennick::CreateFennick(sattest::programIn(second, "Fennick"));
    EXPECT_TRUE(fennick::AddPlant(fennickAgain->dataSource(), *group, {"Цех", {}, {{"Город", "Орёл"}}}));
    QList<fennick::PlantRow> plants;
    QList<fennick::ValueRow> values;
    ASSERT_TRUE(fennick::LoadSearchData(fennickAgain->dataSource(), plants, values));
    // The two plants from the first user and the one just added, each with a single value.
    EXPECT_EQ(plants.size(), 3);
    EXPECT_EQ(values.size(), 3);
  }
  EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
  // The role still holds the grants, and PostgreSQL refuses to drop a role that has any, so they
  // are removed first.
  QSqlQuery(admin).exec("DROP OWNED BY " + engineer.user);
  QSqlQuery(admin).exec("DROP ROLE " + engineer.user);
}

// Two users change one section on the server at once, each through their
// own connections: each save writes only its own user's rows.
TEST_F(SatellitesPg, TwoUsersChangingOneSectionKeepEachOthersRows) {
  const ProgramPaths paths = sattest::programIn(home, "Dorvale");
  // Here the sources carry the table setup, so no create statements are run by hand; the second
  // source has to cope with tables that already exist.
  DataSource first(iniLine(server, *pg), paths, dorvale::FricTableSetup());
  DataSource second(iniLine(server, *pg), paths, dorvale::FricTableSetup());
  ASSERT_TRUE(dorvale::AppendRows(
      first, "Металлы",
      {{0, "Сталь 45", "Сталь", "0,15"}, {0, "Медь", "Сталь", "0,2"}, {0, "Олово", "Сталь", "0,3"}}));
  // Both users read before either saves, so the second works from a copy that still has row 3.
  const auto firstRead = dorvale::LoadSectionRows(first, "Металлы").value();
  const auto secondRead = dorvale::LoadSectionRows(second, "Металлы").value();
  auto firstEdit = firstRead;
  firstEdit[2].material.clear();  // emptied: deleted
  firstEdit << dorvale::FricRow{0, "Латунь", "Сталь", "0,19"};
  ASSERT_TRUE(dorvale::SaveSectionChanges(first, "Металлы", firstRead, firstEdit));
  auto secondEdit = secondRead;
  // Row 3 is the same in the second user's old and new lists, so the save must leave it alone and
  // not bring it back after the first user's deletion.
  secondEdit[1].coefficient = "0.21";
  secondEdit << dorvale::FricRow{0, "Бронза", "Сталь", "0,17"};
  ASSERT_TRUE(dorvale::SaveSectionChanges(second, "Металлы", secondRead, secondEdit));
  QStringList rows;
  const auto saved = dorvale::LoadSectionRows(first, "Металлы").value();
  // Ids 1 to 3 came from the first append; 3 was deleted, and the two additions got 4 and 5 in the
  // order of the saves. The 0.21 comes back as 0,21.
  for (const auto& r : saved) rows << QString("%1|%2|%3").arg(r.id).arg(r.material, r.coefficient);
  EXPECT_EQ(rows, QStringList({"1|Сталь 45|0,15", "2|Медь|0,21", "4|Латунь|0,19", "5|Бронза|0,17"}));
  EXPECT_TRUE(ui.boxes().isEmpty());
}
