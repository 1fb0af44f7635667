// Screenshots of this library's windows, each set on its own copy of the
// sample catalogue, into the folder given (scripts/screenshots main_window):
// the catalogue window (each outlook header, a group of the materials tree
// expanded, its menus open in read and editing mode, the about box); the
// typo-sizes panel (the sample's designations, drawn from the templates of
// its technical-conditions documents, sizes in the units a new user starts
// with) and each picker; the
// catalogue window over the whole screen with an instance located; the
// favourites window, the settings dialog's pages (its mask editor in the
// editing mode) and the clipboard window
// (units from a real Orvando on a private bus); the search dialog after a
// search on two conditions and the search-area window; the materials tree
// with the applicability switch off and on, and with a category of the
// user ticked and unticked.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/CatalogueServices.h"
#include "catalogue/Categories.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/SavedObject.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "catalogue/UnitsPresentation.h"
#include "catalogue/testing/NumberMarks.h"
#include "catalogue/testing/ScreenCatalogue.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "main_window/favourites/ClipBoardWindow.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/pickers/Pickers.h"
#include "main_window/search/SearchContextWindow.h"
#include "main_window/search/SearchDialog.h"
#include "main_window/settings/SetupDialog.h"
#include "main_window/window/MainWindow.h"
#include "main_window/window/MainWindowPanels.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/AnotherUser.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/testkit/ScreenShots.h"
#include "platform/ui/Commands.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/Locator.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OutlookBar.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "platform/ui/WindowPlacement.h"
#include "window_entries/MainWindowEntries.h"

using namespace mainwindow;

