#include "platform/testkit/ScreenShots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace testkit {

ScreenShots::ScreenShots(int argc, char** argv)
    : folder_(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")) {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  if (!QDir().mkpath(folder_)) fail(QStringLiteral("cannot make the folder ") + folder_);
}

void ScreenShots::fail(const QString& what) {
  std::fprintf(stderr, "%s\n", qPrintable(what));
  ++failures_;
}

void ScreenShots::shoot(QWidget& window, const QString& name, QSize size) {
  if (size.isValid()) window.resize(size);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) fail(name + QStringLiteral(": the window was not shown"));
  settle();
  for (const QString& problem : layoutProblems(window)) fail(name + QStringLiteral(": ") + problem);
  save(window.grab().toImage(), name);
}

void ScreenShots::shootScreen(const QString& name) {
  settle();
  save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), name);
}

void ScreenShots::save(const QImage& picture, const QString& name) {
  if (isBlank(picture)) fail(name + QStringLiteral(": the picture is blank"));
  if (!picture.save(folder_ + QLatin1Char('/') + name + QStringLiteral(".png")))
    fail(name + QStringLiteral(": the picture was not written"));
}

void settle() {
  for (int i = 0; i < 8; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

QStringList layoutProblems(const QWidget& window) {
  QStringList problems;
  if (window.width() < window.minimumWidth() || window.height() < window.minimumHeight())
    problems << QStringLiteral("below its minimum size");
  for (const QWidget* c : window.findChildren<QWidget*>()) {
    if (!c->isVisible() || c->isWindow() || !c->parentWidget()) continue;
    if (!c->parentWidget()->rect().contains(c->geometry()))
      problems << c->objectName() + QStringLiteral(" lies outside ") + c->parentWidget()->objectName();
  }
  return problems;
}

bool isBlank(const QImage& picture) {
  if (picture.isNull()) return true;
  const QRgb first = picture.pixel(0, 0);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != first) return false;
  return true;
}

}  // namespace testkit
