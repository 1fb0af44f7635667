// Saved bounds put back on a smaller screen: the title bar and the lower
// edge stay on it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/ui/WindowPlacement.h"

namespace {

TEST(WindowPlacement, SavedBoundsAreFittedIntoTheAvailableArea) {
  const QMargins frame(4, 32, 4, 4);
  struct Case {
    const char* what;
    QRect saved, available, want;
  };
  const Case cases[] = {
      {"1280×1000 on 1024×768", {100, 50, 1280, 1000}, {0, 0, 1024, 768}, {4, 32, 1016, 732}},
      {"fits: untouched", {100, 100, 800, 500}, {0, 0, 1024, 768}, {100, 100, 800, 500}},
      {"title bar above the top", {100, 0, 800, 500}, {0, 0, 1024, 768}, {100, 32, 800, 500}},
      {"lower edge below the bottom", {100, 500, 800, 500}, {0, 0, 1024, 768}, {100, 264, 800, 500}},
      {"right of the screen", {900, 100, 800, 500}, {0, 0, 1024, 768}, {220, 100, 800, 500}},
      {"left of the screen", {-300, 100, 800, 500}, {0, 0, 1024, 768}, {4, 100, 800, 500}},
      {"a panel takes the top", {0, 0, 1280, 1000}, {0, 24, 1024, 744}, {4, 56, 1016, 708}},
      {"second screen", {1500, 100, 800, 500}, {1024, 0, 1280, 1024}, {1500, 100, 800, 500}},
  };
  for (const Case& c : cases) {
    const QRect got = uikit::FitIntoArea(c.saved, c.available, frame);
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_TRUE(c.available.contains(got.marginsAdded(frame))) << c.what;
  }
}

// A window saved larger than the screen opens inside it, also when its
// minimum size is larger than what was saved.
TEST(WindowPlacement, AWindowReopensInsideTheScreen) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  window.setMinimumSize(300, 200);
  uikit::PlaceSavedBounds(
      &window, QRect(available.x() + 50, available.y(), available.width() + 256, available.height() + 232));
  EXPECT_TRUE(available.contains(window.geometry().marginsAdded(uikit::kTypicalFrame)))
      << window.geometry().x() << "," << window.geometry().y() << " " << window.width() << "×"
      << window.height();
  uikit::PlaceSavedBounds(&window, QRect(available.x() + 10, available.y() + 40, 100, 100));
  EXPECT_EQ(window.size(), QSize(300, 200));
  // A size alone keeps within the screen too.
  uikit::ResizeWithinScreen(&window, QSize(available.width() + 300, 400));
  EXPECT_EQ(window.width(), available.width());
  EXPECT_EQ(window.height(), 400);
}

// Bounds saved on a screen that is gone (no screen holds them, not even in
// part): the window opens inside the screen there is, with the size saved.
TEST(WindowPlacement, BoundsSavedOnAScreenThatIsGoneOpenOnTheScreenThereIs) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QRect all;
  for (const QScreen* s : QGuiApplication::screens()) all |= s->geometry();
  const struct {
    const char* what;
    QPoint at;
  } cases[] = {
      {"right of every screen", {all.right() + 500, available.y() + 100}},
      {"left of every screen", {all.left() - 2000, available.y() + 100}},
      {"below every screen", {available.x() + 100, all.bottom() + 500}},
      {"above and left of every screen", {all.left() - 3000, all.top() - 3000}},
  };
  for (const auto& c : cases) {
    QWidget window;
    const QRect saved(c.at, QSize(400, 300));
    ASSERT_EQ(QGuiApplication::screenAt(saved.center()), nullptr) << c.what;
    uikit::PlaceSavedBounds(&window, saved);
    EXPECT_TRUE(available.contains(window.geometry().marginsAdded(uikit::kTypicalFrame)))
        << c.what << ": " << window.geometry().x() << "," << window.geometry().y();
    EXPECT_EQ(window.size(), saved.size()) << c.what;
  }
}

}  // namespace
