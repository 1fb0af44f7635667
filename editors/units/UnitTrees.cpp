/*
 * Holds two widgets over the units server: a dialog, kept as one shared instance, that picks a
 * unit under its nature, and a panel that binds an entity picked in a tree. Both wait for a show
 * event before they read the server, and both keep a partly filled tree when reading fails. An
 * item can be picked only through the ID stored under ItemIDRole. The panel keeps the bound ID,
 * the marked item and the action's state in step, and tells its callback last.
 */
#include "editors/units/UnitTrees.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "catalogue/UnitsPresentation.h"
#include "core/widgets/Help.h"
#include "editors/units/MeasurementUnitPopupLogic.h"
#include "editors/units/MeasurementUnitSelectLogic.h"
#include "platform/ui/IconTable.h"
#include "units_server/client/OrvandoClient.h"

namespace editors {
namespace {

constexpr int MUnitSelectHelp = 307;
constexpr int BoundImage = 24;
// The pictures of the tree of natures: a nature closed and open, a unit.
constexpr int NatureImage = 0;
constexpr int OpenNatureImage = 2;
constexpr int UnitImage = 16;

// Serves the expand and collapse signals of the whole tree, so items with a parent, the units, are
// passed over and keep their own picture. fill also calls it for each new nature, which is
// top-level from its construction on.
void setNatureIcon(QTreeWidgetItem* item) {
  if (item->parent()) return;
  item->setIcon(0,
                uikit::ImageIcon(uikit::ImageList::Tree, item->isExpanded() ? OpenNatureImage : NatureImage));
}

// The owner gets the action both as a child, which ties their lifetimes, and through addAction,
// without which the shortcut would not fire.
void addShortcut(QWidget* owner, const QKeySequence& key, std::function<void()> run) {
  auto* action = new QAction(owner);
  action->setShortcut(key);
  action->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(action, &QAction::triggered, owner, std::move(run));
  owner->addAction(action);
}

// Hands out a reference to the pointer itself, so that CreateMUnitSelectForm can assign through
// it. It is null until then.
TfrmMUnitSelect*& theForm() {
  static TfrmMUnitSelect* form = nullptr;
  return form;
}

}  // namespace

TfrmMUnitSelect::TfrmMUnitSelect(const catalogue::WindowContext& context, const orvando::IOrvando* server,
                                 QWidget* parent)
    : QDialog(parent), context_(context), server_(server) {
  setObjectName("frmMUnitSelect");
  setWindowTitle(QString::fromUtf8("Выбор единицы измерения"));
  setProperty("helpContext", MUnitSelectHelp);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("TreeView");
  tree_->setHeaderHidden(true);
  select_ = new QPushButton(QString::fromUtf8("Вы&брать"), this);
  auto* collapse = new QPushButton(QString::fromUtf8("Свернуть дерево"), this);
  auto* exit = new QPushButton(QString::fromUtf8("В&ыход"), this);
  auto* help = new QPushButton(QString::fromUtf8("С&правка"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {select_, collapse}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {exit, help}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addLayout(buttons);
  resize(340, 420);
  connect(select_, &QPushButton::clicked, this, &TfrmMUnitSelect::choose);
  connect(collapse, &QPushButton::clicked, tree_, &QTreeWidget::collapseAll);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(MUnitSelectHelp); });
  addShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { choose(); });
  addShortcut(this, QKeySequence(Qt::Key_F5), [this] { tree_->collapseAll(); });
  // This fires for natures too; choose finds no ID there and returns.
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { choose(); });
  connect(tree_, &QTreeWidget::currentItemChanged, this, &TfrmMUnitSelect::updateActions);
  connect(tree_, &QTreeWidget::itemExpanded, this, setNatureIcon);
  connect(tree_, &QTreeWidget::itemCollapsed, this, setNatureIcon);
  updateActions();
}

// Also serves as the test for a pickable item: a nature has no data under ItemIDRole and gives an
// empty string, just like no current item.
QString TfrmMUnitSelect::SelectedUnitID() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  return item ? item->data(0, catalogue::ItemIDRole).toString() : QString();
}

void TfrmMUnitSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The form can be shown again, so the answer of the previous showing is cleared first.
  Selected = false;
  // An empty tree is the only sign that filling is still due. If no server was there or no nature
  // was read, the next show tries again.
  if (tree_->topLevelItemCount() == 0) fill();
  // Natures carry no ID and would match an empty one, so an empty preselection must not start the
  // search. Without a match the current item stays as it was.
  if (!PreselectedUnitID.isEmpty())
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if ((*it)->data(0, catalogue::ItemIDRole).toString() == PreselectedUnitID) {
        tree_->setCurrentItem(*it);
        tree_->scrollToItem(*it);
        break;
      }
  updateActions();
}

// Once per run: the tree stays filled.
void TfrmMUnitSelect::fill() {
  const orvando::IOrvando* server = UnitPopupServer(server_, context_);
  if (!server) return;
  // Override cursors stack up, so each one set needs its restore. The early return for a missing
  // server comes before this line, and a reading error is caught so that control still reaches the
  // restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    const orvando::IMNatureCol natures = server->MNatureCol();
    for (int i = 0; i < natures.Count(); ++i) {
      const orvando::IMNature nature = natures.Item(i);
      auto* node = new QTreeWidgetItem(tree_, {nature.Name()});
      setNatureIcon(node);
      const orvando::IMUnitCol units = nature.MUnitCol();
      for (int j = 0; j < units.Count(); ++j) {
        auto* unit = new QTreeWidgetItem(node, {units.Item(j).Name()});
        unit->setData(0, catalogue::ItemIDRole, units.Item(j).ID());
        unit->setIcon(0, uikit::ImageIcon(uikit::ImageList::Tree, UnitImage));
      }
    }
  } catch (const std::exception&) {
    // An unreadable server leaves what was read.
  }
  // Sorts the units within each nature as well as the natures. It comes after the catch, so a
  // partly read tree is sorted too.
  tree_->sortItems(0, Qt::AscendingOrder);
  QApplication::restoreOverrideCursor();
}

