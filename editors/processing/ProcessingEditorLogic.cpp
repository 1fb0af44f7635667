#include "editors/processing/ProcessingEditorLogic.h"

#include "catalogue/Categories.h"
#include "catalogue/Session.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace editors {

ProcessingEditorLogic::ProcessingEditorLogic(int mode, TProcessing* processing)
    : EditorLogic(mode, processing), captured_(processing ? processing->Get_gost_PROC() : nullptr) {}

TProcessing* ProcessingEditorLogic::processing() const { return static_cast<TProcessing*>(object()); }

TGost_Proc* ProcessingEditorLogic::standard() const {
  return processing() ? processing()->Get_gost_PROC() : nullptr;
}

QString ProcessingEditorLogic::standardName() const {
  return standard() ? standard()->Get_Name() : QString();
}

void ProcessingEditorLogic::browse() {
  if (!browseEnabled() || !processing()) return;
  auto* chosen = dynamic_cast<TGOST*>(
      uikit::windowOpener().call(mainwindow::kSelectDocument, catalogue::SessionOf(processing()),
                                 static_cast<bo::BusinessObject*>(standard()), QStringLiteral("GOST_PROC")));
  if (auto* proc = dynamic_cast<TGost_Proc*>(chosen); proc && proc != standard())
    processing()->Set_gost_PROC(proc);
}

void ProcessingEditorLogic::openStandard(quintptr client) {
  if (!openEnabled()) return;
  uikit::windowOpener().call(kEditDocument, int(core::EditInfo), static_cast<TGOST*>(standard()), client);
}

void ProcessingEditorLogic::removeStandard() {
  if (removeEnabled()) processing()->Set_gost_PROC(nullptr);
}

void ProcessingEditorLogic::afterOk() {
  TGost_Proc* now = standard();
  if (now == captured_) return;
  if (now) {
    if (processing()->Get_Status() > 0)
      catalogue::MarkApplicable(now);
    else
      catalogue::UnmarkGostProcApplicable(now);
  }
  catalogue::UnmarkGostProcApplicable(captured_);
  catalogue::RebuildGostProcCategories(captured_);
  catalogue::RebuildGostProcCategories(now);
}

}  // namespace editors
