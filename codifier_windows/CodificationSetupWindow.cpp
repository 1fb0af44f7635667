/*
 * Shows the codifier's set-up in a tabbed dialog and offers its template page separately as a
 * picker. Each grid's rows stand by index for a vector of objects, and a command made by Add runs
 * through Act, which afterwards refreshes the page: the objects are read again, the grids
 * refilled, the actions enabled anew and the `changed` callback called. In the dialog that
 * callback leads to updateLock, which has the shared logic watch the selected object and shows
 * whether editing is locked. Prepare must open the logic's level before the pages read; leaving
 * goes through done, which asks about changes and closes that level.
 */
#include "codifier_windows/CodificationSetupWindow.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "codifier/CodificationCommon.h"
#include "codifier_windows/CodificationGrid.h"
#include "codifier_windows/CodificationImages.h"
#include "codifier_windows/CodificationTSVallWindow.h"
#include "core/Messages.h"
#include "core/widgets/GridHelpers.h"
#include "core/widgets/Help.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/MenuTools.h"

namespace codifier {

namespace {
constexpr int kHelpSetup = 316;
constexpr int kHelpTemplates = 319;
constexpr int kHelpTables = 320;

QToolBar* toolBar(const char* name) {
  auto* bar = new QToolBar;
  bar->setObjectName(QLatin1String(name));
  // With icons alone, an action's text shows up as the button's tool tip.
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return bar;
}

// Rows of texts, the first column's icon given; the current row kept on
// the same object when it is still there, else the row asked for.
template <class T>
void fill(QTableWidget* g, const std::vector<T*>& objects, const std::function<QStringList(T*)>& texts,
          const std::function<QIcon(T*)>& icon, T* keep) {
  // The grid is silent while it is refilled, so currentCellChanged doesn't run on half-filled
  // rows. In return, whoever calls fill must itself refill dependent grids and update the actions.
  const QSignalBlocker quiet(g);
  g->setRowCount(int(objects.size()));
  for (int r = 0; r < int(objects.size()); ++r) {
    const QStringList cells = texts(objects[size_t(r)]);
    for (int c = 0; c < cells.size(); ++c) g->setItem(r, c, new QTableWidgetItem(cells[c]));
    // `icon` may be an empty function, for grids without pictures. With one, `texts` must give at
    // least one cell, since the picture goes on the item in column 0.
    if (icon) g->item(r, 0)->setIcon(icon(objects[size_t(r)]));
  }
  // `keep` is only compared by address and not read, so it may name an object the command has just
  // removed.
  const auto it = std::find(objects.begin(), objects.end(), keep);
  // If `keep` is the third of three objects the row is 2; if it is null or gone the row is 0; an
  // empty list gives -1, which leaves no current cell.
  const int row = it != objects.end() ? int(it - objects.begin()) : (objects.empty() ? -1 : 0);
  g->setCurrentCell(row, row < 0 ? -1 : g->columnCount() - 1);
}

// Turns the current row into its object, which works because fill writes row r from objects[r]. No
// current row gives null, and callers pass that on or test it.
template <class T>
T* at(QTableWidget* g, const std::vector<T*>& objects) {
  const int r = g->currentRow();
  return r >= 0 && r < int(objects.size()) ? objects[size_t(r)] : nullptr;
}

QWidget* framed(const QString& title, QToolBar* bar, QWidget* body) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(bar);
  layout->addWidget(body, 1);
  return box;
}

}  // namespace

// ---- pages

void SetupPage::Act(const std::function<void()>& action) {
  // The refresh follows whatever the action did, even a cancelled editor, so commands need not
  // report whether something changed.
  action();
  Refresh();
}

