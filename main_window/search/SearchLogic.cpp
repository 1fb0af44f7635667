/*
 * Turns the state of the search controls into a set of conditions, runs that set against the
 * catalogue and keeps the objects found. Choices made by the user land in `controls` and pick the
 * value panel. The panel then decides which fields make a condition complete and which are copied
 * into or out of it. The change mode lends one stored condition to the controls, and while it
 * lasts no condition can be added. A run adds a pending typed condition, builds the filter, reads
 * the candidates and filters them by visibility, in that order. The command states are computed
 * afresh from this shared state on each call, so nothing has to be kept in step with them.
 */
#include "main_window/search/SearchLogic.h"

#include <QFileInfo>
#include <optional>

#include "catalogue/SavedObject.h"
#include "catalogue/SearchStream.h"
#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "core/Messages.h"
#include "core/UnitConversion.h"
#include "core/ValueTexts.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace mainwindow {

using namespace catalogue;

namespace {

// These kinds share the text panel and need no property or size to be chosen first.
bool isTextKind(int kind) {
  return kind == ckName || kind == ckDescription || kind == ckCode || kind == ckDesignation;
}

}  // namespace

// Only the address of the context is kept, so the context must outlive this object or be replaced
// through setWindowContext first.
SearchLogic::SearchLogic(const catalogue::WindowContext& windowContext) : windowContext_(&windowContext) {}

// --- rules ---

SearchCommandStates SearchLogic::states() const {
  // The order matters below: several states are built from states set earlier in the same call,
  // such as restrictAreaEnabled from inFoundChecked and addButtonEnabled from addEnabled.
  SearchCommandStates s;
  const bool idle = !running_;
  const bool normal = !changeMode_ && idle;
  // Counts the stored conditions; a condition still being typed does not enable the delete, clear
  // or change commands.
  const bool any = search_.Count() > 0;
  s.searchByEnabled = controls.resultKind >= 0 && !changeMode_ && idle;
  s.addEnabled = normal && controlsComplete();
  s.addCaption = changeMode_ ? kChangeConditionCaption : kAddConditionCaption;
  s.deleteEnabled = s.clearEnabled = normal && any;
  s.saveEnabled = s.loadEnabled = s.findEnabled = normal;
  s.areaEnabled = normal && controls.restrictArea;
  s.changeModeEnabled = any && idle;
  s.changeModeChecked = changeMode_;
  s.cancelChangeEnabled = changeMode_ && idle;
  s.conditionListEnabled = !changeMode_ && idle;
  s.propertyBrowseEnabled = !changeMode_ && idle;
  // The kind of result is frozen once the set holds a condition, because the stored conditions
  // were made for that kind. The set has to be emptied before another kind can be chosen.
  s.resultKindEnabled = normal && !any && !controls.inFound;
  s.inFoundEnabled = searched_ && !found_.empty() && !changeMode_ && idle;
  // Null when no row is current; the cast below then gives null too, and the commands on a found
  // object go dead.
  bo::BusinessObject* current = currentObject();
  s.designationVisible = dynamic_cast<TSortamentEx*>(current) != nullptr;
  s.favouritesEnabled = s.showEnabled = current != nullptr && idle;
  s.stopEnabled = running_;
  // In the change mode the same button writes the edited condition back, so it stays live there
  // although addEnabled is false.
  s.addButtonEnabled = changeMode_ || s.addEnabled;
  s.changeEnabled = changeMode_;
  s.areaButtonEnabled = s.areaEnabled && !controls.inFound;
  s.inFoundChecked = controls.inFound && (s.inFoundEnabled || changeMode_);
  s.restrictAreaEnabled = !s.inFoundChecked && idle && !changeMode_;
  s.designationEnabled = s.designationVisible && idle;
  return s;
}

// Moves are clamped to the grid: with 5 rows, next from row 4 stays at 4 and prior from row 0
// stays at 0. With no current row (-1), both prior and next lead to row 0. Any command other than
// 0, 1 or 2 goes to the last row.
int NavigatedRow(int command, int now, int rows) {
  if (rows == 0) return -1;
  return command == 0   ? 0
         : command == 1 ? qMax(0, now - 1)
         : command == 2 ? qMin(rows - 1, now + 1)
                        : rows - 1;
}

