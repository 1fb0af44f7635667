#pragma once
// "Ввод значения": one line of text for a list of values. The owner hears
// every change (code 5) and each OK (code 2); with "Продолжить ввод" ticked
// OK keeps the dialog open for the next value. A text the owner refuses
// (false to code 2) stays typed for correction. The field takes no more
// than `maxLength` characters, the width of the column the value goes to.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace properties {

using StrInputCallback = std::function<bool(int code, const QString& text)>;
enum StrInputCode { siAccepted = 2, siChanged = 5 };

class TfrmStrInput : public QDialog {
  Q_OBJECT
 public:
  TfrmStrInput(bool showContinue, const QString& text, int maxLength, StrInputCallback callback,
               QWidget* parent = nullptr);

  QLineEdit* edit() const { return edValue_; }
  QCheckBox* continueBox() const { return cbContinue_; }
  QPushButton* okButton() const { return btnOK_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ok();

  StrInputCallback callback_;
  QLineEdit* edValue_;
  QCheckBox* cbContinue_;
  QPushButton *btnOK_, *btnExit_, *btnHelp_;
};

// Runs the dialog modally.
void ShowStrInput(bool showContinue, const QString& text, int maxLength, StrInputCallback callback,
                  QWidget* parent = nullptr);

}  // namespace properties
