/*
 * Builds the glue editor's main window and carries the user's actions between its widgets and
 * Form1Logic, which holds the pair, the list, the mode and the buffer. A new current node in
 * either material tree goes through onPairChanged to Form1Logic and on to showList, which rebuilds
 * the glue list, has the property grid refilled and sets the commands. Two members steer this:
 * `place_`, where the focus last was in the window, decides which commands apply, and
 * `refreshing_` silences the selection signals while code fills the widgets. The constructor makes
 * the named actions first, because menus, bars and signals find them by name; Start then loads the
 * data and has to run before the window is of use.
 */
#include "glue_editor/Form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "glue_logic/JointRules.h"
#include "glue_logic/QuilletIni.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "platform/ui/WindowPlacement.h"
#include "window_entries/GlueEditorEntries.h"

namespace glue {
namespace {

// Data kept on the items themselves: in the material trees this role holds the material row's id,
// in the glue list the glue's id.
constexpr int kIdRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;
constexpr int kAssemblyRole = Qt::UserRole + 2;
// Set to 1 on the cells of a row marked with Ctrl and to 0 otherwise; a cell without the role also
// reads as 0, so it counts as unmarked.
constexpr int kMarkRole = Qt::UserRole + 3;

QString title() { return QString::fromUtf8(kTitle); }

void errorBox(const QString& text) {
  uikit::uiService().messageBox(title(), text, uikit::BoxOk | uikit::BoxIconError);
}

// The glue's picture: inherited, applicable, both side by side, or none.
QIcon itemIcon(const GlueItem& item) {
  // A negative image stands for no picture. An item with both pictures gives a strip 32 by 16 with
  // the applicable sign on the right, which is why the list's icon size is set to 32 by 16.
  QList<int> images;
  if (item.image >= 0) images << item.image;
  if (item.applicable) images << kImageApplicable;
  // With nothing to draw the pixmap would be 0 wide, a null one that no painter can work on.
  if (images.isEmpty()) return {};
  QPixmap p(16 * int(images.size()), 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  for (int n = 0; n < images.size(); ++n)
    painter.drawPixmap(16 * n, 0, QuilletIcon(images[n]).pixmap(16, 16));
  return QIcon(p);
}

// Qt knows no caption colour: the highlight deepened, so a marked row
// stands out from a selected one.
QColor markColour(const QPalette& palette) {
  // The Active group is asked for by name so the mark keeps its colour when the window loses
  // activation. A factor of 160 divides the colour's brightness by 1.6, so 240 becomes 150.
  return palette.color(QPalette::Active, QPalette::Highlight).darker(160);
}

// A marked cell in the mark's colours over any selection, its text at the
// cell's top-left corner.
class MarkedCells : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // The base call has to come first: it fills the option from the model and would overwrite the
  // mark's colours if it ran after them.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(kMarkRole).toInt() != 1) return;
    // While the selected flag is on, the style paints the highlight over the background brush, and
    // a marked row inside the selection could not be told apart.
    option->state &= ~QStyle::State_Selected;
    option->backgroundBrush = markColour(option->palette);
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Window));
    option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
  }
};

// A press, move or release of the mouse with Ctrl held marks a row
// (TForm1::onGridPress) and leaves the selection as it was, so no rows
// between are selected with it.
bool marksRow(const QEvent* event) {
  // Views ask for a selection command with no event when the current cell is set from code; those
  // calls are to select as usual, so they count as no mark.
  if (!event) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return static_cast<const QMouseEvent*>(event)->modifiers() & Qt::ControlModifier;
    default:
      return false;
  }
}

// The names of the property grid: column 0 in a view of its own.
class NameColumn : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  // The same test stands in both views because they share one selection model: a Ctrl press let
  // through in either of them would change the selection seen in both.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override {
    return marksRow(event) ? QItemSelectionModel::NoUpdate : QTableView::selectionCommand(index, event);
  }
};

// The property grid. Column 0 is drawn by a view laid over its left edge
// while the grid scrolls sideways: a cell is never scrolled under it, and
// moving to column 0 scrolls no further sideways.
class PropertyGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override {
    return marksRow(event) ? QItemSelectionModel::NoUpdate : QTableWidget::selectionCommand(index, event);
  }

 public:
  // Runs also when code sets the current cell, not just on keys and clicks. The base class knows
  // nothing of the view laid over column 0, so its result is corrected here.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
    QScrollBar* bar = horizontalScrollBar();
    // Column 0 is visible at any scroll position thanks to the overlay, so for it the base call's
    // sideways move is undone and only the vertical one kept.
    const int was = bar->value();
    QTableWidget::scrollTo(index, hint);
    if (!index.isValid()) return;
    if (index.column() == 0) {
      bar->setValue(was);
      return;
    }
    // The overlay covers the viewport from 0 to the width of column 0. With that width 120 and a
    // cell starting at 90, 30 pixels are covered, and moving the bar back by 30 puts the cell at
    // 120. This holds only while the bar counts in pixels, as buildLowerPanel sets it.
    const int hidden = columnWidth(0) - visualRect(index).left();
    if (hidden > 0) bar->setValue(bar->value() - hidden);
  }
};

}  // namespace

// Serves both for the first picture and as the slot for expanding and collapsing, so a group's
// folder follows its state. The group flag has to be on the item before the call; without it the
// item gets the material picture.
void setNodeImage(QTreeWidgetItem* item) {
  const bool group = item->data(0, kGroupRole).toBool();
  item->setIcon(0, QuilletIcon(!group ? kImageMaterial : item->isExpanded() ? kImageOpenGroup : kImageGroup));
}

namespace {

// Gives -1 when the tree has no current node, as with an empty tree.
qint64 focusedId(const QTreeWidget* tree) {
  return tree->currentItem() ? tree->currentItem()->data(0, kIdRole).toLongLong() : -1;
}

}  // namespace

// Takes the pictures from the application's style, so a QApplication has to exist. An index
// outside the cases gives a null icon.
QIcon QuilletIcon(int index) {
  QStyle* s = QApplication::style();
  switch (index) {
    case kImageMaterial:
      return s->standardIcon(QStyle::SP_FileIcon);
    case kImageGroup:
      return s->standardIcon(QStyle::SP_DirClosedIcon);
    case kImageOpenGroup:
      return s->standardIcon(QStyle::SP_DirOpenIcon);
    case kImageReadMode:
      return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case kImageEditMode:
      return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case kImageInherited:
      return s->standardIcon(QStyle::SP_ArrowUp);
    case kImageApplicable:
      return s->standardIcon(QStyle::SP_DialogApplyButton);
    default:
      return {};
  }
}

