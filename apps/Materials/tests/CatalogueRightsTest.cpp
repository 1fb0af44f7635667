// What the catalogue trees show for the signed-in user, driven as a user
// does on the shipped sample: the applicability switch clicked on the tool
// bar, its mark kept for the next window, and a category unticked and
// ticked again in "Фильтр по категориям" with "Применить", in the catalogue
// window and in the materials and sortaments window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "admin/AdminCommon.h"
#include "admin_windows/UserRightsWindow.h"
#include "catalogue/Categories.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/Messages.h"
#include "main_window/pickers/SelectMSWindow.h"
#include "main_window/window/MainCommands.h"
#include "main_window/window/MainWindow.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OutlookBar.h"

namespace {

using namespace mainwindow;

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The texts of the nodes under `path` (names from the root), each node on
// the way opened as a user opens it; empty with a note when the path is
// not there.
QStringList shown(QTreeView* view, const QStringList& path = {}) {
  settle();
  QAbstractItemModel* m = view->model();
  QModelIndex at;
  for (const QString& name : path) {
    view->expand(at);
    settle();
    QModelIndex next;
    for (int r = 0; r < m->rowCount(at); ++r)
      if (m->index(r, 0, at).data().toString() == name) next = m->index(r, 0, at);
    if (!next.isValid()) return {QStringLiteral("(no %1)").arg(name)};
    at = next;
  }
  view->expand(at);
  settle();
  QStringList out;
  for (int r = 0; r < m->rowCount(at); ++r) out << m->index(r, 0, at).data().toString();
  return out;
}

class CatalogueRights : public ::testing::Test {
 protected:
  CatalogueRights() {
    bo::ObjectSystem& s = sample.system();
    auto* root = static_cast<TAdmCategoryGroup*>(
        bo::ocl::evaluate(s, nullptr, u"AdmCategoryGroup.allInstances->select(partOf=nil)->first").object);
    design = s.create<TAdmCategory>();
    design->Set_Code(3);
    design->Set_Name(QStringLiteral("Конструкторские"));
    design->Set_partOf(root);
    admin::FindBuiltInRole(s)->Get_admCategory().Add(design);
    design->Set_Enabled(true);
    // Only in that category: a material without instances, and the pipe's
    // processing and shape with every instance of their one sortament.
    catalogue::ApplyCategory(named<TMaterial>("Сталь 10"), design, 'A');
    catalogue::ApplyCategory(named<TProcessing>("Горячедеформированный"), design, 'A');
    catalogue::ApplyCategory(named<TShape>("Труба"), design, 'A');
    for (bo::BusinessObject* e : sample.all(
             QStringLiteral("SortamentEx.allInstances->select(sortamentMaterial.sortament.gost_SORT.name="
                            "'ГОСТ 8732-78')")))
      catalogue::ApplyCategory(static_cast<TSortamentEx*>(e), design, 'A');
    sample.mapper().UpdateDatabase();
    catalogue::RefreshUserCategories();
  }
  ~CatalogueRights() override {
    admin::FreeUserRights();
    window.reset();
  }

