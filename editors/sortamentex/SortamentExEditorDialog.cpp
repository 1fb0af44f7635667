/*
 * Builds and runs a modal dialog that edits one TSortamentEx: its status, code, property values
 * and drawn designation. The widgets hold no business rules; each handler passes the change to
 * logic_, then reads the result back into the controls. Open creates logic_ and fills the widgets,
 * exec runs the dialog, done lets the logic refuse the close, and Release drops everything tied to
 * the instance. The property grid drives the grid of possible values, and both map their rows by
 * index onto definitions_ and items_. EditSortamentEx reuses one long-lived form and builds a
 * temporary one when that form is already busy.
 */
#include "editors/sortamentex/SortamentExEditorDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/Designation.h"
#include "catalogue/Session.h"
#include "catalogue/TextLimits.h"
#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "editors/base/CloseLogic.h"
#include "editors/base/EditorDialog.h"
#include "editors/designation/DesignationViewLogic.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/Subscription.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/WindowOpener.h"
#include "platform/ui/WindowPlacement.h"
#include "window_entries/EditorsEntries.h"

namespace editors {

namespace {

constexpr int kMinWidth = 515, kMinHeight = 290;

// Rows are selected whole and one at a time, so the current row alone identifies the chosen entry.
// The parent owns the returned grid.
QTableWidget* makeGrid(QWidget* parent, const QString& name, const QStringList& columns) {
  auto* grid = new QTableWidget(0, int(columns.size()), parent);
  grid->setObjectName(name);
  grid->setHorizontalHeaderLabels(columns);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  // Equal column widths at every size.
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  return grid;
}

// The item starts without an owner; the table takes it over in setItem.
QTableWidgetItem* cell(const QString& text) { return new QTableWidgetItem(text); }

}  // namespace

// The status doubles as the index into the colour table: 0 draws a tick, 1 a bar and 2 a cross.
// Any other value gives a fully transparent picture of the same 16 by 16 size, so the layout does
// not shift.
QPixmap TfrmSortamentEx::statusPicture(int status) {
  static const QColor colours[] = {QColor(0x2e, 0xa0, 0x43), QColor(0xe0, 0xa8, 0x00),
                                   QColor(0xd0, 0x30, 0x30)};
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  if (status < 0 || status > 2) return pixmap;
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colours[status].darker(140));
  painter.setBrush(colours[status]);
  // The circle spans 1.5 to 14.5 on both axes, which leaves an even 1.5 pixel margin and room for
  // the antialiased outline.
  painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  painter.setPen(QPen(Qt::white, 2));
  if (status == 0) painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
  if (status == 1) painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
  if (status == 2) {
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
  }
  return pixmap;
}

// The order of the build calls matters. The toolbar comes first because the designation picture
// and the grids put its actions in their context menus, and the saved placement comes last because
// it resizes splitters that must already exist and overrides the default 560 by 520.
TfrmSortamentEx::TfrmSortamentEx(const catalogue::WindowContext& context, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSortamentEx"));
  setWindowTitle(QStringLiteral("Экземпляр сортамента"));
  setProperty("helpContext", int(core::help::SortamentEx));
  setMinimumSize(kMinWidth, kMinHeight);
  const EditorPages frame = AddEditorPages(this);
  pages_ = frame.pages;
  tsMain_ = frame.main;
  frame.mainLayout->setContentsMargins(4, 4, 4, 4);
  buildToolBar(tsMain_);
  buildDesignation(tsMain_);
  buildStatus(tsMain_);
  buildGrids(tsMain_);
  const CategoryPage category = AddCategoryPage(pages_);
  tsCategory_ = category.page;
  pnCategory_ = category.panel;
  buildButtons();
  resize(560, 520);
  applyPlacement(SortamentExEditorLogic::readPlacement(context));
}

TfrmSortamentEx::~TfrmSortamentEx() { dropAccessTab(); }