QAction* SetupPage::Add(QTableWidget* grid, QToolBar* bar, const char* name, const QString& text,
                        const QKeySequence& key, std::function<void()> run) {
  // The picture by the kind of command its name tells.
  static const std::pair<const char*, const char*> kIcons[] = {{"ActionNew", "document-new"},
                                                               {"ActionUpdate", "document-properties"},
                                                               {"ActionDelete", "edit-delete"},
                                                               {"ActionInform", "dialog-information"},
                                                               {"ActionMoveUp", "go-up"},
                                                               {"ActionMoveDown", "go-down"},
                                                               {"ActionAll", "x-office-spreadsheet"}};
  // Null, so no icon, when no prefix fits. "ActionNewItem", for example, gets "document-new". No
  // prefix in the table begins another, so their order doesn't matter.
  const char* icon = nullptr;
  for (const auto& [prefix, theme] : kIcons)
    if (QByteArray(name).startsWith(prefix)) icon = theme;
  // WidgetShortcut ties the key to the grid that has the focus. That lets two grids on one page
  // use the same keys: Insert makes an attribute in the left grid and a value in the right one.
  auto* a = uikit::MakeAction(grid, name, text, key, icon, Qt::WidgetShortcut);
  // Tool bar, key and double click all end in `triggered`, so they all pass through Act and its
  // refresh.
  connect(a, &QAction::triggered, this, [this, run = std::move(run)] { Act(run); });
  bar->addAction(a);
  return a;
}

