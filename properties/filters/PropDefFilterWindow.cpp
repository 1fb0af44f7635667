/*
 * Shows the filter names in a combo box and the property definition groups in a tree whose icons
 * tell how far the chosen filter covers each node. User commands are QActions found by object
 * name; they call PropDefFilterLogic, then refresh the view. Changes to the list of filters go
 * through fillNames, which leads to chooseName, paintMarks and updateActions, while tree commands
 * go straight to paintMarks. The tree and the list are filled in showEvent, not in the
 * constructor.
 */
#include "properties/filters/PropDefFilterWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/LookUps.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MenuTools.h"
#include "platform/ui/WindowOpener.h"
#include "properties/filters/FilterEditor.h"
#include "window_entries/EditorsEntries.h"

namespace properties {

namespace {

constexpr int kHelpContext = 38;
// Qt::UserRole itself holds the group pointer, so the mark takes the next role.
constexpr int kMarkRole = Qt::UserRole + 1;
const QString kFileFilter = QStringLiteral("Файлы фильтров (*.flt);;Все файлы (*.*)");

// A check box drawn empty, half-filled or ticked.
QIcon markIcon(int mark) {
  QPixmap p(16, 16);
  // A new pixmap has undefined content, so it is cleared before the box is drawn.
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  g.setBrush(Qt::white);
  g.drawRect(QRectF(2.5, 2.5, 11, 11));
  if (mark == kMarkSome) g.fillRect(QRectF(5, 5, 6, 6), QColor(0x60, 0x80, 0xC0));
  if (mark == kMarkAll) {
    g.setPen(QPen(QColor(0x10, 0x60, 0x10), 2));
    g.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 4.5)}));
  }
  return QIcon(p);
}

// The pointer is stored as void*, so it must be put in as a TPropDefGroup* and taken out as the
// same type; a cast from void* cannot adjust for a base class. A null item gives null, which lets
// callers pass currentItem() directly.
TPropDefGroup* groupOf(const QTreeWidgetItem* item) {
  return item ? static_cast<TPropDefGroup*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

// The order matters: makeMenus and updateActions look actions up by name, so makeActions comes
// before the menus and before the signals are connected. The logic gets EditFilterName as its way
// to ask for a name.
TfrmPropDefFilter::TfrmPropDefFilter(const catalogue::Session& session, TPropDefFilters& filters,
                                     QWidget* parent)
    : QDialog(parent), session_(session), logic_(filters, EditFilterName) {
  setObjectName(QStringLiteral("frmPropDefFilter"));
  setWindowTitle(QStringLiteral("Фильтры свойств"));
  setProperty("helpContext", kHelpContext);
  auto* layout = new QVBoxLayout(this);
  cbNames_ = new QComboBox(this);
  cbNames_->setObjectName(QStringLiteral("cbNames"));
  btv_ = new QTreeWidget(this);
  btv_->setObjectName(QStringLiteral("btv"));
  btv_->setHeaderHidden(true);
  btv_->setContextMenuPolicy(Qt::ActionsContextMenu);
  layout->addWidget(cbNames_);
  layout->addWidget(btv_, 1);
  makeActions();
  makeMenus();
  resize(420, 480);
  connect(cbNames_, &QComboBox::currentTextChanged, this, &TfrmPropDefFilter::chooseName);
  connect(btv_, &QTreeWidget::currentItemChanged, this, &TfrmPropDefFilter::updateActions);
  // Double click goes through the action, so it takes the same path as the menu command.
  connect(btv_, &QTreeWidget::itemDoubleClicked, this, [this] { action("ActionToggle")->trigger(); });
}

// The name must be one that makeActions has used, since callers work with the result without a
// null test.
QAction* TfrmPropDefFilter::action(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name));
}

