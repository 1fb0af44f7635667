// Screenshots of the glue editor's windows on a copy of the sample
// catalogue with a few glue assignments, in a throw-away home, into the
// folder given (scripts/screenshots glue_editor).
#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

#include "glue_editor/Form1.h"
#include "glue_editor/Form1Logic.h"
#include "glue_editor/GlueDialogs.h"
#include "glue_editor/GlueStore.h"
#include "model/testing/SampleFiles.h"
#include "platform/testkit/ScreenShots.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

namespace {

qint64 idOf(const QSqlDatabase& db, const QString& table, const QString& name) {
  QSqlQuery q(db);
  q.prepare(QStringLiteral("SELECT BOLD_ID FROM %1 WHERE NAME = ?").arg(table));
  q.addBindValue(name);
  return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

void focus(QTreeWidget* tree, const QString& name) {
  const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return;
  for (QTreeWidgetItem* p = found[0]->parent(); p; p = p->parent()) p->setExpanded(true);
  tree->setCurrentItem(found[0]);
}

void shootQuillet(testkit::ScreenShots& shots, const QString& file) {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dtBase"));
  db.setDatabaseName(file);
  if (!db.open()) return shots.fail(db.lastError().text());
  glue::GlueStore store(db);
  // A glue of two groups, inherited below, and two of the pair itself.
  const qint64 steels = idOf(db, "MATERIALGROUP", "Стали углеродистые качественные конструкционные");
  const qint64 alloys = idOf(db, "MATERIALGROUP", "Алюминий и алюминиевые сплавы");
  const qint64 first = idOf(db, "MATERIAL", "Сталь 20");
  const qint64 second = idOf(db, "MATERIAL", "АД31");
  store.writeAssembly(steels, alloys, idOf(db, "MATERIAL", "Сталь 45"), false);
  store.writeAssembly(first, second, idOf(db, "MATERIAL", "Сталь 10"), false);
  store.writeAssembly(first, second, idOf(db, "MATERIAL", "Сталь 15"), false);
  glue::Form1Logic logic(store);
  glue::TForm1 window(logic, automation::IPellundProvider(), QString());
  window.Start();
  window.action(QStringLiteral("mmEditMode"))->trigger();
  focus(window.tree(1), QStringLiteral("Сталь 20"));
  focus(window.tree(2), QStringLiteral("АД31"));
  shots.shoot(window, QStringLiteral("TForm1"), QSize(800, 600));
  glue::TfrmAddClue chooser(logic, {}, &window);
  focus(chooser.tree(), QStringLiteral("Сталь 30"));
  shots.shoot(chooser, QStringLiteral("TfrmAddClue"));
  glue::TfrmInfo info(store, idOf(db, "MATERIAL", "Сталь 45"), &window);
  shots.shoot(info, QStringLiteral("TfrmInfo"));
  logic.select(0);
  glue::TfrmShowMat source(logic.sourceOfSelected(), &window);
  shots.shoot(source, QStringLiteral("TfrmShowMat"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  testkit::ScreenShots shots(argc, argv);
  uikit::AnsweringUiService boxes;  // no box waits for a person
  {
    testkit::TempHome home;
    QDir().mkpath(home.dataFolder());
    const QString file = home.dataFolder() + QStringLiteral("/MaterialsAccess.sqlite");
    if (!cattest::copyShippedSample(file))
      shots.fail(QStringLiteral("no sample catalogue"));
    else
      shootQuillet(shots, file);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("dtBase"));
  return shots.failures();
}
