#pragma once
// The contexts manager's kind: groups of contexts and the contexts, the
// context editor, no clipboard copies.
#include "properties/managers/TreeManagerLogic.h"

namespace properties {

class ContextManagerLogic : public TreeManagerLogic {
 public:
  using TreeManagerLogic::TreeManagerLogic;

  QString groupClass() const override { return QStringLiteral("ContextGroup"); }
  QString rootsExpression() const override;
  boviews::TreeDescription tree() const override;
  bool isLeaf(bo::BusinessObject* element) const override;
  bool isGroup(bo::BusinessObject* element) const override;
  bo::BusinessObject* newLeaf() override;
  void showValues() override;

 protected:
  void editLeaf(int mode, bo::BusinessObject* leaf) override;
  void deleteLeaf(bo::BusinessObject* leaf) override;
  bool leafDeletable(bo::BusinessObject*) const override { return true; }
};

}  // namespace properties
