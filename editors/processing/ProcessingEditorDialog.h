#pragma once
// TfrmProcessingEditor and TfrmShapeEditor: the editor pattern with, for a
// processing, its standard ("Документ" with "Обзор", "Откр&ыть", "У&брать").
#include "editors/base/EditorDialog.h"
#include "editors/processing/ProcessingEditorLogic.h"

class QToolButton;

namespace editors {

class ProcessingEditorDialog : public EditorDialog {
  Q_OBJECT
 public:
  explicit ProcessingEditorDialog(std::unique_ptr<ProcessingEditorLogic> logic, QWidget* parent = nullptr);
  ProcessingEditorLogic& processingLogic() const { return static_cast<ProcessingEditorLogic&>(logic()); }
  QLineEdit* documentEdit() const { return edDocum_; }
  QToolButton* browseButton() const { return btnDocumSelect_; }
  QPushButton* openButton() const { return btnDocumOpen_; }
  QPushButton* removeButton() const { return btnDocumDelete_; }
  void refresh() override;

 protected:
  void fillControls() override;

 private:
  void runGuarded(const std::function<void()>& action);

  QLineEdit* edDocum_;
  QToolButton* btnDocumSelect_;
  QPushButton *btnDocumOpen_, *btnDocumDelete_;
};

class ShapeEditorDialog : public EditorDialog {
  Q_OBJECT
 public:
  explicit ShapeEditorDialog(std::unique_ptr<EditorLogic> logic, QWidget* parent = nullptr);
};

// The shape editor's logic: the pattern with name and description only,
// never an access tab.
class ShapeEditorLogic : public EditorLogic {
 public:
  using EditorLogic::EditorLogic;
  bool kindHasAccessTab() const override { return false; }
};

}  // namespace editors