void TfrmMUnitSelect::updateActions() { select_->setEnabled(!SelectedUnitID().isEmpty()); }

void TfrmMUnitSelect::choose() {
  // The shortcut and the double click do not look at the button's state, so a missing ID is
  // refused here.
  if (SelectedUnitID().isEmpty()) return;
  // Set before accept(), so that code reacting to the dialog's end already finds it.
  Selected = true;
  accept();
}

TfrmMUnitSelect* MUnitSelectForm() { return theForm(); }

// Only the first call creates the form. Later calls keep it along with the context it was made
// with, whatever context they pass.
void CreateMUnitSelectForm(const catalogue::WindowContext& context) {
  if (!theForm()) theForm() = new TfrmMUnitSelect(context);
}

TfrmTVEntity::TfrmTVEntity(const catalogue::WindowContext& context, int mode, const QString& boundID,
                           EntityBindCallback bind, const orvando::IOrvando* server, QWidget* parent)
    : QWidget(parent),
      context_(context),
      mode_(mode),
      boundID_(boundID),
      bind_(std::move(bind)),
      server_(server) {
  setObjectName("frmTVEntity");
  view_ = new QTreeView(this);
  view_->setObjectName("tvEntity");
  view_->setHeaderHidden(true);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  model_ = new QStandardItemModel(this);
  view_->setModel(model_);
  binding_ = new QAction(QString::fromUtf8("Связать"), this);
  binding_->setObjectName("ActionBinding");
  binding_->setShortcut(QKeySequence(Qt::Key_Insert));
  // Insert works while the focus is in the panel or one of its children, and leaves the key alone
  // elsewhere in the host window.
  binding_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(binding_);
  auto* bar = new QToolBar(this);
  bar->addAction(binding_);
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  view_->addAction(binding_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(view_);
  connect(binding_, &QAction::triggered, this, &TfrmTVEntity::bind);
  connect(view_, &QTreeView::doubleClicked, this, [this] {
    // The view's signal bypasses the action, so its enabled state has to be asked for here.
    if (binding_->isEnabled()) this->bind();
  });
  // setModel gives the view a new selection model, so this connection must come after it.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmTVEntity::updateBinding);
  updateBinding();
}

QString TfrmTVEntity::selectedID() const {
  // Without a current item the index is invalid and the text empty, which CanBindEntity refuses.
  return view_->currentIndex().data(catalogue::ItemIDRole).toString();
}

void TfrmTVEntity::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (filled_) return;
  // Set before the server is asked, so a missing or failing server is not tried again at the next
  // show, unlike in the dialog.
  filled_ = true;
  fill();
}

void TfrmTVEntity::fill() {
  const orvando::IOrvando* server = UnitPopupServer(server_, context_);
  if (!server) return;
  try {
    boundItem_ = catalogue::FillEntityTree(*server, *model_, boundID_);
  } catch (const std::exception&) {
    boundItem_ = nullptr;  // the tree stays as far as it was filled
  }
  if (boundItem_) {
    boundItem_->setIcon(uikit::ImageIcon(uikit::ImageList::Tree, BoundImage));
    view_->setCurrentIndex(boundItem_->index());
    view_->scrollTo(boundItem_->index());
  }
  // Needed even without a bound item, when no change of the current item may have updated the
  // action.
  updateBinding();
}

void TfrmTVEntity::updateBinding() { binding_->setEnabled(CanBindEntity(mode_, selectedID(), boundID_)); }

void TfrmTVEntity::bind() {
  const QModelIndex current = view_->currentIndex();
  // Checked here as well as through the action's state, because itemFromIndex below needs a valid
  // index to give an item.
  if (!current.isValid() || !CanBindEntity(mode_, selectedID(), boundID_)) return;
  if (boundItem_) boundItem_->setIcon(QIcon());
  boundItem_ = model_->itemFromIndex(current);
  boundItem_->setIcon(uikit::ImageIcon(uikit::ImageList::Tree, BoundImage));
  // Must precede updateBinding. With "A" bound and "B" selected, boundID_ becomes "B", selection
  // and binding are now equal, and the action goes off until another node is current.
  boundID_ = selectedID();
  updateBinding();
  view_->viewport()->update();
  // Comes last, so the callback finds the panel with its new binding already in place.
  if (bind_) bind_(this);
}

// With a host the panel becomes its child and joins its layout, which is created if missing.
// Without one the panel has no parent, opens as a window of its own and is the caller's to delete.
TfrmTVEntity* CreateEntityPanel(const catalogue::WindowContext& context, int mode, const QString& boundID,
                                QWidget* host, EntityBindCallback bind, const orvando::IOrvando* server) {
  auto* panel = new TfrmTVEntity(context, mode, boundID, std::move(bind), server, host);
  if (host) {
    if (!host->layout()) new QVBoxLayout(host);
    host->layout()->setContentsMargins(0, 0, 0, 0);
    host->layout()->addWidget(panel);
  }
  // In a visible host this leads to showEvent and fills the tree before the function returns; in a
  // hidden one filling waits until the host appears.
  panel->show();
  return panel;
}

}  // namespace editors
