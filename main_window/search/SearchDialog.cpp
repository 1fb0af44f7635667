/*
 * Runs the search dialog as a thin layer over its logic object. A user's change is read into the
 * logic's controls by readControls, the logic decides, and refresh writes values and command
 * states back, with updating_ keeping the writes from being taken for input. ReadContext does the
 * same for the area, which it fetches from the shared search-area window. Commands are named
 * actions that buttons and shortcuts trigger, so the actions must exist before the buttons are
 * built. ShowSearch opens the dialog while the main window is disabled, and done undoes that.
 */
#include "main_window/search/SearchDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/BoldDataModule.h"
#include "catalogue/SavedObject.h"
#include "core/Messages.h"
#include "core/ValueTexts.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "main_window/search/SearchContextWindow.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

using namespace catalogue;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

using editors::kShowSortamentExDesignation;

// Holds the found object as void* in its row. showResults writes it as bo::BusinessObject*, and
// readers must cast back to that same type.
constexpr int kObjectRole = Qt::UserRole + 1;

// Rows of found objects; a dragged row carries its object's reference.
class ResultModel : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;
  // Turns an object into its reference text. buildResults sets it; while it is empty, no drag data
  // is made.
  std::function<QString(bo::BusinessObject*)> reference;
  QStringList mimeTypes() const override { return {kReferenceMimeType}; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override {
    if (indexes.isEmpty() || !reference) return nullptr;
    // With several rows selected, the drag still carries a single object, the one of the first
    // index.
    auto* object = static_cast<bo::BusinessObject*>(indexes.first().data(kObjectRole).value<void*>());
    auto* data = new QMimeData;
    data->setData(kReferenceMimeType, reference(object).toUtf8());
    return data;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QStandardItemModel::flags(index) | Qt::ItemIsDragEnabled;
  }
};

// Runs `enter` for Enter pressed in the watched field and keeps the key.
class EnterFilter : public QObject {
 public:
  // The parent owns the filter, so it goes away together with the field it watches.
  EnterFilter(QObject* parent, std::function<void()> enter) : QObject(parent), enter_(std::move(enter)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Covers the main Enter key and the one on the number pad; other keys pass on to the field.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    enter_();
    // True ends the key's way here, so the dialog does not also press its default button.
    return true;
  }

 private:
  std::function<void()> enter_;
};

}  // namespace

// The object name is the key by which action finds the command later. Adding the action to the
// dialog makes its shortcut work even when no button or menu shows it.
QAction* TfrmSearch::makeAction(const char* name, const QString& caption, const QKeySequence& key) {
  auto* a = new QAction(caption, this);
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  a->setShortcutContext(Qt::WindowShortcut);
  addAction(a);
  return a;
}

// An unknown name gives null, and callers use the result unchecked, so the names here and in
// buildActions must agree.
QAction* TfrmSearch::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// The logic is built from the context of a default session, so session_ must be initialised before
// logic_ and its context must not be null. Among the build steps, buildActions has to precede the
// command buttons and the results, which look actions up by name. Signals are connected last, when
// the controls they name exist.
TfrmSearch::TfrmSearch(QWidget* parent) : QDialog(parent), logic_(*session_.context) {
  setObjectName("frmSearch");
  setWindowTitle(u("Поиск"));
  resize(960, 640);
  auto* root = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  root->addLayout(left, 1);
  buildCriteria(left);
  buildValuePanels(left);
  buildConditionList(left);
  buildActions();
  buildCommandButtons(left);
  auto* right = new QVBoxLayout;
  root->addLayout(right, 1);
  buildResults(right);
  buildSearchingPanel(right);

  // Kept as a replaceable function; load and save treat an empty function like a cancelled file
  // choice.
  askFileName = [this](bool saving) {
    const QString filter = u("Файлы условий поиска (*.src);;Все файлы (*)");
    return saving ? uikit::SaveFileName(this, kSearchFileName, filter)
                  : uikit::OpenFileName(this, {}, filter);
  };
  connectControls();
  connectCommands();
  // Brings the logic to the first result kind before refresh copies its state into the still empty
  // controls.
  logic_.chooseResultKind(0);
  refresh();
}

// "Искать", "Область", "Поиск по" and the property line.
void TfrmSearch::buildCriteria(QVBoxLayout* left) {
  auto* form = new QFormLayout;
  cbObjectType_ = new QComboBox(this);
  cbObjectType_->setObjectName("cbObjectType");
  // An entry's position is used as the result kind number by readControls, so the order of the
  // captions matters.
  cbObjectType_->addItems(ResultKindCaptions());
  auto* lbObjectType = new QLabel(u("Искать"), this);
  lbObjectType->setObjectName("lbObjectType");
  form->addRow(lbObjectType, cbObjectType_);
  auto* area = new QHBoxLayout;
  edContext_ = new QLineEdit(this);
  edContext_->setObjectName("edContext");
  edContext_->setReadOnly(true);
  btnContext_ = new QPushButton(u("Обзор"), this);
  btnContext_->setObjectName("btnContext");
  area->addWidget(edContext_, 1);
  area->addWidget(btnContext_);
  form->addRow(u("Область"), area);
  cbRangeContext_ = new QCheckBox(u("О&граничить область поиска"), this);
  cbRangeContext_->setObjectName("cbRangeContext");
  form->addRow(QString(), cbRangeContext_);
  cbSearchType_ = new QComboBox(this);
  cbSearchType_->setObjectName("cbSearchType");
  form->addRow(u("Поиск по"), cbSearchType_);
  left->addLayout(form);

  pnPropDef_ = new QWidget(this);
  pnPropDef_->setObjectName("pnPropDef");
  auto* prop = new QHBoxLayout(pnPropDef_);
  prop->setContentsMargins(0, 0, 0, 0);
  edPropDef_ = new QLineEdit(pnPropDef_);
  edPropDef_->setObjectName("edPropDef");
  edPropDef_->setReadOnly(true);
  btnPropDef_ = new QPushButton(u("Обзор"), pnPropDef_);
  btnPropDef_->setObjectName("btnPropDefNumeric");
  prop->addWidget(new QLabel(u("Свойство"), pnPropDef_));
  prop->addWidget(edPropDef_, 1);
  prop->addWidget(btnPropDef_);
  left->addWidget(pnPropDef_);
}

