// Screenshots of this library's windows on copies of the sample catalogue
// (scripts/screenshots properties): the definition editor for each type
// (the measured number with its entity tree over a private Orvando, the
// enumeration with its values and filter bar), the string input, the two
// managers and the two values windows, the filter window with its marks
// 0, 1 and 2 and the filter name dialog refusing the reserved name; the
// value editor with each of its panels (a measured tolerance and range in
// their units, an enumeration, a text, yes/no, the information mode and a
// number that is not one) and the source of an inherited value.
#include <limits>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "catalogue/UndoManager.h"
#include "catalogue/testing/ScreenCatalogue.h"
#include "core/BORegistry.h"
#include "editors/units/MeasurementCombo.h"
#include "model/MaterialClasses_classes.h"
#include "platform/testkit/ScreenShots.h"
#include "platform/ui/Commands.h"
#include "platform/ui/IconTable.h"
#include "properties/definition/PropDefEditor.h"
#include "properties/enums/EnumsPanel.h"
#include "properties/enums/StrInput.h"
#include "properties/filters/FilterEditor.h"
#include "properties/filters/PropDefFilterWindow.h"
#include "properties/managers/TreeManager.h"
#include "properties/values/PropValueEditor.h"
#include "properties/values/ValuesWindow.h"

using namespace properties;

