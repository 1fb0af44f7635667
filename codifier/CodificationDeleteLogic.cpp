/*
 * Deletes one codification object after a question, together with what depends on it, and supplies
 * the tree of affected objects shown beforehand. The tree comes from a table that gives each class
 * its text and child queries; a second table holds the window texts per kind. Confirm() asks, then
 * DeleteObject() runs the deletion for the kind inside an undo transaction, so it happens wholly
 * or not at all. The free delete functions open no transaction themselves and build on one
 * another: an attribute deletes its tables, and a table its template items.
 */
#include "codifier/CodificationDeleteLogic.h"

#include <algorithm>
#include <exception>

#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/Undo.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"

namespace codifier {

namespace {

using K = CodificationDeleteKind;

QString question(const char* what, const char* change) {
  return QStringLiteral("Внимание !\nУдаление %1 приведет к %2\nперечисленных в дереве объектов\nУдалить ?")
      .arg(QString::fromUtf8(what), QString::fromUtf8(change));
}

const QString kAttributeQuestion = QStringLiteral(
    "Внимание !\nУдаление атрибута приведет к удалению зависимых таблиц и его значений,\nа также к изменению "
    "в "
    "кодификации перечисленных в дереве объектов\nУдалить ?");
const QString kExit = QStringLiteral("В&ыход");

// Per node class: its text and the lists of its children, in order.
struct NodeLevel {
  // A function rather than a reference, so the class information is fetched at look-up and not
  // while the table is built.
  const bo::ClassInfo& (*cls)();
  const char16_t* text;
  std::vector<const char16_t*> children;
};

// Objects whose codification uses a code of the template item, sorted by the name shown.
const char16_t kCodedObjects[] = u"objectCode.codificationObject.objects->orderby(displayName)";
const char16_t kValueObjects[] = u"codificationCode.inTable.nameAbleObject->orderby(displayName)";

const std::vector<NodeLevel>& levels() {
  static const std::vector<NodeLevel> table{
      {&TCodificationGroup::staticClassInfo,
       u"name",
       {u"members->orderby(name)", u"objects->orderby(displayName)"}},
      {&TCodificationTemplate::staticClassInfo, u"name", {u"items->orderby(fullName)"}},
      {&TCodificationTemplateItem::staticClassInfo, u"fullName", {kCodedObjects}},
      {&TCodificationTable::staticClassInfo, u"name", {u"items->orderby(fullName)"}},
      {&TCodificationAttribute::staticClassInfo,
       u"fullName",
       {u"tables->orderby(name)", u"items->orderby(itemValue)"}},
      {&TCodificationAttributeItem::staticClassInfo, u"itemValue", {kValueObjects}},
      {&TCodificationTSV::staticClassInfo, u"code", {u"codificationObject.objects->orderby(displayName)"}},
      {&TCodificationCode::staticClassInfo,
       u"code",
       {u"codificationObject.objects->union(inTable.nameAbleObject)->asSet->orderby(displayName)"}},
  };
  return table;
}

// Takes the first entry whose class the node is or derives from. Null means a leaf: Children() is
// then empty and NodeText() falls back to displayName.
const NodeLevel* levelOf(bo::BusinessObject* node) {
  for (const auto& level : levels())
    if (node->classInfo().isA(level.cls())) return &level;
  return nullptr;
}

// The template's items in their order, the one left out.
std::vector<TCodificationTemplateItem*> itemsBut(TCodificationTemplate* tmpl,
                                                 TCodificationTemplateItem* but) {
  std::vector<TCodificationTemplateItem*> items;
  for (auto* i : tmpl->Get_items())
    if (i != but && !i->isDeleted()) items.push_back(static_cast<TCodificationTemplateItem*>(i));
  // Stable, so items that share a number keep their relative order.
  std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->Get_num() < b->Get_num(); });
  return items;
}

void renumber(const std::vector<TCodificationTemplateItem*>& items) {
  // Writes just the numbers that differ, leaving other items unmodified. After deleting item 1 of
  // 0, 1, 2, 3, the rest hold 0, 2, 3 and become 0, 1, 2 with two writes.
  for (int n = 0; n < int(items.size()); ++n)
    if (items[n]->Get_num() != n) items[n]->Set_num(n);
}

}  // namespace

