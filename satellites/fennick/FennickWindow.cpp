/*
 * Puts the window together from a bar with two trees, a parameter grid and the frame that holds
 * them. Selecting a tree item makes the bar ask the view to fill the grid, while commands go
 * through the frame to the view's handlers. A handler usually shows a dialog, writes to the
 * database and then either patches the tree items in place or reloads the trees. The bar's
 * favoritesActive_ flag, set by focus, decides which context menu appears and feeds the command
 * states. The bar loads nothing into the grid until setView has given it the view.
 */
#include "satellites/fennick/FennickWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "platform/ui/UiService.h"
#include "satellites/fennick/FennickDialogs.h"
#include "satellites/shell/Commands.h"

namespace satellites::fennick {
namespace {

FrameDescription fennickDescription() {
  FrameDescription d;
  d.program = Program::Fennick;
  d.frameTitle = "Вермодан. Производители и поставщики 1.0.";
  d.appTitle = "Производители и поставщики";
  d.captionText = "Данные о предприятии";
  d.toolbarText = "Standard";
  d.aboutText = "Вермодан. Производители и поставщики 1.0.";
  d.toolbar = {
      cmd::Search, 0,           cmd::ViewMenu, 0, cmd::IncludeFavorite, cmd::ExcludeFavorite, cmd::NewGroup,
      cmd::Add,    cmd::Change, cmd::Delete,   0, cmd::About,           cmd::ContextHelp};
  d.menus = {{"&Файл", {cmd::Exit}},
             {"&Редактор", {cmd::NewGroup, cmd::IncludeFavorite, cmd::Add, cmd::Change, cmd::Delete}},
             {"&Вид", {cmd::ViewToolbar, cmd::ViewWorkspace, cmd::ViewStatusBar}},
             {"Сервис", {cmd::Search, 0, cmd::Font}},
             {"&?", {cmd::HelpContents, 0, cmd::About}}};
  d.texts = {{cmd::Search, "Поиск"},
             {cmd::Change, "Изменить данные"},
             {cmd::Add, "Добавить данные"},
             {cmd::Delete, "Удалить"},
             {cmd::Font, "Шрифт"},
             {cmd::NewGroup, "Новая группа предприятий"},
             {cmd::IncludeFavorite, "Включить в избранное"},
             {cmd::ExcludeFavorite, "Исключить из избранного"}};
  return d;
}

// A context-menu entry that runs the frame's command and shows its state.
void addEntry(QMenu* menu, CMainFrame* frame, int id, const QString& text) {
  QAction* a = menu->addAction(text);
  a->setData(id);
  a->setObjectName(QStringLiteral("cmd%1").arg(id));
  // The enabled state is copied once, when the entry is made, so callers run updateCommandStates
  // before adding entries. A command the frame does not know leaves its entry enabled.
  if (QAction* command = frame->command(id)) a->setEnabled(command->isEnabled());
  QObject::connect(a, &QAction::triggered, frame, [frame, id] { frame->dispatch(id); });
}

// Every object of an item's subtree, the item first.
void subtreeRefs(const QTreeWidgetItem* item, QList<ObjectRef>& out) {
  out << RefOf(item);
  for (int i = 0; i < item->childCount(); ++i) subtreeRefs(item->child(i), out);
}

}  // namespace

CPlantTreeCtrl::CPlantTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void CPlantTreeCtrl::DeleteAllItems() {
  // Clearing can change the selection while the items are going. OnSelChanged returns early while
  // the guard is set, so no enterprise is loaded on the way.
  guard_ = true;
  clear();
  guard_ = false;
}

void CPlantTreeCtrl::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  emit focused();
}

