#pragma once
#include <QDialog>

#include "main_window/settings/ToolsLogic.h"

namespace mainwindow {

// The tool entry editor ("Инструменты. Настройка"): caption by whether it adds.
class ToolsDialog : public QDialog {
  Q_OBJECT
 public:
  ToolsDialog(const TToolEntry& entry, bool adding, QWidget* parent = nullptr);
  TToolEntry entry() const;
};

}  // namespace mainwindow