// The leaf is tested first, so that its designation wins over a plain name. A null object or one
// of neither type gives an empty text.
QString FoundObjectName(bo::BusinessObject* o) {
  if (auto* leaf = dynamic_cast<TClassificationLeaf*>(o)) return leaf->Get_Designation();
  if (auto* named = dynamic_cast<TNameAbleObject*>(o)) return named->Get_Name();
  return {};
}

QString FoundObjectDescription(bo::BusinessObject* o) {
  if (auto* named = dynamic_cast<TNameAbleObject*>(o)) return QString::fromUtf8(named->Get_Description());
  return {};
}

QString SearchLogic::propertyText() const {
  return controls.propDef           ? controls.propDef->Get_Name()
         : controls.externalPropDef ? controls.externalPropDef->Get_Name()
                                    : QString();
}

bool SearchLogic::numberValid() const {
  double number = 0;
  return core::TextToFloat(controls.numberText, number);
}

bool SearchLogic::sizeValid() const {
  double number = 0;
  return core::TextToFloat(controls.sizeText, number);
}

// The index is checked against the list because it may be -1 or the list may still be empty.
bool SearchLogic::sizeUnitEnabled() const {
  const int i = controls.sizeIndex;
  return i >= 0 && i < int(controls.sizes.size()) && controls.sizes[size_t(i)].hasEntity;
}

void SearchLogic::chooseSearchBy(int kind) {
  chooseConditionKind(kind);
  if (controls.conditionKind == ckProperty) controls.propDef = nullptr;
}

void SearchLogic::setRestrictArea(bool on) {
  controls.restrictArea = on;
  // Only the document class is dropped; the context object is passed back unchanged, so ticking
  // the box again finds the same node.
  if (!on && controls.searchedKind == skDocuments) setContext(context(), -1);
}

// Builds the reference from the object itself, then for a sortament instance replaces the kind and
// the path by those of the searched tree. The instance keeps its plain reference when its material
// or sortament is missing or the searched kind is outside 0 to 2.
QString SearchLogic::referenceOf(bo::BusinessObject* object) const {
  if (!object) return {};
  catalogue::TSavedObject ref(object);
  ref.Kind = ReferenceKindOf(object);
  if (auto* instance = dynamic_cast<TSortamentEx*>(object)) {
    TSortamentMaterial* link = instance->Get_sortamentMaterial();
    TMaterial* material = link ? link->Get_material() : nullptr;
    TSortament* sortament = link ? link->Get_sortament() : nullptr;
    const int searched = controls.searchedKind;
    if (material && sortament && searched >= 0 && searched <= 2) {
      ref.Kind = searched;
      // The path runs from the tree's own object down to the instance. Kind 0 starts at the
      // material, kind 1 at the processing and kind 2 at the shape; the last two pass through the
      // sortament and then the material.
      if (searched == 0)
        ref.Objects = {material, sortament, instance};
      else if (searched == 1)
        ref.Objects = {sortament->Get_processing(), sortament, material, instance};
      else
        ref.Objects = {sortament->Get_shape(), sortament, material, instance};
    }
  }
  return ref.GetReference();
}

SearchPanel SearchLogic::panel() const { return panel_; }

// Callers that must refuse a bad number look at `ok`, not at the value returned.
double SearchLogic::numberOf(const QString& text, bool* ok) const {
  double value = 0;
  *ok = core::TextToFloat(text, value);
  return value;
}

// Decides whether the controls can become a condition; both the add command and run() rely on it.
// An empty text is accepted, while a number has to parse and an enumeration needs a chosen item.
bool SearchLogic::controlsComplete() const {
  bool ok = false;
  switch (controls.conditionKind) {
    case ckProperty: {
      // A search in the classification takes its property from the external definitions, so only
      // the pointer of the matching sort is required here.
      const bool external = controls.resultKind == srClassification;
      if (external ? !controls.externalPropDef : !controls.propDef) return false;
      switch (panel_) {
        case SearchPanel::Enumeration:
          return controls.enumIndex >= 0;
        case SearchPanel::Numeric:
          numberOf(controls.numberText, &ok);
          return ok;
        case SearchPanel::Text:
        case SearchPanel::Boolean:
          return true;
        default:
          return false;
      }
    }
    case ckName:
    case ckDescription:
    case ckCode:
    case ckDesignation:
      return true;
    case ckDefinedSize: {
      if (controls.sizeIndex < 0 || controls.sizeIndex >= int(controls.sizes.size())) return false;
      // A size of a measured entity means nothing without a unit, while a size with no entity is
      // complete with the number alone.
      if (controls.sizes[size_t(controls.sizeIndex)].hasEntity && controls.sizeUnit.isNull()) return false;
      numberOf(controls.sizeText, &ok);
      return ok && controls.sizeOperator >= 0;
    }
    default:
      return false;
  }
}

