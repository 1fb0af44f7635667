#pragma once
// TfrmExternalPropEditor "Редактирование значения": one value of an object
// of an outside classification; only its width can change. Rules live in
// ExternalPropEditorLogic.
#include <QDialog>
#include <memory>

#include "editors/classification/ExternalPropEditorLogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace editors {

class TfrmExternalPropEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmExternalPropEditor(std::unique_ptr<ExternalPropEditorLogic> logic, QWidget* parent = nullptr);
  ~TfrmExternalPropEditor() override;

  ExternalPropEditorLogic& logic() const { return *logic_; }
  QLabel* fieldLabel() const { return lbEPD_; }
  QLineEdit* definitionEdit() const { return edEPD_; }
  QLineEdit* valueEdit() const { return edValue_; }
  QComboBox* enumBox() const { return cbEnum_; }
  QPushButton* clearButton() const { return btnClear_; }
  QComboBox* unitBox() const { return cbUnits_; }
  QPushButton* okButton() const { return btnOK_; }
  QPushButton* errorButton() const { return btnError_; }

  // Registers the dialog and shows it modally.
  void run();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildFields();
  void buildButtons();
  void onTyped();
  void onUnit(int index);
  void onOk();

  std::unique_ptr<ExternalPropEditorLogic> logic_;
  QLabel* lbEPD_;
  QLineEdit* edEPD_;
  QLineEdit* edValue_;
  QComboBox* cbEnum_;
  QPushButton* btnClear_;
  QLabel* lbUnits_;
  QComboBox* cbUnits_;
  QPushButton *btnOK_, *btnCancel_, *btnHelp_, *btnError_;
  QString error_;
};

// The entry: saves on OK.
void EditExternalProp(TExternalProp* property, bool attributeLabel);

}  // namespace editors
