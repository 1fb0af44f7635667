// The delete confirmations on a copy of the sample catalogue: per kind the
// plain question or the window with its lists, what goes with the object
// and what stays, read back from the database after the save; a cancel
// changes nothing; "Подробнее..." opens the row in information mode; a
// value without numbers is a mark, never "NAN".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Designation.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/NumberMarks.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "editors/delete/DeleteConfirm.h"
#include "editors/delete/DeleteConfirmDialog.h"
#include "editors/sortamentex/SortamentExEditorDialog.h"
#include "editors/tests/EditorCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

using namespace editors;

namespace {

// Identifies a database row by table name and id, copied out of the live object. Tests take it
// before the delete, so the row can still be looked up once the object has been deleted and saved.
struct Row {
  QString table;
  qint64 id;
};

// Fixture for the delete tests. It works on three levels: live objects reached through find() and
// navigate(), stored rows read through check(), and the confirmation window answered through
// whenWindowShows(), which leaves what it saw in the fields at the end of the class.
class Deleting : public editors::testing::EditorCatalogue {
 protected:
  // The connection is registered in Qt under a global name, so it must be dropped here or the next
  // test would find it already there. Qt wants no query or database handle left on it by then;
  // stored() and column() keep theirs as locals for that reason.
  ~Deleting() override { QSqlDatabase::removeDatabase(QStringLiteral("check")); }

  // Finds an object by class and name, with the name bound as varName instead of being pasted into
  // the expression. A miss is recorded as a failure and null is returned, because a gtest ASSERT
  // cannot be used in a function that returns a value.
  bo::BusinessObject* find(const QString& className, const QString& name) {
    bo::BusinessObject* o =
        first<bo::BusinessObject>(className + QStringLiteral(".allInstances->select(name = varName)"), name);
    EXPECT_NE(o, nullptr) << className.toStdString() << " " << name.toStdString();
    return o;
  }
  // Evaluates an expression from the given object and brings the result to one shape: a list as it
  // is, a single object as a vector of one, and a null object as an empty vector. Callers can thus
  // loop over "partOf" and "parts" alike.
  static std::vector<bo::BusinessObject*> navigate(bo::BusinessObject* from, const QString& ocl) {
    const bo::ocl::Element e = bo::ocl::evaluate(from->system(), from, ocl);
    if (e.kind == bo::ocl::Element::Kind::ObjectList) return e.objects;
    return e.object ? std::vector<bo::BusinessObject*>{e.object} : std::vector<bo::BusinessObject*>{};
  }
  // Turns a member name into the index that setValue, setSingle and addObject take. An unknown
  // name records a failure and gives -1.
  static int member(bo::BusinessObject* o, const char* name) {
    const bo::MemberInfo* m = o->classInfo().findMember(QString::fromLatin1(name));
    EXPECT_NE(m, nullptr) << name;
    return m ? m->index : -1;
  }
  static Row row(bo::BusinessObject* o) { return {o->classInfo().table, o->id()}; }
  // Must run before the objects are deleted, since the table and id are read from each live object
  // here.
  static std::vector<Row> rows(const std::vector<bo::BusinessObject*>& objects) {
    std::vector<Row> out;
    for (bo::BusinessObject* o : objects) out.push_back(row(o));
    return out;
  }

  // The stored rows, read on a connection of the test's own.
  QSqlDatabase check() {
    // The connection is cloned from the catalogue's on first use and then found again by name.
    // cloneDatabase copies the settings but does not open the copy, hence the explicit open().
    if (!QSqlDatabase::contains(QStringLiteral("check"))) {
      QSqlDatabase db = QSqlDatabase::cloneDatabase(catalogue::CatalogueDatabase(), QStringLiteral("check"));
      EXPECT_TRUE(db.open());
    }
    return QSqlDatabase::database(QStringLiteral("check"));
  }
  // Tells whether the row exists in the database, whatever the objects in memory say. A missing
  // row is an ordinary false here, not a failure: COUNT(*) yields one result row either way,
  // holding 0 or 1.
  bool stored(const Row& r) {
    QSqlQuery q(check());
    // A table name cannot be a bound parameter in SQL, so it is put into the text, while the id is
    // bound.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BOLD_ID = ?").arg(r.table));
    q.addBindValue(r.id);
    EXPECT_TRUE(q.exec() && q.next()) << r.table.toStdString();
    return q.value(0).toInt() == 1;
  }
  // Reads one column of a row that must exist: without it next() fails and so does the
  // expectation. A database NULL comes back as a null QVariant, which is how a lost reference is
  // recognised.
  QVariant column(const Row& r, const QString& name) {
    QSqlQuery q(check());
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE BOLD_ID = ?").arg(name, r.table));
    q.addBindValue(r.id);
    EXPECT_TRUE(q.exec() && q.next()) << r.table.toStdString() << "." << name.toStdString();
    return q.value(0);
  }

