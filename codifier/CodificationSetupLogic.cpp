/*
 * Holds the rules behind a set-up window for attributes, their values, tables, templates and
 * template items, and behind the editors it opens. Free functions query the lists afresh on each
 * call, so no copies have to be kept in step. Begin opens one transaction level; the page actions
 * then check whether an object may be edited before they open a window or write to it. Ok,
 * CloseQuery and Close, in that order, end the showing with a commit, and without Ok the level is
 * rolled back. Template items are ordered by a number that adding, deleting and moving all
 * maintain.
 */
#include "codifier/CodificationSetupLogic.h"

#include <algorithm>

#include "catalogue/TextLimits.h"
#include "catalogue/UndoManager.h"
#include "codifier/CodificationCommon.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace codifier {

namespace {

// Without a mapper there is nothing to query, so the lists come back empty. The caller must name a
// T that matches the class the OCL text selects.
template <class T>
std::vector<T*> query(const catalogue::Session& session, const char16_t* ocl) {
  if (!session.mapper) return {};
  // In memory: objects made in the set-up's level are not saved yet.
  return bo::ocl::objectsAs<T>(
      bo::evaluateQuery(*session.mapper, QString::fromUtf16(ocl), nullptr, bo::EvalMode::Memory));
}

}  // namespace

std::vector<TCodificationAttribute*> SetupAttributes(const catalogue::Session& session) {
  return query<TCodificationAttribute>(
      session, u"CodificationAttribute.allInstances->select(not hidden)->orderby(fullName)");
}

// Evaluated with the attribute as the starting object, in that object's own system, so no session
// is needed. A null attribute gives an empty list.
std::vector<TCodificationAttributeItem*> SetupValues(TCodificationAttribute* attribute) {
  if (!attribute) return {};
  return bo::ocl::objectsAs<TCodificationAttributeItem>(
      bo::ocl::evaluate(attribute->system(), attribute, u"items->select(not hidden)->orderby(itemValue)"));
}

std::vector<TCodificationTable*> SetupTables(const catalogue::Session& session) {
  return query<TCodificationTable>(session, u"CodificationTable.allInstances->orderby(name)");
}

std::vector<TCodificationTemplate*> SetupTemplates(const catalogue::Session& session) {
  return query<TCodificationTemplate>(session, u"CodificationTemplate.allInstances->orderby(name)");
}

// The num order is a rule other methods build on: Renumber assigns numbers along it, and the
// number of a new item and the limit for moving down come from this list's size.
std::vector<TCodificationTemplateItem*> SetupItems(TCodificationTemplate* tmpl) {
  if (!tmpl) return {};
  return bo::ocl::objectsAs<TCodificationTemplateItem>(
      bo::ocl::evaluate(tmpl->system(), tmpl, u"items->orderby(num)"));
}

std::vector<TCodificationTopic*> AttributeTopics(const catalogue::Session& session) {
  return query<TCodificationTopic>(session,
                                   u"CodificationTopic.allInstances->select(needattribute=1)->orderby(name)");
}

std::vector<TCodificationAttribute*> TableAttributes(const catalogue::Session& session) {
  return query<TCodificationAttribute>(
      session,
      u"CodificationAttribute.allInstances->select((not hidden)and(not grouping))->orderby(fullName)");
}

// The two types with a full name are tried before the general named type, so an object that is
// also a named one still gets its full name. Null or another type gives an empty caption, because
// dynamic_cast then yields null.
QString WatchedCaption(bo::BusinessObject* object) {
  if (auto* a = dynamic_cast<TCodificationAttribute*>(object)) return a->Get_FullName();
  if (auto* i = dynamic_cast<TCodificationTemplateItem*>(object)) return i->Get_FullName();
  if (auto* n = dynamic_cast<TCodificationNamedObject*>(object)) return n->Get_Name();
  return {};
}

