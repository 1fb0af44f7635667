#pragma once
// The favourites window ("Избранное"): a widget the main window docks, and
// the same widget inside a dialog for the modal use and the picker.
#include <QDialog>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

#include "main_window/favourites/FavouritesLogic.h"

class QAction;
class QLabel;
class QToolBar;

namespace mainwindow {

class FavouritesTreeWidget;

class FavouritesWindow : public QWidget {
  Q_OBJECT
 public:
  FavouritesWindow(std::unique_ptr<FavouritesLogic> logic, QWidget* parent = nullptr);
  ~FavouritesWindow() override;

  FavouritesLogic& logic() { return *logic_; }
  // Loads on first use and copies the logic's tree into the widgets.
  void refresh();
  void updateActions();
  void setOfferingSelection(bool on) { offering_ = on; }
  void setEditingMode(bool on) { editing_ = on; }
  QTreeWidget* tree() const;

  // Folder editor; a test replaces it to answer without a dialog.
  std::function<bool(int mode, QString& name, bool& root)> editFolder;

 signals:
  void closeRequested();
  void picked(const QString& reference);
  void locateRequested(const QString& reference);
  void informRequested(const QString& reference);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  friend class FavouritesTreeWidget;
  QAction* makeAction(const char* name, const QString& text, const QKeySequence& key,
                      void (FavouritesWindow::*slot)());
  FavouriteNode* nodeOf(QTreeWidgetItem* item) const;
  std::vector<FavouriteNode*> selectedNodes() const;
  void currentChanged();
  void select();
  void locate();
  void inform();
  void collapse();
  void newGroup();
  void rename();
  void exclude();
  void copy();

  std::unique_ptr<FavouritesLogic> logic_;
  FavouritesTreeWidget* tree_;
  QLabel* path_;
  QToolBar* toolBar_;
  QAction *actSelect_, *actLocate_, *actInform_, *actCollapse_, *actNewGroup_, *actUpdate_, *actDelete_,
      *actCopy_, *actClipBoard_, *actExit_;
  bool offering_ = false;
  bool editing_ = false;
  bool refreshed_ = false;
  bool filling_ = false;
};

// The favourites window inside a modal dialog.
class FavouritesDialog : public QDialog {
  Q_OBJECT
 public:
  FavouritesDialog(std::unique_ptr<FavouritesLogic> logic, QWidget* parent = nullptr);
  FavouritesWindow* window() const { return window_; }
  QString result() const { return result_; }

 private:
  FavouritesWindow* window_;
  QString result_;
};

// The folder editor: mode 0 add ("Добавление"), 1 change ("Изменение").
// OK is enabled while the trimmed name has 1 to 255 characters.
class FavouritesFolderDialog : public QDialog {
  Q_OBJECT
 public:
  FavouritesFolderDialog(int mode, const QString& name, bool root, QWidget* parent = nullptr);
  QString name() const;
  bool root() const;
};
bool EditFavouritesFolder(int mode, QString& name, bool& root);

}  // namespace mainwindow
