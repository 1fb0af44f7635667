/*
 * Builds the joint-property windows in code: a table over the copy buffer, a tree chooser with two
 * specialisations, and a value editor. The value editor keeps no copy of the property: a change
 * made by the user goes to ValueEditorLogic, and showState then redraws the controls from it. A
 * chooser is run modally and read afterwards for the id and name of the leaf taken, while the
 * buffer window edits the caller's CopyBuffer directly. ShowChooseProp and ShowBuffer hold their
 * dialog on the stack, so the logic or buffer passed in must outlive just the call.
 */
#include "glue_editor/JointDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "glue_editor/Form1.h"
#include "platform/ui/UiService.h"

namespace glue {
namespace {

// Both roles sit on column 0 of a chooser's tree items: the row id here, the group flag under the
// next role.
constexpr int kIdRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;

// A definition or a context: neither a group nor a node with children.
bool isLeaf(const QTreeWidgetItem* item) {
  // A null item counts as no leaf, so the slots can pass on a current item that has gone. The flag
  // is tested besides the child count because an empty group has no children either.
  return item && item->childCount() == 0 && !item->data(0, kGroupRole).toBool();
}

QString kTitleText() { return QString::fromUtf8(kTitle); }

void errorBox(const QString& text) {
  uikit::uiService().messageBox(kTitleText(), text, uikit::BoxOk | uikit::BoxIconError);
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
  // The parent owns the button and deletes it; the object name makes it findable from outside the
  // dialog.
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

const QString kUnitLabel = QStringLiteral("Единица измерения: ");

}  // namespace

// ---- TfrmBuffer

TfrmBuffer::TfrmBuffer(CopyBuffer& buffer, std::function<void(int row)> view, QWidget* parent)
    : QDialog(parent), buffer_(buffer), view_(std::move(view)) {
  setObjectName(QStringLiteral("frmBuffer"));
  setWindowTitle(QStringLiteral("Буфер обмена"));
  resize(429, 267);
  auto* l = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  QAction* del =
      bar->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить из буфера"));
  del->setObjectName(QStringLiteral("tbDelFromBuf"));
  QAction* more = bar->addAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                                 QStringLiteral("Подробнее ..."));
  more->setObjectName(QStringLiteral("ToolButton1"));
  l->addWidget(bar);
  grid_ = new QTableWidget(0, 7, this);
  grid_->setObjectName(QStringLiteral("strgProperties"));
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Columns 4 to 6 are filled like the others but stay hidden; the user sees the first four.
  for (int c = 4; c < 7; ++c) grid_->setColumnHidden(c, true);
  l->addWidget(grid_, 1);
  auto* exit = button(QStringLiteral("btnExit"), QStringLiteral("&Выход"), this);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(exit);
  l->addLayout(row);
  connect(del, &QAction::triggered, this, [this] { removeSelected(); });
  connect(more, &QAction::triggered, this, [this] { viewCurrent(); });
  connect(exit, &QPushButton::clicked, this, [this] {
    writeHeaders();
    accept();
  });
  fill();
}

// Rebuilds the whole table from the buffer. setItem deletes the item it replaces and a smaller row
// count drops the rest, so a refill leaves nothing stale. Grid row r is buffer row r, and
// removeSelected and viewCurrent rely on that when they use a grid row number as a buffer index.
void TfrmBuffer::fill() {
  grid_->setRowCount(buffer_.size());
  for (int r = 0; r < buffer_.size(); ++r)
    for (int c = 0; c < 7; ++c) grid_->setItem(r, c, new QTableWidgetItem(buffer_.rows()[r][c]));
  writeHeaders();
}

// Runs after a fill, on show and on a resize, so that the labels and the FitPropertyColumns call
// always follow the grid's current contents and size. The three empty labels belong to the hidden
// columns.
void TfrmBuffer::writeHeaders() {
  grid_->setHorizontalHeaderLabels({QStringLiteral("Наименование"),
                                    QStringLiteral("Значение"),
                                    QStringLiteral("Ед. измерения"),
                                    QStringLiteral("Контекст"),
                                    {},
                                    {},
                                    {}});
  FitPropertyColumns(grid_, false);
}

void TfrmBuffer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  writeHeaders();
}

void TfrmBuffer::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  writeHeaders();
}