// Two grids side by side, the right one listing the values of the attribute selected on the left.
// The constructor fills nothing; the rows come with the first Refresh.
TfrmCodificationAttributes::TfrmCodificationAttributes(CodificationSetupLogic& logic) : SetupPage(logic) {
  setObjectName(QStringLiteral("frmCodificationAttributes"));
  bgAttributes = MakeGrid("bgAttributes", {QString(), QStringLiteral("Наименование")});
  bgItems = MakeGrid("bgItems", {QStringLiteral("Значение")});
  bgAttributes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  bgItems->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  auto* left = toolBar("ToolBarAttributes");
  auto* right = toolBar("ToolBarItems");
  auto& l = logic_;
  ActionNewAttribute = Add(bgAttributes, left, "ActionNewAttribute", QStringLiteral("Новый атрибут..."),
                           Qt::Key_Insert, [&l] { l.NewAttribute(); });
  // The number is the editor's mode: 1 here to change, 2 in ActionInformAttribute to show. The
  // attribute is looked up when the command runs, not when it is built.
  ActionUpdateAttribute =
      Add(bgAttributes, left, "ActionUpdateAttribute", QStringLiteral("Изменить атрибут..."), Qt::Key_F4,
          [this] { logic_.EditAttribute(1, attribute()); });
  ActionDeleteAttribute = Add(bgAttributes, left, "ActionDeleteAttribute", QStringLiteral("Удалить атрибут"),
                              Qt::Key_Delete, [this] { logic_.DeleteAttribute(attribute()); });
  ActionInformAttribute =
      Add(bgAttributes, left, "ActionInformAttribute", QStringLiteral("Подробнее об атрибуте..."), Qt::Key_F3,
          [this] { logic_.EditAttribute(2, attribute()); });
  ActionNewItem = Add(bgItems, right, "ActionNewItem", QStringLiteral("Новое значение атрибута..."),
                      Qt::Key_Insert, [this] { logic_.NewValue(attribute()); });
  ActionUpdateItem = Add(bgItems, right, "ActionUpdateItem", QStringLiteral("Изменить значение атрибута..."),
                         Qt::Key_F4, [this] { logic_.UpdateValue(attribute(), value()); });
  ActionDeleteItem = Add(bgItems, right, "ActionDeleteItem", QStringLiteral("Удалить значение атрибута"),
                         Qt::Key_Delete, [this] { logic_.DeleteValue(value()); });
  // The values come first, because UpdateActions reads the selected value and would otherwise
  // judge one of the previous attribute.
  connect(bgAttributes, &QTableWidget::currentCellChanged, this, [this] {
    fillValues();
    UpdateActions();
  });
  connect(bgItems, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
  // Goes through the action and not straight to the editor: Qt ignores the trigger of a disabled
  // action, so a double click on an attribute that can't be edited does nothing.
  connect(bgAttributes, &QTableWidget::cellDoubleClicked, ActionUpdateAttribute, &QAction::trigger);
  connect(bgItems, &QTableWidget::cellDoubleClicked, ActionUpdateItem, &QAction::trigger);
  auto* split = new QSplitter;
  split->addWidget(framed(QStringLiteral("Темы кодификации - атрибуты"), left, bgAttributes));
  split->addWidget(framed(QStringLiteral("Значения атрибутов"), right, bgItems));
  (new QVBoxLayout(this))->addWidget(split);
}

TCodificationAttribute* TfrmCodificationAttributes::attribute() const {
  return at(bgAttributes, attributes_);
}
TCodificationAttributeItem* TfrmCodificationAttributes::value() const { return at(bgItems, values_); }
// The attribute is watched even while the values' grid has the focus.
bo::BusinessObject* TfrmCodificationAttributes::Watched() const { return attribute(); }

void TfrmCodificationAttributes::Refresh() {
  // Read before attributes_ is replaced: the row number only means this object in the old list.
  auto* keep = attribute();
  attributes_ = SetupAttributes(logic_.Session());
  fill<TCodificationAttribute>(
      bgAttributes, attributes_,
      [](auto* a) {
        return QStringList{QString(), a->Get_FullName()};
      },
      [](auto* a) { return TopicIcon(a->Get_Topic()); }, keep);
  // Needs the attributes' grid filled already, as it lists the values of the row now current. It
  // is called directly because fill keeps the grid's signals blocked.
  fillValues();
  UpdateActions();
}

void TfrmCodificationAttributes::fillValues() {
  // After a change of attribute the old value isn't found in the new list, so fill selects the
  // first row; after an edit of the same attribute the selection stays.
  auto* keep = value();
  values_ = SetupValues(attribute());
  fill<TCodificationAttributeItem>(
      bgItems, values_, [](auto* v) { return QStringList{v->Get_ItemValue()}; }, {}, keep);
}

void TfrmCodificationAttributes::UpdateActions() {
  auto* a = attribute();
  // Null when nothing is selected, so the logic's test must have an answer for null as well.
  const bool editable = logic_.AttributeEditable(a);
  ActionUpdateAttribute->setEnabled(editable);
  ActionDeleteAttribute->setEnabled(editable);
  ActionInformAttribute->setEnabled(a != nullptr);
  // A new value needs only a selected attribute, not an editable one; changing or deleting a value
  // goes by ValueEditable.
  ActionNewItem->setEnabled(a != nullptr);
  ActionUpdateItem->setEnabled(logic_.ValueEditable(a, value()));
  ActionDeleteItem->setEnabled(logic_.ValueEditable(a, value()));
  // Last, when the page's state is settled. The callback may be unset, as in the template picker,
  // and calling an empty std::function would throw.
  if (changed) changed();
}

// One grid with its commands. As on the other pages, the rows arrive with Refresh and the commands
// look up the selected table when they run.
TfrmCodificationTables::TfrmCodificationTables(CodificationSetupLogic& logic) : SetupPage(logic) {
  setObjectName(QStringLiteral("frmCodificationTables"));
  bgTables = MakeGrid("bgTables", {QString(), QStringLiteral("Наименование"), QStringLiteral("Разм."),
                                   QStringLiteral("Атрибут")});
  // Name and attribute share the width; "Разм." keeps 35 pixels or its title's width.
  core::SetGridColumnWidths(bgTables, {-24, 1, -35, 1});
  auto* bar = toolBar("ToolBar");
  // Mode 0 with no table asks for a new one; the commands below use 1 to change and 2 to show the
  // selected one.
  ActionNewTable = Add(bgTables, bar, "ActionNewTable", QStringLiteral("Новая таблица..."), Qt::Key_Insert,
                       [this] { logic_.EditTable(0, nullptr); });
  ActionUpdateTable = Add(bgTables, bar, "ActionUpdateTable", QStringLiteral("Изменить таблицу..."),
                          Qt::Key_F4, [this] { logic_.EditTable(1, table()); });
  ActionDeleteTable = Add(bgTables, bar, "ActionDeleteTable", QStringLiteral("Удалить таблицу..."),
                          Qt::Key_Delete, [this] { logic_.DeleteTable(table()); });
  ActionInformTable = Add(bgTables, bar, "ActionInformTable", QStringLiteral("Подробнее о таблице..."),
                          Qt::Key_F3, [this] { logic_.EditTable(2, table()); });
  ActionAllCodes = Add(bgTables, bar, "ActionAllCodes", QStringLiteral("Показать таблицу кодификации..."),
                       Qt::Key_F2, [this] { logic_.ShowTableCodes(table()); });
  connect(bgTables, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
  connect(bgTables, &QTableWidget::cellDoubleClicked, ActionUpdateTable, &QAction::trigger);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(framed(QStringLiteral("Выбор таблицы кодификации"), bar, bgTables));
}

TCodificationTable* TfrmCodificationTables::table() const { return at(bgTables, tables_); }
bo::BusinessObject* TfrmCodificationTables::Watched() const { return table(); }

void TfrmCodificationTables::Refresh() {
  // Taken before tables_ is read again, so that fill can find the same table at its new row, for
  // example after a rename has moved it.
  auto* keep = table();
  tables_ = SetupTables(logic_.Session());
  fill<TCodificationTable>(
      bgTables, tables_,
      [](auto* t) {
        // The texts follow the grid's columns: icon only, name, size, attribute. A table without
        // an attribute gets an empty last cell.
        return QStringList{QString(), t->Get_Name(), QString::number(t->Get_CodeSize()),
                           t->Get_attribute() ? t->Get_attribute()->Get_FullName() : QString()};
      },
      [](auto* t) { return TopicIcon(t->Get_Topic()); }, keep);
  UpdateActions();
}

void TfrmCodificationTables::UpdateActions() {
  auto* t = table();
  ActionUpdateTable->setEnabled(logic_.TableEditable(t));
  ActionDeleteTable->setEnabled(logic_.TableEditable(t));
  // Looking at a table and at its codes needs only a selection; changing and deleting also need
  // the logic's consent.
  ActionInformTable->setEnabled(t != nullptr);
  ActionAllCodes->setEnabled(t != nullptr);
  if (changed) changed();
}

// Serves both as a page of the set-up dialog and, with `picker`, as the body of the selection
// window. Only the picker gets its own row of buttons; in the dialog the surrounding window has
// them.
TfrmCodificationTemplates::TfrmCodificationTemplates(CodificationSetupLogic& logic, bool picker)
    : SetupPage(logic), picker_(picker) {
  setObjectName(QStringLiteral("frmCodificationTemplates"));
  auto* split = new QSplitter;
  split->addWidget(buildTemplates());
  split->addWidget(buildItems());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  if (!picker) return;
  auto* buttons = new QHBoxLayout;
  auto* exit = new QPushButton(QStringLiteral("В&ыход"));
  exit->setObjectName(QStringLiteral("btnExit"));
  auto* help = new QPushButton(QStringLiteral("С&правка"));
  auto* select = new QPushButton(QStringLiteral("Вы&брать"));
  select->setObjectName(QStringLiteral("btnSelect"));
  buttons->addStretch(1);
  for (auto* b : {select, exit, help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // Relies on buildTemplates having made the action above. Since the button triggers the action,
  // it does nothing while UpdateActions keeps the action disabled.
  connect(select, &QPushButton::clicked, ActionSelectTemplate, &QAction::trigger);
  // The page isn't a dialog itself, so it closes the window it sits in; `selected` isn't called,
  // and the picker returns null.
  connect(exit, &QPushButton::clicked, this, [this] { window()->close(); });
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpTemplates); });
}

QWidget* TfrmCodificationTemplates::buildTemplates() {
  bgTemplates = MakeGrid("bgTemplates", {QStringLiteral("Наименование")});
  bgTemplates->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  auto* bar = toolBar("ToolBarTemplates");
  ActionNewTemplate =
      Add(bgTemplates, bar, "ActionNewTemplate", QStringLiteral("Новый шаблон..."), Qt::Key_Insert, [this] {
        if (auto* made = logic_.EditTemplate(0, nullptr)) {
          templates_ = SetupTemplates(logic_.Session());
          SetCurrentTemplate(made);
        }
      });
  ActionUpdateTemplate = Add(bgTemplates, bar, "ActionUpdateTemplate", QStringLiteral("Изменить шаблон..."),
                             Qt::Key_F4, [this] { logic_.EditTemplate(1, CurrentTemplate()); });
  ActionDeleteTemplate = Add(bgTemplates, bar, "ActionDeleteTemplate", QStringLiteral("Удалить шаблон"),
                             Qt::Key_Delete, [this] { logic_.DeleteTemplate(CurrentTemplate()); });
  ActionInformTemplate =
      Add(bgTemplates, bar, "ActionInformTemplate", QStringLiteral("Подробнее о шаблоне..."), Qt::Key_F3,
          [this] { logic_.EditTemplate(2, CurrentTemplate()); });
  // Made without Add: choosing alters no data, so no Act and no refresh follow. It is on no tool
  // bar either; the picker's button, its keys and the double click lead to it.
  ActionSelectTemplate = uikit::MakeAction(this, "ActionSelectTemplate", QStringLiteral("Выб&рать"),
                                           QKeySequence(Qt::CTRL | Qt::Key_Return), nullptr);
  ActionSelectTemplate->setVisible(picker_);
  connect(ActionSelectTemplate, &QAction::triggered, this, [this] {
    // All three are needed: picker mode, a current template to hand over, and a receiver. Without
    // them the trigger has no effect.
    if (picker_ && CurrentTemplate() && selected) selected();
  });
  // The items are refilled before the actions are judged, since several of those depend on the
  // current item.
  connect(bgTemplates, &QTableWidget::currentCellChanged, this, [this] {
    fillItems();
    UpdateActions();
  });
  // The same gesture chooses a template in the picker and edits it in the set-up dialog.
  connect(bgTemplates, &QTableWidget::cellDoubleClicked, this,
          [this] { (picker_ ? ActionSelectTemplate : ActionUpdateTemplate)->trigger(); });
  return framed(QStringLiteral("Шаблоны"), bar, bgTemplates);
}

QWidget* TfrmCodificationTemplates::buildItems() {
  bgItems =
      MakeGrid("bgItems", {QString(), QStringLiteral("№"), QStringLiteral("Тип"), QStringLiteral("Разм.")});
  // As in the tables' grid, negative numbers are fixed widths in pixels and positive ones shares
  // of the rest: here only the type column stretches.
  core::SetGridColumnWidths(bgItems, {-24, -24, 1, -35});
  auto* bar = toolBar("ToolBarItems");
  // Hides the method of the same name within this function. The commands capture it and call it
  // when they run, so they act on the item selected then.
  auto item = [this] { return this->item(); };
  ActionNewItem = Add(bgItems, bar, "ActionNewItem", QStringLiteral("Новый элемент шаблона..."),
                      Qt::Key_Insert, [this] { logic_.NewItem(CurrentTemplate()); });
  ActionUpdateItem = Add(bgItems, bar, "ActionUpdateItem", QStringLiteral("Изменить элемент шаблона..."),
                         Qt::Key_F4, [this, item] { logic_.EditItem(item(), false); });
  ActionDeleteItem = Add(bgItems, bar, "ActionDeleteItem", QStringLiteral("Удалить элемент шаблона"),
                         Qt::Key_Delete, [this, item] { logic_.DeleteItem(item()); });
  ActionInformItem = Add(bgItems, bar, "ActionInformItem", QStringLiteral("Подробнее об элементе шаблона..."),
                         Qt::Key_F3, [this, item] { logic_.EditItem(item(), true); });
  ActionMoveUp = Add(bgItems, bar, "ActionMoveUp", QStringLiteral("Вверх на одну позицию"),
                     QKeySequence(Qt::CTRL | Qt::Key_Up), [this, item] { logic_.MoveUp(item()); });
  ActionMoveDown = Add(bgItems, bar, "ActionMoveDown", QStringLiteral("Вниз на одну позицию"),
                       QKeySequence(Qt::CTRL | Qt::Key_Down), [this, item] { logic_.MoveDown(item()); });
  // This action and the next make the same call; UpdateActions shows at most one of them at a
  // time. That is why neither gets its key here.
  ActionAllCodes = Add(bgItems, bar, "ActionAllCodes", QStringLiteral("Показать таблицу кодификации..."), {},
                       [this, item] { logic_.ShowItemCodes(item()); });
  ActionAllTSV = Add(bgItems, bar, "ActionAllTSV", QStringLiteral("Показать таблицу кодификации..."), {},
                     [this, item] { logic_.ShowItemCodes(item()); });
  connect(bgItems, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
  connect(bgItems, &QTableWidget::cellDoubleClicked, ActionUpdateItem, &QAction::trigger);
  beTable = new QLineEdit;
  beTable->setObjectName(QStringLiteral("beTable"));
  beTable->setReadOnly(true);
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bgItems, 1);
  layout->addWidget(new QLabel(QStringLiteral("Таблица кодификации")));
  layout->addWidget(beTable);
  return framed(QStringLiteral("Элементы шаблона"), bar, body);
}

TCodificationTemplate* TfrmCodificationTemplates::CurrentTemplate() const {
  return at(bgTemplates, templates_);
}
TCodificationTemplateItem* TfrmCodificationTemplates::item() const { return at(bgItems, items_); }

// Unlike fill it leaves the grid's signals on, so a move to another row also refills the items and
// updates the actions. With five templates, a null `tmpl` selects row 4; with none the row is -1
// and nothing happens.
void TfrmCodificationTemplates::SetCurrentTemplate(TCodificationTemplate* tmpl) {
  const auto it = std::find(templates_.begin(), templates_.end(), tmpl);
  // None or a template not listed: the last row.
  const int row = it != templates_.end() ? int(it - templates_.begin()) : int(templates_.size()) - 1;
  if (row >= 0) bgTemplates->setCurrentCell(row, 0);
}

bo::BusinessObject* TfrmCodificationTemplates::Watched() const {
  // The items count only while their grid has the focus and a current row; otherwise the template
  // is what the lock is judged by.
  if (bgItems->hasFocus() && item()) return item();
  return CurrentTemplate();
}

void TfrmCodificationTemplates::Refresh() {
  // Read from the old list, before the next line replaces it.
  auto* keep = CurrentTemplate();
  templates_ = SetupTemplates(logic_.Session());
  fill<TCodificationTemplate>(
      bgTemplates, templates_, [](auto* t) { return QStringList{t->Get_Name()}; }, {}, keep);
  // Follows the templates' fill, since it lists the items of whichever template is now current;
  // fill's silence means no signal would do it.
  fillItems();
  UpdateActions();
}

void TfrmCodificationTemplates::fillItems() {
  // Found by address and not by row, so after a move the selection follows the item: one that
  // stood at row 2 and is now listed at row 1 is selected at row 1.
  auto* keep = item();
  items_ = SetupItems(CurrentTemplate());
  fill<TCodificationTemplateItem>(
      bgItems, items_,
      [](auto* i) {
        // Numbers are stored from 0 and shown from 1: an item with num 0 reads "1".
        return QStringList{QString(), QString::number(i->Get_num() + 1), i->Get_DisplayName(),
                           CodeSizeText(i)};
      },
      [](auto* i) { return TopicIcon(i->Get_Topic()); }, keep);
}

void TfrmCodificationTemplates::UpdateActions() {
  auto* t = CurrentTemplate();
  auto* i = item();
  // A new template depends on no selection, only on whether the logic allows changes; a new item
  // needs an editable template to go into.
  ActionNewTemplate->setEnabled(logic_.Changeable());
  ActionUpdateTemplate->setEnabled(logic_.TemplateEditable(t));
  ActionDeleteTemplate->setEnabled(logic_.TemplateEditable(t));
  ActionInformTemplate->setEnabled(t != nullptr);
  ActionSelectTemplate->setEnabled(t != nullptr);
  ActionNewItem->setEnabled(logic_.TemplateEditable(t));
  ActionUpdateItem->setEnabled(logic_.ItemEditable(i));
  ActionDeleteItem->setEnabled(logic_.ItemEditable(i));
  ActionInformItem->setEnabled(i != nullptr);
  ActionMoveUp->setEnabled(logic_.MoveUpEnabled(i));
  ActionMoveDown->setEnabled(i && logic_.MoveDownEnabled(i));
  // Gives three cases: an item with a table shows ActionAllCodes, one without shows ActionAllTSV,
  // and with no item both are hidden.
  const bool table = i && i->Get_codificationTable();
  // Qt treats a key shared by two active actions of one widget as ambiguous and triggers neither,
  // so the key has to move along with the visibility.
  ActionAllCodes->setVisible(table);
  ActionAllTSV->setVisible(i && !table);
  // Of the two the one shown carries F2.
  ActionAllCodes->setShortcut(table ? QKeySequence(Qt::Key_F2) : QKeySequence());
  ActionAllTSV->setShortcut(i && !table ? QKeySequence(Qt::Key_F2) : QKeySequence());
  beTable->setText(table ? i->Get_codificationTable()->Get_Name() : QString());
  if (changed) changed();
}

// ---- the set-up window

TfrmCodificationSetup::TfrmCodificationSetup(const catalogue::Session& session, QWidget* parent)
    : QDialog(parent), logic_(session) {
  setObjectName(QStringLiteral("frmCodificationSetup"));
  uikit::UseIconTheme();
  setWindowTitle(QStringLiteral("Настройка кодификатора"));
  PageControl = new QTabWidget;
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // All pages work on the one logic_, and so within the same level of changes. Their order here
  // must match the order of the tabs, because updateLock uses the tab's index to pick from pages_.
  pages_ = {new TfrmCodificationAttributes(logic_), new TfrmCodificationTables(logic_),
            new TfrmCodificationTemplates(logic_, false)};
  PageControl->addTab(pages_[0], QStringLiteral("Темы кодификации - атрибуты"));
  PageControl->addTab(pages_[1], QStringLiteral("Таблицы кодификации"));
  PageControl->addTab(pages_[2], QStringLiteral("Шаблоны"));
  // Not in pages_: Prepare doesn't refresh it and updateLock finds no page for its index.
  PageControl->addTab(new TfrmCodificationTSVall(session, true), QStringLiteral("Кодификация типоразмеров"));
  // Set before Prepare, so that the first Refresh already reports to the window.
  for (auto* page : pages_) page->changed = [this] { updateLock(); };
  // Connected after the tabs are added: the first addTab changes the current tab, and updateLock
  // would then use the lock panel and caption before they exist.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { updateLock(); });
  pnDisableEdit = new QWidget;
  pnDisableEdit->setObjectName(QStringLiteral("pnDisableEdit"));
  lblDisableCaption = new QLabel;
  lblDisableCaption->setObjectName(QStringLiteral("lblDisableCaption"));
  auto* lockText = new QLabel(QString::fromUtf8(rs::ObjectInUse));
  lockText->setStyleSheet(QStringLiteral("color: red"));
  auto* lock = new QVBoxLayout(pnDisableEdit);
  lock->setContentsMargins(0, 0, 0, 0);
  lock->addWidget(lblDisableCaption);
  lock->addWidget(lockText);
  auto* ok = new QPushButton(QStringLiteral("O&K"));
  ok->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = new QPushButton(QStringLiteral("О&тмена"));
  cancel->setObjectName(QStringLiteral("btnCancel"));
  auto* help = new QPushButton(QStringLiteral("С&правка"));
  // Keeps Enter, pressed for instance in a grid, from confirming or leaving the whole set-up.
  for (auto* b : {ok, cancel, help}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pnDisableEdit, 3);
  buttons->addStretch(1);
  for (auto* b : {ok, cancel, help}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] {
    // The logic must know of the OK before accept, because accept leads to done, which closes the
    // level.
    logic_.Ok();
    accept();
  });
  // reject arrives in done with another result than Accepted, and so brings up the question about
  // changes.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kHelpSetup); });
  resize(780, 520);
}

