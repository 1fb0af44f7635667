/*
 * Builds Fennick's dialogs and the tree helpers they rely on. An object's id and kind travel in
 * the data roles of its tree item: MakeItem writes them and RefOf reads them back, which is how
 * items are found, dumped and listed for deletion. The enterprise dialog saves through its onSave
 * callback and stays open if that fails; the group and deletion dialogs only gather input for
 * their caller. The search dialog reads the data source itself and keeps its place between presses
 * in state_.
 */
#include "satellites/fennick/FennickDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/UiService.h"
#include "satellites/fennick/FennickWindow.h"

namespace satellites::fennick {
namespace {

// Blank rows offered for new parameters; data() ignores those without both a name and a value.
constexpr int kExtraRows = 99;

QTableWidget* paramGrid(QWidget* parent, int id, int rows) {
  auto* grid = new QTableWidget(rows, 2, parent);
  grid->setObjectName(QStringLiteral("ctl%1").arg(id));
  grid->setHorizontalHeaderLabels({"Параметр", "Значение" + QString(50, ' ')});
  grid->verticalHeader()->setVisible(false);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

QString cellText(const QTableWidget* grid, int row, int column) {
  // A table cell that was never filled has no item at all, so null is read as empty text.
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

void collect(const QTreeWidgetItem* item, QList<ObjectRef>& out) {
  for (int i = 0; i < item->childCount(); ++i) {
    out << RefOf(item->child(i));
    collect(item->child(i), out);
  }
}

// Each level indents by two more spaces. Top items start at depth 1, so group 3 holding enterprise
// 7 gives "  [G3] name" and below it "    [P7] name". Every kind other than a group is marked P.
void dumpItem(const QTreeWidgetItem* item, int depth, QString& out) {
  const ObjectRef ref = RefOf(item);
  out += QString(2 * depth, ' ') + QString("[%1%2] ").arg(ref.kind == Kind::Group ? 'G' : 'P').arg(ref.id) +
         item->text(0) + '\n';
  for (int i = 0; i < item->childCount(); ++i) dumpItem(item->child(i), depth + 1, out);
}

// Tests an item before its children and goes down each branch in turn, so the first match in
// display order wins.
QTreeWidgetItem* findIn(QTreeWidgetItem* item, const ObjectRef& ref) {
  if (RefOf(item) == ref) return item;
  for (int i = 0; i < item->childCount(); ++i)
    if (QTreeWidgetItem* found = findIn(item->child(i), ref)) return found;
  return nullptr;
}

}  // namespace

ObjectRef RefOf(const QTreeWidgetItem* item) {
  // No item gives a default reference, so callers may pass a null selection.
  if (!item) return {};
  return {Kind(item->data(0, kKindRole).toInt()), item->data(0, kIdRole).toLongLong()};
}

// Builds the whole branch below the node. Each child belongs to its parent item, and the returned
// item belongs to nobody until the caller puts it into a tree.
QTreeWidgetItem* MakeItem(const TreeNode& node) {
  auto* item = new QTreeWidgetItem({node.text});
  item->setData(0, kIdRole, node.ref.id);
  item->setData(0, kKindRole, int(node.ref.kind));
  item->setData(0, kGroupRole, node.group);
  for (const TreeNode& child : node.children) item->addChild(MakeItem(child));
  return item;
}

void FillTree(QTreeWidget* tree, const QList<TreeNode>& nodes) {
  QList<QTreeWidgetItem*> items;
  items.reserve(nodes.size());
  for (const TreeNode& n : nodes) items << MakeItem(n);
  tree->addTopLevelItems(items);
}

QTreeWidgetItem* FindItemByRef(const QTreeWidget* tree, const ObjectRef& ref) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (QTreeWidgetItem* found = findIn(tree->topLevelItem(i), ref)) return found;
  return nullptr;
}

QString DumpTree(const QTreeWidget* tree) {
  QString out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) dumpItem(tree->topLevelItem(i), 1, out);
  return out;
}

CPlantDlg::CPlantDlg(int dialogId, const QString& name, const QList<std::pair<ParamRow, QString>>& values,
                     QWidget* parent)
    : SatelliteDialog(dialogId, dialogId == 154 ? "Добавление" : "Изменение", parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Наименование", this));
  name_ = new QLineEdit(name, this);
  name_->setObjectName("ctl1043");
  layout->addWidget(name_);
  layout->addWidget(new QLabel("Основные параметры:", this));
  main_ = paramGrid(this, 1004, int(values.size()));
  for (int r = 0; r < values.size(); ++r) {
    auto* param = new QTableWidgetItem(values[r].first.name);
    // The name column is fixed: these are existing parameters and only their values are edited
    // here. The parameter's id goes with the name cell, where data() picks it up.
    param->setFlags(param->flags() & ~Qt::ItemIsEditable);
    param->setData(Qt::UserRole, values[r].first.id);
    main_->setItem(r, 0, param);
    main_->setItem(r, 1, new QTableWidgetItem(values[r].second));
  }
  main_->resizeColumnToContents(0);
  layout->addWidget(main_, 2);
  layout->addWidget(new QLabel("Дополнительные параметры:", this));
  extra_ = paramGrid(this, 1005, kExtraRows);
  layout->addWidget(extra_, 1);
  ok_ = addButtonRow(layout, "O&K", "С&правка");
  // Set by hand once, because textChanged comes only with later edits. A new enterprise starts
  // without a name and so with OK disabled.
  ok_->setEnabled(!name.isEmpty());
  connect(name_, &QLineEdit::textChanged, this, [this] { ok_->setEnabled(!name_->text().isEmpty()); });
  // With name_ as the timer's context, the call is dropped if the dialog is destroyed before the
  // 300 ms are over.
  QTimer::singleShot(300, name_, [this] { name_->setFocus(); });
  resize(520, 520);
}

// Main values are handed over even when empty, so a cleared value reaches the save as well. The
// extra rows count only when complete: a name without a value, or a value without a name, is left
// out.
PlantData CPlantDlg::data() const {
  PlantData d;
  d.name = name_->text();
  for (int r = 0; r < main_->rowCount(); ++r)
    d.values.append({main_->item(r, 0)->data(Qt::UserRole).toLongLong(), cellText(main_, r, 1)});
  for (int r = 0; r < extra_->rowCount(); ++r) {
    const QString name = cellText(extra_, r, 0), value = cellText(extra_, r, 1);
    if (!name.isEmpty() && !value.isEmpty()) d.newParams.append({name, value});
  }
  return d;
}

// Both accept and reject end here, so this one place guards each way out. Accepting runs onSave
// first and closes only if it returns true; with no callback set it simply closes. Any other
// result closes after the user agrees to lose the input.
void CPlantDlg::done(int result) {
  if (result == QDialog::Accepted) {
    if (onSave && !onSave(data())) return;  // said; what was typed stays
    return QDialog::done(result);
  }
  if (!askYes("Выйти без сохранения?")) return;
  QDialog::done(result);
}

CAddGroupDlg::CAddGroupDlg(QWidget* parent) : SatelliteDialog(153, "Добавление группы", parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Наименование", this));
  name_ = new QLineEdit(this);
  name_->setObjectName("ctl1043");
  layout->addWidget(name_);
  root_ = new QCheckBox("Корневая группа", this);
  root_->setObjectName("ctl1044");
  layout->addWidget(root_);
  ok_ = addButtonRow(layout, "O&K", "С&правка");
  // The name starts empty, and textChanged enables OK with the first character.
  ok_->setEnabled(false);
  connect(name_, &QLineEdit::textChanged, this, [this] { ok_->setEnabled(!name_->text().isEmpty()); });
  QTimer::singleShot(100, name_, [this] { name_->setFocus(); });
}

// Leaving without OK needs a confirmation. OK needs a place for the group: either the root box is
// ticked or the caller has said that a parent group is selected.
void CAddGroupDlg::done(int result) {
  if (result != QDialog::Accepted && !askYes("Выйти без сохранения?")) return;
  if (result == QDialog::Accepted && !root_->isChecked() && !hasParentGroup_) {
    // Kept open: the typed name stays for a tick of the box.
    uikit::uiService().messageBox(
        "Внимание",
        "Выберите группу предприятий, в которую добавить новую группу, или отметьте \"Корневая группа\".",
        uikit::BoxIconWarning);
    return;
  }
  QDialog::done(result);
}

CDeleteObjectDlg::CDeleteObjectDlg(const QTreeWidgetItem* selected, QWidget* parent)
    : SatelliteDialog(156, "Удаление объекта", parent) {
  auto* layout = new QVBoxLayout(this);
  label_ = addWarningRow(layout, "Компоненты группы будут удалены!");
  label_->setObjectName("ctl1046");
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("ctl1045");
  tree_->setHeaderHidden(true);
  layout->addWidget(tree_);
  // A tree item can belong to one tree only, so the selection is copied and the main tree stays
  // untouched. The copies carry id and kind, which is all RefOf needs.
  auto* root = new QTreeWidgetItem({selected->text(0)});
  root->setData(0, kIdRole, selected->data(0, kIdRole));
  root->setData(0, kKindRole, selected->data(0, kKindRole));
  tree_->addTopLevelItem(root);
  // The selected object comes first and CopySubtree adds everything below it, each parent before
  // its children. A group with two enterprises gives three references.
  objects_ << RefOf(selected);
  CopySubtree(selected, root);
  tree_->expandAll();
  // A single reference means nothing lies below the selected item, so the warning about a group's
  // components gives way to one about a single record.
  if (objects_.size() == 1) label_->setText("Будет удалена запись!");
  addButtonRow(layout, "&OK", "&Справка");
  resize(420, 380);
}

// Fills two things in one walk: the copied branch shown to the user and objects_, the list the
// caller gets. Adding to both at each step keeps what is shown and what is listed the same.
void CDeleteObjectDlg::CopySubtree(const QTreeWidgetItem* from, QTreeWidgetItem* to) {
  for (int i = 0; i < from->childCount(); ++i) {
    const QTreeWidgetItem* child = from->child(i);
    auto* copy = new QTreeWidgetItem({child->text(0)});
    copy->setData(0, kIdRole, child->data(0, kIdRole));
    copy->setData(0, kKindRole, child->data(0, kKindRole));
    to->addChild(copy);
    objects_ << RefOf(child);
    CopySubtree(child, copy);
  }
}

CSearchPlantDlg::CSearchPlantDlg(DataSource& source, CWorkspaceBar* bar, QWidget* parent)
    : SatelliteDialog(157, "Поиск", parent), source_(source), bar_(bar) {
  auto* layout = new QHBoxLayout(this);
  grid_ = new QTableWidget(1, 2, this);
  grid_->setObjectName("ctl1004");
  grid_->setHorizontalHeaderLabels({"Параметр", "Искать           "});
  grid_->verticalHeader()->setVisible(false);
  auto* nameRow = new QTableWidgetItem("Наименование");
  nameRow->setFlags(nameRow->flags() & ~Qt::ItemIsEditable);
  // The name row has no parameter behind it; -1 takes the place of the id, and criteria() passes
  // it on like any other.
  nameRow->setData(Qt::UserRole, -1);
  grid_->setItem(0, 0, nameRow);
  layout->addWidget(grid_, 1);
  find_ = addSearchButtons(layout, 1, "О&тмена", "&Справка");
  connect(find_, &QPushButton::clicked, this, &CSearchPlantDlg::OnFindNext);
  // Changed criteria start a new pass.
  connect(grid_, &QTableWidget::cellClicked, this, [this] { state_ = SearchState{}; });
  const auto params = LoadParams(source_);
  // Leaving here keeps ready_ false, with only the name row in the grid.
  if (!params) {
    uikit::uiService().messageBox("Внимание", "Режим поиска недоступен", uikit::BoxIconError);
    return;
  }
  for (const ParamRow& p : *params) {
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    auto* item = new QTableWidgetItem(p.name);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setData(Qt::UserRole, p.id);
    grid_->setItem(r, 0, item);
  }
  grid_->resizeColumnsToContents();
  resize(460, 320);
  ready_ = true;
}

// Rows left blank set no condition. With text typed in the name row alone, the result is one
// criterion with id -1.
QList<Criterion> CSearchPlantDlg::criteria() const {
  QList<Criterion> out;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    const QString text = cellText(grid_, r, 1);
    if (!text.isEmpty()) out << Criterion{grid_->item(r, 0)->data(Qt::UserRole).toLongLong(), text};
  }
  return out;
}