void TfrmSortamentEx::buildToolBar(QWidget* page) {
  auto* bar = new QToolBar(page);
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ActionViewSE_ = new QAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                              QStringLiteral("Просмотр в отдельном окне"), this);
  ActionViewSE_->setObjectName(QStringLiteral("ActionViewSE"));
  ActionViewSE_->setShortcut(QKeySequence(Qt::Key_F3));
  ActionAdd_ =
      new QAction(style()->standardIcon(QStyle::SP_ArrowLeft), QStringLiteral("Назначить свойство"), this);
  ActionAdd_->setObjectName(QStringLiteral("ActionAdd"));
  ActionAdd_->setShortcut(QKeySequence(Qt::Key_Insert));
  ActionDelete_ = new QAction(style()->standardIcon(QStyle::SP_DialogDiscardButton),
                              QStringLiteral("Удалить значение"), this);
  ActionDelete_->setObjectName(QStringLiteral("ActionDelete"));
  ActionDelete_->setShortcut(QKeySequence(Qt::Key_Delete));
  // The actions are added to the dialog as well as to the toolbar, so the shortcuts belong to the
  // whole window and not just to the bar on the main page.
  for (QAction* a : {ActionViewSE_, ActionAdd_, ActionDelete_}) {
    a->setToolTip(a->text());
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  bar->addAction(ActionViewSE_);
  bar->addSeparator();
  bar->addAction(ActionAdd_);
  bar->addAction(ActionDelete_);
  page->layout()->addWidget(bar);
  connect(ActionViewSE_, &QAction::triggered, this, [this] {
    if (logic_) uikit::windowOpener().call(kShowSortamentExDesignation, logic_->instance());
  });
  connect(ActionAdd_, &QAction::triggered, this, &TfrmSortamentEx::onAdd);
  connect(ActionDelete_, &QAction::triggered, this, &TfrmSortamentEx::onDelete);
}

void TfrmSortamentEx::buildDesignation(QWidget* page) {
  auto* title = new QLabel(QStringLiteral("Экземпляр сортамента"), page);
  title->setObjectName(QStringLiteral("lbTitle"));
  page->layout()->addWidget(title);
  SBox_ = new QScrollArea(page);
  SBox_->setObjectName(QStringLiteral("SBox"));
  // The scroll area leaves the label's size alone, so DrawDesignation has to resize the label
  // itself after each new picture.
  SBox_->setWidgetResizable(false);
  SBox_->setMinimumHeight(60);
  SBox_->setBackgroundRole(QPalette::Base);
  Image_ = new QLabel;
  Image_->setObjectName(QStringLiteral("Image"));
  Image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image_->setContextMenuPolicy(Qt::ActionsContextMenu);
  Image_->addAction(ActionViewSE_);
  SBox_->setWidget(Image_);
  // A QLabel has no double-click signal, so eventFilter watches for the event instead.
  Image_->installEventFilter(this);
  page->layout()->addWidget(SBox_);
}

void TfrmSortamentEx::buildStatus(QWidget* page) {
  pnStatus_ = new QWidget(page);
  pnStatus_->setObjectName(QStringLiteral("pnStatus"));
  auto* row = new QHBoxLayout(pnStatus_);
  row->setContentsMargins(0, 0, 0, 0);
  auto* statusLabel = new QLabel(QStringLiteral("Статус"), pnStatus_);
  cbStatus_ = new QComboBox(pnStatus_);
  cbStatus_->setObjectName(QStringLiteral("cbStatus"));
  // Items are added in status order, so a combo index is the status number itself; bind and
  // onStatus use the two interchangeably.
  for (int i = 0; i < SortamentExStatusTexts().size(); ++i)
    cbStatus_->addItem(QIcon(statusPicture(i)), SortamentExStatusTexts()[i]);
  statusLabel->setBuddy(cbStatus_);
  ImageStatus_ = new QLabel(pnStatus_);
  ImageStatus_->setObjectName(QStringLiteral("ImageStatus"));
  ImageStatus_->setFixedSize(16, 16);
  auto* codeLabel = new QLabel(QStringLiteral("Код"), pnStatus_);
  edCode_ = new QLineEdit(pnStatus_);
  edCode_->setObjectName(QStringLiteral("edCode"));
  // Typing is limited to the length the stored Code field can take.
  core::LimitEditLength(edCode_, catalogue::StoredTextLength(u"SortamentEx", u"Code"));
  codeLabel->setBuddy(edCode_);
  btnCodification_ = new QToolButton(pnStatus_);
  btnCodification_->setObjectName(QStringLiteral("btnCodification"));
  btnCodification_->setText(QStringLiteral("..."));
  btnCodification_->setToolTip(QStringLiteral("Назначить код..."));
  row->addWidget(statusLabel);
  row->addWidget(cbStatus_, 2);
  row->addWidget(ImageStatus_);
  row->addSpacing(12);
  row->addWidget(codeLabel);
  row->addWidget(edCode_, 1);
  row->addWidget(btnCodification_);
  page->layout()->addWidget(pnStatus_);
  // The activated signal comes only from a user's choice, so setting the index in code does not
  // write the status back to the logic.
  connect(cbStatus_, &QComboBox::activated, this, &TfrmSortamentEx::onStatus);
  // textEdited fires for typing but not for setText, so code that fills the edit must call setCode
  // itself if the logic is to know of it.
  connect(edCode_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (logic_) logic_->setCode(text);
  });
  connect(btnCodification_, &QToolButton::clicked, this, [this] {
    if (logic_) logic_->assignCode();
  });
}

