/*
 * Shows a TemplateLogic as one panel per slot and turns mouse and action input into calls on it. A
 * click selects, a drag moves the base field, and actions pass through run(), which checks them
 * against the logic again. After a change in the number of fields rebuildPanels() makes the panels
 * anew; after a move place() is enough, and for colours, texts and action states refresh(). Each
 * of these ends in the next, so `changed` is called at the end of all three. The actions must be
 * built before the tool bar is laid out and before the pop-up menu.
 */
#include "editors/template/TemplatePanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Messages.h"
#include "editors/template/FieldDefDialog.h"
#include "platform/base/Error.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MenuTools.h"

namespace editors {

namespace {
constexpr int kCanvasMargin = 8;

// Sets only the Window colour, which shows because FieldPanel turns on autoFillBackground.
void paint(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
}
}  // namespace

FieldPanel::FieldPanel(int index, QWidget* parent) : QFrame(parent), index_(index) {
  setObjectName(QStringLiteral("FieldDefControl%1").arg(index));
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Plain);
  setLineWidth(1);
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  auto* label = new QLabel(this);
  label->setObjectName(QStringLiteral("caption"));
  // Lets clicks and drags on the text reach the panel, which handles the mouse.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);  // a long text shows its start
  layout->addWidget(label);
}

void FieldPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  // Remembers where inside the panel the button went down; mouseMoveEvent measures the drag from
  // this point.
  grab_ = event->position().toPoint();
  if (pressed) pressed(index_);
}

void FieldPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && doubleClicked) doubleClicked(index_);
}

void FieldPanel::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !dragged) return;
  // The position is relative to the panel, which itself moves with the drag, so grab_ stays as it
  // is. Grabbed at x 5 with the pointer now at 12, it reports 7; once the panel has moved by 7 the
  // pointer is at 5 again.
  dragged(event->position().toPoint() - grab_);
}