// Null and objects that carry no in-use mark count as free. Deletion is tested first, so the mark
// is not read from a deleted object.
bool InUse(bo::BusinessObject* object) {
  auto* o = dynamic_cast<TCodificationInUseObject*>(object);
  return o && !o->isDeleted() && o->Get_InUse();
}

// ---- the template item editor

TemplateItemRules::TemplateItemRules(TCodificationTemplateItem* item, bool readOnly, bool isNew)
    : item_(item), readOnly_(readOnly), new_(isNew) {}

QString TemplateItemRules::Caption() const {
  return QString::fromUtf8(new_ ? rs::AddTemplateItem : rs::ChangeTemplateItem);
}

// An item without a table is the typo-size item. The edited item itself is skipped in the search,
// so the present typo-size item can stay one.
bool TemplateItemRules::TypoSizeEnabled() const {
  if (readOnly_ || !item_) return false;
  for (auto* other : SetupItems(item_->Get_template()))
    if (other != item_ && !other->Get_codificationTable()) return false;
  return true;
}

std::vector<TCodificationTable*> TemplateItemRules::Tables() const {
  if (!item_) return {};
  auto all = SetupTables(catalogue::SessionOf(item_));
  std::vector<TCodificationTable*> used;
  // The item's own table is not counted as used. With tables A, B and C, this item on B and
  // another on A, the result is B and C, still in name order since remove_if keeps the order.
  for (auto* other : SetupItems(item_->Get_template()))
    if (other != item_ && other->Get_codificationTable()) used.push_back(other->Get_codificationTable());
  all.erase(std::remove_if(all.begin(), all.end(),
                           [&](auto* t) { return std::find(used.begin(), used.end(), t) != used.end(); }),
            all.end());
  return all;
}

TCodificationTable* TemplateItemRules::Table() const {
  return item_ ? item_->Get_codificationTable() : nullptr;
}

// An item with no table yet still starts on the table choice when typo-size is not open to it.
bool TemplateItemRules::TableChosenAtStart() const { return Table() || !TypoSizeEnabled(); }

bool TemplateItemRules::OkEnabled(bool typoSize, TCodificationTable* table) const {
  if (readOnly_) return false;
  return typoSize ? TypoSizeEnabled() : table != nullptr;
}

bool TemplateItemRules::Ok(bool typoSize, TCodificationTable* table) {
  if (!OkEnabled(typoSize, table)) return false;
  auto* wanted = typoSize ? nullptr : table;
  // Written only on a real change, so confirming an untouched item does not modify it. Null is the
  // stored form of typo-size.
  if (item_->Get_codificationTable() != wanted) item_->Set_codificationTable(wanted);
  return true;
}

// ---- the set-up

CodificationSetupLogic::CodificationSetupLogic(const catalogue::Session& session) : session_(session) {}

CodificationSetupLogic::~CodificationSetupLogic() = default;

void CodificationSetupLogic::Begin() {
  // Cleared for each showing, since a leftover ok_ would let the next one close without a question
  // and commit.
  valuesChanged_ = templatesChanged_ = ok_ = false;
  level_.open();
}

bool CodificationSetupLogic::CloseQuery() const {
  if (ok_) return true;
  // Without OK the undo level decides, and it is handed the yes/no box to put its question with.
  return level_.confirmRollback([](const QString& question) { return core::AskWarningYesNo(question); });
}

void CodificationSetupLogic::Close() {
  // Without an open level there is nothing to end, so a call before Begin has no effect.
  if (!level_.isOpen()) return;
  if (!ok_) {
    level_.rollback();
    return;
  }
  try {
    level_.commit();
  } catch (...) {
    // The level stays open: the window stays, and a cancel rolls it back.
    ok_ = false;
    // Passed on so the caller learns that the commit failed. With ok_ cleared, CloseQuery asks
    // again and the next Close rolls back, unless Ok is called once more.
    throw;
  }
}

// Shared by changing and deleting, so both refuse the same attributes.
bool CodificationSetupLogic::AttributeEditable(TCodificationAttribute* attribute) const {
  return attribute && !attribute->Get_Grouping() && !InUse(attribute);
}

