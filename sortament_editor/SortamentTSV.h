#pragma once
// TfrmSortamentTSV, the size panel of a sortament: its typo-sizes (the
// enumeration panel of properties, by ItemKey) on the left, its defined
// sizes top right, the values of the current typo-size below them. Docked
// into the sortament editor's page "Типоразмеры" or into TfrmTSVEditor
// "Редактор типоразмеров". Rules in SortamentTSVLogic.
#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "sortament_editor/SortamentTSVLogic.h"

class QAction;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolBar;
namespace catalogue {
class WindowContext;
}
namespace properties {
class TfrmEnums;
}

namespace editors {

class TfrmSortamentTSV : public QWidget {
  Q_OBJECT
 public:
  TfrmSortamentTSV(int mode, TSortament* sortament, QWidget* parent = nullptr);
  ~TfrmSortamentTSV() override;

  SortamentTSVLogic& logic() { return logic_; }
  properties::TfrmEnums* typoSizes() const { return enums_; }
  QTableWidget* definitionsGrid() const { return bgDSD_; }
  QTableWidget* valuesGrid() const { return bgDSV_; }
  QAction *ActionInformDSD, *ActionAddDSD, *ActionUpdateDSD, *ActionDeleteDSD, *ActionUpdateDSV;

  // The actions from the logic (after every change of selection or focus).
  void UpdateActions();
  // The two grids read again from the catalogue.
  void ReloadDefinitions();
  void ReloadValues();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildLayout();
  QWidget* buildDefinitions();
  QWidget* buildValues();
  void buildActions();
  void connectGrids();
  void typoSizeNotify(int code, TOrderedItem* item, int& answer);
  void addDefinition();
  void editDefinition(int mode);
  void deleteDefinition();
  void definitionDoubleClicked();
  void editValue();
  void valueDoubleClicked(const QPoint& position);

  SortamentTSVLogic logic_;
  // The sortament's: what the size editor and the unit list work in.
  const catalogue::WindowContext& context_;
  properties::TfrmEnums* enums_ = nullptr;
  QWidget* pnTSValue_;
  QSplitter* horizontal_;
  QSplitter* vertical_;
  QToolBar* toolBarDSD_;
  QToolBar* ToolBarDSV_;
  QTableWidget* bgDSD_;
  QTableWidget* bgDSV_;
  std::vector<TDefinedSizeDef*> definitions_;
  std::vector<TDefinedSizeValue*> values_;
};

// A read-only grid of whole rows with a popup menu of its actions, as the
// sortament's windows list their objects; its columns share its width by
// `shares` at every resize.
QTableWidget* MakeRowGrid(QWidget* parent, const char* name, const QStringList& headers,
                          const QList<double>& shares);

// The size panel for the mode and sortament, owned by `parent`; the caller
// docks and shows it.
TfrmSortamentTSV* CreateSortamentTSVForm(int mode, TSortament* sortament, QWidget* parent = nullptr);

// TfrmTSVEditor "Редактор типоразмеров": the size panel in a modal window
// of its own. OK and cancel both only close: what was changed in the panel
// stays (saved when no level is open).
class TfrmTSVEditor : public QDialog {
  Q_OBJECT
 public:
  TfrmTSVEditor(int mode, TSortament* sortament, QWidget* parent = nullptr);

  TfrmSortamentTSV* panel() const { return panel_; }
  QLineEdit* sortamentEdit() const { return edSortament_; }
  QPushButton* okButton() const { return btnOK_; }
  QPushButton* exitButton() const { return btnExit_; }

 private:
  TfrmSortamentTSV* panel_;
  QLineEdit* edSortament_;
  QPushButton *btnOK_, *btnExit_;
};

void EditTypoSizes(int mode, TSortament* sortament);

}  // namespace editors