// Reduces the selection to one span from its topmost to its bottommost row, since the buffer takes
// two bounds. Ranges 1 to 2 and 4 to 4 would give top 1 and bottom 4. With nothing selected the
// buffer is left alone.
void TfrmBuffer::removeSelected() {
  const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
  if (ranges.isEmpty()) return;
  int top = ranges.first().topRow(), bottom = ranges.first().bottomRow();
  for (const auto& r : ranges) {
    top = std::min(top, r.topRow());
    bottom = std::max(bottom, r.bottomRow());
  }
  buffer_.remove(top, bottom);
  // Refilled from the buffer instead of taking rows out of the grid, which keeps row numbers and
  // buffer indexes the same.
  fill();
}

void TfrmBuffer::viewCurrent() {
  const int row = grid_->currentRow();
  // currentRow is -1 when there is no current cell. The callback may also be empty, as a caller
  // can pass {}, and calling an empty std::function would throw.
  if (row < 0 || row >= buffer_.size() || !view_) return;
  // viewing() answers true while the callback runs, including any nested event loop of a window it
  // opens.
  viewing_ = true;
  view_(row);
  viewing_ = false;
}

// ---- the choosers

TfrmChooseTree::TfrmChooseTree(const QString& name, const QString& title, const QString& column,
                               const QString& cancelName, std::vector<TreeRow> rows, bool groupsFirst,
                               QWidget* parent)
    : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(title);
  resize(360, 400);
  auto* l = new QVBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("dxDBTreeList1"));
  tree_->setHeaderLabels({column});
  l->addWidget(tree_, 1);
  btnOK_ = button(QStringLiteral("btnOK"), QStringLiteral("&ОК"), this);
  // Nothing is current yet, so OK starts closed; the currentItemChanged slot opens it on a leaf.
  btnOK_->setEnabled(false);
  auto* cancel = button(cancelName, QStringLiteral("О&тмена"), this);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(btnOK_);
  row->addWidget(cancel);
  l->addLayout(row);
  // Plain string order, groups first where asked.
  std::stable_sort(rows.begin(), rows.end(), [groupsFirst](const TreeRow& a, const TreeRow& b) {
    // Sorting the flat list is enough to order siblings, because items are attached in this order
    // below. QString's < compares character codes, so upper and lower case differ and the locale
    // has no say. Rows with equal names keep the order they came in.
    if (groupsFirst && a.isGroup != b.isGroup) return a.isGroup;
    return a.name < b.name;
  });
  // Two passes: a child may sort before its parent, so an item exists for each row before the
  // first one is attached.
  QHash<qint64, QTreeWidgetItem*> items;
  for (const TreeRow& r : rows) {
    auto* item = new QTreeWidgetItem({r.name});
    item->setData(0, kIdRole, r.id);
    item->setIcon(0, QuilletIcon(r.isGroup ? kImageGroup : kImageMaterial));
    items.insert(r.id, item);
  }
  for (const TreeRow& r : rows) {
    // A row goes to the top level when it names itself as parent or when its parent id is not
    // among the rows; a PARTOF of -1 with no row of that id ends there. Attaching hands the item
    // over to the tree.
    QTreeWidgetItem* parentItem = r.partOf != r.id ? items.value(r.partOf) : nullptr;
    parentItem ? parentItem->addChild(items[r.id]) : tree_->addTopLevelItem(items[r.id]);
  }
  tree_->collapseAll();
  // Without this flag isLeaf would take a group with no children for something that can be chosen.
  for (const TreeRow& r : rows) items[r.id]->setData(0, kGroupRole, r.isGroup);
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { btnOK_->setEnabled(isLeaf(item)); });
  // Double-clicking a group falls through to the tree's own expanding and collapsing.
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (isLeaf(item)) take();
  });
  connect(btnOK_, &QPushButton::clicked, this, [this] { take(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The slots and OK all end here, and the leaf test is repeated so that a group cannot be accepted
// by any of them. The id and name are stored before accept, because the caller reads them once
// exec has returned; after a cancel they are still 0 and empty.
void TfrmChooseTree::take() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!isLeaf(item)) return;
  chosenId_ = item->data(0, kIdRole).toLongLong();
  chosenName_ = item->text(0);
  accept();
}

// The rows are read from the store while the base class is being constructed, so the tree shows
// the definitions as they were when the dialog opened.
TfrmAddProperty::TfrmAddProperty(const GlueStore& store, QWidget* parent)
    : TfrmChooseTree(QStringLiteral("frmAddProperty"), QStringLiteral("Выбор свойства."),
                     QStringLiteral("Свойства"), QStringLiteral("btnCancel"), store.definitionTree(), true,
                     parent) {}

// Groups and contexts are mixed in one name order here, unlike the definitions. The cancel button
// of this window is named btnExit.
TfrmChooseContext::TfrmChooseContext(const GlueStore& store, QWidget* parent)
    : TfrmChooseTree(QStringLiteral("frmChooseContext"), QStringLiteral("Выбор контекста."),
                     QStringLiteral("Контекст"), QStringLiteral("btnExit"), store.contextTree(), false,
                     parent) {}

// ---- TfrmChooseProp

TfrmChooseProp::TfrmChooseProp(ValueEditorLogic& editor, qint64 assembly, QWidget* parent)
    : QDialog(parent), editor_(editor), assembly_(assembly) {
  setObjectName(QStringLiteral("frmChooseProp"));
  setWindowTitle(QStringLiteral("Значение свойства"));
  setFixedSize(467, 288);
  // The order is fixed: connectControls and showState both use the widgets that build creates, and
  // showState needs the logic to have been opened on its property already.
  build();
  connectControls();
  showState();
  const bool view = editor_.editorCase() == EditorCase::View;
  // The definition can be picked for a new property alone; for an existing or a buffered one the
  // chooser is closed and the focus starts on Cancel.
  if (editor_.editorCase() != EditorCase::New) {
    btnChooseProp_->setEnabled(false);
    btnCancel_->setFocus();
  }
  for (QWidget* w :
       std::initializer_list<QWidget*>{groupBox3_, lbProperties_, mmProp_, chbContext_, btnAddContext_})
    w->setEnabled(!view);
}

void TfrmChooseProp::build() {
  auto* l = new QVBoxLayout(this);
  auto* frame = new QGroupBox(QStringLiteral("Свойство"), this);
  auto* fl = new QHBoxLayout(frame);
  edPropName_ = new QLineEdit(frame);
  edPropName_->setObjectName(QStringLiteral("edPropName"));
  // The name is never typed: it comes from the logic after a definition has been chosen.
  edPropName_->setReadOnly(true);
  btnChooseProp_ = button(QStringLiteral("btnChooseProp"), QStringLiteral("..."), frame);
  btnChooseProp_->setFixedWidth(28);
  fl->addWidget(edPropName_, 1);
  fl->addWidget(btnChooseProp_);
  l->addWidget(frame);
  auto* cl = new QHBoxLayout;
  chbContext_ = new QCheckBox(QStringLiteral("Контекст"), this);
  chbContext_->setObjectName(QStringLiteral("chbContext"));
  edContext_ = new QLineEdit(this);
  edContext_->setObjectName(QStringLiteral("edContext"));
  edContext_->setReadOnly(true);
  btnAddContext_ = button(QStringLiteral("btnAddContext"), QStringLiteral("..."), this);
  btnAddContext_->setFixedWidth(28);
  cl->addWidget(chbContext_);
  cl->addWidget(edContext_, 1);
  cl->addWidget(btnAddContext_);
  l->addLayout(cl);
  lbProperties_ = new QListWidget(this);
  lbProperties_->setObjectName(QStringLiteral("lbProperties"));
  l->addWidget(lbProperties_, 1);
  // The unit, the radio buttons and the number fields share this box, so showState hides them
  // together and disabling the box disables them all.
  groupBox3_ = new QGroupBox(this);
  groupBox3_->setObjectName(QStringLiteral("GroupBox3"));
  auto* g = new QGridLayout(groupBox3_);
  label3_ = new QLabel(groupBox3_);
  label3_->setObjectName(QStringLiteral("Label3"));
  g->addWidget(label3_, 0, 0, 1, 4);
  // The index is the value kind less kSingle: 0 is a single value, 1 a range, 2 a tolerance.
  // connectControls and showState both convert that way, so the order must follow ValueKind.
  // Sharing one parent makes the buttons exclusive.
  const char* radioNames[] = {"RbtnNum", "rbtnDiap", "rbtnNear"};
  const char* radioTexts[] = {"Значение", "Диапазон", "С допуском"};
  auto* rl = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    radio_[i] = new QRadioButton(QString::fromUtf8(radioTexts[i]), groupBox3_);
    radio_[i]->setObjectName(QString::fromLatin1(radioNames[i]));
    rl->addWidget(radio_[i]);
  }
  g->addLayout(rl, 1, 0, 1, 4);
  label1_ = new QLabel(groupBox3_);
  label1_->setObjectName(QStringLiteral("Label1"));
  label2_ = new QLabel(groupBox3_);
  label2_->setObjectName(QStringLiteral("Label2"));
  // edits_ is indexed by the kEd constants and by a loop counter cast to NumberField, so the order
  // of these names has to match that enumeration.
  const char* editNames[] = {"edNum", "edMinNum", "edNumDown", "edNumUp"};
  for (int i = 0; i < 4; ++i) {
    edits_[i] = new QLineEdit(groupBox3_);
    edits_[i]->setObjectName(QString::fromLatin1(editNames[i]));
  }
  // Go by position here, not by name: Label1 stands beside edNum, and Label2, which shows the
  // maximum's caption for a range, stands beside edMinNum. Fields that showState hides take no
  // room in the grid.
  g->addWidget(label1_, 2, 0);
  g->addWidget(edits_[kEdNum], 2, 1);
  g->addWidget(edits_[kEdNumUp], 2, 2);
  g->addWidget(label2_, 3, 0);
  g->addWidget(edits_[kEdMinNum], 3, 1);
  g->addWidget(edits_[kEdNumDown], 3, 2);
  l->addWidget(groupBox3_);
  mmProp_ = new QPlainTextEdit(this);
  mmProp_->setObjectName(QStringLiteral("mmProp"));
  l->addWidget(mmProp_, 1);
  auto* bl = new QHBoxLayout;
  btnOK_ = button(QStringLiteral("btnOK"), QStringLiteral("&ОК"), this);
  // Enter in a field confirms (while OK is open), never a "..." chooser.
  btnOK_->setDefault(true);
  btnCancel_ = button(QStringLiteral("btnCancel"), QStringLiteral("О&тмена"), this);
  bl->addStretch(1);
  bl->addWidget(btnOK_);
  bl->addWidget(btnCancel_);
  l->addLayout(bl);
}

