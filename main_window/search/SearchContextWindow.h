#pragma once
// The search-area window "Область поиска" (TfrmSearchContext) and the
// external property picker "Выбор типа свойства" (TfrmSelectExternalPropDef).
#include <QDialog>
#include <array>
#include <memory>

#include "catalogue/Session.h"
#include "main_window/search/SearchContextLogic.h"

class QLayout;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTreeView;
class QPushButton;
class TExternalPropDef;
namespace boviews {
class TBoldSystemHandle;
class TBoldExpressionHandle;
class TBoldTreeModel;
}  // namespace boviews

namespace mainwindow {

class TfrmSearchContext : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSearchContext(QWidget* parent = nullptr);
  ~TfrmSearchContext() override;

  SearchContextLogic& logic() { return logic_; }
  // Shows the tabs the logic wants and makes its current tab current.
  void refresh();
  // The catalogue the area is chosen in; a new one starts without selections.
  void SetSession(const catalogue::Session& session);
  void SetContext(bo::BusinessObject* object, int documentClass);
  void RefreshClassifierTab();
  QTreeView* tree(int tag) const { return trees_[size_t(tag)]; }
  QTabWidget* tabs() const { return tabs_; }

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildTab(int tag);
  QLayout* buildButtons();
  void tabChanged(int index);
  void selectInTree(int tag, bo::BusinessObject* object);
  void nodeChosen(int tag, const QModelIndex& index);

  SearchContextLogic logic_;
  QTabWidget* tabs_ = nullptr;
  std::array<QTreeView*, kSearchTabs> trees_{};
  std::array<QWidget*, kSearchTabs> pages_{};
  std::array<boviews::TBoldExpressionHandle*, kSearchTabs> roots_{};
  std::unique_ptr<boviews::TBoldSystemHandle> system_;
  const catalogue::WindowContext* context_ = nullptr;  // the last session's
  QStandardItemModel* documents_ = nullptr;
  bool refreshing_ = false;
};

// The process's search-area window (made on first use).
TfrmSearchContext* frmSearchContext();
// Shows it modally (nothing when it is already shown) with the callback.
void ShowSearchContext(std::function<void()> callback, QWidget* dialog);

class TfrmSelectExternalPropDef : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectExternalPropDef(QWidget* parent = nullptr);
  // Fills the grid from the session's catalogue (kept between uses).
  void fill(const catalogue::Session& session);
  TExternalPropDef* chosen() const { return chosen_; }
  QTableView* grid() const { return grid_; }
  void clearChoice() { chosen_ = nullptr; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void choose();
  QTableView* grid_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  QPushButton* select_ = nullptr;
  TExternalPropDef* chosen_ = nullptr;
};

// The picker, modal; the definition chosen by "Вы&брать", else none.
TExternalPropDef* SelectExternalPropDef(const catalogue::Session& session, QWidget* parent);

}  // namespace mainwindow