QStringList SearchLogic::conditionTexts() const {
  QStringList texts;
  for (int i = 0; i < search_.Count(); ++i) texts << search_.GetItem(i)->GetDisplayText();
  return texts;
}

void SearchLogic::controlsToSearch() {
  // Has to run before the set is searched or saved, since both read these values from search_ and
  // not from the controls.
  search_.ResultKind = controls.resultKind;
  search_.SearchedKind = controls.searchedKind;
  search_.Context = context_;
  search_.DocumentClass = documentClass_;
  search_.RestrictArea = controls.restrictArea;
}

// --- choices ---

void SearchLogic::hidePanels() {
  // Changes only what is shown; the values typed in the panels stay in `controls`.
  panel_ = SearchPanel::None;
  propertyLine_ = false;
}

void SearchLogic::chooseResultKind(int kind) {
  // Results of another kind answer no search of this one.
  if (kind != controls.resultKind) {
    found_.clear();
    current_ = -1;
    searched_ = false;
  }
  // The steps below run even when the kind is the same, so choosing it again still clears the
  // chosen condition kind and the search in the found.
  controls.resultKind = kind;
  controls.inFound = false;
  controls.conditionKind = -1;
  hidePanels();
  controlsToSearch();
}

void SearchLogic::chooseConditionKind(int kind) {
  // The kind of a condition being edited is fixed; only its value may change.
  if (changeMode_) return;
  controls.conditionKind = kind;
  // A property gets no panel yet, because the panel depends on the type of the definition picked
  // afterwards.
  panel_ = kind == ckDefinedSize ? SearchPanel::Size
           : isTextKind(kind)    ? SearchPanel::Text
                                 : SearchPanel::None;
  propertyLine_ = kind == ckProperty;
  if (kind == ckProperty) {
    controls.propDef = nullptr;
    controls.externalPropDef = nullptr;
  }
}

// Picks the panel from the property type and prepares its list or units. A null definition is
// stored but leaves the panel as it was.
void SearchLogic::choosePropDef(TPropDef* def) {
  controls.propDef = def;
  if (!def) return;
  switch (def->Get_PropType()) {
    case 1: {
      panel_ = SearchPanel::Enumeration;
      controls.enumItems.clear();
      bo::ocl::Element items = bo::ocl::evaluate(def->system(), def, u"items->orderby(itemValue)");
      for (bo::BusinessObject* o : items.objects)
        controls.enumItems << static_cast<TOrderedItem*>(o)->Get_ItemValue();
      // The first item is preselected, so a non-empty enumeration is complete at once; an empty
      // one stays at -1 and cannot be added.
      controls.enumIndex = controls.enumItems.isEmpty() ? -1 : 0;
      break;
    }
    case 2:
      panel_ = SearchPanel::Text;
      break;
    case 3:
      panel_ = SearchPanel::Boolean;
      break;
    default: {
      panel_ = SearchPanel::Numeric;
      controls.partialEnabled = true;
      // The current unit: the one bound to the entity, else its basic one.
      TClientPropValuePresentation* presentation = windowContext_->units();
      fillUnits(presentation ? presentation->GetUnitID(def->Get_ObjectID()) : QString());
      break;
    }
  }
}

// The type numbers differ from those of choosePropDef: here 0 is numeric and unknown types fall to
// text, whereas there unknown types fall to numeric. The two switches cannot be merged as they
// stand.
void SearchLogic::chooseExternalPropDef(TExternalPropDef* def) {
  controls.externalPropDef = def;
  if (!def) return;
  // A partial range is offered only for the catalogue's own definitions, so a tick left from one
  // of them is removed.
  controls.partial = false;
  controls.partialEnabled = false;
  switch (def->Get_PropType()) {
    case 0:
      panel_ = SearchPanel::Numeric;
      // The unit comes from the definition itself here, not from the units bound to entities.
      fillUnits(def->Get_MUnitOriginal());
      break;
    case 1: {
      panel_ = SearchPanel::Enumeration;
      controls.enumItems.clear();
      const bo::ocl::Element values = bo::ocl::evaluate(def->system(), def, u"externalEnum");
      for (bo::BusinessObject* o : values.objects)
        controls.enumItems << static_cast<TExternalEnum*>(o)->Get_Value();
      controls.enumIndex = controls.enumItems.isEmpty() ? -1 : 0;
      break;
    }
    case 3:
      panel_ = SearchPanel::Boolean;
      break;
    default:
      panel_ = SearchPanel::Text;
      break;
  }
}

