/*
 * Shows the favourites logic's tree in a QTreeWidget and turns drops, keys and menu commands into
 * calls on that logic or into signals for the host of the window. The logic owns the nodes and the
 * tree items carry bare pointers to them, so a command that changes the tree calls refresh() to
 * rebuild the items. refresh() also saves the change, and the destructor saves whatever is left.
 * Selecting, locating and informing emit the current node's reference text and leave the action to
 * the receiver. The dialog wraps the same widget, and the folder editor returns a name and a
 * top-level flag.
 */
#include "main_window/favourites/FavouritesWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

#include "core/Messages.h"
#include "main_window/favourites/ClipBoardWindow.h"
#include "platform/base/Error.h"
#include "platform/ui/DialogList.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

namespace {
// Item data under this role is the address of the node the item shows; refresh() writes it and
// nodeOf() reads it back.
constexpr int kNodeRole = Qt::UserRole + 1;
}

// The tree: moves its own nodes and takes reference texts dropped from
// other windows.
class FavouritesTreeWidget : public QTreeWidget {
 public:
  explicit FavouritesTreeWidget(FavouritesWindow* owner) : QTreeWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("tvSelected"));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override { accept(e); }
  void dragMoveEvent(QDragMoveEvent* e) override { accept(e); }
  // Does not call the base class, which would insert items of its own: the logic changes its tree
  // and refresh() redraws it. A drop on empty space finds no item, so the logic gets a null
  // target.
  void dropEvent(QDropEvent* e) override {
    FavouritesLogic& logic = owner_->logic();
    if (logic.use() == FavouritesLogic::Use::Picker) return e->ignore();
    FavouriteNode* target = owner_->nodeOf(itemAt(e->position().toPoint()));
    if (e->source() == this) {
      logic.MoveNode(owner_->nodeOf(currentItem()), target);
    } else if (e->mimeData()->hasFormat(kReferenceMimeType)) {
      logic.DropReference(QString::fromUtf8(e->mimeData()->data(kReferenceMimeType)), target);
    } else {
      return e->ignore();
    }
    // After a drag that ends as a move, Qt's item view removes the dragged rows itself. Reporting
    // no action keeps it away from the items refresh() has just rebuilt.
    e->setDropAction(Qt::IgnoreAction);  // the logic moved it
    e->accept();
    owner_->refresh();
  }

 private:
  // Decides for both drag enter and drag move whether a drop is offered. dropEvent() tests the
  // same conditions again, so a new format has to be added in both places.
  void accept(QDropEvent* e) {
    if (owner_->logic().use() != FavouritesLogic::Use::Picker &&
        (e->source() == this || e->mimeData()->hasFormat(kReferenceMimeType)))
      e->acceptProposedAction();
    else
      e->ignore();
  }
  FavouritesWindow* owner_;
};