void TfrmSortamentEx::buildGrids(QWidget* page) {
  horizontal_ = new QSplitter(Qt::Horizontal, page);
  horizontal_->setObjectName(QStringLiteral("splitter"));
  // A widget created with a splitter as parent becomes its next pane, so construction order fixes
  // the pane numbers used below: the property grid is 0 and the memo 1 here, while this splitter
  // is 0 and pnEnums_ 1 in the horizontal one.
  vertical_ = new QSplitter(Qt::Vertical, horizontal_);
  bgProp_ =
      makeGrid(vertical_, QStringLiteral("bgProp"), {QStringLiteral("Свойство"), QStringLiteral("Значение")});
  bgProp_->setContextMenuPolicy(Qt::ActionsContextMenu);
  bgProp_->addAction(ActionDelete_);
  pnMemo_ = new QWidget(vertical_);
  pnMemo_->setObjectName(QStringLiteral("pnMemo"));
  auto* memo = new QVBoxLayout(pnMemo_);
  memo->setContentsMargins(0, 0, 0, 0);
  memo->addWidget(new QLabel(QStringLiteral("Описание свойства"), pnMemo_));
  memo_ = new QPlainTextEdit(pnMemo_);
  memo_->setObjectName(QStringLiteral("Memo"));
  memo_->setReadOnly(true);
  memo->addWidget(memo_);
  pnEnums_ = new QWidget(horizontal_);
  pnEnums_->setObjectName(QStringLiteral("pnEnums"));
  auto* enums = new QVBoxLayout(pnEnums_);
  enums->setContentsMargins(0, 0, 0, 0);
  bgEnums_ = makeGrid(pnEnums_, QStringLiteral("bgEnums"), {QStringLiteral("Возможные значения")});
  bgEnums_->setContextMenuPolicy(Qt::ActionsContextMenu);
  bgEnums_->addAction(ActionAdd_);
  enums->addWidget(bgEnums_);
  vertical_->setStretchFactor(0, 3);
  vertical_->setStretchFactor(1, 1);
  horizontal_->setStretchFactor(0, 3);
  horizontal_->setStretchFactor(1, 2);
  // The cast relies on the page having a QVBoxLayout. The stretch of 1 gives the grids the height
  // left over by the rows above.
  static_cast<QVBoxLayout*>(page->layout())->addWidget(horizontal_, 1);
  // fillItems runs first because UpdateActions judges the add action by the item that is current
  // in the refilled grid.
  connect(bgProp_, &QTableWidget::currentCellChanged, this, [this] {
    fillItems();
    UpdateActions();
  });
  connect(bgEnums_, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
  connect(bgEnums_, &QTableWidget::cellDoubleClicked, this, [this] {
    if (ActionAdd_->isEnabled()) ActionAdd_->trigger();
  });
}

void TfrmSortamentEx::buildButtons() {
  const EditorButtons buttons = AddEditorButtons(this, static_cast<QBoxLayout*>(layout()));
  btnOK_ = buttons.ok;
  btnExit_ = buttons.exit;
  btnHelp_ = buttons.help;
  connect(btnOK_, &QPushButton::clicked, this, [this] {
    if (!logic_) return;
    // The edit's text is handed over once more before ok, so the logic accepts exactly what is on
    // screen.
    logic_->setCode(edCode_->text());
    logic_->ok();
    done(QDialog::Accepted);
  });
  connect(btnExit_, &QPushButton::clicked, this, [this] {
    if (logic_) logic_->cancel();
    done(QDialog::Rejected);
  });
  connect(btnHelp_, &QPushButton::clicked, this, [] { core::ShowHelpContext(core::help::SortamentEx); });
}

// The values are x, y, width, height, memo height and enum panel height, in the order placement
// writes them. Bounds apply only when width and height are both positive, and are raised to the
// minimum: a saved width of 400 becomes 515. A memo height of 100 in a 400 pixel splitter gives
// panes of 300 and 100, and the upper pane never gets less than 1.
void TfrmSortamentEx::applyPlacement(const SortamentExPlacement& p) {
  const auto& v = p.values;
  if (v[2] > 0 && v[3] > 0)
    uikit::PlaceSavedBounds(this, QRect(v[0], v[1], std::max(v[2], kMinWidth), std::max(v[3], kMinHeight)));
  if (v[4] > 0) vertical_->setSizes({std::max(1, vertical_->height() - v[4]), v[4]});
  if (v[5] > 0) pnEnums_->resize(pnEnums_->width(), v[5]);
}

SortamentExPlacement TfrmSortamentEx::placement() const {
  SortamentExPlacement p;
  const QRect g = geometry();
  p.values = {g.x(), g.y(), g.width(), g.height(), pnMemo_->height(), pnEnums_->height()};
  return p;
}

// Returns true only if the logic recorded an OK. The flag must be read before Release, which
// destroys the logic. The inner block ends the dialog's registration as soon as exec returns.
bool TfrmSortamentEx::Edit(TSortamentEx* instance, int mode, WId client) {
  if (!instance) return false;
  Open(instance, mode);
  uikit::SetClientWindow(client);
  {
    uikit::DialogRegistration registration(this);
    exec();
  }
  const bool ok = logic_->okFlag();
  Release();
  return ok;
}

// The logic must be open before bind, which reads status, code and properties from it.
void TfrmSortamentEx::Open(TSortamentEx* instance, int mode) {
  logic_ = std::make_unique<SortamentExEditorLogic>(instance, mode);
  logic_->open();
  pages_->setCurrentWidget(tsMain_);
  bind();
}

void TfrmSortamentEx::dropAccessTab() {
  if (!accessTab_) return;
  // The tab follows the application's focus: it lets go of it while whole.
  if (QWidget* focus = QApplication::focusWidget(); focus && accessTab_->isAncestorOf(focus))
    focus->clearFocus();
  delete accessTab_.data();
}

// The code subscription goes first, so no notification can reach the edit during teardown.
// Clearing the two lists drops raw pointers belonging to the edited instance; rows may remain in
// the grids, but the range checks in currentDefinition and currentItem then yield null. Resetting
// logic_ also marks the form as free for EditSortamentEx.
void TfrmSortamentEx::Release() {
  codeWatch_.reset();
  dropAccessTab();
  // Not closed by the window (a picture taken): the level goes back.
  if (logic_ && isVisible()) {
    logic_->cancel();
    logic_->close();
    hide();
  }
  logic_.reset();
  definitions_.clear();
  items_.clear();
}

// Fills the controls from the logic but leaves the actions and the picture to showEvent, which
// runs after it when the dialog is executed.
void TfrmSortamentEx::bind() {
  {
    const QSignalBlocker block(cbStatus_);
    cbStatus_->setCurrentIndex(logic_->status());
  }
  ImageStatus_->setPixmap(statusPicture(logic_->status()));
  edCode_->setText(logic_->code());
  // A code the codifier assigns shows at once.
  codeWatch_ = std::make_unique<bo::FunctionSubscriber<std::function<void()>>>([this] {
    try {
      if (logic_ && !logic_->instance()->isDeleted()) {
        edCode_->setText(logic_->instance()->Get_Code());
        // setText emits no textEdited, so the new code is passed to the logic here; otherwise the
        // logic would keep the earlier one.
        logic_->setCode(edCode_->text());
      }
    } catch (const std::exception&) {
      // A code that cannot be read leaves the edit as it is.
    }
  });
  codeWatch_->subscribeMember(logic_->instance(), TSortamentEx::kCode);
  fillProperties();
  dockAccessTab();
}

// The category tab is shown only if the logic allows it and DockAccessTab really returned a
// widget; a null result hides the tab instead of leaving an empty page.
void TfrmSortamentEx::dockAccessTab() {
  dropAccessTab();
  bool visible = logic_->accessTabVisible();
  if (visible) {
    accessTab_ = DockAccessTab(pnCategory_, logic_->instance(), logic_->accessTabEditable());
    visible = accessTab_ != nullptr;
  }
  pages_->setTabVisible(pages_->indexOf(tsCategory_), visible);
}

// Rebuilds the grid and keeps the user's row where possible: with row 4 current and only four
// definitions left, the selection moves to row 3. Signals are blocked so that fillItems runs once,
// at the end, and not on each change of cell. Callers must run UpdateActions themselves.
void TfrmSortamentEx::fillProperties() {
  const int row = std::max(0, bgProp_->currentRow());
  const QSignalBlocker block(bgProp_);
  definitions_ = logic_->definitions();
  bgProp_->setRowCount(int(definitions_.size()));
  for (int i = 0; i < int(definitions_.size()); ++i) {
    bgProp_->setItem(i, 0, cell(SortamentExEditorLogic::definitionName(definitions_[size_t(i)])));
    bgProp_->setItem(i, 1, cell(logic_->valueOf(definitions_[size_t(i)])));
  }
  if (!definitions_.empty()) bgProp_->setCurrentCell(std::min(row, int(definitions_.size()) - 1), 0);
  fillItems();
}

// With no current property the definition is null and is still passed on, so the static helpers
// must accept null. The first value becomes current silently, since signals are blocked, which is
// why callers follow up with UpdateActions.
void TfrmSortamentEx::fillItems() {
  TPropDef* definition = currentDefinition();
  memo_->setPlainText(SortamentExEditorLogic::definitionDescription(definition));
  const QSignalBlocker block(bgEnums_);
  items_ = SortamentExEditorLogic::itemsOf(definition);
  bgEnums_->setRowCount(int(items_.size()));
  for (int i = 0; i < int(items_.size()); ++i)
    bgEnums_->setItem(i, 0, cell(SortamentExEditorLogic::itemText(items_[size_t(i)])));
  if (!items_.empty()) bgEnums_->setCurrentCell(0, 0);
}

// Grid row n stands for definitions_[n], so the grid must not be sorted on its own. No row, or a
// row beyond the list, gives null.
TPropDef* TfrmSortamentEx::currentDefinition() const {
  const int row = bgProp_->currentRow();
  return row >= 0 && row < int(definitions_.size()) ? definitions_[size_t(row)] : nullptr;
}

TPropDefEnumItem* TfrmSortamentEx::currentItem() const {
  const int row = bgEnums_->currentRow();
  return row >= 0 && row < int(items_.size()) ? items_[size_t(row)] : nullptr;
}

// Works in two passes: a 1 by 1 image serves as a canvas to measure the text, then the real
// picture is drawn at the size ViewPictureSize derives from that extent and the visible box. Both
// passes use the dialog's font and the same image format, so the measurements match the drawing.
// The blocks are built again for the second canvas.
void TfrmSortamentEx::DrawDesignation() {
  if (!logic_) return;
  catalogue::TSortamentExDesignation designation;
  designation.SetSortamentEx(logic_->instance());
  QSize extent;
  {
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    painter.setFont(font());
    designation.SetCanvas(&painter);
    designation.BuildBlocks();
    try {
      extent = designation.GetExtent();
    } catch (...) {
      // Sizing errors leave the picture at the box's size.
    }
    // Detached before the block ends, because the designation outlives this painter and would
    // otherwise keep a pointer to a destroyed one.
    designation.SetCanvas(nullptr);
  }
  const QSize size = ViewPictureSize(extent, SBox_->viewport()->size());
  picture_ = QImage(size, QImage::Format_RGB32);
  picture_.fill(Qt::white);
  QPainter painter(&picture_);
  painter.setFont(font());
  painter.setPen(Qt::black);
  designation.SetCanvas(&painter);
  designation.BuildBlocks();
  designation.Draw(QRect(QPoint(0, 0), size));
  designation.SetCanvas(nullptr);
  // Painting is finished before the image is converted to a pixmap.
  painter.end();
  Image_->setPixmap(QPixmap::fromImage(picture_));
  Image_->resize(size);
  ++drawCount_;
}

// Enabled states depend on the current rows of both grids, so this must run after they are
// refilled. Null selections are passed on for the logic to judge.
void TfrmSortamentEx::UpdateActions() {
  if (!logic_) return;
  const bool editable = logic_->statusEditable();
  pnStatus_->setEnabled(editable);
  core::SetEditEnabled(edCode_, editable);
  btnCodification_->setEnabled(logic_->codeButtonEnabled());
  ActionDelete_->setEnabled(logic_->deleteEnabled(currentDefinition()));
  ActionAdd_->setEnabled(logic_->addEnabled(currentItem()));
}

// The picture is drawn here rather than in bind because its size depends on the scroll area's
// viewport, which gets its real size when the window is laid out for showing.
void TfrmSortamentEx::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  core::ShowApplicationWindow(this);
  DrawDesignation();
  if (pages_->currentWidget() == tsMain_) bgProp_->setFocus(Qt::OtherFocusReason);
  UpdateActions();
}