QWidget* TfrmSearch::addValuePanel(const char* name) {
  auto* w = new QWidget(panels_);
  w->setObjectName(QString::fromLatin1(name));
  panels_->addWidget(w);
  return w;
}

// Offers the first `count` operators: two for enumerations, six for numbers and sizes. The
// position in the box is what the logic gets as operator number, so a box cannot skip one in the
// middle.
QComboBox* TfrmSearch::operatorBox(QWidget* parent, const char* name, int count) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  for (int i = 0; i < count; ++i) c->addItem(OperatorCaptions()[i]);
  return c;
}

// The five value panels in one place, in the order of SearchPanel.
void TfrmSearch::buildValuePanels(QVBoxLayout* left) {
  panels_ = new QStackedWidget(this);
  panels_->setObjectName("pnValues");
  // A blank page takes position 0 for SearchPanel::None. writeControls casts the panel value
  // straight to a page index, so a new page must be added at the same place in both.
  panels_->addWidget(new QWidget(panels_));
  buildNumericPanel();
  QWidget* enumeration = addValuePanel("pnEnum");
  auto* ef = new QFormLayout(enumeration);
  cbEnumCondition_ = operatorBox(enumeration, "cbEnumCondition", 2);
  ef->addRow(u("Условие"), cbEnumCondition_);
  cbEnumItems_ = new QComboBox(enumeration);
  cbEnumItems_->setObjectName("cbEnumItems");
  ef->addRow(u("Значение"), cbEnumItems_);
  buildTextPanel();
  QWidget* boolean = addValuePanel("pnBoolean");
  auto* bl = new QHBoxLayout(boolean);
  rbYes_ = new QRadioButton(u("Да"), boolean);
  rbYes_->setObjectName("rbYes");
  rbNo_ = new QRadioButton(u("Нет"), boolean);
  rbNo_->setObjectName("rbNo");
  bl->addWidget(rbYes_);
  bl->addWidget(rbNo_);
  bl->addStretch();
  buildSizePanel();
  left->addWidget(panels_);
}

void TfrmSearch::buildNumericPanel() {
  QWidget* numeric = addValuePanel("pnNumeric");
  auto* nf = new QFormLayout(numeric);
  cbNumCondition_ = operatorBox(numeric, "cbNumCondition", 6);
  nf->addRow(u("Условие"), cbNumCondition_);
  auto* numberRow = new QHBoxLayout;
  edNumber_ = new QLineEdit(numeric);
  edNumber_->setObjectName("edNumber");
  // A red mark beside the number; writeControls shows it while the logic finds the typed text
  // invalid.
  lbNumberError_ = new QLabel(u("!"), numeric);
  lbNumberError_->setObjectName("lbNumberError");
  lbNumberError_->setStyleSheet("color: red; font-weight: bold");
  numberRow->addWidget(edNumber_, 1);
  numberRow->addWidget(lbNumberError_);
  nf->addRow(u("Значение"), numberRow);
  lbUnits_ = new QLabel(u("Ед.изм."), numeric);
  cbUnits_ = new QComboBox(numeric);
  cbUnits_->setObjectName("cbUnits");
  nf->addRow(lbUnits_, cbUnits_);
  cbPartial_ = new QCheckBox(u("Учитывать частичное вхождение значения в &диапазон"), numeric);
  cbPartial_->setObjectName("cbPartial");
  nf->addRow(QString(), cbPartial_);
}

void TfrmSearch::buildTextPanel() {
  QWidget* text = addValuePanel("pnText");
  auto* tl = new QVBoxLayout(text);
  rgTextMode_ = new QGroupBox(text);
  rgTextMode_->setObjectName("rgTextMode");
  auto* rl = new QVBoxLayout(rgTextMode_);
  const char* captions[3] = {"По&лное совпадение", "На&чинается с ...", "... со&держится ..."};
  // The button's number is the text operator: 0 full match, 1 begins with, 2 contains.
  // readControls and writeControls rely on this order.
  for (int i = 0; i < 3; ++i) {
    rbText_[i] = new QRadioButton(u(captions[i]), rgTextMode_);
    rbText_[i]->setObjectName(QString("rbText%1").arg(i));
    rl->addWidget(rbText_[i]);
  }
  tl->addWidget(rgTextMode_);
  cbSqlLike_ = new QCheckBox(u("Использовать &синтаксис SQL LIKE"), text);
  cbSqlLike_->setObjectName("cbSQLLike");
  tl->addWidget(cbSqlLike_);
  edText_ = new QLineEdit(text);
  edText_->setObjectName("edText");
  tl->addWidget(edText_);
}

// Built like the numeric panel but with fields of its own, so a typed size and a typed number do
// not overwrite each other.
void TfrmSearch::buildSizePanel() {
  QWidget* size = addValuePanel("pnSize");
  auto* sf = new QFormLayout(size);
  cbSizes_ = new QComboBox(size);
  cbSizes_->setObjectName("cbSize");
  sf->addRow(u("Размер"), cbSizes_);
  cbSizeCondition_ = operatorBox(size, "cbSizeCondition", 6);
  sf->addRow(u("Условие"), cbSizeCondition_);
  auto* sizeRow = new QHBoxLayout;
  edSize_ = new QLineEdit(size);
  edSize_->setObjectName("edSize");
  lbSizeError_ = new QLabel(u("!"), size);
  lbSizeError_->setObjectName("lbSizeError");
  lbSizeError_->setStyleSheet("color: red; font-weight: bold");
  sizeRow->addWidget(edSize_, 1);
  sizeRow->addWidget(lbSizeError_);
  sf->addRow(u("Значение"), sizeRow);
  lbSizeUnits_ = new QLabel(u("Ед.изм."), size);
  cbSizeUnits_ = new QComboBox(size);
  cbSizeUnits_->setObjectName("cbSizeUnits");
  sf->addRow(lbSizeUnits_, cbSizeUnits_);
}