namespace {

// Takes pictures of the program's windows by driving the real ones. Each function but shootQtTexts
// opens a sample catalogue of its own, brings one or more windows into a wanted state through
// their actions, widgets or logic objects, and hands them to the ScreenShots object that main
// passes round. A missing precondition is reported with shots.fail and ends that function alone,
// so main still runs the rest and returns the failure count. The catalogue is declared before the
// windows and so outlives them. Editing mode, the clipboard, the help folder and the askWarning
// hook are shared by the whole program, so a function that has used one puts it back when it is
// done.
void shootCatalogueWindow(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  TfrmMain w(catalogue.session());
  w.show();
  w.setGeometry(0, 0, 1100, 720);
  // Indexed by header number, so the list needs a name for each header below HeaderCount, in the
  // same order. A hidden header is skipped without shifting the others: with header 2 hidden there
  // is no main-03-shapes, and header 3 still gives main-04-documents.
  const char* names[] = {"main-01-materials", "main-02-processings", "main-03-shapes", "main-04-documents",
                         "main-05-classifier"};
  for (int h = 0; h < HeaderCount; ++h) {
    if (!w.OutlookBar()->isHeaderVisible(h)) continue;
    w.OutlookBar()->setCurrentIndex(h);
    shots.shoot(w, QString::fromLatin1(names[h]));
  }
  w.OutlookBar()->setCurrentIndex(HeaderMaterial);
  QTreeView* tree = w.Tree(KindMaterial);
  auto* model = w.TreeModel(KindMaterial);
  const QModelIndex steels = model->index(0, 0);
  tree->expand(steels);
  // Events run after each expansion, before the child rows are asked for: an index taken while the
  // rows are not there yet would be invalid, and the next expand would do nothing.
  QApplication::processEvents();
  const QModelIndex group = model->index(0, 0, steels);
  tree->expand(group);
  QApplication::processEvents();
  // The second row of the group, taken only when there are at least two. Otherwise the current row
  // stays as it was and the picture is still taken.
  if (model->rowCount(group) > 1) tree->setCurrentIndex(model->index(1, 0, group));
  shots.shoot(w, QStringLiteral("main-06-group-expanded"));
  // The properties panel in the editing mode, its first row chosen; the
  // group gives the material a value it inherits.
  if (auto* material = dynamic_cast<TMaterial*>(w.PropertiesPanel()->Object())) {
    // The value is written to the material's group and not to the material: 180 to 220, with 180
    // as the nominal and 40 as the upper deviation, which is the width of that range.
    catalogue::TPropValueRec rec;
    rec.ValueKind = 2;
    rec.Nominal = rec.RangeMin = 180;
    rec.RangeMax = 220;
    rec.DeviationUp = 40;
    catalogue::SetPropertyValue(
        static_cast<TPropHavingObject*>(material->Get_partOf()),
        screens::first<TPropDef>(QStringLiteral("PropDef.allInstances->select(code='HB')")), QString(), rec);
    // The panel took this material before its group had the value, so it is given the same object
    // again to show it.
    w.PropertiesPanel()->SetObject(material);
  }
  // The program-wide mode and the docked panels are switched separately, so both calls are needed,
  // here and on the way back. Without the way back the menu pictures named "read" would be taken
  // in the editing mode.
  uikit::SetEditingMode(true);
  SetDockedPanelsEditable(&w, true);
  if (auto* grid = w.findChild<QTableView*>(QStringLiteral("bgProperties"))) {
    grid->setFocus(Qt::OtherFocusReason);
    grid->selectRow(0);
  }
  QApplication::processEvents();
  shots.shoot(w, QStringLiteral("main-19-properties-panel"));
  uikit::SetEditingMode(false);
  SetDockedPanelsEditable(&w, false);

  // Menus open, on "Сталь 45" in the materials tree: the whole screen, since
  // a menu is a window of its own.
  if (auto* steel = screens::firstObject(QStringLiteral("Material.allInstances->select(name=varName)"),
                                         QStringLiteral("Сталь 45")))
    w.LocateReference(catalogue::GetObjectReference(steel));
  // The tree gets the focus before UpdateCommands, here and after each menu, so that the commands
  // are worked out for the tree and not for whatever had the focus last.
  w.activateWindow();
  tree->setFocus();
  w.UpdateCommands();
  // Finds the menu by object name and clicks the middle of its title in the menu bar. A menu that
  // is missing costs its own picture only. Afterwards the menu is hidden and the focus and
  // commands are set again, so each call starts from the same state and the calls do not depend on
  // one another.
  auto shootMenu = [&](const char* menuName, const QString& name) {
    QMenu* menu = w.menuBar()->findChild<QMenu*>(QString::fromLatin1(menuName));
    if (!menu) return shots.fail(name + QStringLiteral(": no menu ") + QString::fromLatin1(menuName));
    // Opened as a user opens it: a click on the menu bar.
    QTest::mouseClick(w.menuBar(), Qt::LeftButton, {},
                      w.menuBar()->actionGeometry(menu->menuAction()).center());
    shots.shootScreen(name);
    menu->hide();
    tree->setFocus();
    w.UpdateCommands();
  };
  shootMenu("miFile", QStringLiteral("main-07-menu-file"));
  shootMenu("miEditor", QStringLiteral("main-08-menu-editor-read"));
  shootMenu("miView", QStringLiteral("main-09-menu-view"));
  shootMenu("miService", QStringLiteral("main-10-menu-service-read"));
  shootMenu("miHelp", QStringLiteral("main-11-menu-help"));
  // Turns the editing mode on through the window's own command, so the menus below show what a
  // user would get. The same command is triggered again before the window closes, to leave the
  // mode.
  w.Command(ActionEditor)->trigger();
  tree->setFocus();
  w.UpdateCommands();
  shootMenu("miEditor", QStringLiteral("main-12-menu-editor-editing"));
  shootMenu("miService", QStringLiteral("main-13-menu-service-editing"));
  // visualRect answers in the viewport's coordinates while popup wants a screen position, hence
  // the mapping. popup returns at once, where exec would wait for a choice, so the picture can be
  // taken on the next line.
  w.TreePopup()->popup(tree->viewport()->mapToGlobal(tree->visualRect(tree->currentIndex()).center()));
  shots.shootScreen(QStringLiteral("main-14-tree-popup-editing"));
  w.TreePopup()->hide();
  // A link selected in the materials tree, then a click on "Обработки": the
  // panels show that tree's object, not the link any more.
  if (auto* link = screens::firstObject(
          QStringLiteral("SortamentMaterial.allInstances->select(material.name=varName)"),
          QStringLiteral("Сталь 45"))) {
    // The link is located by its two ends, both read from it by OCL: the reference is built on the
    // sortament, then the material is inserted. KindMaterial says which tree to look in.
    catalogue::TSavedObject ref(bo::ocl::evaluate(*catalogue::CatalogueSystem(), link, u"sortament").object);
    ref.InsertObject(bo::ocl::evaluate(*catalogue::CatalogueSystem(), link, u"material").object);
    ref.Kind = KindMaterial;
    w.LocateObject(ref, false);
  }
  shots.shoot(w, QStringLiteral("main-16-link-selected"));
  // A real click on the header's button, unlike the setCurrentIndex calls above, so that the
  // switch goes the way a user's does. The click back to the materials follows because the tool
  // bar picture needs a material as the current object.
  QTest::mouseClick(w.OutlookBar()->headerButton(HeaderProcessing), Qt::LeftButton);
  shots.shoot(w, QStringLiteral("main-17-after-header-switch"));
  QTest::mouseClick(w.OutlookBar()->headerButton(HeaderMaterial), Qt::LeftButton);
  // 1024 pixels wide in editing mode on a material: the tool bar's two rows
  // keep every command's button.
  w.setGeometry(0, 0, 1024, 720);
  tree->setFocus();
  w.UpdateCommands();
  shots.shoot(w, QStringLiteral("main-18-toolbar-1024-editing"));
  w.setGeometry(0, 0, 1100, 720);
  // The about box is modal, so the call that opens it does not return until the box is closed. The
  // timer is therefore started first: after 300 ms it fires inside the box's own event loop, takes
  // the picture and closes the box, which lets the call below return.
  QTimer::singleShot(300, [&] {
    shots.shootScreen(QStringLiteral("main-15-about"));
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  uikit::windowOpener().call(kShowAbout);
  w.Command(ActionEditor)->trigger();
  w.SetAutomationObjectCount({});
  w.close();
}

// Makes the first row, depth first, whose object is of class cls or a descendant of it the current
// one. The path to that row stays expanded, and branches searched in vain are collapsed again, so
// the picture shows one open path. When nothing matches, the current row is left alone. The tree's
// model must be a TBoldTreeModel and cls a class name of the object model.
void expandTo(QTreeView* tree, const QString& cls) {
  auto* m = static_cast<boviews::TBoldTreeModel*>(tree->model());
  // A std::function and not auto, because the lambda calls itself and needs a name it can capture.
  std::function<bool(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    // Children are fetched on demand, so rowCount is asked only after the fetch; before it a
    // branch could look empty and be passed over.
    m->fetch(parent);
    for (int r = 0; r < m->rowCount(parent); ++r) {
      const QModelIndex i = m->index(r, 0, parent);
      // A row may have no object behind it. Such a row cannot match, but its children are searched
      // all the same.
      if (m->objectAt(i) &&
          m->objectAt(i)->classInfo().isA(*m->objectAt(i)->system().model().findClass(cls))) {
        tree->setCurrentIndex(i);
        return true;
      }
      // Expanded before the descent and collapsed only if the descent fails: a true result returns
      // through all the levels at once and leaves each of them open.
      tree->expand(i);
      if (walk(i)) return true;
      tree->collapse(i);
    }
    return false;
  };
  walk({});
}

// Pictures of the typo-sizes panel and the pickers, all on one catalogue. The link between "Сталь
// 45" and the round bar standard is shared by the panel and the instance picker, and the instances
// added to it below show in both. Each window has a block of its own, so it is destroyed before
// the next one is built.
void shootPanels(testkit::ScreenShots& shots) {
  // Units as a new user has them after scripts/run: sizes in millimetres.
  screens::ScreenCatalogue catalogue({.translator = true, .units = true, .firstRun = true});
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  // The sample has to hold this pair, with an instance of size 20 among its instances, because the
  // rest of the function is built on them.
  auto* link = catalogue::FindSortamentMaterial(
      screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name='Сталь 45')")),
      screens::first<TSortament>(
          QStringLiteral("Sortament.allInstances->select(gost_Sort.name='ГОСТ 2590-2006')")));
  TSortamentEx* current = nullptr;
  int status = 0;
  // Should several instances have the size 20, the last one is kept.
  for (auto* o : link->Get_sortamentEx()) {
    auto* e = static_cast<TSortamentEx*>(o);
    if (e->Get_typoSizeValue()->Get_ItemValue() == QLatin1String("20")) current = e;
  }
  // Three instances of one typo-size, one of each status.
  for (int k = 0; k < 2; ++k) {
    // Made after the loop above has ended, since setting the link on a new instance adds to the
    // very list that loop walks. The first pass gives status 1 and the second status 2, beside the
    // instance the sample already has.
    auto* e = catalogue.system().create<TSortamentEx>();
    e->Set_sortamentMaterial(link);
    e->Set_typoSizeValue(current->Get_typoSizeValue());
    e->Set_Status(++status);
  }
  // The same material and sortament as the link's two ends, in the form the instance picker at the
  // end of the function takes.
  TSelectionEntry entry;
  entry.Material = link->Get_material();
  entry.Sortament = link->Get_sortament();
  {
    TfrmTypoSizes panel(catalogue.session(), nullptr);
    panel.resize(900, 330);
    panel.show();
    panel.SetSortamentMaterial(link);
    panel.ActionAbility->trigger();
    panel.LocateSortamentEx(current);
    shots.shoot(panel, QStringLiteral("panels-01-typosizes"));
    // Page 1 holds the sizes and page 0 the instances. The panel goes back to page 0 before the
    // filter is used, because the third picture is of the instances.
    panel.pcSortamentEx->setCurrentIndex(1);
    shots.shoot(panel, QStringLiteral("panels-02-typosizes-sizes"));
    panel.pcSortamentEx->setCurrentIndex(0);
    panel.ActionLocator->trigger();
    panel.qvLocator->SetValue(QStringLiteral("2"));
    panel.ActionSearch->trigger();
    shots.shoot(panel, QStringLiteral("panels-03-typosizes-filter"));
  }
  {
    TfrmMaterialSelect w(catalogue.session());
    w.SetMode(0);
    // The picker is shown and hidden without a choice being made, so its callback has nothing to
    // do.
    w.Start(nullptr, {}, [](int, bo::BusinessObject*, int&) {});
    w.show();
    expandTo(w.tvTree, QStringLiteral("Material"));
    shots.shoot(w, QStringLiteral("panels-04-material-picker"));
    w.hide();
  }
  for (auto kind : {TreePickerKind::Shape, TreePickerKind::Processing}) {
    const bool shape = kind == TreePickerKind::Shape;
    // One class serves as both pickers and the kind decides which. The class name given to
    // expandTo has to go with the kind, or no row would match and none would be selected.
    TfrmTreeSelect w(kind, catalogue.session());
    w.Start(nullptr, {}, {});
    w.show();
    expandTo(w.tvTree, shape ? QStringLiteral("Shape") : QStringLiteral("Processing"));
    shots.shoot(
        w, shape ? QStringLiteral("panels-05-shape-picker") : QStringLiteral("panels-06-processing-picker"));
    w.hide();
  }
  {
    TfrmDocumSelect w(catalogue.session());
    w.Start(nullptr, QStringLiteral("GOST_MAT"));
    w.show();
    // Setting the text in code sends textChanged but not textEdited, so a search that follows the
    // field has to listen to the former.
    w.edSearch->setText(QStringLiteral("ГОСТ 4"));
    shots.shoot(w, QStringLiteral("panels-07-document-picker"));
    w.hide();
  }
  {
    TfrmSelectGroup w(0, false, catalogue.session());
    w.show();
    // Depth 0 opens the top rows only, so their direct children show and nothing deeper.
    w.tvTree->expandToDepth(0);
    w.tvTree->setCurrentIndex(w.tvTree->model()->index(0, 0));
    shots.shoot(w, QStringLiteral("panels-08-group-picker"));
    w.hide();
  }
  {
    TfrmSelectSE w(link, KindMaterial, &entry, current);
    w.show();
    // Lets whatever showing the window has queued finish first, so that it cannot undo the
    // selection made on the next line.
    QApplication::processEvents();
    w.Panel()->LocateSortamentEx(current);
    shots.shoot(w, QStringLiteral("panels-09-instance-picker"));
    w.hide();
  }
}

// All objects of class T, in the order the extent gives them. The mapper loads the extent before
// the system is asked for it, so objects not yet in memory are included. The cast holds because an
// extent has only T and its descendants. The pointers belong to the object system and must not be
// used after the catalogue is gone.
template <class T>
std::vector<T*> all(const catalogue::Session& session) {
  bo::ObjectSystem& s = *session.system;
  session.mapper->loadExtent(T::staticClassInfo());
  std::vector<T*> out;
  for (bo::BusinessObject* o : s.extentObjects(T::staticClassInfo())) out.push_back(static_cast<T*>(o));
  return out;
}

// The window over the whole screen, an instance located in it as
// "Показать объект в справочнике" locates it: its sortament selected in the
// materials tree, its typo-size and the instance in the typo-sizes panel.
void shootLocatedInstance(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue({.translator = true, .units = true, .firstRun = true});
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  auto* link = catalogue::FindSortamentMaterial(
      screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name='Сталь 20')")),
      screens::first<TSortament>(
          QStringLiteral("Sortament.allInstances->select(gost_Sort.name='ГОСТ 2590-2006')")));
  // Stays null when the link is missing as well as when it has no instance of size 40, so the one
  // check below covers both. It comes before the window is built, so a failure leaves no window
  // behind.
  TSortamentEx* instance = nullptr;
  if (link)
    for (auto* o : link->Get_sortamentEx())
      if (auto* e = static_cast<TSortamentEx*>(o);
          e->Get_typoSizeValue()->Get_ItemValue() == QLatin1String("40"))
        instance = e;
  if (!instance) return shots.fail(QStringLiteral("no instance to locate"));
  TfrmMain w(catalogue.session());
  w.show();
  w.setGeometry(QApplication::primaryScreen()->availableGeometry());
  w.LocateReference(catalogue::GetObjectReference(instance));
  shots.shoot(w, QStringLiteral("main-20-located-instance"));
  w.SetAutomationObjectCount({});
  w.close();
}

// Bounds saved on a larger screen (1280x1000) fitted into this one; then a
// help page in the program's own window, as where no browser opens it.
void shootFittedAndHelp(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  TfrmMain w(catalogue.session());
  uikit::PlaceSavedBounds(&w, QRect(0, 0, 1280, 1000));
  w.show();
  testkit::settle();
  // The whole screen and not just the window, since the point is where the window lies on the
  // screen and whether its edges fit.
  shots.shootScreen(QStringLiteral("main-21-fitted-saved-1280x1000"));
  // Passed to nobody: it stands in for the real service for as long as it exists, up to the end of
  // the function. With opening an address set to fail, the help call below has to fall back on its
  // own window.
  uikit::ScriptedUiService noBrowser;
  noBrowser.setOpenUrlResult(false);
  // Taken relative to the program file, so the program has to lie in a folder next to apps for the
  // pages to be found. The folder is set back to empty after the picture.
  core::SetHelpFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../apps/Materials/help"));
  QApplication::setActiveWindow(&w);
  core::ShowHelpContext(core::help::Search);
  // ShowHelpContext hands back no window, so the viewer is looked up among the top-level windows
  // by its object name. A hidden one does not count.
  QWidget* viewer = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QLatin1String("frmHelpViewer") && top->isVisible()) viewer = top;
  if (!viewer) return shots.fail(QStringLiteral("help: no page shown without a browser"));
  testkit::settle();
  shots.shootScreen(QStringLiteral("help-page-without-browser"));
  viewer->close();
  core::SetHelpFolder(QString());
  w.SetAutomationObjectCount({});
  w.close();
}

