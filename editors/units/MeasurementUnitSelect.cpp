/*
 * Runs the modal unit picker over a tree of catalogue objects. The constructor mirrors the server
 * into the object system and then builds the rows from the mirrored objects, each row carrying the
 * address of its object. Selection changes switch the select button, and choose stores the new ID
 * before it accepts; closing in another way leaves the given ID as the result.
 * SelectMeasurementUnit wraps this into one blocking call.
 */
#include "editors/units/MeasurementUnitSelect.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/LookUps.h"
#include "editors/units/MeasurementUnitPopupLogic.h"
#include "editors/units/MeasurementUnitSelectLogic.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"
#include "units_server/client/OrvandoClient.h"

namespace editors {
namespace {

constexpr int ObjectRole = Qt::UserRole + 1;

// The role holds a plain address, written by fill as a TAbsTreeElement* and read back as the same
// type. The row does not own the object: it lives in the ObjectSystem, and the next MirrorUnitTree
// deletes it. A null item gives null, which IsUnitNode accepts.
TAbsTreeElement* elementOf(const QTreeWidgetItem* item) {
  return item ? reinterpret_cast<TAbsTreeElement*>(item->data(0, ObjectRole).value<quintptr>()) : nullptr;
}

// Entities show the group pictures, closed or open; units their own.
void setIcon(QTreeWidgetItem* item) {
  const int image = catalogue::ObjectNodeImages(elementOf(item), item->isExpanded()).image;
  item->setIcon(0, uikit::ImageIcon(uikit::ImageList::Tree, image));
}

// An action's shortcut works only after the action is added to a widget, hence addAction. The
// owner is also the connection's context, so run is not called once the owner is gone.
QAction* shortcut(QWidget* owner, const QKeySequence& key, std::function<void()> run) {
  auto* action = new QAction(owner);
  action->setShortcut(key);
  action->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(action, &QAction::triggered, owner, std::move(run));
  owner->addAction(action);
  return action;
}

}  // namespace

TfrmMeasurementUnitSelect::TfrmMeasurementUnitSelect(bo::ObjectSystem& system,
                                                     const orvando::IOrvando& server, const QString& unitID,
                                                     QWidget* parent)
    : QDialog(parent), system_(system), given_(unitID), result_(unitID) {
  setObjectName("frmMeasurementUnitSelect");
  setWindowTitle(QString::fromUtf8("Выбор единицы измерения"));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("btvMUnits");
  tree_->setHeaderHidden(true);
  select_ = new QPushButton(QString::fromUtf8("Вы&брать"), this);
  auto* collapse = new QPushButton(QString::fromUtf8("Свернуть дерево"), this);
  auto* exit = new QPushButton(QString::fromUtf8("В&ыход"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(select_);
  buttons->addWidget(collapse);
  buttons->addStretch();
  buttons->addWidget(exit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addLayout(buttons);
  resize(360, 440);

  // The mirror must be complete before fill, which reads the object system and not the server. The
  // null parent makes fill start at the roots.
  MirrorUnitTree(system_, server);
  fill(tree_->invisibleRootItem(), nullptr);

  connect(select_, &QPushButton::clicked, this, &TfrmMeasurementUnitSelect::choose);
  connect(collapse, &QPushButton::clicked, this, &TfrmMeasurementUnitSelect::collapseTree);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  shortcut(this, QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { choose(); });
  shortcut(this, QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { choose(); });
  shortcut(this, QKeySequence(Qt::Key_F5), [this] { collapseTree(); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // A double click on a nature or an entity is left to the tree, which expands or collapses the
    // node.
    if (IsUnitNode(elementOf(item))) choose();
  });
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &TfrmMeasurementUnitSelect::updateActions);
  connect(tree_, &QTreeWidget::itemExpanded, this, setIcon);
  connect(tree_, &QTreeWidget::itemCollapsed, this, setIcon);
  updateActions();
}

void TfrmMeasurementUnitSelect::fill(QTreeWidgetItem* item, TAbsTreeElement* parent) {
  // Units are not descended into, so a parent is null or a mirrored TMEntity and the downcast
  // holds.
  auto* node = static_cast<TAbsTreeNode*>(parent);
  for (TAbsTreeElement* child : UnitTreeChildren(system_, node)) {
    auto* row = new QTreeWidgetItem(item, {child->Get_Name()});
    row->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(child)));
    setIcon(row);
    if (!IsUnitNode(child)) fill(row, child);
  }
}

TAbsTreeElement* TfrmMeasurementUnitSelect::selected() const {
  const QList<QTreeWidgetItem*> items = tree_->selectedItems();
  return items.isEmpty() ? nullptr : elementOf(items.first());
}

void TfrmMeasurementUnitSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The given unit is looked up on the first show only; a later show keeps the selection the user
  // has made.
  if (located_) return;
  located_ = true;
  if (TMUnit* unit = FindMirroredUnit(system_, given_)) {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if (elementOf(*it) == unit) {
        tree_->setCurrentItem(*it);
        // Scrolling also expands the collapsed parents, so the unit becomes visible in a tree that
        // starts closed.
        tree_->scrollToItem(*it);
        break;
      }
  }
  raise();
  activateWindow();
  tree_->setFocus();
  updateActions();
}

void TfrmMeasurementUnitSelect::updateActions() { select_->setEnabled(IsUnitNode(selected())); }

void TfrmMeasurementUnitSelect::choose() {
  // The keyboard shortcuts get here even while the button is disabled, so the test is repeated.
  if (!IsUnitNode(selected())) return;
  result_ = PickedUnitID(given_, selected());
  accept();
}

void TfrmMeasurementUnitSelect::collapseTree() {
  // Without this a unit hidden in a closed node would stay selected, and Ctrl+Enter would still
  // choose it.
  tree_->clearSelection();
  tree_->setCurrentItem(nullptr);
  tree_->collapseAll();
  updateActions();
}

QString SelectMeasurementUnit(const catalogue::Session& session, const QString& unitID, quintptr client) {
  Q_UNUSED(client);  // the client's window is another program's: nothing to parent to
  const orvando::IOrvando* server = UnitPopupServer(nullptr, *session.context);
  if (!server) throw veltrano::Error(QString::fromUtf8("Сервер единиц измерения недоступен"));
  if (!session.isOpen()) throw veltrano::Error(QStringLiteral("no catalogue is open"));
  TfrmMeasurementUnitSelect form(*session.system, *server, unitID);
  uikit::DialogRegistration registration(&form);
  form.exec();
  // The code from exec() is not needed: the result differs from the given ID only if choose has
  // run.
  return form.Result();
}

}  // namespace editors
