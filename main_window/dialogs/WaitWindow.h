#pragma once
// The wait window "Ждите": one progress bar, on top, not modal. At most one
// exists; StepWait repaints it at once so long work shows its progress.
#include <QString>

class QProgressBar;
class QWidget;

namespace mainwindow {

void ShowWait(const QString& caption, int maximum);
// A position above the maximum changes nothing, but pending messages are
// still processed.
void StepWait(int position);
void HideWait();

// The window while it exists (tests).
QWidget* WaitWindow();
QProgressBar* WaitProgress();

}  // namespace mainwindow
