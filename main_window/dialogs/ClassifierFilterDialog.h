#pragma once
// The window "Внешний классификатор. Фильтры" over the logic's filters.
#include <QDialog>

#include "catalogue/Session.h"
#include "main_window/dialogs/ClassifierFilterLogic.h"

class QListWidget;
class QPushButton;

namespace mainwindow {

class TfrmLegacyFilters : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLegacyFilters(ClassifierFilterLogic& logic, QWidget* parent = nullptr);
  QListWidget* Filters() const { return clbFilters_; }
  QPushButton* ApplyButton() const { return btnApply_; }
  bool Changed() const { return changed_; }

 private:
  ClassifierFilterLogic& logic_;
  QListWidget* clbFilters_;
  QPushButton* btnApply_;
  bool changed_ = false;
};

// Modal, over the filters of the context's outside library; true when any
// filter state changed.
bool ShowLegacyFilters(const catalogue::WindowContext& context);

}  // namespace mainwindow