// The order of the build steps matters. Actions come before the menus, bar and popups that look
// them up; buildTrees makes `splitter2_`, which goes into `splitter1_`; the signals are connected
// when the widgets they name exist. No data is loaded here.
TForm1::TForm1(Form1Logic& logic, automation::IPellundProvider provider, const QString& mainExeFileName,
               QWidget* parent)
    : QMainWindow(parent), logic_(logic), provider_(std::move(provider)), mainExeFileName_(mainExeFileName) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kMainCaption));
  resize(kDesignWidth, kDesignHeight);
  buildActions();
  buildMenus();
  buildToolBar();
  buildTrees();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter1_ = new QSplitter(Qt::Vertical, central);
  splitter1_->setObjectName(QStringLiteral("Splitter1"));
  splitter1_->addWidget(splitter2_);
  splitter1_->addWidget(buildLowerPanel());
  // Keeps a dragged handle from folding the trees or the lower panel away to nothing.
  splitter1_->setChildrenCollapsible(false);
  layout->addWidget(splitter1_, 1);
  layout->addWidget(buildModeStrip());
  setCentralWidget(central);
  buildPopups();
  connectSignals();
  // eventFilter reacts to the resizing of these three, and it touches the names view and the
  // properties title, so both have to exist by now. The names view's own viewport is hooked up in
  // buildFrozenColumn.
  for (QWidget* w : {lvClue_->viewport(), strgProperties_->viewport(), panel5_}) w->installEventFilter(this);
}

TForm1::~TForm1() = default;

// The object name is the key by which the rest of the window finds the action. The window owns it,
// but its shortcut works only after the action has been put on a menu or another widget. An image
// of -1 leaves it without an icon.
QAction* TForm1::makeAction(const QString& name, const QString& text, const QKeySequence& key, int image,
                            bool checkable) {
  auto* a = new QAction(text, this);
  a->setObjectName(name);
  if (!key.isEmpty()) a->setShortcut(key);
  if (image >= 0) a->setIcon(QuilletIcon(image));
  a->setCheckable(checkable);
  return a;
}

// Returns null for an unknown name, and callers use the result at once, so a name has to be
// spelled exactly as in buildActions, odd spellings included.
QAction* TForm1::action(const QString& name) const { return findChild<QAction*>(name); }

// One command often has three actions here, for the menu bar, the toolbar and a popup;
// connectSignals ties them to the same method. Only one of them carries the key, the others at
// most name it in their text: Qt treats a key shared by two enabled actions as ambiguous and
// triggers neither.
void TForm1::buildActions() {
  const auto S = [](const char* t) { return QString::fromUtf8(t); };
  makeAction("mmExit", S("Выход"), QKeySequence(Qt::ALT | Qt::Key_X));
  makeAction("mmInsertClue", S("Выбрать клей для материалов ..."), QKeySequence(Qt::Key_Insert));
  makeAction("mmDelClue", S("Удалить клей для материалов"), QKeySequence(Qt::Key_Delete));
  makeAction("mmClueDelails", S("Подробнее о клее..."), QKeySequence(Qt::Key_F3));
  makeAction("mmParentInfo", S("Информация об источнике назначения ..."));
  makeAction("mmShowVmd", S("Показать клей в справочнике"));
  makeAction("mmUsedClue", S("Показать клеи с учётом применяемости"), {}, -1, true);
  makeAction("mmParentsClue", S("Показать унаследованные клеи"), {}, -1, true);
  makeAction("mmInstPanel", S("Панель инструментов"), {}, -1, true);
  makeAction("mmTypeStr", S("Строка состояния"), {}, -1, true);
  makeAction("mmEditMode", S("Режим редактирования"), {}, -1, true);
  makeAction("mmFullCollapse", S("Свернуть дерево"), QKeySequence(Qt::Key_F5));
  makeAction("N13", S("Содержание"), QKeySequence(Qt::Key_F1));
  makeAction("N14", S("О программе..."));
  makeAction("tbFullCollapse", S("Свернуть дерево (F5)"), {}, kImageGroup);
  makeAction("tbAddClue", S("Выбрать клей для материалов ... (Ins)"), {}, kImageMaterial);
  makeAction("tbDelClue", S("Удалить клей для материалов (Del)"), {}, -1);
  makeAction("tbInfo", S("Подробнее о материале ... (F3)"), {}, -1);
  makeAction("tbShowVmd", S("Показать клей в справочнике"), {}, -1);
  makeAction("tbUse", S("Показать клеи с учётом применяемости"), {}, kImageApplicable, true);
  makeAction("tbParentMat", S("Показать унаследованные клеи"), {}, kImageInherited, true);
  makeAction("nAddClue", S("Выбрать клей для материалов ..."));
  makeAction("nDelClue", S("Удалить клей для материалов"));
  makeAction("nMatDesc", S("Подробнее о клее ..."));
  makeAction("nParentInfo", S("Информация об источнике назначения..."));
  makeAction("nUsedClue", S("Показать клеи с учётом применяемости"));
  makeAction("nParentClue", S("Показать унаследованные клеи"), {}, -1, true);
  makeAction("nFullCollapse", S("Свернуть дерево"));
  makeAction("mmAddProp", S("Добавить свойство ..."));
  makeAction("mmEditProp", S("Редактировать свойство ..."), QKeySequence(Qt::Key_F4));
  makeAction("mmDelProp", S("Удалить свойство"));
  makeAction("mmCopyProp", S("Копировать свойство"), QKeySequence(Qt::CTRL | Qt::Key_C));
  makeAction("mmInsProp", S("Вставить свойство"), QKeySequence(Qt::CTRL | Qt::Key_V));
  makeAction("mmBuffer", S("Буфер обмена ..."), QKeySequence(Qt::SHIFT | Qt::Key_F3));
  makeAction("nAddProp", S("Добавить свойство ..."));
  makeAction("nEditProp", S("Редактировать свойство ..."));
  makeAction("nDeleteProp", S("Удалить свойство"));
  makeAction("tbAddProp", S("Добавить свойство"), {}, -1);
  makeAction("tbEditProp", S("Редактировать свойство"), {}, -1);
  makeAction("tbDelProp", S("Удалить свойство"), {}, -1);
  makeAction("tbCopyProp", S("Копировать свойство (Ctrl+C)"), {}, -1);
  makeAction("tbPasteProp", S("Вставить свойство (Ctrl+V)"), {}, -1);
  makeAction("tbBuffer", S("Буфер обмена ... (Shift+F3)"), {}, -1);
  makeAction("tbClearBuffer", S("Очистить буфер обмена"), {}, -1);
  // These pictures come straight from the style and not through QuilletIcon, so they are put on
  // after the actions have been made and can be found.
  QStyle* s = style();
  action("tbDelClue")->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
  action("tbInfo")->setIcon(s->standardIcon(QStyle::SP_MessageBoxInformation));
  action("tbShowVmd")->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
  action("tbAddProp")->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
  action("tbEditProp")->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
  action("tbDelProp")->setIcon(s->standardIcon(QStyle::SP_DialogDiscardButton));
  action("tbCopyProp")->setIcon(s->standardIcon(QStyle::SP_FileLinkIcon));
  action("tbPasteProp")->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
  action("tbBuffer")->setIcon(s->standardIcon(QStyle::SP_DirIcon));
  action("tbClearBuffer")->setIcon(s->standardIcon(QStyle::SP_DialogResetButton));
}

