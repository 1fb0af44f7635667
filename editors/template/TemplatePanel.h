#pragma once
// TemplatePanel, the template page on screen: its tool bar and pop-up
// menu with the nine actions, a panel per field in the scroll box (yellow
// when selected, red while its branch waits for the delete question), the
// base field dragged with the mouse, and the field information in the
// status bar "StatusBarFD". Rules in TemplateLogic.
#include <QFrame>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "editors/template/TemplateLogic.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QStatusBar;
class QToolBar;
namespace catalogue {
class TEnvList;
}

namespace editors {

// One field's panel.
class FieldPanel : public QFrame {
  Q_OBJECT
 public:
  FieldPanel(int index, QWidget* parent);
  int index() const { return index_; }
  std::function<void(int)> pressed;
  std::function<void(int)> doubleClicked;
  std::function<void(QPoint)> dragged;  // the base field only

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int index_;
  QPoint grab_;
};

class TemplatePanel : public QWidget {
  Q_OBJECT
 public:
  // `changed` runs after every template operation and selection change
  // (the document editor's action states).
  TemplatePanel(const catalogue::TEnvList& env, int mode, QWidget* parent = nullptr);
  // The template to show, once the box has its size: the logic is made by
  // the caller with boxHeight() and stays the caller's.
  void setLogic(TemplateLogic* logic);
  int boxHeight() const;
  void setPageActive(bool active);
  std::function<void()> changed;

  QAction* action(TemplateAction a) const { return actions_[size_t(a)]; }
  QScrollArea* box() const { return SBox_; }
  const std::vector<FieldPanel*>& panels() const { return panels_; }
  QStatusBar* statusBar() const { return StatusBarFD_; }
  QMenu* popup() const { return popup_; }
  // Colours and texts, the status bar and the action states from the logic.
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildActions();
  void buildPopup();
  void rebuildPanels();
  void place();
  void run(TemplateAction a);
  void addField(TemplateAction a);
  void deleteSelected();
  void properties(int index);
  void press(int index);

  const catalogue::TEnvList& env_;
  int mode_;
  TemplateLogic* logic_ = nullptr;
  bool pageActive_ = false;
  bool shownOnce_ = false;
  std::array<QAction*, kTemplateActionCount> actions_{};
  QToolBar* toolBar_;
  QMenu* popup_ = nullptr;
  QScrollArea* SBox_;
  QWidget* canvas_;
  std::vector<FieldPanel*> panels_;
  std::vector<int> doomed_;  // the branch painted red
  QStatusBar* StatusBarFD_;
  QLabel* type_;
  QLabel* info_;
};

}  // namespace editors
