// The tree and list models over handles on a generated catalogue: lazy
// reading, following changes with the fewest row signals, failing
// expressions shown in place, and Qt's model checks throughout.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include "data/sample/SampleCatalogue.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/objsys/views/BoldListModel.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/testkit/TestDatabases.h"

namespace {

using boviews::TBoldTreeModel;
using sample::setValue;

const QString kRoots = QStringLiteral("MaterialGroup.allInstances->select(partOf=nil)->orderby(name)");

boviews::TreeDescription groupTree() {
  boviews::TreeDescription d;
  d.levels.push_back({QStringLiteral("MaterialGroup"),
                      QStringLiteral("name"),
                      {QStringLiteral("parts->filterOnType(MaterialGroup)->orderby(name)"),
                       QStringLiteral("parts->filterOnType(Material)->orderby(name)")},
                      {}});
  d.levels.push_back(
      {QStringLiteral("Material"), QStringLiteral("name"), {QStringLiteral("sortament->orderby(name)")}, {}});
  d.levels.push_back({QStringLiteral("Sortament"), QStringLiteral("name"), {}, {}});
  return d;
}

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

struct Views : ::testing::Test {
  Views() : system(sample::catalogueModel()) { sample::buildCatalogue(system, 3000); }
  bo::ObjectSystem system;
  boviews::TBoldSystemHandle sys;
  bo::BusinessObject* first(const QString& ocl) {
    return bo::ocl::evaluate(system, nullptr, ocl).objects.at(0);
  }
};

TEST_F(Views, TreeReadsChildrenOnlyWhenExpandedAndPassesTheModelChecks) {
  sys.SetSystem(&system);
  boviews::TBoldExpressionHandle roots(&sys);
  roots.SetExpression(kRoots);
  boviews::TBoldListHandle list(&roots);
  TBoldTreeModel model(&list, groupTree());
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.nodeCount(), 2);
  const QModelIndex root0 = model.index(0, 0);
  EXPECT_TRUE(model.hasChildren(root0));
  EXPECT_EQ(model.rowCount(root0), 0);
  ASSERT_TRUE(model.canFetchMore(root0));
  model.fetchMore(root0);
  EXPECT_FALSE(model.canFetchMore(root0));
  ASSERT_GT(model.rowCount(root0), 1);
  // Groups come first, each level sorted by name.
  const QModelIndex sub = model.index(0, 0, root0);
  EXPECT_TRUE(model.objectAt(sub)->classInfo().name == QStringLiteral("MaterialGroup"));
  model.fetchMore(sub);
  ASSERT_GT(model.rowCount(sub), 0);
  QStringList names;
  for (int r = 0; r < model.rowCount(sub); ++r) names << model.index(r, 0, sub).data().toString();
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);
  const QModelIndex material = model.index(0, 0, sub);
  model.fetchMore(material);
  EXPECT_GT(model.rowCount(material), 0);
  const QModelIndex sortament = model.index(0, 0, material);
  EXPECT_FALSE(model.hasChildren(sortament));
  EXPECT_FALSE(model.canFetchMore(sortament));
  // The tester fetches on its own as a view does.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
}

TEST_F(Views, TreeFollowsRenamesAdditionsAndDeletionsRowByRow) {
  sys.SetSystem(&system);
  boviews::TBoldExpressionHandle roots(&sys);
  roots.SetExpression(kRoots);
  boviews::TBoldListHandle list(&roots);
  TBoldTreeModel model(&list, groupTree());
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QModelIndex root0 = model.index(0, 0);
  model.fetchMore(root0);
  const QModelIndex sub = model.index(0, 0, root0);
  model.fetchMore(sub);
  const int before = model.rowCount(sub);
  ASSERT_GT(before, 2);
  const QModelIndex last = model.index(before - 1, 0, sub);
  bo::BusinessObject* lastMaterial = model.objectAt(last);
  (void)last.data();  // the text is read, so it is watched

  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  auto removedUnder = [&](const QModelIndex& parent) {
    int n = 0;
    for (const auto& args : removed) n += args[0].toModelIndex() == parent;
    return n;
  };
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  // Renamed but still last ("яя..." sorts after the others): one cell changes.
  setValue(lastMaterial, "Name", QStringLiteral("яяя последний"));
  settle();
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex(), model.index(before - 1, 0, sub));
  EXPECT_EQ(model.index(before - 1, 0, sub).data().toString(), QStringLiteral("яяя последний"));
  EXPECT_EQ(removed.size(), 0);
  EXPECT_EQ(inserted.size(), 0);

  // A new material lands at its place by name; a deleted one leaves.
  bo::BusinessObject* m = system.create(u"Material");
  setValue(m, "Name", QStringLiteral("яяя новый"));
  sample::link(m, "partOf", model.objectAt(sub));
  settle();
  EXPECT_EQ(inserted.size(), 1);
  EXPECT_EQ(model.rowCount(sub), before + 1);
  EXPECT_EQ(model.objectAt(model.index(before, 0, sub)), lastMaterial);
  lastMaterial->Delete();
  settle();
  // Its own sortament rows (read by the tester) leave with it.
  EXPECT_EQ(removedUnder(sub), 1);
  EXPECT_EQ(model.rowCount(sub), before);
  EXPECT_EQ(model.objectAt(model.index(before - 1, 0, sub)), m);

  // A new root group appears among the roots.
  bo::BusinessObject* g = system.create(u"MaterialGroup");
  setValue(g, "Name", QStringLiteral("ААА"));
  settle();
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.objectAt(model.index(0, 0)), g);
  EXPECT_EQ(reset.size(), 0);
}

