/*
 * Decides what a panel of list values may do and carries out its edits on the model. SetItemList
 * names an owner object and a role, and items() reads the list through them afresh each time, so
 * no copy of the items is kept here. The caller sets the current item and the change flag first;
 * AcceptValue then renames that item or adds a new one. The notify callback gets a preset answer
 * by reference, and the owner overwrites it to steer deletion and choosing.
 */
#include "properties/enums/EnumsLogic.h"

#include "catalogue/TextLimits.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/Commands.h"

namespace properties {

int ItemValueLength() { return catalogue::StoredTextLength(u"OrderedItem", u"ItemValue"); }

// Only neighbouring separators count: "10..5" is refused, while "10.5,3" passes because a digit
// stands between the two.
bool CheckTypoSizeSeparators(const QString& text) {
  for (const char* pair : {"..", ".,", ",,", ",."})
    if (text.contains(QLatin1String(pair))) {
      core::ShowError(core::FixLineBreaks(QStringLiteral(
          "При вводе значения типоразмера недопустимы||подряд идущие символы:||||\"точка\"-\"точка\"||"
          "\"запятая\"-\"запятая\"||\"точка\"-\"запятая\"||\"запятая\"-\"точка\"")));
      return false;
    }
  return true;
}

EnumsLogic::EnumsLogic(int operations, bool sortByValue, EnumsCreateItem create, EnumsNotify notify)
    : operations_(operations),
      sortByValue_(sortByValue),
      create_(std::move(create)),
      notify_(std::move(notify)) {}

void EnumsLogic::SetItemList(bo::BusinessObject* owner, const QString& role) {
  owner_ = owner;
  role_ = role;
  // The role alone turns on the typo-size rules, whatever its letter case: sorting by itemKey and
  // the separator check.
  typoSizes_ = role.compare(QLatin1String("typoSizeValue"), Qt::CaseInsensitive) == 0;
  // An item of the former list must not stay the target of a change or a deletion.
  current_ = nullptr;
}

QString EnumsLogic::sortAttribute() const {
  // Once an owner is set the role decides the order; sortByValue_ counts only while there is none.
  if (owner_) return typoSizes_ ? QStringLiteral("itemKey") : QStringLiteral("itemValue");
  return sortByValue_ ? QStringLiteral("itemValue") : QStringLiteral("itemKey");
}

QString EnumsLogic::listExpression(const QString& filter) const {
  if (!owner_) return QString();
  // For the role typoSizeValue and no filter this gives "typoSizeValue->orderby(itemKey)".
  return QStringLiteral("%1->orderby(%2)%3").arg(role_, sortAttribute(), filter);
}

std::vector<TOrderedItem*> EnumsLogic::items() const {
  std::vector<TOrderedItem*> out;
  if (!owner_) return out;
  // Evaluates the bare role without the filter, so the duplicate check also covers items the grid
  // is not showing.
  for (bo::BusinessObject* o : bo::ocl::evaluate(owner_->system(), owner_, role_).objects)
    if (auto* item = dynamic_cast<TOrderedItem*>(o)) out.push_back(item);
  return out;
}

bool EnumsLogic::editingVisible() const { return uikit::EditingMode(); }
// Operations are a bit mask: 11 is 1 + 2 + 8 and allows new, change and delete, while 4 matches
// none of these bits.
bool EnumsLogic::newEnabled() const { return editingVisible() && (operations_ & eoNew) && owner_; }
bool EnumsLogic::changeEnabled() const { return editingVisible() && (operations_ & eoChange) && current_; }
bool EnumsLogic::deleteEnabled() const { return editingVisible() && (operations_ & eoDelete) && current_; }

void EnumsLogic::actionsRefreshed() {
  int answer = 0;
  if (notify_) notify_(enActions, current_, answer);
}

void EnumsLogic::refreshKey(TOrderedItem* item) const {
  // Writing the derived key recomputes the sort key from the value.
  if (auto* size = dynamic_cast<TTypoSizeValue*>(item)) size->Set_DerivedItemKey(QStringLiteral("x"));
}

bool EnumsLogic::AcceptValue(const QString& text) {
  if (!owner_) return false;
  // A blank item would be a choice that shows nothing.
  if (text.trimmed().isEmpty()) {
    core::ShowError(QStringLiteral("Пустое значение недопустимо !"));
    return false;
  }
  if (text.size() > ItemValueLength()) {
    core::ShowError(
        core::FormatMsg(core::Msg(core::rs::EditLengthLimit), {QString::number(ItemValueLength())}));
    return false;
  }
  catalogue::TEnumList list({}, {}, nullptr);
  for (TOrderedItem* item : items()) list.Items.push_back(item);
  TOrderedItem* found = list.Find(text);
  if (changing_) {
    if (!current_) return false;
    // Finding the current item itself is no duplicate, so confirming an unchanged value succeeds.
    if (found && found != current_) {
      core::ShowError(QStringLiteral("Дубликаты значений недопустимы !"));
      return false;
    }
    if (typoSizes_ && !CheckTypoSizeSeparators(text)) return false;
    current_->Set_ItemValue(text);
    refreshKey(current_);
    return true;
  }
  if (found) {
    core::ShowError(QStringLiteral("Дубликаты значений недопустимы !"));
    return false;
  }
  if (typoSizes_ && !CheckTypoSizeSeparators(text)) return false;
  // Without a create callback the lambda yields null and there is no new item to add.
  list.CreateItem = [this](void*) -> TOrderedItem* { return create_ ? create_() : nullptr; };
  TOrderedItem* item = list.FindOrAdd(text);
  if (!item) return false;
  // The key is refreshed before the owner is told, so that it hears of a finished item.
  refreshKey(item);
  current_ = item;
  int answer = 0;
  if (notify_) notify_(enAdded, item, answer);
  return true;
}

bool EnumsLogic::deleteCurrent() {
  if (!current_ || !deleteEnabled()) return false;
  // Preset to 1, so an owner that leaves the answer alone agrees to the deletion.
  int answer = 1;
  if (notify_)
    notify_(enDelete, current_, answer);
  else
    answer = core::AskYesNo(core::FormatMsg(QStringLiteral("Удалить \"%s\" ?"), {current_->Get_ItemValue()}))
                 ? 1
                 : 0;
  if (answer != 1) return false;
  catalogue::TEnumList list(items(), {}, nullptr);
  // Deletes by value, which relies on values being unique in the list, as AcceptValue keeps them.
  list.Delete(current_->Get_ItemValue());
  current_ = nullptr;
  return true;
}

bool EnumsLogic::select() {
  if (!selectEnabled() || !notify_) return false;
  // Preset to 1, which keeps the panel open; the owner must write 0 to let it close, the reverse
  // of deletion.
  int answer = 1;
  notify_(enSelect, current_, answer);
  return answer == 0;
}

}  // namespace properties
