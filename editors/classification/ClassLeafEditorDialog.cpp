/*
 * Shows a classification object's values in a category tree, with the bound catalogue object
 * below, as a modal dialog over ClassLeafEditorLogic. The constructor builds the widgets, then
 * fills the tree and the prototype row. Each user action goes to the logic first, and the widgets
 * are then read back from it through refreshPrototype and updateStates. OK and exit both end in
 * done, where the logic finishes its work before the dialog closes.
 */
#include "editors/classification/ClassLeafEditorDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/ui/DialogList.h"

namespace editors {

namespace {

// Column 0 of a value node keeps its TExternalProp pointer under this role. Category nodes leave
// it unset, which is how the two sorts of node are told apart.
constexpr int kPropertyRole = Qt::UserRole + 1;

// The prototype's kinds: none, a material, any other catalogue object.
QPixmap kindPicture(const QStyle* style, int index) {
  static const QStyle::StandardPixmap kinds[] = {QStyle::SP_DialogCancelButton, QStyle::SP_FileIcon,
                                                 QStyle::SP_FileDialogDetailedView};
  // An index out of range takes the nearest picture: 5 is clamped to 2, -1 to 0.
  return style->standardIcon(kinds[std::clamp(index, 0, 2)]).pixmap(16, 16);
}

}  // namespace

TfrmClassLeafEditor::TfrmClassLeafEditor(std::unique_ptr<ClassLeafEditorLogic> logic, QWidget* parent)
    : QDialog(parent), logic_(std::move(logic)) {
  setObjectName(QStringLiteral("frmClassLeafEditor"));
  setProperty("helpContext", int(core::help::ClassLeafEditor));
  setWindowTitle(logic_->caption());
  setMinimumWidth(380);
  // The layout must exist before the build steps, since they add their parts through layout().
  new QVBoxLayout(this);
  buildTree();
  buildPrototype();
  buildButtons();
  resize(480, 460);
  // Filling comes after all three build steps, because refreshPrototype ends in updateStates,
  // which touches the tree's action, the prototype row and the OK button.
  fillProperties();
  refreshPrototype();
}

TfrmClassLeafEditor::~TfrmClassLeafEditor() = default;

void TfrmClassLeafEditor::buildTree() {
  auto* box = new QGroupBox(QStringLiteral("Объект внешнего классификатора"), this);
  auto* column = new QVBoxLayout(box);
  auto* bar = new QToolBar(box);
  bar->setIconSize(QSize(16, 16));
  ActionUpdate_ = new QAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                              QStringLiteral("Изменить..."), this);
  ActionUpdate_->setObjectName(QStringLiteral("ActionUpdate"));
  ActionUpdate_->setShortcut(QKeySequence(Qt::Key_F4));
  // Nothing is current yet; from here on updateStates decides, by the current node and the mode.
  ActionUpdate_->setEnabled(false);
  ActionCollapse_ =
      new QAction(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Свернуть дерево"), this);
  ActionCollapse_->setObjectName(QStringLiteral("ActionCollapse"));
  ActionCollapse_->setShortcut(QKeySequence(Qt::Key_F5));
  for (QAction* a : {ActionUpdate_, ActionCollapse_}) {
    // With the window context, and the action added to the dialog itself, F4 and F5 work wherever
    // the focus is in this window, not just in the tree.
    a->setShortcutContext(Qt::WindowShortcut);
    bar->addAction(a);
    addAction(a);
  }
  column->addWidget(bar);
  dxTreeList_ = new QTreeWidget(box);
  dxTreeList_->setObjectName(QStringLiteral("dxTreeList"));
  dxTreeList_->setHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Значение")});
  dxTreeList_->header()->setSectionResizeMode(QHeaderView::Stretch);
  // With this policy the tree's own actions, added next, form its context menu.
  dxTreeList_->setContextMenuPolicy(Qt::ActionsContextMenu);
  dxTreeList_->addActions({ActionUpdate_, ActionCollapse_});
  // Lets eventFilter take Enter before the tree or the dialog handles it.
  dxTreeList_->installEventFilter(this);
  column->addWidget(dxTreeList_);
  layout()->addWidget(box);
  connect(ActionUpdate_, &QAction::triggered, this, &TfrmClassLeafEditor::onUpdate);
  connect(ActionCollapse_, &QAction::triggered, dxTreeList_, &QTreeWidget::collapseAll);
  connect(dxTreeList_, &QTreeWidget::currentItemChanged, this, &TfrmClassLeafEditor::updateStates);
  // On a category the action is disabled, so a double click there edits nothing and keeps its
  // usual effect of expanding or collapsing the node.
  connect(dxTreeList_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (ActionUpdate_->isEnabled()) ActionUpdate_->trigger();
  });
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  // Categories show a folder, open while expanded; values none.
  connect(dxTreeList_, &QTreeWidget::itemExpanded, this, [this, open](QTreeWidgetItem* item) {
    if (!propertyOf(item)) item->setIcon(0, open);
  });
  connect(dxTreeList_, &QTreeWidget::itemCollapsed, this, [this, closed](QTreeWidgetItem* item) {
    if (!propertyOf(item)) item->setIcon(0, closed);
  });
}