void TfrmSearch::buildConditionList(QVBoxLayout* left) {
  // The caption is a first value; refresh replaces it with the one from the command states, as the
  // same button also writes a changed condition back.
  btnNewCond_ = new QPushButton(kAddConditionCaption, this);
  btnNewCond_->setObjectName("btnNewCond");
  left->addWidget(btnNewCond_);
  lbConditions_ = new QListWidget(this);
  lbConditions_->setObjectName("lbConditions");
  left->addWidget(lbConditions_, 1);
  cbInFound_ = new QCheckBox(u("Искат&ь в найденном"), this);
  cbInFound_->setObjectName("cbInFound");
  left->addWidget(cbInFound_);
}

void TfrmSearch::buildActions() {
  makeAction("ActionNewCond", kAddConditionCaption, {});
  makeAction("ActionChange", kChangeConditionCaption, QKeySequence(Qt::Key_F4));
  // Checkable, so that a button bound to it can show the mode. Calling setChecked in refresh emits
  // toggled but not triggered, so it does not run the command again.
  makeAction("ActionUpdateMode", u("Режим изменения"), QKeySequence(Qt::SHIFT | Qt::Key_F4))
      ->setCheckable(true);
  // While this action is enabled, Escape goes to it. When it is disabled, the key reaches QDialog,
  // which closes the dialog.
  makeAction("ActionUpdateModeCancel", u("Отмена изменения"), QKeySequence(Qt::Key_Escape));
  makeAction("ActionDeleteCond", u("Удалить условие"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
  makeAction("ActionClearConds", u("Сброс всех условий"), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  makeAction("ActionLoad", u("Загрузить условия поиска..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  makeAction("ActionSave", u("Сохранить условия поиска..."), QKeySequence(Qt::CTRL | Qt::Key_S));
  makeAction("ActionSearch", u("На&йти"), QKeySequence(Qt::CTRL | Qt::Key_F));
  makeAction("ActionContext", u("Область поиска..."), {});
  makeAction("ActionInsSel", u("Включить в избранное"), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
  makeAction("ActionFind", u("Показать объект в справочнике"), QKeySequence(Qt::ALT | Qt::Key_F));
  makeAction("ActionViewSE", u("Обозначение экземпляра сортамента..."), QKeySequence(Qt::Key_F3));
  makeAction("ActionExit", u("Выход"), QKeySequence(Qt::ALT | Qt::Key_X));
  makeAction("ActionHelp", u("С&правка"), {});
}

void TfrmSearch::buildCommandButtons(QVBoxLayout* left) {
  auto buttonRow = [this](std::initializer_list<std::pair<const char*, const char*>> buttons) {
    auto* row = new QHBoxLayout;
    for (const auto& [actionName, buttonName] : buttons) {
      auto* b = new QToolButton(this);
      b->setObjectName(QString::fromLatin1(buttonName));
      // The tool button takes text, enabled state and check mark from the action, so refresh need
      // not deal with it separately.
      b->setDefaultAction(action(actionName));
      b->setToolButtonStyle(Qt::ToolButtonTextOnly);
      row->addWidget(b);
    }
    return row;
  };
  left->addLayout(buttonRow({{"ActionDeleteCond", "btnDeleteCond"},
                             {"ActionClearConds", "btnClearConds"},
                             {"ActionUpdateMode", "btnUpdateMode"}}));
  left->addLayout(
      buttonRow({{"ActionLoad", "btnLoad"}, {"ActionSave", "btnSave"}, {"ActionContext", "btnContext"}}));
  auto* bottom = new QHBoxLayout;
  auto pushButton = [this](const QString& caption, const char* name, const char* actionName) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // These push buttons just trigger the action and do not follow its state. Hence refresh
    // enables btnSearch by itself; a click on a button whose action is disabled does nothing.
    connect(b, &QPushButton::clicked, action(actionName), &QAction::trigger);
    return b;
  };
  bottom->addWidget(pushButton(u("На&йти"), "btnSearch", "ActionSearch"));
  bottom->addStretch();
  bottom->addWidget(pushButton(u("С&правка"), "btnHelp", "ActionHelp"));
  bottom->addWidget(pushButton(u("Выход"), "btnExit", "ActionExit"));
  left->addLayout(bottom);
}

// Results: the navigator and the commands above the grid.
void TfrmSearch::buildResults(QVBoxLayout* right) {
  pnResult_ = new QWidget(this);
  pnResult_->setObjectName("pnResult");
  auto* rl2 = new QVBoxLayout(pnResult_);
  rl2->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = new QToolBar(pnResult_);
  toolbar->setObjectName("tbResult");
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbResult_ = toolbar;
  results_ = new ResultModel(0, 1, this);
  results_->setHorizontalHeaderLabels({u("Наименование")});
  // Asks the logic when a drag starts, so the text is made for the object being dragged and not
  // stored in the rows.
  static_cast<ResultModel*>(results_)->reference = [this](bo::BusinessObject* o) {
    return logic_.referenceOf(o);
  };
  grdResult_ = new QTableView(pnResult_);
  grdResult_->setObjectName("grdResult");
  grdResult_->setModel(results_);
  grdResult_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdResult_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grdResult_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdResult_->setDragEnabled(true);
  grdResult_->setDragDropMode(QAbstractItemView::DragOnly);
  grdResult_->verticalHeader()->hide();
  grdResult_->horizontalHeader()->setStretchLastSection(true);
  const char* nav[4][2] = {{"btnFirst", "|<"}, {"btnPrior", "<"}, {"btnNext", ">"}, {"btnLast", ">|"}};
  for (int i = 0; i < 4; ++i) {
    QAction* a = toolbar->addAction(QString::fromLatin1(nav[i][1]));
    a->setObjectName(QString::fromLatin1(nav[i][0]));
    // Without a current row the row passed in is -1. A negative answer means there is nowhere to
    // go and leaves the grid alone; otherwise the new current row also updates the logic and the
    // description through currentRowChanged.
    connect(a, &QAction::triggered, this, [this, i] {
      const int to = NavigatedRow(i, grdResult_->currentIndex().row(), results_->rowCount());
      if (to < 0) return;
      grdResult_->setCurrentIndex(results_->index(to, 0));
      grdResult_->setFocus();
    });
  }
  // The commands on a bar of their own, so none falls off the edge.
  auto* commandsBar = new QToolBar(pnResult_);
  commandsBar->setObjectName("tbResultCommands");
  commandsBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  commandsBar->addAction(action("ActionInsSel"));
  commandsBar->addAction(action("ActionFind"));
  commandsBar->addAction(action("ActionViewSE"));
  rl2->addWidget(toolbar);
  rl2->addWidget(commandsBar);
  rl2->addWidget(grdResult_, 1);
  right->addWidget(pnResult_, 2);
}

// The searching panel (shown while a search runs), status and description.
void TfrmSearch::buildSearchingPanel(QVBoxLayout* right) {
  // Takes the place of the results: both have the same stretch, and runSearch hides one while it
  // shows the other.
  pnSearching_ = new QWidget(this);
  pnSearching_->setObjectName("pnSearching");
  auto* sl = new QVBoxLayout(pnSearching_);
  sl->addStretch();
  auto* searchingLabel = new QLabel(u("Идет поиск..."), pnSearching_);
  searchingLabel->setAlignment(Qt::AlignCenter);
  sl->addWidget(searchingLabel);
  pbSearch_ = new QProgressBar(pnSearching_);
  pbSearch_->setObjectName("pbSearch");
  sl->addWidget(pbSearch_);
  btnStop_ = new QPushButton(u("Стоп"), pnSearching_);
  btnStop_->setObjectName("btnStop");
  sl->addWidget(btnStop_, 0, Qt::AlignCenter);
  sl->addStretch();
  pnSearching_->hide();
  right->addWidget(pnSearching_, 2);

  statusBar_ = new QWidget(this);
  statusBar_->setObjectName("StatusBar");
  auto* st = new QHBoxLayout(statusBar_);
  st->setContentsMargins(2, 0, 2, 0);
  st->addWidget(new QLabel(u("  Найдено объектов:"), statusBar_));
  lbFoundCount_ = new QLabel(statusBar_);
  lbFoundCount_->setObjectName("lbFoundCount");
  st->addWidget(lbFoundCount_);
  st->addStretch();
  right->addWidget(statusBar_);
  buildDescription(right);
}

// The found object's description as the description editor shows it docked
// read-only: grey, out of the tab order, copy and "В отдельном окне" only.
void TfrmSearch::buildDescription(QVBoxLayout* right) {
  auto* panel = new QFrame(this);
  panel->setObjectName("pnDesc");
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setProperty("helpContext", 17);
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(0, 0, 0, 0);
  memDesc_ = new QTextEdit(panel);
  memDesc_->setObjectName("fRE");
  memDesc_->setAcceptRichText(false);
  memDesc_->setReadOnly(true);
  memDesc_->setLineWrapMode(QTextEdit::NoWrap);
  memDesc_->setFrameShape(QFrame::NoFrame);
  memDesc_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memDesc_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A click still gives the field the focus, which selecting text with the mouse and copying it
  // needs.
  memDesc_->setFocusPolicy(Qt::ClickFocus);
  core::SetEditEnabled(memDesc_, false);
  box->addWidget(memDesc_);
  right->addWidget(panel, 1);

  auto* popup = new QMenu(memDesc_);
  popup->setObjectName("PopupMenuDesc");
  QAction* copy = popup->addAction(u("Копировать"), memDesc_, &QTextEdit::copy);
  copy->setObjectName("EditCopy");
  QAction* separate = popup->addAction(u("В отдельном окне"), this, [this] {
    QString text = memDesc_->toPlainText();
    // The opener gives an empty function when nobody has registered the description window; the
    // command then does nothing.
    if (auto show = uikit::windowOpener().get(editors::kEditDescModal)) show(text, true);
  });
  separate->setObjectName("ActionApp");
  memDesc_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(memDesc_, &QWidget::customContextMenuRequested, popup, [this, popup, separate](const QPoint& at) {
    // Asked each time the menu opens, so the entry follows whether the window is registered at
    // that moment.
    separate->setEnabled(uikit::windowOpener().has(editors::kEditDescModal));
    // The signal's point is relative to the viewport of the text field, so it is mapped from there
    // and not from the field itself.
    popup->popup(memDesc_->viewport()->mapToGlobal(at));
  });
}

// Every change of a control goes to the logic, then everything is refreshed.
void TfrmSearch::connectControls() {
  // The guard matters because refresh sets the same controls. Without it, their signals would read
  // half-written controls back into the logic and call refresh from inside refresh.
  auto changed = [this] {
    if (updating_) return;
    readControls();
    refresh();
  };
  // The activated signal comes from the user's choice and not from setCurrentIndex, so the combo
  // box handlers need no guard. The new kind goes to the logic first, then the shown results, the
  // description and the area follow it.
  connect(cbObjectType_, &QComboBox::activated, this, [this](int index) {
    logic_.chooseResultKind(index);
    showResults();
    memDesc_->clear();
    cbInFound_->setChecked(false);
    frmSearchContext()->logic().showTabsFor(index);
    ReadContext();
  });
  connect(cbSearchType_, &QComboBox::activated, this, [this](int index) {
    // What has been typed so far is taken over before the logic switches to another kind of
    // condition.
    readControls();
    // The list differs by result kind, so the position says little; the item's data holds the kind
    // itself.
    logic_.chooseSearchBy(cbSearchType_->itemData(index).toInt());
    refresh();
  });
  connect(cbRangeContext_, &QCheckBox::toggled, this, [this](bool on) {
    if (updating_) return;
    logic_.setRestrictArea(on);
    // The switch decides whether the area's selected node counts, so the area is read again and
    // its text changes with it.
    ReadContext();
  });
  connect(cbInFound_, &QCheckBox::toggled, this, changed);
  connect(cbSqlLike_, &QCheckBox::toggled, this, changed);
  connect(cbPartial_, &QCheckBox::toggled, this, changed);
  // A condition's value typed or chosen, not yet in the set.
  auto typed = [this, changed] {
    if (updating_) return;
    logic_.markTyped();
    changed();
  };
  // A change of the text mode arrives twice, once for the button that goes off and once for the
  // one that goes on; the second reading settles the operator.
  for (QRadioButton* r : rbText_) connect(r, &QRadioButton::toggled, this, typed);
  // Watching one of the two is enough: they exclude each other, so a switch between them toggles
  // rbNo_ too.
  connect(rbNo_, &QRadioButton::toggled, this, typed);
  // textChanged is also emitted by setText, which makes the guard in `typed` necessary for these
  // fields.
  for (QLineEdit* e : {edNumber_, edText_, edSize_}) {
    connect(e, &QLineEdit::textChanged, this, typed);
    // Enter in a value adds the condition (or writes it in the change mode),
    // taken before the dialog would pass it to a button of its own.
    e->installEventFilter(new EnterFilter(e, [this] {
      // The button's state decides, so Enter adds nothing that a click could not add.
      if (btnNewCond_->isEnabled()) btnNewCond_->click();
    }));
  }
  for (QComboBox* c : {cbNumCondition_, cbEnumCondition_, cbEnumItems_, cbSizeCondition_})
    connect(c, &QComboBox::activated, this, typed);
  connect(cbUnits_, &QComboBox::activated, this, [this](int index) {
    // The number must be in the logic before the unit changes, because it is converted from the
    // old unit to the new one. Reading it later would bring the unconverted text back.
    readControls();
    logic_.chooseUnit(index);
    refresh();
  });
  connect(cbSizes_, &QComboBox::activated, this, [this](int index) {
    readControls();
    logic_.chooseSize(index);
    refresh();
  });
  connect(cbSizeUnits_, &QComboBox::activated, this, [this](int index) {
    readControls();
    logic_.chooseSizeUnit(index);
    refresh();
  });
  connect(lbConditions_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Rebuilding the list moves its current row too; the guard keeps that from changing the
    // logic's selection.
    if (!updating_) logic_.select(row);
  });
  connect(lbConditions_, &QListWidget::itemDoubleClicked, this, [this] {
    // The action is a toggle, so triggering it inside the change mode would leave the mode.
    if (!logic_.changeMode()) action("ActionUpdateMode")->trigger();
  });
  connect(btnPropDef_, &QPushButton::clicked, this, &TfrmSearch::browseProperty);
  connect(btnContext_, &QPushButton::clicked, this, &TfrmSearch::browseArea);
  connect(btnStop_, &QPushButton::clicked, this, &TfrmSearch::stop);
  connect(grdResult_, &QTableView::doubleClicked, this, [this] { action("ActionFind")->trigger(); });
  // The selection model comes into being with setModel, so this connection needs buildResults to
  // have run, and giving the grid another model would cut it off.
  connect(grdResult_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& index) {
            // The row is -1 when no row is current any more, as after the results are emptied.
            logic_.setCurrent(index.row());
            if (logic_.descriptionShown())
              memDesc_->setPlainText(FoundObjectDescription(logic_.currentObject()));
            refresh();
          });
}

// A command on the set of conditions: the controls read, the command run,
// the list and the commands refreshed.
void TfrmSearch::onConditions(const char* name, std::function<void()> command) {
  // The list is filled before the refresh, so a command may alter both the set of conditions and
  // the selected row. Commands that need the typed values call readControls themselves.
  connect(action(name), &QAction::triggered, this, [this, command = std::move(command)] {
    command();
    fillConditionList();
    refresh();
  });
}

void TfrmSearch::connectCommands() {
  // One button serves two commands, picked at the moment of the click by whether a condition is
  // being changed.
  connect(btnNewCond_, &QPushButton::clicked, this,
          [this] { action(logic_.changeMode() ? "ActionChange" : "ActionNewCond")->trigger(); });
  onConditions("ActionNewCond", [this] {
    readControls();
    logic_.addCondition();
  });
  connect(action("ActionChange"), &QAction::triggered, this, [this] {
    // Outside the change mode there is no condition to write back, so the controls are not even
    // read.
    if (!logic_.changeMode()) return;
    readControls();
    logic_.applyChange();
    fillConditionList();
    refresh();
  });
  onConditions("ActionUpdateMode", [this] {
    readControls();
    logic_.toggleChangeMode();
  });
  connect(action("ActionUpdateModeCancel"), &QAction::triggered, this, [this] {
    logic_.cancelChange();
    refresh();
  });
  onConditions("ActionDeleteCond", [this] { logic_.deleteCondition(); });
  onConditions("ActionClearConds", [this] { logic_.clearConditions(); });
  connect(action("ActionContext"), &QAction::triggered, this, &TfrmSearch::browseArea);
  connect(action("ActionLoad"), &QAction::triggered, this, &TfrmSearch::load);
  connect(action("ActionSave"), &QAction::triggered, this, &TfrmSearch::save);
  connect(action("ActionSearch"), &QAction::triggered, this, &TfrmSearch::runSearch);
  connect(action("ActionInsSel"), &QAction::triggered, this, &TfrmSearch::addToFavourites);
  connect(action("ActionFind"), &QAction::triggered, this, &TfrmSearch::showInCatalogue);
  connect(action("ActionViewSE"), &QAction::triggered, this, &TfrmSearch::viewDesignation);
  // Closing goes through QDialog's reject to done, so the main window is enabled again this way
  // too.
  connect(action("ActionExit"), &QAction::triggered, this, &QDialog::close);
  connect(action("ActionHelp"), &QAction::triggered, this, [] { core::ShowHelpContext(36); });
}

TfrmSearch::~TfrmSearch() = default;

// Copies the widgets' state into the logic without judging it. The kind of condition and the
// chosen size are left out, as these go through chooseSearchBy and chooseSize, which have more to
// do than store a number.
void TfrmSearch::readControls() {
  SearchControls& c = logic_.controls;
  c.resultKind = cbObjectType_->currentIndex();
  c.restrictArea = cbRangeContext_->isChecked();
  c.inFound = cbInFound_->isChecked();
  c.numberOperator = cbNumCondition_->currentIndex();
  c.numberText = edNumber_->text();
  // The units' indexes are the logic's: a choice goes through chooseUnit,
  // which converts the number from the unit that was current.
  c.partial = cbPartial_->isChecked();
  c.enumOperator = cbEnumCondition_->currentIndex();
  c.enumIndex = cbEnumItems_->currentIndex();
  c.sqlLike = cbSqlLike_->isChecked();
  // If no button is checked, the former operator stays.
  for (int i = 0; i < 3; ++i)
    if (rbText_[i]->isChecked()) c.textOperator = i;
  c.text = edText_->text();
  c.booleanNo = rbNo_->isChecked();
  c.sizeOperator = cbSizeCondition_->currentIndex();
  c.sizeText = edSize_->text();
}

// Writes the logic's state into the widgets. It must run with updating_ set, as refresh does,
// because nearly each line here emits a change signal.
void TfrmSearch::writeControls() {
  const SearchControls& c = logic_.controls;
  cbObjectType_->setCurrentIndex(c.resultKind);
  cbRangeContext_->setChecked(c.restrictArea);
  cbInFound_->setChecked(c.inFound);
  // "Поиск по" for the result kind, the chosen kind selected.
  cbSearchType_->clear();
  // The list is rebuilt each time because the kinds on offer depend on what is searched for.
  for (const auto& [caption, kind] : FillConditionKinds(c.resultKind)) cbSearchType_->addItem(caption, kind);
  // A negative kind means that none is chosen and leaves the box blank.
  cbSearchType_->setCurrentIndex(c.conditionKind < 0 ? -1
                                                     : ConditionKindIndex(c.resultKind, c.conditionKind));
  pnPropDef_->setVisible(logic_.propertyLineVisible());
  edPropDef_->setText(logic_.propertyText());
  // The panels are stacked in the order of SearchPanel.
  panels_->setCurrentIndex(int(logic_.panel()));
  panels_->setVisible(logic_.panel() != SearchPanel::None);
  cbNumCondition_->setCurrentIndex(c.numberOperator);
  // Text is set just when it differs, since setText moves the cursor to the end. With "125" on
  // show and a digit typed after the 1, the cursor would otherwise jump behind the 5.
  if (edNumber_->text() != c.numberText) edNumber_->setText(c.numberText);
  // Filling the box changes its current entry, so the index is set after the last unit is in. An
  // empty list disables both the box and its label.
  cbUnits_->clear();
  for (const SearchUnit& unit : c.units) cbUnits_->addItem(unit.unit.Designation());
  cbUnits_->setCurrentIndex(c.unitIndex);
  cbUnits_->setEnabled(!c.units.empty());
  lbUnits_->setEnabled(!c.units.empty());
  cbPartial_->setEnabled(c.partialEnabled);
  // Taken from the logic's answer and not from the stored flag, so what is shown can differ from
  // what was last ticked.
  cbPartial_->setChecked(logic_.partialChecked());
  lbNumberError_->setVisible(!logic_.numberValid());
  cbEnumCondition_->setCurrentIndex(c.enumOperator);
  cbEnumItems_->clear();
  cbEnumItems_->addItems(c.enumItems);
  cbEnumItems_->setCurrentIndex(c.enumIndex);
  cbEnumItems_->setEnabled(!c.enumItems.isEmpty());
  cbSqlLike_->setChecked(c.sqlLike);
  rgTextMode_->setVisible(!c.sqlLike);
  // Keeps the index inside the three buttons: -1 gives button 0 and 5 gives button 2.
  rbText_[qBound(0, c.textOperator, 2)]->setChecked(true);
  if (edText_->text() != c.text) edText_->setText(c.text);
  (c.booleanNo ? rbNo_ : rbYes_)->setChecked(true);
  cbSizes_->clear();
  for (const DefinedSizeItem& item : c.sizes) cbSizes_->addItem(item.text);
  cbSizes_->setCurrentIndex(c.sizeIndex);
  cbSizeCondition_->setCurrentIndex(c.sizeOperator);
  if (edSize_->text() != c.sizeText) edSize_->setText(c.sizeText);
  lbSizeError_->setVisible(!logic_.sizeValid());
  // The size's unit list: the units of its entity's nature.
  const bool sizeHasUnit = logic_.sizeUnitEnabled();
  cbSizeUnits_->clear();
  cbSizeUnits_->setEnabled(sizeHasUnit);
  lbSizeUnits_->setEnabled(sizeHasUnit);
  // For a size without a unit the box stays empty and disabled.
  if (sizeHasUnit) {
    for (const SearchUnit& unit : c.sizeUnits) cbSizeUnits_->addItem(unit.unit.Designation());
    cbSizeUnits_->setCurrentIndex(c.sizeUnitIndex);
  }
}

void TfrmSearch::fillConditionList() {
  // Clearing the list reports row -1. Without the flag the logic would lose its selected row
  // before setCurrentRow asks for it.
  updating_ = true;
  lbConditions_->clear();
  lbConditions_->addItems(logic_.conditionTexts());
  lbConditions_->setCurrentRow(logic_.selected());
  updating_ = false;
}

// Values are written first, then the states are asked for and applied. The flag is simply switched
// off at the end, not put back to its former value, so refresh and fillConditionList must not be
// called from within each other.
void TfrmSearch::refresh() {
  updating_ = true;
  writeControls();
  const SearchCommandStates s = logic_.states();
  btnNewCond_->setText(s.addCaption);
  btnNewCond_->setEnabled(s.addButtonEnabled);
  action("ActionNewCond")->setEnabled(s.addEnabled);
  action("ActionChange")->setEnabled(s.changeEnabled);
  action("ActionUpdateMode")->setEnabled(s.changeModeEnabled);
  action("ActionUpdateMode")->setChecked(s.changeModeChecked);
  action("ActionUpdateModeCancel")->setEnabled(s.cancelChangeEnabled);
  action("ActionDeleteCond")->setEnabled(s.deleteEnabled);
  action("ActionClearConds")->setEnabled(s.clearEnabled);
  action("ActionLoad")->setEnabled(s.loadEnabled);
  action("ActionSave")->setEnabled(s.saveEnabled);
  action("ActionSearch")->setEnabled(s.findEnabled);
  // Set separately, because this push button does not follow its action.
  findChild<QPushButton*>("btnSearch")->setEnabled(s.findEnabled);
  action("ActionContext")->setEnabled(s.areaEnabled);
  btnContext_->setEnabled(s.areaButtonEnabled);
  action("ActionInsSel")->setEnabled(s.favouritesEnabled);
  action("ActionFind")->setEnabled(s.showEnabled);
  action("ActionViewSE")->setVisible(s.designationVisible);
  action("ActionViewSE")->setEnabled(s.designationEnabled);
  cbSearchType_->setEnabled(s.searchByEnabled);
  lbConditions_->setEnabled(s.conditionListEnabled);
  btnPropDef_->setEnabled(s.propertyBrowseEnabled);
  cbObjectType_->setEnabled(s.resultKindEnabled);
  findChild<QLabel*>("lbObjectType")->setEnabled(s.resultKindEnabled);
  cbInFound_->setEnabled(s.inFoundEnabled);
  // Overrides what writeControls has set, so the command states have the last word on this box.
  cbInFound_->setChecked(s.inFoundChecked);
  cbRangeContext_->setEnabled(s.restrictAreaEnabled);
  // Stands after the general setting of the result kind on purpose: while searching within the
  // found objects, the kind stays locked whatever the states say.
  if (s.inFoundChecked) cbObjectType_->setEnabled(false);
  btnStop_->setEnabled(s.stopEnabled);
  updating_ = false;
}

// Brings dialog, logic and area window into line. The result kind first decides the visible tabs,
// then the area is read from the current tab, and its context, class and text are passed on. It
// serves as the area window's callback, so it also runs whenever that window closes.
void TfrmSearch::ReadContext() {
  readControls();
  TfrmSearchContext* area = frmSearchContext();
  // True means that a group tab has just replaced the documents tab; the area is then restricted
  // without the user ticking the box.
  if (area->logic().showTabsFor(logic_.controls.resultKind)) logic_.controls.restrictArea = true;
  area->refresh();
  const SearchArea read = area->logic().readArea(logic_.controls.restrictArea);
  // A document node was read, so the search turns to documents whatever the result kind was
  // before.
  if (read.documents) logic_.controls.resultKind = srDocuments;
  logic_.setContext(read.context, read.documentClass);
  logic_.controls.searchedKind = area->logic().currentTab();
  edContext_->setText(read.text);
  logic_.controlsToSearch();
  // Restriction and result kind may have changed in the logic alone. They must reach the widgets
  // now, or the next readControls would put the old values back.
  refresh();
}

void TfrmSearch::browseArea() {
  // The callback holds this dialog's pointer and stays in the shared window until another one
  // replaces it.
  ShowSearchContext([this] { ReadContext(); }, this);
}

void TfrmSearch::browseProperty() {
  if (logic_.controls.resultKind == srClassification) {
    // A null answer means the picker was left without a choice and keeps the former property.
    if (TExternalPropDef* def = SelectExternalPropDef(session_, this)) logic_.chooseExternalPropDef(def);
    refresh();
    return;
  }
  // The property-definition manager as a picker, from the editors.
  const auto picker = uikit::windowOpener().get(editors::kShowPropDefManager);
  if (!picker) {
    core::ShowError(u("Окно свойств недоступно"));
    return;
  }
  // The cast gives null for a cancelled choice as well as for an object of another class; both
  // leave the property as it was. The current property is handed to the picker.
  if (auto* def = dynamic_cast<TPropDef*>(picker(session_, 16, logic_.controls.propDef)))
    logic_.choosePropDef(def);
  refresh();
}

// An empty name means the choice was cancelled. The loaded context has to reach the area window
// before ReadContext runs, which would otherwise read the former area back. The session must be
// open, as its system is dereferenced.
void TfrmSearch::load() {
  const QString file = askFileName ? askFileName(false) : QString();
  if (file.isEmpty()) return;
  logic_.load(file, *session_.system);
  TfrmSearchContext* area = frmSearchContext();
  area->SetContext(logic_.context(), logic_.documentClass());
  fillConditionList();
  ReadContext();
}

void TfrmSearch::save() {
  // Takes the controls into the logic before the file dialog opens, so the logic holds what is on
  // show at that moment.
  readControls();
  const QString file = askFileName ? askFileName(true) : QString();
  if (!file.isEmpty()) logic_.save(file);
}

// Swaps the results for the progress panel, runs the search in this same thread and swaps back.
// Whether it ran to its end or was stopped, the objects then held by the logic are listed.
void TfrmSearch::runSearch() {
  readControls();
  // A stop left over from the previous run would end this one at its first progress call.
  stopRequested_ = false;
  pnResult_->hide();
  statusBar_->hide();
  memDesc_->clear();
  results_->removeRows(0, results_->rowCount());
  pbSearch_->setValue(0);
  pnSearching_->show();
  // Paints at once; the search holds the thread, and the panel would otherwise not appear before
  // the first processEvents.
  repaint();
  bool first = true;
  // The function keeps a reference to the local `first`, so it must not be called after run has
  // returned.
  logic_.run(*session_.system, [this, &first](int done, int total) {
    if (first) {
      first = false;
      refresh();  // the commands stay disabled while the search runs
    }
    // The number grows as each further class of candidates is read.
    pbSearch_->setMaximum(total);
    pbSearch_->setValue(done);
    // Lets a click on "Стоп" be handled in the middle of the search. Other input gets through as
    // well, which is why the first call has disabled the commands.
    QApplication::processEvents();
    // False asks the search to end.
    return !stopRequested_;
  });
  pnSearching_->hide();
  showResults();
  pnResult_->show();
  statusBar_->show();
  fillConditionList();
  refresh();
}

// Rebuilds the rows from the logic's found objects; the rows hold bare pointers and do not own
// them. With at least one object, the first row becomes current, which also fills the description
// and refreshes the commands. With none, the focus stays where it is.
void TfrmSearch::showResults() {
  results_->removeRows(0, results_->rowCount());
  for (bo::BusinessObject* o : logic_.found()) {
    auto* item = new QStandardItem(FoundObjectName(o));
    item->setData(QVariant::fromValue(static_cast<void*>(o)), kObjectRole);
    results_->appendRow(item);
  }
  lbFoundCount_->setText(QString::number(logic_.found().size()));
  if (!logic_.found().empty()) {
    grdResult_->setCurrentIndex(results_->index(0, 0));
    grdResult_->setFocus();
  }
}

// Adds the selected rows one by one, as reference texts and not as objects. Nothing happens if no
// handler is registered.
void TfrmSearch::addToFavourites() {
  const auto add = uikit::windowOpener().get(kAddToFavourites);
  if (!add) return;
  for (const QModelIndex& index : grdResult_->selectionModel()->selectedRows())
    add(session_,
        logic_.referenceOf(static_cast<bo::BusinessObject*>(index.data(kObjectRole).value<void*>())));
}

void TfrmSearch::showInCatalogue() {
  bo::BusinessObject* object = logic_.currentObject();
  if (!object || !session_.isOpen()) return;
  // The reference is taken while the dialog is still open. Closing comes before locating, because
  // done enables the main window again and the object is to be shown there.
  const QString text = logic_.referenceOf(object);
  close();
  const auto locate = uikit::windowOpener().get(kLocateReference);
  if (locate) locate(text);
}

void TfrmSearch::viewDesignation() {
  // Null for no current object or one of another class, so the command then does nothing.
  auto* instance = dynamic_cast<TSortamentEx*>(logic_.currentObject());
  if (!instance) return;
  try {
    uikit::windowOpener().call(kShowSortamentExDesignation, instance);
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
}

// Takes over the session, prepares the area window and shows the dialog without blocking the
// caller. The main window is disabled by hand instead of using a modal dialog, so that chosen
// windows can stay usable; done is the counterpart.
void TfrmSearch::ShowSearch(const catalogue::Session& session, bo::BusinessObject* context) {
  session_ = session;
  logic_.setWindowContext(*session.context);
  logic_.setContext(context, -1);
  TfrmSearchContext* area = frmSearchContext();
  // Must precede SetContext: for a new catalogue it clears the selections and would wipe the
  // context just set.
  area->SetSession(session);
  area->SetContext(context, -1);
  // Must be set before RefreshClassifierTab, which ends by running it.
  area->logic().callback = [this] { ReadContext(); };
  area->RefreshClassifierTab();
  ReadContext();
  uikit::RegisterDialog(this);
  if (mainWindow_) mainWindow_->setEnabled(false);
  setEnabled(true);
  show();
  // The favourites beside the main window come back in front of the dialog,
  // usable, so found objects can be dragged onto them.
  if (mainWindow_)
    for (QWidget* favourites :
         mainWindow_->findChildren<QWidget*>(QStringLiteral("frmSelected"), Qt::FindDirectChildrenOnly))
      if (favourites->isWindow() && favourites->isVisible()) {
        // Possible under a disabled main window because this one is a window itself; an ordinary
        // child would stay disabled together with its parent.
        favourites->setEnabled(true);
        // Hiding and showing again places the window anew in the stacking order, above the dialog
        // shown just before.
        favourites->hide();
        favourites->show();
        favourites->raise();
      }
}

void TfrmSearch::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Objects of the external classification only while its library is there.
  const bool classifier = frmSearchContext()->logic().classifierAvailable;
  // The entry is taken away or put back at the end of the list, and each branch checks the count
  // first, so repeated showings neither remove too much nor add it twice. Its position thus stays
  // equal to srClassification, which readControls relies on.
  if (!classifier && cbObjectType_->count() > srClassification) cbObjectType_->removeItem(srClassification);
  if (classifier && cbObjectType_->count() == srClassification)
    cbObjectType_->addItem(ResultKindCaptions()[srClassification]);
  // Filled on each showing, because done empties the list.
  if (session_.isOpen()) logic_.fillDefinedSizes(*session_.system);
  refresh();
}

// Reached by whichever way the dialog closes. It undoes what ShowSearch has set up: the
// registration and the disabled main window.
void TfrmSearch::done(int result) {
  QDialog::done(result);
  uikit::UnregisterDialog(this);
  // The sizes come from the open catalogue, which may be another one at the next showing;
  // showEvent reads them again.
  logic_.controls.sizes.clear();
  if (mainWindow_) mainWindow_->setEnabled(true);
}

TfrmSearch* frmSearch(QWidget* mainWindow) {
  static QPointer<TfrmSearch> dialog;
  // A window of its own: disabling the main window must not disable it.
  if (!dialog) dialog = new TfrmSearch;
  // A null argument keeps the main window set earlier.
  if (mainWindow) dialog->setMainWindow(mainWindow);
  return dialog;
}

}  // namespace mainwindow
