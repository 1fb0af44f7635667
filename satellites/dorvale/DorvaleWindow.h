#pragma once
// Dorvale: friction coefficients in named sections. The sections bar lists
// them, the view shows the rows of the selected one.
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

#include "satellites/data/Database.h"
#include "satellites/shell/MainFrame.h"
#include "satellites/shell/SatelliteView.h"

namespace satellites::dorvale {

class CDorvaleView;

// The plain tree of section names; its guard keeps a reload from loading.
class CSectionTreeCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CSectionTreeCtrl(QWidget* parent);
  void DeleteAllItems();
  bool guard() const { return guard_; }

 private:
  bool guard_ = false;
};

class CSectionBar : public QTabWidget {
  Q_OBJECT
 public:
  CSectionBar(DataSource& source, QWidget* parent);
  void setView(CDorvaleView* view) { view_ = view; }
  void LoadSections();
  CSectionTreeCtrl* tree() const { return tree_; }
  QStringList sectionNames() const;

 private:
  void OnSelChanged();
  DataSource& source_;
  CSectionTreeCtrl* tree_;
  CDorvaleView* view_ = nullptr;
};

class CDorvaleView : public SatelliteView {
  Q_OBJECT
 public:
  CDorvaleView(CMainFrame* frame, DataSource& source, CSectionBar* sections);

  void LoadSection(const QString& name);
  const QString& currentSection() const { return section_; }
  bool clicked() const { return clicked_; }
  QTableWidget* grid() const { return grid_; }

  void OnAddSection();
  void OnEditSection();
  void OnDeleteRows();
  void OnSearch();
  void OnFont();
  void updateCommandStates() override;

 private:
  void reloadAfterDialog();
  DataSource& source_;
  CSectionBar* sections_;
  QTableWidget* grid_;
  QString section_;
  bool clicked_ = false;
};

class CDorvaleFrame : public CMainFrame {
  Q_OBJECT
 public:
  explicit CDorvaleFrame(const ProgramPaths& paths, QWidget* parent = nullptr);
  void SetMode(int mode) override;
  CDorvaleView* view() const { return view_; }
  CSectionBar* sectionBar() const { return sections_; }
  DataSource& dataSource() { return *source_; }

 private:
  std::unique_ptr<DataSource> source_;
  CSectionBar* sections_;
  CDorvaleView* view_;
};

// The frame of Dorvale, built and in read mode, not shown yet.
std::unique_ptr<CDorvaleFrame> CreateDorvale(const ProgramPaths& paths);
// The program: help pages from "help/Dorvale" beside it; runs the loop.
int RunDorvale();

}  // namespace satellites::dorvale
