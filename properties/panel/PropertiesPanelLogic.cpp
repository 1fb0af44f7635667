/*
 * Turns one object into a sorted list of its values and decides what may be done with them.
 * setObject() drops everything tied to the previous object, then refilter() reads, filters and
 * sorts the rows; changing the filter or the inherited switch runs refilter() again. commands()
 * derives all button states from the object, the selection and the clipboard, and each command
 * checks its own state there before acting. The editing commands save but do not reread the rows,
 * so on true the caller has to refill. Rows, selection and current value are plain pointers that
 * this class does not own.
 */
#include "properties/panel/PropertiesPanelLogic.h"

#include <algorithm>

#include "admin/AdminCommon.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/Session.h"
#include "catalogue/ShownPropertyValues.h"
#include "catalogue/UndoManager.h"
#include "catalogue/UnitsPresentation.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "properties/filters/PropDefFilters.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace properties {

namespace {

// A value reaches its definition through the TProperties link; a missing value or link gives null,
// so callers need no checks of their own.
TPropDef* definitionOf(TPropValue* value) {
  TProperties* link = value ? value->Get_properties() : nullptr;
  return link ? link->Get_propDef() : nullptr;
}

// The same link names the object that holds the value, which is how own values are told from
// inherited ones.
TPropHavingObject* ownerOf(TPropValue* value) {
  TProperties* link = value ? value->Get_properties() : nullptr;
  return link ? link->Get_propHavingObject() : nullptr;
}

QString displayName(TPropDef* def) { return def ? def->Get_DisplayName() : QString(); }

}  // namespace

PropertiesPanelLogic::PropertiesPanelLogic(const catalogue::WindowContext& context, int options,
                                           TPropDefFilters* filters)
    : context_(context), options_(options), filters_(filters) {}

void PropertiesPanelLogic::setObject(bo::BusinessObject* object) {
  object_ = object;
  // Cleared before the reread, as these pointers belong to the previous object's rows.
  current_ = nullptr;
  selection_.clear();
  collectProtected();
  refilter();
}

void PropertiesPanelLogic::collectProtected() {
  protected_.clear();
  auto* instance = dynamic_cast<TSortamentEx*>(object_);
  TSortamentMaterial* link = instance ? instance->Get_sortamentMaterial() : nullptr;
  // Only an instance whose material link has a Get_gost_TU() result gets protected definitions;
  // for other objects the set stays empty and every own value may be copied.
  if (!link || !link->Get_gost_TU()) return;
  TDesignationPattern* pattern = instance->Get_designationPattern();
  if (!pattern) return;
  for (bo::BusinessObject* o : pattern->Get_fieldDef())
    if (auto* field = dynamic_cast<TFieldDef*>(o))
      if (TPropDef* def = field->Get_propDef()) protected_.insert(def);
}

bool PropertiesPanelLogic::isOwn(TPropValue* value) const {
  return value && object_ && ownerOf(value) == object_;
}

bool PropertiesPanelLogic::mayCopy(TPropValue* value) const {
  return isOwn(value) && !protected_.contains(definitionOf(value));
}

void PropertiesPanelLogic::refilter() {
  rows_.clear();
  catalogue::ShownPropValuesRule rule;
  rule.inherited = inherited_;
  // Without a named filter no definition test is set. With one, a definition whose parent is not a
  // TPropDefGroup is left out, since there is no group ID to look up.
  if (TPropDefFilter* f = filter())
    rule.definition = [f](TPropDef* def) {
      auto* group = dynamic_cast<TPropDefGroup*>(def->Get_partOf());
      return group && f->Contains(group->Get_ObjectID());
    };
  try {
    for (const catalogue::ShownPropValue& shown : catalogue::ShownPropertyValues(object_, rule))
      rows_.push_back(shown.value);
  } catch (const std::exception&) {
    // Records that cannot be read show no values.
    rows_.clear();
  }
  // A stable sort keeps values of the same definition in the order they were read. A value without
  // a definition compares as an empty name.
  std::stable_sort(rows_.begin(), rows_.end(), [](TPropValue* a, TPropValue* b) {
    return QString::localeAwareCompare(displayName(definitionOf(a)), displayName(definitionOf(b))) < 0;
  });
  // Current value and selection are cut down to rows still shown, so counts() and the commands
  // cannot act on a value the filter has just hidden.
  if (std::find(rows_.begin(), rows_.end(), current_) == rows_.end()) current_ = nullptr;
  std::erase_if(selection_,
                [this](TPropValue* v) { return std::find(rows_.begin(), rows_.end(), v) == rows_.end(); });
}