namespace {

// Every unit of the nature of `current` in the server's order, the index of
// `current` among them (-1 when it is none of them).
int UnitsOfNature(const orvando::IMUnit& current, std::vector<SearchUnit>& units) {
  // Cleared before the early return, so that a missing unit leaves an empty list and not the units
  // of the former choice.
  units.clear();
  if (current.isNull() || current.ID().isEmpty()) return -1;
  const QString currentID = current.ID();
  const orvando::IMNature nature = current.MNature();
  const QString basicID = nature.BasicUnit().ID();
  const orvando::IMUnitCol all = nature.MUnitCol();
  int index = -1;
  for (int i = 0; i < all.Count(); ++i) {
    const orvando::IMUnit unit = all.Item(i);
    units.push_back({unit, unit.ID() == basicID});
    // Units are matched by their IDs, since the objects returned by the server calls are separate
    // handles.
    if (unit.ID() == currentID) index = i;
  }
  return index;
}

// A number typed in unit `from` written anew in unit `to`; the text as it
// was when it reads as no number.
QString ConvertTypedNumber(const QString& text, double number, bool ok, const orvando::IMUnit& from,
                           const orvando::IMUnit& to) {
  if (!ok) return text;
  // The conversion goes through the basic unit in two steps: direction 0 leads from the old unit
  // to the basic one, direction 1 from there to the new unit. With the metre as basic unit, 5
  // typed in centimetres becomes 0.05 and then 50 in millimetres.
  const double basic = core::ConvertByUnitData(0, from.FromBasicFormula(), from.ToBasicFormula(),
                                               from.FromBasicFactor(), number)
                           .orNaN();
  const double converted =
      core::ConvertByUnitData(1, to.FromBasicFormula(), to.ToBasicFormula(), to.FromBasicFactor(), basic)
          .orNaN();
  return core::FormatNumber(',', 1000000, converted);
}

}  // namespace

void SearchLogic::fillUnits(const QString& currentID) {
  controls.unitIndex = UnitsOfNature(ServerUnit(currentID), controls.units);
}

void SearchLogic::fillSizeUnits(const orvando::IMUnit& current) {
  controls.sizeUnitIndex = UnitsOfNature(current, controls.sizeUnits);
}

void SearchLogic::chooseUnit(int index) {
  if (index < 0 || index >= int(controls.units.size())) return;
  // The text is rewritten only on a real change of unit. Choosing the same unit again leaves it
  // exactly as typed, and with no former unit there is nothing to convert from.
  if (controls.unitIndex >= 0 && controls.unitIndex != index) {
    bool ok = false;
    const double number = numberOf(controls.numberText, &ok);
    controls.numberText =
        ConvertTypedNumber(controls.numberText, number, ok, controls.units[size_t(controls.unitIndex)].unit,
                           controls.units[size_t(index)].unit);
  }
  // Set last, because the conversion above still needs the old index.
  controls.unitIndex = index;
}

void SearchLogic::chooseSize(int index) {
  // The former unit is dropped before the index is checked, so neither an invalid index nor a size
  // without an entity can inherit it. The typed number is kept as it is.
  controls.sizeIndex = index;
  controls.sizeUnit = orvando::IMUnit();
  controls.sizeUnits.clear();
  controls.sizeUnitIndex = -1;
  if (index < 0 || index >= int(controls.sizes.size())) return;
  const DefinedSizeItem& item = controls.sizes[size_t(index)];
  if (!item.hasEntity) return;
  controls.sizeUnit = ServerUnit(item.unitID);
  fillSizeUnits(controls.sizeUnit);
}