// Puts the named actions on a menu or bar; an empty name is a separator.
void TForm1::addActions(QWidget* target, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (*n) {
      target->addAction(action(QString::fromLatin1(n)));
      continue;
    }
    // Owned by the menu or bar it stands on, unlike the named actions, which belong to the window.
    auto* separator = new QAction(target);
    separator->setSeparator(true);
    target->addAction(separator);
  }
}

// Placing the actions here is also what makes their keys work, since the menu bar's actions are
// the ones that carry shortcuts.
void TForm1::buildMenus() {
  const auto add = [this](QMenu* m, std::initializer_list<const char*> names) { addActions(m, names); };
  add(menuBar()->addMenu(QStringLiteral("&Файл")), {"mmExit"});
  editorMenu_ = menuBar()->addMenu(QStringLiteral("&Редактор"));
  add(editorMenu_, {"mmInsertClue", "mmDelClue", "", "mmClueDelails", "mmParentInfo", "mmShowVmd", "",
                    "mmAddProp", "mmEditProp", "mmDelProp", "", "mmCopyProp", "mmInsProp", "mmBuffer"});
  add(menuBar()->addMenu(QStringLiteral("&Вид")),
      {"mmUsedClue", "mmParentsClue", "", "mmInstPanel", "mmTypeStr"});
  add(menuBar()->addMenu(QStringLiteral("&Сервис")), {"mmEditMode", "mmFullCollapse"});
  add(menuBar()->addMenu(QStringLiteral("&?")), {"N13", "", "N14"});
}

void TForm1::buildToolBar() {
  auto* bar = addToolBar(QStringLiteral("ToolBar1"));
  // connectSignals looks the bar up by this name when mmInstPanel shows or hides it.
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setMovable(false);
  addActions(bar, {"tbFullCollapse", "", "tbAddClue", "tbDelClue", "tbInfo", "tbShowVmd", "", "tbUse",
                   "tbParentMat", "", "tbAddProp", "tbEditProp", "tbDelProp", "", "tbCopyProp", "tbPasteProp",
                   "tbBuffer", "tbClearBuffer"});
}

// The two trees are built alike but keep separate items, so each has its own current node and
// expansion; Start fills them from the same rows.
void TForm1::buildTrees() {
  splitter2_ = new QSplitter(Qt::Horizontal, this);
  splitter2_->setObjectName(QStringLiteral("Splitter2"));
  splitter2_->setHandleWidth(3);
  const auto make = [this](const char* name, const char* column, const char* panel) {
    auto* holder = new QWidget(splitter2_);
    holder->setObjectName(QString::fromLatin1(panel));
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    auto* t = new QTreeWidget(holder);
    t->setObjectName(QString::fromLatin1(name));
    t->setHeaderLabels({QString::fromUtf8(column)});
    // With this policy the tree emits a signal in place of a menu of its own, and connectSignals
    // answers it with `pmTree_`.
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(t);
    splitter2_->addWidget(holder);
    return t;
  };
  dxDBTreeList1_ = make("dxDBTreeList1", "Первый склеиваемый материал", "Panel2");
  dxDBTreeList2_ = make("dxDBTreeList2", "Второй склеиваемый материал", "Panel3");
}

// Stacks a strip with two titles over the glue list and the property grid. The strip has no
// layout, because the second title has to follow the splitter's handle; eventFilter moves it.
QWidget* TForm1::buildLowerPanel() {
  panel1_ = new QWidget(this);
  panel1_->setObjectName(QStringLiteral("Panel1"));
  auto* l = new QVBoxLayout(panel1_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* panel7 = new QWidget(panel1_);
  panel7->setObjectName(QStringLiteral("Panel7"));
  auto* clues = new QLabel(QStringLiteral("Клеи"), panel7);
  propertiesLabel_ = new QLabel(QStringLiteral("Свойства клеевого соединения"), panel7);
  // Without a layout the strip asks for no height of its own. A label 16 high gives 20, and placed
  // 2 from the top it has 2 pixels free above and below.
  panel7->setMinimumHeight(clues->sizeHint().height() + 4);
  l->addWidget(panel7);
  splitter3_ = new QSplitter(Qt::Horizontal, panel1_);
  splitter3_->setObjectName(QStringLiteral("Splitter3"));
  splitter3_->setHandleWidth(3);
  panel5_ = new QWidget(splitter3_);
  panel5_->setObjectName(QStringLiteral("Panel5"));
  auto* l5 = new QVBoxLayout(panel5_);
  l5->setContentsMargins(0, 0, 0, 0);
  lvClue_ = new QTreeWidget(panel5_);
  lvClue_->setObjectName(QStringLiteral("lvClue"));
  lvClue_->setHeaderLabels({QStringLiteral("Клеи")});
  lvClue_->setHeaderHidden(true);
  lvClue_->setRootIsDecorated(false);
  // Wide enough for the two pictures side by side that itemIcon may draw; a narrower size would
  // shrink them.
  lvClue_->setIconSize(QSize(32, 16));
  lvClue_->setContextMenuPolicy(Qt::CustomContextMenu);
  l5->addWidget(lvClue_);
  auto* panel6 = new QWidget(splitter3_);
  panel6->setObjectName(QStringLiteral("Panel6"));
  auto* l6 = new QVBoxLayout(panel6);
  l6->setContentsMargins(0, 0, 0, 0);
  // Seven columns to match a GridRow, of which the user sees the first four. The hidden three
  // still hold the row's text, so a cell exists for each field. One row is there from the start,
  // as get_properties also keeps at least one.
  strgProperties_ = new PropertyGrid(1, 7, panel6);
  strgProperties_->setObjectName(QStringLiteral("strgProperties"));
  strgProperties_->setHorizontalHeaderLabels({QStringLiteral("Наименование"),
                                              QStringLiteral("Значение"),
                                              QStringLiteral("Ед. измерения"),
                                              QStringLiteral("Контекст"),
                                              {},
                                              {},
                                              {}});
  for (int c = 4; c < 7; ++c) strgProperties_->setColumnHidden(c, true);
  strgProperties_->verticalHeader()->hide();
  strgProperties_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  strgProperties_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Keeps the selection one block of rows, which copyProperties relies on when it takes everything
  // from the top to the bottom row.
  strgProperties_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  strgProperties_->verticalHeader()->setDefaultSectionSize(20);
  strgProperties_->setContextMenuPolicy(Qt::CustomContextMenu);
  // PropertyGrid::scrollTo adds pixel distances to the bar's value, which would be column counts
  // in the other mode.
  strgProperties_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  strgProperties_->setItemDelegate(new MarkedCells(strgProperties_));
  l6->addWidget(strgProperties_);
  // Comes after the grid's settings because the names view takes over its delegate, row height and
  // scroll mode as they are at this moment.
  buildFrozenColumn();
  l->addWidget(splitter3_, 1);
  clues->move(4, 2);
  return panel1_;
}

// Column 0 of the grid in a view of its own over the grid's left edge, on
// the grid's rows and selection, so it stays while the grid scrolls
// sideways.
void TForm1::buildFrozenColumn() {
  frozen_ = new NameColumn(strgProperties_);
  frozen_->setObjectName(QStringLiteral("strgPropertiesNames"));
  // The model goes in before the selection model: setModel gives the view a selection model of its
  // own, and a shared one is accepted only if it belongs to the same model.
  frozen_->setModel(strgProperties_->model());
  frozen_->setSelectionModel(strgProperties_->selectionModel());
  // The same delegate draws the marks in both views, so a marked row looks unbroken across the
  // overlay's edge.
  frozen_->setItemDelegate(strgProperties_->itemDelegate());
  // Clicks on it give the grid the focus (eventFilter).
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->setFrameShape(QFrame::NoFrame);
  frozen_->verticalHeader()->hide();
  // Equal row heights keep each name level with its values; with a different default the two
  // halves would drift apart down the grid.
  frozen_->verticalHeader()->setDefaultSectionSize(strgProperties_->verticalHeader()->defaultSectionSize());
  // Hidden bars still hold a scroll position, and the vertical one is tied to the grid's bar
  // below.
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollMode(strgProperties_->verticalScrollMode());
  frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
  frozen_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  frozen_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The view shares the full model, so everything but the names has to be hidden here too.
  for (int c = 1; c < 7; ++c) frozen_->setColumnHidden(c, true);
  // Both are children of the grid; the viewport has to lie beneath, or the grid's own column 0
  // would cover the names as it scrolls.
  strgProperties_->viewport()->stackUnder(frozen_);
  // The width of column 0 is tied both ways, since the user may drag either header and
  // FitPropertyColumns sets the grid's. The exchange ends by itself: a header sends no signal when
  // the size it is given is the one it has.
  connect(strgProperties_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int c, int, int size) {
            if (c != 0) return;
            frozen_->setColumnWidth(0, size);
            placeFrozenColumn();
          });
  connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
    if (c == 0) strgProperties_->setColumnWidth(0, size);
  });
  connect(strgProperties_->verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int r, int, int size) { frozen_->setRowHeight(r, size); });
  // Tied in both directions so the wheel over the names moves the grid as well. It doesn't go
  // round in circles, because a slider signals only a changed value.
  connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, strgProperties_->verticalScrollBar(),
          &QAbstractSlider::setValue);
  connect(strgProperties_->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
          &QAbstractSlider::setValue);
  // Presses on the names have to reach eventFilter, which gives the grid the focus and sets or
  // clears the marks.
  frozen_->viewport()->installEventFilter(this);
  placeFrozenColumn();
}