void TfrmPropDefFilter::makeActions() {
  // Builds the handler shared by the three tree commands: it applies the given logic step to the
  // current node's IDs. All marks are painted again because a change in one group can also change
  // the marks of the nodes above it.
  auto onTree = [this](void (PropDefFilterLogic::*step)(const QStringList&)) {
    return [this, step] {
      (logic_.*step)(currentIDs());
      paintMarks();
    };
  };
  connect(uikit::MakeAction(this, "ActionToggle", QStringLiteral("Изменить выделение"), {}, nullptr),
          &QAction::triggered, this, onTree(&PropDefFilterLogic::Toggle));
  connect(uikit::MakeAction(this, "ActionSelectAll", QStringLiteral("Выделить все"), QKeySequence("Ctrl+A"),
                            nullptr),
          &QAction::triggered, this, onTree(&PropDefFilterLogic::SelectAll));
  connect(uikit::MakeAction(this, "ActionUnselect", QStringLiteral("Снять выделение"), QKeySequence("Ctrl+C"),
                            nullptr),
          &QAction::triggered, this, onTree(&PropDefFilterLogic::Unselect));
  connect(uikit::MakeAction(this, "ActionDetails", QStringLiteral("Подробнее..."), QKeySequence(Qt::Key_F3),
                            nullptr),
          &QAction::triggered, this, &TfrmPropDefFilter::showGroup);
  connect(uikit::MakeAction(this, "ActionCollapse", QStringLiteral("Свернуть дерево"),
                            QKeySequence(Qt::Key_F5), nullptr),
          &QAction::triggered, this, [this] {
            // With no current node, updateActions turns off the details and selection commands.
            btv_->setCurrentItem(nullptr);
            btv_->collapseAll();
            updateActions();
          });
  connect(uikit::MakeAction(this, "ActionNew", QStringLiteral("Добавить новый фильтр..."),
                            QKeySequence(Qt::Key_Insert), nullptr),
          &QAction::triggered, this, &TfrmPropDefFilter::addFilter);
  connect(uikit::MakeAction(this, "ActionRename", QStringLiteral("Изменить наименование..."),
                            QKeySequence(Qt::Key_F4), nullptr),
          &QAction::triggered, this, &TfrmPropDefFilter::renameFilter);
  connect(uikit::MakeAction(this, "ActionDelete", QStringLiteral("Удалить фильтр"),
                            QKeySequence(Qt::Key_Delete), nullptr),
          &QAction::triggered, this, &TfrmPropDefFilter::deleteFilter);
  connect(uikit::MakeAction(this, "ActionExport", QStringLiteral("Сохранить условия фильтра..."),
                            QKeySequence("Ctrl+S"), nullptr),
          &QAction::triggered, this, &TfrmPropDefFilter::exportFilter);
  connect(uikit::MakeAction(this, "ActionImport", QStringLiteral("Загрузить условия фильтра..."),
                            QKeySequence("Ctrl+O"), nullptr),
          &QAction::triggered, this, &TfrmPropDefFilter::importFilter);
  connect(
      uikit::MakeAction(this, "ActionExit", QStringLiteral("Выход"), QKeySequence(Qt::Key_Escape), nullptr),
      &QAction::triggered, this, &QDialog::close);
}

void TfrmPropDefFilter::makeMenus() {
  auto* bar = new QMenuBar(this);
  // A QDialog has no menu bar of its own; the layout places this one above the other widgets.
  layout()->setMenuBar(bar);
  QMenu* file = bar->addMenu(QStringLiteral("&Файл"));
  file->addActions({action("ActionImport"), action("ActionExport")});
  file->addSeparator();
  file->addAction(action("ActionExit"));
  QMenu* service = bar->addMenu(QStringLiteral("&Сервис"));
  service->addActions({action("ActionNew"), action("ActionRename"), action("ActionDelete")});
  service->addSeparator();
  service->addAction(action("ActionCollapse"));
  bar->addAction(QStringLiteral("С&правка"), this, [] { core::ShowHelpContext(kHelpContext); });
  // With this policy Qt builds the context menu from the widget's own action list, so adding the
  // actions is enough. The tree got the same policy in the constructor.
  cbNames_->setContextMenuPolicy(Qt::ActionsContextMenu);
  cbNames_->addActions({action("ActionNew"), action("ActionRename"), action("ActionDelete"),
                        action("ActionImport"), action("ActionExport")});
  btv_->addActions({action("ActionToggle"), action("ActionSelectAll"), action("ActionUnselect"),
                    action("ActionDetails"), action("ActionCollapse")});
}

// Runs at each show and rebuilds both views. The tree has to exist before fillNames, because that
// call ends in paintMarks, which walks the tree's nodes.
void TfrmPropDefFilter::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  uikit::RegisterDialog(this);
  catalogue::FetchGroupTree(*session_.system, QStringLiteral("PropDef"));
  setupTree();
  fillNames(logic_.Chosen() ? logic_.Chosen()->Name() : QString());
  btv_->setFocus(Qt::OtherFocusReason);
}

// Undoes the registration made in showEvent, so the two calls stay paired over repeated shows.
void TfrmPropDefFilter::hideEvent(QHideEvent* event) {
  uikit::UnregisterDialog(this);
  QDialog::hideEvent(event);
}

void TfrmPropDefFilter::fillNames(const QString& select) {
  {
    // Clearing and refilling the box changes its current text, which would call chooseName for
    // names passed on the way. Signals stay blocked inside this block and chooseName is called
    // once after it.
    const QSignalBlocker block(cbNames_);
    cbNames_->clear();
    cbNames_->addItems(logic_.Names());
    // Qt::MatchFixedString ignores letter case, as the set's own search does.
    const int at = cbNames_->findText(select, Qt::MatchFixedString);
    // A name that is not found falls back to the first entry, and an empty list gets -1.
    cbNames_->setCurrentIndex(at >= 0 ? at : (cbNames_->count() ? 0 : -1));
  }
  chooseName(cbNames_->currentText());
}

// Reached both from the user's pick in the box and from fillNames, so the logic's choice follows
// the shown text.
void TfrmPropDefFilter::chooseName(const QString& name) {
  logic_.Choose(name);
  paintMarks();
}

