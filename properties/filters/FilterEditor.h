#pragma once
// The filter name dialog: OK only for a name a filter may take; why not is
// said under the edit.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace properties {

class TfrmFilterEditor : public QDialog {
  Q_OBJECT
 public:
  TfrmFilterEditor(int mode, const QString& name, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edName_; }
  QPushButton* okButton() const { return btnOK_; }
  QLabel* errorLabel() const { return lblError_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void check();

  int mode_;
  QLineEdit* edName_;
  QLabel* lblError_;
  QPushButton *btnOK_, *btnCancel_;
};

bool EditFilterName(int mode, QString& name);

}  // namespace properties