void TfrmClassLeafEditor::buildPrototype() {
  auto* box = new QGroupBox(QStringLiteral("Связанный объект справочника Вермодан"), this);
  auto* column = new QVBoxLayout(box);
  auto* row = new QHBoxLayout();
  picture_ = new QLabel(box);
  picture_->setObjectName(QStringLiteral("Image"));
  picture_->setFixedSize(16, 16);
  edProto_ = new QLineEdit(box);
  edProto_->setObjectName(QStringLiteral("edProtoType"));
  edProto_->setReadOnly(true);
  btnSelect_ = new QToolButton(box);
  btnSelect_->setObjectName(QStringLiteral("btnSelect"));
  btnSelect_->setText(QStringLiteral("..."));
  btnSelect_->setToolTip(QStringLiteral("Обзор"));
  row->addWidget(picture_);
  row->addWidget(edProto_, 1);
  row->addWidget(btnSelect_);
  column->addLayout(row);
  auto* lower = new QHBoxLayout();
  cbSync_ = new QCheckBox(QStringLiteral("Синхронизировать код материала"), box);
  cbSync_->setObjectName(QStringLiteral("cbSync"));
  btnDelete_ = new QPushButton(QStringLiteral("У&далить связь"), box);
  btnDelete_->setObjectName(QStringLiteral("btnDelete"));
  btnDelete_->setAutoDefault(false);
  lower->addWidget(cbSync_, 1);
  lower->addWidget(btnDelete_);
  column->addLayout(lower);
  layout()->addWidget(box);
  // The row is read again after the call whether or not something was chosen, so text, picture and
  // buttons follow the logic's present binding.
  connect(btnSelect_, &QToolButton::clicked, this, [this] {
    logic_->browse();
    refreshPrototype();
  });
  connect(btnDelete_, &QPushButton::clicked, this, [this] {
    logic_->unbind();
    refreshPrototype();
  });
  // The tick reaches the logic at once, so it is already known when close decides whether to hand
  // over the code.
  connect(cbSync_, &QCheckBox::toggled, this, [this](bool on) { logic_->setSync(on); });
}

void TfrmClassLeafEditor::buildButtons() {
  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  btnOK_ = new QPushButton(QStringLiteral("O&K"), this);
  btnOK_->setObjectName(QStringLiteral("btnOK"));
  btnExit_ = new QPushButton(QStringLiteral("В&ыход"), this);
  btnExit_->setObjectName(QStringLiteral("btnExit"));
  btnHelp_ = new QPushButton(QStringLiteral("С&правка"), this);
  btnHelp_->setObjectName(QStringLiteral("btnHelp"));
  for (QPushButton* b : {btnOK_, btnExit_, btnHelp_}) {
    // Enter in the tree edits a value: no button takes it.
    b->setAutoDefault(false);
    bottom->addWidget(b);
  }
  static_cast<QVBoxLayout*>(layout())->addLayout(bottom);
  // The flag must be set before accept: accept leads to done, where the logic's close reads it. In
  // the other order the code would not be handed to the prototype.
  connect(btnOK_, &QPushButton::clicked, this, [this] {
    logic_->ok();
    accept();
  });
  // Leaves the OK flag unset, so done still calls the logic's close, but no code is handed over.
  connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, [] { core::ShowHelpContext(core::help::ClassLeafEditor); });
}

// Null for a missing node as well as for a category, whose empty variant converts to a null
// pointer. Callers may therefore pass the tree's current item unchecked.
TExternalProp* TfrmClassLeafEditor::propertyOf(QTreeWidgetItem* node) const {
  return node ? static_cast<TExternalProp*>(node->data(0, kPropertyRole).value<void*>()) : nullptr;
}

