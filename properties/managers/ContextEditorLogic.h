#pragma once
// The context editor's rules: name and description inside the caller's
// level; "O&K" needs the editing mode; a cancelled add deletes the new
// context.
#include "editors/base/EditorLogic.h"

class TContext;

namespace properties {

class ContextEditorLogic : public editors::EditorLogic {
 public:
  ContextEditorLogic(int mode, TContext* context);
  bool okEnabled() const override;
  bool kindHasAccessTab() const override { return false; }

 protected:
  void afterCancel() override;
};

}  // namespace properties