// Starts inside the grid's frame and covers its header and rows but not the horizontal scroll bar:
// a header of 24 over a viewport of 200 gives a height of 224. Has to be called again whenever the
// grid's size or the width of column 0 changes.
void TForm1::placeFrozenColumn() {
  const int frame = strgProperties_->frameWidth();
  frozen_->setGeometry(frame, frame, strgProperties_->columnWidth(0),
                       strgProperties_->horizontalHeader()->height() + strgProperties_->viewport()->height());
}

// The button is left without text and picture here; setMode gives it both, so the strip is
// complete only after Start.
QWidget* TForm1::buildModeStrip() {
  panel4_ = new QWidget(this);
  panel4_->setObjectName(QStringLiteral("Panel4"));
  auto* l = new QHBoxLayout(panel4_);
  l->setContentsMargins(4, 2, 4, 2);
  l->addWidget(new QLabel(QStringLiteral("Режим"), panel4_));
  mxSBType_ = new QToolButton(panel4_);
  mxSBType_->setObjectName(QStringLiteral("mxSBType"));
  mxSBType_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  mxSBType_->setAutoRaise(true);
  mxSBType_->setMinimumWidth(140);
  l->addWidget(mxSBType_);
  l->addStretch(1);
  return panel4_;
}

// The popups are filled once and reused. Which of their entries show is settled each time before
// opening, by onListPopup for the glues and onPropertyPopup for the properties.
void TForm1::buildPopups() {
  pmClue_ = new QMenu(this);
  pmClue_->setObjectName(QStringLiteral("pmClue"));
  addActions(pmClue_,
             {"nAddClue", "nDelClue", "", "nMatDesc", "nParentInfo", "", "nUsedClue", "nParentClue"});
  pmTree_ = new QMenu(this);
  pmTree_->setObjectName(QStringLiteral("pmTree"));
  pmTree_->addAction(action(QStringLiteral("nFullCollapse")));
  pmProp_ = new QMenu(this);
  pmProp_->setObjectName(QStringLiteral("pmProp"));
  addActions(pmProp_, {"nAddProp", "nEditProp", "nDeleteProp"});
}

