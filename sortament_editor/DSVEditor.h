#pragma once
// TfrmDSVEditor "Редактор размеров": one size value of a typo-size, its kind
// (simple, range, tolerance) and the unit it is typed in. Rules in
// DSVEditorLogic.
#include <QDialog>
#include <memory>

#include "sortament_editor/DSVEditorLogic.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace editors {

class TfrmDSVEditor : public QDialog {
  Q_OBJECT
 public:
  TfrmDSVEditor(std::unique_ptr<DSVEditorLogic> logic, QWidget* parent = nullptr);
  ~TfrmDSVEditor() override;

  DSVEditorLogic& logic() { return *logic_; }
  // The value and the units into the controls.
  void LoadValue();
  void LoadUnits();

  QComboBox* unitBox() const { return cbEI_; }
  QLabel* errorImage() const { return imageError_; }
  QGroupBox* kindGroup() const { return rgNumberType_; }
  QRadioButton* kindButton(int form) const;
  QLineEdit* edit(const char* name) const;
  QPushButton* okButton() const { return btnOK_; }

 private:
  void buildUnits();
  void buildKinds();
  void buildValues();
  void buildButtons();
  void showForm();
  void toEdits();
  void fromEdits();
  void refresh();
  void onKind(int form);
  void onUnit(int index);
  void onOk();

  std::unique_ptr<DSVEditorLogic> logic_;
  QLabel* lbEI_;
  QComboBox* cbEI_;
  QLabel* imageError_;
  QGroupBox* rgNumberType_;
  QButtonGroup* kinds_;
  QWidget* pnValue_;
  QLabel *lbNumberS_, *lbMin_, *lbMax_, *lbNumberT_;
  QLineEdit *edNumberS_, *edMin_, *edMax_, *edNumberT_, *edHigh_, *edLow_;
  QPushButton *btnOK_, *btnExit_, *btnHelp_;
  bool filling_ = false;
};

// The modal editor of one size value in the context's units; answers the
// dialog's result (QDialog::Accepted after OK). The value is written
// straight into the object system, in the caller's transaction.
int EditDefinedSizeValue(const catalogue::WindowContext& context, TDefinedSizeValue* value,
                         TDefinedSizeDef* definition);

}  // namespace editors
