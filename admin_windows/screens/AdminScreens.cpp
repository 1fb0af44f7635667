// Screenshots of the category manager with a category's objects shown and
// of the rights window, over a copy of the sample with two categories, into
// the folder given (scripts/screenshots admin_windows).
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTreeView>

#include "admin/AdminCommon.h"
#include "admin_windows/CategoryAllDialog.h"
#include "admin_windows/UserRightsWindow.h"
#include "catalogue/Categories.h"
#include "catalogue/testing/ScreenCatalogue.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/testkit/ScreenShots.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/MessageBox.h"

namespace {

// Returns the single object of the result, so the expression should end in one object, as with
// ->first.
bo::BusinessObject* first(bo::ObjectSystem& s, const QString& ocl) {
  return bo::ocl::evaluate(s, nullptr, ocl).object;
}

TAdmCategory* addCategory(bo::ObjectSystem& s, TAdmCategoryGroup* group, int code, const QString& name) {
  auto* c = s.create<TAdmCategory>();
  c->Set_Code(code);
  c->Set_Name(name);
  // Stored as UTF-8 bytes, which UserRightsLogic::description decodes with fromUtf8.
  c->Set_Description(name.toUtf8() + " — объекты, нужные этой службе.");
  c->Set_Status(1);
  c->Set_partOf(group);
  // The category is attached to the built-in role as well as to its group; the two links are
  // separate.
  admin::FindBuiltInRole(s)->Get_admCategory().Add(c);
  c->Set_Enabled(true);
  return c;
}

// Every node read and open, down to the objects.
void expandAll(QTreeView* tree) {
  // Walks the tree with an explicit stack, starting from the invalid index, which stands for the
  // model's root.
  QAbstractItemModel* model = tree->model();
  std::vector<QModelIndex> pending{QModelIndex()};
  while (!pending.empty()) {
    const QModelIndex parent = pending.back();
    pending.pop_back();
    // The model reads on demand, so children have to be fetched before rowCount can report them.
    if (model->canFetchMore(parent)) model->fetchMore(parent);
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex child = model->index(r, 0, parent);
      // Rows without children are neither expanded nor visited further.
      if (!model->hasChildren(child)) continue;
      tree->expand(child);
      pending.push_back(child);
    }
  }
}

void shoot(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue screen;
  if (!screen.opened()) return shots.fail(QStringLiteral("the sample did not open"));
  bo::ObjectSystem& s = *screen.session().system;
  auto* root =
      static_cast<TAdmCategoryGroup*>(first(s, "AdmCategoryGroup.allInstances->select(partOf=nil)->first"));
  auto* services = s.create<TAdmCategoryGroup>();
  services->Set_Name(QStringLiteral("Службы"));
  services->Set_Status(1);
  services->Set_partOf(root);
  TAdmCategory* design = addCategory(s, services, 1, QStringLiteral("Конструкторские"));
  addCategory(s, services, 2, QStringLiteral("Технологические"));
  // Both steels go to the first category, so its node has objects to show.
  for (const char* n : {"Сталь 10", "Сталь 20"})
    catalogue::ApplyCategory(
        screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name=varName)->first"),
                                  QString::fromUtf8(n)),
        design, QLatin1Char('A'));
  // Comes after the categories and assignments are in place and before either window is built.
  catalogue::RefreshUserCategories();
  {
    admin::TfrmCategoryAll form(screen.session());
    form.show();
    // Objects are switched on before expandAll, so the walk reaches their level too.
    form.action("ActionShowObjects")->setChecked(true);
    form.action("ActionFilter")->setChecked(true);
    expandAll(form.tree());
    form.tree()->setCurrentIndex(form.tree()->model()->index(0, 0));
    shots.shoot(form, QStringLiteral("CategoryAll"), QSize(560, 520));
    form.reject();
  }
  admin::ShowUserRights(screen.session().user);
  // Making a row current fills the memo, so the picture shows a description.
  admin::UserRightsWindow()->categories()->setCurrentRow(0);
  shots.shoot(*admin::UserRightsWindow(), QStringLiteral("UserRights"), QSize(380, 400));
  // The window holds pointers to the sample's categories and a reference to its context, so it has
  // to go before screen leaves scope; its destructor still writes the bounds through that context.
  admin::FreeUserRights();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  uikit::UseIconTheme();
  testkit::ScreenShots shots(argc, argv);
  // Has to outlive shoot(), since the windows there may ask questions.
  uikit::AnsweringUiService boxes;  // no box waits for a person
  shoot(shots);
  return shots.failures();
}
