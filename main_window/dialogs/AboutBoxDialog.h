#pragma once
// The about box " О программе": the program's name and versions.
#include <QDialog>

#include "main_window/dialogs/AboutBoxLogic.h"

class QLabel;

namespace mainwindow {

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAbout(const AboutTexts& texts, QWidget* parent = nullptr);
  QLabel* Version() const { return labVersion_; }
  QLabel* Build() const { return labBuild_; }
  QLabel* Date() const { return labDate_; }

 private:
  QLabel* labVersion_;
  QLabel* labBuild_;
  QLabel* labDate_;
};

// The box, modal, while registered as an open dialog; nothing when the
// program carries no version information.
void ShowAbout(const VersionInfo& info = ProgramVersionInfo());

}  // namespace mainwindow
