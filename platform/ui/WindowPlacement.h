#pragma once
// Saved window bounds put back on the screen the user has now: a window
// saved on a larger screen is made smaller and moved so that its title bar
// and its lower edge are on the screen.
#include <QMargins>
#include <QRect>

class QWidget;

namespace uikit {

// The frame a window manager puts around a window before it says how large
// it is: a title bar and thin borders.
inline constexpr QMargins kTypicalFrame{4, 32, 4, 4};

// The client bounds `saved` fitted into `available` with room for `frame`
// around them: no larger than the area less the frame, moved inside it.
QRect FitIntoArea(const QRect& saved, const QRect& available, const QMargins& frame = kTypicalFrame);

// Sets the window's bounds to `saved` fitted into the available area of
// the screen it falls on (else the primary screen), the window's own
// minimum size kept where the screen allows.
void PlaceSavedBounds(QWidget* window, const QRect& saved);
// A saved size alone (the place and the frame left to the window manager):
// no larger than the available area of the window's screen.
void ResizeWithinScreen(QWidget* window, const QSize& saved);

}  // namespace uikit