// The materials tree over the whole screen with the applicability switch
// off and on; then a category the user has ("Конструкторские", holding
// "Сталь 10" alone) ticked and unticked as "Фильтр по категориям" applies it.
void shootRights(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  bo::ObjectSystem& system = catalogue.system();
  // The group with no parent is the root of the category tree, and the new category is hung under
  // it.
  auto* root = static_cast<TAdmCategoryGroup*>(
      bo::ocl::evaluate(system, nullptr, u"AdmCategoryGroup.allInstances->select(partOf=nil)->first").object);
  auto* design = system.create<TAdmCategory>();
  design->Set_Code(3);
  design->Set_Name(QStringLiteral("Конструкторские"));
  design->Set_partOf(root);
  // The category is attached to the built-in role, which is how the user comes to have it. Without
  // this it would exist in the catalogue but not among the user's own.
  admin::FindBuiltInRole(system)->Get_admCategory().Add(design);
  design->Set_Enabled(true);
  catalogue::ApplyCategory(
      screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name='Сталь 10')")), design,
      'A');
  // Saved first and refreshed second, so that the refresh finds the new category with its role and
  // its one material. Both come before the window is built, so its trees start out with the
  // category in force.
  catalogue::SaveChanges();
  catalogue::RefreshUserCategories();
  TfrmMain w(catalogue.session());
  w.show();
  w.setGeometry(QApplication::primaryScreen()->availableGeometry());
  // Opens the top rows and then the rows under the first of them, settling after each step so that
  // the next level's rows are there. It is called again after each change of the filter, because
  // the rows opened before cannot be relied on then. For the same reason the indexes are taken
  // anew each time instead of being kept.
  auto open = [&] {
    QTreeView* tree = w.Tree(KindMaterial);
    auto* model = w.TreeModel(KindMaterial);
    testkit::settle();
    for (int r = 0; r < model->rowCount(); ++r) tree->expand(model->index(r, 0));
    testkit::settle();
    const QModelIndex steels = model->index(0, 0);
    for (int r = 0; r < model->rowCount(steels); ++r) tree->expand(model->index(r, 0, steels));
    testkit::settle();
  };
  open();
  shots.shoot(w, QStringLiteral("rights-01-switch-off"));
  w.Command(ActionOnlySE)->trigger();
  open();
  shots.shoot(w, QStringLiteral("rights-02-switch-on"));
  // Triggered a second time, the switch is off again with the category still ticked. This is the
  // state of the first picture, taken anew as the "before" of the unticked one.
  w.Command(ActionOnlySE)->trigger();
  open();
  shots.shoot(w, QStringLiteral("rights-03-category-ticked"));
  w.ActivateCurrentTree();
  // The tick is a value on the category object; the refresh after it makes the user's categories
  // follow. Unlike the set-up above, this change is not saved.
  design->Set_Enabled(false);
  catalogue::RefreshUserCategories();
  open();
  shots.shoot(w, QStringLiteral("rights-04-category-unticked"));
  w.SetAutomationObjectCount({});
  w.close();
}

