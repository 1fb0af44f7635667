#pragma once
// TfrmFieldDef "Поле шаблона обозначения": one field of a designation
// template. Rules in FieldDefLogic; this builds the controls and copies
// the logic's state to them.
#include <QDialog>
#include <QPointer>

#include "editors/template/FieldDefLogic.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QTableWidget;
class QToolButton;

namespace editors {

class FieldDefDialog : public QDialog {
  Q_OBJECT
 public:
  FieldDefDialog(FieldDefLogic& logic, QWidget* parent = nullptr);
  FieldDefLogic& logic() const { return logic_; }
  QWidget* propertyPanel() const { return pnProperty_; }
  QTableWidget* grid() const { return SG_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildType();
  QWidget* buildPrefix();
  QWidget* buildSymbolPage();
  QWidget* buildTextPage();
  void buildPages();
  void fill();
  void dockManager();
  void typeChanged(int type);
  void chooseFont();
  void blankToggled(bool ticked);
  void showSymbol();
  void updateOk();
  void onOk();

  FieldDefLogic& logic_;
  QButtonGroup* rgType_;
  QCheckBox* cbMasked_;
  QLineEdit* edPrefix_;
  QCheckBox* cbBlank_;
  QSpinBox* edGroupIndex_;
  QStackedWidget* pages_;
  QListWidget* lbEnv_;
  QWidget* pnProperty_;
  QPointer<QWidget> manager_;
  QLabel* pnFontSymbol_;
  QLineEdit* edFontName_;
  QToolButton* btnFont_;
  QTableWidget* SG_;
  QLineEdit* edText_;
  QStatusBar* statusBar_;
  QPushButton *btnOK_, *btnExit_, *btnHelp_;
  bool shownOnce_ = false;
};

// The field dialog, modal, in the editor's mode; true after OK.
bool EditFieldDef(int mode, const catalogue::TEnvList& env, TFieldDef* field);

}  // namespace editors