void TForm1::connectSignals() {
  // Wraps the slot in guarded, so an exception thrown by a command becomes a message and does not
  // pass through Qt's event loop. The slot is copied into the connection, because this lambda's
  // argument is gone by the time the action is triggered.
  const auto on = [this](const char* name, auto slot) {
    connect(action(QString::fromLatin1(name)), &QAction::triggered, this,
            [this, slot] { guarded([&] { slot(); }); });
  };
  on("mmExit", [this] { close(); });
  for (const char* n : {"mmInsertClue", "tbAddClue", "nAddClue"}) on(n, [this] { addGlue(); });
  for (const char* n : {"mmDelClue", "nDelClue"}) on(n, [this] { deleteGlue(); });
  // With the grid focused the button deletes the property.
  on("tbDelClue", [this] { place_ == Place::Grid ? deleteProperty() : deleteGlue(); });
  for (const char* n : {"mmAddProp", "tbAddProp", "nAddProp"}) on(n, [this] { addProperty(); });
  for (const char* n : {"mmEditProp", "tbEditProp", "nEditProp"}) on(n, [this] { editProperty(); });
  for (const char* n : {"mmDelProp", "tbDelProp", "nDeleteProp"}) on(n, [this] { deleteProperty(); });
  for (const char* n : {"mmCopyProp", "tbCopyProp"}) on(n, [this] { copyProperties(); });
  for (const char* n : {"mmInsProp", "tbPasteProp"}) on(n, [this] { pasteProperties(); });
  for (const char* n : {"mmBuffer", "tbBuffer"}) on(n, [this] { showBuffer(); });
  on("tbClearBuffer", [this] { clearBuffer(); });
  for (const char* n : {"mmClueDelails", "tbInfo", "nMatDesc"}) on(n, [this] { showDetails(); });
  for (const char* n : {"mmParentInfo", "nParentInfo"}) on(n, [this] { showSource(); });
  for (const char* n : {"mmShowVmd", "tbShowVmd"}) on(n, [this] { showInCatalogue(); });
  // The new value is the opposite of what the logic holds, not the check of the action that was
  // used: several actions share the command and one of them has no check. setFilter and
  // setInherited then bring the checks into line.
  for (const char* n : {"mmUsedClue", "tbUse", "nUsedClue"})
    on(n, [this] { setFilter(!logic_.applicabilityFilter()); });
  for (const char* n : {"mmParentsClue", "tbParentMat", "nParentClue"})
    on(n, [this] { setInherited(!logic_.inheritedGlues()); });
  for (const char* n : {"mmFullCollapse", "tbFullCollapse", "nFullCollapse"})
    on(n, [this] { collapseFocusedTree(); });
  // Qt flips a checkable action before it sends `triggered`, so isChecked already gives the state
  // the user wants.
  on("mmEditMode", [this] { setMode(action(QStringLiteral("mmEditMode"))->isChecked()); });
  on("mmInstPanel", [this] {
    findChild<QToolBar*>(QStringLiteral("ToolBar1"))
        ->setVisible(action(QStringLiteral("mmInstPanel"))->isChecked());
  });
  on("mmTypeStr", [this] { panel4_->setVisible(action(QStringLiteral("mmTypeStr"))->isChecked()); });
  on("N13", [this] { openHelp(); });
  on("N14", [this] { showAbout(); });
  connect(mxSBType_, &QToolButton::clicked, this,
          [this] { guarded([this] { setMode(!logic_.editMode()); }); });
  // A change in either tree leads to the same method, which reads both; during Start it returns at
  // once because `refreshing_` is set.
  for (QTreeWidget* t : {dxDBTreeList1_, dxDBTreeList2_}) {
    connect(t, &QTreeWidget::currentItemChanged, this, [this] { guarded([this] { onPairChanged(); }); });
    connect(t, &QTreeWidget::itemExpanded, this, &setNodeImage);
    connect(t, &QTreeWidget::itemCollapsed, this, &setNodeImage);
    connect(t, &QWidget::customContextMenuRequested, this,
            [this, t](const QPoint& at) { pmTree_->popup(t->viewport()->mapToGlobal(at)); });
  }
  connect(lvClue_, &QTreeWidget::currentItemChanged, this, [this] {
    // showList clears and refills the list with signals coming in between; passing those on would
    // overwrite the selection it is about to restore. It does the steps below itself when it is
    // done.
    if (refreshing_) return;
    // The row number serves as the index into the logic's items, since showList adds them in that
    // order and the list isn't sorted. No current item becomes an empty selection.
    const int row = lvClue_->currentItem() ? lvClue_->indexOfTopLevelItem(lvClue_->currentItem()) : -1;
    logic_.select(row >= 0 ? std::optional<int>(row) : std::nullopt);
    updateCommands();
    guarded([this] { refillProperties(); });
  });
  // A click on the row that is already current changes no current item, so this is what reloads
  // its properties.
  connect(lvClue_, &QTreeWidget::itemClicked, this, [this] { guarded([this] { refillProperties(); }); });
  // The position arrives in the coordinates of the viewport that was clicked, so each view maps it
  // through its own.
  for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{strgProperties_, frozen_})
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
      onPropertyPopup();
      pmProp_->popup(view->viewport()->mapToGlobal(at));
    });
  connect(lvClue_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    onListPopup();
    pmClue_->popup(lvClue_->viewport()->mapToGlobal(at));
  });
  // Watches the focus of the whole application, which is why onFocusChanged first sorts out
  // widgets of other windows.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                        [this](QWidget*, QWidget* now) { onFocusChanged(now); });
}

void TForm1::onFocusChanged(QWidget* now) {
  // The menu bar takes the focus while its menus are worked by keys; a
  // popup, a dialog or another window borrows it: none of them moves the
  // user's place.
  if (!now || now->window() != this || qobject_cast<QMenuBar*>(now) || qobject_cast<QMenu*>(now)) return;
  const Place was = place_;
  // The names view never takes the focus, so the grid's place stands for both halves of it.
  place_ = now == lvClue_ ? Place::List : now == strgProperties_ ? Place::Grid : Place::Elsewhere;
  // Leaving the grid closes its buttons until it or the list is used again.
  if (was == Place::Grid && place_ != Place::Grid) setPropertyButtons({});
  updateCommands();
}

// Runs the command at once, so callers may capture their locals by reference. Only std::exception
// and its descendants are caught; what the command had done before it threw stays done.
void TForm1::guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    errorBox(veltrano::UserMessage(e));
  }
}

// Replaces the tree's contents and returns its items by id. The tree owns them, so the pointers
// hold only until it is next cleared or filled.
QHash<qint64, QTreeWidgetItem*> FillMaterialTree(QTreeWidget* tree, const std::vector<TreeRow>& rows) {
  tree->clear();
  QHash<qint64, QTreeWidgetItem*> items;
  for (const TreeRow& r : rows) {
    auto* item = new QTreeWidgetItem({r.name});
    item->setData(0, kIdRole, r.id);
    item->setData(0, kGroupRole, r.isGroup);
    items.insert(r.id, item);
  }
  // A second pass, so a row may come before its parent. With id 5 part of 2 listed ahead of id 2,
  // both items exist by now and 5 is hung under 2. A row whose parent isn't among the rows goes to
  // the top level.
  for (const TreeRow& r : rows) {
    QTreeWidgetItem* parent = items.value(r.partOf);
    parent ? parent->addChild(items[r.id]) : tree->addTopLevelItem(items[r.id]);
  }
  tree->setSortingEnabled(true);
  tree->sortByColumn(0, Qt::AscendingOrder);
  // Done when the flags and places of the items are final; from then on the expand and collapse
  // signals keep the pictures right.
  for (QTreeWidgetItem* item : std::as_const(items)) setNodeImage(item);
  return items;
}

void TForm1::fillTree(QTreeWidget* tree) {
  FillMaterialTree(tree, logic_.treeRows());
  tree->collapseAll();
}