CWorkspaceBar::CWorkspaceBar(DataSource& source, CMainFrame* frame, QWidget* parent)
    : QTabWidget(parent), source_(source), frame_(frame) {
  setObjectName("workspaceTabs");
  setTabPosition(QTabWidget::South);
  plants_ = new CPlantTreeCtrl(this);
  plants_->setObjectName("plantTree");
  favorites_ = new CFavoritesTreeCtrl(this);
  favorites_->setObjectName("favoritesTree");
  addTab(plants_, style()->standardIcon(QStyle::SP_DirIcon), "Предприятия");
  addTab(favorites_, style()->standardIcon(QStyle::SP_DialogYesButton), "Избранное");
  // Both tab captions stay readable: the bar widens rather than scrolls.
  tabBar()->setUsesScrollButtons(false);
  connect(plants_, &CPlantTreeCtrl::focused, this, [this] { setFavoritesActive(false); });
  connect(favorites_, &CPlantTreeCtrl::focused, this, [this] { setFavoritesActive(true); });
  connect(plants_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(plants_); });
  connect(favorites_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(favorites_); });
  // view_ is still null here, so a selection change during this first fill is ignored by
  // OnSelChanged.
  LoadRootGroups();
  favoritesActive_ = false;
}

void CWorkspaceBar::setFavoritesActive(bool active) {
  favoritesActive_ = active;
  // Emitted even when the flag keeps its value, so each time a tree regains the focus the command
  // states are worked out anew.
  emit activeTreeChanged();
}

void CWorkspaceBar::LoadRootGroups() {
  Catalogue catalogue;
  if (!LoadCatalogue(source_, catalogue)) return;  // the trees keep what they had
  // Both trees come from one read and therefore show the same rows. They are cleared only after
  // that read has succeeded.
  const Trees trees = BuildTrees(catalogue);
  plants_->DeleteAllItems();
  favorites_->DeleteAllItems();
  FillTree(plants_, trees.plants);
  FillTree(favorites_, trees.favorites);
}

void CWorkspaceBar::LoadFavoriteRoots() {
  Catalogue catalogue;
  if (!LoadCatalogue(source_, catalogue)) return;
  favorites_->DeleteAllItems();
  FillTree(favorites_, BuildFavoriteTree(catalogue));
  // The reload may have emptied the favourites tree or given it its first item, and
  // ExcludeFavorite depends on that, so the view has to recompute the command states.
  emit activeTreeChanged();
}

void CWorkspaceBar::OnSelChanged(CPlantTreeCtrl* tree) {
  if (tree->guard() || !view_) return;
  const auto selected = tree->selectedItems();
  // Losing the selection leaves the grid as it was; handlers that need it blank call emptyGrid
  // themselves.
  if (selected.isEmpty()) return;
  const ObjectRef ref = RefOf(selected.first());
  // Only the enterprises tree updates this flag; a selection among the favourites leaves it alone.
  if (tree == plants_) selectedIsPlant_ = ref.kind == Kind::Plant;
  view_->LoadPlant(ref);
}

std::unique_ptr<QMenu> CWorkspaceBar::makeContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  // Must come before the entries are added, because addEntry copies the state the commands have at
  // that moment.
  if (view_) view_->updateCommandStates();
  if (!favoritesActive_) {
    menu->setObjectName("menu161");
    addEntry(menu.get(), frame_, cmd::Search, "&Поиск");
    menu->addSeparator();
    addEntry(menu.get(), frame_, cmd::IncludeFavorite, "&Включить в избранное");
    addEntry(menu.get(), frame_, cmd::NewGroup, "&Новая группа предприятий");
    addEntry(menu.get(), frame_, cmd::Add, "&Добавить данные");
    addEntry(menu.get(), frame_, cmd::Delete, "&Удалить");
    // In this menu search and inclusion are always offered.
    for (QAction* a : menu->actions())
      if (a->data().toInt() == cmd::Search || a->data().toInt() == cmd::IncludeFavorite) a->setEnabled(true);
  } else {
    menu->setObjectName("menu162");
    addEntry(menu.get(), frame_, cmd::ExcludeFavorite, "&Исключить из избранного");
  }
  return menu;
}

void CWorkspaceBar::contextMenuEvent(QContextMenuEvent* event) {
  auto menu = makeContextMenu();
  // exec blocks until the menu closes, so the menu owned by this function outlives the user's
  // choice.
  menu->exec(event->globalPos());
}

