#pragma once
// Object-help mode of the catalogue window: while it is on, the next click on
// a control of the window that has a help topic opens that topic instead of
// acting, and the mode ends; Esc ends it too. Clicks on controls without a
// topic and on other windows (menus, boxes) work as usual.
#include <QObject>
#include <functional>

class QWidget;

namespace mainwindow {

// The topic of a control of `window`: its own, else its command's for a
// tool button, else its nearest parent's inside the window; 0 for none.
int HelpTopicAt(QWidget* control, QWidget* window);

class ObjectHelpMode : public QObject {
 public:
  // `ended` runs once when a click or Esc ends the mode.
  ObjectHelpMode(QWidget* window, std::function<void()> ended);
  ~ObjectHelpMode() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void end();

  QWidget* window_;
  std::function<void()> ended_;
  bool active_ = true;
};

}  // namespace mainwindow
