// Screenshots of this library's windows, each set on its own copy of the
// sample catalogue, into the folder given (scripts/screenshots editors): the
// processing, shape and group editors in each mode (the group's access tab
// too), the notes window and the designation view; the material editor (both
// pages) and the delete confirmations of a material and of a group, with
// the sample's designations made by the suite's translator; the unit
// pickers over a real Orvando on a bus of their own; the sortament instance
// editor and the three editors of an outside classification; the sortament
// editor's pages, "Редактор типоразмеров" and the size value editor in each
// kind, with the usual units over a real Orvando; the sortament instances
// list, plain and with its category panel; the document editor of each
// class and the template's field dialog of each type.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <map>

#include "admin/AdminCommon.h"
#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/Designation.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/ScreenCatalogue.h"
#include "codifier/testing/CodifierCatalogue.h"
#include "core/BORegistry.h"
#include "core/SharedServices.h"
#include "editors/classification/ClassLeafEditorDialog.h"
#include "editors/classification/ClassNodeEditorDialog.h"
#include "editors/classification/ExternalPropEditorDialog.h"
#include "editors/delete/DeleteConfirmDialog.h"
#include "editors/designation/DesignationView.h"
#include "editors/document/DocumentEditorDialog.h"
#include "editors/group/GroupEditorDialog.h"
#include "editors/material/MaterialEditorDialog.h"
#include "editors/notes/ArticlesDialog.h"
#include "editors/processing/ProcessingEditorDialog.h"
#include "editors/sortamentex/SortamentExEditorDialog.h"
#include "editors/sortamentexall/SortamentExAllDialog.h"
#include "editors/template/FieldDefDialog.h"
#include "editors/template/TemplateLogic.h"
#include "editors/units/MeasurementUnitPopup.h"
#include "editors/units/MeasurementUnitPopupLogic.h"
#include "editors/units/MeasurementUnitSelect.h"
#include "editors/units/UnitTrees.h"
#include "model/MaterialClasses_classes.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/testkit/ScreenShots.h"
#include "platform/ui/Commands.h"
#include "platform/ui/IconTable.h"
#include "properties/enums/EnumsPanel.h"
#include "sortament_editor/DSVEditor.h"
#include "sortament_editor/SortamentEditor.h"
#include "sortament_editor/SortamentTSV.h"
#include "units_server/client/OrvandoClient.h"
#include "window_entries/EditorsEntries.h"

using namespace editors;

namespace {

// Adds what the pictures need to the sample first: a standard, descriptions, access categories and
// notes. The editors opened afterwards read these same objects, so the preparation has to stay
// ahead of the shots.
void shootEditors(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  // Returning fail() ends this set only. main() still goes on to the next one, which opens a
  // catalogue of its own.
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  bo::ObjectSystem& s = catalogue.system();
  auto* processing =
      screens::first<TProcessing>(QStringLiteral("Processing.allInstances->select(name='Горячекатаный')"));
  auto* standard = s.create<TGost_Proc>();
  standard->Set_Name("ГОСТ 7417-75");
  processing->Set_gost_PROC(standard);
  (void)processing->Get_Description();  // read on first use: read before it is set
  processing->Set_Description("Прокат, деформированный при температуре выше температуры рекристаллизации.");
  auto* shape = screens::first<TShape>(QStringLiteral("Shape.allInstances->select(name='Круг')"));
  auto* steels = screens::first<TMaterialGroup>(QStringLiteral(
      "MaterialGroup.allInstances->select(name='Стали углеродистые качественные конструкционные')"));
  (void)steels->Get_Description();
  steels->Set_Description("Стали по ГОСТ 1050-2013.");
  // The category group with no parent is the root of the tree, and the new categories are hung
  // under it.
  auto* root = static_cast<TAdmCategoryGroup*>(
      bo::ocl::evaluate(s, nullptr, u"AdmCategoryGroup.allInstances->select(partOf=nil)->first").object);
  TAdmRole* role = admin::FindBuiltInRole(s);
  TAdmCategory* first = nullptr;
  for (const auto& [code, name] : {std::pair{3, "Конструкторские"}, std::pair{5, "Технологические"}}) {
    auto* c = s.create<TAdmCategory>();
    c->Set_Code(code);
    c->Set_Name(QString::fromUtf8(name));
    c->Set_partOf(root);
    // Both categories are given to the built-in role, but only the first, code 3, is kept for
    // applying to Сталь 20 below.
    role->Get_admCategory().Add(c);
    if (!first) first = c;
  }
  auto* steel20 = screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name='Сталь 20')"));
  catalogue::ApplyCategory(steel20, first, 'A');

