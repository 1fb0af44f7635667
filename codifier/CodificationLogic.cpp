/*
 * Composes an object's code from a codification group and the codes chosen for the items of its
 * template, then writes it to the object along with the links it was built from. SetGroup picks
 * the template and the current item. ComposeCurrentCode joins the group's full code with the
 * chosen codes, which the code forms record per item, and notes in allChosen_ whether one is
 * missing. Commands and ApplyCode compose again before they read that flag. Changes to the group
 * tree go through editor windows or Paste, and a group added, changed or moved has its code
 * lengths checked afterwards.
 */
#include "codifier/CodificationLogic.h"

#include <algorithm>

#include "catalogue/LookUps.h"
#include "catalogue/SaveConflictText.h"
#include "catalogue/UndoManager.h"
#include "codifier/CodificationCommon.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"

namespace codifier {

namespace {

// Objects that are neither a material nor a sortament instance are passed over without a message,
// and storedCode answers an empty text for them.
void writeCode(bo::BusinessObject* object, const QString& code) {
  if (auto* m = dynamic_cast<TMaterial*>(object))
    m->Set_Code(code);
  else if (auto* ex = dynamic_cast<TSortamentEx*>(object))
    ex->Set_Code(code);
}

QString storedCode(bo::BusinessObject* object) {
  if (auto* m = dynamic_cast<TMaterial*>(object)) return m->Get_Code();
  if (auto* ex = dynamic_cast<TSortamentEx*>(object)) return ex->Get_Code();
  return {};
}

// A group link with its code links.
void deleteGroupLink(TCodificationObject* link) {
  // Deleting a code link shortens the list, so the first entry is taken until none is left;
  // counting an index upwards would skip entries.
  auto codes = link->Get_CodificationObjectCode();
  while (codes.Count() > 0) codes.GetItem(0)->Delete();
  link->Delete();
}

}  // namespace

std::vector<TCodificationGroup*> CodificationRoots(const catalogue::Session& session, bool byCode) {
  if (!session.mapper) return {};
  return bo::ocl::objectsAs<TCodificationGroup>(bo::evaluateQuery(
      *session.mapper,
      byCode ? u"CodificationGroup.allInstances->select((partOf=nil)and(not hidden))->orderby(code)"
             : u"CodificationGroup.allInstances->select((partOf=nil)and(not hidden))->orderby(name)",
      // In memory: a group made inside the caller's open level is not saved yet.
      nullptr, bo::EvalMode::Memory));
}

std::vector<TCodificationGroup*> CodificationMembers(TCodificationGroup* group, bool byCode) {
  if (!group) return {};
  return bo::ocl::objectsAs<TCodificationGroup>(bo::ocl::evaluate(
      group->system(), group, byCode ? u"members->orderby(code)" : u"members->orderby(name)"));
}

QString CodificationNodeText(TCodificationGroup* group, bool byCode) {
  if (!group) return {};
  // The sort key comes first: code "12" and name "Bolts" read "12 - Bolts" by code and "Bolts -
  // 12" by name.
  return byCode ? group->Get_Code() + QStringLiteral(" - ") + group->Get_Name()
                : group->Get_Name() + QStringLiteral(" - ") + group->Get_Code();
}

CodificationLogic::CodificationLogic(const catalogue::Session& session, bo::BusinessObject* object)
    : session_(session), object_(object), initialCode_(storedCode(object)) {}

bool CodificationLogic::ObjectIsGrouped() const {
  auto* named = dynamic_cast<TNameAbleObject*>(object_);
  return named && named->Get_codificationGroup().Count() > 0;
}

TCodificationGroup* CodificationLogic::Open() {
  cut_ = nullptr;
  initialCode_ = storedCode(object_);
  auto* named = dynamic_cast<TNameAbleObject*>(object_);
  if (!named) return nullptr;
  auto groups = named->Get_codificationGroup();
  // A group link takes precedence; the stored code is searched only for an object without one.
  if (groups.Count() > 0) return groups.GetItem(0);
  if (initialCode_.isEmpty() || !session_.system) return nullptr;
  // The search gets a copy, so initialCode_ keeps the whole code.
  QString rest = initialCode_;
  return FindCodificationGroupByCodePath(*session_.system, rest);
}

void CodificationLogic::Close() {
  // Nothing while a caller's level is open: the caller commits or rolls back.
  catalogue::SaveChanges();
}

bool CodificationLogic::SetGroup(TCodificationGroup* group) {
  group_ = group;
  current_ = nullptr;
  // The template comes from the group that Get_templateGroup answers, which need not be this
  // group. Commands and UnselectTemplate look at the group's own template instead.
  auto* holder = group ? group->Get_templateGroup() : nullptr;
  auto* shown = holder ? holder->Get_template() : nullptr;
  const bool changed = shown != template_;
  template_ = shown;
  if (changed) item_ = nullptr;
  const auto items = Items();
  // Within the same template the current item is kept while it is still listed; otherwise the
  // first item becomes current, or none for an empty template. Items reads template_, so that has
  // to be set before.
  if (!item_ || std::find(items.begin(), items.end(), item_) == items.end())
    item_ = items.empty() ? nullptr : items.front();
  return changed;
}

std::vector<TCodificationTemplateItem*> CodificationLogic::Items() const {
  if (!template_ || template_->isDeleted()) return {};
  return bo::ocl::objectsAs<TCodificationTemplateItem>(
      bo::ocl::evaluate(template_->system(), template_, u"items->orderby(num)"));
}

bool CodificationLogic::IsTypoSizeItem(TCodificationTemplateItem* item) {
  return item && !item->Get_codificationTable();
}

bool CodificationLogic::TemplateSuitsObject(TCodificationTemplate* tmpl, bo::BusinessObject* object) {
  if (!tmpl) return false;
  // A sortament instance suits any template. For other objects, and for none, one item with a
  // topic other than 0 is enough to refuse; a template without items suits.
  if (dynamic_cast<TSortamentEx*>(object)) return true;
  auto items = tmpl->Get_items();
  for (int i = 0; i < items.Count(); ++i)
    if (items.GetItem(i)->Get_Topic() != 0) return false;
  return true;
}

QString CodificationLogic::DockText() const {
  if (!template_) return QString::fromUtf8(rs::NoTemplate);
  if (!Suits()) return QString::fromUtf8(rs::TemplateNotForMaterials);
  return {};
}

std::vector<TNameAbleObject*> CodificationLogic::GroupObjects() const {
  if (!group_ || group_->isDeleted()) return {};
  return bo::ocl::objectsAs<TNameAbleObject>(
      bo::ocl::evaluate(group_->system(), group_, u"objects->select(visibleFlat)->orderby(name)"));
}

TCodificationTemplateItem* CodificationLogic::PreviousItem() const {
  const auto items = Items();
  // A current item that is null or no longer listed has no neighbours, here and in NextItem.
  auto it = std::find(items.begin(), items.end(), item_);
  return it == items.end() || it == items.begin() ? nullptr : *(it - 1);
}

TCodificationTemplateItem* CodificationLogic::NextItem() const {
  const auto items = Items();
  auto it = std::find(items.begin(), items.end(), item_);
  return it == items.end() || it + 1 == items.end() ? nullptr : *(it + 1);
}

int CodificationLogic::lengthOf(TCodificationTemplateItem* item) const {
  // The codeLength callback, when set, decides alone. Otherwise a table item uses its table's code
  // size and a typo-size item that of the instance's sortament, or 0 when there is none.
  if (codeLength) return codeLength(item);
  if (auto* table = item->Get_codificationTable()) return table->Get_CodeSize();
  auto* instance = dynamic_cast<TSortamentEx*>(object_);
  auto* value = instance ? instance->Get_typoSizeValue() : nullptr;
  auto* sortament = value ? value->Get_sortament() : nullptr;
  return sortament ? sortament->Get_CodeSize() : 0;
}

QString CodificationLogic::ComposeCurrentCode() {
  allChosen_ = false;
  // A group deleted meanwhile (its deletion window is open) counts as none.
  if (!group_ || group_->isDeleted()) return {};
  QString code = group_->Get_FullCode();
  allChosen_ = true;
  if (!object_ || !Suits()) return code;
  for (auto* item : Items()) {
    if (auto* chosen = ChosenCode(item)) {
      code += chosen->Get_Code();
    } else {
      allChosen_ = false;
      code += QString(std::max(0, lengthOf(item)), QLatin1Char('?'));
    }
  }
  return code;
}

bool CodificationLogic::ItemMissing(TCodificationTemplateItem* item) const {
  return object_ && item && !ChosenCode(item);
}

CodifierCommands CodificationLogic::Commands() const {
  CodifierCommands c;
  if (group_ && group_->isDeleted()) return c;
  c.informObj = c.disconnect = current_ != nullptr;
  c.update = c.informGroupVisible = group_ != nullptr;
  c.unselectTemplate = group_ && group_->Get_template();
  // A group can't be pasted onto itself or below itself, since it would become its own ancestor.
  c.paste = group_ && cut_ && group_ != cut_ && !group_->Get_allParents().Includes(cut_);
  c.notes = item_ != nullptr;
  c.tableNotesVisible = item_ && item_->Get_codificationTable();
  const int count = int(Items().size());
  // Counts on item numbers running from 0 without gaps: of three items, numbers 0 and 1 have a
  // next one.
  c.next = item_ && item_->Get_num() < count - 1;
  c.prev = item_ && item_->Get_num() > 0;
  c.applyVisible = object_ != nullptr;
  auto* self = const_cast<CodificationLogic*>(this);
  // The choices are made in the code forms, so allChosen_ may be out of date here and is worked
  // out again. The const_cast is needed because composing writes that flag.
  self->ComposeCurrentCode();
  c.applyEnabled = c.applyVisible && Suits() && allChosen_;
  return c;
}

QString HolderText(bo::BusinessObject* holder, TNameAbleObject* coded) {
  auto* other = dynamic_cast<TNameAbleObject*>(holder);
  const QString name = other ? other->Get_DisplayName() : QString();
  // A different display name tells the two objects apart by itself, so it is returned without
  // details.
  if (!other || !coded || name != coded->Get_DisplayName()) return name;
  // Read alike: what tells the holder from the object being coded.
  QStringList parts{catalogue::ClassCaption(holder->classInfo().name)};
  QStringList path = catalogue::GetObjectPath(holder);
  // The last part is dropped to leave only what lies above it: A / B / X becomes A / B.
  if (!path.isEmpty()) path.removeLast();
  if (!path.isEmpty()) parts << QStringLiteral("группа «%1»").arg(path.join(QStringLiteral(" / ")));
  for (bo::BusinessObject* o : other->Get_codificationGroup())
    if (auto* group = dynamic_cast<TCodificationGroup*>(o))
      parts << QStringLiteral("группа кодификатора «%1 - %2»").arg(group->Get_FullCode(), group->Get_Name());
  parts << QStringLiteral("идентификатор %1").arg(other->GetObjectID());
  return QStringLiteral("%1: другой объект — %2").arg(name, parts.join(QStringLiteral(", ")));
}

bool CodificationLogic::ApplyCode() {
  // Composing comes first because it sets the allChosen_ tested below.
  const QString code = ComposeCurrentCode();
  auto* named = dynamic_cast<TNameAbleObject*>(object_);
  if (!named || !group_ || !Suits() || !allChosen_ || !session_.system) return false;
  int count = 0;
  bo::BusinessObject* holder = catalogue::FindByCode(*session_.system, code, count);
  // The code is free when nobody holds it or when this object is its only holder, so applying the
  // same code again passes. With two or more holders it is refused, even if this object is one of
  // them.
  if (count != 0 && !(count == 1 && holder == object_)) {
    QString text = core::FixLineBreaks(QString::fromUtf8(rs::CodeTaken));
    if (count == 1) text = QStringLiteral("%1\n(%2)").arg(text, HolderText(holder, named));
    core::ShowError(text);
    return false;
  }
  writeCode(object_, code);
  // All earlier group links go before the new one is added, so the object ends up in this group
  // only.
  auto links = named->Get_CodificationObject();
  while (links.Count() > 0) deleteGroupLink(links.GetItem(0));
  auto groups = named->Get_codificationGroup();
  groups.Add(group_);
  // Adding the group also makes the link object, which is found by the group's index: the group
  // list and the link list must have the same order. The code links below are found in the same
  // way.
  auto* link = named->Get_CodificationObject().GetItem(groups.IndexOf(group_));
  for (auto* item : Items()) {
    auto* chosen = ChosenCode(item);
    auto codes = link->Get_codificationCode();
    codes.Add(chosen);
    link->Get_CodificationObjectCode().GetItem(codes.IndexOf(chosen))->Set_templateItem(item);
  }
  return true;
}

bool CodificationLogic::Disconnect() {
  if (!current_) return false;
  if (!core::AskWarningYesNo(QString::fromUtf8(rs::UnlinkQuestion).arg(current_->Get_Name()))) return false;
  auto links = current_->Get_CodificationObject();
  if (links.Count() == 0) return false;
  // Only the group link and its code links go; the code stored on the object is not rewritten
  // here.
  deleteGroupLink(links.GetItem(0));
  current_ = nullptr;
  return true;
}

bool CodificationLogic::Paste() {
  // An enabled paste command means that group_ and cut_ are both set, which the lines below rely
  // on.
  if (!Commands().paste || !session_.system) return false;
  // A level never holds two groups of one code: the group editor's rule.
  auto* same = FindCodificationGroupByCode(*session_.system, group_, cut_->Get_Code());
  // Finding the cut group itself means that it already sits on this level, which is no conflict.
  if (same && same != cut_) {
    core::ShowError(QString::fromUtf8(rs::GroupCodesUnique));
    return false;
  }
  cut_->Set_partOf(group_);
  CheckGroupCodeLengths(cut_);
  cut_ = nullptr;
  return true;
}

TCodificationGroup* CodificationLogic::NewGroup() {
  TCodificationGroup* made = nullptr;
  // The current group goes in as the parent, so the new group is placed under it, or on the root
  // level when no group is selected.
  OpenWindow(
      [&] { made = uikit::windowOpener().call(kEditCodificationGroup, session_, 0, nullptr, group_); });
  if (made) CheckGroupCodeLengths(made);
  return made;
}

TCodificationGroup* CodificationLogic::UpdateGroup() {
  if (!group_) return nullptr;
  TCodificationGroup* changed = nullptr;
  OpenWindow([&] {
    changed = uikit::windowOpener().call(kEditCodificationGroup, session_, 1, group_, group_->Get_partOf());
  });
  if (changed) CheckGroupCodeLengths(changed);
  return changed;
}

void CodificationLogic::InformGroup() {
  if (!group_) return;
  OpenWindow(
      [&] { uikit::windowOpener().call(kEditCodificationGroup, session_, 2, group_, group_->Get_partOf()); });
}

void CodificationLogic::DeleteGroup() {
  if (!group_) return;
  OpenWindow([&] { uikit::windowOpener().call(kDeleteCodificationGroup, group_); });
  // The cut group may have been deleted along with this one, so it is forgotten whatever the
  // window's outcome. group_ keeps its pointer, which is why other methods test isDeleted.
  cut_ = nullptr;
}

void CodificationLogic::SelectTemplate() {
  if (!group_) return;
  TCodificationTemplate* chosen = nullptr;
  OpenWindow([&] {
    chosen = uikit::windowOpener().call(kSelectCodificationTemplate, session_, group_->Get_template());
  });
  // A cancel answers null and keeps the present template. template_ does not follow a new choice
  // until SetGroup runs again; the same holds for UnselectTemplate.
  if (chosen && chosen != group_->Get_template()) group_->Set_template(chosen);
}

void CodificationLogic::UnselectTemplate() {
  if (group_ && group_->Get_template()) group_->Set_template(nullptr);
}

void CodificationLogic::ShowNotes(CodifierNotes which) {
  if (!item_) return;
  auto* table = item_->Get_codificationTable();
  // The target stays null for the topic or table notes of a typo-size item, which has no table,
  // and then no window opens.
  TArticleAbleObject* target = nullptr;
  switch (which) {
    case CodifierNotes::Topic:
      target = table && table->Get_attribute() ? table->Get_attribute()->Get_codificationTopic() : nullptr;
      break;
    case CodifierNotes::Table:
      target = table;
      break;
    case CodifierNotes::TemplateItem:
      target = item_;
      break;
    case CodifierNotes::Template:
      target = item_->Get_template();
      break;
  }
  if (target) OpenWindow([&] { uikit::windowOpener().call(editors::kShowArticles, target, false); });
}

void CodificationLogic::ShowAll() {
  if (!item_) return;
  OpenWindow([&] {
    if (auto* table = item_->Get_codificationTable())
      uikit::windowOpener().call(kShowTableCodes, table, nullptr, nullptr, false);
    else
      uikit::windowOpener().call(kShowTypoSizeCodes, session_, nullptr, nullptr, false);
  });
}

bool CodificationLogic::Setup() {
  bool changed = false;
  OpenWindow([&] { changed = uikit::windowOpener().call(kShowCodifierSetup, session_); });
  return changed;
}

}  // namespace codifier