void PropertiesPanelLogic::setInherited(bool on) {
  inherited_ = on;
  refilter();
}

void PropertiesPanelLogic::setFilter(const QString& name) {
  filterName_ = filters_ && filters_->Find(name) ? name : QString();
  refilter();
}

TPropDefFilter* PropertiesPanelLogic::filter() const {
  // Looked up by name on each call instead of keeping a pointer, so a filter that has since left
  // the set gives null and all properties show.
  return filters_ && !filterName_.isEmpty() ? filters_->Find(filterName_) : nullptr;
}

SelectionCounts PropertiesPanelLogic::counts() const {
  SelectionCounts c;
  // Example: two own values, one of them protected, and one inherited give own 2, copyable 1,
  // inherited 1. In an active, editable panel Delete and Copy are then enabled, while Update and
  // the inheritance info are not.
  for (TPropValue* value : selection_) {
    if (isOwn(value)) {
      ++c.own;
      if (mayCopy(value)) ++c.copyable;
    } else {
      ++c.inherited;
    }
  }
  return c;
}

bool PropertiesPanelLogic::editable() const {
  auto* root = dynamic_cast<TBusinessClassesRoot*>(object_);
  return uikit::EditingMode() && root && admin::CanEditPropValues(root) &&
         !dynamic_cast<TClassificationLeaf*>(object_);
}

PanelCommands PropertiesPanelLogic::commands() const {
  PanelCommands c;
  const bool editing = uikit::EditingMode();
  auto* root = dynamic_cast<TBusinessClassesRoot*>(object_);
  // Leaves out the classification leaf test that editable() makes, so on a leaf these buttons can
  // be visible yet disabled.
  const bool valuesEditable = editing && root && admin::CanEditPropValues(root);
  const bool propHaving = dynamic_cast<TPropHavingObject*>(object_) != nullptr;
  const bool edit = active_ && editable();
  const SelectionCounts n = counts();
  catalogue::TBOClipBoard& clip = context_.clipBoard();
  // Adding needs no row: its tool button works before the grid was clicked.
  c[kActionNew] = {valuesEditable, editable() && (options_ & 1) && propHaving};
  c[kActionUpdate] = {valuesEditable, edit && n.own == 1};
  c[kActionDelete] = {valuesEditable, edit && n.own > 0};
  c[kActionCopy] = {valuesEditable, edit && n.copyable > 0};
  // Visibility depends on the object alone; the clipboard's content only enables the button.
  c[kActionPaste] = {editing && propHaving,
                     active_ && editing && editable() && clip.CountOf(QStringLiteral("PropValue")) > 0};
  c[kActionClipBoardInfo] = {editing, active_ && clip.Count() > 0};
  c[kActionInhInfo] = {true, active_ && n.inherited == 1 && n.own == 0};
  c[kActionFilter] = {true, active_};
  c[kActionInherited] = {true, true};
  return c;
}

// Saves the way the rest of the catalogue window does: nothing while a
// level or an in-memory transaction is open (its window saves on OK).
bool PropertiesPanelLogic::save() {
  try {
    catalogue::SaveChanges();
    return true;
  } catch (const std::exception& e) {
    // The error is shown here and not passed on. The editing commands return true either way, so
    // the panel is refilled after a failed save too.
    core::ShowError(QString::fromUtf8(e.what()));
    return false;
  }
}

// Gives null for two or more own values as well as for none. Inherited values in the selection are
// skipped.
TPropValue* PropertiesPanelLogic::selectedOwn() const {
  TPropValue* found = nullptr;
  for (TPropValue* value : selection_)
    if (isOwn(value)) {
      if (found) return nullptr;
      found = value;
    }
  return found;
}

