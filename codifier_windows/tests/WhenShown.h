#pragma once
// Runs test steps on the modal window an entry is about to show, once it is
// active, and closes it afterwards when the steps left it open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

namespace codtest {

template <class Window>
void WhenShown(std::function<void(Window*)> steps) {
  QTimer::singleShot(0, [steps] {
    auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    steps(window);
    if (window->isVisible()) window->reject();
  });
}

}  // namespace codtest
