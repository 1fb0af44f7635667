#pragma once
// The context editor TfrmContextEditor: name and description, inside the
// caller's level. "O&K" needs the editing mode; a cancelled add deletes
// the new context.
#include "editors/base/EditorDialog.h"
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

// The entry: true on OK.
bool EditContext(int mode, TContext* context);

}  // namespace properties