void TForm1::Start() {
  // Held until both trees have a current node. Otherwise the first setCurrentItem would set a pair
  // in which the second tree still counts as -1.
  refreshing_ = true;
  logic_.loadTrees();
  fillTree(dxDBTreeList1_);
  fillTree(dxDBTreeList2_);
  // Setting a check from code sends `toggled` but not `triggered`, so none of the commands behind
  // these actions runs here.
  for (const char* n : {"mmParentsClue", "nParentClue", "tbParentMat", "mmTypeStr", "mmInstPanel"})
    action(QString::fromLatin1(n))->setChecked(true);
  for (QTreeWidget* t : {dxDBTreeList1_, dxDBTreeList2_})
    if (t->topLevelItemCount() > 0) t->setCurrentItem(t->topLevelItem(0));
  refreshing_ = false;
  // Sets the mode's text, picture and check along with the list; the pair is still to come, and
  // onPairChanged sets it and shows the list anew.
  setMode(false);
  onPairChanged();
  // A saved size that can't be read is reported and the window stays as large as it was; the
  // editor remains usable.
  try {
    const WindowSize size = ReadWindowSize();
    uikit::ResizeWithinScreen(this, QSize(size.width, size.height));
  } catch (const std::exception& e) {
    errorBox(veltrano::UserMessage(e));
  }
}

// Hands over both ids at once, with -1 for a tree that has no current node, and rebuilds the list
// even if only one side changed.
void TForm1::onPairChanged() {
  if (refreshing_) return;
  logic_.setPair(focusedId(dxDBTreeList1_), focusedId(dxDBTreeList2_));
  showList();
}

// Rebuilds the list from the logic's items and is the common end of changes to the pair, the mode,
// the filters and the glues themselves.
void TForm1::showList() {
  refreshing_ = true;
  lvClue_->clear();
  for (const GlueItem& i : logic_.items()) {
    auto* item = new QTreeWidgetItem(lvClue_, {i.caption});
    item->setData(0, kIdRole, i.glue);
    item->setData(0, kAssemblyRole, i.assembly);
    item->setIcon(0, itemIcon(i));
  }
  // The list was cleared, so the row the logic regards as selected has to be made current again.
  // This happens under `refreshing_`, so it isn't reported back as a choice by the user.
  if (logic_.selected()) lvClue_->setCurrentItem(lvClue_->topLevelItem(*logic_.selected()));
  refreshing_ = false;
  // Moving the focus makes the list the user's place through onFocusChanged, which affects the
  // commands set next. A window not yet shown is left alone.
  if (!logic_.items().empty() && isVisible()) lvClue_->setFocus();
  updateCommands();
  // The selection handler was silenced, so the properties are refilled by hand. Guarded on its
  // own, so a failure here leaves the new list standing.
  guarded([this] { refillProperties(); });
}

// Has to run after a change of place, selection, mode or buffer, as the rules depend on all four.
// Menu, toolbar and popup get separate flags for some commands. The toolbar's property buttons are
// not set here but in setPropertyButtons, because they also go off when the focus leaves the grid.
void TForm1::updateCommands() {
  const GlueCommands c = logic_.commands(place_ == Place::List, place_ == Place::Grid);
  const auto set = [this](std::initializer_list<const char*> names, bool on) {
    for (const char* n : names) action(QString::fromLatin1(n))->setEnabled(on);
  };
  set({"tbAddClue", "mmInsertClue", "nAddClue"}, c.add);
  set({"tbDelClue"}, c.deleteButton);
  set({"mmDelClue", "nDelClue"}, c.deleteItem);
  set({"mmClueDelails", "nMatDesc"}, c.details);
  set({"tbInfo"}, c.detailsButton);
  set({"mmParentInfo"}, c.sourceMenu);
  set({"nParentInfo"}, c.source);
  set({"tbShowVmd"}, c.showButton);
  set({"mmShowVmd"}, c.showMenu);
  // In the popup, entries that don't apply are hidden as well as disabled, while the menu bar and
  // toolbar keep theirs in place.
  for (const char* n : {"nMatDesc", "nParentInfo"}) action(QString::fromLatin1(n))->setVisible(c.details);
  action(QStringLiteral("nUsedClue"))->setVisible(c.usedCluePopup);
  action(QStringLiteral("nAddClue"))->setVisible(logic_.editMode());
  action(QStringLiteral("nDelClue"))->setVisible(c.deleteItem);
  // For the property menu the list and the grid count alike, so F4 and Ctrl+C work from the glue
  // list too.
  const PropertyMenu m = PropertyMenuFor(logic_.editMode(), place_ != Place::Elsewhere,
                                         logic_.items().empty(), propertyCount(), logic_.buffer().size());
  const std::pair<const char*, bool> items[] = {{"mmAddProp", m.add},   {"mmEditProp", m.edit},
                                                {"mmDelProp", m.del},   {"mmCopyProp", m.copy},
                                                {"mmInsProp", m.paste}, {"mmBuffer", m.buffer}};
  for (auto [name, on] : items) action(QString::fromLatin1(name))->setEnabled(on);
}

void TForm1::get_properties(qint64 assembly) {
  // Read before the rows are dropped, since shrinking the grid may move the current cell. With row
  // 2 current, five new rows keep row 2, while two new rows send it back to row 0.
  const int current = strgProperties_->currentRow();
  strgProperties_->clearContents();
  // The old rows go before the new ones are loaded, so a load that throws leaves one blank row and
  // not the properties of another joint.
  strgProperties_->setRowCount(1);
  const std::vector<GridRow>& rows = logic_.loadProperties(assembly);
  // With no properties one blank row remains. The grid's row count is therefore no measure of the
  // properties, and row numbers are checked against propertyCount().
  strgProperties_->setRowCount(std::max<int>(1, int(rows.size())));
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(rows[r][c]);
      // New cells start unmarked, so reloading the grid drops the user's marks.
      item->setData(kMarkRole, 0);
      strgProperties_->setItem(r, c, item);
    }
  // The row worked on stays current, so F4 and Ctrl+C find one also from
  // the glue list.
  if (!rows.empty())
    strgProperties_->setCurrentCell(current >= 0 && current < int(rows.size()) ? current : 0, 0);
  // The widths depend on the cell texts, so the fit has to follow the filling.
  FitPropertyColumns(strgProperties_, true);
  setPropertyButtons(PropertyButtonsFor(logic_.editMode(), propertyCount(), logic_.buffer().size()));
  updateCommands();
}

void TForm1::setPropertyButtons(const PropertyButtons& b) {
  const std::pair<const char*, bool> buttons[] = {
      {"tbAddProp", b.add},     {"tbCopyProp", b.copy}, {"tbEditProp", b.edit},          {"tbDelProp", b.del},
      {"tbPasteProp", b.paste}, {"tbBuffer", b.buffer}, {"tbClearBuffer", b.clearBuffer}};
  for (auto [name, on] : buttons) action(QString::fromLatin1(name))->setEnabled(on);
}

// Ctrl with a press marks the row for copying; a press without it clears
// every mark.
void TForm1::onGridPress(QMouseEvent* event) {
  // Only the height of the press counts, so one on the names view finds the same row as one on the
  // grid. Below the last row rowAt gives -1.
  const int row = strgProperties_->rowAt(event->position().toPoint().y());
  if (event->modifiers() & Qt::ControlModifier) {
    // Marks add up, and a second Ctrl press on a marked row leaves it marked. The blank row of an
    // empty grid can't be marked.
    if (row >= 0 && row < propertyCount()) markRow(row, true);
  } else {
    for (int r = 0; r < propertyCount(); ++r) markRow(r, false);
  }
  strgProperties_->viewport()->update();
  // Brings back the toolbar buttons that onFocusChanged turned off when the focus left the grid.
  if (logic_.editMode())
    setPropertyButtons(PropertyButtonsFor(true, propertyCount(), logic_.buffer().size()));
}

