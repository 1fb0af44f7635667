/*
 * Works out the code an object has for one item of a codification template and records it as that
 * item's chosen code. For a typo-size item the code is read from the instance's typo-size value,
 * and read again whenever a subscription reports a change. For a table item it is looked up from
 * the template item, the coded object that the topic yields and an attribute value, where a hidden
 * value stands in for no choice. SetObject comes first in both classes, since it sets the pointers
 * that the lookups start from.
 */
#include "codifier/CodificationFormLogic.h"

#include <algorithm>

#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "codifier/CodificationCommon.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/Subscription.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace codifier {

namespace {

// The text an expression gives on an object; empty where a link is missing.
QString textOf(bo::BusinessObject* self, QStringView expression) {
  // An evaluation that throws gives an empty text too, so a mistake in an expression shows as a
  // blank label and not as an error.
  if (!self || expression.isEmpty()) return {};
  try {
    return bo::ocl::evaluate(self->system(), self, expression).value.toString();
  } catch (const std::exception&) {
    return {};
  }
}

CodificationObjectLogic::Values valuesOf(const bo::ocl::Element& e) {
  CodificationObjectLogic::Values out;
  // A single object arrives in e.object and a collection in e.objects, so both are read. The casts
  // are unchecked: pass only results of expressions that yield attribute items.
  if (e.kind == bo::ocl::Element::Kind::Object)
    out.push_back(static_cast<TCodificationAttributeItem*>(e.object));
  for (auto* o : e.objects) out.push_back(static_cast<TCodificationAttributeItem*>(o));
  return out;
}

bool contains(const CodificationObjectLogic::Values& values, TCodificationAttributeItem* value) {
  return value && std::find(values.begin(), values.end(), value) != values.end();
}

// A value as a box can show it: hidden values are in no list.
TCodificationAttributeItem* visible(TCodificationAttributeItem* value) {
  return value && !value->Get_Hidden() ? value : nullptr;
}

}  // namespace

void SetItemInUse(TCodificationTemplateItem* item, bool inUse) {
  if (item) item->Set_InUse(inUse);
}

QString CodePlaceholder(int length) { return QString(qMax(0, length), QLatin1Char('?')); }

// ---- the typo-size item

// Follows the instance's code and code size; each change takes the code again.
class CodificationTSVLogic::Watch : public bo::Subscriber {
 public:
  explicit Watch(CodificationTSVLogic* logic) : logic_(logic) {}

 protected:
  // Subscribes anew instead of only taking the code: when a link inside a watched path has
  // changed, the subscriptions must follow the new link.
  void changed() override { logic_->resubscribe(); }

 private:
  CodificationTSVLogic* logic_;
};

CodificationTSVLogic::CodificationTSVLogic() : watch_(std::make_unique<Watch>(this)) {}
// Defined here because unique_ptr needs the complete Watch to destroy it, and the header only
// declares that class.
CodificationTSVLogic::~CodificationTSVLogic() = default;

void CodificationTSVLogic::SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item) {
  object_ = object;
  item_ = item;
  SetItemInUse(item, true);
  // For an object of another class the instance is null: nothing is watched, a null code is
  // recorded for the item and the code length is 0, so CodeText is empty.
  instance_ = dynamic_cast<TSortamentEx*>(object);
  resubscribe();
}

void CodificationTSVLogic::resubscribe() {
  // The old subscriptions go first, so that they do not pile up and a previously bound instance no
  // longer triggers an update.
  watch_->unsubscribeAll();
  if (instance_) {
    // The code size matters as well as the code: it sets the number of question marks shown while
    // there is no code.
    watch_->subscribeExpression(instance_, u"typoSizeValue.sortament.codeSize");
    watch_->subscribeExpression(instance_, u"typoSizeValue.codificationTSV.code");
  }
  takeCode();
}

void CodificationTSVLogic::takeCode() {
  auto* value = instance_ ? instance_->Get_typoSizeValue() : nullptr;
  code_ = value ? value->Get_codificationTSV() : nullptr;
  SetChosenCode(item_, code_);
  // This also runs during SetObject, with the new state already in place. A handler must not call
  // SetObject, or the two would call each other without end.
  if (changed) changed();
}

int CodificationTSVLogic::GetCodeLength() const {
  auto* value = instance_ ? instance_->Get_typoSizeValue() : nullptr;
  auto* sortament = value ? value->Get_sortament() : nullptr;
  return sortament ? sortament->Get_CodeSize() : 0;
}

QString CodificationTSVLogic::CodeText() const {
  return code_ ? code_->Get_Code() : CodePlaceholder(GetCodeLength());
}