  // The mode number goes into the picture names, so the processing editor gives processing-mode0,
  // processing-mode1 and processing-mode2. Each dialog has a block of its own and is gone before
  // the next one opens.
  for (int mode : {0, 1, 2}) {
    const QString m = QString::number(mode);
    {
      ProcessingEditorDialog d(std::make_unique<ProcessingEditorLogic>(mode, processing));
      d.fill();
      shots.shoot(d, "processing-mode" + m);
      d.reject();
    }
    {
      ShapeEditorDialog d(std::make_unique<ShapeEditorLogic>(mode, shape));
      d.fill();
      shots.shoot(d, "shape-mode" + m);
      d.reject();
    }
    {
      TAbsTreeNode* group = steels;
      // Mode 0 gets a new child group with a placeholder name, and the other modes get the steels
      // group itself. The access page is shot only for modes 1 and 2, so the group editor gives
      // five pictures in all.
      if (mode == 0) {
        group = s.create<TMaterialGroup>();
        group->Set_partOf(steels);
        group->Set_Name("<Новая группа материалов>");
      }
      GroupEditorDialog d(std::make_unique<GroupEditorLogic>(mode, group));
      d.fill();
      shots.shoot(d, "group-mode" + m);
      if (mode != 0) {
        d.pages()->setCurrentWidget(d.categoryPage());
        shots.shoot(d, "group-mode" + m + "-access", {620, 420});
      }
      d.reject();
    }
  }
  for (const auto& [theme, text] :
       {std::pair{"Закалка", "Закалка в воде с 820—840 °C, отпуск при 550—600 °C."},
        std::pair{"Сварка", "Сваривается без ограничений."}}) {
    auto* a = s.create<TArticle>();
    a->Set_Theme(QString::fromUtf8(theme));
    // The bytes of the literal are stored as they are, since the notes window reads the lines back
    // as UTF-8.
    a->Set_Lines(QByteArray(text));
    // Status 0 is required: the notes window lists no others. It sorts by theme, so Закалка comes
    // before Сварка and is the note shown.
    a->Set_Status(0);
    a->Set_articleAbleObject(steel20);
  }
  for (bool readOnly : {false, true}) {
    ArticlesDialog d(steel20, readOnly);
    d.show();
    // Runs the event loop for 200 ms after show(), so that work started by the show event or a
    // timer is done before the picture is taken.
    QTest::qWait(200);
    shots.shoot(d, readOnly ? QStringLiteral("notes-readonly") : QStringLiteral("notes"));
    d.reject();
  }
  // The sample's round bar of Сталь 20, 20 mm, under its own template.
  if (auto* instance = screens::first<TSortamentEx>(
          QStringLiteral("SortamentEx.allInstances->select((sortamentMaterial.material.name='Сталь 20')and"
                         "(typoSizeValue.itemValue='20')and(sortamentMaterial.sortament.gost_SORT.name='ГОСТ "
                         "2590-2006'))"))) {
    // One view serves both pictures: the second changes the size and the italic box on the view
    // already open. The size in each picture name is fixed text and does not follow the index, so
    // the two have to be changed together.
    TfrmViewSE v;
    v.SetSortamentEx(instance);
    v.fontSizeBox()->setCurrentIndex(ViewFontSizeIndex());
    shots.shoot(v, QStringLiteral("designation-14"));
    v.fontSizeBox()->setCurrentIndex(9);
    v.italicBox()->setChecked(true);
    shots.shoot(v, QStringLiteral("designation-22-italic"));
    v.reject();
  } else {
    shots.fail(QStringLiteral("designation: no instance for the pattern"));
  }
}

// Passes the name as the variable varName instead of building it into the expression, so a name
// with a quote in it needs no escaping.
TMaterial* material(const char* name) {
  return screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name = varName)"),
                                   QString::fromUtf8(name));
}