// Builds one top node for each category, even one without values, and the values beneath it. The
// nodes hold plain pointers to the properties and do not own them.
void TfrmClassLeafEditor::fillProperties() {
  dxTreeList_->clear();
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  for (TExternalPropDefCategory* category : logic_->categories()) {
    auto* top = new QTreeWidgetItem(dxTreeList_, {ClassLeafEditorLogic::categoryName(category)});
    // The icon is set by hand because the collapsed signal comes only when an open node closes,
    // not for a new one.
    top->setIcon(0, closed);
    for (TExternalProp* property : logic_->propertiesOf(category)) {
      auto* node = new QTreeWidgetItem(
          top, {ClassLeafEditorLogic::propertyName(property), ClassLeafEditorLogic::propertyText(property)});
      node->setData(0, kPropertyRole, QVariant::fromValue<void*>(property));
    }
  }
  // With no current node, the edit action starts disabled.
  dxTreeList_->setCurrentItem(nullptr);
}

// The logic goes first, since it may drop the binding when the outside class has changed; picture,
// text and button states read before that would show the old object.
void TfrmClassLeafEditor::refreshPrototype() {
  logic_->refreshPrototype();
  picture_->setPixmap(kindPicture(style(), logic_->prototypePicture()));
  edProto_->setText(logic_->prototypeText());
  // Shows the start of a name too long for the field, as setText leaves the cursor at the end.
  edProto_->setCursorPosition(0);
  updateStates();
}

// Brings the controls in line with the logic's rules, on each change of the current node and after
// each refresh of the prototype. The enabled state of the edit action also governs Enter and
// double click, so this one place decides for all of them.
void TfrmClassLeafEditor::updateStates() {
  ActionUpdate_->setEnabled(logic_->updateEnabled(propertyOf(dxTreeList_->currentItem())));
  btnDelete_->setEnabled(logic_->unbindEnabled());
  btnSelect_->setEnabled(logic_->browseEnabled());
  cbSync_->setEnabled(logic_->syncEnabled());
  btnOK_->setEnabled(true);
}

// Edits the current value and rewrites only its text in the second column. The tree is not
// rebuilt, so open categories and the current node stay as they were. The prototype row is
// refreshed too, because an edited value can go along with a changed outside class.
void TfrmClassLeafEditor::onUpdate() {
  QTreeWidgetItem* node = dxTreeList_->currentItem();
  TExternalProp* property = propertyOf(node);
  if (!logic_->updateEnabled(property)) return;
  logic_->update(property);
  node->setText(1, ClassLeafEditorLogic::propertyText(property));
  refreshPrototype();
}

bool TfrmClassLeafEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dxTreeList_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter is swallowed even when the action is disabled, on a category or in information mode,
      // so it does nothing there.
      if (ActionUpdate_->isEnabled()) ActionUpdate_->trigger();
      return true;  // never the dialog's Enter
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Each showing starts with just the first category open and the focus in the tree, ready for the
// keyboard. Expanding goes through the signal that sets the open folder icon. With no categories
// there is no first node to open.
void TfrmClassLeafEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  dxTreeList_->collapseAll();
  if (QTreeWidgetItem* first = dxTreeList_->topLevelItem(0)) first->setExpanded(true);
  dxTreeList_->setFocus(Qt::OtherFocusReason);
}

// The common end of accept and reject. The logic closes first, so its questions and warnings
// appear while the dialog is still up. A set OK flag then overrides the result passed in.
void TfrmClassLeafEditor::done(int result) {
  logic_->close();
  QDialog::done(logic_->okFlag() ? QDialog::Accepted : result);
}

bool TfrmClassLeafEditor::run() {
  // Being a local, the registration lasts exactly as long as the modal loop and ends on return.
  uikit::DialogRegistration registration(this);
  exec();
  return logic_->okFlag();
}

bool EditClassificationLeaf(int mode, TClassificationLeaf* leaf) {
  // Refused here because the logic dereferences the leaf as soon as the dialog fills its tree.
  if (!leaf) return false;
  TfrmClassLeafEditor dialog(std::make_unique<ClassLeafEditorLogic>(mode, leaf));
  return dialog.run();
}

}  // namespace editors
