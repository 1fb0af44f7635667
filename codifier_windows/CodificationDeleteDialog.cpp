/*
 * Shows a tree rooted in the object to be deleted, grown from logic_.Children as nodes are
 * expanded, and asks for confirmation through logic_. The constructor builds the controls, adds
 * the root with its children, then expands and selects it; from there the tree's signals drive the
 * filling and the current node. DeleteCodification runs the window modally and takes its answer
 * from logic_.Deleted(), not from the dialog's result code.
 */
#include "codifier_windows/CodificationDeleteDialog.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "codifier_windows/CodificationImages.h"
#include "core/widgets/Help.h"
#include "platform/ui/MenuTools.h"

namespace codifier {

namespace {
constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;

// The cast is unchecked, so the role must be stored as addNode does it, as void* made from a
// bo::BusinessObject*. A null item gives null, which stands for no current node.
bo::BusinessObject* objectOf(QTreeWidgetItem* item) {
  return item ? static_cast<bo::BusinessObject*>(item->data(0, kObjectRole).value<void*>()) : nullptr;
}
}  // namespace

// The listed flags leave out the minimise and maximise buttons. logic_ is set up before the body
// because the window's name and caption come from it.
TfrmCodificationDelete::TfrmCodificationDelete(CodificationDeleteKind kind, bo::BusinessObject* object,
                                               QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      logic_(kind, object) {
  setObjectName(logic_.Window().window);
  setWindowTitle(logic_.Window().caption);
  buildControls();
  // The root's children must exist before it is expanded: the itemExpanded handler loops over
  // those present, and with none it would leave the grandchildren unmade and the children without
  // expanders.
  fillChildren(addNode(nullptr, object));
  TreeView_->topLevelItem(0)->setExpanded(true);
  TreeView_->setCurrentItem(TreeView_->topLevelItem(0));
  currentChanged();
}

void TfrmCodificationDelete::buildControls() {
  ActionCollapse =
      uikit::MakeAction(this, "ActionCollapse", QStringLiteral("Свернуть дерево"), Qt::Key_F5, nullptr);
  ActionInform =
      uikit::MakeAction(this, "ActionInform", QStringLiteral("Подробнее о кодифицируемом объекте..."),
                        Qt::Key_F3, "dialog-information");
  // Not passed to the command bars; btnDelete triggers it, so the button and the action share
  // deleteObject().
  ActionDelete = uikit::MakeAction(this, "ActionDelete", QStringLiteral("Удалить"), Qt::Key_Delete, nullptr);
  const auto bars = uikit::MakeCommandBars(this, {ActionCollapse, ActionInform});
  TreeView_ = new QTreeWidget;
  TreeView_->setObjectName(QStringLiteral("TreeView"));
  TreeView_->setHeaderHidden(true);
  TreeView_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TreeView_, &QWidget::customContextMenuRequested, this, [this, popup = bars.popup](const QPoint& p) {
    // A scroll area reports the position in its viewport's coordinates, so the viewport, not the
    // tree widget, does the mapping.
    popup->popup(TreeView_->viewport()->mapToGlobal(p));
  });
  connect(TreeView_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) fillChildren(item->child(i));
  });
  connect(TreeView_, &QTreeWidget::currentItemChanged, this, [this] { currentChanged(); });
  // The tree's own reaction to a double click, expanding or collapsing the node, still takes
  // place.
  connect(TreeView_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (ActionInform->isEnabled()) ActionInform->trigger();
  });
  connect(ActionCollapse, &QAction::triggered, this, [this] { collapse(); });
  connect(ActionInform, &QAction::triggered, this, [this] { logic_.Inform(); });
  connect(ActionDelete, &QAction::triggered, this, [this] { deleteObject(); });

  btnDelete = new QPushButton(QStringLiteral("O&K"));
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  connect(btnDelete, &QPushButton::clicked, ActionDelete, &QAction::trigger);
  btnExit = new QPushButton(logic_.Window().exitCaption);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  btnHelp = new QPushButton(QStringLiteral("С&правка"));
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  connect(btnHelp, &QPushButton::clicked, this,
          [this] { core::ShowHelpContext(logic_.Window().helpContext); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (auto* b : {btnDelete, btnExit, btnHelp}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bars.toolBar);
  layout->addWidget(TreeView_, 1);
  layout->addLayout(buttons);
  resize(460, 420);
}

// A null parent makes a top-level item. The item's constructor attaches it to the parent or tree,
// which then owns it, so callers free nothing.
QTreeWidgetItem* TfrmCodificationDelete::addNode(QTreeWidgetItem* parent, bo::BusinessObject* object) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView_);
  item->setText(0, logic_.NodeText(object));
  item->setIcon(0, NodeIcon(object, false));
  item->setData(0, kObjectRole, QVariant::fromValue<void*>(object));
  return item;
}

void TfrmCodificationDelete::fillChildren(QTreeWidgetItem* item) {
  // Nodes are made one level ahead of what shows, so each has its expander.
  if (item->data(0, kFilledRole).toBool()) return;
  // Set before the children are added and even when there are none, so opening a node again after
  // a collapse adds nothing twice.
  item->setData(0, kFilledRole, true);
  for (auto* child : logic_.Children(objectOf(item))) addNode(item, child);
}

void TfrmCodificationDelete::currentChanged() {
  logic_.SetCurrentNode(objectOf(TreeView_->currentItem()));
  ActionInform->setEnabled(logic_.InformEnabled());
}

// Leaves no current node, so logic_ gets null and ActionInform follows from that. The direct call
// at the end covers a tree that had no current item already and so raised no signal.
void TfrmCodificationDelete::collapse() {
  TreeView_->clearSelection();
  TreeView_->setCurrentItem(nullptr);
  TreeView_->collapseAll();
  currentChanged();
}

// Kept leaves the window open for another try; each other outcome closes it.
void TfrmCodificationDelete::deleteObject() {
  if (logic_.Confirm() != CodificationDeleteLogic::Outcome::Kept) accept();
}

// A null object answers false without opening a window. Deleted() is read while the window still
// exists, since logic_ is its member.
bool DeleteCodification(CodificationDeleteKind kind, bo::BusinessObject* object) {
  if (!object) return false;
  TfrmCodificationDelete window(kind, object, QApplication::activeWindow());
  window.exec();
  return window.Logic().Deleted();
}

}  // namespace codifier
