/*
 * Declares a modal prompt for one line of text and a wrapper function that runs it and reports
 * whether the user accepted.
 */
#pragma once
#include <QDialog>

namespace mainwindow {

// "Ввод значения": a one-line input.
class InputStringDialog : public QDialog {
  Q_OBJECT
 public:
  InputStringDialog(const QString& prompt, const QString& value, bool emptyAllowed, int maxLength,
                    QWidget* parent = nullptr);
  QString value() const;
};
bool InputString(const QString& prompt, QString& value, bool emptyAllowed, int maxLength);

}  // namespace mainwindow