void SearchLogic::chooseSizeUnit(int index) {
  if (index < 0 || index >= int(controls.sizeUnits.size())) return;
  if (controls.sizeUnitIndex >= 0 && controls.sizeUnitIndex != index) {
    bool ok = false;
    const double number = numberOf(controls.sizeText, &ok);
    controls.sizeText = ConvertTypedNumber(controls.sizeText, number, ok,
                                           controls.sizeUnits[size_t(controls.sizeUnitIndex)].unit,
                                           controls.sizeUnits[size_t(index)].unit);
  }
  controls.sizeUnitIndex = index;
  // The unit is kept beside the index because controlsToCondition and controlsComplete read
  // sizeUnit and not the list.
  controls.sizeUnit = controls.sizeUnits[size_t(index)].unit;
}

// Rebuilds the list in two passes: definitions are grouped by name, then one item is made for each
// entity of a name. With a persistence mapper the query goes through it, otherwise the expression
// is evaluated in the object system.
void SearchLogic::fillDefinedSizes(bo::ObjectSystem& system) {
  controls.sizes.clear();
  auto* mapper = bo::PersistenceMapper::of(system);
  const QString text = "DefinedSizeDef.allInstances->orderby(name)";
  const bo::ocl::Element defs =
      mapper ? bo::evaluateQuery(*mapper, text) : bo::ocl::evaluate(system, nullptr, text);
  // Grouped by name in order of first appearance, each with its distinct
  // measured entities.
  QStringList names;
  std::vector<QStringList> entities;
  for (bo::BusinessObject* o : defs.objects) {
    auto* def = static_cast<TDefinedSizeDef*>(o);
    TMEntityReference* ref = def->Get_mEntityReference();
    // A definition without an entity reference counts as one with an empty ID, which later yields
    // the dimensionless item.
    const QString entity = ref ? ref->Get_ObjectID() : QString();
    qsizetype at = names.indexOf(def->Get_Name());
    if (at < 0) {
      names << def->Get_Name();
      entities.push_back({});
      at = names.size() - 1;
    }
    // Definitions repeating both name and entity collapse into one. For example D with entity A, D
    // with B, D with none and D with A again give three items: "D", "D" with B's name in brackets,
    // and "D (б/р)".
    if (!entities[size_t(at)].contains(entity)) entities[size_t(at)] << entity;
  }
  TClientPropValuePresentation* presentation = windowContext_->units();
  const orvando::IOrvando* server = presentation ? presentation->Server() : nullptr;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QStringList& ids = entities[size_t(i)];
    for (qsizetype k = 0; k < ids.size(); ++k) {
      DefinedSizeItem item;
      item.name = names[i];
      if (ids[k].isEmpty()) {
        item.text = names[i] + " " + QString::fromUtf8("(б/р)");
      } else {
        item.hasEntity = true;
        item.text = names[i];
        // Only the second and later entities of a name are told apart in the text; without a
        // server the name is left bare.
        if (k > 0 && server) item.text += " (" + server->MEntity(ids[k]).Name() + ")";
        item.unitID = presentation ? presentation->GetUnitID(ids[k]) : QString();
      }
      controls.sizes.push_back(item);
    }
  }
  // An index that still fits is kept, one beyond the new list is dropped.
  if (controls.sizeIndex >= int(controls.sizes.size())) controls.sizeIndex = -1;
}

// --- the set of conditions ---

void SearchLogic::controlsToCondition(TSearchCondition& c) const {
  // The condition is emptied first, so that nothing of a former kind or value survives when an
  // existing one is rewritten.
  c.Clear();
  c.Kind = controls.conditionKind;
  bool ok = false;
  auto fillText = [&] {
    // The SQL pattern is a further operator of the condition, held in the controls as a tick; it
    // takes precedence over the three text modes.
    c.Operator = controls.sqlLike ? toSqlLike : controls.textOperator;
    c.Text = controls.text;
  };
  switch (c.Kind) {
    case ckProperty:
      c.PropDef = controls.propDef;
      c.ExternalPropDef = controls.externalPropDef;
      switch (panel_) {
        case SearchPanel::Enumeration:
          c.Operator = controls.enumOperator;
          // The condition keeps the item's text and not its index, so it does not depend on the
          // order of the list.
          c.Text = controls.enumIndex >= 0 ? controls.enumItems.value(controls.enumIndex) : QString();
          break;
        case SearchPanel::Text:
          fillText();
          break;
        case SearchPanel::Boolean:
          c.Operator = 0;
          c.Text = QString::fromUtf8(controls.booleanNo ? "Нет" : "Да");
          break;
        case SearchPanel::Numeric:
          c.Operator = controls.numberOperator;
          c.Number = numberOf(controls.numberText, &ok);
          if (controls.unitIndex >= 0 && controls.unitIndex < int(controls.units.size()))
            c.SetUnit(controls.units[size_t(controls.unitIndex)].unit);
          c.WholeRange = !(controls.partialEnabled && controls.partial);
          // For an external property the whole range is always demanded, whatever the partial tick
          // says.
          if (!c.PropDef) c.WholeRange = true;
          break;
        default:
          break;
      }
      break;
    case ckDefinedSize:
      c.Operator = controls.sizeOperator;
      c.Number = numberOf(controls.sizeText, &ok);
      // The size's own name: the list may decorate its text.
      if (controls.sizeIndex >= 0 && controls.sizeIndex < int(controls.sizes.size()))
        c.Text = controls.sizes[size_t(controls.sizeIndex)].name;
      if (!controls.sizeUnit.isNull()) c.SetUnit(controls.sizeUnit);
      break;
    default:
      fillText();
      break;
  }
}