void shootMaterial(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue({.translator = true});
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  auto* steel45 = material("Сталь 45");
  auto* steel40 = material("Сталь 40");
  auto* steel50 = material("Сталь 50");
  // Only Сталь 45 is indispensable here. The other two steels serve as substitutes, and each use
  // of them is tested, so the set still runs without them.
  if (!steel45) return shots.fail(QStringLiteral("no material \"Сталь 45\""));
  {
    // The code and the substitutes are set inside a transaction that is rolled back at the end of
    // the block. The delete confirmation that follows then starts from the sample's own data and
    // not from this picture's.
    catalogue::BeginTransaction();
    steel45->Set_Code("0145-001");
    if (steel40) steel45->Get_substitutes().Add(steel40);
    if (steel50) steel45->Get_substitutes().Add(steel50);
    // The description belongs to the link between the two steels and not to either steel. Item 0
    // is the link to steel40 as long as Сталь 45 starts without substitutes, because steel40 is
    // added first.
    if (steel40)
      steel45->Get_substitutesSubstitution().GetItem(0)->Set_Description(
          QStringLiteral("Для деталей, работающих без ударных нагрузок").toUtf8());
    MaterialEditorDialog d(
        std::make_unique<MaterialEditorLogic>(core::EditChange, steel45, catalogue::ProgramContext()));
    d.fill();
    shots.shoot(d, QStringLiteral("material-editor"), {540, 460});
    d.pages()->setCurrentWidget(d.substitutesPage());
    shots.shoot(d, QStringLiteral("material-editor-substitutes"));
    // The dialog lives until the end of the block, so it is hidden before the data it shows is
    // rolled back.
    d.hide();
    catalogue::RollbackTransaction();
  }
  {
    // Two materials that "Сталь 45" may replace: both pages show.
    for (auto* m : {steel40, steel50})
      if (m) m->Get_substitutes().Add(steel45);
    // The kind is looked up by its entry and dereferenced at once, so kDeleteMaterial has to be in
    // the table of kinds.
    DeleteConfirmLogic logic(*FindDeleteKind(kDeleteMaterial), steel45);
    // The dialog is given the address of this object. Declared before the dialog, it is destroyed
    // after it; the same order holds for the logic.
    catalogue::TSortamentExDesignation designation;
    DeleteConfirmDialog d(logic, &designation);
    shots.shoot(d, QStringLiteral("delete-material"));
    d.Pages()->setCurrentIndex(1);
    shots.shoot(d, QStringLiteral("delete-material-substitutes"));
  }
  if (auto* group =
          screens::first<TAbsTreeNode>(QStringLiteral("MaterialGroup.allInstances->select(name = varName)"),
                                       QStringLiteral("Цветные металлы и сплавы"))) {
    DeleteConfirmLogic logic(*FindDeleteKind(kDeleteGroup), group);
    // No designation object is made for a group: the dialog is given null in its place.
    DeleteConfirmDialog d(logic, nullptr);
    shots.shoot(d, QStringLiteral("delete-group"), {420, 380});
  } else {
    shots.fail(QStringLiteral("no group \"Цветные металлы и сплавы\""));
  }
}

// Orvando registered on the bus with its units database.
bool startOrvando(comtest::PrivateBus& bus) {
  // The program is run only when the bus is up, and an exit code other than 0 counts as failure.
  // Either way the result is false, and the callers report that there is no units server.
  if (!bus.ok() || bus.run(QString::fromUtf8(ORVANDO_PROGRAM), {QStringLiteral("/RegServer")}) != 0)
    return false;
  // The alias is written to the settings file under the private bus's own settings folder, so
  // settings elsewhere stay untouched. The callers connect only after this function has returned,
  // when the file is already saved.
  core::TBORegistry settings;
  settings.LoadFromFile(bus.settingsHome() + "/configOrvando.xml");
  settings.OpenKey(QStringLiteral("\\aliases"), true);
  settings.WriteInteger(QStringLiteral("measurement"), 1);
  settings.SaveToFile();
  return true;
}