  // Answers the confirmation window when it shows, after `look` saw it.
  void whenWindowShows(bool ok, std::function<void(DeleteConfirmDialog&)> look = {}) {
    // Arm this before the call that opens the window. That call blocks in the dialog's own event
    // loop, and the zero timer fires inside it. The timer fires once, so each expected window
    // needs a new call. With `context` as receiver, a timer still pending when the fixture dies is
    // dropped.
    QTimer::singleShot(0, &context, [this, ok, look] {
      auto* d = qobject_cast<DeleteConfirmDialog*>(QApplication::activeModalWidget());
      // With no confirmation window in front, nothing is recorded and windowShown stays as it was;
      // the cases that expect the plain question rely on this.
      if (!d) return;
      windowShown = true;
      // Has to be read here, while the dialog is still open; after the call returns the tests
      // expect the opposite value.
      openWhileShown = uikit::HasOpenDialogs();
      caption = d->windowTitle();
      name = d->objectName();
      // Runs before the dialog is closed, so the callback can still read its grids, tree and
      // actions. Anything needed later must be copied out, as gridTexts() does.
      if (look) look(*d);
      ok ? d->accept() : d->reject();
    });
  }

  // Receiver of the timers started by whenWindowShows(); it ties them to the life of the fixture.
  QObject context;
  // Set by the timer and not cleared by it. A test that opens several windows resets it in
  // between, or an earlier window would count for a later one.
  bool windowShown = false;
  bool openWhileShown = false;
  QString caption, name;
};

// Collects the display texts of one column in the model's own row order, without sorting, so that
// tests can check the order as well as the content.
QStringList gridTexts(QTableView* grid, int column = 0) {
  QStringList out;
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    out << grid->model()->index(r, column).data().toString();
  return out;
}

}  // namespace

TEST(DeleteKinds, EveryEntryHasItsWindowHelpAndResult) {
  struct Case {
    DeleteEntry entry;
    QString window, cls;
    int help;
    DeleteResult result;
    int lists;
  };
  // The three kinds with an empty window name ask a plain question of their own, and accordingly
  // have no lists and help context 0. The material is the one kind here with two lists: its
  // instances and its substitutes.
  const Case cases[] = {
      {kDeleteGroup, "TfrmCDelGroup", "AbsTreeNode", 6, DeleteResult::None, 1},
      {kDeleteContext, "TfrmCDelContext", "Context", 1, DeleteResult::None, 1},
      {kConfirmDeleteEnumItem, "TfrmCDelPropDefEnumItem", "PropDefEnumItem", 9, DeleteResult::TrueOnOk, 1},
      {kDeletePropDef, "TfrmCDelPropDef", "PropDef", 9, DeleteResult::None, 1},
      {kDeletePropDefDP, "TfrmCDelPropDefDP", "PropDef", 9, DeleteResult::None, 1},
      {kDeleteTypoSizeValue, "TfrmCDelTSV", "TypoSizeValue", 12, DeleteResult::TrueOnOk, 1},
      {kDeleteSortamentMaterial, "TfrmCDelSM", "SortamentMaterial", 37, DeleteResult::TrueOnOk, 1},
      {kDeleteMaterial, "TfrmCDelMaterial", "Material", 7, DeleteResult::None, 2},
      {kDeleteShape, "TfrmCDelShape", "Shape", 10, DeleteResult::None, 1},
      {kDeleteProcessing, "TfrmCDelProcessing", "Processing", 8, DeleteResult::None, 1},
      {kDeleteSortament, "TfrmCDelSortament", "Sortament", 11, DeleteResult::None, 1},
      {kDeleteGostMat, "TfrmCDelGostMat", "GOST_Mat", 2, DeleteResult::TrueWhenDeleted, 1},
      {kDeleteGostSort, "TfrmCDelGostSort", "GOST_SORT", 4, DeleteResult::TrueWhenDeleted, 1},
      {kDeleteGostProc, "TfrmCDelGostProc", "Gost_Proc", 3, DeleteResult::TrueWhenDeleted, 1},
      {kDeleteGostTU, "TfrmCDelGostTU", "GOST_TU", 5, DeleteResult::TrueWhenDeleted, 1},
      {kDeleteSortamentEx, "", "SortamentEx", 0, DeleteResult::TrueWhenDeleted, 0},
      {kDeleteClassificationNode, "", "ClassificationNode", 0, DeleteResult::TrueWhenDeleted, 0},
      {kDeleteClassificationLeaf, "", "ClassificationLeaf", 0, DeleteResult::TrueWhenDeleted, 0},
  };
  // Comparing the sizes makes a newly added kind fail here until it gets a row in this table.
  ASSERT_EQ(DeleteKinds().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name);
    const DeleteKind* k = FindDeleteKind(c.entry);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->window, c.window);
    EXPECT_EQ(k->className, c.cls);
    EXPECT_EQ(k->helpContext, c.help);
    EXPECT_EQ(k->result, c.result);
    EXPECT_EQ(int(k->lists.size()), c.lists);
    EXPECT_TRUE(uikit::windowOpener().has(c.entry)) << "registered";
  }
  // kDeleteObject has no row above because it is not a kind of its own: it picks the kind from the
  // class of the object it is given.
  EXPECT_TRUE(uikit::windowOpener().has(kDeleteObject));
}

