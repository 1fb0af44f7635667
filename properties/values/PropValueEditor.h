#pragma once
// "Значение свойства": one window, made on first use and reused, in which a
// value of an object is added, changed or shown; and "Информация об
// источнике свойства", which names the object an inherited value comes from.
#include <QDialog>
#include <memory>

#include "properties/values/PropValueEditorLogic.h"
#include "units_server/client/OrvandoClient.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
namespace catalogue {
class WindowContext;
}
namespace core {
class TObjPath;
}
namespace editors {
class TMUnitComboBox;
}

namespace properties {

class TfrmPropValueEditor : public QDialog {
  Q_OBJECT
 public:
  // Units come from the context's units client and settings store.
  explicit TfrmPropValueEditor(const catalogue::WindowContext& context, QWidget* parent = nullptr);
  ~TfrmPropValueEditor() override;

  // A new run: the state of the last one is dropped.
  void start(std::unique_ptr<PropValueEditorLogic> logic);
  PropValueEditorLogic& logic() { return *logic_; }

  QLineEdit* bePropDef;
  QPushButton* btnPropDef;
  QCheckBox* cbContext;
  QPushButton* btnContext;
  QLineEdit* beContext;
  QWidget* pnNumbers;
  QLabel* lblUnit;
  editors::TMUnitComboBox* MUCB;
  QLabel* imageError;
  QGroupBox* rgType;
  QLineEdit *edNumberS, *edMin, *edMax, *edNumberT, *edHigh, *edLow;
  QWidget* pnEnums;
  QTableWidget* grdItems;
  QWidget* pnText;
  QLineEdit* edText;
  QGroupBox* rgBoolean;
  QRadioButton *rbYes, *rbNo;
  QPushButton *btnOK, *btnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildNumbers();
  QWidget* buildForms();
  QWidget* buildEnums();
  QWidget* buildText();
  QGroupBox* buildBoolean();
  void buildTop();
  void buildButtons();
  void bindUnit();
  void showDefinition();
  void showNumbers();
  void numbersEdited();
  void formChosen(int form);
  void unitChosen();
  void itemsToGrid();
  void refresh();
  void pickDefinition();
  void pickContext();
  void accept() override;
  UnitConverter converter();
  // The number typed in the unit box's unit has a finite basic value.
  bool toBasicFinite(double value);

  const catalogue::WindowContext& context_;
  std::unique_ptr<PropValueEditorLogic> logic_;
  orvando::IMUnit checkedUnit_;
  QButtonGroup* forms_;
  QStackedWidget* formPages_;
  QString shownUnit_;
  std::unique_ptr<core::TObjPath> definitionPath_, contextPath_;
};

// The editor's entry: mode 0 a new value of `object`, 1 change `value`, 2
// show it. The stored value, none when nothing was stored.
bo::BusinessObject* EditPropValue(int mode, bo::BusinessObject* value, bo::BusinessObject* object);

class TfrmInhInfo : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmInhInfo(bo::BusinessObject* source, QWidget* parent = nullptr);
  QLineEdit* edKind;
  QLineEdit* edObject;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

void ShowInhInfo(bo::BusinessObject* source);

}  // namespace properties
