#pragma once
// The context editor TfrmContextEditor: the common editor's name and
// description. Rules in ContextEditorLogic.
#include "properties/managers/ContextEditorLogic.h"

namespace properties {

// The entry: true on OK.
bool EditContext(int mode, TContext* context);

}  // namespace properties