QString CodificationTSVLogic::SortamentText() const {
  return textOf(instance_,
                u"sortamentMaterial.sortament.name + ' ' + sortamentMaterial.sortament.gost_SORT.name");
}

QString CodificationTSVLogic::TypoSizeText() const { return textOf(instance_, u"typoSizeValue.itemValue"); }

void CodificationTSVLogic::ShowAll() {
  auto* value = instance_ ? instance_->Get_typoSizeValue() : nullptr;
  bo::BusinessObject* sortament = value ? value->Get_sortament() : nullptr;
  uikit::windowOpener().call(kShowTypoSizeCodes, catalogue::SessionOf(object_), sortament, value,
                             instance_ != nullptr);
}

QString CodificationTSVLogic::UnitEntity(bo::BusinessObject* size) {
  return textOf(size, u"definedSizeDef.mEntityReference.objectID");
}

void CodificationTSVLogic::BindUnit(const QString& entity, const QString& unitID) {
  catalogue::BindEntityUnit(entity, unitID);
}

// ---- a table item

TCodificationTable* CodificationObjectLogic::Table() const {
  return item_ ? item_->Get_codificationTable() : nullptr;
}

TCodificationAttribute* CodificationObjectLogic::Attribute() const {
  auto* table = Table();
  return table ? table->Get_attribute() : nullptr;
}

QString CodificationObjectLogic::FrameCaption() const { return GetTopicText(1, topic_); }
QString CodificationObjectLogic::TableLabel() const { return GetTopicText(2, topic_); }
QString CodificationObjectLogic::ObjectLabel() const { return GetTopicText(3, topic_); }
QString CodificationObjectLogic::TableName() const { return Table() ? Table()->Get_Name() : QString(); }
QString CodificationObjectLogic::AttributeName() const {
  return Attribute() ? Attribute()->Get_Name() : QString();
}
QString CodificationObjectLogic::ObjectText() const { return textOf(object_, expression_); }
int CodificationObjectLogic::GetCodeLength() const { return Table() ? Table()->Get_CodeSize() : 0; }

QString CodificationObjectLogic::CodeText() const {
  return code_ ? code_->Get_Code() : CodePlaceholder(GetCodeLength());
}

CodificationObjectLogic::Values CodificationObjectLogic::AllValues() const {
  if (!item_) return {};
  return valuesOf(bo::ocl::evaluate(
      item_->system(), item_, u"codificationTable.attribute.items->select(not hidden)->orderby(itemValue)"));
}

// The values the coded object's codes in this table use; the table goes in
// by its ObjectID as a variable.
CodificationObjectLogic::Values CodificationObjectLogic::ValuesInUse() const {
  // asSet lists a value once, however many of the object's links in this table lead to it.
  if (!coded_ || !Table()) return {};
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varTableID"), bo::ocl::Element::fromValue(Table()->Get_ObjectID()));
  return valuesOf(
      bo::ocl::evaluate(coded_->system(), coded_,
                        u"codificationObjectInTable->select(codificationTable.objectID=varTableID)."
                        u"attributeItem->select(not hidden)->asSet->orderby(itemValue)",
                        &vars));
}

CodificationObjectLogic::Values CodificationObjectLogic::Sections() const {
  if (!topicObject_) return {};
  return valuesOf(
      bo::ocl::evaluate(topicObject_->system(), topicObject_,
                        u"attributes->select(grouping).items->select(not hidden)->orderby(itemValue)"));
}

void CodificationObjectLogic::SetObject(bo::BusinessObject* object, TCodificationTemplateItem* item) {
  object_ = object;
  item_ = item;
  SetItemInUse(item, true);
  auto* attribute = Attribute();
  topicObject_ = attribute ? attribute->Get_codificationTopic() : nullptr;
  topic_ = topicObject_ ? topicObject_->Get_Topic() : -1;
  expression_.clear();
  // expression_ is cleared beforehand and handed to this call. ObjectText later evaluates it on
  // object_, not on coded_, and an empty expression gives an empty text.
  coded_ = topicObject_
               ? topicObject_->GetCodificationObject(dynamic_cast<TIDAbleObject*>(object), expression_)
               : nullptr;
  value_ = section_ = nullptr;
  code_ = nullptr;
  // The code the object was given in this table, if any.
  if (object && Table()) {
    // The object can have codes from other tables as well. One counts only when its value belongs
    // to this attribute and its link to this table, and the first such code is taken.
    const auto codes = bo::ocl::evaluate(object->system(), object, u"codificationObject.codificationCode");
    for (auto* o : codes.objects) {
      auto* c = dynamic_cast<TCodificationCode*>(o);
      if (c && c->Get_attributeItem() && c->Get_attributeItem()->Get_attribute() == attribute &&
          c->Get_inTable() && c->Get_inTable()->Get_codificationTable() == Table()) {
        takeCode(c);
        break;
      }
    }
  }
  detailEnabled_ = !AllValues().empty();
  // With no visible value to choose from, detail is switched off and resolvedValue answers the
  // attribute's hidden value.
  if (!detailEnabled_) detail_ = false;
  synchronise();
}

