// Writes the material editor (both pages), the material's delete
// confirmation and the group's one, filled from the sample catalogue, to
// PNG files in the folder given.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Designation.h"
#include "catalogue/UndoManager.h"
#include "core/BORegistry.h"
#include "core/SharedServices.h"
#include "editors/delete/DeleteConfirmDialog.h"
#include "editors/delete/DeleteConfirmEntries.h"
#include "editors/material/MaterialEditorDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/testkit/TempHome.h"
#include "platform/ui/Commands.h"

using namespace editors;

namespace {

// Returns whether the picture was written, so that the caller can add the results up as 0 or 1.
bool save(QWidget* w, const QString& folder, const QString& name) {
  w->show();
  // Several rounds of events let the layout and the painting that follow from showing the widget
  // finish before it is grabbed.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const bool ok = w->grab().save(folder + "/" + name + ".png");
  qInfo("%s %s", qPrintable(name), ok ? "written" : "FAILED");
  return ok;
}

// The name is passed as a query variable, so quotes or other special characters in it cannot break
// the expression. The result may hold a list or a single object, and both are handled. Null comes
// back when nothing matches or the object is of another class.
template <class T>
T* find(const QString& className, const QString& name) {
  bo::ocl::Variables v;
  v.set(QStringLiteral("varName"), bo::ocl::Element::fromValue(name));
  const auto e = bo::evaluateQuery(*catalogue::CatalogueMapper(),
                                   className + QStringLiteral(".allInstances->select(name = varName)"), &v);
  return dynamic_cast<T*>(e.objects.empty() ? e.object : e.objects.front());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // A fixed style keeps the pictures from depending on the desktop's theme.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(out);
  // The temporary home is made and filled with a copy of the sample before the catalogue is
  // opened, so the edits below do not reach the sample itself.
  testkit::TempHome home;
  QDir().mkpath(home.dataFolder());
  QFile::copy(MATERIALS_SAMPLE, home.dataFolder() + "/MaterialsAccess.sqlite");
  // The stand-in designation translator, so instances show readable designations.
  const QString translator = home.file("translator");
  QDir().mkpath(translator);
  QFile::copy(STANDIN_TRANSLATOR, translator + "/" + catalogue::kTranslatorFile);
  catalogue::LoadDesignationTranslator(translator);
  catalogue::TBoldDataModule dm;
  // The data module has tried to open the catalogue by now, and nothing can be drawn without it.
  if (!catalogue::SystemOpened()) return 1;
  uikit::SetEditingMode(true);
  int written = 0;

  auto* steel45 = find<TMaterial>("Material", "Сталь 45");
  auto* steel40 = find<TMaterial>("Material", "Сталь 40");
  auto* steel50 = find<TMaterial>("Material", "Сталь 50");
  // Only this material is indispensable; the substitutes are added if they are found.
  if (!steel45) return 1;
  {
    // The code and the substitutes are set only for the picture and rolled back at the end of the
    // block, so the delete dialog starts without them.
    catalogue::BeginTransaction();
    steel45->Set_Code("0145-001");
    if (steel40) steel45->Get_substitutes().Add(steel40);
    if (steel50) steel45->Get_substitutes().Add(steel50);
    // Adding the substitute creates the link object that carries the description, so item 0 exists
    // once this condition holds.
    if (steel40)
      steel45->Get_substitutesSubstitution().GetItem(0)->Set_Description(
          QStringLiteral("Для деталей, работающих без ударных нагрузок").toUtf8());
    MaterialEditorDialog d(std::make_unique<MaterialEditorLogic>(core::EditChange, steel45));
    d.fill();
    d.resize(540, 460);
    written += save(&d, out, "material-editor");
    d.pages()->setCurrentWidget(d.substitutesPage());
    written += save(&d, out, "material-editor-substitutes");
    // The dialog is hidden before the rollback changes the material it displays.
    d.hide();
    catalogue::RollbackTransaction();
  }
  {
    // Two materials that "Сталь 45" may replace: both pages show.
    for (const char* name : {"Сталь 40", "Сталь 50"})
      if (auto* m = find<TMaterial>("Material", QString::fromUtf8(name))) m->Get_substitutes().Add(steel45);
    DeleteConfirmLogic logic(*FindDeleteKind(kDeleteMaterial), steel45);
    // The dialog receives a pointer to this object, so it is declared first and destroyed last.
    catalogue::TSortamentExDesignation designation;
    DeleteConfirmDialog d(logic, &designation);
    written += save(&d, out, "delete-material");
    d.Pages()->setCurrentIndex(1);
    written += save(&d, out, "delete-material-substitutes");
  }
  // A missing group skips its picture, which leaves the count at 4 and makes the program end with
  // 1.
  if (auto* group = find<TAbsTreeNode>("MaterialGroup", "Цветные металлы и сплавы")) {
    DeleteConfirmLogic logic(*FindDeleteKind(kDeleteGroup), group);
    DeleteConfirmDialog d(logic, nullptr);
    d.resize(420, 380);
    written += save(&d, out, "delete-group");
  }
  core::FreeConfigRegistry();
  // Two pictures of the editor, two of the material's deletion and one of the group's.
  return written == 5 ? 0 : 1;
}