// The stored tree is not read here; that waits for the first refresh() or show. The actions have
// to exist before the tree's signals are connected, because currentChanged() ends in
// updateActions(), which uses them.
FavouritesWindow::FavouritesWindow(std::unique_ptr<FavouritesLogic> logic, QWidget* parent)
    : QWidget(parent), logic_(std::move(logic)) {
  setObjectName(QStringLiteral("frmSelected"));
  setWindowTitle(QStringLiteral("Избранное"));
  editFolder = &EditFavouritesFolder;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  toolBar_ = new QToolBar(this);
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  layout->addWidget(toolBar_);
  tree_ = new FavouritesTreeWidget(this);
  layout->addWidget(tree_, 1);
  path_ = new QLabel(this);
  path_->setObjectName(QStringLiteral("pnPath"));
  path_->setTextFormat(Qt::PlainText);
  layout->addWidget(path_);

  actSelect_ = makeAction("ActionSelectExt2", QStringLiteral("Выбрать"),
                          QKeySequence(Qt::CTRL | Qt::Key_Return), &FavouritesWindow::select);
  actLocate_ = makeAction("ActionLocateSelected", QStringLiteral("Показать объект в справочнике"),
                          QKeySequence(Qt::ALT | Qt::Key_F), &FavouritesWindow::locate);
  actInform_ = makeAction("ActionInform", QStringLiteral("Подробнее..."), QKeySequence(Qt::Key_F3),
                          &FavouritesWindow::inform);
  actCollapse_ = makeAction("ActionCollapse", QStringLiteral("Свернуть дерево"), QKeySequence(Qt::Key_F5),
                            &FavouritesWindow::collapse);
  actNewGroup_ = makeAction("ActionNewGroup", QStringLiteral("Новая группа избранного..."),
                            QKeySequence(Qt::CTRL | Qt::Key_Insert), &FavouritesWindow::newGroup);
  actUpdate_ = makeAction("ActionUpdate", QStringLiteral("Изменить наименование..."),
                          QKeySequence(Qt::Key_F4), &FavouritesWindow::rename);
  actDelete_ = makeAction("ActionDeleteFromSelected", QStringLiteral("Исключить из избранного"),
                          QKeySequence(Qt::Key_Delete), &FavouritesWindow::exclude);
  actCopy_ = makeAction("ActionCopySEx", QStringLiteral("Копировать "), QKeySequence(Qt::CTRL | Qt::Key_C),
                        &FavouritesWindow::copy);
  actClipBoard_ = makeAction("ActionClipBoardInfo", QStringLiteral("Буфер обмена..."),
                             QKeySequence(Qt::SHIFT | Qt::Key_F3), nullptr);
  // Whether this command is enabled depends on the clipboard holding something, so the states are
  // asked for again once the call returns.
  connect(actClipBoard_, &QAction::triggered, this, [this] {
    ShowClipBoardInfo(logic_->context());
    updateActions();
  });
  actExit_ = makeAction("ActionExit", QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape), nullptr);
  // Alt+X closes here as it does in the catalogue window.
  actExit_->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_X)});
  connect(actExit_, &QAction::triggered, this, &FavouritesWindow::closeRequested);
  toolBar_->addAction(actNewGroup_);
  toolBar_->addAction(actUpdate_);
  toolBar_->addAction(actDelete_);
  toolBar_->addAction(actLocate_);
  toolBar_->addAction(actSelect_);
  actNewGroup_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  actDelete_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  actLocate_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  actUpdate_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  actSelect_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  actInform_->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
  actCollapse_->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
  actCopy_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  toolBar_->addAction(actInform_);
  toolBar_->addAction(actCollapse_);
  tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // With ActionsContextMenu the tree builds its menu from its own action list, in this order.
  // Copy, clipboard and exit are not on the tool bar and are reached here or by their keys.
  for (QAction* a : {actSelect_, actLocate_, actInform_, actCollapse_, actNewGroup_, actUpdate_, actDelete_,
                     actCopy_, actClipBoard_, actExit_})
    tree_->addAction(a);

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { currentChanged(); });
  // Double click is a shortcut for locating. The picker hides that action below, so there it
  // locates nothing.
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (actLocate_->isEnabled() && actLocate_->isVisible()) locate();
  });
  if (logic_->use() == FavouritesLogic::Use::Picker) {
    // updateActions() sets the visibility of the select action alone, so these stay hidden for the
    // window's life.
    for (QAction* a : {actLocate_, actUpdate_, actCopy_, actNewGroup_, actDelete_}) a->setVisible(false);
  }
}

// The save may throw, and an exception leaving a destructor ends the program, so it is shown to
// the user instead. The logic is still alive here, since members are destroyed after this body.
FavouritesWindow::~FavouritesWindow() {
  try {
    logic_->SaveIfModified();
  } catch (const std::exception& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
}

QAction* FavouritesWindow::makeAction(const char* name, const QString& text, const QKeySequence& key,
                                      void (FavouritesWindow::*slot)()) {
  auto* a = new QAction(text, this);
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcut(key);
  // The keys work while the focus is in this window or one of its children, so Delete or Ctrl+C
  // pressed elsewhere in the main window does not reach the favourites. This context needs the
  // action added to the widget, which the next line does.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  QWidget::addAction(a);
  // A null slot means the caller makes the connection itself, as for the clipboard and exit
  // actions.
  if (slot) connect(a, &QAction::triggered, this, slot);
  return a;
}

QTreeWidget* FavouritesWindow::tree() const { return tree_; }

// The pointer is not owned and holds good while the logic keeps the node. A null item gives null.
FavouriteNode* FavouritesWindow::nodeOf(QTreeWidgetItem* item) const {
  return item ? static_cast<FavouriteNode*>(item->data(0, kNodeRole).value<void*>()) : nullptr;
}

// Falls back to the logic's current node when nothing is selected, so the result is empty only
// when there is neither. A folder and nodes inside it can both be in the list.
std::vector<FavouriteNode*> FavouritesWindow::selectedNodes() const {
  std::vector<FavouriteNode*> nodes;
  for (QTreeWidgetItem* item : tree_->selectedItems()) nodes.push_back(nodeOf(item));
  if (nodes.empty() && logic_->Current()) nodes.push_back(logic_->Current());
  return nodes;
}

void FavouritesWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  logic_->LoadOnce();
  // The nodes are read again on the first show only, after LoadOnce() has filled the tree. Later
  // shows just rebuild the items.
  if (!refreshed_) {
    refreshed_ = true;
    logic_->RefreshNodes();
  }
  refresh();
}

