/*
 * Puts the read/edit switch of a view into the frame's status bar and supplies the common rows and
 * buttons of the satellite dialogs. The view registers its switch as a command handler of the
 * frame, so a click on the status bar button travels through the frame's dispatch and comes back
 * to OnSwitchMode. That flips the mode, updates the button, tells the frame and lets the derived
 * view refresh its commands. The dialog helpers create children of the dialog and wire OK, cancel
 * and help; the find button is left to the caller.
 */
#include "satellites/shell/SatelliteView.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "platform/ui/UiService.h"
#include "satellites/shell/Commands.h"
#include "satellites/shell/MainFrame.h"

namespace satellites {

SatelliteView::SatelliteView(CMainFrame* frame) : QWidget(frame), frame_(frame) {
  chooseFont = [](const QFont& start, QWidget* parent) -> std::optional<QFont> {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, start, parent, "Шрифт");
    if (!ok) return std::nullopt;
    return font;
  };
  // The handler captures this view, so the frame must not dispatch the command once the view is
  // gone.
  frame_->setHandler(cmd::SwitchMode, [this] { OnSwitchMode(); });
}

void SatelliteView::CreateStatusControls(int kind) {
  CControlStatusBar* bar = frame_->controlStatusBar();
  bar->setMinimumHeight(23);
  PaneInfo first;
  if (bar->GetPaneInfo(0, first)) {
    first.width = 100;
    bar->SetPaneInfo(0, first);
  }
  // A control in a new pane of the given id, index and width. The pane error
  // is said in Russian, as every text a user reads.
  auto addControl = [bar](QWidget* control, int paneId, int index, int width) {
    control->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    if (!bar->AddPane(paneId, index)) {
      // The control never got a pane, so it is deleted here. The caller must not keep the pointer,
      // which is why the two members are set only after a true result.
      delete control;
      uikit::uiService().messageBox(
          QString(),
          "Номер панели вне допустимых пределов\nили панель с тем же кодом уже есть в строке состояния",
          uikit::BoxIconError);
      return false;
    }
    PaneInfo pane;
    // The pane is read back first so that only its width changes.
    bar->GetPaneInfo(bar->CommandToIndex(paneId), pane);
    pane.width = width;
    bar->SetPaneInfo(bar->CommandToIndex(paneId), pane);
    bar->AddPaneControl(control, paneId, true);
    return true;
  };
  if (kind == 1) {
    auto* label = new QLineEdit("Режим", bar);
    label->setObjectName("editMode");
    if (addControl(label, cmd::ModeLabelPane, 0, 40)) modeLabel_ = label;
  } else if (kind == 4) {
    auto* button = new QPushButton(bar);
    button->setObjectName(QStringLiteral("cmd%1").arg(cmd::SwitchMode));
    // On failure addControl has already deleted the button, so nothing may be connected to it.
    if (!addControl(button, cmd::ModeButtonPane, 1, 150)) return;
    // Going through dispatch lets context help catch the click and show help instead of switching.
    connect(button, &QPushButton::clicked, frame_, [this] { frame_->dispatch(cmd::SwitchMode); });
    modeButton_ = button;
  }
}

void SatelliteView::OnSwitchMode() {
  // The modes are 1 (edit) and -1 (read), so a change of sign toggles them.
  mode_ = -mode_;
  if (modeButton_) {
    const bool edit = mode_ == kModeEdit;
    modeButton_->setText(edit ? "Редактирование" : "Чтение");
    modeButton_->setIcon(
        style()->standardIcon(edit ? QStyle::SP_DialogSaveButton : QStyle::SP_FileDialogInfoView));
  }
  frame_->SetMode(mode_);
  updateCommandStates();
}

void SatelliteView::OnInitialUpdate() {
  CreateStatusControls(1);
  CreateStatusControls(4);
  if (modeButton_) {
    modeButton_->setText("Чтение");
    modeButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
  }
  if (modeLabel_) {
    modeLabel_->setText("Режим");
    modeLabel_->setReadOnly(true);
  }
  // mode_ starts as edit, so one switch lands in read mode (1 becomes -1) and brings the frame and
  // the commands in step with it. A second call of this method would flip the mode again.
  OnSwitchMode();
}

SatelliteDialog::SatelliteDialog(int dialogId, const QString& caption, QWidget* parent)
    : QDialog(parent), dialogId_(dialogId) {
  setObjectName(QStringLiteral("dlg%1").arg(dialogId));
  setProperty("dialogId", dialogId);
  setWindowTitle(caption);
}

QPushButton* SatelliteDialog::makeButton(QWidget* parent, const QString& text, int id) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QStringLiteral("ctl%1").arg(id));
  return button;
}

QLabel* SatelliteDialog::addWarningRow(QBoxLayout* layout, const QString& text) {
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  row->addWidget(icon);
  auto* label = new QLabel(text, this);
  row->addWidget(label, 1);
  layout->addLayout(row);
  return label;
}

QPushButton* SatelliteDialog::addButtonRow(QBoxLayout* layout, const QString& okText,
                                           const QString& helpText) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* ok = makeButton(this, okText, 1);
  ok->setDefault(true);
  QPushButton* cancel = makeButton(this, "О&тмена", 2);
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(makeHelpButton(helpText));
  layout->addLayout(row);
  // accept and reject are virtual, so a derived dialog that overrides them can ask first and stay
  // open.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  return ok;
}

QPushButton* SatelliteDialog::addSearchButtons(QBoxLayout* layout, int findId, const QString& cancelText,
                                               const QString& helpText) {
  auto* column = new QVBoxLayout;
  QPushButton* find = makeButton(this, "&Найти далее", findId);
  find->setDefault(true);
  QPushButton* cancel = makeButton(this, cancelText, 2);
  column->addWidget(find);
  column->addWidget(cancel);
  column->addWidget(makeHelpButton(helpText));
  column->addStretch();
  layout->addLayout(column);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  return find;
}

QPushButton* SatelliteDialog::makeHelpButton(const QString& text) {
  QPushButton* help = makeButton(this, text, ctl::Help);
  // Buttons in a dialog are auto-default; without this a focused help button would take Enter from
  // the default button.
  help->setAutoDefault(false);
  // Dialog contexts are the same in both programs and never remapped.
  connect(help, &QPushButton::clicked, this, [this] { WinHelp(Program::Dorvale, DialogHelpId(dialogId_)); });
  return help;
}

bool SatelliteDialog::askYes(const QString& text) {
  return uikit::uiService().messageBox("Внимание", text, uikit::BoxIconQuestion | uikit::BoxYesNo) ==
         uikit::AnswerYes;
}

}  // namespace satellites