void CodificationSetupLogic::NewAttribute() {
  OpenWindow([&] { uikit::windowOpener().call(kEditCodificationAttribute, session_, 0, nullptr); });
}

void CodificationSetupLogic::EditAttribute(int mode, TCodificationAttribute* attribute) {
  // Mode 2 passes for locked and grouping attributes too, while other modes need an editable one.
  // Null is refused in every mode, so adding goes through NewAttribute.
  if (!attribute || (mode != 2 && !AttributeEditable(attribute))) return;
  OpenWindow([&] { uikit::windowOpener().call(kEditCodificationAttribute, session_, mode, attribute); });
}

void CodificationSetupLogic::DeleteAttribute(TCodificationAttribute* attribute) {
  if (!AttributeEditable(attribute)) return;
  OpenWindow([&] { uikit::windowOpener().call(kDeleteCodificationAttribute, attribute); });
}

// The lock sits on the attribute: its values are editable as long as it is not in use itself.
// Grouping is not tested here, unlike in AttributeEditable.
bool CodificationSetupLogic::ValueEditable(TCodificationAttribute* attribute,
                                           TCodificationAttributeItem* value) const {
  return attribute && value && !InUse(attribute);
}

TCodificationAttributeItem* CodificationSetupLogic::NewValue(TCodificationAttribute* attribute) {
  if (!attribute || !session_.system) return nullptr;
  QString text;
  bool accepted = false;
  OpenWindow([&] {
    accepted =
        uikit::windowOpener().call(mainwindow::kInputString, attribute->Get_FullName(), text, true,
                                   catalogue::StoredTextLength(u"CodificationAttributeItem", u"ItemValue"));
  });
  // The value is created only after the prompt is accepted, so a cancel leaves no object behind to
  // remove.
  if (!accepted) return nullptr;
  auto* value = session_.system->create<TCodificationAttributeItem>();
  value->Set_Status(0);
  value->Set_ItemValue(text);
  value->Set_attribute(attribute);
  valuesChanged_ = true;
  return value;
}

bool CodificationSetupLogic::UpdateValue(TCodificationAttribute* attribute,
                                         TCodificationAttributeItem* value) {
  if (!ValueEditable(attribute, value)) return false;
  // The prompt gets the present text in the same variable that is written back on acceptance.
  // After a cancel the stored value is untouched.
  QString text = value->Get_ItemValue();
  bool accepted = false;
  OpenWindow([&] {
    accepted =
        uikit::windowOpener().call(mainwindow::kInputString, attribute->Get_FullName(), text, true,
                                   catalogue::StoredTextLength(u"CodificationAttributeItem", u"ItemValue"));
  });
  if (!accepted) return false;
  value->Set_ItemValue(text);
  valuesChanged_ = true;
  return true;
}

void CodificationSetupLogic::DeleteValue(TCodificationAttributeItem* value) {
  if (!value || !ValueEditable(value->Get_attribute(), value)) return;
  OpenWindow([&] { uikit::windowOpener().call(kDeleteCodificationAttributeItem, value); });
  valuesChanged_ = true;
}

bool CodificationSetupLogic::TableEditable(TCodificationTable* table) const { return table && !InUse(table); }

// A level of zero or more means an undo level is open. With no manager or no level, template and
// item edits are refused.
bool CodificationSetupLogic::Changeable() const {
  const catalogue::TUndoManager* undo = catalogue::GetUndoManager();
  return undo && undo->Level() >= 0;
}

bool CodificationSetupLogic::TemplateEditable(TCodificationTemplate* tmpl) const {
  return tmpl && !InUse(tmpl) && Changeable();
}

bool CodificationSetupLogic::ItemEditable(TCodificationTemplateItem* item) const {
  return item && !InUse(item) && Changeable();
}

