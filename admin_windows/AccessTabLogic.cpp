/*
 * Decides what the access tab shows and allows, without touching a widget. Each question comes
 * down to the letter an object has for a category, where A means assigned. Selected category,
 * selected members and the two filter flags are the state; the command checks and the tree
 * expressions are worked out from it at each call. In group mode the commands act on the selected
 * leaf members, otherwise on the object itself.
 */
#include "admin_windows/AccessTabLogic.h"

#include <QStringList>
#include <algorithm>

#include "catalogue/Categories.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/objsys/ObjectList.h"

namespace admin {

namespace rs {
inline constexpr char RemoveMembersQuestion[] = "Удалить связь выделенных объектов\nс категорией \"%s\" ?";
// The order of the places matters: first the object's name, then the category's.
inline constexpr char RemoveObjectQuestion[] = "Удалить связь объекта \"%s\"\nс категорией \"%s\" ?";
}  // namespace rs

// The cast leaves group_ null for an object that is not a tree node.
AccessTabLogic::AccessTabLogic(TCategoryObject* object, bool editable)
    : object_(object), group_(dynamic_cast<TAbsTreeNode*>(object)), editable_(editable) {}

// A missing object or category gives E, which is neither A nor N, so callers need no null check of
// their own.
QChar AccessTabLogic::letter(TCategoryObject* object, TAdmCategory* category) {
  return object && category ? object->CategorySybmol(category) : QLatin1Char('E');
}

bool AccessTabLogic::selectCategory(TAdmCategory* category) {
  bool dropped = false;
  // Selecting the same category again keeps the filter. The answer tells the caller that a filter
  // was on and the member tree has to be rebuilt.
  if (groupMode() && category != category_) {
    // Another category in group mode shows the full member list again.
    dropped = onlyAssigned_ || onlyNotAssigned_;
    onlyAssigned_ = false;
    onlyNotAssigned_ = false;
  }
  category_ = category;
  return dropped;
}

bool AccessTabLogic::categoryMarked(TAdmCategory* category) const {
  return !groupMode() && letter(object_, category) == QLatin1Char('A');
}

bool AccessTabLogic::memberMarked(TCategoryObject* member) const {
  return member && category_ && letter(member, category_) == QLatin1Char('A');
}

namespace {

// A tree of groups and leaves, both shown by name.
boviews::TreeDescription groupsAndLeaves(const char* groupClass, const QStringList& children,
                                         const char* leafClass) {
  boviews::TreeDescription d;
  // The first level lists its children through the given expressions; the second has none and ends
  // the tree.
  d.levels = {{QString::fromLatin1(groupClass), QStringLiteral("name"), children, {}},
              {QString::fromLatin1(leafClass), QStringLiteral("name"), {}, {}}};
  return d;
}

}  // namespace

boviews::TreeDescription AccessTabLogic::categoriesTree() const {
  return groupsAndLeaves("AdmCategoryGroup", {subgroupsExpression(), categoriesExpression()}, "AdmCategory");
}

boviews::TreeDescription AccessTabLogic::membersTree() const {
  return groupsAndLeaves("AbsTreeNode", {memberGroupsExpression(), memberLeavesExpression()}, "AbsTreeLeaf");
}

// Selected groups are left out, not opened up: selecting a group does not touch the leaves inside
// it.
std::vector<TCategoryObject*> AccessTabLogic::leafMembers() const {
  std::vector<TCategoryObject*> out;
  for (TCategoryObject* m : members_)
    if (m && !dynamic_cast<TAbsTreeNode*>(m)) out.push_back(m);
  return out;
}

bool AccessTabLogic::assignEnabled() const {
  if (!editable_ || !category_) return false;
  // A single object can be assigned unless its letter is already A. For members, one leaf with N
  // is enough: A and N together enable the command, A alone or an empty selection does not.
  if (!groupMode()) return letter(object_, category_) != QLatin1Char('A');
  const auto leaves = leafMembers();
  return std::any_of(leaves.begin(), leaves.end(),
                     [this](TCategoryObject* m) { return letter(m, category_) == QLatin1Char('N'); });
}

bool AccessTabLogic::removeEnabled() const {
  if (!editable_ || !category_) return false;
  if (!groupMode()) return letter(object_, category_) == QLatin1Char('A');
  const auto leaves = leafMembers();
  return std::any_of(leaves.begin(), leaves.end(),
                     [this](TCategoryObject* m) { return letter(m, category_) == QLatin1Char('A'); });
}

void AccessTabLogic::assign() {
  // The check is repeated here, so a call that does not come through the action's enabled state
  // changes nothing.
  if (!assignEnabled()) return;
  if (groupMode()) {
    // Leaves that already have the category are passed over, so a mixed selection is fine.
    for (TCategoryObject* m : leafMembers())
      if (letter(m, category_) != QLatin1Char('A')) catalogue::ApplyCategory(m, category_, QLatin1Char('A'));
  } else {
    catalogue::ApplyCategory(object_, category_, QLatin1Char('A'));
  }
}

QString AccessTabLogic::removeQuestion() const {
  const QString name = category_ ? category_->Get_Name() : QString();
  if (groupMode()) return core::FormatMsg(QString::fromUtf8(rs::RemoveMembersQuestion), {name});
  // Reads the object's name, so outside group mode there must be an object.
  return core::FormatMsg(QString::fromUtf8(rs::RemoveObjectQuestion), {object_->Get_coDisplayName(), name});
}

bool AccessTabLogic::remove() {
  if (!removeEnabled()) return false;
  // Asked before the first change, so a refusal leaves all objects as they were.
  if (!core::AskWarningYesNo(removeQuestion())) return false;
  if (groupMode()) {
    for (TCategoryObject* m : leafMembers())
      if (letter(m, category_) == QLatin1Char('A')) catalogue::RemoveCategory(m, category_);
  } else {
    catalogue::RemoveCategory(object_, category_);
  }
  // Done once after the loop, when the last link is gone, not for each member.
  catalogue::RefreshUserCategories();
  return true;
}

void AccessTabLogic::toggleOnlyAssigned() {
  // Toggling clears the other flag, so both are never on together; categoriesExpression and
  // memberLeavesExpression build on that.
  onlyAssigned_ = !onlyAssigned_;
  onlyNotAssigned_ = false;
}

void AccessTabLogic::toggleOnlyNotAssigned() {
  onlyNotAssigned_ = !onlyNotAssigned_;
  onlyAssigned_ = false;
}

QString AccessTabLogic::categoriesExpression() const {
  QString filter;
  if (!groupMode() && (onlyAssigned_ || onlyNotAssigned_)) {
    QStringList conditions;
    // Each category's letter is worked out here and only the matching codes go into the
    // expression. It is therefore a snapshot and has to be built again after an assignment
    // changes.
    const bo::ObjectList categories(object_->system(), TAdmCategory::staticClassInfo());
    for (bo::BusinessObject* o : categories) {
      auto* c = static_cast<TAdmCategory*>(o);
      const bool assigned = letter(object_, c) == QLatin1Char('A');
      // One comparison serves both filters: with onlyAssigned_ on it keeps the assigned
      // categories, with it off the unassigned ones.
      if (assigned == onlyAssigned_) conditions << QStringLiteral("(code=%1)").arg(c->Get_Code());
    }
    // Codes 3 and 7 give "->select((code=3) or (code=7))". With no match, select(false) yields an
    // empty list instead of an expression without a condition.
    filter = conditions.isEmpty()
                 ? QStringLiteral("->select(false)")
                 : QStringLiteral("->select(%1)").arg(conditions.join(QStringLiteral(" or ")));
  }
  return QStringLiteral(
             "parts->select(oclIsKindOf(AdmLeaf)).oclAsType(AdmCategory)%1->select(assignedToCurrentUser)->"
             "orderby(name)")
      .arg(filter);
}

// Property definition groups are exempt: their members are listed whatever the display mode.
bool AccessTabLogic::applicabilityFilter() const {
  return model::ApplicabilityDisplayMode() && !dynamic_cast<TPropDefGroup*>(object_);
}

// The assignment filter does not apply to groups, so a group stays listed even if none of its
// leaves match.
QString AccessTabLogic::memberGroupsExpression() const {
  return QStringLiteral("parts->filterOnType(AbsTreeNode)%1->orderby(name)")
      .arg(applicabilityFilter() ? QStringLiteral("->select(abilityVisible)") : QString());
}

QString AccessTabLogic::memberLeavesExpression() const {
  QString filter;
  if (groupMode() && category_ && (onlyAssigned_ || onlyNotAssigned_)) {
    // The category's code is the position of its letter in the member's category string, counted
    // from 1. Code 5 with onlyAssigned_ gives "->select(category.subString(5,5)='A')".
    const int code = category_->Get_Code();
    filter = QStringLiteral("->select(category.subString(%1,%1)%2'A')")
                 .arg(code)
                 .arg(onlyAssigned_ ? QStringLiteral("=") : QStringLiteral("<>"));
  }
  // Added after the assignment filter, so a leaf has to pass both.
  if (applicabilityFilter()) filter += QStringLiteral("->select(abilityVisible)");
  return QStringLiteral("parts->filterOnType(AbsTreeLeaf)%1->orderby(name)").arg(filter);
}

}  // namespace admin
