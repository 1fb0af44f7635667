/*
 * Edits one codification group inside an undo level of its own. The constructor opens the level in
 * the add and change modes, Ok checks and writes the fields and sets ok_, and Close reads ok_ to
 * commit or to roll back. CloseQuery asks the user about lost changes unless ok_ is set or the
 * mode is information. In information mode no level is opened and Ok succeeds without writing.
 */
#include "codifier/CodificationGroupLogic.h"

#include "catalogue/UndoManager.h"
#include "codifier/CodificationCommon.h"
#include "codifier/CodificationLogic.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace codifier {

CodificationGroupLogic::CodificationGroupLogic(const catalogue::Session& session, int mode,
                                               TCodificationGroup* group, TCodificationGroup* parent)
    : session_(session), mode_(mode), group_(group), parent_(parent) {
  // The level must be open before the group is created, so that rolling back after a cancel
  // removes the new group too.
  if (mode_ == 0 || mode_ == 1) level_.open();
  if (!group_ && mode_ == 0 && session_.system) {
    group_ = session_.system->create<TCodificationGroup>();
    group_->Set_Status(0);
    if (parent_) group_->Set_partOf(parent_);
  }
}

CodificationGroupLogic::~CodificationGroupLogic() = default;

QString CodificationGroupLogic::Caption() const { return core::EditModeCaption(mode_); }

QString CodificationGroupLogic::Name() const { return group_ ? group_->Get_Name() : QString(); }
QString CodificationGroupLogic::Code() const { return group_ ? group_->Get_Code() : QString(); }
QString CodificationGroupLogic::Description() const {
  return group_ ? QString::fromUtf8(group_->Get_Description()) : QString();
}

bool CodificationGroupLogic::RootEnabled() const {
  if (InfoMode()) return false;
  return !(mode_ == 1 && parent_ == nullptr);
}

bool CodificationGroupLogic::OkEnabled(const QString& name, const QString& code) const {
  return InfoMode() || (!name.trimmed().isEmpty() && !code.trimmed().isEmpty());
}

bool CodificationGroupLogic::Ok(const QString& name, const QString& code, const QString& description,
                                bool root) {
  if (InfoMode()) {
    ok_ = true;
    return true;
  }
  if (!group_ || !OkEnabled(name, code) || !session_.system) return false;
  // With root ticked the code is compared with the root groups, not with the groups under parent_.
  TCodificationGroup* level = root ? nullptr : parent_;
  auto* found = FindCodificationGroupByCode(*session_.system, level, code.trimmed());
  // Adding, the new group sits on its level already and never counts.
  if (found && found != group_) {
    core::ShowError(QString::fromUtf8(rs::GroupCodesUnique));
    return false;
  }
  // Written only after the checks, so a refused code leaves the group as it was.
  group_->Set_Name(name.trimmed());
  group_->Set_Code(code.trimmed());
  group_->Set_Description(description.toUtf8());
  if (group_->Get_partOf() != level) group_->Set_partOf(level);
  ok_ = true;
  return true;
}

bool CodificationGroupLogic::CloseQuery() const {
  if (ok_ || InfoMode()) return true;
  // Only this editor's level counts: what the caller changed is not lost here.
  auto* undo = catalogue::GetUndoManager();
  const catalogue::Ask ask = [](const QString& question) { return core::AskWarningYesNo(question); };
  if (undo && level_.isOpen()) return level_.confirmRollback(ask);
  // Without an open level of its own the question covers the changes of the whole system.
  return !session_.system || catalogue::ConfirmDiscardChanges(*session_.system, ask);
}

TCodificationGroup* CodificationGroupLogic::Close() {
  if (level_.isOpen()) {
    if (ok_) {
      try {
        level_.commit();
      } catch (...) {
        // The level stays open: the window stays, and a cancel rolls it back.
        ok_ = false;
        throw;
      }
    } else {
      level_.rollback();
      // A group made in the constructor is gone after the rollback, so the pointer is dropped. In
      // change mode too, null tells the caller of the cancel.
      group_ = nullptr;
    }
  }
  return group_;
}

void CodificationGroupLogic::ShowNotes() {
  if (!group_ || mode_ == 0) return;
  // Only a window that is not available is reported here; other exceptions reach the caller.
  try {
    uikit::windowOpener().call(editors::kShowArticles, group_, false);
  } catch (const uikit::WindowNotAvailable& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
}

}  // namespace codifier