const std::vector<CodificationDeleteWindow>& CodificationDeleteWindows() {
  // Rows must follow the numeric order of CodificationDeleteKind, because
  // CodificationDeleteWindowOf() uses the kind as an index. A new kind needs its row at the
  // matching place.
  static const std::vector<CodificationDeleteWindow> table{
      {K::Group, "DeleteCodificationGroup", "TfrmCodificationDeleteGroup", "CodificationGroup",
       "Удаление группы кодификации", 327, kExit, question("группы", "удалению кодификации")},
      {K::Template, "DeleteCodificationTemplate", "TfrmCodificationDeleteTemplate", "CodificationTemplate",
       "Удаление шаблона кодификации", 329, kExit, question("шаблона", "изменению в кодификации")},
      {K::TemplateItem, "DeleteCodificationTemplateItem", "TfrmCodificationDeleteTemplateItem",
       "CodificationTemplateItem", "Удаление элемента шаблона кодификации", 330, kExit,
       question("элемента шаблона", "изменению в кодификации")},
      {K::Table, "DeleteCodificationTable", "TfrmCodificationDeleteTable", "CodificationTable",
       "Удаление таблицы кодификации", 328, kExit, question("таблицы", "изменению в кодификации")},
      {K::Attribute, "DeleteCodificationAttribute", "TfrmCodificationDeleteAttribute",
       "CodificationAttribute", "Удаление атрибута кодификации", 321, QStringLiteral("О&тмена"),
       kAttributeQuestion},
      {K::AttributeItem, "DeleteCodificationAttributeItem", "TfrmCodificationDeleteAttributeItem",
       "CodificationAttributeItem", "Удаление значения атрибута кодификации", 324, kExit, kAttributeQuestion},
      {K::TSV, "DeleteCodificationTSV", "TfrmCodificationDeleteCodificationTSV", "CodificationTSV",
       "Удаление кода типоразмера", 326, kExit, question("кода типоразмера", "изменению в кодификации")},
      {K::Code, "DeleteCodificationCode", "TfrmCodificationDeleteCodificationCode", "CodificationCode",
       "Удаление кода", 325, kExit, question("кода", "изменению в кодификации")},
  };
  return table;
}

const CodificationDeleteWindow& CodificationDeleteWindowOf(CodificationDeleteKind kind) {
  // at() throws for a kind without a row.
  return CodificationDeleteWindows().at(static_cast<size_t>(kind));
}

void DeleteTemplateItem(TCodificationTemplateItem* item) {
  auto* tmpl = item->Get_template();
  // The remaining items are gathered while the item still leads to its template; an item without
  // one leaves nothing to renumber.
  const auto others = tmpl ? itemsBut(tmpl, item) : std::vector<TCodificationTemplateItem*>{};
  item->Delete();
  renumber(others);
}

void DeleteCodificationTable(TCodificationTable* table) {
  // Cleared links would turn the items into more typo-size items of their
  // templates: the items go with their table.
  std::vector<TCodificationTemplateItem*> items;
  // Copied first, because deleting items may change the list being walked. Each item goes through
  // DeleteTemplateItem(), so every template concerned closes the gap in its numbering.
  for (auto* i : table->Get_items()) items.push_back(static_cast<TCodificationTemplateItem*>(i));
  for (auto* item : items) DeleteTemplateItem(item);
  table->Delete();
}

void DeleteCodificationAttribute(TCodificationAttribute* attribute) {
  std::vector<TCodificationTable*> tables;
  for (auto* t : attribute->Get_tables()) tables.push_back(static_cast<TCodificationTable*>(t));
  // Tables go before the values and the attribute, through the function that also removes their
  // template items; deleting them directly would leave those items behind.
  for (auto* table : tables) DeleteCodificationTable(table);
  std::vector<bo::BusinessObject*> values(attribute->Get_items().begin(), attribute->Get_items().end());
  for (auto* value : values) value->Delete();
  attribute->Delete();
}

void DeleteTableCode(TCodificationCode* code) {
  // The link is fetched before the deletion, while the code still refers to it.
  auto* link = code->Get_inTable();
  code->Delete();
  // A link without any attribute value left no longer serves the object, so it goes too. It may
  // already have been deleted along with the code, hence the check.
  if (link && !link->isDeleted() && link->Get_attributeItem().Count() == 0) link->Delete();
}