void shootUnitPickers(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  comtest::PrivateBus bus;
  // Every picture of this set needs the server, so without it nothing is shot and one failure is
  // reported.
  if (!startOrvando(bus)) return shots.fail(QStringLiteral("no units server"));
  const orvando::IOrvando server = orvando::IOrvando::Create(bus.connect(QStringLiteral("screens")));
  // Both ids are keys passed to the units server. The first is the unit preselected in the
  // pickers, the second the entity whose place in the tree and whose list of units are shown.
  const QString millimetre = QStringLiteral("V3307750B722646E4A5C22E5AE79DBFFC");
  const QString thickness = QStringLiteral("VD365431448F449839ED0BB225A7754C5");
  {
    TfrmMeasurementUnitSelect picker(catalogue.system(), server, millimetre);
    shots.shoot(picker, QStringLiteral("unit-select"));
  }
  {
    TfrmMUnitSelect plain(catalogue::ProgramContext(), &server);
    plain.PreselectedUnitID = millimetre;
    shots.shoot(plain, QStringLiteral("unit-select-plain"));
  }
  {
    // The panel is built into a bare widget, and it is this host that is shot. The host is local
    // to the block, so it is gone before the next picker opens.
    QWidget host;
    CreateEntityPanel(catalogue::ProgramContext(), 1, thickness, &host, {}, &server);
    shots.shoot(host, QStringLiteral("entity-tree"), {300, 420});
  }
  // An empty result means there are no units to offer for the entity. It has to be tested before
  // the lists inside are used.
  const std::optional<UnitChoices> choices = UnitChoicesFor(server, thickness, catalogue::ProgramContext());
  if (!choices) return shots.fail(QStringLiteral("no units of the thickness"));
  // Deletes itself on close.
  auto* list =
      new TfrmUnitSelect(choices->designations, choices->unitIDs, choices->unitIDs.indexOf(millimetre), {});
  shots.shoot(*list, QStringLiteral("unit-popup"));
  // This must stay the last use of the pointer, because closing destroys the window.
  list->close();
}

// The round bar of Сталь 45, 20 mm, with a delivery condition its template
// shows, designations by the suite's translator.
void shootSortamentEx(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue({.translator = true});
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  bo::ObjectSystem& s = catalogue.system();
  auto* instance = screens::first<TSortamentEx>(
      QStringLiteral("SortamentEx.allInstances->select((sortamentMaterial.material.name='Сталь 45')and"
                     "(typoSizeValue.itemValue='20')and(sortamentMaterial.sortament.gost_SORT.name='ГОСТ "
                     "2590-2006'))"));
  if (!instance) return shots.fail(QStringLiteral("no instance of Сталь 45, 20 mm"));
  // A new enumerated property with three values. The template gets a field for it below, and the
  // instance gets one of the values, so that the designation has something to show.
  auto* condition = s.create<TPropDef>();
  condition->Set_Name(QStringLiteral("Состояние поставки"));
  condition->Set_PropType(1);
  condition->Set_Status(3);
  condition->Set_Description(QStringLiteral("Вид обработки прутка при поставке.").toUtf8());
  for (const char* text : {"Горячекатаный", "Калиброванный", "Со специальной отделкой поверхности"}) {
    auto* item = s.create<TPropDefEnumItem>();
    item->Set_ItemValue(QString::fromUtf8(text));
    condition->Get_items().Add(item);
  }
  TDesignationPattern* pattern = instance->Get_designationPattern();
  for (auto* f : pattern->Get_fieldDef()) {
    auto* parent = static_cast<TFieldDef*>(f);
    if (parent->Get_Expression() != u"sortamentMaterial.gost_TU.name") continue;
    auto* field = s.create<TFieldDef>();
    field->Set_FieldType(1);
    field->Set_Alignment(1);
    field->Set_Prefix(QStringLiteral(" "));
    field->Set_propDef(condition);
    field->Set_basedOn(parent);
    pattern->Get_fieldDef().Add(field);
  }
  // GetItem() counts from 0, so item 1 is the second value, Калиброванный.
  catalogue::SetSortamentExEnumItem(instance,
                                    static_cast<TPropDefEnumItem*>(condition->Get_items().GetItem(1)));
  instance->Set_Code(QStringLiteral("0145-020-01"));
  TfrmSortamentEx form(catalogue::ProgramContext());
  form.Open(instance, core::EditChange);
  shots.shoot(form, QStringLiteral("sortamentex-editor"), {600, 520});
  form.statusBox()->setCurrentIndex(1);
  // Setting the index from code does not make a combo box send activated(), which Qt keeps for a
  // choice by the user. It is sent by hand so that the form reacts as it would to a real choice.
  emit form.statusBox()->activated(1);
  form.pages()->setCurrentWidget(form.categoryPage());
  shots.shoot(form, QStringLiteral("sortamentex-editor-access"), {600, 520});
  form.Release();
}

