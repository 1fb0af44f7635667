#include "editors/base/EditorLogic.h"

#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"

namespace editors {

EditorLogic::EditorLogic(int mode, TNameAbleObject* object, EditorTransaction transaction)
    : mode_(mode), object_(object), transaction_(transaction) {}

// A dialog torn down without closing (an error while building it) leaves
// no level of its own behind: the level's guard rolls it back.
EditorLogic::~EditorLogic() = default;

QString EditorLogic::caption() const { return core::FixLineBreaks(core::EditModeCaption(mode_)); }

bool EditorLogic::subObjectActionsEnabled() const { return uikit::EditingMode() && !infoMode(); }

bool EditorLogic::nameValid() const { return core::CheckEditLength(name_, kNameMin, kNameMax, false); }

bool EditorLogic::okEnabled() const { return !infoMode() && nameValid(); }

bool EditorLogic::accessTabVisible() const {
  if ((mode_ == core::EditAdd && !accessTabWhenAdding()) || !kindHasAccessTab() || !object_) return false;
  try {
    return object_->Get_CategoryClassCanAssign();
  } catch (...) {
    return false;
  }
}

bool EditorLogic::leaveName(bool towardCancel) {
  if (towardCancel || infoMode()) return false;
  return !core::CheckEditLength(name_, kNameMin, kNameMax, true);
}

void EditorLogic::open() {
  okFlag_ = false;
  closed_ = false;
  if (!infoMode() && transaction_ == EditorTransaction::Caller) {
    level_.adopt();
    level_.open();
  }
  if (!infoMode() && transaction_ == EditorTransaction::AccessTab && accessTabVisible()) level_.open();
  readNameAndDescription();
}

void EditorLogic::readNameAndDescription() {
  if (!object_) return;
  name_ = object_->Get_Name();
  description_ = QString::fromUtf8(object_->Get_Description());
}

void EditorLogic::ok() {
  if (!infoMode()) {
    if (object_) {
      object_->Set_Name(name_.trimmed());
      object_->Set_Description(description_.toUtf8());
    }
    writeValues();
  }
  okFlag_ = true;
}

bool EditorLogic::closeQuery() {
  if (infoMode()) return true;
  if (okFlag_) {
    if (checkAtClose()) return true;
    okFlag_ = false;
    return false;
  }
  if (transaction_ != EditorTransaction::Caller) return confirmCancelWithoutLevel();
  // What was typed counts as a change for the question; the rollback
  // takes it back.
  if (level_.isOpen()) writeTypedBeforeCancel();
  return level_.confirmRollback([](const QString& question) { return core::AskWarningYesNo(question); });
}

void EditorLogic::close() {
  if (closed_) return;
  if (infoMode()) {
    closed_ = true;
    return;
  }
  if (okFlag_) {
    try {
      afterOk();
      level_.commit();
    } catch (...) {
      // A failed save leaves the level open; the dialog stays, and a
      // cancel then rolls it back.
      okFlag_ = false;
      throw;
    }
    afterCommit();
  } else {
    level_.rollback();
    afterCancel();
  }
  closed_ = true;
}

}  // namespace editors