// The reverse of controlsToCondition: shows the panel of the condition and fills it with the
// stored value.
void SearchLogic::conditionToControls(const TSearchCondition& c) {
  hidePanels();
  controls.conditionKind = c.Kind;
  const QString numberText = core::FormatNumber(',', 1000000, c.Number);
  auto takeUnit = [&] {
    if (c.Unit.isNull()) return;
    for (size_t i = 0; i < controls.units.size(); ++i)
      if (controls.units[i].unit.ID() == c.Unit.ID()) controls.unitIndex = int(i);
  };
  auto takeText = [&] {
    controls.sqlLike = c.Operator == toSqlLike;
    // The text mode chosen before is left alone for an SQL pattern, since that operator is none of
    // the three modes.
    if (!controls.sqlLike) controls.textOperator = c.Operator;
    controls.text = c.Text;
  };
  // Both "Да" and "1" are read as yes; any other text, an empty one included, is read as no.
  const auto yes = [&] { return c.Text == QString::fromUtf8("Да") || c.Text == "1"; };
  if (c.Kind == ckProperty && (c.PropDef || c.ExternalPropDef)) {
    propertyLine_ = true;
    // The definition has to be chosen before the value is copied: this call sets the panel, fills
    // the items or units and resets their index, which would wipe out values written earlier.
    if (c.PropDef)
      choosePropDef(c.PropDef);
    else
      chooseExternalPropDef(c.ExternalPropDef);
    switch (panel_) {
      case SearchPanel::Enumeration:
        controls.enumOperator = c.Operator;
        // Gives -1 when the stored value is no longer among the items, and controlsComplete then
        // refuses the condition until one is chosen.
        controls.enumIndex = int(controls.enumItems.indexOf(c.Text));
        break;
      case SearchPanel::Text:
        takeText();
        break;
      case SearchPanel::Boolean:
        controls.booleanNo = !yes();
        break;
      case SearchPanel::Numeric:
        takeUnit();
        controls.numberOperator = c.Operator;
        controls.numberText = numberText;
        controls.partial = c.PropDef && !c.WholeRange;
        controls.partialEnabled = c.PropDef != nullptr;
        break;
      default:
        break;
    }
  } else if (c.Kind == ckProperty) {
    propertyLine_ = true;
  } else if (isTextKind(c.Kind)) {
    panel_ = SearchPanel::Text;
    takeText();
  } else if (c.Kind == ckDefinedSize) {
    panel_ = SearchPanel::Size;
    controls.sizeIndex = -1;
    // Several items may share one name and the condition stores only the name, so the first match
    // is taken.
    for (size_t i = 0; i < controls.sizes.size(); ++i)
      if (controls.sizes[i].name == c.Text && controls.sizeIndex < 0) controls.sizeIndex = int(i);
    controls.sizeOperator = c.Operator;
    controls.sizeText = numberText;
    // Set directly and not through chooseSize, which would replace the stored unit by the entity's
    // current one.
    controls.sizeUnit = c.Unit;
    fillSizeUnits(c.Unit);
  }
}

void SearchLogic::addCondition() {
  if (!controlsComplete() || changeMode_) return;
  controlsToCondition(*search_.AddCondition(controls.conditionKind));
  selected_ = search_.Count() - 1;
  // The typed value is now in the set; without this reset the next run would add it a second time.
  typed_ = false;
}

