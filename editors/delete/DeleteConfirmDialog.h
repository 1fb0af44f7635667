#pragma once
// The window of a delete confirmation: per list a header with a warning
// picture, "Подробнее..." with a navigator, and a read-only grid (the
// group's window: a tree of parts, all expanded); the material's two lists
// are pages. The rules are DeleteConfirmLogic's.
#include <QDialog>
#include <vector>

#include "editors/delete/DeleteConfirm.h"

class QAction;
class QTabWidget;
class QTableView;
class QToolBar;
class QTreeView;
class QVBoxLayout;

namespace boviews {
class TBoldSystemHandle;
class TBoldReferenceHandle;
class TBoldListHandle;
}  // namespace boviews

namespace catalogue {
class TSortamentExDesignation;
}

namespace editors {

class DeleteConfirmDialog : public QDialog {
  Q_OBJECT
 public:
  // `designation` builds the texts of the lists of sortament instances
  // (not owned; may be null when the kind has none).
  DeleteConfirmDialog(DeleteConfirmLogic& logic, catalogue::TSortamentExDesignation* designation,
                      QWidget* parent = nullptr);
  ~DeleteConfirmDialog() override;

  QTableView* Grid(int list) const { return grids_.at(size_t(list)); }
  QAction* DetailsAction(int list) const { return details_.at(size_t(list)); }
  QTreeView* Tree() const { return tree_; }
  QTabWidget* Pages() const { return pages_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* makeList(int list, catalogue::TSortamentExDesignation* designation);
  QWidget* makeHeader(const QString& text, QWidget* box);
  QWidget* makeTree(boviews::TBoldListHandle* handle, QWidget* box);
  void makeGrid(int list, boviews::TBoldListHandle* handle, catalogue::TSortamentExDesignation* designation,
                QWidget* box, QVBoxLayout* layout);
  void showDetails(int list);

  DeleteConfirmLogic& logic_;
  boviews::TBoldSystemHandle* system_;
  boviews::TBoldReferenceHandle* reference_;
  std::vector<QTableView*> grids_;
  std::vector<QAction*> details_;
  std::vector<boviews::TBoldListHandle*> lists_;
  QTreeView* tree_ = nullptr;
  QTabWidget* pages_ = nullptr;
};

// The navigator of a data grid (first, prior, next, last) on a tool bar;
// the material editor's substitutes use it too.
void AddGridNavigator(QToolBar* bar, QTableView* grid);

// The entry's window: made, shown modally, registered in the list of open
// dialogs while shown; true on OK.
bool ShowDeleteConfirmDialog(DeleteConfirmLogic& logic);

// The entry of a kind (DeleteMaterial, ...; DeleteObject picks the kind by
// the object): the confirmation with this window. An object the kind does
// not take is a programming fault and throws.
bool DeleteWithConfirmation(DeleteEntry entry, bo::BusinessObject* object);

}  // namespace editors
