#pragma once
// The group editor of the codifier: name, code, description and
// "Корневая группа", in a transaction level of its own. Its rules are
// CodificationGroupLogic.
#include <QDialog>

#include "codifier/CodificationGroupLogic.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace codifier {

class TfrmCodificationGroup : public QDialog {
 public:
  TfrmCodificationGroup(const catalogue::Session& session, int mode, TCodificationGroup* group,
                        TCodificationGroup* parent, QWidget* parentWidget = nullptr);

  CodificationGroupLogic& Logic() { return logic_; }
  // Shows it modally; the group, none after a cancel in modes 0 and 1.
  TCodificationGroup* Run();

 protected:
  void done(int result) override;

 private:
  void buildControls();
  void fill();
  void updateOk();
  void ok();

  CodificationGroupLogic logic_;
  TCodificationGroup* closed_ = nullptr;  // what Close() gave when the window closed
  QLineEdit* edName = nullptr;
  QLineEdit* edCode = nullptr;
  QPlainTextEdit* Description = nullptr;
  QCheckBox* cbRootGroup = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnArticle = nullptr;
};

TCodificationGroup* EditCodificationGroup(const catalogue::Session& session, int mode,
                                          TCodificationGroup* group, TCodificationGroup* parent);

}  // namespace codifier
