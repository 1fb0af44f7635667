#pragma once
// The typo-size codes window: a sortament, its code size and the codes of
// its typo-size values, edited in place. As a window it has its buttons;
// docked in the set-up it is a plain page without them. Its rules are
// CodificationTSVallLogic.
#include <QDialog>
#include <QTimer>

#include "codifier/CodificationTSVallLogic.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class QToolBar;
class QWidget;

namespace codifier {

class TypoSizeCodesModel;

class TfrmCodificationTSVall : public QDialog {
 public:
  // `parent` given and `docked`: a page inside it.
  TfrmCodificationTSVall(const catalogue::Session& session, bool docked, QWidget* parent = nullptr);

  // Preselects the sortament and value; the sortament box greyed when locked.
  void Preselect(TSortament* sortament, TTypoSizeValue* value, bool lockSortament);
  CodificationTSVallLogic& Logic() { return logic_; }
  QTableView* Grid() const { return bgTSV; }

 private:
  void buildControls();
  QToolBar* buildToolBar();
  void fillSortaments();
  void sortamentChosen();
  void reloadValues();
  void updateActions();
  void cellChanged();
  void openEditor();
  void editorClosed(const QString& text, int key);

  CodificationTSVallLogic logic_;
  TypoSizeCodesModel* model_ = nullptr;
  QComboBox* bcbSortament = nullptr;
  QSpinBox* seCodeSize = nullptr;
  QLabel* pnCount = nullptr;
  QTableView* bgTSV = nullptr;
  QLineEdit* lcLocator = nullptr;
  QWidget* pnButtons = nullptr;
  QAction* ActionOnlyAssigned = nullptr;
  QAction* ActionAbilitySortament = nullptr;
  QAction* ActionAbilityTSV = nullptr;
  QAction* ActionDelete = nullptr;
  QAction* ActionFilter = nullptr;
  QAction* locatorAction_ = nullptr;
  QTimer Timer;
  int editRow_ = -1;
};

// The window modally with its buttons.
void ShowTypoSizeCodes(const catalogue::Session& session, bo::BusinessObject* sortament,
                       bo::BusinessObject* typoSizeValue, bool lockSortament);

}  // namespace codifier