// The items hold plain pointers to groups they do not own, so the groups must live as long as the
// items do.
void TfrmPropDefFilter::setupTree() {
  btv_->clear();
  for (TPropDefGroup* g : PropDefFilterLogic::Roots(*session_.system)) {
    auto* item = new QTreeWidgetItem(btv_, {g->Get_Name()});
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(g));
    addChildren(item);
  }
}

// Goes down until a group has no visible sub-groups. A hidden group is not entered, so visible
// groups under it do not appear in this branch either.
void TfrmPropDefFilter::addChildren(QTreeWidgetItem* parent) {
  for (TPropDefGroup* g : PropDefFilterLogic::SubGroups(*session_.system, groupOf(parent))) {
    auto* item = new QTreeWidgetItem(parent, {g->Get_Name()});
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(g));
    addChildren(item);
  }
}

// Visits collapsed nodes too and runs a group query for each, so the cost grows with the whole
// tree. The number is stored beside the icon for MarkOf to read. Without a chosen filter every
// node gets -1 and an empty icon.
void TfrmPropDefFilter::paintMarks() {
  for (QTreeWidgetItemIterator it(btv_); *it; ++it) {
    const int mark = logic_.Mark(PropDefFilterLogic::CollectGroupIDs(*session_.system, groupOf(*it)));
    (*it)->setData(0, kMarkRole, mark);
    (*it)->setIcon(0, mark == kNoMark ? QIcon() : markIcon(mark));
  }
  updateActions();
}

// A node not painted yet has no stored value and reads as 0, the same as a node with no marked
// groups.
int TfrmPropDefFilter::MarkOf(const QTreeWidgetItem* item) { return item->data(0, kMarkRole).toInt(); }

QString TfrmPropDefFilter::SelectedName() const { return cbNames_->currentText(); }

// Gives an empty list without a current node, which the three selection steps take as nothing to
// do.
QStringList TfrmPropDefFilter::currentIDs() const {
  TPropDefGroup* g = groupOf(btv_->currentItem());
  return g ? PropDefFilterLogic::CollectGroupIDs(*session_.system, g) : QStringList();
}

// Filter commands depend on the combo box, selection commands on both the logic's chosen filter
// and the current node. Must run after a change of either; paintMarks ends with it for that
// reason.
void TfrmPropDefFilter::updateActions() {
  const bool named = cbNames_->count() > 0 && cbNames_->currentIndex() >= 0;
  const bool group = groupOf(btv_->currentItem()) != nullptr;
  for (const char* a : {"ActionExport", "ActionDelete", "ActionRename"}) action(a)->setEnabled(named);
  action("ActionDetails")->setEnabled(group);
  for (const char* a : {"ActionToggle", "ActionSelectAll", "ActionUnselect"})
    action(a)->setEnabled(logic_.SelectionCommandsEnabled(group));
  cbNames_->setEnabled(cbNames_->count() > 0);
}

// Null means the user backed out, and the view then stays as it is. Otherwise the list is filled
// again so that the new name takes its sorted place.
void TfrmPropDefFilter::addFilter() {
  if (TPropDefFilter* f = logic_.AddNew()) fillNames(f->Name());
}

void TfrmPropDefFilter::renameFilter() {
  if (logic_.RenameChosen()) fillNames(logic_.Chosen()->Name());
}

// The logic has already chosen the first remaining filter, so the list follows that choice; an
// empty name is passed when none is left.
void TfrmPropDefFilter::deleteFilter() {
  if (logic_.DeleteChosen()) fillNames(logic_.Chosen() ? logic_.Chosen()->Name() : QString());
}

void TfrmPropDefFilter::exportFilter() {
  if (!logic_.Chosen()) return;
  // The dialog's overwrite question is off because Export asks its own; with both, the user would
  // be asked twice.
  const QString path = uikit::SaveFileName(this, logic_.Chosen()->Name() + ".flt", kFileFilter,
                                           QFileDialog::DontConfirmOverwrite);
  if (!path.isEmpty()) logic_.Export(path);
}

void TfrmPropDefFilter::importFilter() {
  const QString path = uikit::OpenFileName(this, {}, kFileFilter);
  if (path.isEmpty()) return;
  logic_.Import(path);
  // Runs after a failed import as well: the choice is then unchanged, so the same name is selected
  // again. The logic has already shown the error.
  fillNames(logic_.Chosen() ? logic_.Chosen()->Name() : cbNames_->currentText());
}

void TfrmPropDefFilter::showGroup() {
  if (TPropDefGroup* g = groupOf(btv_->currentItem()))
    uikit::windowOpener().call(editors::kEditGroup, 2, g, 0);
}

// Blocks until the window is closed, then reads the name from the combo box, which still exists
// because the window is a local object. The result is empty for a null set or when no filter is
// left.
QString ShowPropDefFilter(const catalogue::Session& session, TPropDefFilters* filters) {
  if (!filters) return {};
  TfrmPropDefFilter window(session, *filters, QApplication::activeWindow());
  window.exec();
  return window.SelectedName();
}

}  // namespace properties
