/*
 * Shows the notes of one object in a modal window: a list of titles above a plain-text field, with
 * commands to save, add, retitle and delete. The logic object decides what is current and
 * permitted; the dialog passes user actions to it and redraws from its answers. showNote rebuilds
 * the list and the text, while refresh only updates which commands are enabled. Since filling the
 * text raises the same signal as typing, filling_ marks the dialog's own changes so that they are
 * not reported as edits. Opening, adding and retitling reach showNote through a short timer,
 * deleting and choosing call it directly.
 */
#include "editors/notes/ArticlesDialog.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/MenuTools.h"

namespace editors {

namespace {

// Used both for the window's help property and for the help button, so that the two lead to the
// same topic.
constexpr int kHelpArticles = 302;

}  // namespace

ArticlesDialog::ArticlesDialog(TArticleAbleObject* owner, bool readOnly, QWidget* parent)
    : QDialog(parent), logic_(owner, readOnly) {
  setObjectName(QStringLiteral("frmArticles"));
  setWindowTitle(QStringLiteral("Заметки"));
  setProperty("helpContext", kHelpArticles);
  // The order matters: the bars in buildLayout are made from the actions, and showEditable and
  // connectCommands need the text field and the actions to exist. The notes themselves are loaded
  // only after the window is shown.
  buildActions();
  buildLayout();
  resize(520, 380);
  showEditable(logic_.editable());
  connectCommands();
  refresh();
}

void ArticlesDialog::buildActions() {
  actionSave_ = uikit::MakeAction(this, "ActionSave", QStringLiteral("Сохранить изменения"),
                                  QKeySequence(Qt::CTRL | Qt::Key_S), "document-save", Qt::WindowShortcut);
  actionNew_ = uikit::MakeAction(this, "ActionNew", QStringLiteral("Новая... "), QKeySequence(Qt::Key_Insert),
                                 "document-new", Qt::WindowShortcut);
  actionUpdate_ = uikit::MakeAction(this, "ActionUpdate", QStringLiteral("Изменить заголовок..."),
                                    QKeySequence(Qt::Key_F4), "document-edit-symbolic", Qt::WindowShortcut);
  actionDelete_ =
      uikit::MakeAction(this, "ActionDelete", QStringLiteral("Удалить"),
                        QKeySequence(Qt::CTRL | Qt::Key_Delete), "edit-delete", Qt::WindowShortcut);
  // Ctrl+C, Ctrl+X and Ctrl+V are the text's own keys; the commands show them.
  editCopy_ = uikit::MakeAction(this, "EditCopy", QStringLiteral("Копировать"),
                                QKeySequence(Qt::CTRL | Qt::Key_C), "edit-copy", Qt::WidgetShortcut);
  editCut_ = uikit::MakeAction(this, "EditCut", QStringLiteral("Вырезать"),
                               QKeySequence(Qt::CTRL | Qt::Key_X), "edit-cut", Qt::WidgetShortcut);
  editPaste_ = uikit::MakeAction(this, "EditPaste", QStringLiteral("Вставить"),
                                 QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste", Qt::WidgetShortcut);
}

void ArticlesDialog::buildLayout() {
  auto* layout = new QVBoxLayout(this);
  const uikit::CommandBars bars = uikit::MakeCommandBars(
      this, {actionSave_, actionNew_, actionUpdate_, actionDelete_, editCopy_, editCut_, editPaste_});
  toolBar_ = bars.toolBar;
  popup_ = bars.popup;
  layout->addWidget(toolBar_);
  bcbArticles_ = new QComboBox(this);
  bcbArticles_->setObjectName(QStringLiteral("bcbArticles"));
  layout->addWidget(bcbArticles_);
  richEdit_ = new QTextEdit(this);
  richEdit_->setObjectName(QStringLiteral("RichEdit"));
  // Pasted text loses its formatting, which fits the plain text that is read from and written to
  // this field.
  richEdit_->setAcceptRichText(false);
  // Without this policy the field would open its own menu and never emit the signal that
  // connectCommands uses for the popup.
  richEdit_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(richEdit_, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  btnExit_ = new QPushButton(QStringLiteral("В&ыход"), this);
  btnExit_->setObjectName(QStringLiteral("btnExit"));
  btnHelp_ = new QPushButton(QStringLiteral("С&правка"), this);
  btnHelp_->setObjectName(QStringLiteral("btnHelp"));
  bottom->addWidget(btnExit_);
  bottom->addWidget(btnHelp_);
  layout->addLayout(bottom);
}

// Read-only, the text can still be selected and copied.
void ArticlesDialog::showEditable(bool editable) {
  core::SetEditEnabled(richEdit_, editable);
  // In a read-only text Tab moves on to the next control, while in an editable one it types a tab.
  richEdit_->setTabChangesFocus(!editable);
  if (!editable) richEdit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Copying is left out of the list because it remains useful in a read-only window.
  for (QAction* a : {editCut_, editPaste_, actionSave_, actionNew_, actionUpdate_, actionDelete_})
    a->setVisible(editable);
}

void ArticlesDialog::connectCommands() {
  // Starting a running single-shot timer begins its 100 ms again, so several requests in quick
  // succession end in one showNote.
  timer_.setSingleShot(true);
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &ArticlesDialog::showNote);
  // activated comes only from the user's choice, not from setCurrentIndex, so rebuilding the list
  // in showNote does not call chosen.
  connect(bcbArticles_, &QComboBox::activated, this, &ArticlesDialog::chosen);
  connect(richEdit_, &QTextEdit::textChanged, this, [this] {
    // Without this check, showing a stored note would be handed to the logic as if the user had
    // typed it.
    if (filling_) return;
    logic_.textEdited(richEdit_->toPlainText());
    refresh();
  });
  connect(richEdit_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(richEdit_->viewport()->mapToGlobal(at)); });
  connect(actionSave_, &QAction::triggered, this, [this] {
    logic_.save();
    refresh();
  });
  connect(actionNew_, &QAction::triggered, this, [this] {
    const bool made = logic_.newNote();
    if (made) {
      // The old text goes at once, under the guard, so that its removal is not taken for an edit;
      // the timer then brings in the list with the new note.
      filling_ = true;
      richEdit_->clear();
      filling_ = false;
      timer_.start();
    }
    refresh();
  });
  connect(actionUpdate_, &QAction::triggered, this, [this] {
    // The list shows the titles, so a changed one needs the rebuild that showNote does.
    if (logic_.retitle()) timer_.start();
    refresh();
  });
  connect(actionDelete_, &QAction::triggered, this, [this] {
    // The deleted note's pointer still sits in the list's item data, so the list is rebuilt
    // immediately and not through the timer.
    if (logic_.deleteCurrent()) showNote();
    refresh();
  });
  connect(editCopy_, &QAction::triggered, richEdit_, &QTextEdit::copy);
  connect(editCut_, &QAction::triggered, richEdit_, &QTextEdit::cut);
  connect(editPaste_, &QAction::triggered, richEdit_, &QTextEdit::paste);
  // reject leads to done, as does closing the window or pressing Escape, so the logic is closed on
  // each of these ways out.
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpArticles); });
}