// Entering the mode loads the selected condition into the controls, leaving it writes the controls
// back into the same condition. Without a valid selection the mode is not entered.
void SearchLogic::toggleChangeMode() {
  typed_ = false;
  if (!changeMode_) {
    if (selected_ < 0 || selected_ >= search_.Count()) return;
    changeMode_ = true;
    conditionToControls(*search_.GetItem(selected_));
  } else {
    changeMode_ = false;
    if (selected_ >= 0 && selected_ < search_.Count()) controlsToCondition(*search_.GetItem(selected_));
  }
}

void SearchLogic::applyChange() {
  // The guard keeps this from entering the mode when there is no change to apply.
  if (changeMode_) toggleChangeMode();
}

void SearchLogic::cancelChange() {
  if (!changeMode_) return;
  changeMode_ = false;
  typed_ = false;
  // The stored condition was not touched while it was edited, so reading it again undoes the edit
  // in the controls.
  if (selected_ >= 0 && selected_ < search_.Count()) conditionToControls(*search_.GetItem(selected_));
}

void SearchLogic::deleteCondition() {
  if (selected_ < 0 || selected_ >= search_.Count()) return;
  search_.Delete(selected_);
  // After a deletion the selection stays at its place, which is now the next condition, and moves
  // back only from the end. Deleting the last of 3 selects index 1; deleting the only one gives
  // -1.
  if (selected_ >= search_.Count()) selected_ = search_.Count() - 1;
  if (search_.Count() == 0) changeMode_ = false;
}

void SearchLogic::clearConditions() {
  typed_ = false;
  search_.Clear();
  selected_ = -1;
  changeMode_ = false;
}

bool SearchLogic::load(const QString& fileName, bo::ObjectSystem& system) {
  bool ok = true;
  try {
    TSearchStream stream = TSearchStream::CreateFromFile(fileName);
    search_.LoadFromStream(stream, system);
  } catch (const std::exception&) {
    ok = false;
    // A file that breaks off midway may have filled part of the set, so what was read is thrown
    // away.
    search_.Clear();
    core::ShowError(fileName + "\n\n" + kBadSearchFile);
  }
  if (ok) {
    controls.resultKind = search_.ResultKind;
    // A negative searched kind in the file becomes 0, the first of them.
    controls.searchedKind = search_.SearchedKind < 0 ? 0 : search_.SearchedKind;
    context_ = search_.Context;
    documentClass_ = search_.DocumentClass;
    controls.restrictArea = search_.RestrictArea;
  }
  // Done after a failed load as well, so the controls do not show a condition that is gone from
  // the set. The first loaded condition, if there is one, is then shown.
  hidePanels();
  controls.conditionKind = -1;
  changeMode_ = false;
  typed_ = false;
  selected_ = search_.Count() > 0 ? 0 : -1;
  if (selected_ == 0) conditionToControls(*search_.GetItem(0));
  return ok;
}

bool SearchLogic::save(const QString& fileName) {
  // The file is written from search_, so the kinds, area and context are brought up to date first.
  controlsToSearch();
  try {
    TSearchStream stream;
    search_.SaveToStream(stream);
    stream.SaveToFile(fileName);
    return true;
  } catch (const std::exception& e) {
    core::ShowError(fileName + "\n\n" + veltrano::UserMessage(e));
    return false;
  }
}

// --- the search ---

bool SearchLogic::prepareSearch() {
  // Copies the controls first, because the expressions below are built from search_.
  controlsToSearch();
  int refused = -1;
  const QString text = search_.JoinedExpression(" and(%1)", &refused);
  // `refused` is the index of a condition that gives no expression. Returning here leaves the
  // filter of the previous search untouched.
  if (refused >= 0) {
    core::ShowError(QString::fromUtf8("Условие поиска \"%1\" не может быть проверено")
                        .arg(search_.GetItem(refused)->GetDisplayText()));
    return false;
  }
  // Each search in the found joins its text to the filter so far, so successive searches keep
  // narrowing. The source and navigation stay those of the search that first read the candidates.
  if (controls.inFound && searched_) {
    if (filter_.isEmpty())
      filter_ = text;
    else if (!text.isEmpty())
      filter_ = filter_ + "and" + text;
  } else {
    filter_ = text;
    source_ = search_.GetSourceExpression();
    navigation_ = search_.GetResultExpression();
  }
  return true;
}