bool PropertiesPanelLogic::add() {
  if (!commands()[kActionNew].enabled) return false;
  // Null stands for the value, as there is none yet; the object tells the editor where the new one
  // belongs.
  uikit::windowOpener().call(editors::kEditPropValue, core::EditAdd, nullptr, object_);
  save();
  return true;
}

bool PropertiesPanelLogic::change() {
  if (!commands()[kActionUpdate].enabled) return false;
  // The one own value selected, never an inherited row that happens to be
  // current: changing replaces the value it edits.
  TPropValue* value = selectedOwn();
  if (!value) return false;
  uikit::windowOpener().call(editors::kEditPropValue, core::EditChange, value, object_);
  save();
  return true;
}

bool PropertiesPanelLogic::remove() {
  if (!commands()[kActionDelete].enabled) return false;
  if (!core::ConfirmDelete(QString())) return false;
  // Iterates over a copy, so the loop stays valid even if selection_ changes while values are
  // being deleted.
  const std::vector<TPropValue*> doomed = selection_;
  for (TPropValue* value : doomed) {
    if (!isOwn(value) || value->isDeleted()) continue;
    // Taken off the clipboard before deletion, so a later paste does not meet it there. The link
    // is also fetched first, while the value still leads to it.
    context_.clipBoard().Remove(value);
    TProperties* link = value->Get_properties();
    value->Delete();
    // A link left without values goes too: with two values, deleting one leaves count 1 and keeps
    // the link, deleting the second gives 0 and removes it.
    if (link && !link->isDeleted() && link->Get_propValue().count() == 0) link->Delete();
  }
  selection_.clear();
  current_ = nullptr;
  save();
  return true;
}

void PropertiesPanelLogic::copy() {
  if (!commands()[kActionCopy].enabled) return;
  for (TPropValue* value : selection_)
    if (mayCopy(value)) context_.clipBoard().Add(value);
}

bool PropertiesPanelLogic::paste() {
  if (!commands()[kActionPaste].enabled) return false;
  auto* target = dynamic_cast<TPropHavingObject*>(object_);
  if (!target) return false;
  int added = 0;
  int replaced = 0;
  // A true result counts as added, false as replaced. Values deleted since they were copied are
  // passed over, and if nothing was pasted no message appears.
  for (bo::BusinessObject* o : context_.clipBoard().GetObjects(QStringLiteral("PropValue")))
    if (auto* value = dynamic_cast<TPropValue*>(o); value && !value->isDeleted())
      ++(catalogue::PasteNumericPropValue(value, target) ? added : replaced);
  if (added + replaced > 0)
    core::ShowInfo(core::FormatMsg(core::Msg("Добавлено : %d||Заменено  : %d"),
                                   {QString::number(added), QString::number(replaced)}));
  save();
  return true;
}

void PropertiesPanelLogic::clipBoardInfo() {
  if (commands()[kActionClipBoardInfo].enabled)
    uikit::windowOpener().call(mainwindow::kShowClipBoard, context_);
}

void PropertiesPanelLogic::inhInfo() {
  if (!commands()[kActionInhInfo].enabled) return;
  // The enabled state guarantees exactly one inherited value, so the first one found is the right
  // one.
  for (TPropValue* value : selection_)
    if (!isOwn(value))
      return uikit::windowOpener().call(kShowInhInfo, static_cast<bo::BusinessObject*>(ownerOf(value)));
}

QString PropertiesPanelLogic::entityOf(TPropValue* value) {
  TPropDef* def = definitionOf(value);
  TMEntityReference* entity = def ? def->Get_mEntityReference() : nullptr;
  return entity ? entity->Get_ObjectID() : QString();
}

void PropertiesPanelLogic::bindUnit(TPropValue* value, const QString& unitID) {
  const QString entity = entityOf(value);
  // The binding is made by entity, not by value, so values whose definitions share an entity pass
  // the same key. Without an entity or a unit nothing happens.
  if (entity.isEmpty() || unitID.isEmpty()) return;
  catalogue::BindEntityUnit(entity, unitID);
}

}  // namespace properties