// Per kind: the object, whether the window shows (else the plain question
// answered Yes), the texts of its first list, what goes with the object and
// what stays (with the column that loses the object), read back from the
// database after the save.
using Objects = std::vector<bo::BusinessObject*>;
using Navigation = std::function<Objects(bo::BusinessObject*)>;
// One case of DeleteKindTable. Empty fields switch checks off: without firstList the window's
// texts are not compared, though it must still list at least one row; without kept or keptColumn
// the checks on staying rows are skipped. Each expression in `gone` must find something.
struct KindCase {
  const char* what;
  DeleteEntry entry;
  QString cls, name;
  bool window;
  QStringList
      firstList;     // column 0 of the first grid (a sortament shows name and standard), or the tree's roots
  // Each expression starts from the object itself, so deeper levels are spelled out separately:
  // for the group, "parts" covers its direct children and the second expression the children of
  // its subgroups.
  QStringList gone;  // OCL from the object: deleted with it
  QString kept;      // OCL from the object: stays
  QString keptColumn;  // null in each kept row after the save, when given
  bool result;
};

// A sortament as the lists show it: its name, a blank, its standard's name.
QString shown(const QString& sortament, const QString& standard) { return sortament + ' ' + standard; }

// The table is built on the first call, so it is ready whenever the suite's range, the name
// generator or a test asks for it, and the returned reference stays valid for the whole run.
const std::vector<KindCase>& kindCases() {
  static const std::vector<KindCase> cases = {
      {"material with instances",
       kDeleteMaterial,
       "Material",
       "Сталь 20",
       true,
       {},  // designations: checked by count below
       {"sortamentMaterial", "sortamentMaterial.sortamentEx"},
       "sortamentMaterial.sortament",
       {},
       false},
      {"material without dependents",
       kDeleteMaterial,
       "Material",
       "Сталь 10",
       false,
       {},
       {},
       "partOf",
       {},
       false},
      {"shape",
       kDeleteShape,
       "Shape",
       "Лист",
       true,
       {shown("Лист горячекатаный", "ГОСТ 19903-2015")},
       {},
       "sortament",
       "SHAPE",
       false},
      {"processing",
       kDeleteProcessing,
       "Processing",
       "Горячедеформированный",
       true,
       {shown("Труба бесшовная горячедеформированная", "ГОСТ 8732-78")},
       {},
       "sortament",
       "PROCESSING",
       false},
      {"sortament",
       kDeleteSortament,
       "Sortament",
       "Квадрат горячекатаный",
       true,
       {},
       {"sortamentMaterial", "sortamentMaterial.sortamentEx"},
       "shape",
       {},
       false},
      {"material standard",
       kDeleteGostMat,
       "GOST_Mat",
       "ГОСТ 380-2005",
       true,
       {"Ст3пс", "Ст3сп"},
       {},
       "material",
       "GOST_MAT",
       true},
      {"sortament standard",
       kDeleteGostSort,
       "GOST_SORT",
       "ГОСТ 8509-93",
       true,
       {"Уголок стальной равнополочный"},  // the standard's own list: names alone
       {"sortament", "sortament.sortamentMaterial", "sortament.sortamentMaterial.sortamentEx"},
       "sortament.shape",
       {},
       true},
      {"group with subgroups",
       kDeleteGroup,
       "MaterialGroup",
       "Цветные металлы и сплавы",
       true,
       {"Алюминий и алюминиевые сплавы", "Медь и медные сплавы", "Титан и титановые сплавы"},
       {"parts", "parts->filterOnType(AbsTreeNode).parts"},
       {},
       {},
       false},
      {"any object by its class",
       kDeleteObject,
       "Shape",
       "Швеллер",
       true,
       {shown("Швеллер с уклоном внутренних граней полок", "ГОСТ 8240-97")},
       {},
       "sortament",
       "SHAPE",
       false},
  };
  return cases;
}

// The parameter is an index into kindCases(), not the case itself.
class DeleteKindTable : public Deleting, public ::testing::WithParamInterface<size_t> {};