// The round bars' instances: two access categories, the first held by
// three instances; one instance's code differs from the codifier's (red).
void shootSortamentExAll(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  bo::ObjectSystem& s = catalogue.system();
  codtest::CodifierCatalogue cc(catalogue.session());
  auto* shape = cc.instance->Get_sortamentMaterial()->Get_sortament()->Get_shape();
  // Gives the instance its place in the codifier: a group, and a code for each of the two items,
  // 07 for the profile and 33 for the size.
  cc.assign(
      cc.instance, cc.g002,
      {{cc.profileItem, cc.tableCode(cc.profiles, shape, cc.plain->GetHiddenItem(), QStringLiteral("07"))},
       {cc.sizeItem, cc.typoSizeCode(cc.instance, QStringLiteral("33"))}});
  // The size was coded 33 just above, so a code that ends in 99 disagrees with the codifier.
  cc.instance->Set_Code(QStringLiteral("010020799"));
  auto* root =
      screens::first<TAdmCategoryGroup>(QStringLiteral("AdmCategoryGroup.allInstances->select(partOf=nil)"));
  TAdmCategory* first = nullptr;
  for (const char* name : {"Конструкторские", "Технологические"}) {
    auto* c = s.create<TAdmCategory>();
    // A free code is asked for on each turn and not once before the loop, since the category made
    // on the turn before has already taken one.
    c->Set_Code(admin::FindFreeCategoryCode(s));
    c->Set_Name(QString::fromUtf8(name));
    c->Set_Status(1);
    c->Set_partOf(root);
    admin::FindBuiltInRole(s)->Get_admCategory().Add(c);
    c->Set_Enabled(true);
    if (!first) first = c;
  }
  TSortament* sortament = cc.instance->Get_sortamentMaterial()->Get_sortament();
  // This logic object opens no window; it serves only to get the sortament's instances, so that
  // some can be given a category before the form is opened.
  SortamentExAllLogic lister(catalogue.session());
  lister.setSortament(sortament);
  const auto instances = lister.instances();
  // Takes instances 0, 2 and 4, which leaves uncategorised ones between them. The size test covers
  // a shorter list: with four instances only 0 and 2 are marked.
  for (size_t i = 0; i < instances.size() && i < 5; i += 2)
    catalogue::ApplyCategoryToSortamentEx(instances[i], first, QLatin1Char('A'));
  TfrmSortamentExAll form;
  form.Open(catalogue.session(), sortament);
  form.resize(820, 480);
  // The form is shown and left to settle before a row is selected, so that the grid has its rows
  // by then.
  form.show();
  testkit::settle();
  form.grid()->selectRow(1);
  shots.shoot(form, QStringLiteral("sortamentexall"), {820, 480});
  // The category panel is opened through its action, the way a user opens it, and the form settles
  // again before the tree is touched.
  form.action("ActionCategory")->trigger();
  testkit::settle();
  QTreeView* tree = form.categoryTree();
  // indexBelow() goes through the rows as the view shows them and passes over the children of
  // collapsed nodes. Without expanding first, the walk would not reach a category inside a closed
  // group.
  tree->expandAll();
  for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
    if (i.data().toString() == first->Get_Name()) tree->setCurrentIndex(i);
  form.grid()->selectRow(0);
  testkit::settle();
  shots.shoot(form, QStringLiteral("sortamentexall-categories"), {820, 480});
  form.Release();
}