TEST_F(Views, FailingExpressionsShowTheirMessageInTheNodeOrCell) {
  sys.SetSystem(&system);
  boviews::TBoldExpressionHandle roots(&sys);
  roots.SetExpression(kRoots);
  boviews::TBoldListHandle list(&roots);
  boviews::TreeDescription d = groupTree();
  d.levels[0].text = QStringLiteral("noSuchMember");
  d.levels[0].children = {QStringLiteral("parts->select(regExpMatch('('))")};
  TBoldTreeModel model(&list, d);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QModelIndex root0 = model.index(0, 0);
  EXPECT_TRUE(root0.data(TBoldTreeModel::ErrorRole).toBool());
  EXPECT_TRUE(root0.data().toString().contains(QStringLiteral("noSuchMember")))
      << root0.data().toString().toStdString();
  model.fetchMore(root0);
  ASSERT_EQ(model.rowCount(root0), 1);
  EXPECT_EQ(model.objectAt(model.index(0, 0, root0)), nullptr);
  EXPECT_TRUE(model.index(0, 0, root0).data(TBoldTreeModel::ErrorRole).toBool());

  boviews::TBoldExpressionHandle bad(&sys);
  bad.SetExpression(QStringLiteral("Material.allInstances->select("));
  boviews::TBoldListHandle badList(&bad);
  EXPECT_EQ(badList.Count(), 0);
  EXPECT_FALSE(bad.Error().isEmpty());

  boviews::TBoldExpressionHandle materials(&sys);
  materials.SetExpression(QStringLiteral("Material.allInstances->orderby(code)"));
  boviews::TBoldListHandle mlist(&materials);
  boviews::TBoldListModel table(&mlist, {{QStringLiteral("Код"), QStringLiteral("code")},
                                         {QStringLiteral("Плохо"), QStringLiteral("code.noSuchOperation")}});
  QAbstractItemModelTester tableTester(&table, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_GT(table.rowCount(), 10);
  EXPECT_EQ(table.index(0, 0).data().toString(), QStringLiteral("M000001"));
  EXPECT_TRUE(table.index(0, 1).data(boviews::TBoldListModel::ErrorRole).toBool());
  EXPECT_FALSE(table.index(0, 1).data().toString().isEmpty());
}

TEST_F(Views, ListModelSignalsOnlyTheChangedRowAndFollowsTheFilterAndCurrentItem) {
  sys.SetSystem(&system);
  boviews::TBoldExpressionHandle materials(&sys);
  materials.SetExpression(QStringLiteral("Material.allInstances->orderby(code)"));
  boviews::TBoldListHandle list(&materials);
  boviews::TBoldListModel table(&list, {{QStringLiteral("Код"), QStringLiteral("code")},
                                        {QStringLiteral("Название"), QStringLiteral("name")}});
  QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const int n = table.rowCount();
  for (int r = 0; r < 5; ++r) (void)table.index(r, 1).data();
  QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
  setValue(table.objectAt(3), "Name", QStringLiteral("Другое имя"));
  settle();
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 3);
  EXPECT_EQ(table.index(3, 1).data().toString(), QStringLiteral("Другое имя"));

  // Code decides the order: the first material moves to the end.
  QSignalSpy moved(&table, &QAbstractItemModel::rowsMoved);
  bo::BusinessObject* firstMaterial = table.objectAt(0);
  setValue(firstMaterial, "Code", QStringLiteral("Z999"));
  settle();
  EXPECT_EQ(table.rowCount(), n);
  EXPECT_EQ(table.objectAt(n - 1), firstMaterial);
  EXPECT_GE(moved.size(), 1);

  list.SetCurrentIndex(2);
  EXPECT_EQ(list.CurrentElement(), table.objectAt(2));
  list.SetFilter(QStringLiteral("status = 0"));
  settle();
  EXPECT_LT(table.rowCount(), n);
  for (int r = 0; r < table.rowCount(); ++r) EXPECT_EQ(sample::value(table.objectAt(r), "Status").toInt(), 0);
}

