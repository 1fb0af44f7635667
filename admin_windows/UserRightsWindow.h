#pragma once
// The rights window "Фильтр по категориям" (TfrmUserRights): not modal, one
// per process, over UserRightsLogic.
#include <QWidget>

#include "admin_windows/UserRightsLogic.h"
#include "platform/ui/ScopedConnection.h"

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace admin {

class TfrmUserRights : public QWidget {
  Q_OBJECT
 public:
  // Its bounds are read from the context's settings and written back there
  // when it goes.
  explicit TfrmUserRights(const catalogue::WindowContext& context, QWidget* parent = nullptr);
  ~TfrmUserRights() override;

  UserRightsLogic& logic() { return logic_; }
  QListWidget* categories() const { return clbCategories_; }
  QCheckBox* publicCategories() const { return cbPublicCategories_; }
  QPushButton* applyButton() const { return btnApplyFilter_; }
  QPlainTextEdit* memo() const { return memo_; }
  // Reads the list anew (FormShow).
  void reload();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  void restorePlacement();
  std::vector<UserRightsLogic::Line> ticked() const;

  const catalogue::WindowContext& context_;
  UserRightsLogic logic_;
  QListWidget* clbCategories_ = nullptr;
  QCheckBox* cbPublicCategories_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QPushButton* btnApplyFilter_ = nullptr;
  std::vector<UserRightsLogic::Line> lines_;
  // Cut before the children go, so a focus move while they are deleted
  // does not reach this window.
  uikit::ScopedConnection focusWatch_;
};

// The process' window, made on first use; null before. Shown for a user, it
// is made in the context of the user's session.
TfrmUserRights* UserRightsWindow();
void CreateUserRights(const catalogue::WindowContext& context);
void ShowUserRights(TAdmUser* user);
void RefreshUserRights();
// Writes the bounds and drops the window (at program end).
void FreeUserRights();

}  // namespace admin
