/*
 * Connects the common standard row to a processing and remembers the standard linked at opening.
 * afterOk() compares it with the one linked now and updates flags and categories only when the two
 * differ.
 */
#include "editors/processing/ProcessingEditorLogic.h"

#include "catalogue/Categories.h"
#include "model/MaterialClasses_classes.h"

namespace editors {

ProcessingEditorLogic::ProcessingEditorLogic(int mode, TProcessing* processing)
    : StandardEditorLogic(mode, processing, QStringLiteral("GOST_PROC")),
      captured_(processing ? processing->Get_gost_PROC() : nullptr) {}

TProcessing* ProcessingEditorLogic::processing() const { return static_cast<TProcessing*>(object()); }

TGost_Proc* ProcessingEditorLogic::standard() const {
  return processing() ? processing()->Get_gost_PROC() : nullptr;
}

TGOST* ProcessingEditorLogic::linkedStandard() const { return standard(); }

void ProcessingEditorLogic::linkStandard(TGOST* document) {
  linkThrough(processing(), &TProcessing::Set_gost_PROC, document);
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
  // Either pointer may be null from here on: captured_ when nothing was linked at opening, now
  // when the link was removed.
  catalogue::UnmarkGostProcApplicable(captured_);
  catalogue::RebuildGostProcCategories(captured_);
  catalogue::RebuildGostProcCategories(now);
}

}  // namespace editors
