// Screenshots of the satellite programs' frames, each just started on a
// small fixture database in a throw-away home, into the folder given
// (scripts/screenshots satellites).
#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/testkit/ScreenShots.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"
#include "satellites/dorvale/DorvaleWindow.h"
#include "satellites/dorvale/FricTable.h"
#include "satellites/fennick/FennickWindow.h"
#include "satellites/fennick/PlantTables.h"

namespace {

// The program's paths in the home, its database filled by the statements.
satellites::ProgramPaths programWithData(testkit::ScreenShots& shots, const testkit::TempHome& home,
                                         const QString& program, const QStringList& statements) {
  // The order follows RunSatellite: the application name first, then the paths built from the
  // program's name.
  QApplication::setApplicationName(program);
  QDir().mkpath(home.file(QStringLiteral("bin")));
  QDir().mkpath(home.settingsFolder());
  // SQLite makes a missing database file but not a missing folder, so the data folder has to be
  // there before the fixture is opened.
  QDir().mkpath(home.dataFolder());
  const satellites::ProgramPaths paths =
      satellites::BuildProgramPaths(program, home.file(QStringLiteral("bin")));
  {
    // A name of its own keeps this from replacing Qt's default connection. The inner block ends
    // the life of db and of each query before removeDatabase, which must not find the connection
    // still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
    db.setDatabaseName(paths.defaultDatabase);
    if (!db.open()) shots.fail(program + QStringLiteral(": ") + db.lastError().text());
    // The statements run in list order, so those that create tables come before the rows put into
    // them.
    for (const QString& sql : statements) {
      QSqlQuery q(db);
      if (!q.exec(sql)) shots.fail(program + QStringLiteral(": ") + q.lastError().text());
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
  return paths;
}

void shootDorvale(testkit::ScreenShots& shots) {
  // Declared before the frame and so destroyed after it: the frame does not outlive the home its
  // paths point into.
  testkit::TempHome home;
  // The rows name no columns, so the number and order of their values must match the table that
  // FricCreateStatements makes.
  const auto paths = programWithData(
      shots, home, QStringLiteral("Dorvale"),
      satellites::dorvale::FricCreateStatements() +
          QStringList{"INSERT INTO fric VALUES (1, 'Сталь 45', 'Сталь', '0,15', 'Металлы по металлам')",
                      "INSERT INTO fric VALUES (2, 'Медь', 'Сталь', '0,20', 'Металлы по металлам')",
                      "INSERT INTO fric VALUES (3, 'Бронза', 'Чугун', '0,16', 'Металлы по металлам')",
                      "INSERT INTO fric VALUES (4, 'Резина', 'Бетон', '0,80', 'Резина и пластмассы')",
                      "INSERT INTO fric VALUES (5, 'Фторопласт', 'Сталь', '0,04', 'Резина и пластмассы')",
                      "INSERT INTO fric VALUES (6, 'Дуб', 'Дуб', '0,54', 'Дерево')"});
  auto frame = satellites::dorvale::CreateDorvale(paths);
  shots.shoot(*frame, QStringLiteral("Dorvale"));
}

void shootFennick(testkit::ScreenShots& shots) {
  testkit::TempHome home;
  // Groups 2 and 3 name group 1 as their parent, while 1 and 4 have -1 and are top-level.
  // Enterprise 5 names group 9, which no row defines, and enterprises 3 and 5 have no parameter
  // values.
  const auto paths = programWithData(
      shots, home, QStringLiteral("Fennick"),
      satellites::fennick::PlantCreateStatements() +
          QStringList{"INSERT INTO GroupPlant VALUES (1, 'Металлургия', -1, 1, 1), (2, 'Прокат', 1, 2, 1), "
                      "(3, 'Трубы', 1, 3, 0), (4, 'Химия', -1, 4, 0)",
                      "INSERT INTO NamePlant VALUES (1, 'Уральский трубный завод', 3, 0), "
                      "(2, 'Череповецкий комбинат', 2, 1), (3, 'Волжский завод', 2, 0), (4, 'Азот', 4, 1), "
                      "(5, 'Без группы', 9, 0)",
                      "INSERT INTO ParamPlant VALUES (1, 'Город'), (2, 'Телефон'), (3, 'Продукция')",
                      "INSERT INTO ParamsPlants (ID_Plant, ID_Param, ZValue) VALUES (1, 1, 'Первоуральск'), "
                      "(1, 3, 'трубы стальные'), (2, 1, 'Череповец'), (2, 2, '+7 8202 00-00-00'), "
                      "(2, 3, 'прокат листовой'), (4, 1, 'Новомосковск')"});
  auto frame = satellites::fennick::CreateFennick(paths);
  shots.shoot(*frame, QStringLiteral("Fennick"));
}

}  // namespace

int main(int argc, char** argv) {
  // The application object comes first because widgets need one, and it is destroyed last. Each
  // frame is made and destroyed inside its own shoot call, so the two programs do not exist at the
  // same time.
  QApplication app(argc, argv);
  testkit::ScreenShots shots(argc, argv);
  uikit::AnsweringUiService boxes;  // no box waits for a person
  shootDorvale(shots);
  shootFennick(shots);
  // What failures() gives becomes the exit status, where a calling script reads zero as success.
  return shots.failures();
}
