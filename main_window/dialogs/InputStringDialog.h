#pragma once
#include <QDialog>

namespace mainwindow {

// "Ввод значения": a one-line input.
class InputStringDialog : public QDialog {
  Q_OBJECT
 public:
  InputStringDialog(const QString& prompt, const QString& value, bool emptyAllowed,
                    QWidget* parent = nullptr);
  QString value() const;
  // "caption~label": the caption and at most 255 characters of label.
  static void SplitPrompt(const QString& prompt, QString& caption, QString& label);
  static bool OkEnabled(const QString& value, bool emptyAllowed) {
    return emptyAllowed || !value.trimmed().isEmpty();
  }
};
bool InputString(const QString& prompt, QString& value, bool emptyAllowed);

}  // namespace mainwindow