void TfrmChooseProp::connectControls() {
  // One path for a user's change: alter the logic, then redraw from it, so dependent controls
  // follow. While showState is writing to the controls their signals are dropped here; otherwise
  // setting a radio button or the memo would feed back into the logic and start a second redraw.
  // The slots copy this lambda because they outlive the function.
  const auto changed = [this](const std::function<void()>& change) {
    if (showing_) return;
    change();
    showState();
  };
  // textEdited is sent for the user's typing but not for setText, so filling a field in showState
  // does not come back here.
  for (int i = 0; i < 4; ++i)
    connect(edits_[i], &QLineEdit::textEdited, this,
            [this, i, changed](const QString& t) { changed([&] { editor_.setNumber(NumberField(i), t); }); });
  for (int i = 0; i < 3; ++i)
    connect(radio_[i], &QRadioButton::toggled, this, [this, i, changed](bool on) {
      // Switching radio buttons sends two signals, one off and one on, and just the second sets
      // the kind. Button 1 gives kSingle + 1, which is kRange.
      if (on) changed([&] { editor_.setKind(kSingle + i); });
    });
  connect(mmProp_, &QPlainTextEdit::textChanged, this,
          [this, changed] { changed([&] { editor_.setMemo(mmProp_->toPlainText()); }); });
  connect(lbProperties_, &QListWidget::itemClicked, this, [this, changed](QListWidgetItem* item) {
    // List rows are added in the order of editor_.items(), so the row number serves as the item
    // index.
    changed([&] { editor_.chooseItem(lbProperties_->row(item)); });
  });
  connect(chbContext_, &QCheckBox::toggled, this,
          [this, changed](bool on) { changed([&] { editor_.setContextTicked(on); }); });
  connect(btnChooseProp_, &QPushButton::clicked, this, [this] { chooseDefinition(); });
  connect(btnAddContext_, &QPushButton::clicked, this, [this] { chooseContext(); });
  connect(btnOK_, &QPushButton::clicked, this, [this] { save(); });
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChooseProp::showState() {
  // Held until the last control is written, so that the signals raised in between are ignored by
  // the slots.
  showing_ = true;
  const int kind = editor_.kind();
  edPropName_->setText(editor_.propName());
  label3_->setText(kUnitLabel + editor_.unitText());
  label3_->setVisible(!editor_.unitText().isEmpty());
  // Kinds 1 to 3 use the number box, 4 the memo and 5 the list. Any other kind hides all three.
  const bool numeric = kind >= kSingle && kind <= kTolerance;
  groupBox3_->setVisible(numeric);
  mmProp_->setVisible(kind == kText);
  lbProperties_->setVisible(kind == kEnumeration);
  if (numeric) {
    // The numeric test above keeps this index within 0 to 2; kTolerance, 3, picks button 2.
    radio_[kind - kSingle]->setChecked(true);
    label1_->setText(kind == kRange ? QStringLiteral("Мин. значение") : QStringLiteral("Значение"));
    label2_->setText(QStringLiteral("Макс. значение"));
    label2_->setVisible(kind == kRange);
    const std::vector<NumberField> shown = ValueEditorLogic::VisibleFields(kind);
    for (int i = 0; i < 4; ++i) {
      edits_[i]->setVisible(std::find(shown.begin(), shown.end(), NumberField(i)) != shown.end());
      // A field that already holds the logic's text is left alone: setText would move the cursor
      // to the end, which would disturb typing in the middle of a number.
      if (edits_[i]->text() != editor_.number(NumberField(i)))
        edits_[i]->setText(editor_.number(NumberField(i)));
    }
  }
  // Compared first for the same reason: setPlainText resets the cursor and the undo history, and
  // this runs after every keystroke in the memo.
  if (mmProp_->toPlainText() != editor_.memo()) mmProp_->setPlainText(editor_.memo());
  if (lbProperties_->count() != int(editor_.items().size())) {
    lbProperties_->clear();
    for (const auto& item : editor_.items()) lbProperties_->addItem(item.second);
  }
  if (editor_.selectedItem() >= 0) lbProperties_->setCurrentRow(editor_.selectedItem());
  chbContext_->setChecked(editor_.contextTicked());
  edContext_->setText(editor_.contextName());
  btnAddContext_->setEnabled(editor_.contextTicked() && editor_.editorCase() != EditorCase::View);
  edContext_->setBackgroundRole(editor_.contextTicked() ? QPalette::Button : QPalette::Window);
  // A viewed property keeps OK closed whatever the logic answers, so that window can end in a
  // rejection alone.
  btnOK_->setEnabled(editor_.okEnabled() && editor_.editorCase() != EditorCase::View);
  showing_ = false;
}

// Cancelling leaves the logic untouched. An error from the logic is shown in a box, and the
// controls are redrawn in either case so that they match what the logic now holds.
void TfrmChooseProp::chooseDefinition() {
  TfrmAddProperty chooser(editor_.store(), this);
  if (chooser.exec() != QDialog::Accepted) return;
  try {
    editor_.chooseDefinition(chooser.chosenId());
  } catch (const std::exception& e) {
    errorBox(veltrano::UserMessage(e));
  }
  showState();
}

void TfrmChooseProp::chooseContext() {
  TfrmChooseContext chooser(editor_.store(), this);
  if (chooser.exec() != QDialog::Accepted) return;
  // The name goes along with the id, and showState then reads it back from the logic for the
  // context field.
  editor_.chooseContext(chooser.chosenId(), chooser.chosenName());
  showState();
}

// A failed save is said and the dialog stays open with the input; the
// write was one transaction, so nothing of it is left.
void TfrmChooseProp::save() {
  try {
    editor_.save(assembly_);
  } catch (const std::exception& e) {
    errorBox(veltrano::UserMessage(e));
    return;
  }
  accept();
}

// True means a save went through: the dialog is accepted nowhere but at the end of save(). The
// test for View makes sure that looking at a property is never reported as a change.
bool ShowChooseProp(ValueEditorLogic& editor, qint64 assembly, QWidget* parent) {
  TfrmChooseProp d(editor, assembly, parent);
  return d.exec() == QDialog::Accepted && editor.editorCase() != EditorCase::View;
}

// Blocks until the window closes. Removals have by then been made in the caller's buffer, so there
// is no result to return.
void ShowBuffer(CopyBuffer& buffer, std::function<void(int row)> view, QWidget* parent) {
  TfrmBuffer d(buffer, std::move(view), parent);
  d.exec();
}

}  // namespace glue
