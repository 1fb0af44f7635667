/*
 * Keeps one small progress window for long work. ShowWait and StepWait both create it on demand
 * through ensureWait, and HideWait deletes it. The shared QPointer becomes null when the window is
 * destroyed, by HideWait or by closing, so the next call builds a new one.
 */
#include "main_window/dialogs/WaitWindow.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace mainwindow {

namespace {
QPointer<QWidget> frmWait;

QWidget* ensureWait() {
  if (frmWait) return frmWait;
  auto* w = new QWidget(nullptr,
                        Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  w->setObjectName(QStringLiteral("frmWait"));
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setWindowTitle(QStringLiteral("Ждите"));
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QProgressBar(w);
  bar->setObjectName(QStringLiteral("ProgressBar"));
  bar->setTextVisible(false);
  layout->addWidget(bar);
  w->setFixedSize(352, 33);
  frmWait = w;
  return w;
}
}  // namespace

QWidget* WaitWindow() { return frmWait; }
QProgressBar* WaitProgress() { return frmWait ? frmWait->findChild<QProgressBar*>() : nullptr; }

void ShowWait(const QString& caption, int maximum) {
  QWidget* w = ensureWait();
  w->setWindowTitle(caption);
  WaitProgress()->setMaximum(maximum);
  w->show();
  w->raise();
}

void StepWait(int position) {
  ensureWait();
  QProgressBar* bar = WaitProgress();
  // With a maximum of 10, position 10 fills the bar and position 11 leaves it as it was.
  if (position <= bar->maximum()) bar->setValue(position);
  // Handlers run here may delete the window, so the bar must not be used after this call.
  QCoreApplication::processEvents();
}

// Deleting a null pointer does nothing, so hiding twice is harmless.
void HideWait() { delete frmWait.data(); }

}  // namespace mainwindow