// The mark goes on all the cells of the row, because the delegate looks at each cell by itself;
// copyProperties reads it from column 0 alone. Cells without an item, as in the blank row, are
// passed over.
void TForm1::markRow(int row, bool on) {
  for (int c = 0; c < 7; ++c) {
    QTableWidgetItem* item = strgProperties_->item(row, c);
    if (!item) continue;
    item->setData(kMarkRole, on ? 1 : 0);
  }
}

// Has to run before the popup opens, so the menu is laid out with just the entries that apply.
void TForm1::onPropertyPopup() {
  const PropertyPopup p = PropertyPopupFor(logic_.editMode(), logic_.items().empty(), propertyCount());
  action(QStringLiteral("nAddProp"))->setVisible(p.add);
  action(QStringLiteral("nEditProp"))->setVisible(p.edit);
  action(QStringLiteral("nDeleteProp"))->setVisible(p.del);
}

// Does nothing outside the edit mode or without an assembly, whose id has to be above 0. The
// editor is a local object, so the window it is passed to has to be done with it when the call
// returns.
void TForm1::addProperty() {
  const qint64 assembly = logic_.selectedAssembly();
  if (!logic_.editMode() || assembly <= 0) return;
  ValueEditorLogic editor(logic_.store(), logic_.units());
  editor.openNew();
  uikit::windowOpener().call(kShowChooseProp, editor, assembly, this);
  // The grid is read again however the window was closed, so it shows what the store holds.
  refillProperties();
}

namespace {

// A window left partly filled by a failed opening still shows; the failure
// is said first.
void openEditor(ValueEditorLogic& editor, EditorCase editorCase, const GridRow& row) {
  try {
    // The ids are kept as text in the grid row; text that isn't a number gives 0.
    editor.open(editorCase, row[kColProperty].toLongLong(), row[kColPropDef].toLongLong());
  } catch (const std::exception& e) {
    errorBox(veltrano::UserMessage(e));
  }
}

}  // namespace

// Works on the current row, whatever else is selected or marked. The check against propertyCount()
// rules out the blank row of an empty grid.
void TForm1::editProperty() {
  const int row = strgProperties_->currentRow();
  const qint64 assembly = logic_.selectedAssembly();
  if (!logic_.editMode() || row < 0 || row >= propertyCount()) return;
  ValueEditorLogic editor(logic_.store(), logic_.units());
  openEditor(editor, EditorCase::Change, logic_.properties()[row]);
  uikit::windowOpener().call(kShowChooseProp, editor, assembly, this);
  refillProperties();
}

// Opens a copied property for viewing, with 0 in place of an assembly since it belongs to none
// here. The row is not checked and has to lie within the buffer.
void TForm1::viewBufferRow(int row) {
  ValueEditorLogic editor(logic_.store(), logic_.units());
  openEditor(editor, EditorCase::View, logic_.buffer().rows()[row]);
  uikit::windowOpener().call(kShowChooseProp, editor, 0, this);
}

// Deletes the property of the current row only, even when several rows are selected or marked, and
// then reads the grid again.
void TForm1::deleteProperty() {
  const int row = strgProperties_->currentRow();
  if (!logic_.editMode() || row < 0 || row >= propertyCount()) return;
  logic_.store().deleteJointProperty(logic_.properties()[row][kColProperty].toLongLong());
  refillProperties();
}

// Gathers the selected block, or the current row if nothing is selected, and adds the marked rows
// after it in grid order. With rows 1 and 2 selected and row 4 marked, the buffer is given 1, 2
// and 4.
void TForm1::copyProperties() {
  if (!logic_.editMode() || propertyCount() == 0) return;
  std::vector<GridRow> rows;
  const QList<QTableWidgetSelectionRange> ranges = strgProperties_->selectedRanges();
  if (!ranges.isEmpty()) {
    // The ranges are joined into one span from the highest to the lowest row, so a selection
    // reported in pieces still copies as one block in order.
    int top = ranges.first().topRow(), bottom = ranges.first().bottomRow();
    for (const auto& r : ranges) {
      top = std::min(top, r.topRow());
      bottom = std::max(bottom, r.bottomRow());
    }
    // Stops at propertyCount(), because the blank row can be selected but has no property behind
    // it.
    for (int r = top; r <= bottom && r < propertyCount(); ++r) rows.push_back(logic_.properties()[r]);
  } else if (strgProperties_->currentRow() >= 0 && strgProperties_->currentRow() < propertyCount()) {
    rows.push_back(logic_.properties()[strgProperties_->currentRow()]);
  }
  for (int r = 0; r < propertyCount(); ++r)
    if (strgProperties_->item(r, 0) && strgProperties_->item(r, 0)->data(kMarkRole).toInt() == 1)
      rows.push_back(logic_.properties()[r]);
  logic_.buffer().copy(rows);
  setPropertyButtons(PropertyButtonsFor(true, propertyCount(), logic_.buffer().size()));
  updateCommands();
}

void TForm1::pasteProperties() {
  const qint64 assembly = logic_.selectedAssembly();
  if (!logic_.editMode() || assembly <= 0 || logic_.buffer().size() == 0) return;
  const QStringList skipped =
      PasteBuffer(logic_.store(), assembly, logic_.buffer().rows(), logic_.properties());
  // Refilled before the message, so the grid behind the box already shows what was pasted when the
  // user reads what was left out.
  refillProperties();
  if (!skipped.isEmpty())
    uikit::uiService().messageBox(
        title(), QStringLiteral("Не вставлены свойства, удалённые из каталога: %1.").arg(skipped.join(", ")),
        uikit::BoxOk | uikit::BoxIconWarning);
}

void TForm1::showBuffer() {
  if (logic_.buffer().size() == 0) return;
  // The callback is guarded separately, so a row that fails to open gives a message and the
  // exception doesn't travel up through the buffer window. The buttons are set afresh afterwards,
  // as the buffer's size may have changed there.
  uikit::windowOpener().call(
      kShowBuffer, logic_.buffer(), [this](int row) { guarded([&] { viewBufferRow(row); }); }, this);
  setPropertyButtons(PropertyButtonsFor(logic_.editMode(), propertyCount(), logic_.buffer().size()));
  updateCommands();
}

void TForm1::clearBuffer() {
  logic_.buffer().clear();
  setPropertyButtons(PropertyButtonsFor(logic_.editMode(), propertyCount(), 0));
  updateCommands();
}

