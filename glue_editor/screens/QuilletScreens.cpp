// Screenshots of the glue editor's windows on a copy of the sample
// catalogue with a few glue assignments, in a throw-away home, into the
// folder given (scripts/screenshots glue_editor).
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>

#include "glue_editor/Form1.h"
#include "glue_editor/GlueDialogs.h"
#include "glue_editor/JointDialogs.h"
#include "glue_logic/Form1Logic.h"
#include "glue_logic/GlueStore.h"
#include "model/testing/SampleFiles.h"
#include "platform/testkit/ScreenShots.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/MessageBox.h"

namespace {

// The table name is put into the text because SQL cannot bind it; the name itself is bound.
// Returns -1 when the query fails or finds nothing, and the first row's id when several share the
// name.
qint64 idOf(const QSqlDatabase& db, const QString& table, const QString& name) {
  QSqlQuery q(db);
  q.prepare(QStringLiteral("SELECT BOLD_ID FROM %1 WHERE NAME = ?").arg(table));
  q.addBindValue(name);
  return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// Makes the first item of exactly this name current, at any depth, and opens its ancestors so that
// it can be seen. An unknown name leaves the tree as it was.
void focus(QTreeWidget* tree, const QString& name) {
  const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return;
  for (QTreeWidgetItem* p = found[0]->parent(); p; p = p->parent()) p->setExpanded(true);
  tree->setCurrentItem(found[0]);
}

// A catalogue row made as the mapper makes it: a number from the counter,
// the class row and the register row.
qint64 makeRow(glue::GlueStore& store, const QString& table, const QString& className,
               const QStringList& columns, const QVariantList& values) {
  const qint64 id = store.takeId();
  QSqlQuery q(store.database());
  // Two marks more than the columns given, for BOLD_ID and BOLD_TYPE: four columns make six marks.
  // The values are bound by position, so they must stand in the order of the columns.
  QStringList marks(columns.size() + 2, QStringLiteral("?"));
  q.prepare(QStringLiteral("INSERT INTO %1 (BOLD_ID, BOLD_TYPE, %2) VALUES (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
  q.addBindValue(id);
  q.addBindValue(store.typeNumber(className));
  for (const QVariant& v : values) q.addBindValue(v);
  q.exec();
  // The register row repeats the same id and class number, so both tables agree on the object.
  QSqlQuery r(store.database());
  r.prepare(QStringLiteral("INSERT INTO BOLD_OBJECT (BOLD_ID, BOLD_TYPE) VALUES (?, ?)"));
  r.addBindValue(id);
  r.addBindValue(store.typeNumber(className));
  r.exec();
  return id;
}

// Joint properties of every kind on the assembly, with definitions that need
// no units server.
void addJointProperties(glue::GlueStore& store, qint64 assembly) {
  const QStringList defColumns{"NAME", "PARTOF", "PROPTYPE", "MENTITYREFERENCE"};
  // The definitions are made at the top level, with PARTOF -1. Type 0 is used below for the
  // numeric kinds, 1 for the enumeration and 2 for text.
  const auto def = [&](const QString& name, int type) {
    return makeRow(store, "PROPDEF", "PropDef", defColumns, {name, -1, type, -1});
  };
  const qint64 layers = def(QStringLiteral("Число слоёв"), 0);
  const qint64 gap = def(QStringLiteral("Зазор, доли толщины"), 0);
  const qint64 note = def(QStringLiteral("Примечание"), 2);
  const qint64 colour = def(QStringLiteral("Цвет шва"), 1);
  // The item refers to its definition by id, so the colour definition has to be made first.
  const qint64 grey = makeRow(store, "PROPDEFENUMITEM", "PropDefEnumItem", {"ITEMVALUE", "PROPDEF"},
                              {QStringLiteral("серый"), colour});
  const qint64 context =
      makeRow(store, "CONTEXT", "Context", {"NAME", "PARTOF"}, {QStringLiteral("При 20 °C"), -1});
  // Text, enumeration item and context have defaults, a single space and -1 twice, so a call names
  // just what its kind uses.
  const auto add = [&](qint64 propDef, int kind, double o, double lo, double hi, const QString& text = " ",
                       qint64 item = -1, qint64 ctx = -1) {
    glue::JointValue v;
    v.propDef = propDef;
    v.kind = kind;
    v.origin = o;
    v.min = lo;
    v.max = hi;
    v.text = text;
    v.enumItem = item;
    v.context = ctx;
    store.addJointProperty(assembly, v);
  };
  // The order matters: shootQuillet later takes rows 0, 2 and 3 by position and clicks on row 4,
  // so it needs these five. The single value repeats 2 as origin and both limits, the range has
  // its origin at the lower limit 0.05, and the tolerance has 0.1 between the limits 0.08 and
  // 0.15.
  add(layers, glue::kSingle, 2, 2, 2);
  add(gap, glue::kRange, 0.05, 0.05, 0.2);
  add(gap, glue::kTolerance, 0.1, 0.08, 0.15, " ", -1, context);
  add(note, glue::kText, 0, 0, 0, QStringLiteral("Склеивать после обезжиривания"));
  add(colour, glue::kEnumeration, 0, 0, 0, " ", grey);
}

void shootQuillet(testkit::ScreenShots& shots, const QString& file) {
  // The connection is named so that main can remove it once this function has returned and its
  // handles are gone.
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
  // The inner call creates the assembly and its id goes straight on to receive the properties, so
  // of the three assemblies just this one has any.
  addJointProperties(store, store.writeAssembly(first, second, idOf(db, "MATERIAL", "Сталь 10"), false));
  store.writeAssembly(first, second, idOf(db, "MATERIAL", "Сталь 15"), false);
  glue::Form1Logic logic(store);
  glue::TForm1 window(logic, automation::IPellundProvider(), QString());
  window.Start();
  // The property commands are closed outside edit mode, so it is switched on before the first
  // picture.
  window.action(QStringLiteral("mmEditMode"))->trigger();
  focus(window.tree(1), QStringLiteral("Сталь 20"));
  focus(window.tree(2), QStringLiteral("АД31"));
  shots.shoot(window, QStringLiteral("TForm1"), QSize(800, 600));
  // The dialogs are locals declared after their parent window, so they are destroyed before it and
  // the parent never deletes them itself.
  glue::TfrmAddClue chooser(logic, {}, &window);
  focus(chooser.tree(), QStringLiteral("Сталь 30"));
  shots.shoot(chooser, QStringLiteral("TfrmAddClue"));
  // Opened again after "Сталь 30" was chosen: on it, in view.
  logic.assignGlue(idOf(db, "MATERIAL", "Сталь 30"), QStringLiteral("Сталь 30"));
  glue::TfrmAddClue again(logic, {}, &window);
  shots.shoot(again, QStringLiteral("TfrmAddClue_last"));
  glue::TfrmInfo info(store, idOf(db, "MATERIAL", "Сталь 45"), &window);
  shots.shoot(info, QStringLiteral("TfrmInfo"));
  // sourceOfSelected works on the current selection, so a glue has to be selected before the call.
  logic.select(0);
  glue::TfrmShowMat source(logic.sourceOfSelected(), &window);
  shots.shoot(source, QStringLiteral("TfrmShowMat"));
  // The grid of the pair's first glue, two rows in the buffer, the editor
  // on the tolerance and the definition chooser.
  for (int n = 0; n < int(logic.items().size()); ++n)
    if (logic.items()[n].caption.startsWith(QStringLiteral("Сталь 10"))) logic.select(n);
  // The selection was changed in the logic, not by a click in the window, so the grid is filled
  // explicitly for the selected assembly.
  window.get_properties(logic.selectedAssembly());
  // Row 2 is the tolerance, the third property added.
  window.propertyGrid()->setCurrentCell(2, 0);
  shots.shoot(window, QStringLiteral("TForm1_properties"), QSize(800, 600));
  // Row 1 clicked, rows 3 and 5 marked by clicks with Ctrl after it.
  QTableWidget* grid = window.propertyGrid();
  for (auto [row, mods] :
       {std::pair{0, Qt::KeyboardModifiers()}, std::pair{2, Qt::KeyboardModifiers(Qt::ControlModifier)},
        std::pair{4, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
    // The cell's rectangle is in viewport coordinates, which is why the events go to the viewport
    // and not to the grid itself. Rows 0, 2 and 4 here are the first, third and fifth on screen.
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, mods);
    QApplication::sendEvent(grid->viewport(), &press);
    // The release names the left button as its cause but no button as still held, which is how Qt
    // reports the state after a release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, mods);
    QApplication::sendEvent(grid->viewport(), &release);
  }
  shots.shoot(window, QStringLiteral("TForm1_marked"), QSize(800, 600));
  // The default size, moved along the first row to the context: the unit
  // column was passed in view.
  grid->setCurrentCell(0, 2);
  shots.shoot(window, QStringLiteral("TForm1_unit"), QSize(800, 600));
  grid->setCurrentCell(0, 3);
  shots.shoot(window, QStringLiteral("TForm1_context"), QSize(800, 600));
  // A narrow window: the grid scrolled sideways to its end, the names kept.
  window.resize(620, 600);
  // The new width has to reach the grid before the next line, since the scroll bar's maximum
  // depends on it.
  testkit::settle();
  grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
  shots.shoot(window, QStringLiteral("TForm1_scrolled"), QSize(620, 600));
  // Copies the single value and the text note; the first of them is opened again below as the
  // buffered property.
  logic.buffer().copy({logic.properties()[0], logic.properties()[3]});
  // The empty callback is allowed: the window's details command then does nothing.
  glue::TfrmBuffer buffer(logic.buffer(), {}, &window);
  shots.shoot(buffer, QStringLiteral("TfrmBuffer"));
  glue::ValueEditorLogic editor(store, logic.units());
  const glue::GridRow& tolerance = logic.properties()[2];
  // The logic is opened before its dialog is made, because the dialog's constructor already reads
  // the kind, the texts and the case from it.
  editor.open(glue::EditorCase::Change, tolerance[glue::kColProperty].toLongLong(),
              tolerance[glue::kColPropDef].toLongLong());
  glue::TfrmChooseProp value(editor, logic.selectedAssembly(), &window);
  shots.shoot(value, QStringLiteral("TfrmChooseProp"));
  // A second logic, since the dialog above is still alive and holds a reference to the first.
  glue::ValueEditorLogic viewer(store, logic.units());
  const glue::GridRow& buffered = logic.buffer().rows()[0];
  viewer.open(glue::EditorCase::View, buffered[glue::kColProperty].toLongLong(),
              buffered[glue::kColPropDef].toLongLong());
  // Assembly 0 will do here: the id is used for saving alone, and a viewed property cannot be
  // saved.
  glue::TfrmChooseProp view(viewer, 0, &window);
  shots.shoot(view, QStringLiteral("TfrmChooseProp_view"));
  glue::TfrmAddProperty definitions(store, &window);
  // The chooser opens collapsed, so the tree is expanded to get nested definitions into the
  // picture.
  definitions.tree()->expandAll();
  shots.shoot(definitions, QStringLiteral("TfrmAddProperty"));
  glue::TfrmAboutProg about(&window);
  shots.shoot(about, QStringLiteral("TfrmAboutProg"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  testkit::ScreenShots shots(argc, argv);
  uikit::AnsweringUiService boxes;  // no box waits for a person
  {
    // The inner block ends the temporary home, and the database handles inside shootQuillet are
    // gone by then too, so the connection can be removed after it.
    testkit::TempHome home;
    const QString file = cattest::placeShippedSample(home);
    if (file.isEmpty())
      shots.fail(QStringLiteral("no sample catalogue"));
    else
      shootQuillet(shots, file);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("dtBase"));
  // The failures counted by shots become the exit code, so a script can tell that a picture or the
  // sample was missing.
  return shots.failures();
}