void FavouritesWindow::refresh() {
  logic_->LoadOnce();
  // Clearing and filling can emit current-item changes while old items still point at nodes the
  // logic has already removed, for instance after an exclusion. The flag makes currentChanged()
  // return before it touches such a node.
  filling_ = true;
  tree_->clear();
  QTreeWidgetItem* current = nullptr;
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon objectIcon = style()->standardIcon(QStyle::SP_FileIcon);
  // A std::function rather than a plain lambda, because the body calls itself for the children. A
  // null parent means the top level.
  std::function<void(QTreeWidgetItem*, const std::vector<std::unique_ptr<FavouriteNode>>&)> fill =
      [&](QTreeWidgetItem* parent, const auto& nodes) {
        for (const auto& n : nodes) {
          auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
          item->setText(0, n->caption);
          item->setIcon(0, n->isFolder() ? folderIcon : objectIcon);
          item->setData(0, kNodeRole, QVariant::fromValue<void*>(n.get()));
          if (n.get() == logic_->Current()) current = item;
          fill(item, n->children);
        }
      };
  fill(nullptr, logic_->Tree().nodes);
  // Every refresh opens the whole tree, so a collapse by the user lasts until the next one.
  tree_->expandAll();
  if (current) {
    tree_->setCurrentItem(current);
    tree_->scrollToItem(current);
  }
  filling_ = false;
  // The signals were ignored during filling, so the path and the actions are brought up to date
  // once here.
  currentChanged();
  // Every change of the tree is written at once, as the user made it.
  logic_->SaveIfModified();
}

void FavouritesWindow::currentChanged() {
  if (filling_) return;
  FavouriteNode* node = nodeOf(tree_->currentItem());
  // With no current item the logic keeps its earlier selection, while the path below becomes
  // empty.
  if (node) logic_->Select(node);
  QStringList parts;
  // Walks from the node up to the top level, putting each caption in front: for x in folder B in
  // folder A the list grows x, then B x, then A B x, shown as "A / B / x".
  for (FavouriteNode* n = node; n; n = n->parent) parts.prepend(n->caption);
  path_->setText(parts.join(QStringLiteral(" / ")));
  updateActions();
}

// The setters for offering and editing only store their flags, so their caller has to call this
// for the actions to follow. Collapse and exit are not touched and stay enabled.
void FavouritesWindow::updateActions() {
  const auto s = logic_->Commands(offering_, editing_);
  actSelect_->setVisible(s.selectVisible);
  actSelect_->setEnabled(s.select);
  actLocate_->setEnabled(s.locate);
  actInform_->setEnabled(s.inform);
  actNewGroup_->setEnabled(s.newGroup);
  actUpdate_->setEnabled(s.rename);
  actDelete_->setEnabled(s.exclude);
  actCopy_->setEnabled(s.copy);
  actClipBoard_->setEnabled(s.clipBoard);
}

void FavouritesWindow::select() {
  // The states are computed afresh, since the clipboard or the flags may have changed after the
  // actions were last updated. The other guarded commands do the same.
  if (!logic_->Commands(offering_, editing_).select) return;
  emit picked(logic_->PickedReference());
}

void FavouritesWindow::locate() {
  if (logic_->Commands(offering_, editing_).locate) emit locateRequested(logic_->PickedReference());
}