// A small classification of round bars with its values; the value editor
// over a real Orvando.
void shootClassification(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  bo::ObjectSystem& s = catalogue.system();
  // Sets the name and returns the object with its own type, so the call can wrap create() and
  // still initialise a typed pointer. The member is given by its index because each class has its
  // own.
  auto named = [&s](auto* o, int member, const QString& name) {
    o->setLoadedValue(member, name);
    return o;
  };
  auto* root = named(s.create<TClassificationNode>(), TClassificationNode::kName, QStringLiteral("Прокат"));
  auto* rounds = named(s.create<TClassificationNode>(), TClassificationNode::kName, QStringLiteral("Круги"));
  rounds->setSingle(TClassificationNode::kpartOfG, root);
  auto* leaf = s.create<TClassificationLeaf>();
  // The leaf hangs under Круги, which hangs under Прокат, so the tree has two nodes above the
  // leaf.
  leaf->setSingle(TClassificationLeaf::kpartOfM, rounds);
  leaf->setLoadedValue(TClassificationLeaf::kExtClassID, QStringLiteral("MATERIAL"));
  leaf->setLoadedValue(TClassificationLeaf::kCode, QStringLiteral("0145-001"));
  catalogue::TPrototypeCounter::SetPrototype(leaf, material("Сталь 45"));
  const QString millimetre = QStringLiteral("V3307750B722646E4A5C22E5AE79DBFFC");
  // One row for each property of the leaf. The type decides how the value is stored further down:
  // 0 as a number with a unit, 1 as one of an enumeration's values, and otherwise as plain text.
  struct Def {
    const char* category;
    int categoryPriority;
    const char* name;
    int type;
    QVariant value;
  };
  const Def defs[] = {{"Основные", 1, "Обозначение", 2, QStringLiteral("Круг 20 ГОСТ 2590-2006")},
                      {"Основные", 1, "Марка", 1, QStringLiteral("Сталь 45")},
                      {"Размеры", 2, "Диаметр", 0, 20.0},
                      {"Размеры", 2, "Длина", 0, 6000.0}};
  std::map<QString, TExternalPropDefCategory*> categories;
  TExternalProp* diameter = nullptr;
  for (const Def& d : defs) {
    // The map makes a null entry for a category name not seen before, and the reference lets that
    // entry be filled in place. The four rows therefore make two categories, Основные and Размеры,
    // with two properties in each.
    TExternalPropDefCategory*& c = categories[QString::fromUtf8(d.category)];
    if (!c) {
      c = named(s.create<TExternalPropDefCategory>(), TExternalPropDefCategory::kName,
                QString::fromUtf8(d.category));
      c->setLoadedValue(TExternalPropDefCategory::kPriority, d.categoryPriority);
    }
    auto* def = named(s.create<TExternalPropDef>(), TExternalPropDef::kName, QString::fromUtf8(d.name));
    def->setLoadedValue(TExternalPropDef::kPropType, d.type);
    def->setSingle(TExternalPropDef::kcategory, c);
    auto* p = s.create<TExternalProp>();
    p->setSingle(TExternalProp::kexternalPropDef, def);
    leaf->Get_externalProp().Add(p);
    if (d.type == 0) {
      def->Set_MUnitOriginal(millimetre);
      def->setLoadedValue(TExternalPropDef::kMUnitCurrent, millimetre);
      p->setLoadedValue(TExternalProp::kNumberOriginal, d.value);
      // Keeps the first numeric property, Диаметр with the value 20, for the value editor at the
      // end. Длина comes later and does not replace it.
      if (!diameter) diameter = p;
    } else if (d.type == 1) {
      auto* e = named(s.create<TExternalEnum>(), TExternalEnum::kValue, d.value.toString());
      def->Get_externalEnum().Add(e);
      // A second value beside the chosen one, so that the enumeration offers more than what is
      // already set.
      def->Get_externalEnum().Add(
          named(s.create<TExternalEnum>(), TExternalEnum::kValue, QStringLiteral("Ст3")));
      p->setSingle(TExternalProp::kenumValue, e);
    } else {
      p->setLoadedValue(TExternalProp::kValue, d.value);
    }
  }
  {
    // When a node is being added there is none to pass yet, so the node is null and its parent,
    // Круги, is given instead.
    ClassNodeEditorDialog d(std::make_unique<ClassNodeEditorLogic>(core::EditAdd, nullptr, rounds, s,
                                                                   catalogue::ProgramContext()));
    d.fill();
    shots.shoot(d, QStringLiteral("classification-node-add"));
    d.reject();
  }
  {
    TfrmClassLeafEditor d(std::make_unique<ClassLeafEditorLogic>(core::EditChange, leaf));
    d.show();
    d.tree()->expandAll();
    // Selects the first child of the first top-level item. The tree must already be filled when
    // show() returns, since nothing waits here.
    d.tree()->setCurrentItem(d.tree()->topLevelItem(0)->child(0));
    shots.shoot(d, QStringLiteral("classification-leaf"));
    d.reject();
  }
  // The units server is started only now because the value editor alone needs it. If it fails, the
  // two classification pictures have already been taken.
  comtest::PrivateBus bus;
  if (!startOrvando(bus)) return shots.fail(QStringLiteral("no units server"));
  TfrmExternalPropEditor d(std::make_unique<ExternalPropEditorLogic>(
      diameter, true, ServerUnits(bus.connect(QStringLiteral("screens"))), catalogue::ProgramContext()));
  shots.shoot(d, QStringLiteral("classification-value"));
  d.reject();
}

