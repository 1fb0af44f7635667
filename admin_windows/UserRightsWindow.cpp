/*
 * Shows a user's categories as a checkable list with a description pane and a box for objects
 * outside the categories, and hands the ticks to the logic when the apply button is pressed. Ticks
 * live in the widgets until then; reload() replaces them with the model's state. Row i of the list
 * stands for lines_[i], which both the description pane and ticked() rely on. One window is held
 * in a guarded pointer: ShowUserRights creates it if needed and sets the user before showing it.
 * Bounds are restored in the constructor and saved in the destructor.
 */
#include "admin_windows/UserRightsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "catalogue/Session.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/WindowOpener.h"
#include "platform/ui/WindowPlacement.h"
#include "window_entries/MainWindowEntries.h"

namespace admin {

namespace {
constexpr int kRightsHelp = 46;
// A QPointer turns null when the window is deleted, so the checks below stay valid however it
// goes.
QPointer<TfrmUserRights> instance;

// An entry nobody has registered is skipped, so the window also works in a program without the
// main window's entries.
void callIfThere(uikit::WindowEntry<void()> entry) {
  if (uikit::windowOpener().has(entry)) uikit::windowOpener().call(entry);
}
}  // namespace

TfrmUserRights::TfrmUserRights(const catalogue::WindowContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      logic_({[] { callIfThere(mainwindow::kActivateCurrentTree); },
              [] { callIfThere(mainwindow::kRefreshFavourites); }}) {
  setObjectName(QStringLiteral("frmUserRights"));
  setWindowTitle(QStringLiteral("Фильтр по категориям"));
  setProperty("helpContext", kRightsHelp);
  setMinimumWidth(300);
  resize(360, 420);
  // The controls come first because restorePlacement sets the sizes of the splitter built here.
  buildControls();
  restorePlacement();
}

TfrmUserRights::~TfrmUserRights() {
  // The destructor body runs before QWidget deletes the children, so the splitter can still be
  // asked; index 1 is the memo's pane.
  const QList<int> sizes = splitter_->sizes();
  UserRightsLogic::writePlacement(context_, geometry(), sizes.size() > 1 ? sizes[1] : 0);
}

void TfrmUserRights::buildControls() {
  auto* layout = new QVBoxLayout(this);
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName(QStringLiteral("Splitter"));
  auto* top = new QWidget(splitter_);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  clbCategories_ = new QListWidget(top);
  clbCategories_->setObjectName(QStringLiteral("clbCategories"));
  topLayout->addWidget(clbCategories_, 1);
  cbPublicCategories_ = new QCheckBox(QStringLiteral("Показать объекты, не отнесенные к категориям"), top);
  cbPublicCategories_->setObjectName(QStringLiteral("cbPublicCategories"));
  cbPublicCategories_->setChecked(true);
  topLayout->addWidget(cbPublicCategories_);
  memo_ = new QPlainTextEdit(splitter_);
  memo_->setObjectName(QStringLiteral("BoldMemo"));
  memo_->setReadOnly(true);
  // The order of these two calls fixes the pane indexes: 0 for the list and 1 for the memo, as
  // used when the bounds are saved and restored.
  splitter_->addWidget(top);
  splitter_->addWidget(memo_);
  splitter_->setSizes({300, 80});
  layout->addWidget(splitter_, 1);
  auto* buttons = new QHBoxLayout;
  btnApplyFilter_ = new QPushButton(QStringLiteral("При&менить"), this);
  btnApplyFilter_->setObjectName(QStringLiteral("btnApplyFilter"));
  auto* exit = new QPushButton(QStringLiteral("В&ыход"), this);
  exit->setObjectName(QStringLiteral("btnExit"));
  auto* help = new QPushButton(QStringLiteral("С&правка"), this);
  help->setObjectName(QStringLiteral("btnHelp"));
  buttons->addStretch(1);
  for (QPushButton* b : {btnApplyFilter_, exit, help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(btnApplyFilter_, &QPushButton::clicked, this, [this] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    logic_.apply(ticked(), cbPublicCategories_->isChecked());
    QApplication::restoreOverrideCursor();
  });
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kRightsHelp); });
  // Row -1, which means no current item, or a row beyond lines_ empties the memo.
  connect(clbCategories_, &QListWidget::currentRowChanged, this, [this](int row) {
    memo_->setPlainText(row >= 0 && row < int(lines_.size())
                            ? UserRightsLogic::description(lines_[size_t(row)].category)
                            : QString());
  });
  // The public box has no description, so the last category's text is removed when the box takes
  // the focus.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == cbPublicCategories_) memo_->clear();
  });
}

// Reading stops at the first missing value: what was read so far holds.
void TfrmUserRights::restorePlacement() {
  const UserRightsLogic::Placement p = UserRightsLogic::readPlacement(context_);
  QRect r = geometry();
  if (p.left) r.moveLeft(*p.left);
  if (p.top) r.moveTop(*p.top);
  // A saved width of 250 becomes 300, the minimum set in the constructor.
  if (p.width) r.setWidth(std::max(*p.width, minimumWidth()));
  if (p.height) r.setHeight(*p.height);
  uikit::PlaceSavedBounds(this, r);
  r = geometry();
  // The geometry is read again above so that the split uses the height the window really got.
  // Height 420 with a memo of 80 gives panes of 340 and 80; the lower limit of 1 keeps the list's
  // share positive when the memo is taller than the window.
  if (p.memoHeight) splitter_->setSizes({std::max(r.height() - *p.memoHeight, 1), *p.memoHeight});
}

// Needs one list item per entry of lines_, in the same order; reload() fills both together.
std::vector<UserRightsLogic::Line> TfrmUserRights::ticked() const {
  std::vector<UserRightsLogic::Line> out = lines_;
  for (size_t i = 0; i < out.size(); ++i)
    out[i].checked = clbCategories_->item(int(i))->checkState() == Qt::Checked;
  return out;
}

// Ticks not yet applied are lost here.
void TfrmUserRights::reload() {
  clbCategories_->clear();
  lines_ = logic_.lines();
  for (const UserRightsLogic::Line& l : lines_) {
    auto* item = new QListWidgetItem(l.text, clbCategories_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(l.checked ? Qt::Checked : Qt::Unchecked);
  }
  cbPublicCategories_->setChecked(logic_.publicChecked());
  memo_->clear();
}

void TfrmUserRights::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  reload();
}

TfrmUserRights* UserRightsWindow() { return instance; }

void CreateUserRights(const catalogue::WindowContext& context) {
  // The first context wins: a later call with another one keeps the existing window and its
  // settings.
  if (instance) return;
  instance = new TfrmUserRights(context);
  // The bounds are written when the window goes, at the program's end.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance, [] { FreeUserRights(); });
}

void ShowUserRights(TAdmUser* user) {
  CreateUserRights(*catalogue::SessionOf(user).context);
  instance->logic().setUser(user);
  // A visible window gets no show event from show(), so it is reloaded here for the new user; a
  // hidden one is filled by showEvent.
  if (instance->isVisible()) instance->reload();
  instance->show();
  instance->raise();
  instance->activateWindow();
}

void RefreshUserRights() {
  if (instance && instance->isVisible()) instance->reload();
}

// Deleting null is harmless, so this may be called without a window or twice.
void FreeUserRights() { delete instance.data(); }

}  // namespace admin
