#pragma once
// The rules of the access tab "Доступ" without widgets: which category
// commands are live, what assigning and removing do (for a tree group: to
// its selected members), and the OCL texts of the two filters.
#include <QChar>
#include <QString>
#include <vector>

#include "platform/objsys/views/BoldTreeModel.h"

class TAbsTreeNode;
class TAdmCategory;
class TCategoryObject;

namespace admin {

class AccessTabLogic {
 public:
  AccessTabLogic(TCategoryObject* object, bool editable);

  TCategoryObject* object() const { return object_; }
  bool editable() const { return editable_; }
  // A tree group: the category commands act on its selected members.
  bool groupMode() const { return group_ != nullptr; }
  TAbsTreeNode* group() const { return group_; }

  // The selection of the categories tree (a category or anything else:
  // none) and of the members tree.
  // True when another category in group mode dropped a filter (the
  // members are then listed anew).
  bool selectCategory(TAdmCategory* category);
  TAdmCategory* category() const { return category_; }
  void selectMembers(std::vector<TCategoryObject*> members) { members_ = std::move(members); }
  const std::vector<TCategoryObject*>& members() const { return members_; }

  // The letter of the object for the category ("A", "T", "N"; "E" when it
  // cannot be read).
  static QChar letter(TCategoryObject* object, TAdmCategory* category);

  bool assignVisible() const { return editable_; }
  bool assignEnabled() const;
  bool removeVisible() const { return editable_; }
  bool removeEnabled() const;
  bool filtersEnabled() const { return !groupMode() || category_; }

  // The assigned mark: on a category the object has (outside group mode),
  // on a member that has the selected category.
  bool categoryMarked(TAdmCategory* category) const;
  bool memberMarked(TCategoryObject* member) const;

  // The two trees' levels (their pictures are the window's).
  boviews::TreeDescription categoriesTree() const;
  boviews::TreeDescription membersTree() const;

  // "Назначить категорию".
  void assign();
  // "Удалить связь с категорией": asks first; false when the user said no.
  bool remove();
  // The question it asks.
  QString removeQuestion() const;

  // The filter actions exclude each other: executing one toggles it and
  // clears the other.
  void toggleOnlyAssigned();
  void toggleOnlyNotAssigned();
  bool onlyAssigned() const { return onlyAssigned_; }
  bool onlyNotAssigned() const { return onlyNotAssigned_; }

  // The category part of the categories tree, filtered outside group mode.
  QString categoriesExpression() const;
  // The subgroup and leaf parts of the members tree, filtered in group mode
  // (and by applicability where the main window shows it).
  QString memberGroupsExpression() const;
  QString memberLeavesExpression() const;

  // Roots and subgroups of the categories tree.
  static QString rootsExpression() {
    return QStringLiteral("AdmCategoryGroup.allInstances->select(partOf=nil)");
  }
  static QString subgroupsExpression() {
    return QStringLiteral("parts->select(oclIsKindOf(AdmNode)).oclAsType(AdmCategoryGroup)->orderby(name)");
  }

 private:
  // Members the commands act on: selected and not groups.
  std::vector<TCategoryObject*> leafMembers() const;
  bool applicabilityFilter() const;

  TCategoryObject* object_;
  TAbsTreeNode* group_;
  bool editable_;
  TAdmCategory* category_ = nullptr;
  std::vector<TCategoryObject*> members_;
  bool onlyAssigned_ = false;
  bool onlyNotAssigned_ = false;
};

}  // namespace admin