void SearchLogic::run(bo::ObjectSystem& system, const std::function<bool(int, int)>& step) {
  // Taken once at the start, because this run later changes both the flag and searched_.
  const bool inFound = controls.inFound && searched_;
  // A search that fails (the database gone) keeps the last results and filter.
  struct Kept {
    // Copied before prepareSearch, which overwrites the three texts.
    QString filter, source, navigation;
    int current;
  } const kept{filter_, source_, navigation_, current_};
  if (typedConditionPending()) {
    // An incomplete typed condition stops the run before anything is changed, so the user is not
    // given results that silently ignore it.
    if (!controlsComplete()) {
      core::ShowError(kIncompleteTypedCondition);
      return;
    }
    addCondition();
  }
  if (!prepareSearch()) return;
  running_ = true;
  // The old results are moved aside: they are the candidates of a search in the found and are
  // restored if the search throws. Until it ends, found() is empty and there is no current object.
  std::vector<bo::BusinessObject*> previous = std::move(found_);
  found_.clear();
  current_ = -1;
  // Resets running_ on every way out, exceptions included; otherwise the commands that need an
  // idle state would stay disabled.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{running_};
  catalogue::SearchProgress progress;
  // Captures `step` by reference, which holds because the progress is used only within this call.
  // With no step given, the progress stays empty.
  if (step) progress = [&step](qsizetype n, qsizetype total) { return step(int(n), int(total)); };
  // One user action: its reads share a snapshot and come in lists.
  std::optional<bo::PersistenceMapper::ReadAction> reading;
  if (auto* mapper = bo::PersistenceMapper::of(system)) reading.emplace(*mapper);
  // In the found: the last results tested again with the joined filter;
  // else the database reads the candidates range by range.
  std::vector<bo::BusinessObject*> found;
  try {
    found = inFound ? catalogue::TestInRanges(system, previous, filter_, progress)
                    : catalogue::RunSearch(system, search_, progress);
  } catch (...) {
    // The results, the current row and the filter are put back together, since a later search in
    // the found needs the filter that belongs to those results. The exception then goes on to the
    // caller.
    found_ = std::move(previous);
    current_ = kept.current;
    filter_ = kept.filter;
    source_ = kept.source;
    navigation_ = kept.navigation;
    throw;
  }
  for (bo::BusinessObject* o : found) {
    auto* controlled = dynamic_cast<TCategoryObject*>(o);
    // Deleted objects are dropped, as are category objects that are not visible; objects of other
    // types have no such flag and pass.
    if (!o->isDeleted() && (!controlled || controlled->Get_VisibleFlat())) found_.push_back(o);
  }
  // Set even when nothing was found; states() therefore checks separately that there are results
  // to search in.
  searched_ = true;
  if (found_.empty())
    core::ShowInfo(kNothingFound);
  else
    current_ = 0;
  // With no results there is nothing to narrow, so the next run searches the catalogue again.
  if (found_.empty()) controls.inFound = false;
}

bo::BusinessObject* SearchLogic::currentObject() const {
  // The index is checked here because setCurrent accepts any value, such as -1 from an empty grid.
  return current_ >= 0 && current_ < int(found_.size()) ? found_[size_t(current_)] : nullptr;
}

// The first matching type decides, and a group or node gets the same kind as its members. A null
// object matches none and gives -1.
int ReferenceKindOf(bo::BusinessObject* object) {
  if (dynamic_cast<TMaterial*>(object) || dynamic_cast<TMaterialGroup*>(object)) return 0;
  if (dynamic_cast<TProcessing*>(object) || dynamic_cast<TProcessingGroup*>(object)) return 1;
  if (dynamic_cast<TShape*>(object) || dynamic_cast<TShapeGroup*>(object)) return 2;
  if (dynamic_cast<TGOST_Mat*>(object)) return 3;
  if (dynamic_cast<TGOST_SORT*>(object)) return 4;
  if (dynamic_cast<TGOST_TU*>(object)) return 5;
  if (dynamic_cast<TGost_Proc*>(object)) return 6;
  if (dynamic_cast<TClassificationLeaf*>(object) || dynamic_cast<TClassificationNode*>(object)) return 7;
  return -1;
}

}  // namespace mainwindow