// Three blocks share the materials and instances loaded here: the favourites window, the settings
// dialog and the clipboard window. The objects belong to this catalogue, so nothing program-wide
// may still hold them when the function ends.
void shootFavourites(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue({.translator = true, .units = true});
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  bo::ObjectSystem& sys = catalogue.system();
  const auto materials = all<TMaterial>(catalogue.session());
  const auto instances = all<TSortamentEx>(catalogue.session());
  {
    FavouritesWindow window(
        std::make_unique<FavouritesLogic>(catalogue::ProgramContext(), core::GetConfigRegistry(), sys));
    // The window owns the logic object, so this reference is good only inside the block.
    FavouritesLogic& l = window.logic();
    // Has to come first: the next line renames the front node of the tree, which must have been
    // loaded by then.
    l.LoadOnce();
    l.RenameFolder(l.Tree().nodes.front().get(), "Стали конструкционные", false);
    for (size_t i = 0; i < 4 && i < materials.size(); ++i)
      l.AddReference(catalogue::TSavedObject(materials[i]));
    // The new folder is selected before the instances are added, so that they go into it and not
    // where the materials went. Both loops also stop at the end of their lists, so a small sample
    // gives fewer entries.
    l.Select(l.NewFolder("Прокат круглый", true));
    for (size_t i = 0; i < 3 && i < instances.size(); ++i)
      l.AddReference(catalogue::TSavedObject(instances[i]));
    l.NewFolder("Цветные металлы", true);
    // The entries were added through the logic, past the window, so the window has to be told to
    // show them.
    window.refresh();
    shots.shoot(window, QStringLiteral("favourites"), {420, 420});
  }
  {
    SetupDialog d(catalogue::ProgramContext());
    QMenu menu("Инструменты");
    // Index -1 stands for no existing entry, so each of the two calls adds a tool. They are then
    // saved to the registry and loaded back, and the page lists what was really stored.
    d.Tools().Store(-1, {"Калькулятор", "/usr/bin/gnome-calculator", "", ""});
    d.Tools().Store(-1, {"Редактор", "gedit", "/usr/bin", "--new-window \"отчёт.txt\""});
    d.Tools().SaveTools(core::GetConfigRegistry());
    d.LoadTools();
    // Two areas in fonts of their own.
    d.Fonts().GetFont("Избранное").font.setBold(true);
    d.Fonts().GetFont("Панель свойств").color = 0x0000FF;
    d.Fonts().GetFont("Типоразмеры").font.setPointSize(12);
    d.SetToolsMenu(&menu);
    // The mask editor offers its commands in the editing mode.
    uikit::SetEditingMode(true);
    // The dialog keeps a mode of its own beside the program-wide one. Both are set before Prepare,
    // so the pages are filled for editing from the start.
    d.SetEditingMode(true);
    d.Prepare(catalogue.session());
    auto* tree = d.findChild<QTreeView*>("tvEntity");
    auto* model = static_cast<QStandardItemModel*>(tree->model());
    // Selects one quantity by its identifier. If the tree has no such node, the picture is taken
    // without a selection.
    if (QStandardItem* item = catalogue::SelectItemNode(*model, "V034A82C31C6C44CC823E2851EB26E413"))
      tree->setCurrentIndex(item->index());
    auto* pc = d.findChild<QTabWidget*>("pc");
    // The object names of the pages serve twice, to find the page and to name its picture: tsTools
    // gives setup-tsTools.
    for (const char* page : {"tsMeasurement", "tsDP", "tsTools", "tsFonts"}) {
      pc->setCurrentWidget(d.findChild<QWidget*>(page));
      shots.shoot(d, QStringLiteral("setup-") + QLatin1String(page), {700, 460});
    }
    d.hide();
    uikit::SetEditingMode(false);
  }
  {
    for (size_t i = 0; i < 3 && i < instances.size(); ++i) catalogue::GetClipBoard().Add(instances[i]);
    ClipBoardWindow window(catalogue::ProgramContext());
    window.fill();
    shots.shoot(window, QStringLiteral("clipboard"));
    // The clipboard belongs to the program and not to this catalogue. Left filled, it would keep
    // instances whose catalogue is about to close, and they would turn up in the next clipboard
    // picture.
    catalogue::GetClipBoard().Clear(false);
  }
}

