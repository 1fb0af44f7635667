#pragma once
// The property-definition manager's kind: groups of definitions and the
// definitions (hidden system ones, with a negative Status, never show),
// the definition editor, clipboard copies and pasting them into a group.
#include "platform/objsys/ocl/Ocl.h"
#include "properties/managers/TreeManagerLogic.h"

namespace properties {

class PropDefManagerLogic : public TreeManagerLogic {
 public:
  // `condition`: an OCL condition on the definitions listed (none: every
  // one with Status >= 0).
  PropDefManagerLogic(const catalogue::Session& session, int operations, bo::BusinessObject* start,
                      ManagerCallback callback, const QString& condition = {});

  QString groupClass() const override { return QStringLiteral("PropDefGroup"); }
  QString rootsExpression() const override;
  boviews::TreeDescription tree() const override;
  bool isLeaf(bo::BusinessObject* element) const override;
  bool isGroup(bo::BusinessObject* element) const override;
  // The picker of an automation client lists invisible definitions too.
  void setListInvisible(bool on) { listInvisible_ = on; }
  // Groups with no listed definition anywhere below them are left out.
  void setHideEmptyGroups(bool on) { hideEmptyGroups_ = on; }
  // The values of the condition's variables (a user's value never enters
  // the text).
  void setVariables(bo::ocl::Variables variables) { variables_ = std::move(variables); }
  bool hidesNode(bo::BusinessObject* element) const override;

  bo::BusinessObject* newLeaf() override;
  bool copyVisible() const override { return editing(); }
  bool copyEnabled() const override { return copyVisible() && isLeaf(selected()); }
  void copy() override;
  void showValues() override;

 protected:
  void editLeaf(int mode, bo::BusinessObject* leaf) override;
  void deleteLeaf(bo::BusinessObject* leaf) override;
  // Only a definition whose Options are 0: bits this program does not
  // read may come from other programs and keep protecting it.
  bool leafDeletable(bo::BusinessObject* leaf) const override;
  int pasteClipboard(TAbsTreeNode* group) override;
  bool clipboardPastable() const override;

 private:
  QString definitionsExpression() const;
  bool listsDefinitionBelow(bo::BusinessObject* group) const;

  std::vector<bo::BusinessObject*> children(bo::BusinessObject* group, bo::Subscriber* watch) const;

  QString condition_;
  bo::ocl::Variables variables_;
  bool listInvisible_ = false;
  bool hideEmptyGroups_ = false;
};

}  // namespace properties
