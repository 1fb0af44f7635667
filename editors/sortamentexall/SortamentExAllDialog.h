#pragma once
// TfrmSortamentExAll "Экземпляры сортаментов": the instances of one
// sortament in a grid of several selectable rows (codes red where the
// codifier's differs), the material and typo-size of the current one, and
// the category panel whose selected category the grid marks, assigns,
// removes and filters by. One form for the whole run, shown modally per
// call. Rules live in SortamentExAllLogic.
#include <QDialog>
#include <QHash>
#include <memory>

#include "editors/sortamentexall/SortamentExAllLogic.h"

class QAction;
class QComboBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class QTreeView;
class TSortament;
namespace boviews {
class TBoldExpressionHandle;
class TBoldListHandle;
class TBoldListModel;
class TBoldOclVariables;
class TBoldReferenceHandle;
class TBoldSystemHandle;
class TBoldTreeModel;
class TBoldVariableHandle;
}  // namespace boviews

namespace editors {

class SortamentExGridModel;

class TfrmSortamentExAll : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSortamentExAll(QWidget* parent = nullptr);
  ~TfrmSortamentExAll() override;

  // One showing: the session's catalogue, the sortament preselected (none:
  // the combo's choice), modal until closed.
  void Show(const catalogue::Session& session, TSortament* sortament);
  // The steps around the modal run: the showing prepared (its level opened
  // in editing mode), and the form let go of the catalogue after closing.
  void Open(const catalogue::Session& session, TSortament* sortament);
  void Release();

  // The logic of the showing running now (null between showings).
  SortamentExAllLogic* logic() const { return logic_.get(); }
  QAction* action(const char* name) const { return actions_.value(QLatin1String(name)); }
  QComboBox* sortamentBox() const { return bcbSortament_; }
  QTableView* grid() const { return bgSortamentEx_; }
  QTreeView* categoryTree() const { return tvCategories_; }
  QWidget* categoryPanel() const { return pnCategory_; }
  QLineEdit* countField() const { return edCount_; }
  QLineEdit* materialField() const { return edMaterial_; }
  QLineEdit* typoSizeField() const { return edTypoSize_; }
  QPushButton* okButton() const { return btnOK_; }
  QPushButton* exitButton() const { return btnExit_; }
  QPushButton* helpButton() const { return btnHelp_; }

  void UpdateActions();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  QAction* makeAction(const char* name, const QString& text, const QKeySequence& key, const char* icon);
  void buildActions();
  void buildTop();
  void buildGrid(QSplitter* splitter);
  void buildCategories(QSplitter* splitter);
  void buildButtons();
  void connectCommands();
  void connectCategoryCommands();
  void bindSession();
  void fillSortaments(TSortament* preselect);
  void chooseSortament(int index);
  void relist();
  void showCount();
  void syncSelection();
  void onCategory(bool on);
  void onCategoryNode();
  void onDelete();
  void onAssign();
  void onRemove();
  void onFilter(bool assigned);
  void onShowObject();
  void afterEditor();
  void columnWidths();
  void startTimer();
  void repaintGrid();
  void release();
  void flushHandles();
  void flushModels();

  std::unique_ptr<SortamentExAllLogic> logic_;
  QHash<QString, QAction*> actions_;
  boviews::TBoldSystemHandle* system_;
  boviews::TBoldReferenceHandle* sortamentRef_;
  boviews::TBoldVariableHandle* categoryVar_;
  boviews::TBoldOclVariables* variables_;
  boviews::TBoldExpressionHandle* instances_;
  boviews::TBoldListHandle* list_;
  boviews::TBoldListModel* listModel_;
  SortamentExGridModel* gridModel_;
  boviews::TBoldExpressionHandle* rootsExpression_;
  boviews::TBoldListHandle* roots_;
  boviews::TBoldTreeModel* categoriesModel_;
  std::vector<TSortament*> sortaments_;
  QComboBox* bcbSortament_;
  QLineEdit* edCount_;
  QSplitter* splitter_;
  QTableView* bgSortamentEx_;
  QLineEdit* edMaterial_;
  QLineEdit* edTypoSize_;
  QWidget* pnCategory_;
  QTreeView* tvCategories_;
  QPushButton *btnOK_, *btnExit_, *btnHelp_;
  QTimer* timer_;
};

// The one form, made at the first call (or with the secondary windows) and
// kept until the program quits.
TfrmSortamentExAll& SortamentExAllForm();
void ShowSortamentExAll(const catalogue::Session& session, TSortament* sortament);

}  // namespace editors