// Numbers a list cannot show: round bar 20's diameter of 1e304 m in
// micrometres and its mass without numbers in the sizes, and a value without
// numbers in the clipboard, each a mark with its reason as the tip.
void shootNumberMarks(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue({.translator = true, .units = true, .firstRun = true});
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  auto* steel = screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name='Сталь 45')"));
  auto* link = catalogue::FindSortamentMaterial(
      steel, screens::first<TSortament>(
                 QStringLiteral("Sortament.allInstances->select(gost_Sort.name='ГОСТ 2590-2006')")));
  TTypoSizeValue* twenty = nullptr;
  for (auto* o : link->Get_sortament()->Get_typoSizeValue())
    if (static_cast<TTypoSizeValue*>(o)->Get_ItemValue() == QLatin1String("20"))
      twenty = static_cast<TTypoSizeValue*>(o);
  // Sizes are told apart by the name of their definition, and the two chosen ones lose their
  // numbers for different reasons, so the list shows two different marks.
  for (auto* o : twenty->Get_DefinedSizeValue()) {
    auto* v = static_cast<TDefinedSizeValue*>(o);
    const QString name = v->Get_definedSizeDef()->Get_Name();
    if (name == QStringLiteral("Диаметр")) {
      // A micrometre is a millionth of a metre, so 1e304 m becomes 1e310, above the largest double
      // of about 1.8e308. The stored value is still a valid number; only the conversion for
      // display has no result.
      cattest::SetBasicNumbers(v, 1e304);
      catalogue::BindEntityUnit(v->Get_definedSizeDef()->Get_mEntityReference()->Get_ObjectID(),
                                QStringLiteral("V051E30949FF84CE496F45773AE0CA3CE"));  // мкм
    } else if (name == QStringLiteral("Масса 1 м")) {
      // Here nothing overflows: the value itself is left without numbers.
      cattest::ForgetNumbers(v);
    }
  }
  {
    TfrmTypoSizes panel(catalogue.session(), nullptr);
    panel.resize(900, 330);
    panel.show();
    panel.SetSortamentMaterial(link);
    panel.LocateTypoSize(twenty);
    panel.pcSortamentEx->setCurrentIndex(1);
    shots.shoot(panel, QStringLiteral("marks-typosizes-sizes"));
  }
  catalogue::TPropValueRec rec;
  rec.ValueKind = 1;
  rec.Factor = 1.0;
  // Nominal and both ends of the range are equal, which makes it a single value and not a range.
  rec.Nominal = rec.RangeMin = rec.RangeMax = 5e8;
  const auto definition = [](const char* code) {
    return screens::first<TPropDef>(QStringLiteral("PropDef.allInstances->select(code='%1')").arg(code));
  };
  // Both properties get the same record, and only the second then loses its numbers. The list so
  // shows an ordinary value next to a marked one.
  catalogue::GetClipBoard().Add(catalogue::SetPropertyValue(steel, definition("SIGMA_B"), {}, rec));
  TPropValue* none = catalogue::SetPropertyValue(steel, definition("SIGMA_T"), {}, rec);
  cattest::ForgetNumbers(none);
  catalogue::GetClipBoard().Add(none);
  {
    ClipBoardWindow window(catalogue::ProgramContext());
    window.fill();
    shots.shoot(window, QStringLiteral("marks-clipboard"));
  }
  catalogue::GetClipBoard().Clear(false);
}

