/*
 * Builds one plain-text editing widget that serves either as a modal window with its own buttons
 * or as a pane inside a host editor's panel. The constructor makes the full window, and Dock
 * strips it down to the text and its popup menu. SetEditable hands the mode to logic_ and copies
 * the resulting states onto the widgets, so the rules stay out of the widget code. A docked pane
 * can still reach the modal form through openSeparateWindow, which carries the text there and
 * back.
 */
#include "editors/base/DescEditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/MenuTools.h"

namespace editors {

// The actions are made first because buildText puts them into the tool bar and the popup menu.
// Their connections follow it because fRE_ does not exist before.
TfrmDesc::TfrmDesc(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmDesc"));
  setWindowTitle(QStringLiteral("Редактор"));
  setProperty("helpContext", int(core::help::Desc));
  setMinimumSize(250, 115);

  editCut_ = uikit::MakeAction(this, "EditCut", QStringLiteral("Вырезать"),
                               QKeySequence(Qt::CTRL | Qt::Key_X), "edit-cut");
  editCopy_ = uikit::MakeAction(this, "EditCopy", QStringLiteral("Копировать"),
                                QKeySequence(Qt::CTRL | Qt::Key_C), "edit-copy");
  editPaste_ = uikit::MakeAction(this, "EditPaste", QStringLiteral("Вставить"),
                                 QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste");
  actionApp_ = uikit::MakeAction(this, "ActionApp", QStringLiteral("В отдельном окне"),
                                 QKeySequence(Qt::Key_F3), nullptr);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  buildText(layout);
  buildButtons(layout);
  connect(editCut_, &QAction::triggered, fRE_, &QTextEdit::cut);
  connect(editCopy_, &QAction::triggered, fRE_, &QTextEdit::copy);
  connect(editPaste_, &QAction::triggered, fRE_, &QTextEdit::paste);
  connect(actionApp_, &QAction::triggered, this, &TfrmDesc::openSeparateWindow);
  // Dock shows it again. A hidden action's shortcut is off too, so F3 does nothing in the window
  // of its own.
  actionApp_->setVisible(false);
  resize(420, 260);
}

// The tool bar, the text and its popup menu.
void TfrmDesc::buildText(QVBoxLayout* layout) {
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->addAction(editCopy_);
  toolBar_->addAction(editCut_);
  toolBar_->addAction(editPaste_);
  layout->addWidget(toolBar_);

  fRE_ = new QTextEdit(this);
  fRE_->setObjectName(QStringLiteral("fRE"));
  // The stored description is plain text; markup typed or pasted stays text.
  fRE_->setAcceptRichText(false);
  // Long lines wrap at the pane's width: a description reads without
  // scrolling sideways, in the information window too.
  fRE_->setLineWrapMode(QTextEdit::WidgetWidth);
  fRE_->setFrameShape(QFrame::NoFrame);
  fRE_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  fRE_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fRE_->setTabChangesFocus(false);
  fRE_->setContextMenuPolicy(Qt::CustomContextMenu);
  fRE_->installEventFilter(this);
  layout->addWidget(fRE_, 1);

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu"));
  popup_->addAction(editCopy_);
  popup_->addAction(editCut_);
  popup_->addAction(editPaste_);
  popup_->addAction(actionApp_);
  // A scroll area reports this position in viewport coordinates, hence the mapping through
  // viewport().
  connect(fRE_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (fRE_->contextMenuPolicy() == Qt::CustomContextMenu) popup_->popup(fRE_->viewport()->mapToGlobal(at));
  });
}

void TfrmDesc::buildButtons(QVBoxLayout* layout) {
  pnButtons_ = new QWidget(this);
  pnButtons_->setObjectName(QStringLiteral("pnButtons"));
  auto* buttons = new QHBoxLayout(pnButtons_);
  buttons->addStretch(1);
  btnOK_ = new QPushButton(QStringLiteral("O&K"), pnButtons_);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  btnOK_->setDefault(true);
  auto* btnExit = new QPushButton(QStringLiteral("О&тмена"), pnButtons_);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  auto* btnHelp = new QPushButton(QStringLiteral("С&правка"), pnButtons_);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnExit);
  buttons->addWidget(btnHelp);
  layout->addWidget(pnButtons_);

  connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [] { core::ShowHelpContext(core::help::Desc); });
}

QString TfrmDesc::GetDescText() const { return fRE_->toPlainText(); }

void TfrmDesc::SetDescText(const QString& text) { fRE_->setPlainText(text); }

// SetEditable(false, false) gives cutPaste and ok false but popupMenu and tabChangesFocus true, so
// the text can still be copied from the menu. With dropPopup true popupMenu turns false as well;
// while editable, dropPopup has no effect.
void TfrmDesc::SetEditable(bool editable, bool dropPopup) {
  logic_.setEditable(editable, dropPopup);
  const DescCommandStates states = logic_.states();
  core::SetEditEnabled(fRE_, editable);
  fRE_->setTabChangesFocus(states.tabChangesFocus);
  fRE_->setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                         : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  fRE_->setContextMenuPolicy(states.popupMenu ? Qt::CustomContextMenu : Qt::NoContextMenu);
  // The tool bar and the popup menu share these two actions, so one change covers both.
  for (QAction* a : {editCut_, editPaste_}) {
    a->setVisible(states.cutPaste);
    a->setEnabled(states.cutPaste);
  }
  btnOK_->setEnabled(states.ok);
}

void TfrmDesc::Dock(QWidget* panel, QAbstractButton* hostCancel) {
  logic_.dock();
  hostCancel_ = hostCancel;
  // A QDialog is a top-level window even when it has a parent; this turns it into an ordinary
  // child. CreateDescPanel has already made the panel the parent, so setParent below does not do
  // it in that case.
  setWindowFlags(Qt::Widget);
  setMinimumSize(0, 0);
  toolBar_->hide();
  pnButtons_->hide();
  actionApp_->setVisible(logic_.states().separateWindow);
  if (!panel->layout()) {
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
  }
  setParent(panel);
  panel->layout()->addWidget(this);
  // Changing the window flags or the parent hides a widget, so it must be shown explicitly.
  show();
}

// Qt sends ShortcutOverride before the KeyPress. Accepting it keeps an Esc shortcut from taking
// the key, and only the KeyPress that follows moves the focus. Returning true stops the key here,
// so the host dialog does not close on the first Esc. Undocked, Esc passes through and closes the
// window as usual.
bool TfrmDesc::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fRE_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (logic_.escapeToHost(key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)) {
      event->accept();
      if (event->type() == QEvent::KeyPress && hostCancel_) hostCancel_->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The modal window works on a copy, so a cancel leaves the docked text untouched. It opens
// read-only when this pane is.
void TfrmDesc::openSeparateWindow() {
  QString text = GetDescText();
  if (EditDescModal(text, !logic_.editable())) SetDescText(text);
}

// The panel owns the result as its Qt parent, so callers must not delete it after the panel.
TfrmDesc* CreateDescPanel(QWidget* panel, bool readOnly, QAbstractButton* cancelButton) {
  auto* desc = new TfrmDesc(panel);
  desc->Dock(panel, cancelButton);
  desc->SetEditable(!readOnly, false);
  return desc;
}

// This window is never docked, so it cannot open a further one. In read-only mode OK is disabled
// and the answer is false.
bool EditDescModal(QString& text, bool readOnly) {
  TfrmDesc window;
  window.Text()->setFrameShape(QFrame::Box);
  window.Text()->setLineWidth(1);
  window.SetDescText(text);
  window.SetEditable(!readOnly, false);
  uikit::DialogRegistration registration(&window);
  if (window.exec() != QDialog::Accepted) return false;
  text = window.GetDescText();
  return true;
}

}  // namespace editors