// The document editor of each class (technical conditions on the template
// page, whose steel pattern has a fraction line), and the field dialog of
// each field type.
void shootDocuments(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  bo::ObjectSystem& s = catalogue.system();
  auto* processing =
      screens::first<TProcessing>(QStringLiteral("Processing.allInstances->select(name='Горячекатаный')"));
  // The processing standard is made here and linked to a processing, while the other three
  // documents are looked up in the sample.
  auto* procStandard = s.create<TGost_Proc>();
  procStandard->Set_Name("ГОСТ 7417-75");
  processing->Set_gost_PROC(procStandard);
  auto* conditions =
      screens::first<TGOST_TU>(QStringLiteral("GOST_TU.allInstances->select(name='ГОСТ 1050-2013')"));
  const std::pair<TGOST*, const char*> documents[] = {
      {screens::first<TGOST>(QStringLiteral("GOST_Mat.allInstances->select(name='ГОСТ 1050-2013')")),
       "material"},
      {screens::first<TGOST>(QStringLiteral("GOST_SORT.allInstances->select(name='ГОСТ 2590-2006')")),
       "sortament"},
      {procStandard, "processing"},
      {conditions, "conditions"}};
  for (const auto& [document, name] : documents) {
    // A document that is missing counts as a failure but does not end the set: the remaining ones
    // are still shot.
    if (!document) {
      shots.fail(QStringLiteral("no %1 standard").arg(QString::fromLatin1(name)));
      continue;
    }
    // Each document has its own transaction. The property and the fields made for the template
    // below are rolled back with it, so the next document starts from unchanged data.
    catalogue::BeginTransaction();
    DocumentEditorDialog d(std::make_unique<DocumentEditorLogic>(core::EditChange, document));
    d.fill();
    // A document without a template has no template panel and is shot on the page the editor opens
    // with.
    if (d.templatePanel()) d.pages()->setCurrentWidget(d.templatePage());
    shots.shoot(d, QStringLiteral("document-") + QString::fromLatin1(name), {560, 420});
    if (TemplateLogic* t = d.documentLogic().templateLogic()) {
      catalogue::TEnvList env(QStringLiteral("GOST_TU"));
      auto* def = s.create<TPropDef>();
      def->Set_Name(QStringLiteral("Состояние поставки"));
      def->Set_Status(3);
      const char* const kTypes[] = {"attribute", "property", "symbol", "text"};
      for (int type = 0; type < 4; ++type) {
        // Each turn goes back to entry 0 before adding its field and deletes the selected branch
        // at the end, so the four trial fields do not pile up in the template.
        t->select(0);
        TFieldDef* field = t->field(t->addField(type, tmpl::AlignTop));
        // What the expression holds depends on the type: an attribute has a path through the
        // model, a symbol has a code after the word Symbol, and the property and text fields share
        // a plain word. The property field also needs a definition, which is set next.
        field->Set_Expression(type == 0   ? QStringLiteral("sortamentMaterial.material.name")
                              : type == 2 ? QStringLiteral("Symbol:177")
                                          : QStringLiteral("Круг"));
        if (type == 1) field->Set_propDef(def);
        FieldDefLogic logic(core::EditChange, env, field, QFont().family());
        FieldDefDialog f(logic);
        shots.shoot(f, QStringLiteral("field-") + QString::fromLatin1(kTypes[type]));
        // The dialog is closed before the field it edits is deleted from the template.
        f.reject();
        t->deleteBranch(t->selected());
      }
    }
    d.reject();
    catalogue::RollbackTransaction();
  }
}

