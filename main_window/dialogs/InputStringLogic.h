#pragma once
// "Ввод значения" without widgets: the caption and label a prompt gives and
// when its OK may be pressed.
#include <QString>

namespace mainwindow {

class InputStringLogic {
 public:
  // "caption~label": the caption and at most 255 characters of label; a
  // prompt without "~" is the label under the caption "Ввод значения".
  static void SplitPrompt(const QString& prompt, QString& caption, QString& label);
  static bool OkEnabled(const QString& value, bool emptyAllowed) {
    return emptyAllowed || !value.trimmed().isEmpty();
  }
};

}  // namespace mainwindow