CFennickView::CFennickView(CMainFrame* frame, DataSource& source, CWorkspaceBar* bar)
    : SatelliteView(frame), source_(source), bar_(bar) {
  setObjectName("view");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  grid_ = new QTableWidget(0, 2, this);
  grid_->setObjectName("grid");
  grid_->setHorizontalHeaderLabels({"Параметр", "Значение"});
  grid_->verticalHeader()->setVisible(false);
  grid_->setColumnWidth(1, grid_->horizontalHeader()->defaultSectionSize() * 4);
  grid_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grid_);
  // Nothing typed into the view's grid is kept: an edit gives the cell its text back.
  connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // The text to restore sits in UserRole. setText raises itemChanged once more, but by then the
    // text equals the kept one and the handler stops. A cell without UserRole data would be
    // blanked, which is why LoadPlant blocks the grid's signals while filling.
    const QString kept = item->data(Qt::UserRole).toString();
    if (item->text() != kept) item->setText(kept);
  });
  frame->setHandler(cmd::Add, [this] { OnAddPlant(); });
  frame->setHandler(cmd::Change, [this] { OnEditPlant(); });
  frame->setHandler(cmd::NewGroup, [this] { OnAddGroup(); });
  frame->setHandler(cmd::Delete, [this] { OnDelete(); });
  frame->setHandler(cmd::IncludeFavorite, [this] { OnIncludeFavorite(); });
  frame->setHandler(cmd::ExcludeFavorite, [this] { OnExcludeFavorite(); });
  frame->setHandler(cmd::Font, [this] { OnFont(); });
  frame->setHandler(cmd::Search, [this] { OnSearch(); });
  connect(bar_, &CWorkspaceBar::activeTreeChanged, this, [this] { updateCommandStates(); });
}

void CFennickView::emptyGrid() { grid_->setRowCount(0); }

void CFennickView::LoadPlant(const ObjectRef& ref) {
  // Emptied before anything else, so a group, or an enterprise whose values cannot be read, leaves
  // no rows from the previous selection.
  emptyGrid();
  if (ref.kind != Kind::Plant) return;
  const auto values = LoadPlantValues(source_, ref.id).value_or(QList<std::pair<QString, QString>>{});
  // Name cells carry no UserRole text, so an itemChanged for one of them would make the
  // constructor's handler wipe the name.
  const QSignalBlocker block(grid_);
  grid_->setRowCount(int(values.size()));
  for (int r = 0; r < values.size(); ++r) {
    auto* name = new QTableWidgetItem(values[r].first);
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    grid_->setItem(r, 0, name);
    auto* value = new QTableWidgetItem(values[r].second);
    // The stored value is what the itemChanged handler puts back after an edit, so it must equal
    // the displayed text.
    value->setData(Qt::UserRole, values[r].second);
    grid_->setItem(r, 1, value);
  }
}

void CFennickView::updateCommandStates() {
  CommandContext c;
  c.mode = mode_;
  c.favoritesActive = bar_->favoritesActive();
  // Counting top-level items is enough: a nested favourite always has a top-level ancestor.
  c.favoritesHasItems = bar_->favoritesTree()->topLevelItemCount() > 0;
  c.favoritesFocused = bar_->favoritesTree()->hasFocus();
  const auto states = CommandStates(c);
  for (auto it = states.cbegin(); it != states.cend(); ++it)
    if (QAction* a = frame_->command(it.key())) a->setEnabled(it.value());
}