bool TfrmSortamentEx::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image_ && event->type() == QEvent::MouseButtonDblClick && ActionViewSE_->isEnabled())
    ActionViewSE_->trigger();
  return QDialog::eventFilter(watched, event);
}

// The logic has the last word on the status. If the user picks 2 and the logic stays at 0, both
// the icon and the combo go back to 0.
void TfrmSortamentEx::onStatus(int index) {
  if (!logic_) return;
  logic_->setStatus(index);
  ImageStatus_->setPixmap(statusPicture(logic_->status()));
  if (cbStatus_->currentIndex() != logic_->status()) {
    const QSignalBlocker block(cbStatus_);
    cbStatus_->setCurrentIndex(logic_->status());
  }
}

// A false result from assign means there is nothing to refresh. Otherwise the grid is refilled
// before the actions are updated, and the designation is redrawn because it may depend on the
// property values.
void TfrmSortamentEx::onAdd() {
  if (!logic_ || !logic_->assign(currentItem())) return;
  fillProperties();
  DrawDesignation();
  UpdateActions();
}

void TfrmSortamentEx::onDelete() {
  if (!logic_ || !logic_->removeValue(currentDefinition())) return;
  fillProperties();
  DrawDesignation();
  UpdateActions();
}

// OK, Exit, Escape and the title bar's close button all end here, so this is the one place where
// CloseLogic can keep the dialog open. The logic's OK flag outranks the argument: a call with
// Rejected still reports Accepted if the flag is set.
void TfrmSortamentEx::done(int result) {
  if (logic_ && !CloseLogic(*logic_)) return;
  core::HideApplicationWindow();
  QDialog::done(logic_ && logic_->okFlag() ? QDialog::Accepted : result);
}