namespace {

// Creates a definition with its enumeration items, each tied to it from the item's side. The types
// used below are 0 for a number, 1 for an enumeration, 2 for a text and 3 for yes/no. Nothing is
// saved here; that is left to the caller.
TPropDef* definition(bo::ObjectSystem& s, TPropDefGroup* group, const QString& name, int type, int status,
                     const QStringList& items = {}) {
  auto* def = s.create<TPropDef>();
  def->Set_Name(name);
  // The code is the first 12 characters in capitals: "Состояние поставки" becomes "СОСТОЯНИЕ ПО".
  // Names that agree in their first 12 characters would get equal codes.
  def->Set_Code(name.left(12).toUpper());
  def->Set_PropType(type);
  def->Set_Status(status);
  def->Set_partOf(group);
  for (const QString& text : items) {
    auto* item = s.create<TPropDefEnumItem>();
    item->Set_ItemValue(text);
    item->Set_propDef(def);
  }
  return def;
}

// The mode goes straight to the editor's logic; the shots use 0 for adding, 1 for changing and 2
// for information.
void shootEditor(testkit::ScreenShots& shots, TPropDef* def, int mode, const QString& name) {
  // Opened before the editor is built, so that filling it already runs inside the transaction.
  catalogue::BeginTransaction();
  TfrmPropDefEditor editor(std::make_unique<PropDefEditorLogic>(mode, def, catalogue::ProgramContext()));
  editor.fill();
  shots.shoot(editor, name);
  editor.reject();
}

void shootEditors(testkit::ScreenShots& shots) {
  // Local to the function, as in the other shoot functions, so definitions made here have to be
  // created again where another function needs them.
  screens::ScreenCatalogue catalogue({.units = true});
  // A catalogue that does not open is recorded as a failure and ends only this group of shots;
  // main goes on with the next.
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  bo::ObjectSystem& s = catalogue.system();
  // This group and the definition below are found by name and code, so the sample catalogue must
  // keep both unchanged.
  auto* group = screens::first<TPropDefGroup>(
      QStringLiteral("PropDefGroup.allInstances->select(name='Механические свойства')"));
  auto* strength = screens::first<TPropDef>(QStringLiteral("PropDef.allInstances->select(code='SIGMA_B')"));
  strength->Set_Description("Наибольшее напряжение, которое выдерживает образец до разрушения.");
  shootEditor(shots, strength, 1, QStringLiteral("propdef-number-measured"));
  shootEditor(shots, strength, 2, QStringLiteral("propdef-number-information"));
  TPropDef* supply = definition(s, group, QStringLiteral("Состояние поставки"), 1, 1,
                                {QStringLiteral("Горячекатаное"), QStringLiteral("Калиброванное"),
                                 QStringLiteral("Отожжённое"), QStringLiteral("Термообработанное")});
  shootEditor(shots, supply, 1, QStringLiteral("propdef-enumeration"));
  shootEditor(shots, definition(s, group, QStringLiteral("Класс прочности"), 1, 3, {"К38", "К42", "К52"}), 1,
              QStringLiteral("propdef-designation"));
  shootEditor(shots, definition(s, group, QStringLiteral("Примечание"), 2, 1), 1,
              QStringLiteral("propdef-text"));
  shootEditor(shots, definition(s, group, QStringLiteral("Свариваемость"), 3, 1), 1,
              QStringLiteral("propdef-boolean"));
  shootEditor(shots, definition(s, group, QStringLiteral("Новое свойство"), 0, 1), 0,
              QStringLiteral("propdef-number-add"));

  // The enumeration panel alone with its filter bar shown, and the input.
  auto* host = new QWidget;
  host->setObjectName(QStringLiteral("pnHost"));
  TfrmEnums* enums = CreateEnumsPanel(11, true, host, true, {}, {});
  // The list is set before an item is made current, because that item has to be found in it.
  enums->SetItemList(supply, QStringLiteral("items"));
  enums->ActionShowFilter->setChecked(true);
  // Index 1 is the second of the four items created above; the count check keeps at(1) within
  // range.
  enums->MakeCurrent(supply->Get_items().count() > 1 ? static_cast<TOrderedItem*>(supply->Get_items().at(1))
                                                     : nullptr);
  shots.shoot(*host, QStringLiteral("enums-panel-filter"), QSize(360, 300));
  delete host;
  TfrmStrInput input(true, QStringLiteral("Нормализованное"), ItemValueLength(), {});
  shots.shoot(input, QStringLiteral("string-input"));
}

void shootManagersAndValues(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  bo::ObjectSystem& s = catalogue.system();
  auto* hardness = screens::first<TPropDef>(QStringLiteral("PropDef.allInstances->select(code='HB')"));
  // Contexts are created and saved before the values, which refer to them by object ID.
  auto* contexts = s.create<TContextGroup>();
  contexts->Set_Name("Состояние материала");
  TContext* annealed = nullptr;
  for (const char* name : {"Закалённое", "Нормализованное", "Отожжённое"}) {
    auto* c = s.create<TContext>();
    c->Set_Name(QString::fromUtf8(name));
    c->Set_partOf(contexts);
    // Overwritten on each pass, so after the loop it holds the last context, "Отожжённое".
    annealed = c;
  }
  catalogue::SaveChanges();
  catalogue::TPropValueRec rec;
  rec.ValueKind = 1;
  rec.Factor = 1.0;
  int n = 0;
  TPropValue* first = nullptr;
  for (bo::BusinessObject* o :
       screens::first<TMaterialGroup>(
           QStringLiteral("MaterialGroup.allInstances->select(name='Стали углеродистые качественные "
                          "конструкционные')"))
           ->Get_allMembers())
    if (auto* m = dynamic_cast<TMaterial*>(o)) {
      // The counter rises here, before the next statement tests it. The first material gets 140
      // and, with n now 1, the context; the second gets 155 with n at 2 and no context; the third
      // gets 170 with the context again. Members that are not materials do not advance it.
      rec.Nominal = 140 + 15 * n++;
      TPropValue* v =
          catalogue::SetPropertyValue(m, hardness, n % 2 ? annealed->Get_ObjectID() : QString(), rec);
      // Kept so that one value can have its numbers blanked after the save.
      if (!first) first = v;
    }
  // Saved before the NaNs are set below; this function does not save again, so they exist only in
  // memory.
  catalogue::SaveChanges();
  // A value whose numbers were stored as NULL, as the session that stored them holds it: a mark with a tip.
  if (first)
    for (auto set : {&TPropValue::Set_BU_Origin, &TPropValue::Set_BU_Min, &TPropValue::Set_BU_Max})
      (first->*set)(std::numeric_limits<double>::quiet_NaN());

  // One window class serves both managers and the picker: the logic object and the texts passed in
  // make the difference. The empty callback means no caller is told of a choice.
  TfrmTreeManager propDefs(
      std::make_unique<PropDefManagerLogic>(catalogue.session(), 11, hardness, ManagerCallback{}),
      PropDefManagerTexts());
  shots.shoot(propDefs, QStringLiteral("propdef-manager"), QSize(440, 520));
  propDefs.reject();
  // Same logic and texts as the manager before it; only the operations number differs.
  TfrmTreeManager picker(
      std::make_unique<PropDefManagerLogic>(catalogue.session(), 16, hardness, ManagerCallback{}),
      PropDefManagerTexts());
  shots.shoot(picker, QStringLiteral("propdef-picker"), QSize(440, 520));
  picker.reject();
  TfrmTreeManager contextManager(
      std::make_unique<ContextManagerLogic>(catalogue.session(), 11, annealed, ManagerCallback{}),
      ContextManagerTexts());
  shots.shoot(contextManager, QStringLiteral("context-manager"), QSize(440, 420));
  contextManager.reject();

  TfrmPropDefProperties values(true, hardness, false);
  // A row is selected before the shot so that the picture shows the grid with a selection.
  values.grid()->selectRow(0);
  shots.shoot(values, QStringLiteral("propdef-values"), QSize(760, 420));
  values.reject();
  TfrmContextProperties contextValues(true, annealed);
  contextValues.grid()->selectRow(0);
  shots.shoot(contextValues, QStringLiteral("context-values"), QSize(760, 360));
  contextValues.reject();
}

void shootFilters(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue;
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  // The groups created below live only inside this transaction, which is rolled back at the end of
  // the function.
  catalogue::BeginTransaction();
  bo::ObjectSystem& s = catalogue.system();
  auto* mechanical = screens::first<TPropDefGroup>(
      QStringLiteral("PropDefGroup.allInstances->select(name='Механические свойства')"));
  TPropDefGroup* strength = nullptr;
  for (const char* name : {"Прочность", "Твёрдость"}) {
    auto* g = s.create<TPropDefGroup>();
    g->Set_Name(QString::fromUtf8(name));
    g->Set_partOf(mechanical);
    // Keeps the first group only; the second stays out of the filter.
    if (!strength) strength = g;
  }
  // Built after the new groups exist, so that GroupsOf() can include them.
  TPropDefFilters filters(core::GetConfigRegistry(), GroupsOf(s));
  // Lists one of the two new groups, so their common parent has one listed and one unlisted child
  // when this filter is chosen.
  filters.Add(QStringLiteral("Прочность"))->AddList({strength->Get_ObjectID()});
  filters.Add(QStringLiteral("Все механические"));
  TfrmPropDefFilter window(catalogue.session(), filters);
  window.show();
  // Expanded so that the new groups below their parent are visible in the picture.
  window.tree()->expandAll();
  window.names()->setCurrentText(QStringLiteral("Прочность"));
  shots.shoot(window, QStringLiteral("propdef-filter"), QSize(420, 420));
  // Closed before the rollback takes away the groups its tree displays.
  window.close();
  TfrmFilterEditor name(0, QStringLiteral("все свойства"));
  shots.shoot(name, QStringLiteral("filter-name-reserved"));
  catalogue::GetUndoManager()->RollbackTransaction();
}

// The empty string means no context. By the shots below, ValueKind is 1 for a single number, 2 for
// a range, 3 for a tolerance, 4 for a text, 5 for an enumeration item and 6 for yes/no.
TPropValue* valueOf(TPropHavingObject* owner, TPropDef* def, const catalogue::TPropValueRec& rec) {
  return catalogue::SetPropertyValue(owner, def, QString(), rec);
}

void shootValueEditor(testkit::ScreenShots& shots, TPropValue* value, int mode, const QString& name,
                      const std::function<void(TfrmPropValueEditor&)>& adjust = {}) {
  TfrmPropValueEditor editor(catalogue::ProgramContext());
  editor.start(std::make_unique<PropValueEditorLogic>(mode, value, nullptr));
  // Runs after start() has loaded the value and before the picture, so a shot can imitate typing
  // or choosing a unit. It is optional, hence the test.
  if (adjust) adjust(editor);
  shots.shoot(editor, name, QSize(400, 310));
  editor.reject();
}

void shootValueEditors(testkit::ScreenShots& shots) {
  screens::ScreenCatalogue catalogue({.units = true, .firstRun = true});
  if (!catalogue.opened()) return shots.fail(QStringLiteral("the catalogue did not open"));
  uikit::SetEditingMode(true);
  // Encloses all definitions and values made here; the rollback at the end discards them.
  catalogue::BeginTransaction();
  bo::ObjectSystem& s = catalogue.system();
  auto* steel = screens::first<TMaterial>(QStringLiteral("Material.allInstances->select(name='Сталь 45')"));
  auto* group = screens::first<TPropDefGroup>(
      QStringLiteral("PropDefGroup.allInstances->select(name='Механические свойства')"));
  auto* strength = screens::first<TPropDef>(QStringLiteral("PropDef.allInstances->select(code='SIGMA_B')"));
  auto* yield = screens::first<TPropDef>(QStringLiteral("PropDef.allInstances->select(code='SIGMA_T')"));
  catalogue::TPropValueRec rec;
  rec.ValueKind = 3;
  // The bounds must agree with the deviations: 600 - 10 = 590 and 600 + 20 = 620.
  rec.Nominal = 600;
  rec.RangeMin = 590;
  rec.RangeMax = 620;
  rec.DeviationUp = 20;
  rec.DeviationDown = -10;
  TPropValue* tolerance = valueOf(steel, strength, rec);
  // Reset before each reuse, so that no field of the previous kind carries over.
  rec = {};
  rec.ValueKind = 2;
  // For the range the lower bound doubles as the nominal, and the upper deviation is the width:
  // 360 - 335 = 25.
  rec.Nominal = rec.RangeMin = 335;
  rec.RangeMax = 360;
  rec.DeviationUp = 25;
  TPropValue* range = valueOf(steel, yield, rec);
  shootValueEditor(shots, tolerance, 1, QStringLiteral("value-editor-tolerance"));
  shootValueEditor(shots, range, 1, QStringLiteral("value-editor-range"));
  shootValueEditor(shots, tolerance, 2, QStringLiteral("value-editor-information"));
  shootValueEditor(shots, range, 1, QStringLiteral("value-editor-not-a-number"), [](TfrmPropValueEditor& e) {
    // The middle character is the Cyrillic letter "б", not the digit 6, so the text does not parse
    // as a number.
    e.edMax->setText(QStringLiteral("3б0"));
    // setText() does not emit textEdited, which Qt reserves for typing by the user, so the signal
    // is sent by hand to make the editor react.
    emit e.edMax->textEdited(e.edMax->text());
  });
  // "1e305" МПа has no value in Па: refused with the mark, OK disabled.
  shootValueEditor(shots, range, 1, QStringLiteral("value-editor-no-basic-value"),
                   [](TfrmPropValueEditor& e) {
                     // 1e305 fits a double, but times 1e6 it is 1e311, beyond the largest double
                     // of about 1.8e308.
                     e.edMax->setText(QStringLiteral("1e305"));
                     emit e.edMax->textEdited(e.edMax->text());
                   });
  // 1e304 m has no value in micrometres: the unit chosen is refused with the mark.
  auto* probe = s.create<TPropDef>();
  probe->Set_Name(QStringLiteral("Диаметр образца"));
  probe->Set_Code(QStringLiteral("D_PROBE"));
  probe->Set_PropType(0);
  probe->Set_partOf(group);
  auto* diameter = s.create<TMEntityReference>();
  // The object ID identifies the measured entity; PropertiesPanelLogic::entityOf() reads the same
  // field.
  diameter->Set_ObjectID(QStringLiteral("V530A359B91EE47608A0C4FDCEDBBFE23"));
  probe->Set_mEntityReference(diameter);
  rec = {};
  rec.ValueKind = 1;
  rec.Factor = 1.0;
  // Large enough to overflow only on conversion: 1e304 is a valid double, 1e304 * 1e6 = 1e310 is
  // not.
  rec.Nominal = rec.RangeMin = rec.RangeMax = 1e304;
  shootValueEditor(shots, valueOf(steel, probe, rec), 1, QStringLiteral("value-editor-unit-refused"),
                   [](TfrmPropValueEditor& e) {
                     // The entity's unit list must contain this text, since findText() gives -1
                     // when it is absent.
                     const int micrometres = e.MUCB->findText(QStringLiteral("мкм"));
                     e.MUCB->setCurrentIndex(micrometres);
                     // setCurrentIndex() does not emit activated, which signals a choice by the
                     // user, so it is sent by hand.
                     emit e.MUCB->activated(micrometres);
                   });
  TPropDef* supply = definition(s, group, QStringLiteral("Состояние поставки"), 1, 1,
                                {QStringLiteral("Горячекатаное"), QStringLiteral("Калиброванное"),
                                 QStringLiteral("Отожжённое"), QStringLiteral("Термообработанное")});
  rec = {};
  rec.ValueKind = 5;
  // Index 2 is the third of the four items. The list hands out a more general type, hence the
  // cast.
  rec.EnumItem = dynamic_cast<TPropDefEnumItem*>(supply->Get_items().at(2));
  shootValueEditor(shots, valueOf(steel, supply, rec), 1, QStringLiteral("value-editor-enumeration"));
  rec = {};
  rec.ValueKind = 4;
  rec.ValueText = QStringLiteral("Поставляется в прутках длиной 6 м");
  shootValueEditor(shots, valueOf(steel, definition(s, group, QStringLiteral("Примечание"), 2, 1), rec), 1,
                   QStringLiteral("value-editor-text"));
  rec = {};
  rec.ValueKind = 6;
  // A yes/no value travels as a number, here 1 in the nominal and in both bounds.
  rec.Nominal = rec.RangeMin = rec.RangeMax = 1;
  shootValueEditor(shots, valueOf(steel, definition(s, group, QStringLiteral("Свариваемость"), 3, 1), rec), 1,
                   QStringLiteral("value-editor-boolean"));
  // The window takes the owner of a value, so the material's parent is enough and no inherited
  // value has to be created.
  TfrmInhInfo info(steel->Get_partOf());
  shots.shoot(info, QStringLiteral("inherited-source"));
  catalogue::GetUndoManager()->RollbackTransaction();
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before any widget. It also removes the options Qt recognises from argc and argv, so
  // the screenshot helper sees only the rest.
  QApplication app(argc, argv);
  testkit::ScreenShots shots(argc, argv);
  uikit::UseIconTheme();
  shootEditors(shots);
  shootManagersAndValues(shots);
  shootFilters(shots);
  shootValueEditors(shots);
  // The number of failures becomes the exit code, so a run in which everything was shot ends with
  // 0.
  return shots.failures();
}