void shootSearch(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  auto* hardness = screens::first<TPropDef>(QStringLiteral("PropDef.allInstances->select(code=varName)"),
                                            QStringLiteral("HB"));
  if (!hardness) return shots.fail(QStringLiteral("search: no property HB"));
  // The first steel found has a description, which the description area shows.
  if (auto* steel = screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name=varName)"),
                                              QStringLiteral("Сталь 35")))
    steel->Set_Description(QStringLiteral("Сталь качественная углеродистая конструкционная.\n"
                                          "Применяется для валов, осей, шестерён и крепежа.")
                               .toUtf8());
  TfrmSearch dialog;
  dialog.ShowSearch(catalogue.session(), nullptr);
  // Chooses a condition kind by the data stored with the item, not by its position. Setting the
  // index in code does not send activated, which Qt keeps for a user's choice, so the signal is
  // sent by hand for the dialog to react.
  auto chooseKind = [&](int kind) {
    auto* by = dialog.findChild<QComboBox*>(QStringLiteral("cbSearchType"));
    const int index = by->findData(kind);
    by->setCurrentIndex(index);
    emit by->activated(index);
  };
  // The kind comes first, as it decides which fields the condition is made from. The fields are
  // then filled, and the button adds the condition. The second condition goes the same way.
  chooseKind(catalogue::ckName);
  dialog.findChild<QRadioButton*>(QStringLiteral("rbText1"))->setChecked(true);
  dialog.findChild<QLineEdit*>(QStringLiteral("edText"))->setText(QStringLiteral("ст"));
  dialog.findChild<QPushButton*>(QStringLiteral("btnNewCond"))->click();
  chooseKind(catalogue::ckProperty);
  // The property is given straight to the logic, without opening a picker. The widgets know
  // nothing of it until refresh, which therefore comes before the number is typed.
  dialog.logic().choosePropDef(hardness);
  dialog.refresh();
  dialog.findChild<QLineEdit*>(QStringLiteral("edNumber"))->setText(QStringLiteral("200"));
  auto* op = dialog.findChild<QComboBox*>(QStringLiteral("cbNumCondition"));
  op->setCurrentIndex(2);
  emit op->activated(2);
  dialog.findChild<QPushButton*>(QStringLiteral("btnNewCond"))->click();
  dialog.action("ActionSearch")->trigger();
  shots.shoot(dialog, QStringLiteral("search-dialog"));
  TfrmSearchContext* area = frmSearchContext();
  shots.shoot(*area, QStringLiteral("search-area"));
  area->hide();
  // The search-area window comes from a function and outlives this one, so it is hidden and not
  // destroyed. Its callback is cleared because it may lead back to the dialog, which is gone when
  // the function returns.
  area->logic().callback = nullptr;
  dialog.close();
}