void FavouritesWindow::inform() {
  if (logic_->Commands(offering_, editing_).inform) emit informRequested(logic_->PickedReference());
}

void FavouritesWindow::collapse() { tree_->collapseAll(); }

void FavouritesWindow::newGroup() {
  QString name = kNewFavouritesFolder;
  bool root = true;
  if (!editFolder(0, name, root)) return;
  // The editor returns the text as typed while its OK check counts trimmed characters, so the
  // trimming happens here: "  A " becomes "A".
  logic_->NewFolder(name.trimmed(), root);
  refresh();
}

void FavouritesWindow::rename() {
  FavouriteNode* folder = logic_->Current();
  if (!folder || !folder->isFolder()) return;
  QString name = folder->caption;
  // The editor's box starts from where the folder stands now, so confirming without touching it
  // passes the same level back.
  bool root = folder->isTopLevel();
  if (!editFolder(1, name, root)) return;
  logic_->RenameFolder(folder, name.trimmed(), root);
  refresh();
}

void FavouritesWindow::exclude() {
  if (!logic_->Commands(offering_, editing_).exclude) return;
  if (logic_->Exclude(selectedNodes())) refresh();
  // Runs after a No as well: the question took the focus, and the window's keys need it back
  // inside.
  tree_->setFocus();
}

void FavouritesWindow::copy() {
  if (!logic_->Commands(offering_, editing_).copy) return;
  logic_->CopyCurrent();
  // The clipboard may hold something now, which can enable the clipboard command.
  updateActions();
}

FavouritesDialog::FavouritesDialog(std::unique_ptr<FavouritesLogic> logic, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Избранное"));
  setObjectName(QStringLiteral("dlgSelected"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  window_ = new FavouritesWindow(std::move(logic), this);
  layout->addWidget(window_);
  resize(420, 480);
  // Escape inside the window triggers its exit action, and this signal is what closes the dialog.
  connect(window_, &FavouritesWindow::closeRequested, this, &QDialog::reject);
  connect(window_, &FavouritesWindow::picked, this, [this](const QString& reference) {
    // Stored before accept(), so the caller finds it once exec() returns; after a rejection it
    // stays empty.
    result_ = reference;
    accept();
  });
}

FavouritesFolderDialog::FavouritesFolderDialog(int mode, const QString& name, bool root, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmGroupEditorSel"));
  setWindowTitle(core::EditModeCaption(mode == 0 ? 0 : 1));
  auto* form = new QFormLayout(this);
  auto* edit = new QLineEdit(name, this);
  edit->setObjectName(QStringLiteral("edName"));
  // Limits the raw text, spaces included; the OK check looks at the trimmed text, so three spaces
  // fit the field but leave OK disabled.
  edit->setMaxLength(255);
  form->addRow(QStringLiteral("Наименование"), edit);
  auto* check = new QCheckBox(QStringLiteral("Корне&вая группа"), this);
  check->setObjectName(QStringLiteral("cbRoot"));
  check->setChecked(root);
  form->addRow(check);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("O&K"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("О&тмена"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("btnCancel"));
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto update = [ok, edit] { ok->setEnabled(FavouritesLogic::FolderNameOk(edit->text())); };
  connect(edit, &QLineEdit::textChanged, this, update);
  // textChanged is not emitted for the text given to the constructor, so the first state of OK is
  // set by hand.
  update();
  setMinimumWidth(340);
  // Taken after all rows are in, since the size hint depends on them; the width stays free to
  // grow.
  setFixedHeight(sizeHint().height());
}

QString FavouritesFolderDialog::name() const {
  // Finds the field by the object name set in the constructor, so the two strings have to stay
  // equal; a mismatch gives a null pointer here.
  return findChild<QLineEdit*>(QStringLiteral("edName"))->text();
}
bool FavouritesFolderDialog::root() const {
  return findChild<QCheckBox*>(QStringLiteral("cbRoot"))->isChecked();
}
// On Cancel it answers false and leaves both arguments as they were. The registration is declared
// after the dialog and so ends before the dialog is destroyed.
bool EditFavouritesFolder(int mode, QString& name, bool& root) {
  FavouritesFolderDialog dialog(mode, name, root);
  uikit::DialogRegistration registration(&dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.name();
  root = dialog.root();
  return true;
}

}  // namespace mainwindow