// Sets only the enabled state; whether the editing commands are visible was settled by
// showEditable at construction.
void ArticlesDialog::refresh() {
  actionSave_->setEnabled(logic_.saveEnabled());
  actionNew_->setEnabled(logic_.newEnabled());
  for (QAction* a : {editCut_, actionUpdate_, actionDelete_, editPaste_})
    a->setEnabled(logic_.noteActionsEnabled());
}

// Fills the list and the text from the logic's state. With notes A, B and C and B to show, the
// index becomes 1; if there is none to show it stays -1 and the list has no selection.
void ArticlesDialog::showNote() {
  const auto notes = logic_.notes();
  TArticle* show = logic_.noteToShow();
  filling_ = true;
  bcbArticles_->clear();
  int at = -1;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // The item data is a plain pointer to the note, valid only while the note exists; any change
    // to the set of notes must be followed by a rebuild.
    bcbArticles_->addItem(notes[i]->Get_Theme(), QVariant::fromValue<void*>(notes[i]));
    if (notes[i] == show) at = int(i);
  }
  bcbArticles_->setCurrentIndex(at);
  filling_ = false;
  // The selection comes before the text is read, because text() has to answer for the note now
  // shown. A note that is already current is not selected again.
  if (show && show != logic_.current()) logic_.select(show);
  filling_ = true;
  richEdit_->setPlainText(logic_.text());
  filling_ = false;
  refresh();
}

void ArticlesDialog::chosen(int index) {
  auto* note = static_cast<TArticle*>(bcbArticles_->itemData(index).value<void*>());
  logic_.select(note);
  // The list shows what is current (a declined switch keeps nothing typed).
  showNote();
}

void ArticlesDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The first filling is put off until the window has been shown, and refresh in the constructor
  // covers the commands until then.
  timer_.start();
}

void ArticlesDialog::done(int result) {
  // The logic is closed before the base class ends the dialog, while the controls and the window
  // are still there.
  logic_.close();
  QDialog::done(result);
}

int ShowArticles(TArticleAbleObject* object, bool readOnly) {
  ArticlesDialog dialog(object, readOnly);
  // Declared after the dialog and therefore destroyed before it, so the registration never
  // outlives the window it refers to.
  uikit::DialogRegistration registration(&dialog);
  return dialog.exec();
}

}  // namespace editors