void CFennickView::OnAddPlant() {
  QTreeWidgetItem* selected = bar_->plantTree()->currentItem();
  if (!selected) return;
  // With an enterprise selected the new one joins its group.
  QTreeWidgetItem* groupItem = selected;
  qint64 groupId = RefOf(selected).id;
  if (RefOf(selected).kind == Kind::Plant) {
    // An enterprise at the top level has no parent item, so its group comes from the role stored
    // on the item. If it names group 9 and that group is not in the tree, the new enterprise is
    // saved with group 9 too and also lands at the top level.
    groupItem = selected->parent();
    groupId = groupItem ? RefOf(groupItem).id : selected->data(0, kGroupRole).toLongLong();
  }
  const auto params = LoadParams(source_);
  QList<std::pair<ParamRow, QString>> values;
  // Known parameters are offered with blank values. If the list cannot be read, the dialog still
  // opens, just without them.
  for (const ParamRow& p : params.value_or(QList<ParamRow>{})) values.append({p, QString()});
  CPlantDlg dlg(154, QString(), values, this);
  std::optional<qint64> id;
  dlg.onSave = [&](const PlantData& data) {
    // The new identifier is kept outside the lambda because the tree item needs it after the
    // dialog has closed.
    id = AddPlant(source_, groupId, data);
    return id.has_value();
  };
  if (execDialog(dlg) != QDialog::Accepted || !id) return;
  // The new item is added in place rather than by a reload, which keeps the rest of the tree as
  // the user left it. AddPlant stores SEL 0, so the favourites tree needs no change.
  auto* item = MakeItem(TreeNode{dlg.data().name, {Kind::Plant, *id}, groupId, {}});
  if (groupItem)
    groupItem->addChild(item);
  else
    bar_->plantTree()->addTopLevelItem(item);
  bar_->plantTree()->scrollToItem(item);
  // Making the item current changes the selection, and through OnSelChanged that loads the saved
  // values into the grid.
  bar_->plantTree()->setCurrentItem(item);
}

void CFennickView::OnEditPlant() {
  QTreeWidgetItem* selected = bar_->plantTree()->currentItem();
  if (!selected || selected->childCount() > 0 || RefOf(selected).kind != Kind::Plant) return;
  const ObjectRef ref = RefOf(selected);
  // Saving replaces all the enterprise's values: never from values that could not be read.
  const auto values = LoadPlantEditValues(source_, ref.id);
  if (!values) return;
  CPlantDlg dlg(155, selected->text(0), *values, this);
  dlg.onSave = [&](const PlantData& data) { return EditPlant(source_, ref.id, data); };
  if (execDialog(dlg) != QDialog::Accepted) return;
  const QString name = dlg.data().name;
  selected->setText(0, name);
  // The favourites tree holds its own item for the same enterprise, if it is a favourite, and that
  // one has to be renamed as well.
  if (QTreeWidgetItem* copy = FindItemByRef(bar_->favoritesTree(), ref)) copy->setText(0, name);
  bar_->plantTree()->setCurrentItem(selected);
  // Setting an item that is already current raises no selection change, so the grid has to be
  // refreshed explicitly.
  LoadPlant(ref);
}

void CFennickView::OnAddGroup() {
  QTreeWidgetItem* current = bar_->plantTree()->currentItem();
  const bool groupSelected = current && RefOf(current).kind == Kind::Group;
  CAddGroupDlg dlg(this);
  // Tells the dialog whether a parent is available; a selected enterprise does not count as one.
  dlg.setHasParentGroup(groupSelected);
  if (execDialog(dlg) != QDialog::Accepted) return;
  const QString name = dlg.nameEdit()->text();
  const bool root = dlg.rootBox()->isChecked();
  QTreeWidgetItem* parent = root ? nullptr : current;
  // PartOf -1 marks a top-level group, the value BuildPlantTree looks for when it picks roots.
  const auto id = AddGroup(source_, name, root ? -1 : RefOf(parent).id);
  if (!id) return;
  auto* item = MakeItem(TreeNode{name, {Kind::Group, *id}, 0, {}});
  // A group goes before the enterprises of its parent, as a reload puts it.
  if (parent) {
    // With children group, group, enterprise the loop stops at 2, so the new group becomes the
    // third child.
    int at = 0;
    while (at < parent->childCount() && RefOf(parent->child(at)).kind == Kind::Group) ++at;
    parent->insertChild(at, item);
  } else {
    // The same rule at the top level, where enterprises outside any displayed group follow the
    // groups.
    int at = 0;
    while (at < bar_->plantTree()->topLevelItemCount() &&
           RefOf(bar_->plantTree()->topLevelItem(at)).kind == Kind::Group)
      ++at;
    bar_->plantTree()->insertTopLevelItem(at, item);
  }
  bar_->plantTree()->scrollToItem(item);
}

