/*
 * Runs the editing of a property value list as one undo transaction and copies an edited value
 * onto the selected rows. An editable run goes through open, closeQuery and close in that order,
 * with ownLevel_ and closed_ recording whether a transaction still has to be ended. The owner of
 * the current value decides whether change may run.
 */
#include "properties/values/ValuesWindowLogic.h"

#include "admin/AdminCommon.h"
#include "catalogue/LookUps.h"
#include "catalogue/PropertyValues.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/Commands.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace properties {

ValuesWindowLogic::ValuesWindowLogic(bool editable) : editable_(editable) {}

ValuesWindowLogic::~ValuesWindowLogic() {
  // Covers a run destroyed without close, whose transaction would otherwise stay open.
  if (ownLevel_ && !closed_) catalogue::RollbackTransaction();
}

QString ValuesWindowLogic::fieldText() const {
  return catalogue::GetObjectPath(root()).join(QStringLiteral("\\"));
}

TPropHavingObject* ValuesWindowLogic::OwnerOf(TPropValue* value) {
  TProperties* link = value ? value->Get_properties() : nullptr;
  return link ? link->Get_propHavingObject() : nullptr;
}

bool ValuesWindowLogic::changeVisible() const {
  TPropHavingObject* owner = OwnerOf(current_);
  return owner && admin::CanEditPropValues(owner);
}

bool ValuesWindowLogic::changeEnabled() const { return changeVisible() && uikit::EditingMode(); }

void ValuesWindowLogic::change(const std::function<std::vector<TPropValue*>()>& selectionNow) {
  if (!changeEnabled()) return;
  TPropValue* replaced = current_;
  auto* edited = dynamic_cast<TPropValue*>(
      uikit::windowOpener().call(editors::kEditPropValue, core::EditChange, current_, OwnerOf(current_)));
  if (!edited) return;
  if (selectionNow) selection_ = selectionNow();
  // With A, B and C selected, A current and D returned by the editor, D is copied onto B and C; A
  // is skipped by pointer before isDeleted could be called on it.
  for (TPropValue* value : selection_)
    if (value != edited && value != replaced && !value->isDeleted()) catalogue::CopyPropValue(edited, value);
}

void ValuesWindowLogic::open() {
  closed_ = false;
  // On a first open without an undo manager ownLevel_ stays false, so closeQuery agrees unasked
  // and close ends nothing.
  if (editable_ && catalogue::GetUndoManager()) {
    catalogue::BeginTransaction();
    ownLevel_ = true;
  }
}

bool ValuesWindowLogic::closeQuery(bool withOk) {
  if (withOk || !ownLevel_) return true;
  catalogue::TUndoManager* undo = catalogue::GetUndoManager();
  return !undo ||
         undo->ConfirmRollback([](const QString& question) { return core::AskWarningYesNo(question); });
}

void ValuesWindowLogic::close(bool withOk) {
  // A repeated call must not end the transaction twice.
  if (closed_) return;
  if (ownLevel_) {
    if (withOk)
      catalogue::CommitTransaction();
    else
      catalogue::RollbackTransaction();
  }
  closed_ = true;
}

}  // namespace properties
