#pragma once
// The processing editor's rules over the editor pattern: the processing
// standard (its row: StandardEditorLogic), and what a changed standard
// carries with it at OK (applicability flags and categories of both
// standards).
#include <functional>

#include "editors/base/StandardEditorLogic.h"

class TGost_Proc;
class TProcessing;

namespace editors {

class ProcessingEditorLogic : public StandardEditorLogic {
 public:
  ProcessingEditorLogic(int mode, TProcessing* processing);

  TProcessing* processing() const;
  // The standard now linked, and the one linked at opening.
  TGost_Proc* standard() const;
  TGost_Proc* capturedStandard() const { return captured_; }

  bool kindHasAccessTab() const override { return false; }

 protected:
  void afterOk() override;
  TGOST* linkedStandard() const override;
  void linkStandard(TGOST* document) override;

 private:
  TGost_Proc* captured_ = nullptr;
};

}  // namespace editors
