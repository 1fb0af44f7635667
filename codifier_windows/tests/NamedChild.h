#pragma once
// A window's control by its component name, as the tests reach it; the test
// fails where the window has none.
#include <gtest/gtest.h>

#include <QLatin1String>
#include <QWidget>

namespace codtest {

template <class T>
T* child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QLatin1String(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

}  // namespace codtest