CodificationDeleteLogic::CodificationDeleteLogic(CodificationDeleteKind kind, bo::BusinessObject* object)
    : window_(CodificationDeleteWindowOf(kind)), object_(object) {
  // The object to delete is the first current node, so Inform() works at once if it is itself a
  // coded object.
  SetCurrentNode(object);
}

std::vector<bo::BusinessObject*> CodificationDeleteLogic::Children(bo::BusinessObject* node) const {
  std::vector<bo::BusinessObject*> out;
  const NodeLevel* level = node ? levelOf(node) : nullptr;
  if (!level) return out;
  // The lists keep their order in the table: a group shows its subgroups before its objects.
  for (const char16_t* list : level->children) {
    const auto e = bo::ocl::evaluate(node->system(), node, list);
    if (e.kind == bo::ocl::Element::Kind::Object) out.push_back(e.object);
    for (auto* o : e.objects) out.push_back(o);
  }
  return out;
}

QString CodificationDeleteLogic::NodeText(bo::BusinessObject* node) const {
  if (!node) return {};
  // A hidden value shows its attribute's name in a fixed phrase instead of its internal text.
  if (auto* value = dynamic_cast<TCodificationAttributeItem*>(node); value && value->Get_Hidden()) {
    auto* attribute = value->Get_attribute();
    return QStringLiteral("(Без учета \"%1\")").arg(attribute ? attribute->Get_Name() : QString());
  }
  const NodeLevel* level = levelOf(node);
  return bo::ocl::evaluate(node->system(), node, level ? level->text : u"displayName").value.toString();
}

void CodificationDeleteLogic::SetCurrentNode(bo::BusinessObject* node) {
  // Shapes count in the window that deletes a code and in no other. Any other node clears the
  // object, and Inform() then does nothing.
  const bool coded = node && (dynamic_cast<TSortamentEx*>(node) || dynamic_cast<TMaterial*>(node) ||
                              (window_.kind == K::Code && dynamic_cast<TShape*>(node)));
  coded_ = coded ? node : nullptr;
}

void CodificationDeleteLogic::Inform() const {
  if (!coded_) return;
  try {
    uikit::windowOpener().call(kShowCodificationObjectInfo, coded_);
  } catch (const uikit::WindowNotAvailable& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
}

CodificationDeleteLogic::Outcome CodificationDeleteLogic::Confirm() {
  // Once the object is deleted, a further call returns before asking, so the dead object is not
  // touched again.
  if (deleted_ || !core::AskWarningYesNo(window_.question)) return Outcome::Kept;
  // For the other kinds an exception leaves Confirm() and the caller must handle it; a table code
  // reports it as Failed and keeps the message.
  if (window_.kind != K::Code) {
    DeleteObject();
    return Outcome::Deleted;
  }
  try {
    DeleteObject();
    return Outcome::Deleted;
  } catch (const std::exception& e) {
    failure_ = veltrano::UserMessage(e);
    core::ShowError(failure_);
    return Outcome::Failed;
  }
}

void CodificationDeleteLogic::DeleteObject() {
  // Several objects may go: one that fails takes the earlier ones back, so a
  // refused deletion changes nothing.
  bo::UndoHandler& undo = object_->system().undoHandler();
  // Every way out must close this transaction, or the undo stack would stay one level too deep.
  undo.startTransaction();
  try {
    deleteInOrder();
  } catch (...) {
    undo.rollbackTransaction();
    // Thrown on, so that the caller learns of the failure after the changes are taken back.
    throw;
  }
  undo.commitTransaction();
  // Set after the commit, so a failed attempt can be confirmed again.
  deleted_ = true;
}

void CodificationDeleteLogic::deleteInOrder() {
  // The casts below trust that the object given to the constructor is of the class its kind names.
  switch (window_.kind) {
    case K::TemplateItem:
      DeleteTemplateItem(static_cast<TCodificationTemplateItem*>(object_));
      break;
    case K::Table:
      DeleteCodificationTable(static_cast<TCodificationTable*>(object_));
      break;
    case K::Attribute:
      DeleteCodificationAttribute(static_cast<TCodificationAttribute*>(object_));
      break;
    case K::Code:
      DeleteTableCode(static_cast<TCodificationCode*>(object_));
      break;
    default:
      // Groups, templates, attribute values and typo-size codes need no further steps here.
      object_->Delete();
  }
}

}  // namespace codifier