TemplatePanel::TemplatePanel(const catalogue::TEnvList& env, int mode, QWidget* parent)
    : QWidget(parent), env_(env), mode_(mode) {
  setObjectName(QStringLiteral("pnDesign"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  buildActions();
  layout->addWidget(toolBar_);
  SBox_ = new QScrollArea(this);
  SBox_->setObjectName(QStringLiteral("SBox"));
  // The canvas fills the viewport and shrinks no further than the minimum size place() gives it;
  // beyond that the box scrolls.
  SBox_->setWidgetResizable(true);
  canvas_ = new QWidget(SBox_);
  canvas_->setObjectName(QStringLiteral("canvas"));
  SBox_->setWidget(canvas_);
  SBox_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(SBox_, 1);
  StatusBarFD_ = new QStatusBar(this);
  StatusBarFD_->setObjectName(QStringLiteral("StatusBarFD"));
  StatusBarFD_->setSizeGripEnabled(false);
  type_ = new QLabel(StatusBarFD_);
  type_->setObjectName(QStringLiteral("StatusBarFDType"));
  info_ = new QLabel(StatusBarFD_);
  info_->setObjectName(QStringLiteral("StatusBarFDInfo"));
  StatusBarFD_->addWidget(new QLabel(QStringLiteral("Тип поля"), StatusBarFD_));
  StatusBarFD_->addWidget(type_);
  StatusBarFD_->addWidget(new QLabel(StatusBarFD_));
  StatusBarFD_->addWidget(info_, 1);
  layout->addWidget(StatusBarFD_);
  // Comes after buildActions(), as the menu takes its entries from actions_.
  buildPopup();
  connect(SBox_, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { popup_->popup(SBox_->mapToGlobal(at)); });
}

void TemplatePanel::buildActions() {
  struct Def {
    TemplateAction action;
    const char* caption;
    QKeySequence key;
    const char* icon;
  };
  const Def defs[] = {
      {TemplateAction::None, "Базовое поле", QKeySequence(Qt::CTRL | Qt::Key_N), "document-new"},
      {TemplateAction::CenterRight, "Новое поле справа по центру", QKeySequence(Qt::CTRL | Qt::Key_R),
       "go-next"},
      {TemplateAction::Top, "Новое поле сверху", QKeySequence(Qt::CTRL | Qt::Key_T), "go-up"},
      {TemplateAction::Bottom, "Новое поле снизу", QKeySequence(Qt::CTRL | Qt::Key_B), "go-down"},
      {TemplateAction::Line, "Новая линия", QKeySequence(Qt::CTRL | Qt::Key_L), "format-justify-fill"},
      {TemplateAction::Delete, "Удалить", QKeySequence(Qt::Key_Delete), "edit-delete"},
      {TemplateAction::Property, "Свойства...", QKeySequence(Qt::ALT | Qt::Key_P), "document-properties"},
      {TemplateAction::Copy, "Копировать свойства поля", QKeySequence(Qt::CTRL | Qt::Key_C), "edit-copy"},
      {TemplateAction::Paste, "Вставить свойства поля", QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste"},
  };
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("ToolBarDesign"));
  toolBar_->setIconSize(QSize(16, 16));
  for (const Def& d : defs) {
    QAction* a =
        uikit::MakeAction(this, TemplateActionName(d.action), QString::fromUtf8(d.caption), d.key, d.icon);
    a->setToolTip(a->text());
    // Stored under the enum value, which is how action() and refresh() find it; the order in defs
    // sets only the order on the tool bar.
    actions_[size_t(d.action)] = a;
    toolBar_->addAction(a);
    // The action is captured by value, because d refers to an array that is gone when
    // buildActions() returns.
    connect(a, &QAction::triggered, this, [this, act = d.action] { run(act); });
  }
}

// The menu holds the same QAction objects as the tool bar, so the states set in refresh() apply to
// both.
void TemplatePanel::buildPopup() {
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenuDesign"));
  using A = TemplateAction;
  for (A a : {A::None, A::CenterRight, A::Top, A::Bottom, A::Line}) popup_->addAction(action(a));
  popup_->addSeparator();
  for (A a : {A::Property, A::Copy, A::Paste, A::Delete}) popup_->addAction(action(a));
}

// Accepts null, which removes the panels and hides and disables the actions. A visible page gets
// its box height here, since its showEvent has already passed.
void TemplatePanel::setLogic(TemplateLogic* logic) {
  logic_ = logic;
  if (logic_ && isVisible()) {
    // Shown already (the page was current when the editor opened).
    shownOnce_ = true;
    logic_->setBoxHeight(boxHeight());
  }
  rebuildPanels();
}

void TemplatePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing with a logic sets the height: setBoxHeight() puts the base field back
  // to its starting place and would undo a drag on each later showing.
  if (shownOnce_ || !logic_) return;
  shownOnce_ = true;
  logic_->setBoxHeight(boxHeight());
  place();
}

int TemplatePanel::boxHeight() const { return SBox_->viewport()->height(); }

void TemplatePanel::setPageActive(bool active) {
  pageActive_ = active;
  refresh();
}

void TemplatePanel::rebuildPanels() {
  for (FieldPanel* p : panels_) delete p;
  panels_.clear();
  // doomed_ holds slot indexes, which mean nothing once the slots have changed.
  doomed_.clear();
  if (!logic_) return refresh();
  for (int i = 0; i < logic_->count(); ++i) {
    auto* p = new FieldPanel(i, canvas_);
    p->pressed = [this](int index) { press(index); };
    p->doubleClicked = [this](int index) {
      if (!logic_->slot(index).line) properties(index);
    };
    if (logic_->slot(i).base < 0)
      p->dragged = [this](QPoint by) {
        logic_->moveBase(by.x(), by.y());
        place();
      };
    // A child added to a parent already on screen stays hidden until it is shown itself.
    p->show();
    panels_.push_back(p);
  }
  place();
}

void TemplatePanel::place() {
  int right = 0, bottom = 0;
  for (FieldPanel* p : panels_) {
    const tmpl::Rect& r = logic_->slot(p->index()).rect;
    p->setGeometry(r.left, r.top, r.width, r.height);
    right = std::max(right, r.right());
    bottom = std::max(bottom, r.top + r.height);
  }
  // Leaves a margin behind the outermost panels: with a right edge of 120 and a bottom of 60 the
  // canvas needs at least 128 by 68.
  canvas_->setMinimumSize(right + kCanvasMargin, bottom + kCanvasMargin);
  refresh();
}

void TemplatePanel::refresh() {
  const QColor face = palette().color(QPalette::Button);
  for (FieldPanel* p : panels_) {
    const int i = p->index();
    const bool red = std::find(doomed_.begin(), doomed_.end(), i) != doomed_.end();
    // Red wins over yellow, since the selected field is itself part of the branch being asked
    // about.
    paint(p, red ? QColor(Qt::red) : i == logic_->selected() ? QColor(Qt::yellow) : face);
    // Panels exist only while there is a logic, so logic_ needs no check in this loop, unlike
    // below.
    const QString text = logic_->panelText(i);
    p->findChild<QLabel*>(QStringLiteral("caption"))->setText(text);
    p->setToolTip(text);
  }
  type_->setText(logic_ ? logic_->typeInfo() : QString());
  info_->setText(logic_ ? logic_->fieldInfo() : QString());
  const bool editing = uikit::EditingMode();
  for (int i = 0; i < kTemplateActionCount; ++i) {
    const auto a = TemplateAction(i);
    actions_[size_t(i)]->setVisible(logic_ && logic_->visible(a, editing));
    actions_[size_t(i)]->setEnabled(logic_ && logic_->enabled(a, pageActive_));
  }
  if (changed) changed();
}

void TemplatePanel::press(int index) {
  logic_->select(index);
  refresh();
}

void TemplatePanel::run(TemplateAction a) {
  // The enabled rule is asked of the logic itself, as the action's own state dates from the last
  // refresh().
  if (!logic_ || !action(a)->isVisible() || !logic_->enabled(a, pageActive_)) return;
  switch (a) {
    case TemplateAction::Delete:
      return deleteSelected();
    case TemplateAction::Property:
      return properties(logic_->selected());
    case TemplateAction::Copy:
      logic_->copy();
      return refresh();
    case TemplateAction::Paste:
      logic_->paste();
      return refresh();
    default:
      return addField(a);
  }
}

void TemplatePanel::addField(TemplateAction a) {
  // Read before adding, to decide on the dialog: a symbol field opens it at once, a text field
  // does not. A line ignores this type.
  const int type = LastFieldType();
  const int index = logic_->addFieldFor(a);
  rebuildPanels();
  if (a != TemplateAction::Line && TemplateLogic::opensDialog(type)) properties(index);
}

void TemplatePanel::deleteSelected() {
  // Reached through run(), where Delete is enabled only with a selection, so the index is valid.
  // The branch is painted red before the question and cleared whatever the answer.
  doomed_ = logic_->branch(logic_->selected());
  refresh();
  const bool yes = core::AskWarningYesNo(QStringLiteral("Удаление полей шаблона обозначения"));
  doomed_.clear();
  if (!yes) return refresh();
  try {
    logic_->deleteBranch(logic_->selected());
  } catch (const std::exception& e) {
    core::ShowError(veltrano::UserMessage(e));
    // After a failed deletion the logic still has its slots, so the existing panels match and only
    // need repainting.
    return refresh();
  }
  rebuildPanels();
}

void TemplatePanel::properties(int index) {
  // Accepts -1, which selected() gives when nothing is selected; a line has no properties to edit.
  if (index < 0 || logic_->slot(index).line) return;
  logic_->select(index);
  refresh();
  EditFieldDef(mode_, env_, logic_->field(index));
  // The dialog may have changed the field's type or content, so texts and action states are read
  // again.
  refresh();
}

}  // namespace editors
