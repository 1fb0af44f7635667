#pragma once
// The typo-sizes panel (frmTypoSizes): for one material-sortament link, the
// typo-sizes of its sortament on the left (with the filter bar), the
// instances of the current typo-size that belong to the link and its
// defined sizes on the right. Docked in the catalogue window and in the
// sortament-instance picker.
#include <QFrame>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/Session.h"
#include "main_window/panels/PanelHost.h"
#include "main_window/panels/TreeSelection.h"
#include "main_window/panels/TypoSizesLogic.h"

class QAction;
class QTabWidget;
class QTableView;
class QToolBar;

namespace bo {
class Subscriber;
}
namespace boviews {
class TBoldSystemHandle;
class TBoldReferenceHandle;
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldListModel;
class TBoldVariableHandle;
class TBoldOclVariables;
}  // namespace boviews
namespace catalogue {
class TSavedObject;
class TSortamentExDesignation;
}  // namespace catalogue
namespace uikit {
class TqvLocator;
}

namespace mainwindow {

class ObjectRowsModel;

class TfrmTypoSizes : public QFrame {
  Q_OBJECT
 public:
  // The receiver owns the reference (none when the instance tab is not shown).
  using SelectCallback =
      std::function<void(std::unique_ptr<catalogue::TSavedObject> reference, bo::BusinessObject* instance)>;

  // `host` (may be none) is told the current object.
  TfrmTypoSizes(const catalogue::Session& session, PanelHost* host, QWidget* parent = nullptr);
  ~TfrmTypoSizes() override;

  void SetSortamentMaterial(bo::BusinessObject* link);
  bo::BusinessObject* SortamentMaterial() const;
  void SetTreeView(int kind) { treeKind_ = kind; }
  // The host's selections per tree kind (not owned; none: no favourites).
  void SetSelectionTable(const TSelectionTable* table);
  void SetEditable(bool on);
  void SetSelectCallback(SelectCallback callback);
  void LocateTypoSize(bo::BusinessObject* typoSize);
  bool LocateSortamentEx(bo::BusinessObject* instance);
  void SetInstanceFont(const QFont& font);
  void SetTypoSizeFont(const QFont& font);
  void SetSizeFont(const QFont& font);
  // Applicability on: only typo-sizes that have visible instances.
  bool Ability() const;
  // The instance picker's panel turns applicability on when first shown.
  void SetAbilityOnShow(bool on) { abilityOnShow_ = on; }
  // The stored applicability mark at start: the list follows it, the focus stays.
  void SetAbility(bool on);

  bo::BusinessObject* CurrentTypoSize() const;
  bo::BusinessObject* CurrentInstance() const;
  std::vector<bo::BusinessObject*> TypoSizes() const;
  std::vector<bo::BusinessObject*> Instances() const;
  // The reference of the current instance as select and favourites build it.
  std::unique_ptr<catalogue::TSavedObject> InstanceReference() const;
  // Copies the clipboard's instances onto the selected typo-sizes; the
  // number of copies made.
  int PasteInstances();
  void RefreshInstanceActions();
  void RefreshTypoSizeActions();
  int InstanceRowHeight() const { return rowHeight_; }
  int DesignationWidth() const;

  QTableView* dbgTypoSizes;
  QTableView* dbgSortamentEx;
  QTableView* dbgSizes;
  QTabWidget* pcSortamentEx;
  uikit::TqvLocator* qvLocator;
  QAction *ActionSelectSE, *ActionNewSE, *ActionUpdateSE, *ActionDeleteSE, *ActionInformSE,
      *ActionInsertToSelectedSE, *ActionZoomPlus, *ActionZoomMinus, *ActionCopySE, *ActionPasteSE,
      *ActionAbility, *ActionEdit, *ActionLocator, *ActionSearch, *ActionLocatorBeginFrom,
      *ActionLocatorContain, *ActionLocatorFullHit, *ActionLocatorSQLLike;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildActions();
  void buildWidgets();
  QWidget* buildTypoSizeList();
  QWidget* buildInstancePages();
  void placeActions(QToolBar* typoSizeBar, QToolBar* instanceBar);
  void connectWidgets();
  void apply(const TypoSizeCommandStates& s);
  InstanceRefreshInput instanceInput() const;
  TypoSizeRefreshInput typoSizeInput() const;
  void typoSizeChanged();
  void reloadTypoSizes();
  void reloadInstances();
  void typoSizeClick();
  void instanceClick();
  void setInstanceCommands(bool enabled);
  void applyFilter();
  void showLocator(bool on);
  void abilityToggled();
  void zoom(int step);
  void newInstance();
  void updateInstance();
  void informInstance();
  void deleteInstance();
  void addToFavourites();
  void copyInstance();
  void paste();
  void editTypoSizes();
  void selectInstance();
  void unitClick(const QPoint& position);
  void clipBoardChanged(int) { RefreshTypoSizeActions(); }

  catalogue::Session session_;
  PanelHost* host_;
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  boviews::TBoldReferenceHandle* link_;
  boviews::TBoldReferenceHandle* typoSize_;
  boviews::TBoldVariableHandle* varTSV_;
  boviews::TBoldOclVariables* variables_;
  boviews::TBoldExpressionHandle* typoSizesExpr_;
  boviews::TBoldExpressionHandle* instancesExpr_;
  boviews::TBoldExpressionHandle* sizesExpr_;
  boviews::TBoldListHandle* sizes_;
  ObjectRowsModel* typoSizesModel_;
  boviews::TBoldListModel* sizesModel_;
  ObjectRowsModel* instancesModel_;
  std::unique_ptr<catalogue::TSortamentExDesignation> designation_;
  std::unique_ptr<bo::Subscriber> linkWatch_;
  TypoSizesLogic logic_;
  TypoSizeCommandStates states_;
  const TSelectionTable* selection_ = nullptr;
  SelectCallback callback_;
  int treeKind_ = KindMaterial;
  bool editing_ = false;
  bool abilityOnShow_ = false;
  int rowHeight_ = 60;
  int minRowHeight_ = 60;
  int zoomWidth_ = 10;
  int zoomHeight_ = 5;
};

// The panel of the catalogue window, made on first use (the window docks it).
TfrmTypoSizes* CreateTypoSizesPanel(const catalogue::Session& session, PanelHost* host, QWidget* parent);

}  // namespace mainwindow