void TForm1::onListPopup() {
  // Gives the popup's commands a glue to act on when none is current: with three glues the one at
  // index 2 is taken. Setting it raises the selection signal, so the logic knows of it before the
  // commands are set.
  if (!lvClue_->currentItem() && lvClue_->topLevelItemCount() > 0)
    lvClue_->setCurrentItem(lvClue_->topLevelItem(lvClue_->topLevelItemCount() - 1));
  updateCommands();
}

// The menu item and the button in the mode strip both end here, and so does Start, which keeps
// text, picture, check and logic in step. The list is rebuilt because it also sets the commands
// anew.
void TForm1::setMode(bool edit) {
  logic_.setEditMode(edit);
  mxSBType_->setText(logic_.modeText());
  mxSBType_->setIcon(QuilletIcon(logic_.modeImage()));
  action(QStringLiteral("mmEditMode"))->setChecked(edit);
  showList();
}

void TForm1::setFilter(bool on) {
  logic_.setApplicabilityFilter(on);
  // nUsedClue is left out because it was made without a check; updateCommands shows or hides it
  // instead.
  for (const char* n : {"tbUse", "mmUsedClue"}) action(QString::fromLatin1(n))->setChecked(on);
  showList();
}

void TForm1::setInherited(bool on) {
  logic_.setInheritedGlues(on);
  for (const char* n : {"tbParentMat", "mmParentsClue", "nParentClue"})
    action(QString::fromLatin1(n))->setChecked(on);
  showList();
}

// Acts only on the tree that has the focus, and does nothing when the focus is elsewhere, as in
// the glue list.
void TForm1::collapseFocusedTree() {
  for (QTreeWidget* t : {dxDBTreeList1_, dxDBTreeList2_})
    if (t->hasFocus()) {
      t->collapseAll();
      return;
    }
}

void TForm1::addGlue() {
  if (!logic_.editMode()) return;
  // The window works on the same logic and calls back to have the list rebuilt, so new glues can
  // appear behind it.
  uikit::windowOpener().call(
      kShowAddClue, logic_, [this] { showList(); }, this);
}

void TForm1::deleteGlue() {
  if (!logic_.editMode()) return;
  // When nothing was removed the list keeps its rows, its focus and its loaded properties.
  if (logic_.removeSelected()) showList();
}

void TForm1::showDetails() {
  if (const std::optional<qint64> glue = logic_.detailsGlue())
    uikit::windowOpener().call(kShowGlueInfo, logic_.store(), *glue, this);
}

void TForm1::showSource() {
  // Away from the glue list the window still opens, but with no members, even if a glue is
  // selected.
  const QStringList members = place_ == Place::List ? logic_.sourceOfSelected() : QStringList();
  uikit::windowOpener().call(kShowAssignmentSource, members, this);
}

void TForm1::showInCatalogue() {
  QString reference = logic_.referenceOfSelected();
  // Without a reference, or once the provider has been released on closing, the command ends
  // silently.
  if (reference.isEmpty() || provider_.isNull()) return;
  provider_.SelectObject(false, reference, int(winId()));
}

void TForm1::openHelp() {
  const QString page = Form1Logic::HelpPage(mainExeFileName_);
  if (!QFile::exists(page)) {
    uikit::uiService().messageBox(title(), QStringLiteral("Файл справки \"%1\" не найден.").arg(page),
                                  uikit::BoxOk | uikit::BoxIconWarning);
    return;
  }
  // fromLocalFile escapes characters such as # in the path, which would otherwise be read as the
  // start of a fragment.
  uikit::uiService().openUrl(QUrl::fromLocalFile(page));
}

void TForm1::showAbout() { uikit::windowOpener().call(kShowAboutProg, this); }

void TForm1::closeEvent(QCloseEvent* event) {
  // Releasing the provider lets a Materials started for us end.
  provider_ = automation::IPellundProvider();
  // A size that can't be saved is reported, but the window closes all the same.
  try {
    WriteWindowSize({width(), height()});
  } catch (const std::exception& e) {
    errorBox(veltrano::UserMessage(e));
  }
  QMainWindow::closeEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The splitters learn their new size in the layout pass that follows.
  QMetaObject::invokeMethod(
      this, [this] { applyLayout(); }, Qt::QueuedConnection);
}

// Puts both handles back to their set shares after each resize, wherever they had been dragged. A
// width of 801 splits into 400 and 401. The lower panel gets a third of the whole window's height:
// with a window of 690 and a splitter of 600 that is 230, leaving 370 for the trees.
void TForm1::applyLayout() {
  const int w = splitter2_->width();
  splitter2_->setSizes({w / 2, w - w / 2});
  const int h = splitter1_->height();
  splitter1_->setSizes({h - height() / 3, height() / 3});
}

// Sizes the first four columns to the viewport, for this grid or for one with the buffer's layout;
// the flag picks the rule that shares out the room. The grid needs at least four columns.
void FitPropertyColumns(QTableWidget* grid, bool keepsNames) {
  // Qt declares sizeHintForColumn protected in QTableView but public in this base class, so the
  // call goes through the base.
  const QAbstractItemView* view = grid;
  std::array<int, 4> wanted{}, titles{};
  for (int c = 0; c < 4; ++c) {
    titles[c] = grid->horizontalHeader()->sectionSizeHint(c);
    // No column asks for less than its title needs: contents of 50 under a title of 80 count as
    // 80.
    wanted[c] = std::max(view->sizeHintForColumn(c), titles[c]);
  }
  const int room = grid->viewport()->width();
  const std::array<int, 4> widths =
      keepsNames ? GridColumnWidths(room, wanted) : BufferColumnWidths(room, wanted, titles);
  for (int c = 0; c < 4; ++c) grid->setColumnWidth(c, widths[c]);
}

// The list's column, the grid's columns and the grid's title follow their
// panels' widths.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const bool onGrid = watched == strgProperties_->viewport() || watched == frozen_->viewport();
  if (onGrid && event->type() == QEvent::MouseButtonPress) {
    // The names view refuses the focus, so the grid is given it by hand, before the marks are
    // handled: leaving or entering the grid changes the buttons, and onGridPress sets them last.
    strgProperties_->setFocus(Qt::MouseFocusReason);
    onGridPress(static_cast<QMouseEvent*>(event));
  }
  // The names view's own resizing is left out, because placeFrozenColumn below is what causes it.
  if (event->type() == QEvent::Resize && watched != frozen_->viewport()) {
    lvClue_->setColumnWidth(0, lvClue_->viewport()->width());
    FitPropertyColumns(strgProperties_, true);
    placeFrozenColumn();
    // Keeps the title over the grid as the handle moves: a list panel 300 wide puts it at 305.
    propertiesLabel_->move(panel5_->width() + 5, 2);
  }
  // The event is only observed, so the view still handles the press and selects the row in its
  // usual way.
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace glue
