// F5 in the catalogue window over a copy of the sample catalogue while a
// second program (its own connection and mapper on the same file) saves:
// what it changed, added and deleted shows, the user's place stays, this
// program's own unsaved changes are saved, not lost.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "catalogue/BoldDataModule.h"
#include "catalogue/SavedObject.h"
#include "data/sample/SampleCatalogue.h"
#include "main_window/tests/CatalogueWindowFixture.h"
#include "main_window/window/MainWindow.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/objsys/views/BoldTreeModel.h"

namespace {

using namespace mainwindow;

// Another running program on the same catalogue file.
class OtherProgram {
 public:
  explicit OtherProgram(const QString& file) {
    // The connection gets a name of its own, because adding one without a name would replace the
    // default connection of this process.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromUtf16(kName));
    db.setDatabaseName(file);
    // An EXPECT and not an ASSERT, since the latter returns from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    system_ = std::make_unique<bo::ObjectSystem>(BusinessClasses_model());
    mapper_ = std::make_unique<bo::PersistenceMapper>(*system_, db);
    mapper_->open();
  }
  ~OtherProgram() {
    // Taken down in reverse order: the mapper uses the system and the connection. Qt wants a
    // connection out of use before it is removed by name.
    mapper_.reset();
    system_.reset();
    QSqlDatabase::removeDatabase(QString::fromUtf16(kName));
  }
  bo::BusinessObject* get(qint64 id) {
    const auto got = mapper_->load({id});
    // Gives this program's own copy of the object, or null when nothing was loaded. The id is the
    // same as in the window's copy, the pointer is not.
    return got.empty() ? nullptr : got.front();
  }
  bo::BusinessObject* create(const char16_t* cls) { return system_->create(cls); }
  void save() { mapper_->UpdateDatabase(); }

 private:
  static constexpr const char16_t* kName = u"other_program";
  std::unique_ptr<bo::ObjectSystem> system_;
  std::unique_ptr<bo::PersistenceMapper> mapper_;
};

class ReadAgain : public testfixture::CatalogueWindowTest {
 protected:
  ReadAgain() {
    w = std::make_unique<TfrmMain>(sampleCatalogue.session());
    testfixture::dropStartWarnings();
    w->show();
    // The window must be active for the tree to get the focus and the F5 key.
    w->activateWindow();
  }
  QStringList childTexts(const QModelIndex& parent) {
    QStringList out;
    auto* model = w->TreeModel(KindMaterial);
    for (int r = 0; r < model->rowCount(parent); ++r) out << model->index(r, 0, parent).data().toString();
    return out;
  }
  bo::BusinessObject* current() {
    // Compared by pointer in the test, so it also shows whether the same object survived the
    // reading.
    return w->TreeModel(KindMaterial)->objectAt(w->Tree(KindMaterial)->currentIndex());
  }
  void pressF5() {
    QTreeView* tree = w->Tree(KindMaterial);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F5);
    // The trees take list changes in after the change has finished.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  std::unique_ptr<TfrmMain> w;
};

TEST_F(ReadAgain, F5ShowsWhatAnotherProgramSavedAndKeepsThePlace) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  auto* steel = sampleCatalogue.first<TMaterial>("Material.allInstances->select(name=varName)", "Сталь 20");
  ASSERT_NE(steel, nullptr);
  TAbsTreeNode* group = steel->Get_partOf();
  ASSERT_NE(group, nullptr);
  bo::BusinessObject* sibling = nullptr;
  for (bo::BusinessObject* o : group->objects(sample::memberIndex(group, "parts")))
    if (o != steel && dynamic_cast<TMaterial*>(o)) sibling = o;
  ASSERT_NE(sibling, nullptr);
  const QString siblingName = sample::value(sibling, "Name").toString();
  ASSERT_TRUE(w->LocateReference(w->MakeReferenceText(steel)));
  ASSERT_EQ(current(), steel);
  // This program's own change, not saved yet.
  TAbsTreeNode* top = group->Get_partOf() ? group->Get_partOf() : group;
  const QString topName = top->Get_Name();
  top->Set_Name(topName + QStringLiteral(" (здесь)"));

  // Opened after the rename above, which is still unsaved and therefore not in what this program
  // reads.
  OtherProgram other(sampleCatalogue.databaseFile());
  sample::setValue(other.get(steel->id()), "Name", QStringLiteral("Сталь 20 другая"));
  other.get(sibling->id())->Delete();
  bo::BusinessObject* added = other.create(u"Material");
  sample::setValue(added, "Name", QStringLiteral("Добавлена другим"));
  // The group is fetched through the other program again, because objects of two systems must not
  // be linked to each other.
  sample::link(added, "partOf", other.get(group->id()));
  other.save();
  EXPECT_EQ(steel->Get_Name(), QStringLiteral("Сталь 20")) << "nothing read before F5";

  pressF5();
  // The same pointer as before: the object took the new values in place and was not replaced by a
  // new one.
  EXPECT_EQ(current(), steel) << "the place is kept";
  EXPECT_EQ(steel->Get_Name(), QStringLiteral("Сталь 20 другая"));
  EXPECT_EQ(w->PathSegments().last(), QStringLiteral("Сталь 20 другая"));
  // The siblings are read under the parent of the current row, which also shows the steel is still
  // in its group.
  const QStringList shown = childTexts(w->Tree(KindMaterial)->currentIndex().parent());
  EXPECT_TRUE(shown.contains(QStringLiteral("Добавлена другим"))) << shown.join('|').toStdString();
  EXPECT_FALSE(shown.contains(siblingName)) << shown.join('|').toStdString();
  EXPECT_TRUE(sibling->isDeleted());
  // The own change was saved first, not thrown away.
  {
    // Asks the table itself, as the object in memory would show the new name whether saved or not.
    // The block ends the query before the other program writes again; an unfinished read can hold
    // a lock on a SQLite file.
    QSqlQuery q(catalogue::CatalogueDatabase());
    q.prepare(QStringLiteral("SELECT NAME FROM MATERIALGROUP WHERE BOLD_ID = ?"));
    q.addBindValue(top->id());
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), topName + QStringLiteral(" (здесь)"));
  }

  // The selected object deleted by the other program: its group is the place.
  other.get(steel->id())->Delete();
  other.save();
  pressF5();
  // The pointer can still be asked after the deletion: the object is marked deleted and stays in
  // memory.
  EXPECT_TRUE(steel->isDeleted());
  EXPECT_EQ(current(), group);
  EXPECT_EQ(w->PathSegments().last(), group->Get_Name());
  // Neither reading, the one with an unsaved change nor the one that lost the selection, may
  // bother the user with a box.
  EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
}

}  // namespace
