#pragma once
// What every screenshot program shares: pictures saved as PNG files into the
// folder the program is given, and the checks every picture passes (no
// visible child outside its parent, no window below its minimum size, no
// blank picture). A program ends with failures(), so a broken window fails
// its run. Knows nothing of the catalogue.
#include <QSize>
#include <QString>
#include <QStringList>

class QImage;
class QWidget;

namespace testkit {

class ScreenShots {
 public:
  // Pictures go to the folder named by the first argument, "." without one;
  // the style is Fusion, so pictures look the same on every desktop.
  ScreenShots(int argc, char** argv);

  QString folder() const { return folder_; }
  int failures() const { return failures_; }
  // Counts a failure and says it on standard error.
  void fail(const QString& what);

  // Shows the window (resized to `size` when one is given), lets it settle,
  // checks it and saves it as <name>.png.
  void shoot(QWidget& window, const QString& name, QSize size = {});
  // The whole screen, for menus and pop-ups, which are windows of their own.
  void shootScreen(const QString& name);

 private:
  void save(const QImage& picture, const QString& name);

  QString folder_;
  int failures_ = 0;
};

// Runs the event loop a while, so queued layouts and paints are done.
void settle();
// What is wrong with a shown window's layout: a size below its minimum, a
// visible child outside its parent. Empty when nothing is.
QStringList layoutProblems(const QWidget& window);
// Whether every pixel of the picture has one colour.
bool isBlank(const QImage& picture);

}  // namespace testkit