// Runs one case in three steps: note the rows that should go and stay, delete through the window
// opener, then save and compare with the database. The order matters, because the relations can be
// navigated only while the object is alive.
TEST_P(DeleteKindTable, AsksItsWayAndTakesWhatItLists) {
  const KindCase& c = kindCases().at(GetParam());
  SCOPED_TRACE(c.what);
  ASSERT_TRUE(catalogue::SystemOpened());
  bo::BusinessObject* object = find(c.cls, c.name);
  ASSERT_NE(object, nullptr);
  const Row self = row(object);
  std::vector<Row> gone;
  for (const QString& ocl : c.gone) {
    const auto r = rows(navigate(object, ocl));
    // An expression that finds nothing would make the later check on deleted rows pass without
    // proving anything.
    EXPECT_FALSE(r.empty()) << ocl.toStdString();
    gone.insert(gone.end(), r.begin(), r.end());
  }
  const std::vector<Row> kept = c.kept.isEmpty() ? std::vector<Row>{} : rows(navigate(object, c.kept));
  // Shows that the rows are in the database beforehand, so their absence after the save is the
  // work of the delete.
  for (const Row& r : gone) ASSERT_TRUE(stored(r));

  QStringList firstList;
  // Stays at -1 if the window never appears, which then fails the check for a count above zero.
  int firstCount = -1;
  whenWindowShows(true, [&](DeleteConfirmDialog& d) {
    // A group shows its contents as a tree, of which the top level is taken; the other kinds show
    // grids.
    if (d.Tree()) {
      for (int r = 0; r < d.Tree()->model()->rowCount(); ++r)
        firstList << d.Tree()->model()->index(r, 0).data().toString();
      firstCount = d.Tree()->model()->rowCount();
    } else {
      // Takes the first grid on display. isVisibleTo() answers for the grid within the dialog, so
      // one that sits on a hidden page is passed over; a material with substitutes alone would be
      // read from its second grid.
      for (int i = 0;; ++i)
        if (d.Grid(i)->isVisibleTo(&d)) {
          firstList = gridTexts(d.Grid(i));
          firstCount = int(firstList.size());
          break;
        }
    }
  });
  // The answer must be in place before the call, because the question is asked and answered inside
  // it.
  if (!c.window) ui.answer(uikit::AnswerYes);
  const bool result = uikit::windowOpener().call(c.entry, object);
  // The result does not say whether the object was deleted. Every case here deletes its object,
  // yet the material returns false and the standard returns true, according to the kind's
  // DeleteResult.
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(windowShown, c.window);
  if (c.window) {
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_EQ(caption, "Удаление объекта");
    EXPECT_TRUE(openWhileShown) << "in the list of open dialogs while shown";
    if (!c.firstList.isEmpty()) {
      EXPECT_EQ(firstList, c.firstList);
    }
    // Also covers the cases without expected texts, such as "Сталь 20", where only the presence of
    // rows is checked.
    EXPECT_GT(firstCount, 0);
  } else {
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes().front().text, "Удалить объект\n\n\"" + c.name + "\" ?");
  }
  EXPECT_FALSE(uikit::HasOpenDialogs());
  // At this point the object is only marked as deleted in memory. From the save on, the test works
  // with the Row copies and no longer touches the object.
  EXPECT_TRUE(object->isDeleted());
  catalogue::SaveChanges();

  EXPECT_FALSE(stored(self));
  for (const Row& r : gone) EXPECT_FALSE(stored(r)) << r.table.toStdString() << " " << r.id;
  for (const Row& r : kept) {
    EXPECT_TRUE(stored(r)) << r.table.toStdString() << " " << r.id;
    // A staying row that referred to the object must have lost the reference: after the shape
    // "Лист" is deleted, its sortament rows remain with NULL in SHAPE.
    if (!c.keptColumn.isEmpty()) {
      EXPECT_TRUE(column(r, c.keptColumn).isNull()) << r.table.toStdString();
    }
  }
}

// Range() excludes its end, so the indexes run from 0 to size() - 1.
INSTANTIATE_TEST_SUITE_P(Kinds, DeleteKindTable, ::testing::Range(size_t(0), kindCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // gtest accepts only ASCII letters, digits and underscores in a test
                           // name, and the names must differ. Blanks become underscores and the
                           // rest is removed, so "any object by its class" gives
                           // "any_object_by_its_class". Digits are removed too, so two
                           // descriptions must not differ by a digit alone.
                           QString n = QString::fromUtf8(kindCases().at(info.param).what);
                           n.replace(' ', '_');
                           n.remove(QRegularExpression("[^A-Za-z_]"));
                           return n.toStdString();
                         });

TEST_F(Deleting, ACancelledDeleteChangesNothing) {
  bo::BusinessObject* material = find("Material", "Сталь 45");
  const Row self = row(material);
  const auto instances = rows(navigate(material, "sortamentMaterial.sortamentEx"));
  // Without instances the plain question would come instead of the window, and there would be
  // nothing to compare afterwards.
  ASSERT_FALSE(instances.empty());
  whenWindowShows(false);
  EXPECT_FALSE(uikit::windowOpener().call(kDeleteMaterial, material));
  EXPECT_TRUE(windowShown);
  EXPECT_FALSE(material->isDeleted());
  EXPECT_EQ(navigate(material, "sortamentMaterial.sortamentEx").size(), instances.size());
  EXPECT_FALSE(uikit::HasOpenDialogs()) << "a closed window blocks no selection";
  // The plain question answered No deletes nothing either.
  bo::BusinessObject* plain = find("Material", "Сталь 10");
  ui.answer(uikit::AnswerNo);
  EXPECT_FALSE(uikit::windowOpener().call(kDeleteMaterial, plain));
  EXPECT_FALSE(plain->isDeleted());
  // Saving after both refusals brings to light a change that was left pending in memory; the rows
  // are then read back from the database.
  catalogue::SaveChanges();
  EXPECT_TRUE(stored(self));
  for (const Row& r : instances) EXPECT_TRUE(stored(r));
  EXPECT_TRUE(stored(row(plain)));
}