void CFennickView::OnDelete() {
  QTreeWidgetItem* selected = bar_->plantTree()->currentItem();
  if (!selected) return;
  CDeleteObjectDlg dlg(selected, this);
  if (execDialog(dlg) != QDialog::Accepted) return;
  if (!DeleteObjects(source_, dlg.objects())) return;
  // Both trees are reloaded, since a deleted object may also have had an item among the
  // favourites.
  bar_->LoadRootGroups();
  // The guarded clearing in the reload does not reach LoadPlant, so without this the grid could go
  // on showing a deleted enterprise.
  emptyGrid();
}

void CFennickView::OnIncludeFavorite() {
  QTreeWidgetItem* selected = bar_->plantTree()->currentItem();
  if (!selected) return;
  QList<ObjectRef> refs;
  // Including a group flags its whole subtree: group 3 with subgroup 4 and enterprise 7 gives G3,
  // G4 and P7. They therefore appear nested among the favourites too.
  subtreeRefs(selected, refs);
  // Only the favourites tree depends on these flags, so the enterprises tree keeps its items and
  // selection.
  if (SetFavoriteFlags(source_, refs, 1)) bar_->LoadFavoriteRoots();
}

void CFennickView::OnExcludeFavorite() {
  QTreeWidgetItem* selected = bar_->favoritesTree()->currentItem();
  if (!selected) return;
  QList<ObjectRef> refs;
  // The subtree is taken from the favourites tree, so it covers just the flagged objects shown
  // there.
  subtreeRefs(selected, refs);
  if (!SetFavoriteFlags(source_, refs, 0)) return;
  bar_->LoadFavoriteRoots();
  // The excluded item may be the one whose values are on display, and the guarded reload does not
  // clear them.
  emptyGrid();
}

void CFennickView::OnFont() {
  // The grid's font is the starting choice because both trees and the grid are given the same font
  // below. Without a choice nothing changes.
  const auto font = chooseFont(grid_->font(), this);
  if (!font) return;
  bar_->plantTree()->ApplyFont(*font);
  bar_->favoritesTree()->ApplyFont(*font);
  grid_->setFont(*font);
}

void CFennickView::OnSearch() {
  CSearchPlantDlg dlg(source_, bar_, this);
  if (!dlg.ready()) return;
  execDialog(dlg);
}

std::unique_ptr<QMenu> CFennickView::makeContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName("menu160");
  // Refreshes the states before addEntry copies them into this menu.
  updateCommandStates();
  addEntry(menu.get(), frame_, cmd::Search, "&Поиск");
  menu->addSeparator();
  addEntry(menu.get(), frame_, cmd::Add, "&Добавить данные");
  addEntry(menu.get(), frame_, cmd::Change, "&Изменить данные");
  addEntry(menu.get(), frame_, cmd::Delete, "&Удалить");
  return menu;
}

void CFennickView::contextMenuEvent(QContextMenuEvent* event) {
  auto menu = makeContextMenu();
  menu->exec(event->globalPos());
}

CFennickFrame::CFennickFrame(const ProgramPaths& paths, QWidget* parent)
    : CMainFrame(fennickDescription(), paths, parent) {
  // The order matters: the bar reads the tables in its constructor and so needs the source, and
  // the view connects to the bar. The bar learns of its view only afterwards, through setView.
  source_ = makeDataSource(PlantTableSetup());
  bar_ = new CWorkspaceBar(*source_, this, this);
  setWorkspaceWidget(bar_);
  view_ = new CFennickView(this, *source_, bar_);
  bar_->setView(view_);
  setView(view_);
  // Held by the frame, not the view: the frame's members go before any of
  // its children, so the trees dying later move the focus unheard.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, view_, [v = view_] { v->updateCommandStates(); });
  LoadBarsState();
  view_->OnInitialUpdate();
}

std::unique_ptr<CFennickFrame> CreateFennick(const ProgramPaths& paths) {
  return std::make_unique<CFennickFrame>(paths);
}

int RunFennick() {
  return RunSatellite("Fennick", [](const ProgramPaths& paths) { return CreateFennick(paths); });
}

}  // namespace satellites::fennick
