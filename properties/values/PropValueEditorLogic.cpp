/*
 * Decides what the value editor shows for one property value and stores the outcome. The
 * constructor settles owner, definition and context, from the edited value or from the last stored
 * one, and load() then fills the inputs according to the definition's type. panel() picks the
 * input in use, and the same choice steers okEnabled() and record(). ok() runs in a fixed order:
 * enable check, the question of proceed(), record(), then delete and store inside one undo
 * transaction. The last definition and context sit in one static record shared between editors.
 */
#include "properties/values/PropValueEditorLogic.h"

#include <algorithm>

#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/ShownPropertyValues.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"

namespace properties {

namespace {

constexpr const char* kAlreadyThere = "В данном контексте уже имеется это свойство||Изменить ?";

// The definition and context of the last stored value, by ObjectID: a
// deleted one is then simply not found again.
struct Remembered {
  // Compared by address with the owner's system, so that IDs of one object system are not looked
  // up in another.
  bo::ObjectSystem* system = nullptr;
  QString definition;
  QString context;
};
Remembered& remembered() {
  static Remembered r;
  return r;
}

// An empty ID gives null without a search, and a failed search counts as not found, so a stale
// memory never keeps the editor from opening.
bo::BusinessObject* findAgain(bo::ObjectSystem& system, const QString& className, const QString& id) {
  if (id.isEmpty()) return nullptr;
  try {
    return catalogue::FindObjectByID(system, className, id, false);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool usedInTemplate(TPropDef* def) { return def && def->Get_fieldDef().count() > 0; }

// Null when the value, its property link or the link's owner is missing.
TPropHavingObject* ownerOf(TPropValue* value) {
  TProperties* link = value ? value->Get_properties() : nullptr;
  return link ? link->Get_propHavingObject() : nullptr;
}

}  // namespace

std::vector<bo::BusinessObject*> PropertyLinksOf(TPropHavingObject* owner) {
  try {
    return catalogue::PropertyRecordsOf(owner);
  } catch (const std::exception&) {
    return {};
  }
}

// The first matching cast wins, so for an object that fits several of these classes the order of
// the tests decides. A property value is captioned with its definition's name; an object of no
// listed class gives an empty text.
QString SourceKindCaption(bo::BusinessObject* object) {
  if (dynamic_cast<TSortamentEx*>(object)) return QStringLiteral("Код");
  if (dynamic_cast<TMaterial*>(object)) return QStringLiteral("Материал");
  if (dynamic_cast<TSortament*>(object)) return QStringLiteral("Сортамент");
  if (dynamic_cast<TProcessing*>(object)) return QStringLiteral("Обработка");
  if (dynamic_cast<TShape*>(object)) return QStringLiteral("Форма");
  if (dynamic_cast<TGOST_TU*>(object)) return QStringLiteral("ТУ");
  if (dynamic_cast<TTypoSizeValue*>(object)) return QStringLiteral("Типоразмер");
  if (auto* value = dynamic_cast<TPropValue*>(object)) {
    TProperties* link = value->Get_properties();
    TPropDef* def = link ? link->Get_propDef() : nullptr;
    return def ? def->Get_Name() : QString();
  }
  if (dynamic_cast<TAbsTreeNode*>(object) || dynamic_cast<TClassificationNode*>(object))
    return QStringLiteral("Группа");
  if (dynamic_cast<TClassificationLeaf*>(object)) return QStringLiteral("Объект классификации");
  return {};
}

QString SourceText(bo::BusinessObject* object) {
  const auto withDoc = [](const QString& name, TNameAbleObject* doc) {
    return name + QLatin1Char(' ') + (doc ? doc->Get_Name() : QString());
  };
  if (auto* instance = dynamic_cast<TSortamentEx*>(object)) return instance->Get_Code();
  if (auto* material = dynamic_cast<TMaterial*>(object))
    return withDoc(material->Get_Name(), material->Get_gost_Mat());
  if (auto* sortament = dynamic_cast<TSortament*>(object))
    return withDoc(sortament->Get_Name(), sortament->Get_gost_SORT());
  if (auto* typoSize = dynamic_cast<TTypoSizeValue*>(object)) return typoSize->Get_ItemValue();
  if (auto* value = dynamic_cast<TPropValue*>(object)) return value->Get_Format();
  if (auto* node = dynamic_cast<TClassificationNode*>(object)) return node->Get_Path();
  if (auto* leaf = dynamic_cast<TClassificationLeaf*>(object)) return leaf->Get_Path();
  // The general named object comes last: tested earlier, it would take objects that have a more
  // telling text above.
  if (auto* named = dynamic_cast<TNameAbleObject*>(object)) return named->Get_Name();
  return {};
}

// In mode 0 a passed value is not edited, but it still supplies the owner when none is given.
// value_ is then null, which sends start() to the remembered definition and context.
PropValueEditorLogic::PropValueEditorLogic(int mode, TPropValue* value, TPropHavingObject* owner)
    : mode_(mode), value_(mode == 0 ? nullptr : value), owner_(owner ? owner : ownerOf(value)) {
  instance_ = dynamic_cast<TSortamentEx*>(owner_) != nullptr;
  start();
}

void PropValueEditorLogic::start() {
  if (value_) {
    TProperties* link = value_->Get_properties();
    def_ = link ? link->Get_propDef() : nullptr;
    if (!usedInTemplate(def_) && value_->Get_context()) {
      context_ = value_->Get_context();
      contextTicked_ = true;
    }
  } else if (owner_ && remembered().system == &owner_->system()) {
    def_ = dynamic_cast<TPropDef*>(
        findAgain(owner_->system(), QStringLiteral("PropDef"), remembered().definition));
    context_ =
        dynamic_cast<TContext*>(findAgain(owner_->system(), QStringLiteral("Context"), remembered().context));
    // The context is kept when it was found again and the definition may take one. A definition
    // that is gone (null) does not block it, as usedInTemplate() is false for null.
    contextTicked_ = context_ != nullptr && !usedInTemplate(def_);
    if (!contextTicked_) context_ = nullptr;
  }
  if (def_) setDefinition(def_);
  load();
}

// Resets the inputs first, so a new value starts with no numbers, no text and "yes". A stored
// number is loaded for format types 1 to 3; with another type the number form stays cleared.
void PropValueEditorLogic::load() {
  numbers.Clear();
  text_.clear();
  item_ = nullptr;
  yes_ = true;
  if (!value_ || !def_) return;
  switch (def_->Get_PropType()) {
    case kNumbersPanel: {
      const int kind = value_->Get_FormatType();
      if (kind >= 1 && kind <= 3)
        numbers.Load(kind, value_->Get_DU_Origin(), value_->Get_DU_Min(), value_->Get_DU_Max());
      break;
    }
    case kEnumPanel:
      item_ = value_->Get_enumItem();
      break;
    case kTextPanel:
      text_ = value_->Get_TextValue();
      break;
    case kBooleanPanel:
      // Reads back what record() writes for yes/no: 1.0 gives yes, 0.0 gives no.
      yes_ = value_->Get_BU_Origin() != 0;
      break;
  }
}

QString PropValueEditorLogic::entityID() const {
  TMEntityReference* entity = def_ ? def_->Get_mEntityReference() : nullptr;
  return entity ? entity->Get_ObjectID() : QString();
}

void PropValueEditorLogic::setDefinition(TPropDef* def) {
  def_ = def;
  // A designation definition's value is one per object: it takes no context.
  if (usedInTemplate(def_)) {
    contextTicked_ = false;
    context_ = nullptr;
  }
  const std::vector<TPropDefEnumItem*> list = items();
  item_ = list.empty() ? nullptr : list.front();
}

// A type outside 0 to 3 falls back to the numbers panel: type 7 gives kNumbersPanel, type 2 gives
// kTextPanel.
ValuePanel PropValueEditorLogic::panel() const {
  if (!def_) return kNoPanel;
  const int type = def_->Get_PropType();
  return type >= kNumbersPanel && type <= kBooleanPanel ? ValuePanel(type) : kNumbersPanel;
}

std::vector<TPropDefEnumItem*> PropValueEditorLogic::items() const {
  std::vector<TPropDefEnumItem*> list;
  if (!def_ || def_->Get_PropType() != kEnumPanel) return list;
  for (bo::BusinessObject* o : def_->Get_items())
    if (auto* item = dynamic_cast<TPropDefEnumItem*>(o)) list.push_back(item);
  // Stable, so items with equal text keep the order in which the definition lists them.
  std::stable_sort(list.begin(), list.end(), [](TPropDefEnumItem* a, TPropDefEnumItem* b) {
    return QString::localeAwareCompare(a->Get_ItemValue(), b->Get_ItemValue()) < 0;
  });
  return list;
}

// Unticking also drops the chosen context. Ticking chooses none, so until setContext() is called
// ok() stores the value without a context.
void PropValueEditorLogic::tickContext(bool on) {
  contextTicked_ = on && contextCheckEnabled();
  if (!contextTicked_) context_ = nullptr;
}

bool PropValueEditorLogic::contextCheckEnabled() const { return mode_ != 2 && !usedInTemplate(def_); }

bool PropValueEditorLogic::okEnabled() const {
  if (mode_ == 2) return true;
  switch (panel()) {
    case kNoPanel:
      return false;
    case kNumbersPanel:
      return numbers.OkEnabled();
    case kEnumPanel:
      return item_ != nullptr;
    // Text and yes/no have no invalid state here: an empty text is accepted too.
    default:
      return true;
  }
}

// The name varInstance must match the one set in pickerVariables(), and both depend on instance_,
// so the condition is never used without its variable. instance_ also implies a non-null owner_.
QString PropValueEditorLogic::pickerCondition() const {
  if (!instance_) return {};
  return QStringLiteral(
      "(fieldDef.DesignationPattern.sortamentEx->select(objectID=varInstance)->size<>0)or(status<>3)");
}

bo::ocl::Variables PropValueEditorLogic::pickerVariables() const {
  bo::ocl::Variables vars;
  if (instance_) vars.set(QStringLiteral("varInstance"), bo::ocl::Element::fromValue(owner_->Get_ObjectID()));
  return vars;
}

// Asks before an existing value is affected; false means the user said No. A change looks in the
// target context alone and finding value_ itself there needs no question. A new value is also
// searched among inherited links, and `foreign` selects the wording: enter an own value beside an
// inherited one, or change the value already there.
bool PropValueEditorLogic::proceed(const QString& contextID) {
  if (mode_ == 1) {
    // A change moved to a context holding another own value replaces it.
    TPropValue* there = catalogue::FindContextPropValue(owner_, def_, contextID);
    return !there || there == value_ || core::AskWarningYesNo(core::Msg(kAlreadyThere));
  }
  if (mode_ != 0) return true;
  bool foreign = false;
  TPropValue* there = catalogue::FindPropValue(owner_, PropertyLinksOf(owner_), def_, foreign, contextID);
  if (!there) return true;
  return core::AskWarningYesNo(foreign ? core::Msg("Имеется унаследованное свойство.||Ввести собственное ?")
                                       : core::Msg(kAlreadyThere));
}

// Follows panel(), not the raw type, so a type without a panel of its own is stored as numbers.
// Yes/no fills all three numbers alike: yes gives 1.0, 1.0, 1.0. An empty typedUnit reads the
// numbers without conversion.
catalogue::TPropValueRec PropValueEditorLogic::record(const QString& typedUnit,
                                                      const UnitConverter& convert) const {
  catalogue::TPropValueRec rec;
  switch (panel()) {
    case kEnumPanel:
      rec.ValueKind = 5;
      rec.EnumItem = item_;
      break;
    case kTextPanel:
      rec.ValueKind = 4;
      rec.ValueText = text_;
      break;
    case kBooleanPanel:
      rec.ValueKind = 6;
      rec.Nominal = rec.RangeMin = rec.RangeMax = yes_ ? 1.0 : 0.0;
      break;
    default:
      rec =
          typedUnit.isEmpty() ? numbers.ReadNumbers() : numbers.ReadNumbers(typedUnit, displayUnit_, convert);
      break;
  }
  // Set after the switch, so it also overrides whatever factor ReadNumbers() returned.
  rec.Factor = 0.0;
  return rec;
}

// True closes the window, which is not the same as stored: after a No it returns true with result_
// still null. False means the input is not valid or there is no owner.
bool PropValueEditorLogic::ok(const QString& typedUnit, const UnitConverter& convert) {
  if (mode_ == 2) return true;
  if (!okEnabled() || !owner_) return false;
  const QString contextID = contextTicked_ && context_ ? context_->Get_ObjectID() : QString();
  if (!proceed(contextID)) return true;
  const catalogue::TPropValueRec rec = record(typedUnit, convert);
  // The new record replaces the edited value, all or nothing: a failure
  // leaves the edited value as it was for Cancel.
  bo::UndoHandler& undo = owner_->system().undoHandler();
  undo.startTransaction();
  try {
    if (mode_ == 1 && value_) value_->Delete();
    result_ = catalogue::SetPropertyValue(owner_, def_, contextID, rec);
    undo.commitTransaction();
  } catch (...) {
    // Undoes the deletion together with the failed store, then passes the error on to the caller.
    undo.rollbackTransaction();
    result_ = nullptr;
    throw;
  }
  // The edited value was deleted by the committed transaction, so the pointer must not be used
  // again.
  if (mode_ == 1) value_ = nullptr;
  // Reached after a successful commit, so a refused or failed value does not change what the next
  // new value is offered.
  remembered() = {&owner_->system(), def_->Get_ObjectID(), contextID};
  return true;
}

// Clears the system pointer too; as no owner's system has a null address, start() then skips the
// lookup.
void PropValueEditorLogic::forgetRemembered() { remembered() = {}; }

}  // namespace properties