// The tables are read anew on each press, so enterprises added or removed since the last one are
// taken into account. What carries over between presses is state_, which is handed to
// FindNextPlant along with the current criteria.
void CSearchPlantDlg::OnFindNext() {
  QList<PlantRow> plants;
  QList<ValueRow> values;
  LoadSearchData(source_, plants, values);  // unreadable tables find nothing
  const SearchResult result = FindNextPlant(plants, values, criteria(), state_);
  if (result.outcome == SearchOutcome::Hit) {
    const ObjectRef ref{Kind::Plant, result.plantId};
    // An enterprise may stand in both trees, so the search does not stop at the first; a tree
    // without it keeps its selection. The casts give the braced list the single element type it
    // needs.
    for (QTreeWidget* tree :
         {static_cast<QTreeWidget*>(bar_->plantTree()), static_cast<QTreeWidget*>(bar_->favoritesTree())}) {
      if (QTreeWidgetItem* item = FindItemByRef(tree, ref)) {
        tree->setCurrentItem(item);
        item->setSelected(true);
        tree->scrollToItem(item);
      }
    }
    return;
  }
  // Two different endings: NotFound says that nothing meets the criteria, while the remaining
  // outcome says that the search is finished.
  uikit::uiService().messageBox("Поиск",
                                result.outcome == SearchOutcome::NotFound
                                    ? "Не найдено предприятий, соответствующих заданным критериям"
                                    : "Поиск предприятий закончен",
                                uikit::BoxOk);
}

}  // namespace satellites::fennick