// A material's instances are listed by their designations, numbers read as
// numbers ("Круг 8" before "Круг 10"), and "Подробнее..." opens the row
// picked.
TEST_F(Deleting, AMaterialsInstancesAreListedByDesignation) {
  bo::BusinessObject* material = find("Material", "Сталь 45");
  const auto instances = navigate(material, "sortamentMaterial.sortamentEx");
  // The test picks row 1 and checks an order, so it needs more than a couple of rows to mean
  // anything.
  ASSERT_GT(instances.size(), 2u);
  QStringList texts;
  bo::BusinessObject* detailed = nullptr;
  // Takes the place of the instance editor while `info` lives: it records the object it was asked
  // to show and opens nothing.
  uikit::ScopedWindowEntry info(kEditSortamentEx, [&](TSortamentEx* o, int, quintptr) {
    detailed = o;
    return false;
  });
  whenWindowShows(false, [&](DeleteConfirmDialog& d) {
    texts = gridTexts(d.Grid(0));
    // The details action works on the current row, so the row is chosen before the trigger.
    d.Grid(0)->setCurrentIndex(d.Grid(0)->model()->index(1, 0));
    d.DetailsAction(0)->trigger();
  });
  uikit::windowOpener().call(kDeleteMaterial, material);
  ASSERT_EQ(size_t(texts.size()), instances.size());
  QCollator numeric(QLocale(QLocale::Russian, QLocale::Russia));
  numeric.setNumericMode(true);
  numeric.setCaseSensitivity(Qt::CaseInsensitive);
  QStringList sorted = texts;
  // A stable sort leaves texts that compare equal in their listed order, so ties such as a
  // difference in case alone cannot fail the comparison below.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const QString& a, const QString& b) { return numeric.compare(a, b) < 0; });
  EXPECT_EQ(texts, sorted);
  ASSERT_NE(detailed, nullptr);
  catalogue::TSortamentExDesignation designation;
  // The object is checked by its designation and not by its place in `instances`, because
  // navigation need not return the objects in the order of the list.
  EXPECT_EQ(DeleteRowDesignation(&designation, detailed), texts.value(1));
}

TEST_F(Deleting, TheMaterialShowsOnlyThePagesWithRows) {
  // "Сталь 15" replaces "Сталь 10"; "Сталь 10" has no instances.
  bo::BusinessObject* replaced = find("Material", "Сталь 15");
  bo::BusinessObject* substitute = find("Material", "Сталь 10");
  replaced->addObject(member(replaced, "substitutes"), substitute);
  // Saved first so that the link has a stored row, whose disappearance can be checked after the
  // delete.
  catalogue::SaveChanges();
  const auto links = rows(navigate(substitute, "substitutedbySubstitution"));
  ASSERT_EQ(links.size(), 1u);

  QStringList pages, subs;
  bool detailsEnabled = false;
  whenWindowShows(true, [&](DeleteConfirmDialog& d) {
    // Pages are recognised by object name, since a page without rows is absent from the tabs and
    // the remaining ones move up.
    for (int i = 0; i < d.Pages()->count(); ++i) pages << d.Pages()->widget(i)->objectName();
    // Grid() and DetailsAction() count the kind's lists, not the visible tabs: the substitutes are
    // number 1 even when theirs is the only page.
    subs = gridTexts(d.Grid(1));
    detailsEnabled = d.DetailsAction(1)->isEnabled();
    EXPECT_EQ(d.Grid(1)->model()->headerData(1, Qt::Horizontal).toString(), "ГОСТ");
  });
  uikit::windowOpener().call(kDeleteMaterial, substitute);
  EXPECT_EQ(pages, QStringList{"tsSubs"});
  EXPECT_EQ(subs, QStringList{"Сталь 15"});
  EXPECT_TRUE(detailsEnabled);
  catalogue::SaveChanges();
  EXPECT_FALSE(stored(links.front())) << "the substitute link goes";
  EXPECT_TRUE(stored(row(replaced)));
  // The other end of the link is checked in memory as well: the replaced material stays but no
  // longer names a substitute.
  EXPECT_TRUE(navigate(replaced, "substitutes").empty());
}