// Another user put a material into the group this user deletes: the
// question whether to take the deletion back, and the message when the
// user says no.
void shootSaveConflict(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  TfrmMain w(catalogue.session());
  bo::ObjectSystem& system = *catalogue.session().system;
  // The first group that directly holds a material. The cast gives null for any other owner and
  // the loop goes on, so group is null after it only if no material lies in a group.
  TMaterialGroup* group = nullptr;
  catalogue.session().mapper->loadExtent(TMaterial::staticClassInfo());
  for (bo::BusinessObject* o : system.extentObjects(TMaterial::staticClassInfo()))
    if ((group = dynamic_cast<TMaterialGroup*>(static_cast<TMaterial*>(o)->Get_partOf()))) break;
  if (!group) return shots.fail(QStringLiteral("conflict: no group of materials"));
  // Written past the loaded objects and before the deletion, so this user's group does not know of
  // the new material and the clash shows only when saving.
  cattest::SaveMaterialAsAnotherUser(*catalogue.session().mapper,
                                     QStringLiteral("Сталь 20 (другой пользователь)"), group->id());
  group->Delete();
  QString question, message;
  // Stands in for the question box: it keeps the text and answers no, which makes the save give up
  // with SaveConflict. It refers to a local variable, so it is removed again right after the save.
  catalogue::catalogueServices().askWarning = [&question](const QString& text) {
    question = text;
    return false;
  };
  try {
    catalogue::UpdateDatabase();
  } catch (const bo::SaveConflict& e) {
    message = e.message();
  }
  catalogue::catalogueServices().askWarning = nullptr;
  // Both texts are needed. An empty question means nobody was asked, an empty message that no
  // conflict was raised.
  if (question.isEmpty() || message.isEmpty())
    return shots.fail(QStringLiteral("conflict: the save was not refused"));
  const QString caption = core::Msg(core::rs::BoxCaption);
  // The boxes are built anew from the texts caught above. They are not run as modal boxes, so
  // nothing waits for an answer while the pictures are taken.
  auto ask = uikit::makeMessageBox(caption, question, uikit::BoxIconWarning | uikit::BoxYesNo);
  shots.shoot(*ask, QStringLiteral("save-conflict-question"));
  auto error = uikit::makeMessageBox(caption, message, uikit::BoxIconError);
  shots.shoot(*error, QStringLiteral("save-conflict-message"));
}