// The round bar sortament: its editor's three pages, its typo-sizes in
// "Редактор типоразмеров" with "20" chosen, and the value of "Диаметр" in
// each kind.
void shootSortament(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  auto* round = screens::first<TSortament>(
      QStringLiteral("Sortament.allInstances->select(gost_Sort.name='ГОСТ 2590-2006')"));
  if (!round) return shots.fail(QStringLiteral("no sortament ГОСТ 2590-2006"));
  // Brings a size panel to the state both windows are shot in, with the row of size 20 current and
  // the first of its values chosen. It takes the panel and not the window, since the two windows
  // are of different classes.
  auto chooseTwenty = [](TfrmSortamentTSV* panel) {
    // Runs the waiting events several times, because handling one may queue another, so that the
    // grid can fill before its rows are read.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QTableView* grid = panel->typoSizes()->grid();
    // The rows are matched by the text in column 0. When none reads 20, the current row stays as
    // it was.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 0).data().toString() == QStringLiteral("20"))
        grid->setCurrentIndex(grid->model()->index(r, 0));
    // This has to follow the choice of the size, since the values listed belong to the current
    // size.
    panel->valuesGrid()->setCurrentCell(0, 0);
  };
  {
    // The form is confined to this block, so it is closed before the typo-size editor opens on the
    // same sortament.
    TfrmSortamentEditor form(std::make_unique<SortamentEditorLogic>(core::EditChange, round));
    form.fill();
    shots.shoot(form, QStringLiteral("sortament-editor"), {680, 520});
    form.pages()->setCurrentIndex(1);
    chooseTwenty(form.sizePanel());
    shots.shoot(form, QStringLiteral("sortament-editor-sizes"), {680, 520});
    form.pages()->setCurrentIndex(2);
    shots.shoot(form, QStringLiteral("sortament-editor-materials"), {680, 520});
  }
  {
    TfrmTSVEditor form(core::EditAdd, round);
    form.show();
    chooseTwenty(form.panel());
    shots.shoot(form, QStringLiteral("typo-size-editor"), {760, 480});
  }
  TTypoSizeValue* twenty = nullptr;
  for (bo::BusinessObject* o : round->Get_typoSizeValue())
    if (static_cast<TTypoSizeValue*>(o)->Get_ItemValue() == QStringLiteral("20"))
      twenty = static_cast<TTypoSizeValue*>(o);
  TDefinedSizeValue* diameter = nullptr;
  if (twenty)
    for (bo::BusinessObject* o : twenty->Get_DefinedSizeValue())
      if (static_cast<TDefinedSizeValue*>(o)->Get_definedSizeDef()->Get_Name() == QStringLiteral("Диаметр"))
        diameter = static_cast<TDefinedSizeValue*>(o);
  // One test covers both lookups: without the size 20 the search for its diameter is skipped and
  // the pointer stays null.
  if (!diameter) return shots.fail(QStringLiteral("no diameter of 20"));
  const char* names[] = {"size-value-simple", "size-value-range", "size-value-tolerance"};
  for (int kind = 0; kind < 3; ++kind) {
    TfrmDSVEditor form(std::make_unique<DSVEditorLogic>(catalogue::ProgramContext(), diameter,
                                                        diameter->Get_definedSizeDef()));
    form.LoadValue();
    form.LoadUnits();
    form.show();
    // Kind 0 is shot as the form opens. The other two are chosen with a simulated mouse click, so
    // the form goes through the same switch as for a user.
    if (kind > 0) QTest::mouseClick(form.kindButton(kind), Qt::LeftButton);
    // A tolerance needs its two deviations as well. For 20 with 0,4 and -0,5 the size runs from
    // 19,5 to 20,4.
    if (kind == 2) {
      form.edit("edHigh")->setText(QStringLiteral("0,4"));
      form.edit("edLow")->setText(QStringLiteral("-0,5"));
    }
    shots.shoot(form, QString::fromLatin1(names[kind]));
  }
  // An unreadable number: the error mark, OK and the kind switch off.
  TfrmDSVEditor form(std::make_unique<DSVEditorLogic>(catalogue::ProgramContext(), diameter,
                                                      diameter->Get_definedSizeDef()));
  form.LoadValue();
  form.LoadUnits();
  form.show();
  // The loaded number is cleared first, or the new characters would be added to it.
  form.edit("edNumberS")->clear();
  // Typed key by key, because QLineEdit sends textEdited() for typing and not for setText(). The
  // doubled comma is what makes the number unreadable.
  QTest::keyClicks(form.edit("edNumberS"), QStringLiteral("20,,5"));
  shots.shoot(form, QStringLiteral("size-value-error"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Made after the QApplication, which takes Qt's own options out of argc and argv, so only the
  // program's arguments are left to read.
  testkit::ScreenShots shots(argc, argv);
  // The icons are set up before any window exists, as the sets below create their windows straight
  // away.
  uikit::UseIconTheme();
  shootEditors(shots);
  shootMaterial(shots);
  shootUnitPickers(shots);
  shootSortamentEx(shots);
  shootClassification(shots);
  shootSortament(shots);
  shootSortamentExAll(shots);
  shootDocuments(shots);
  // The number of failures is the exit code, so 0 tells the calling script that the run succeeded.
  return shots.failures();
}
