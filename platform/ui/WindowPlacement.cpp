/*
 * Fits saved bounds into a screen's available area, shrinking first and moving second. The two
 * window functions choose the screen, use the saved values unchanged when there is none, and leave
 * the arithmetic to FitIntoArea.
 */
#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace uikit {

QRect FitIntoArea(const QRect& saved, const QRect& available, const QMargins& frame) {
  const QRect inner = available.marginsRemoved(frame);
  // Without this exit the clamps below would get an upper limit under their lower one, which
  // std::clamp does not allow.
  if (inner.width() <= 0 || inner.height() <= 0) return saved;
  // Size comes before position, whose upper limit depends on it. In a 1920x1080 area at 0,0 with
  // the typical frame, inner is 1912x1044 at 4,32; a saved width of 2000 becomes 1912 and x can
  // only be 4.
  const int width = std::clamp(saved.width(), 1, inner.width());
  const int height = std::clamp(saved.height(), 1, inner.height());
  const int x = std::clamp(saved.x(), inner.left(), inner.left() + inner.width() - width);
  const int y = std::clamp(saved.y(), inner.top(), inner.top() + inner.height() - height);
  return {x, y, width, height};
}

void PlaceSavedBounds(QWidget* window, const QRect& saved) {
  QScreen* screen = QGuiApplication::screenAt(saved.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) {
    window->setGeometry(saved);
    return;
  }
  // The real frame once the window manager has told it.
  QMargins frame = kTypicalFrame;
  if (const QWindow* handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
    frame = handle->frameMargins();
  // Raised to the minimum before fitting, so the area has the last word.
  QRect wanted = saved;
  wanted.setWidth(std::max(saved.width(), window->minimumWidth()));
  wanted.setHeight(std::max(saved.height(), window->minimumHeight()));
  window->setGeometry(FitIntoArea(wanted, screen->availableGeometry(), frame));
}

void ResizeWithinScreen(QWidget* window, const QSize& saved) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    window->resize(saved);
    return;
  }
  const QRect area = screen->availableGeometry();
  window->resize(FitIntoArea(QRect(area.topLeft(), saved), area, QMargins()).size());
}

}  // namespace uikit