bool CodificationSetupLogic::EditTable(int mode, TCodificationTable* table) {
  // Only mode 1 needs an unlocked table. The other modes pass unchecked, so a locked table can
  // still be opened in them.
  if (mode == 1 && !TableEditable(table)) return false;
  bool ok = false;
  OpenWindow([&] { ok = uikit::windowOpener().call(kEditCodificationTable, session_, mode, table); });
  return ok;
}

void CodificationSetupLogic::DeleteTable(TCodificationTable* table) {
  if (!TableEditable(table)) return;
  OpenWindow([&] { uikit::windowOpener().call(kDeleteCodificationTable, table); });
}

void CodificationSetupLogic::ShowTableCodes(TCodificationTable* table) {
  if (!table) return;
  OpenWindow([&] { uikit::windowOpener().call(kShowTableCodes, table, nullptr, nullptr, false); });
}

TCodificationTemplate* CodificationSetupLogic::EditTemplate(int mode, TCodificationTemplate* tmpl) {
  // Adding needs an open undo level, and changing also needs a template that is not in use. Other
  // modes pass unchecked, so a locked template can still be opened.
  if ((mode == 0 && !Changeable()) || (mode == 1 && !TemplateEditable(tmpl))) return nullptr;
  TCodificationTemplate* result = nullptr;
  OpenWindow([&] { result = uikit::windowOpener().call(kEditCodificationTemplate, session_, mode, tmpl); });
  return result;
}

bool CodificationSetupLogic::DeleteTemplate(TCodificationTemplate* tmpl) {
  if (!TemplateEditable(tmpl)) return false;
  bool deleted = false;
  OpenWindow([&] { deleted = uikit::windowOpener().call(kDeleteCodificationTemplate, tmpl); });
  // Or-ed in, so a cancelled deletion does not wipe the mark of an earlier one.
  templatesChanged_ |= deleted;
  return deleted;
}

TCodificationTemplateItem* CodificationSetupLogic::NewItem(TCodificationTemplate* tmpl) {
  if (!TemplateEditable(tmpl) || !session_.system) return nullptr;
  // Counted before the new item joins the template. Items 0, 1 and 2 give a count of 3, which is
  // the next free number.
  const int count = int(SetupItems(tmpl).size());
  auto* item = session_.system->create<TCodificationTemplateItem>();
  item->Set_num(count);
  // Linked before the editor opens, because TemplateItemRules finds the other items through the
  // item's template.
  item->Set_template(tmpl);
  bool ok = false;
  OpenWindow([&] { ok = uikit::windowOpener().call(kEditCodificationTemplateItem, item, false, true); });
  if (ok) return item;
  // The item had the last number, so its removal leaves no gap and needs no Renumber.
  item->Delete();
  return nullptr;
}

bool CodificationSetupLogic::EditItem(TCodificationTemplateItem* item, bool readOnly) {
  if (!item || (!readOnly && !ItemEditable(item))) return false;
  bool ok = false;
  OpenWindow([&] { ok = uikit::windowOpener().call(kEditCodificationTemplateItem, item, readOnly, false); });
  return ok;
}

bool CodificationSetupLogic::DeleteItem(TCodificationTemplateItem* item) {
  if (!ItemEditable(item)) return false;
  // Read before the deletion, since Renumber needs the template when the item may no longer give
  // it.
  auto* tmpl = item->Get_template();
  bool deleted = false;
  OpenWindow([&] { deleted = uikit::windowOpener().call(kDeleteCodificationTemplateItem, item); });
  if (!deleted) return false;
  Renumber(tmpl);
  templatesChanged_ = true;
  return true;
}

void CodificationSetupLogic::Renumber(TCodificationTemplate* tmpl) {
  int num = 0;
  // The counter has already advanced when a number is written, hence num - 1. Items left with 0, 2
  // and 3 become 0, 1 and 2, and numbers that already fit are not written. An item flagged as
  // deleted takes no number, as the test stops before the counter moves.
  for (auto* item : SetupItems(tmpl))
    if (!item->isDeleted() && item->Get_num() != num++) item->Set_num(num - 1);
}

