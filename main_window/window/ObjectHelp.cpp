/*
 * Finds the help topic of a control and runs the mode in which the next click opens it. The mode
 * is an event filter on the whole application plus an override cursor, both set in the constructor
 * and taken back exactly once, by end() or by the destructor.
 */
#include "main_window/window/ObjectHelp.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QWidget>

#include "core/widgets/Help.h"

namespace mainwindow {

int HelpTopicAt(QWidget* control, QWidget* window) {
  // The window itself is still asked before the climb stops.
  for (QWidget* w = control; w; w = w == window ? nullptr : w->parentWidget()) {
    // A tool button's own topic comes before its command's.
    if (const int topic = core::HelpContextOf(w); topic > 0) return topic;
    if (auto* button = qobject_cast<QToolButton*>(w); button && button->defaultAction())
      if (const int topic = core::HelpContextOf(button->defaultAction()); topic > 0) return topic;
  }
  return 0;
}

ObjectHelpMode::ObjectHelpMode(QWidget* window, std::function<void()> ended)
    : QObject(window), window_(window), ended_(std::move(ended)) {
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

ObjectHelpMode::~ObjectHelpMode() {
  if (active_) {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }
}

void ObjectHelpMode::end() {
  if (!active_) return;
  // The flag drops first, so the destructor or a nested call cannot pop the cursor stack a second
  // time.
  active_ = false;
  qApp->removeEventFilter(this);
  QApplication::restoreOverrideCursor();
  if (ended_) ended_();
}

bool ObjectHelpMode::eventFilter(QObject* watched, QEvent* event) {
  auto* control = qobject_cast<QWidget*>(watched);
  // The filter sees the events of the whole application, so those of other windows are let
  // through.
  if (!active_ || !control || control->window() != window_) return false;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    end();
    return true;
  }
  if (event->type() != QEvent::MouseButtonPress) return false;
  const int topic = HelpTopicAt(control, window_);
  if (topic <= 0) return false;
  // The click opens the topic and runs nothing of the control.
  end();
  core::ShowHelpContext(topic);
  return true;
}

}  // namespace mainwindow