void TfrmCodificationSetup::updateLock() {
  const int page = PageControl->currentIndex();
  // Tabs 0 to 2 have a page in pages_. The fourth tab has index 3, which is not below the size 3,
  // so null is watched. Watch comes first, as the two lines after it read the state it sets.
  logic_.Watch(page >= 0 && page < int(pages_.size()) ? pages_[size_t(page)]->Watched() : nullptr);
  pnDisableEdit->setVisible(logic_.DisableEditVisible());
  lblDisableCaption->setText(logic_.DisableEditCaption());
}

// The level is opened before the first read, so that what the pages show and edit belongs to it.
void TfrmCodificationSetup::Prepare() {
  logic_.Begin();
  for (auto* page : pages_) page->Refresh();
  updateLock();
}

bool TfrmCodificationSetup::Run() {
  // Lives until Run returns, so the window stays registered for the whole of exec.
  const uikit::DialogRegistration registered(this);
  Prepare();
  exec();
  return logic_.Changed();
}

// OK, cancel, Esc and the title bar's close button all end here, so the question and the closing
// of the level stand in one place. An accepted result skips the question.
void TfrmCodificationSetup::done(int result) {
  // Leaving with changes asks first; a "no" keeps the window open.
  if (result != QDialog::Accepted && !logic_.CloseQuery()) return;
  try {
    // Before QDialog::done, since that ends exec; returning early instead leaves the window
    // running.
    logic_.Close();
  } catch (const veltrano::Error& e) {
    // The save failed: the level stays open, so the user may try again or cancel.
    core::ShowError(e.message());
    return;
  }
  QDialog::done(result);
}