bool CodificationSetupLogic::MoveUpEnabled(TCodificationTemplateItem* item) const {
  return ItemEditable(item) && item->Get_num() > 0;
}

bool CodificationSetupLogic::MoveDownEnabled(TCodificationTemplateItem* item) const {
  // Relies on gapless numbers: with three items the last has num 2, and 2 < 2 is false.
  return ItemEditable(item) && item->Get_num() < int(SetupItems(item->Get_template()).size()) - 1;
}

void CodificationSetupLogic::MoveUp(TCodificationTemplateItem* item) {
  if (MoveUpEnabled(item)) swap(item, -1);
}

void CodificationSetupLogic::MoveDown(TCodificationTemplateItem* item) {
  if (MoveDownEnabled(item)) swap(item, +1);
}

// Exchanges numbers with the neighbour, so the set of numbers stays the same. Moving item 2 up
// (delta -1) gives the item at 1 the number 2, and the moved item takes 1. When no other item has
// the wanted number, nothing is changed.
void CodificationSetupLogic::swap(TCodificationTemplateItem* item, int delta) {
  const int num = item->Get_num();
  for (auto* other : SetupItems(item->Get_template()))
    if (other != item && other->Get_num() == num + delta) {
      other->Set_num(num);
      item->Set_num(num + delta);
      return;
    }
}

void CodificationSetupLogic::ShowItemCodes(TCodificationTemplateItem* item) {
  if (!item) return;
  // An item without a table is the typo-size item, whose codes have a window of their own.
  if (auto* table = item->Get_codificationTable())
    ShowTableCodes(table);
  else
    OpenWindow([&] { uikit::windowOpener().call(kShowTypoSizeCodes, session_, nullptr, nullptr, false); });
}

// ---- the editors

TCodificationAttribute* AttributeEditorRules::Ok(const catalogue::Session& session,
                                                 TCodificationAttribute* attribute, const QString& name,
                                                 TCodificationTopic* topic, const QString& description) {
  // Tested before anything is created, so a refused OK leaves no half-filled attribute. A null
  // attribute means a new one with status 0, while an existing one keeps its status.
  if (!OkEnabled(name, topic)) return nullptr;
  if (!attribute) {
    if (!session.system) return nullptr;
    attribute = session.system->create<TCodificationAttribute>();
    attribute->Set_Status(0);
  }
  attribute->Set_codificationTopic(topic);
  attribute->Set_Name(name.trimmed());
  attribute->Set_Description(description.toUtf8());
  // Runs on every accepted OK, for changed attributes as well as new ones.
  GetHiddenAttributeItem(attribute);
  return attribute;
}

TCodificationTable* TableEditorRules::Ok(const catalogue::Session& session, TCodificationTable* table,
                                         const QString& name, int codeSize,
                                         TCodificationAttribute* attribute) {
  if (!OkEnabled(name, attribute)) return nullptr;
  if (!table) {
    if (!session.system) return nullptr;
    table = session.system->create<TCodificationTable>();
    table->Set_Status(0);
  }
  table->Set_Name(name.trimmed());
  // Held within 1 to 50 whatever the editor passes: 0 becomes 1 and 80 becomes 50.
  table->Set_CodeSize(std::clamp(codeSize, 1, 50));
  table->Set_attribute(attribute);
  return table;
}

// Works like the other two editors' Ok, but only the name is required. An empty description is
// accepted and written.
TCodificationTemplate* TemplateEditorRules::Ok(const catalogue::Session& session, TCodificationTemplate* tmpl,
                                               const QString& name, const QString& description) {
  if (!OkEnabled(name)) return nullptr;
  if (!tmpl) {
    if (!session.system) return nullptr;
    tmpl = session.system->create<TCodificationTemplate>();
    tmpl->Set_Status(0);
  }
  tmpl->Set_Name(name.trimmed());
  tmpl->Set_Description(description.toUtf8());
  return tmpl;
}

}  // namespace codifier
