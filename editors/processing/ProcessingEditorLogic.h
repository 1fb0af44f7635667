#pragma once
// The processing editor's rules over the editor pattern: the processing
// standard chosen, opened and removed, and what a changed standard carries
// with it at OK (applicability flags and categories of both standards).
#include <functional>

#include "editors/base/EditorLogic.h"

class TGost_Proc;
class TProcessing;

namespace editors {

class ProcessingEditorLogic : public EditorLogic {
 public:
  ProcessingEditorLogic(int mode, TProcessing* processing);

  TProcessing* processing() const;
  // The standard now linked, and the one linked at opening.
  TGost_Proc* standard() const;
  TGost_Proc* capturedStandard() const { return captured_; }
  // The name "Документ" shows (always read-only).
  QString standardName() const;

  bool browseEnabled() const { return editsEnabled(); }
  bool openEnabled() const { return standard() != nullptr; }
  bool removeEnabled() const { return subObjectActionsEnabled() && standard() != nullptr; }

  // "Обзор": the picker's choice becomes the standard at once.
  void browse();
  // "Откр&ыть": the standard in its editor, read-only.
  void openStandard(quintptr client = 0);
  // "У&брать".
  void removeStandard();

  bool kindHasAccessTab() const override { return false; }

 protected:
  void afterOk() override;

 private:
  TGost_Proc* captured_ = nullptr;
};

}  // namespace editors