// True when the logic reports changes, so the caller knows whether its own view needs reading
// again.
bool ShowCodifierSetup(const catalogue::Session& session) {
  TfrmCodificationSetup window(session, QApplication::activeWindow());
  return window.Run();
}

TCodificationTemplate* SelectCodificationTemplate(const catalogue::Session& session,
                                                  TCodificationTemplate* current) {
  // Declared before the window, so it is destroyed after it: the page belongs to the window and
  // works on this logic until its end.
  CodificationSetupLogic logic(session);
  QDialog window(QApplication::activeWindow());
  window.setObjectName(QStringLiteral("frmSelectCodificationTemplate"));
  window.setWindowTitle(QStringLiteral("Выбор шаблона"));
  auto* page = new TfrmCodificationTemplates(logic, true);
  (new QVBoxLayout(&window))->addWidget(page);
  TCodificationTemplate* chosen = nullptr;
  // Captures locals by reference, which holds because exec returns before they go out of scope.
  // `chosen` is set nowhere else, so any other way out returns null.
  page->selected = [&] {
    chosen = page->CurrentTemplate();
    window.accept();
  };
  page->Refresh();
  // After Refresh, since it searches the list Refresh loads. A null or unlisted `current` selects
  // the last template.
  page->SetCurrentTemplate(current);
  window.resize(640, 420);
  window.exec();
  return chosen;
}

}  // namespace codifier