// Another user renamed the selected material and added one to its group:
// after F5 both show, the renamed material still selected.
void shootReadAgain(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  TfrmMain w(catalogue.session());
  w.show();
  w.setGeometry(0, 0, 1100, 720);
  auto* steel = dynamic_cast<TMaterial*>(screens::firstObject(
      QStringLiteral("Material.allInstances->select(name=varName)"), QStringLiteral("Сталь 20")));
  if (!steel || !steel->Get_partOf()) return shots.fail(QStringLiteral("read again: no Сталь 20"));
  // Selected before the changes are made, since the picture has to show that the selection
  // survives the reading.
  w.LocateReference(catalogue::GetObjectReference(steel));
  bo::PersistenceMapper& mapper = *catalogue.session().mapper;
  cattest::SaveMaterialAsAnotherUser(mapper, QStringLiteral("Сталь 21 (добавлена другим)"),
                                     steel->Get_partOf()->id());
  // Plain SQL on the mapper's own connection, so the loaded object knows nothing of it and keeps
  // the name "Сталь 20" until the catalogue is read again.
  QSqlQuery rename(mapper.database());
  rename.prepare(QStringLiteral("UPDATE MATERIAL SET NAME = ? WHERE BOLD_ID = ?"));
  rename.addBindValue(QStringLiteral("Сталь 20 (изменена другим)"));
  rename.addBindValue(steel->id());
  if (!rename.exec()) return shots.fail(QStringLiteral("read again: ") + rename.lastError().text());
  // Ends the statement, so that it holds nothing open on the connection the reading is about to
  // use.
  rename.finish();
  // F5's command: no window manager hands the window the keys here.
  w.Tree(KindMaterial)->setFocus();
  w.Command(ActionCollapse)->trigger();
  // Several rounds, because handling one event can queue others.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  shots.shoot(w, QStringLiteral("main-18-read-again"));
}

// Qt's own texts as a user meets them: a Yes/No question and the file dialog.
void shootQtTexts(testkit::ScreenShots& shots) {
  auto box =
      uikit::makeMessageBox(QStringLiteral("Вермодан"), QStringLiteral("Исключить объект из избранного ?"),
                            uikit::BoxIconWarning | uikit::BoxYesNo);
  shots.shoot(*box, QStringLiteral("question-yes-no"));
  box->close();
  QFileDialog files(nullptr, QStringLiteral("Сохранить условия поиска"), QDir::homePath());
  // A native dialog is drawn by the desktop and has its texts, not Qt's, and it could not be
  // grabbed as a widget.
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setAcceptMode(QFileDialog::AcceptSave);
  shots.shoot(files, QStringLiteral("file-dialog"), {640, 420});
  files.close();
}

}  // namespace

int main(int argc, char** argv) {
  // Has to exist before any widget. It also removes the arguments Qt knows from argv, so the
  // ScreenShots object below sees only the rest.
  QApplication app(argc, argv);
  testkit::ScreenShots shots(argc, argv);
  uikit::UseIconTheme();  // as the program has it: the catalogue window sets it at start
  shootCatalogueWindow(shots);
  shootPanels(shots);
  shootLocatedInstance(shots);
  shootFittedAndHelp(shots);
  shootRights(shots);
  shootFavourites(shots);
  shootNumberMarks(shots);
  shootSearch(shots);
  shootSaveConflict(shots);
  shootReadAgain(shots);
  shootQtTexts(shots);
  // Zero only when no failure was counted, so a calling script can go by the exit status.
  return shots.failures();
}