TEST_F(Deleting, AnEmptyGroupGetsThePlainQuestionAndTheTreeOrdersSubgroupsFirst) {
  bo::BusinessObject* steels = find("MaterialGroup", "Стали");
  bo::BusinessObject* carbon = find("MaterialGroup", "Стали углеродистые качественные конструкционные");
  // A leaf directly in "Стали" must stand after the subgroups.
  bo::BusinessObject* leaf = find("Material", "Сталь 10");
  // The move is not saved; the tree is built from the objects in memory, so it shows the leaf
  // under its new group.
  leaf->setSingle(member(leaf, "partOf"), steels);
  QStringList roots, below;
  whenWindowShows(false, [&](DeleteConfirmDialog& d) {
    QAbstractItemModel* m = d.Tree()->model();
    for (int r = 0; r < m->rowCount(); ++r) roots << m->index(r, 0).data().toString();
    const QModelIndex first = m->index(0, 0);
    EXPECT_TRUE(d.Tree()->isExpanded(first)) << "all levels expanded";
    for (int r = 0; r < m->rowCount(first); ++r) below << m->index(r, 0, first).data().toString();
  });
  uikit::windowOpener().call(kDeleteGroup, steels);
  // The moved leaf counts among the 6 roots. Being last, it shows that the leaves follow the
  // subgroups and are not sorted in among them.
  EXPECT_EQ(roots.size(), 6);
  EXPECT_EQ(roots.last(), "Сталь 10") << roots.join('|').toStdString();
  EXPECT_EQ(roots.first(), "Стали коррозионно-стойкие") << roots.join('|').toStdString();
  EXPECT_FALSE(below.isEmpty());
  QStringList sorted = below;
  sorted.sort();
  EXPECT_EQ(below, sorted);
  EXPECT_FALSE(steels->isDeleted());

  // An empty group: its name in the question.
  for (bo::BusinessObject* m : navigate(carbon, "parts")) m->setSingle(member(m, "partOf"), steels);
  // With its parts moved to "Стали", the group has nothing left to list, so the question replaces
  // the window and needs its answer beforehand.
  ui.answer(uikit::AnswerYes);
  uikit::windowOpener().call(kDeleteObject, carbon);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes().front().text,
            "Удалить объект\n\n\"Стали углеродистые качественные конструкционные\" ?");
  EXPECT_TRUE(carbon->isDeleted());
}

TEST_F(Deleting, AnObjectWithoutANameGetsTheShortQuestion) {
  bo::BusinessObject* material = find("Material", "Сталь 10");
  // A null name, not an empty string. The question then drops the line for the object altogether
  // and shows no empty quotes.
  material->setValue(member(material, "Name"), QVariant());
  ui.answer(uikit::AnswerNo);
  uikit::windowOpener().call(kDeleteMaterial, material);
  ASSERT_EQ(ui.boxes().size(), 1);
  EXPECT_EQ(ui.boxes().front().text, "Удалить ?");
}

// Checks the choice of kind without opening anything. The specific entry and kDeleteObject lead to
// the same kind for a material, while an entry for another class and an unknown entry both throw.
TEST_F(Deleting, AnEntryTakesOnlyObjectsOfItsKind) {
  bo::BusinessObject* steel = find("Material", "Сталь 45");
  EXPECT_EQ(DeleteKindForEntry(kDeleteMaterial, steel).entry, kDeleteMaterial);
  EXPECT_EQ(DeleteKindForEntry(kDeleteObject, steel).entry, kDeleteMaterial);
  EXPECT_THROW(DeleteKindForEntry(kDeleteGroup, steel), veltrano::Error);
  EXPECT_THROW(DeleteKindForEntry(DeleteEntry{"DeleteNothing"}, steel), veltrano::Error);
  DeleteConfirmLogic material(*DeleteKindFor(steel), steel);
  EXPECT_EQ(material.ListExpression(0), DeleteKindFor(steel)->lists.front().expression);
  bo::BusinessObject* group = navigate(steel, "partOf").front();
  DeleteConfirmLogic tree(*DeleteKindFor(group), group);
  // A group's single list joins two expressions, subgroups first and then leaves, which is where
  // the order of the tree's rows starts.
  EXPECT_EQ(tree.ListExpression(0), kGroupSubgroups + "->union(" + kGroupLeaves + ")");
}

