/*
 * Divides a prompt into a window caption and a label text.
 */
#include "main_window/dialogs/InputStringLogic.h"

namespace mainwindow {

void InputStringLogic::SplitPrompt(const QString& prompt, QString& caption, QString& label) {
  const qsizetype tilde = prompt.indexOf(QLatin1Char('~'));
  if (tilde < 0) {
    caption = QStringLiteral("Ввод значения");
    label = prompt;
    return;
  }
  caption = prompt.left(tilde);
  // Only the first "~" divides: "A~B~C" gives the caption "A" and the label "B~C".
  label = prompt.mid(tilde + 1, 255);
}

}  // namespace mainwindow
