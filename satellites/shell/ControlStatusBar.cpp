/*
 * Keeps two lists, the panes and the controls put into them, joined by the pane's id. A pane has
 * to be added before its controls. Each change that succeeds runs RepositionControls, which lays
 * the bar out again from both lists.
 */
#include "satellites/shell/ControlStatusBar.h"

#include <QLabel>

namespace satellites {

CControlStatusBar::CControlStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName("statusBar");
  setMinimumHeight(23);
  text_ = new QLabel(this);
  text_->setObjectName("statusText");
  addWidget(text_, 1);
}

void CControlStatusBar::setStatusText(const QString& text) { text_->setText(text); }
QString CControlStatusBar::statusText() const { return text_->text(); }

CControlStatusBar::~CControlStatusBar() {
  for (PaneControl& c : controls_) {
    // The QPointer is null when the control was already deleted elsewhere, so it is not deleted
    // twice.
    if (!c.widget) continue;
    c.widget->hide();
    if (c.autoDestroy) delete c.widget.data();
  }
}

int CControlStatusBar::CommandToIndex(int id) const {
  for (int i = 0; i < panes_.size(); ++i)
    if (panes_[i].id == id) return i;
  return -1;
}

bool CControlStatusBar::AddPane(int id, int index) {
  if (index < 0 || index > panes_.size() || CommandToIndex(id) >= 0) return false;
  PaneInfo pane;
  pane.id = id;
  panes_.insert(index, pane);
  RepositionControls();
  return true;
}

bool CControlStatusBar::AddPaneControl(QWidget* control, int id, bool autoDestroy) {
  if (!control || CommandToIndex(id) < 0) return false;
  controls_.append({control, id, autoDestroy});
  RepositionControls();
  return true;
}

bool CControlStatusBar::GetPaneInfo(int index, PaneInfo& info) const {
  if (index < 0 || index >= panes_.size()) return false;
  info = panes_[index];
  return true;
}

bool CControlStatusBar::SetPaneInfo(int index, const PaneInfo& info) {
  if (index < 0 || index >= panes_.size()) return false;
  panes_[index] = info;
  // Controls are matched by the id in info, which may differ from the pane's former one; controls
  // whose id no pane has stay hidden after the new layout.
  for (PaneControl& c : controls_)
    if (c.id == info.id && c.widget) c.widget->setEnabled(!(info.style & SBPS_DISABLED));
  RepositionControls();
  return true;
}

void CControlStatusBar::RepositionControls() {
  // removeWidget hides a control without deleting it, hence the show() below. Insertion starts at
  // 0, so the panes push the status text behind them. A pane width of 0 leaves the control its own
  // width.
  for (PaneControl& c : controls_)
    if (c.widget) removeWidget(c.widget);
  int position = 0;
  for (const PaneInfo& pane : panes_) {
    for (PaneControl& c : controls_) {
      if (c.id != pane.id || !c.widget) continue;
      if (pane.width > 0) c.widget->setFixedWidth(pane.width);
      insertWidget(position++, c.widget, (pane.style & SBPS_STRETCH) ? 1 : 0);
      c.widget->show();
    }
  }
}

}  // namespace satellites
