#pragma once
// ArticlesDialog "Заметки": the notes of one object, one at a time.
#include <QDialog>
#include <QTimer>

#include "editors/notes/ArticlesLogic.h"

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTextEdit;
class QToolBar;

namespace editors {

class ArticlesDialog : public QDialog {
  Q_OBJECT
 public:
  ArticlesDialog(TArticleAbleObject* owner, bool readOnly, QWidget* parent = nullptr);

  ArticlesLogic& logic() { return logic_; }
  QComboBox* list() const { return bcbArticles_; }
  QTextEdit* text() const { return richEdit_; }
  QAction* saveAction() const { return actionSave_; }
  QAction* newAction() const { return actionNew_; }
  QAction* updateAction() const { return actionUpdate_; }
  QAction* deleteAction() const { return actionDelete_; }
  QAction* copyAction() const { return editCopy_; }
  QAction* cutAction() const { return editCut_; }
  QAction* pasteAction() const { return editPaste_; }
  QTimer& timer() { return timer_; }

  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void buildActions();
  void buildLayout();
  void showEditable(bool editable);
  void connectCommands();
  // The list again from the object, the note to show selected and loaded.
  void showNote();
  void chosen(int index);

  ArticlesLogic logic_;
  QToolBar* toolBar_;
  QMenu* popup_;
  QComboBox* bcbArticles_;
  QTextEdit* richEdit_;
  QPushButton *btnExit_, *btnHelp_;
  QAction *actionSave_, *actionNew_, *actionUpdate_, *actionDelete_, *editCopy_, *editCut_, *editPaste_;
  QTimer timer_;
  bool filling_ = false;
};

// Shows the notes modally; answers the dialog's result.
int ShowArticles(TArticleAbleObject* object, bool readOnly);

}  // namespace editors