// The kinds without dependents to list ask their own question: No keeps
// the object, Yes deletes it and answers true.
TEST_F(Deleting, PlainQuestionKindsAskTheirOwnQuestion) {
  auto* instance = first<TSortamentEx>(QStringLiteral("SortamentEx.allInstances"));
  ASSERT_NE(instance, nullptr);
  instance->Set_Name(QStringLiteral("Круг 32"));
  auto* node = sys().create<TClassificationNode>();
  node->setLoadedValue(TClassificationNode::kName, QStringLiteral("Прокат"));
  auto* leaf = sys().create<TClassificationLeaf>();
  leaf->setLoadedValue(TClassificationLeaf::kDesignation, QStringLiteral("Пруток"));
  struct Case {
    DeleteEntry entry;
    bo::BusinessObject* object;
    QString text, caption;
  };
  const Case cases[] = {
      {kDeleteSortamentEx, instance, "Удалить \"Круг 32\" ?", "Вермодан 1.2"},
      {kDeleteClassificationNode, node, "Удалить группу \"Прокат\" ?", "Вермодан"},
      {kDeleteClassificationLeaf, leaf, "Удалить объект \"Пруток\" ?", "Вермодан"},
  };
  // Each object is asked about twice: No through its own entry keeps it, then Yes through
  // kDeleteObject deletes it. The second call also shows that the general entry reaches these
  // kinds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name);
    EXPECT_EQ(DeleteKindFor(c.object), FindDeleteKind(c.entry));
    ui.answer(uikit::AnswerNo);
    EXPECT_FALSE(uikit::windowOpener().call(c.entry, c.object));
    ASSERT_FALSE(ui.boxes().isEmpty());
    // The boxes pile up over the loop, so the latest one is at the back.
    EXPECT_EQ(ui.boxes().back().text, c.text);
    EXPECT_EQ(ui.boxes().back().caption, c.caption);
    EXPECT_FALSE(c.object->isDeleted());
    ui.answer(uikit::AnswerYes);
    EXPECT_TRUE(uikit::windowOpener().call(kDeleteObject, c.object));
    EXPECT_TRUE(c.object->isDeleted());
  }
  EXPECT_FALSE(windowShown);
}

TEST_F(Deleting, PropertyDefinitionsGoByTheirStatus) {
  bo::BusinessObject* def = find("PropDef", "Плотность");
  const int status = member(def, "Status");
  ASSERT_NE(DeleteKindFor(def), nullptr);
  def->setValue(status, 3);
  EXPECT_EQ(DeleteKindFor(def)->entry, kDeletePropDefDP);
  // Status 3 alone leads to the separate entry; its neighbours 2 and 4 and the negative value take
  // the ordinary one. The loop leaves the status at -1, so the delete below runs as
  // kDeletePropDef.
  for (int s : {0, 1, 2, 4, -1}) {
    def->setValue(status, s);
    EXPECT_EQ(DeleteKindFor(def)->entry, kDeletePropDef) << s;
  }
  // Its values go with it.
  const auto values = rows(navigate(def, "propHavingObjectProperties.propValue"));
  ASSERT_FALSE(values.empty());
  int listed = 0;
  whenWindowShows(true, [&](DeleteConfirmDialog& d) { listed = d.Grid(0)->model()->rowCount(); });
  uikit::windowOpener().call(kDeleteObject, def);
  // The window must list exactly the values that the delete takes along, neither more nor fewer.
  EXPECT_EQ(listed, int(values.size()));
  catalogue::SaveChanges();
  for (const Row& r : values) EXPECT_FALSE(stored(r));
}

// The values a definition or a context takes along: one stored without
// numbers reads as a mark with a Russian tip, never "NAN"; the others show
// their numbers.
TEST_F(Deleting, AValueWithoutNumbersIsAMarkWithATipInTheListsOfValues) {
  auto* def = dynamic_cast<TPropDef*>(find("PropDef", "Плотность"));
  auto* steel = dynamic_cast<TMaterial*>(find("Material", "Сталь 45"));
  ASSERT_TRUE(def && steel);
  auto* group = def->system().create<TContextGroup>();
  group->Set_Name(QStringLiteral("Состояние"));
  auto* context = def->system().create<TContext>();
  context->Set_Name(QStringLiteral("Отожжённое"));
  context->Set_partOf(group);
  // The value is first stored as a proper number, 7850, and ForgetNumbers() then strips it. This
  // gives a value object that exists, belongs to both the definition and the context, and has no
  // numbers to show.
  catalogue::TPropValueRec rec;
  rec.ValueKind = 1;
  rec.Factor = 1.0;
  rec.Nominal = rec.RangeMin = rec.RangeMax = 7850;
  TPropValue* none = catalogue::SetPropertyValue(steel, def, context->Get_ObjectID(), rec);
  cattest::ForgetNumbers(none);
  const struct {
    const char* what;
    DeleteEntry entry;
    bo::BusinessObject* object;
  } cases[] = {{"definition", kDeleteObject, def}, {"context", kDeleteContext, context}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared on each pass, or the definition's window would vouch for the context's.
    windowShown = false;
    int marked = 0, numbers = 0;
    whenWindowShows(false, [&](DeleteConfirmDialog& d) {
      const QAbstractItemModel& values = *d.Grid(0)->model();
      EXPECT_EQ(cattest::NanCells(values), QStringList());
      int valueColumn = -1;
      // The column is looked up by its header, so the check does not depend on where each of the
      // two windows places it.
      for (int col = 0; col < values.columnCount(); ++col)
        if (values.headerData(col, Qt::Horizontal).toString() == QStringLiteral("Значение"))
          valueColumn = col;
      // An ASSERT inside the lambda leaves only the lambda. `marked` then stays 0, and the check
      // after the call fails as well.
      ASSERT_GE(valueColumn, 0);
      for (int row = 0; row < values.rowCount(); ++row) {
        const QModelIndex index = values.index(row, valueColumn);
        const cattest::ShownCell cell = cattest::Shown(index);
        if (index.data(boviews::TBoldListModel::ObjectRole).value<void*>() == none) {
          ++marked;
          EXPECT_EQ(cell.text, QString());
          EXPECT_EQ(cell.tip, QStringLiteral("Число значения не записано"));
          EXPECT_TRUE(cell.mark);
        } else {
          // Adds 1 for a row that shows text and is no mark, otherwise 0.
          numbers += !cell.text.isEmpty() && !cell.mark;
        }
      }
      // Every row but the stripped one must show its numbers. In a list of that one row both sides
      // are 0.
      EXPECT_EQ(numbers, values.rowCount() - 1);
    });
    EXPECT_FALSE(uikit::windowOpener().call(c.entry, c.object));
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(marked, 1);
    EXPECT_FALSE(c.object->isDeleted());
  }
}

