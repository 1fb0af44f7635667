// Writes the favourites window, the settings dialog's pages and the
// clipboard window, filled from the sample catalogue and a real Orvando on
// a private bus, to PNG files in the folder given.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include "catalogue/BoldDataModule.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/Designation.h"
#include "catalogue/SavedObject.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "main_window/favourites/ClipBoardWindow.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/settings/SetupDialog.h"
#include "model/MaterialClasses_classes.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/testkit/TempHome.h"

using namespace mainwindow;

namespace {

// Shows the widget and runs the event loop five times before grabbing it, because layout and paint
// work is posted as events and a grab straight after show could catch an unfinished window. The
// result is true only when the PNG was written, and main adds it to its count as 0 or 1.
bool save(QWidget* w, const QString& folder, const QString& name) {
  w->show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const bool ok = w->grab().save(folder + "/" + name + ".png");
  qInfo("%s %s", qPrintable(name), ok ? "written" : "FAILED");
  return ok;
}

// Loads the extent of T before listing it. The cast is unchecked, so the extent asked for and the
// pointer type returned have to come from the same T. The vector holds plain pointers and owns
// none of the objects.
template <class T>
std::vector<T*> all(bo::ObjectSystem& s) {
  catalogue::CatalogueMapper()->loadExtent(T::staticClassInfo());
  std::vector<T*> out;
  for (bo::BusinessObject* o : s.extentObjects(T::staticClassInfo())) out.push_back(static_cast<T*>(o));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(out);
  testkit::TempHome home;
  // The data folder has to exist before the sample goes in, since QFile::copy creates no folders.
  // It does not overwrite an existing file either.
  QDir().mkpath(home.dataFolder());
  QFile::copy(MATERIALS_SAMPLE, home.dataFolder() + "/MaterialsAccess.sqlite");

  comtest::PrivateBus bus;
  bus.run(ORVANDO_PROGRAM, {"/RegServer"});
  {
    core::TBORegistry settings;
    settings.LoadFromFile(bus.settingsHome() + "/configOrvando.xml");
    settings.OpenKey("\\aliases", true);
    settings.WriteInteger("measurement", 1);
    settings.SaveToFile();
  }
  // The units client on the private bus, before the data module makes one.
  catalogue::CreatePropValuePresentation(bus.connect("shots"));
  // The stand-in designation translator, so instances show readable designations.
  const QString translator = home.file("translator");
  QDir().mkpath(translator);
  QFile::copy(STANDIN_TRANSLATOR, translator + "/" + catalogue::kTranslatorFile);
  catalogue::LoadDesignationTranslator(translator);
  catalogue::TBoldDataModule dm;
  // A catalogue that did not open ends the run here, before the system pointer is dereferenced.
  if (!catalogue::SystemOpened()) return 1;
  bo::ObjectSystem& sys = *catalogue::CatalogueSystem();
  const auto materials = all<TMaterial>(sys);
  const auto instances = all<TSortamentEx>(sys);
  int written = 0;

  {
    FavouritesWindow window(std::make_unique<FavouritesLogic>(core::GetConfigRegistry(), sys));
    FavouritesLogic& l = window.logic();
    l.LoadOnce();
    l.RenameFolder(l.Tree().nodes.front().get(), "Стали конструкционные", false);
    // Both limits apply, so a sample with two materials gives two references instead of a read
    // past the end.
    for (size_t i = 0; i < 4 && i < materials.size(); ++i)
      l.AddReference(catalogue::TSavedObject(materials[i]));
    l.Select(l.NewFolder("Прокат круглый", true));
    for (size_t i = 0; i < 3 && i < instances.size(); ++i)
      l.AddReference(catalogue::TSavedObject(instances[i]));
    l.NewFolder("Цветные металлы", true);
    window.resize(420, 420);
    window.refresh();
    written += save(&window, out, "favourites");
  }
  {
    SetupDialog d(core::GetConfigRegistry());
    QMenu menu("Инструменты");
    d.Tools().Store(-1, {"Калькулятор", "/usr/bin/gnome-calculator", "", ""});
    d.Tools().Store(-1, {"Редактор", "gedit", "/usr/bin", "--new-window \"отчёт.txt\""});
    d.Tools().SaveTools(core::GetConfigRegistry());
    d.LoadTools();
    // Two areas in fonts of their own.
    d.Fonts().GetFont("Избранное").font.setBold(true);
    d.Fonts().GetFont("Панель свойств").color = 0x0000FF;
    d.Fonts().GetFont("Типоразмеры").font.setPointSize(12);
    d.SetToolsMenu(&menu);
    d.SetEditingMode(true);
    d.Prepare();
    d.resize(700, 460);
    auto* tree = d.findChild<QTreeView*>("tvEntity");
    auto* model = static_cast<QStandardItemModel*>(tree->model());
    // Without a node for this key the tree keeps its current item and the pages are still written.
    if (QStandardItem* item = catalogue::SelectItemNode(*model, "V034A82C31C6C44CC823E2851EB26E413"))
      tree->setCurrentIndex(item->index());
    auto* pc = d.findChild<QTabWidget*>("pc");
    const QStringList pages = {"tsMeasurement", "tsDP", "tsTools", "tsFonts"};
    // Each object name serves twice, to find the tab and to name the picture, so tsFonts ends up
    // in setup-tsFonts.png.
    for (const QString& page : pages) {
      pc->setCurrentWidget(d.findChild<QWidget*>(page));
      written += save(&d, out, "setup-" + page);
    }
    d.hide();
  }
  {
    for (size_t i = 0; i < 3 && i < instances.size(); ++i) catalogue::GetClipBoard().Add(instances[i]);
    ClipBoardWindow window;
    window.fill();
    written += save(&window, out, "clipboard");
    catalogue::GetClipBoard().Clear(false);
  }
  // Both are freed while dm and bus are still alive, since those locals are destroyed only when
  // main returns.
  catalogue::FreePropValuePresentation();
  core::FreeConfigRegistry();
  // One favourites picture, four settings pages and one clipboard picture make six, so a single
  // failed save gives exit code 1. A page added to the list above changes this number as well.
  return written == 6 ? 0 : 1;
}
