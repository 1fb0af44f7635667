#pragma once
// Fennick: enterprises in a tree of groups, with parameter values and the
// user's favourites.
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

#include "platform/ui/ScopedConnection.h"
#include "satellites/data/Database.h"
#include "satellites/fennick/FennickLogic.h"
#include "satellites/shell/MainFrame.h"
#include "satellites/shell/SatelliteView.h"

namespace satellites::fennick {

class CFennickView;

// A tree of the workspace bar; its guard keeps a clearing from loading, and
// it tells the bar when it gets the focus.
class CPlantTreeCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CPlantTreeCtrl(QWidget* parent);
  void DeleteAllItems();
  bool guard() const { return guard_; }
  void ApplyFont(const QFont& font) { setFont(font); }

 signals:
  void focused();

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  bool guard_ = false;
};

class CFavoritesTreeCtrl : public CPlantTreeCtrl {
  Q_OBJECT
 public:
  using CPlantTreeCtrl::CPlantTreeCtrl;
};

class CWorkspaceBar : public QTabWidget {
  Q_OBJECT
 public:
  CWorkspaceBar(DataSource& source, CMainFrame* frame, QWidget* parent);
  void setView(CFennickView* view) { view_ = view; }

  // Both trees from the tables, on one connection.
  void LoadRootGroups();
  // The favourites tree alone.
  void LoadFavoriteRoots();
  CPlantTreeCtrl* plantTree() const { return plants_; }
  CFavoritesTreeCtrl* favoritesTree() const { return favorites_; }
  bool favoritesActive() const { return favoritesActive_; }
  void setFavoritesActive(bool active);
  bool selectedIsPlant() const { return selectedIsPlant_; }
  // Menu 161 or 162, as the active tree asks; the caller shows it.
  std::unique_ptr<QMenu> makeContextMenu();

 signals:
  void activeTreeChanged();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnSelChanged(CPlantTreeCtrl* tree);
  DataSource& source_;
  CMainFrame* frame_;
  CFennickView* view_ = nullptr;
  CPlantTreeCtrl* plants_;
  CFavoritesTreeCtrl* favorites_;
  bool favoritesActive_ = false;
  bool selectedIsPlant_ = false;
};

class CFennickView : public SatelliteView {
  Q_OBJECT
 public:
  CFennickView(CMainFrame* frame, DataSource& source, CWorkspaceBar* bar);

  // Fills the parameter grid with the enterprise's values (a group empties it).
  void LoadPlant(const ObjectRef& ref);
  QTableWidget* grid() const { return grid_; }
  std::unique_ptr<QMenu> makeContextMenu();

  void OnAddPlant();
  void OnEditPlant();
  void OnAddGroup();
  void OnDelete();
  void OnIncludeFavorite();
  void OnExcludeFavorite();
  void OnFont();
  void OnSearch();
  void updateCommandStates() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void emptyGrid();
  DataSource& source_;
  CWorkspaceBar* bar_;
  QTableWidget* grid_;
};

class CFennickFrame : public CMainFrame {
  Q_OBJECT
 public:
  explicit CFennickFrame(const ProgramPaths& paths, QWidget* parent = nullptr);
  CFennickView* view() const { return view_; }
  CWorkspaceBar* workspace() const { return bar_; }
  DataSource& dataSource() { return *source_; }

 private:
  std::unique_ptr<DataSource> source_;
  CWorkspaceBar* bar_;
  CFennickView* view_;
  uikit::ScopedConnection focusWatch_;
};

std::unique_ptr<CFennickFrame> CreateFennick(const ProgramPaths& paths);
int RunFennick();

}  // namespace satellites::fennick