// For a kind with DeleteResult::TrueOnOk the window only asks. OK returns true with the link still
// alive, and the caller has to delete it; Cancel returns false.
TEST_F(Deleting, ConfirmOnlyKindsLeaveTheDeletionToTheCaller) {
  bo::BusinessObject* link = navigate(find("Material", "Сталь 45"), "sortamentMaterial").front();
  QStringList designations;
  whenWindowShows(true, [&](DeleteConfirmDialog& d) { designations = gridTexts(d.Grid(0)); });
  EXPECT_TRUE(uikit::windowOpener().call(kDeleteSortamentMaterial, link));
  EXPECT_FALSE(link->isDeleted());
  EXPECT_EQ(designations.size(), qsizetype(navigate(link, "sortamentEx").size()));
  for (const QString& text : designations) EXPECT_FALSE(text.isEmpty()) << "each instance's designation";
  {
    catalogue::TSortamentExDesignation designation;
    auto* first = dynamic_cast<TSortamentEx*>(navigate(link, "sortamentEx").front());
    EXPECT_EQ(designations.front(), DeleteRowDesignation(&designation, first));
  }
  // The first window left the flag set, so it is cleared before the cancelled one.
  windowShown = false;
  whenWindowShows(false);
  EXPECT_FALSE(uikit::windowOpener().call(kDeleteSortamentMaterial, link));
  EXPECT_TRUE(windowShown);
  // An object of another class is refused.
  EXPECT_THROW(uikit::windowOpener().call(kDeleteShape, link), veltrano::Error);
}

// Three levels are nested here: the delete call runs the confirmation, whose callback triggers the
// details action, which in turn runs the instance editor. Each inner window must close before the
// outer call can return.
TEST_F(Deleting, DetailsOpenTheRowInInformationMode) {
  bo::BusinessObject* material = find("Material", "Сталь 45");
  std::vector<std::pair<int, bo::BusinessObject*>> opened;
  bo::BusinessObject* second = nullptr;
  whenWindowShows(false, [&](DeleteConfirmDialog& d) {
    QTableView* grid = d.Grid(0);
    ASSERT_GE(grid->model()->rowCount(), 2);
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // The rows go by designation: the second row's instance is found by it.
    catalogue::TSortamentExDesignation designation;
    for (bo::BusinessObject* o : navigate(material, "sortamentMaterial.sortamentEx"))
      if (DeleteRowDesignation(&designation, o) == grid->model()->index(1, 0).data().toString()) second = o;
    ASSERT_NE(second, nullptr);
    // The instance editor itself, read-only over the confirmation.
    editors::testing::whenModal([&](QWidget* w) {
      // The cast to a reference throws if some other window has come up, so a wrong editor cannot
      // pass unnoticed.
      auto& form = dynamic_cast<TfrmSortamentEx&>(*w);
      opened.emplace_back(form.logic()->mode(), form.logic()->instance());
      EXPECT_FALSE(form.statusBox()->isEnabled());
      // Closes the editor, which lets the trigger() below return to the confirmation.
      form.okButton()->click();
    });
    // The handler for the editor is armed before this, because the editor opens and closes within
    // trigger(). By the next line `opened` has been filled.
    d.DetailsAction(0)->trigger();
    EXPECT_FALSE(d.DetailsAction(1)->isEnabled()) << "the empty page's action";
  });
  uikit::windowOpener().call(kDeleteMaterial, material);
  ASSERT_EQ(opened.size(), 1u);
  // The editor must have been opened in mode 2 and on the instance found for the second row, not
  // on the first or on the material.
  EXPECT_EQ(opened.front().first, 2);
  EXPECT_EQ(opened.front().second, second);
}