TEST_F(Views, VariablesReferenceRootsAndDetachingAll) {
  sys.SetSystem(&system);
  boviews::TBoldVariableHandle code(QStringLiteral("varCode"));
  boviews::TBoldOclVariables vars;
  vars.Add(&code);
  boviews::TBoldExpressionHandle found(&sys);
  found.SetVariables(&vars);
  found.SetExpression(QStringLiteral("Material.allInstances->select(code=varCode)"));
  code.SetValue(bo::ocl::Element::fromValue(QStringLiteral("M000002")));
  ASSERT_EQ(found.Objects().size(), 1u);
  bo::BusinessObject* m = found.Objects()[0];

  boviews::TBoldReferenceHandle ref;
  boviews::TBoldExpressionHandle sortaments(&sys);
  sortaments.SetRoot(&ref);
  sortaments.SetExpression(QStringLiteral("sortament->orderby(name)"));
  EXPECT_TRUE(sortaments.Objects().empty());
  ref.SetValue(m);
  EXPECT_FALSE(sortaments.Objects().empty());

  boviews::DetachAllBoldHandles();
  EXPECT_EQ(ref.Value(), nullptr);
  EXPECT_TRUE(sortaments.Objects().empty());
  sys.SetSystem(nullptr);
  EXPECT_TRUE(found.Objects().empty());
}

TEST(ViewsOnDatabase, RootsAndChildrenAreReadFromTheDatabaseOnlyAsFarAsShown) {
  testkit::TempCatalogue db;
  {
    bo::ObjectSystem writer(sample::catalogueModel());
    bo::PersistenceMapper mapper(writer, db.db());
    mapper.createSchema();
    sample::buildCatalogue(writer, 20000);
    mapper.UpdateDatabase();
  }
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, db.db());
  mapper.open();
  boviews::TBoldSystemHandle sys;
  sys.SetSystem(&system, &mapper);
  boviews::TBoldExpressionHandle roots(&sys);
  roots.SetExpression(kRoots);
  boviews::TBoldListHandle list(&roots);
  TBoldTreeModel model(&list, groupTree());
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_LE(system.objectCount(), 2);
  const QModelIndex root0 = model.index(0, 0);
  model.fetchMore(root0);
  const QModelIndex sub = model.index(0, 0, root0);
  model.fetchMore(sub);
  EXPECT_GT(model.rowCount(sub), 0);
  EXPECT_LT(system.objectCount(), 500);
  EXPECT_FALSE(mapper.isExtentLoaded(*system.model().findClass(u"Material")));
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
}

// A list reached from a root through links of many objects (a definition's
// values, ordered by their owners' names) is read a chunk of elements per
// statement, not a statement per element.
TEST(ViewsOnDatabase, AListThroughLinksOfManyObjectsIsReadInChunksNotPerElement) {
  testkit::TempCatalogue db;
  {
    bo::ObjectSystem writer(sample::catalogueModel());
    bo::PersistenceMapper mapper(writer, db.db());
    mapper.createSchema();
    sample::buildCatalogue(writer, 6000);
    mapper.UpdateDatabase();
  }
  bo::ObjectSystem system(sample::catalogueModel());
  bo::PersistenceMapper mapper(system, db.db());
  mapper.open();
  bo::BusinessObject* definition =
      bo::evaluateQuery(mapper, QStringLiteral("PropDef.allInstances->select(code='P1')")).objects.at(0);
  boviews::TBoldSystemHandle sys;
  sys.SetSystem(&system, &mapper);
  boviews::TBoldReferenceHandle root;
  root.SetValue(definition);
  boviews::TBoldExpressionHandle values(&sys);
  values.SetRoot(&root);
  values.SetExpression(QStringLiteral(
      "propHavingObjectProperties.propValue->select(properties.propHavingObject.oclIsKindOf(Material))"
      "->orderby(properties.propHavingObject.name)"));
  boviews::TBoldListHandle list(&values);
  const qint64 before = mapper.readStatements();
  const size_t n = list.List().size();
  ASSERT_GT(n, 100u);
  EXPECT_LE(mapper.readStatements() - before, 20) << n << " values";
}

}  // namespace
