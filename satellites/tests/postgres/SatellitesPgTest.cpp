// The data layer and Dorvale's table on the test run's PostgreSQL server,
// reached through the program's INI file as a user would set it up.
#include <gtest/gtest.h>

#include "../SatelliteFixtures.h"
#include "platform/testkit/TempHome.h"
#include "platform/testkit/TestDatabases.h"
#include "platform/ui/MessageBox.h"
#include "satellites/data/Database.h"
#include "satellites/dorvale/FricTable.h"
#include "satellites/fennick/FennickLogic.h"
#include "satellites/fennick/PlantTables.h"
#include "satellites/shell/ConnectionString.h"

using namespace satellites;

namespace {
QString iniLine(const testkit::PgServer& server, const testkit::TempPgDatabase& db) {
  return QString("Provider=PostgreSQL;Server=%1;Port=%2;Data Source=%3;User ID=%4")
      .arg(server.host)
      .arg(server.port)
      .arg(db.databaseName(), server.user);
}
}  // namespace

TEST(SatellitesPg, DorvaleTableThroughTheIni) {
  TESTKIT_REQUIRE_PG(server);
  testkit::TempPgDatabase pg(server);
  ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  const ProgramPaths paths = sattest::programIn(home, "Dorvale");
  testkit::writeFile(paths.iniFile, ("; server of the team\n" + iniLine(server, pg) + "\n\n").toUtf8());
  const LoadedConnection loaded = LoadConnectionString(paths);
  ASSERT_EQ(loaded.source, ConnectionSource::Ini);
  DataSource source(loaded.text, paths, {});
  {
    auto db = source.connect();
    ASSERT_TRUE(db);
    for (const QString& sql : dorvale::FricCreateStatements())
      ASSERT_TRUE(db->Execute(sql)) << db->GetLastError().toStdString();
  }
  ASSERT_TRUE(
      dorvale::AppendRows(source, "Д'Артаньян", {{0, "Шпага", "Сталь", "0,1"}, {0, "Плащ", "", "0,6"}}));
  ASSERT_TRUE(dorvale::AppendRows(source, "Д'Артаньян' OR 'x'='x", {{0, "Мушкет", "Дерево", "0,3"}}));
  ASSERT_TRUE(dorvale::AppendRows(source, "Другой", {{0, "Шляпа", "Ткань", "0,5"}}));
  const auto rows = dorvale::LoadSectionRows(source, "Д'Артаньян").value_or(QList<dorvale::FricRow>{});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[1].material, "Плащ");
  EXPECT_EQ(dorvale::LoadSectionNames(source),
            QStringList({"Д'Артаньян", "Д'Артаньян' OR 'x'='x", "Другой"}));
  auto changed = rows;
  changed[0].coefficient = "0,12";
  changed << dorvale::FricRow{0, "Сапоги", "Кожа", "0,4"};
  ASSERT_TRUE(dorvale::RewriteSection(source, "Д'Артаньян", changed));
  const auto after = dorvale::LoadSectionRows(source, "Д'Артаньян").value_or(QList<dorvale::FricRow>{});
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after[0].id, 1);
  EXPECT_EQ(after[0].coefficient, "0,12");
  EXPECT_EQ(after[2].id, 5);
  ASSERT_TRUE(dorvale::DeleteRow(source, after[1].id));
  EXPECT_EQ(dorvale::LoadSectionRows(source, "Д'Артаньян")->size(), 2);
  EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST(SatellitesPg, FennickCommandsOnTheServer) {
  TESTKIT_REQUIRE_PG(server);
  testkit::TempPgDatabase pg(server);
  ASSERT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
  testkit::TempHome home;
  uikit::AnsweringUiService ui;
  const ProgramPaths paths = sattest::programIn(home, "Fennick");
  testkit::writeFile(paths.iniFile, iniLine(server, pg).toUtf8());
  DataSource source(LoadConnectionString(paths).text, paths, {});
  {
    auto db = source.connect();
    ASSERT_TRUE(db);
    for (const QString& sql : fennick::PlantCreateStatements(true))
      ASSERT_TRUE(db->Execute(sql)) << db->GetLastError().toStdString();
    ASSERT_TRUE(db->Execute("INSERT INTO \"ParamPlant\" VALUES (1, 'Город'), (5, 'Продукция')"));
  }
  using fennick::Kind;
  const auto root = fennick::AddGroup(source, "Металлургия", -1);
  ASSERT_TRUE(root);
  EXPECT_EQ(*root, 1);
  const auto sub = fennick::AddGroup(source, "O'Neil", *root);
  ASSERT_TRUE(sub);
  EXPECT_EQ(*sub, 2);
  fennick::PlantData data{"Завод", {{1, "Тула"}, {5, ""}}, {{"Сайт", "zavod.example"}}};
  const auto plant = fennick::AddPlant(source, *sub, data);
  ASSERT_TRUE(plant);
  data.name = "Завод им. O'Neil";
  data.values = {{1, "Тула"}, {6, "zavod.example"}};
  data.newParams.clear();
  ASSERT_TRUE(fennick::EditPlant(source, *plant, data));
  ASSERT_TRUE(fennick::SetFavoriteFlags(source, {{Kind::Group, *sub}, {Kind::Plant, *plant}}, 1));
  fennick::Catalogue catalogue;
  ASSERT_TRUE(fennick::LoadCatalogue(source, catalogue));
  EXPECT_EQ(fennick::DumpTrees(catalogue, fennick::BuildTrees(catalogue)),
            "next group 3, next enterprise 2\nПредприятия\n  [G1] Металлургия\n    [G2] O'Neil\n"
            "      [P1] Завод им. O'Neil\nИзбранное\n  [G2] O'Neil\n    [P1] Завод им. O'Neil\n");
  const auto values = fennick::LoadPlantValues(source, *plant);
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 2);
  EXPECT_EQ(values->at(1), (std::pair<QString, QString>("Сайт", "zavod.example")));
  ASSERT_TRUE(fennick::DeleteObjects(source, {{Kind::Group, *sub}, {Kind::Plant, *plant}}));
  ASSERT_TRUE(fennick::LoadCatalogue(source, catalogue));
  EXPECT_EQ(catalogue.groups.size(), 1);
  EXPECT_TRUE(catalogue.plants.isEmpty());
  EXPECT_TRUE(fennick::LoadPlantValues(source, *plant)->isEmpty());
  EXPECT_TRUE(ui.boxes().isEmpty());
}
