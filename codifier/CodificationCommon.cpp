/*
 * Gives the codifier's windows their common look-ups and small rules. Groups are found by queries
 * on the object system or by walking a code level by level, and table codes are reached through
 * the link between an object and a table. The code chosen for a template item lives in a
 * process-wide hash outside the object system, while the item's TagDerived says whether that entry
 * counts. Some functions create what is missing, so a call that looks like a query may change the
 * model.
 */
#include "codifier/CodificationCommon.h"

#include <QHash>
#include <set>

#include "core/Messages.h"
#include "model/CodeTexts.h"
#include "model/CodificationTopics.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"

namespace codifier {

namespace {

// A query result carries either one object or a list, and both end up in the vector. The casts are
// unchecked, so pass only results of expressions that yield codification groups.
std::vector<TCodificationGroup*> groupsOf(const bo::ocl::Element& e) {
  std::vector<TCodificationGroup*> out;
  if (e.kind == bo::ocl::Element::Kind::Object) out.push_back(static_cast<TCodificationGroup*>(e.object));
  for (auto* o : e.objects) out.push_back(static_cast<TCodificationGroup*>(o));
  return out;
}

// The visible groups without parent, in the object system's order.
std::vector<TCodificationGroup*> rootGroups(bo::ObjectSystem& system) {
  return groupsOf(bo::ocl::evaluate(
      system, nullptr, u"CodificationGroup.allInstances->select(partOf->isEmpty and not hidden)"));
}

std::vector<TCodificationGroup*> membersOf(TCodificationGroup* group) {
  std::vector<TCodificationGroup*> out;
  for (auto* g : group->Get_members()) out.push_back(static_cast<TCodificationGroup*>(g));
  return out;
}

}  // namespace

QString GetTopicText(int action, int topic) { return model::GetTopicText(action, topic); }

QString GetCodificationCodeText(TNameAbleObject* object) {
  return object ? model::GetCodificationCodeText(object) : QString();
}

TCodificationGroup* GetHiddenCodificationGroup(bo::ObjectSystem& system) {
  return model::GetHiddenCodificationGroup(system);
}

TCodificationAttributeItem* GetHiddenAttributeItem(TCodificationAttribute* attribute) {
  return attribute ? attribute->GetHiddenItem() : nullptr;
}

TCodificationCode* FindObjectTableCode(TCodificationTemplateItem* item, bo::BusinessObject* object,
                                       TCodificationAttributeItem* value) {
  auto* named = dynamic_cast<TNameAbleObject*>(object);
  // An object without a name class, like a missing item or value, has no table code and is no
  // error.
  if (!item || !named || !value) return nullptr;
  auto* table = item->Get_codificationTable();
  if (!table) return nullptr;
  for (auto* link : named->Get_CodificationObjectInTable()) {
    auto* inTable = static_cast<TCodificationObjectInTable*>(link);
    if (inTable->Get_codificationTable() != table) continue;
    for (auto* code : inTable->Get_CodificationCode()) {
      auto* c = static_cast<TCodificationCode*>(code);
      if (c->Get_attributeItem() == value) return c;
    }
  }
  return nullptr;
}

TCodificationCode* MakeObjectTableCode(TCodificationTable* table, TNameAbleObject* object,
                                       TCodificationAttributeItem* value) {
  auto tables = object->Get_codificationTable();
  // Links are found by position: the link at index i belongs to the table at index i. The table
  // must therefore be in the list before IndexOf is asked, and the same holds for the values and
  // their codes below.
  if (!tables.Includes(table)) tables.Add(table);
  auto* link = object->Get_CodificationObjectInTable().GetItem(tables.IndexOf(table));
  auto values = link->Get_attributeItem();
  if (!values.Includes(value)) values.Add(value);
  return link->Get_CodificationCode().GetItem(values.IndexOf(value));
}

void CheckGroupCodeLengths(TCodificationGroup* group) {
  if (!group) return;
  const auto level = group->Get_partOf() ? membersOf(group->Get_partOf()) : rootGroups(group->system());
  std::set<qsizetype> lengths;
  // A set keeps each length once, so codes "01", "02" and "003" leave 2 and 3 and bring the
  // warning.
  for (auto* g : level) lengths.insert(g->Get_Code().size());
  if (lengths.size() > 1)
    core::ShowMessageBox(QString::fromUtf8(rs::GroupCodeLengths), uikit::BoxIconWarning);
}

TCodificationGroup* FindCodificationGroupByCode(bo::ObjectSystem& system, TCodificationGroup* parent,
                                                const QString& code) {
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varCode"), bo::ocl::Element::fromValue(code));
  // The code is passed as a variable, so quotes in it cannot break the expression. Unlike
  // rootGroups(), the root query also finds hidden groups.
  const auto e = parent ? bo::ocl::evaluate(system, parent, u"members->select(code=varCode)->first", &vars)
                        : bo::ocl::evaluate(system, nullptr,
                                            u"CodificationGroup.allInstances->select(partOf->isEmpty and "
                                            u"code=varCode)->first",
                                            &vars);
  return e.kind == bo::ocl::Element::Kind::Object ? static_cast<TCodificationGroup*>(e.object) : nullptr;
}

TCodificationGroup* FindCodificationGroupByCodePath(bo::ObjectSystem& system, QString& code) {
  TCodificationGroup* result = nullptr;
  QString rest = code;
  for (auto candidates = rootGroups(system); !candidates.empty();) {
    // The first group's code length stands for the whole level, which is why
    // CheckGroupCodeLengths() warns about mixed lengths. With "0112345", root "01" and its member
    // "12", the pieces "01" and "12" match and "345" is left. If "12" had members with
    // two-character codes but none "34", that piece would go too, leaving "5".
    const qsizetype length = candidates.front()->Get_Code().size();
    const QString piece = rest.left(length);
    rest.remove(0, piece.size());
    TCodificationGroup* found = nullptr;
    for (auto* g : candidates)
      if (g->Get_Code() == piece) {
        found = g;
        break;
      }
    if (!found) break;
    result = found;
    candidates = membersOf(found);
  }
  code = rest;
  return result;
}

namespace {
// The chosen codes by item. A code keeps its address for the life of its
// object system (its number changes when it is first saved); an entry
// counts only while its item's TagDerived is set, so an item made later at
// the same address starts with none.
QHash<TCodificationTemplateItem*, TCodificationAbsCode*>& chosenCodes() {
  // Shared by all object systems in the process; the item's address is the key.
  static QHash<TCodificationTemplateItem*, TCodificationAbsCode*> codes;
  return codes;
}
}  // namespace

TCodificationAbsCode* ChosenCode(TCodificationTemplateItem* item) {
  // The tag is tested before the hash, since an entry under this address may stem from an earlier
  // item.
  if (!item || item->Get_TagDerived() == 0) return nullptr;
  TCodificationAbsCode* code = chosenCodes().value(item);
  return code && !code->isDeleted() ? code : nullptr;
}

// TagDerived changes with every choice, so what derives from it recomputes.
void SetChosenCode(TCodificationTemplateItem* item, TCodificationAbsCode* code) {
  if (!item) return;
  // A code from another object system cannot belong to this item and clears the choice instead.
  if (code && &code->system() != &item->system()) code = nullptr;
  static int serial = 0;
  if (!code) {
    chosenCodes().remove(item);
    // Written only when it differs, so clearing an item without a choice triggers no
    // recomputation.
    if (item->Get_TagDerived() != 0) item->Set_TagDerived(0);
    return;
  }
  // Choosing the same code again leaves the tag alone, so nothing recomputes.
  if (ChosenCode(item) == code) return;
  // The entry goes in before the tag changes, so whatever recomputes on the tag already finds the
  // new code.
  chosenCodes().insert(item, code);
  // Zero is skipped because it marks an item without a choice.
  item->Set_TagDerived(++serial == 0 ? ++serial : serial);
}

int NodeImageIndex(bo::BusinessObject* object, bool selected, bool expandedWithChildren) {
  if (!object) return -1;
  const int plus = selected ? 1 : 0;
  // An open group with members that is selected gives 2 + 1 = 3; the open flag has no effect on
  // other classes.
  if (dynamic_cast<TCodificationGroup*>(object)) return (expandedWithChildren ? 2 : 0) + plus;
  struct Base {
    const bo::ClassInfo& cls;
    int index;
  };
  const Base bases[] = {
      {TMaterial::staticClassInfo(), 4},
      {TSortamentEx::staticClassInfo(), 6},
      {TShape::staticClassInfo(), 8},
      {TCodificationTable::staticClassInfo(), 10},
      {TCodificationTemplate::staticClassInfo(), 12},
      {TCodificationAttribute::staticClassInfo(), 14},
      {TCodificationTemplateItem::staticClassInfo(), 16},
      {TCodificationAttributeItem::staticClassInfo(), 18},
  };
  // isA also accepts subclasses, and the first match wins. A selected table gives 10 + 1 = 11.
  for (const Base& b : bases)
    if (object->classInfo().isA(b.cls)) return b.index + plus;
  return -1;
}

QString CodeSizeText(TCodificationTemplateItem* item) {
  auto* table = item ? item->Get_codificationTable() : nullptr;
  return table ? QString::number(table->Get_CodeSize()) : QString();
}

void OpenWindow(const std::function<void()>& open) {
  // Other exceptions pass through to the caller.
  try {
    open();
  } catch (const uikit::WindowNotAvailable& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
}

}  // namespace codifier
