#pragma once
// The rules of the group picker "Выбор группы кодификации": the tree of the
// groups in use by code or by name, the group to preselect, "Вы&брать" and
// "Подробнее о группе...". No widgets.
#include <QString>
#include <vector>

#include "catalogue/Session.h"
#include "codifier/Codification2Logic.h"

class TCodificationGroup;

namespace codifier {

class CodificationSelectGroupLogic {
 public:
  CodificationSelectGroupLogic(const catalogue::Session& session, TCodificationGroup* preselect);

  void SetSortByCode(bool byCode) { tree_.SetSortByCode(byCode); }
  bool SortByCode() const { return tree_.SortByCode(); }
  // The root groups in use (status 0), and a group's members, in the sort
  // order; the node text "code - name" or "name - code".
  std::vector<TCodificationGroup*> Roots() const;
  std::vector<TCodificationGroup*> Children(TCodificationGroup* group) const { return tree_.Children(group); }
  QString NodeText(TCodificationGroup* group) const { return tree_.NodeText(group); }
  // The groups from a root down to the preselected one (empty: none, or it
  // is not in the tree), for the tree to open.
  std::vector<TCodificationGroup*> PreselectPath() const;

  void SetCurrent(TCodificationGroup* group) { current_ = group; }
  TCodificationGroup* Current() const { return current_; }
  bool SelectEnabled() const { return current_ != nullptr; }
  bool InformEnabled() const { return current_ != nullptr; }

  // "Вы&брать": the current group becomes the choice; false without one.
  bool Select();
  bool Selected() const { return chosen_ != nullptr; }
  TCodificationGroup* Chosen() const { return chosen_; }
  // "Подробнее о группе...": the group editor in information mode.
  void Inform() const;

 private:
  catalogue::Session session_;
  Codification2Logic tree_;
  TCodificationGroup* preselect_;
  TCodificationGroup* current_ = nullptr;
  TCodificationGroup* chosen_ = nullptr;
};

}  // namespace codifier