// The first call creates the form with its context; later calls get the same form and their
// context is not used. The context is captured by reference, so it must live until the application
// quits, when the placement is written. The form is the connection's context object, so the
// handler cannot run after the form is gone.
TfrmSortamentEx& SortamentExForm(const catalogue::WindowContext& context) {
  static QPointer<TfrmSortamentEx> form;
  if (!form) {
    form = new TfrmSortamentEx(context);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, [f = form.data(), &context] {
      SortamentExEditorLogic::writePlacement(context, f->placement());
      f->deleteLater();
    });
  }
  return *form;
}

bool EditSortamentEx(TSortamentEx* instance, int mode, WId client) {
  // Opened on the instance alone: the session is its catalogue's.
  const catalogue::WindowContext& context = *catalogue::SessionOf(instance).context;
  TfrmSortamentEx& form = SortamentExForm(context);
  // logic() is non-null from Open to Release, so it tells whether the shared form is already
  // editing something.
  if (!form.logic()) return form.Edit(instance, mode, client);
  // Opened again from inside itself (a delete confirmation's details): a
  // form of its own for this call.
  TfrmSortamentEx nested(context);
  return nested.Edit(instance, mode, client);
}

// Leaves creation to AddSortamentExWith and supplies only the editing step: this dialog in add
// mode, whose result tells the helper whether the user confirmed.
bo::BusinessObject* AddSortamentEx(bo::BusinessObject* typoSize, bo::BusinessObject* link) {
  return AddSortamentExWith(
      typoSize, link, [](TSortamentEx* instance) { return EditSortamentEx(instance, core::EditAdd, 0); });
}

}  // namespace editors
