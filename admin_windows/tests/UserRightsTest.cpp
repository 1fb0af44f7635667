// The rights window over the shipped sample: the list, what applying
// changes and whom it tells, the public flag, and the bounds kept across
// a restart, driven by clicks on the offscreen platform.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "admin/AdminCommon.h"
#include "admin_windows/UserRightsWindow.h"
#include "catalogue/Categories.h"
#include "catalogue/Session.h"
#include "catalogue/testing/OpenCatalogue.h"
#include "core/BORegistry.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/AdminEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {

using namespace admin;

class UserRights : public ::testing::Test {
 protected:
  UserRights() {
    bo::ObjectSystem& s = sample.system();
    auto* root = static_cast<TAdmCategoryGroup*>(
        bo::ocl::evaluate(s, nullptr, u"AdmCategoryGroup.allInstances->select(partOf=nil)->first").object);
    for (const auto& [code, name] : {std::pair{3, "Конструкторские"}, std::pair{5, "Бухгалтерские"}}) {
      auto* c = s.create<TAdmCategory>();
      c->Set_Code(code);
      c->Set_Name(QString::fromUtf8(name));
      c->Set_Description(QByteArray("Описание ") + name);
      c->Set_partOf(root);
      FindBuiltInRole(s)->Get_admCategory().Add(c);
      c->Set_Enabled(true);
      (code == 3 ? design : books) = c;
    }
    tagged = sample.first<TMaterial>(QStringLiteral("Material.allInstances->select(name='Сталь 10')->first"));
    plain = sample.first<TMaterial>(QStringLiteral("Material.allInstances->select(name='Сталь 20')->first"));
    catalogue::ApplyCategory(tagged, design, 'A');
    // Comes after the categories and the tag are in place and before the window is shown, so the
    // window starts from the finished set.
    catalogue::RefreshUserCategories();
    ShowUserRights(sample.session().user);
    form = UserRightsWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  // Frees the window in the destructor body, while the catalogue and the counting entries are
  // still alive. form is only a borrowed pointer.
  ~UserRights() override { FreeUserRights(); }

  // Gives null when no line has exactly this text, so a test that isn't sure of the line has to
  // check first.
  QListWidgetItem* line(const QString& text) {
    const auto found = form->categories()->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
  }
  void apply() { QTest::mouseClick(form->applyButton(), Qt::LeftButton); }

  uikit::AnsweringUiService ui;
  cattest::OpenCatalogue sample;
  TAdmCategory *design = nullptr, *books = nullptr;
  TMaterial *tagged = nullptr, *plain = nullptr;
  TfrmUserRights* form = nullptr;
  int activated = 0, favourites = 0;
  // Both entries come after the counters they raise and are registered before the constructor body
  // shows the window.
  uikit::ScopedWindowEntry activate{mainwindow::kActivateCurrentTree, [this] { ++activated; }};
  uikit::ScopedWindowEntry refresh{mainwindow::kRefreshFavourites, [this] { ++favourites; }};
};

TEST_F(UserRights, ListsTheUsersCategoriesSortedAndTicked) {
  EXPECT_EQ(form->windowTitle(), "Фильтр по категориям");
  QStringList texts;
  for (int i = 0; i < form->categories()->count(); ++i) {
    texts << form->categories()->item(i)->text();
    EXPECT_EQ(form->categories()->item(i)->checkState(), Qt::Checked);
  }
  // books comes first although design was created first and has the lower code, so the order is
  // neither that of creation nor of codes.
  EXPECT_EQ(texts, QStringList({books->Get_QName(), design->Get_QName()}));
  EXPECT_TRUE(form->publicCategories()->isChecked());
  // Row 1 is design in that order, and selecting it brings its description into the memo.
  form->categories()->setCurrentRow(1);
  EXPECT_EQ(form->memo()->toPlainText(), "Описание Конструкторские");
}

TEST_F(UserRights, UntickAndApplyHidesTheCategorysObjectsTickShowsThem) {
  ASSERT_TRUE(tagged->Get_VisibleM());
  struct Step {
    Qt::CheckState tick;
    bool visible;
  };
  // The order counts: the lines start ticked, so unticking comes first and each step is a real
  // change. That gives the two notifications of each kind checked at the end.
  for (const Step& s : {Step{Qt::Unchecked, false}, Step{Qt::Checked, true}}) {
    line(design->Get_QName())->setCheckState(s.tick);
    apply();
    EXPECT_EQ(design->Get_Enabled(), s.tick == Qt::Checked);
    EXPECT_EQ(tagged->Get_VisibleM(), s.visible);
    // plain has no category, so the tick of design never touches it.
    EXPECT_TRUE(plain->Get_VisibleM());
  }
  EXPECT_EQ(activated, 2);
  EXPECT_EQ(favourites, 2);
}

TEST_F(UserRights, ApplyWithoutAChangeRefreshesOnlyTheFavourites) {
  apply();
  // The current tree is activated only when something changed, while the favourites are refreshed
  // on every Apply.
  EXPECT_EQ(activated, 0);
  EXPECT_EQ(favourites, 1);
  EXPECT_TRUE(design->Get_Enabled());
}

TEST_F(UserRights, ThePublicFlagHidesObjectsWithoutCategory) {
  ASSERT_TRUE(plain->Get_VisibleM());
  form->publicCategories()->setChecked(false);
  apply();
  EXPECT_FALSE(sample.session().user->Get_EnabledPublicCategories());
  EXPECT_FALSE(plain->Get_VisibleM());
  // tagged is covered by its enabled category, so the public flag leaves it visible.
  EXPECT_TRUE(tagged->Get_VisibleM());
  form->publicCategories()->setChecked(true);
  apply();
  EXPECT_TRUE(plain->Get_VisibleM());
}

TEST_F(UserRights, ANewCategoryShowsTickedInTheOpenWindow) {
  auto* c = sample.system().create<TAdmCategory>();
  c->Set_Code(7);
  c->Set_Name(QStringLiteral("Снабжение"));
  c->Set_partOf(design->Get_partOf());
  FindBuiltInRole(sample.system())->Get_admCategory().Add(c);
  c->Set_Enabled(true);
  // Goes through the window opener, the way other windows reach this one without knowing its
  // class.
  uikit::windowOpener().call(admin::kRefreshUserRights);
  ASSERT_TRUE(line(c->Get_QName()));
  EXPECT_EQ(line(c->Get_QName())->checkState(), Qt::Checked);
}

TEST_F(UserRights, BoundsComeBackAfterARestart) {
  form->setGeometry(40, 50, 420, 380);
  const QRect before = form->geometry();
  // Closing stores the bounds and creating reads them back. form no longer points to a window
  // after this, so the check asks UserRightsWindow() for the new one.
  FreeUserRights();
  CreateUserRights(catalogue::ProgramContext());
  EXPECT_EQ(UserRightsWindow()->geometry(), before);
}

TEST_F(UserRights, ReadingBoundsStopsAtTheFirstMissingValue) {
  core::TBORegistry& settings = core::GetConfigRegistry();
  settings.OpenKey(QStringLiteral("\\startup\\self"), true);
  settings.WriteInteger(QStringLiteral("frmUserRights.Left"), 11);
  // Width is stored, yet it must come back unset: reading goes on from Left to Top, finds nothing
  // there and stops before Width.
  settings.WriteInteger(QStringLiteral("frmUserRights.Width"), 500);  // Top is missing
  const UserRightsLogic::Placement p = UserRightsLogic::readPlacement(catalogue::ProgramContext());
  EXPECT_EQ(p.left, 11);
  EXPECT_FALSE(p.top);
  EXPECT_FALSE(p.width);
}

}  // namespace