// A null code clears the current and the chosen code but leaves value and section alone, so the
// choices made so far survive.
void CodificationObjectLogic::takeCode(TCodificationCode* code) {
  code_ = code;
  SetChosenCode(item_, code);
  if (!code) return;
  value_ = visible(code->Get_attributeItem());
  section_ = visible(code->Get_groupingItem());
}

void CodificationObjectLogic::synchronise() {
  // The boxes are set from the code first, then the code is looked up again from the boxes. If the
  // offered list lacks the code's value, value_ becomes null and the lookup goes to the hidden
  // value instead.
  if (code_) {
    auto* value = code_->Get_attributeItem();
    value_ = contains(OfferedValues(), value) ? value : nullptr;
    section_ = visible(code_->Get_groupingItem());
    // A code on a hidden value is a code without detail, so the box is ticked only for a visible
    // value.
    if (detailEnabled_) detail_ = value && !value->Get_Hidden();
  }
  lookUp();
}

TCodificationAttributeItem* CodificationObjectLogic::resolvedValue() const {
  // Detail ticked with no value selected yet also falls through to the hidden value.
  if (detailEnabled_ && detail_ && value_) return value_;
  return GetHiddenAttributeItem(Attribute());
}

TCodificationAttributeItem* CodificationObjectLogic::hiddenSection() const {
  auto* grouping = topicObject_ ? topicObject_->GetGroupingAttribute() : nullptr;
  return GetHiddenAttributeItem(grouping);
}

TCodificationAttributeItem* CodificationObjectLogic::resolvedSection() const {
  return section_ ? section_ : hiddenSection();
}

void CodificationObjectLogic::lookUp() {
  code_ = FindObjectTableCode(item_, coded_, resolvedValue());
  SetChosenCode(item_, code_);
  // The section is overwritten only when a code is found. Otherwise the user's section stays and
  // ShowTable gives it to the code it makes.
  if (code_) section_ = visible(code_->Get_groupingItem());
}

void CodificationObjectLogic::SelectValue(TCodificationAttributeItem* value) {
  value_ = value;
  lookUp();
}

void CodificationObjectLogic::SetDetail(bool ticked) {
  detail_ = detailEnabled_ && ticked;
  // Unticking forgets the value, so ticking again starts with none selected.
  if (!detail_) value_ = nullptr;
  lookUp();
}

void CodificationObjectLogic::SetFilter(bool ticked) {
  auto* remembered = value_;
  // filter_ must be set before OfferedValues is called, as it picks the list. If the remembered
  // value is in none of the object's codes, ticking the filter leaves value_ null.
  filter_ = ticked;
  value_ = contains(OfferedValues(), remembered) ? remembered : nullptr;
  lookUp();
}

void CodificationObjectLogic::SelectSection(TCodificationAttributeItem* section) {
  section_ = section;
  // With a code the section is written to the model at once; a null section is written as the
  // hidden one.
  if (code_) code_->Set_groupingItem(resolvedSection());
}

void CodificationObjectLogic::ClearSection() {
  section_ = nullptr;
  if (code_) code_->Set_groupingItem(hiddenSection());
}

void CodificationObjectLogic::ShowTable() {
  auto* named = dynamic_cast<TNameAbleObject*>(coded_);
  auto* table = Table();
  if (!named || !table) return;
  // Without the code table nothing is added to the table.
  const auto showTableCodes = uikit::windowOpener().get(kShowTableCodes);
  if (!showTableCodes) throw uikit::WindowNotAvailable(kShowTableCodes.text());
  auto* code = MakeObjectTableCode(table, named, resolvedValue());
  code->Set_groupingItem(resolvedSection());
  // code_ is the result of the last lookup, so a different pointer is treated as a new code and
  // filled with zeros, "000" for size 3.
  const bool created = code != code_;
  if (created) code->Set_Code(QString(table->Get_CodeSize(), QLatin1Char('0')));
  // The window may answer another code than the one passed in, so value, section and detail are
  // then set from its answer.
  takeCode(showTableCodes(table, coded_, code, created));
  synchronise();
}

// Without a current code the selected value and section are kept and only the lookup is repeated.
void CodificationObjectLogic::RefreshLists() { synchronise(); }

}  // namespace codifier