  template <class T>
  T* named(const char* name) {
    return sample.first<T>(
        QStringLiteral("%1.allInstances->select(name=varName)->first").arg(T::staticClassInfo().name),
        QString::fromUtf8(name));
  }
  void open() {
    window.reset();
    core::ClearDeferredMessages();
    window = std::make_unique<TfrmMain>(sample.session());
    core::ClearDeferredMessages();  // no units server here: its start warning
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }
  void clickSwitch() {
    QTest::mouseClick(window->CommandButton(ActionOnlySE), Qt::LeftButton);
    settle();
  }
  QTreeView* tree(int kind) {
    const int header = Trees()[size_t(kind)].header;
    window->OutlookBar()->setCurrentIndex(header);
    if (header == HeaderDoc) window->ShowDocumentTree(kind);
    settle();
    return window->Tree(kind);
  }
  // The category's tick changed with Space on its line, then "Применить".
  void tickAndApply(bool on) {
    admin::ShowUserRights(sample.session().user);
    admin::TfrmUserRights* form = admin::UserRightsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const auto found = form->categories()->findItems(design->Get_QName(), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    form->categories()->setCurrentItem(found.front());
    if ((found.front()->checkState() == Qt::Checked) != on)
      QTest::keyClick(form->categories(), Qt::Key_Space);
    ASSERT_EQ(found.front()->checkState() == Qt::Checked, on);
    QTest::mouseClick(form->applyButton(), Qt::LeftButton);
    settle();
  }

  uikit::AnsweringUiService ui;
  cattest::OpenCatalogue sample;
  TAdmCategory* design = nullptr;
  std::unique_ptr<TfrmMain> window;
};

TEST_F(CatalogueRights, TheSwitchLeavesOnlyGroupsInUse) {
  open();
  EXPECT_FALSE(window->Command(ActionOnlySE)->isChecked());
  ASSERT_TRUE(shown(tree(KindMaterial)).contains("Чугуны")) << "no instance of a cast iron, still listed";
  clickSwitch();
  EXPECT_TRUE(window->Command(ActionOnlySE)->isChecked());
  const QStringList on = shown(tree(KindMaterial));
  EXPECT_FALSE(on.contains("Чугуны")) << on.join('|').toStdString();
  EXPECT_TRUE(on.contains("Стали")) << on.join('|').toStdString();
  // Another tree, bound when it is next shown, with the levels of the
  // switch: a shape's sortaments in use.
  EXPECT_FALSE(shown(tree(KindShape), {"Сортовой прокат", "Круг"}).isEmpty());
  clickSwitch();
  EXPECT_TRUE(shown(tree(KindMaterial)).contains("Чугуны"));
}

TEST_F(CatalogueRights, TheSavedMarkFiltersTheNextWindowFromItsStart) {
  open();
  clickSwitch();
  window->close();
  open();
  EXPECT_TRUE(window->Command(ActionOnlySE)->isChecked());
  const QStringList roots = shown(window->Tree(KindMaterial));
  EXPECT_FALSE(roots.contains("Чугуны")) << roots.join('|').toStdString();
  EXPECT_TRUE(roots.contains("Стали"));
}

// Under each technical-conditions document only the sortaments in use, and
// under a sortament only the materials linked to it through that document.
TEST_F(CatalogueRights, TheTechnicalConditionsTreeWithTheSwitchOn) {
  auto* unused = sample.system().create<TGOST_TU>();
  unused->Set_Name(QStringLiteral("ТУ 14-1-0000-2020"));
  sample.mapper().UpdateDatabase();
  open();
  ASSERT_TRUE(shown(tree(KindDocTU)).contains("ТУ 14-1-0000-2020"));
  clickSwitch();
  QTreeView* tu = tree(KindDocTU);
  const QStringList roots = shown(tu);
  EXPECT_FALSE(roots.contains("ТУ 14-1-0000-2020")) << roots.join('|').toStdString();
  ASSERT_TRUE(roots.contains("ГОСТ 1050-2013"));
  EXPECT_EQ(shown(tu, {"ГОСТ 1050-2013", "Круг горячекатаный"}), QStringList({"Сталь 20", "Сталь 45"}));
}

// An object only in a category the user unticks leaves the tree on
// "Применить" and comes back when the category is ticked again.
TEST_F(CatalogueRights, UntickedCategoryHidesItsObjectsInEveryTree) {
  struct Case {
    const char* what;
    int kind;
    QStringList path;
    const char* name;
  };
  const Case cases[] = {
      {"a material", KindMaterial, {"Стали", "Стали углеродистые качественные конструкционные"}, "Сталь 10"},
      {"a processing", KindProcessing, {"Способы изготовления"}, "Горячедеформированный"},
      {"a shape", KindShape, {"Трубы"}, "Труба"},
      {"a material of a material standard", KindDocMat, {"ГОСТ 1050-2013"}, "Сталь 10"},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(shown(tree(c.kind), c.path).contains(c.name));
  }
  for (bool ticked : {false, true}) {
    tickAndApply(ticked);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (ticked ? ", ticked again" : ", unticked"));
      const QStringList now = shown(tree(c.kind), c.path);
      EXPECT_EQ(now.contains(c.name), ticked) << now.join('|').toStdString();
    }
  }
}

TEST_F(CatalogueRights, UntickedCategoryHidesAShapeInTheMaterialsAndSortamentsWindow) {
  open();
  tickAndApply(false);
  TfrmSelectMS picker(sample.session());
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  picker.OutlookBar->setCurrentIndex(HeaderShape);
  QTreeView* shapes = picker.Tree(KindShape);
  EXPECT_FALSE(shown(shapes, {"Трубы"}).contains("Труба"));
  EXPECT_TRUE(shown(shapes, {"Сортовой прокат"}).contains("Круг"));
  tickAndApply(true);
  EXPECT_TRUE(shown(shapes, {"Трубы"}).contains("Труба"));
}

}  // namespace
