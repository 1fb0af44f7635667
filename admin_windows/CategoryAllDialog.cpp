/*
 * Builds two modal dialogs and passes what the user does on to their logic objects. In the manager
 * a change of selection becomes a list of nodes for CategoryAllLogic, a command then acts on those
 * nodes, and the tree is read anew when the command reports a change. After that refresh sets the
 * actions from the logic's answers. Showing the window opens the logic's level of changes, and
 * done closes it, with ok_ telling whether the changes are kept. The element editor writes nothing
 * until its input is accepted.
 */
#include "admin_windows/CategoryAllDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalogue/Categories.h"
#include "catalogue/SavedObject.h"
#include "catalogue/TextLimits.h"
#include "core/Messages.h"
#include "core/widgets/Help.h"
#include "core/widgets/WindowHelpers.h"
#include "model/MaterialClasses_classes.h"
#include "platform/base/Error.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/MenuTools.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/AdminEntries.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace admin {

namespace {
constexpr int kManagerHelp = 45;
constexpr int kElementHelp = 304;

QPushButton* addButton(QDialogButtonBox* box, const char* name, const QString& text,
                       QDialogButtonBox::ButtonRole role) {
  auto* b = box->addButton(text, role);
  b->setObjectName(QLatin1String(name));
  return b;
}

void refreshRights() {
  // The entry is called only when the opener has it, so the manager also runs where nothing is
  // registered under that name.
  if (uikit::windowOpener().has(kRefreshUserRights)) uikit::windowOpener().call(kRefreshUserRights);
}
}  // namespace

// ---- the element editor

TfrmAdminElementEditor::TfrmAdminElementEditor(TAdmElement* element, int mode, QWidget* parent)
    : QDialog(parent), logic_(element, mode) {
  setObjectName(QStringLiteral("frmAdminElementEditor"));
  setWindowTitle(logic_.caption());
  setMinimumSize(248, 185);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edName_ = new QLineEdit(logic_.name(), this);
  edName_->setObjectName(QStringLiteral("edName"));
  // Two limits apply to a typed name: the length looked up here for the stored field, and the
  // bound of 255 that okEnabled checks on the trimmed text.
  core::LimitEditLength(edName_, catalogue::StoredTextLength(u"AdmElement", u"Name"));
  edName_->setReadOnly(logic_.readOnly());
  form->addRow(QStringLiteral("Наименование"), edName_);
  layout->addLayout(form);
  layout->addWidget(new QLabel(QStringLiteral("Описание"), this));
  description_ = new QPlainTextEdit(logic_.description(), this);
  description_->setObjectName(QStringLiteral("Description"));
  description_->setReadOnly(logic_.readOnly());
  layout->addWidget(description_, 1);
  auto* box = new QDialogButtonBox(this);
  btnOK_ = addButton(box, "btnOK", QStringLiteral("O&K"), QDialogButtonBox::AcceptRole);
  addButton(box, "btnCancel", QStringLiteral("О&тмена"), QDialogButtonBox::RejectRole);
  QPushButton* help = addButton(box, "btnHelp", QStringLiteral("С&правка"), QDialogButtonBox::HelpRole);
  layout->addWidget(box);
  // QDialog::accept is virtual, so this connection reaches the override below, which checks and
  // writes before the dialog closes.
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kElementHelp); });
  const auto update = [this] { btnOK_->setEnabled(logic_.okEnabled(edName_->text())); };
  connect(edName_, &QLineEdit::textChanged, this, update);
  // Called once by hand, because the text given to the constructor was set before textChanged was
  // connected. A new element without a name thus starts with OK off.
  update();
  if (!logic_.readOnly()) edName_->setFocus(Qt::OtherFocusReason);
}

// The check is repeated because accept can be called without the button. On a bad name the dialog
// stays open and the element is not touched. In view mode okEnabled is false, so the dialog can
// only end through reject.
void TfrmAdminElementEditor::accept() {
  if (!logic_.okEnabled(edName_->text())) return;
  logic_.accept(edName_->text(), description_->toPlainText());
  QDialog::accept();
}

// Blocks until the dialog ends. True means the name and description are already in the element.
// After false the element is as it was, and a caller that created it for this call has to delete
// it again. The last argument is not used, as the active window becomes the parent.
bool EditAdminElement(int mode, TAdmElement* element, quintptr) {
  TfrmAdminElementEditor editor(element, mode, QApplication::activeWindow());
  return editor.exec() == QDialog::Accepted;
}

// ---- the manager

TfrmCategoryAll::TfrmCategoryAll(const catalogue::Session& session, QWidget* parent)
    : QDialog(parent),
      logic_(
          session,
          [this](TAdmElement* element, int mode) {
            // The logic passes the element first, the opener's entry wants the mode first. The
            // lambda runs only when a command needs the editor, so winId() is not asked for while
            // the window is still under construction.
            return uikit::windowOpener().call(kEditAdminElement, mode, element, quintptr(winId()));
          },
          refreshRights) {
  setObjectName(QStringLiteral("frmCategoryAll"));
  setWindowTitle(QStringLiteral("Категории объектов"));
  setProperty("helpContext", kManagerHelp);
  resize(520, 460);
  // Actions come first: the menus and the tool bar look them up by name, and action() gives null
  // for a name that has not been added yet.
  buildActions();
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QMenuBar(this);
  buildMenus(bar);
  layout->setMenuBar(bar);
  auto* tools = new QToolBar(this);
  tools->setObjectName(QStringLiteral("ToolBar"));
  tools->setIconSize(QSize(16, 16));
  for (const char* n :
       {"ActionCollapse", "ActionInsertGroup", "ActionInsert", "ActionUpdateGroup", "ActionUpdate",
        "ActionDeleteGroup", "ActionDelete", "ActionCut", "ActionPaste", "ActionShowObjects",
        "ActionShowTransparent", "ActionFilter", "ActionInfo", "ActionReassignCategory"})
    tools->addAction(action(n));
  layout->addWidget(tools);
  layout->addWidget(buildFilter());
  buildTree(session);
  layout->addWidget(tvCategories_, 1);
  auto* progress = new QProgressBar(this);
  progress->setObjectName(QStringLiteral("ProgressBar"));
  progress->hide();
  layout->addWidget(progress);
  layout->addWidget(buildButtons());
  // Connecting comes after the widgets are built, because it uses the filter list and the tree's
  // selection model. That selection model appears with setModel in buildTree. Setting another
  // model later would bring a new selection model without these connections.
  connectCommands();
  connectViewCommands();
}

TfrmCategoryAll::~TfrmCategoryAll() {
  // A window torn down while shown leaves no transaction behind.
  try {
    // After a normal end done has already closed the level and this call returns at once.
    // Otherwise the level ends as after Cancel, but without the question. The exception is caught
    // here because one that leaves a destructor ends the program.
    logic_.close(false);
  } catch (const std::exception& e) {
    core::ShowError(veltrano::UserMessage(e));
  }
}

QAction* TfrmCategoryAll::add(const char* name, const QString& text, const QKeySequence& key,
                              const char* icon) {
  // The name is also the key for action(), so it must be unique: a second insert under the same
  // name would replace the first action in the hash. Qt::WindowShortcut makes the key work
  // whichever child of the window has the focus.
  QAction* a = uikit::MakeAction(this, name, text, key, icon, Qt::WindowShortcut);
  actions_.insert(QLatin1String(name), a);
  return a;
}

void TfrmCategoryAll::buildActions() {
  add("ActionCollapse", QStringLiteral("Свернуть дерево"), QKeySequence(Qt::Key_F5), "view-restore-symbolic");
  add("ActionInsertGroup", QStringLiteral("Новая группа категорий..."),
      QKeySequence(Qt::CTRL | Qt::Key_Insert), "folder-new-symbolic");
  add("ActionInsert", QStringLiteral("Новая категория..."), QKeySequence(Qt::Key_Insert),
      "list-add-symbolic");
  // The two update and the two delete actions get no key here. setShortCuts hands F4 and Delete to
  // one action of each pair, since Qt treats a key shared by two live actions as ambiguous and
  // triggers neither.
  add("ActionUpdateGroup", QStringLiteral("Изменить группу категорий..."), {},
      "document-properties-symbolic");
  add("ActionUpdate", QStringLiteral("Изменить категорию..."), {}, "document-edit-symbolic");
  add("ActionDeleteGroup", QStringLiteral("Удалить группу категорий"), {}, "edit-delete-symbolic");
  add("ActionDelete", QStringLiteral("Удалить категорию"), {}, "list-remove-symbolic");
  add("ActionCut", QStringLiteral("Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X), "edit-cut-symbolic");
  add("ActionPaste", QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste-symbolic");
  add("ActionShowObjects", QStringLiteral("Показать объекты"), QKeySequence(Qt::CTRL | Qt::Key_O),
      "view-list-symbolic")
      ->setCheckable(true);
  add("ActionInfo", QStringLiteral("Подробнее об объекте..."), QKeySequence(Qt::Key_F3),
      "dialog-information-symbolic");
  add("ActionReassignCategory", QStringLiteral("Удалить связь с категорией"),
      QKeySequence(Qt::CTRL | Qt::Key_Delete), "edit-clear-symbolic");
  add("ActionFilter", QStringLiteral("Показать фильтр по типам объектов"), QKeySequence(Qt::ALT | Qt::Key_F),
      "edit-find-symbolic")
      ->setCheckable(true);
  add("ActionShowTransparent", QStringLiteral("Показать \"прозрачные\" для категории"), {},
      "view-reveal-symbolic")
      ->setCheckable(true);
  add("ActionCheckAll", QStringLiteral("Выделить все"), {}, "object-select-symbolic");
  add("ActionUnCheckAll", QStringLiteral("Снять выделение для всех"), {}, "edit-select-none-symbolic");
  add("ActionShowObject", QStringLiteral("Показать объект в справочнике"), {}, "find-location-symbolic");
  add("ActionExit", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_X), "application-exit-symbolic");
}

void TfrmCategoryAll::buildMenus(QMenuBar* bar) {
  const auto menu = [&](const QString& title, std::initializer_list<const char*> names) {
    QMenu* m = bar->addMenu(title);
    for (const char* n : names) m->addAction(action(n));
  };
  menu(QStringLiteral("Файл"), {"ActionExit"});
  menu(QStringLiteral("Редактор"),
       {"ActionInsertGroup", "ActionInsert", "ActionUpdateGroup", "ActionUpdate", "ActionDeleteGroup",
        "ActionDelete", "ActionInfo", "ActionCut", "ActionPaste", "ActionReassignCategory"});
  menu(QStringLiteral("Вид"), {"ActionShowObjects", "ActionFilter", "ActionCheckAll", "ActionUnCheckAll"});
  menu(QStringLiteral("Сервис"), {"ActionCollapse", "ActionShowObject"});
}

void TfrmCategoryAll::buildTree(const catalogue::Session& session) {
  tvCategories_ = new QTreeView(this);
  tvCategories_->setObjectName(QStringLiteral("tvCategories"));
  tvCategories_->setHeaderHidden(true);
  tvCategories_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Several rows may be selected for the sake of removeLinks, which goes through all nodes.
  // Commands such as update, delete and cut act on the logic's current() alone.
  tvCategories_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  system_ = new boviews::TBoldSystemHandle(this);
  // Each handle is built on the one before it: the system feeds the root expression, the
  // expression feeds the list, and the list gives the model its root rows. The levels below come
  // from logic_.tree(). The dialog is the QObject parent of them all and deletes them.
  system_->SetSystem(session.system, session.mapper);
  rootsExpression_ = new boviews::TBoldExpressionHandle(system_, this);
  rootsExpression_->SetExpression(CategoryAllLogic::rootsExpression());
  roots_ = new boviews::TBoldListHandle(rootsExpression_, this);
  model_ = new boviews::TBoldTreeModel(roots_, logic_.tree(), this);
  tvCategories_->setModel(model_);
}

QWidget* TfrmCategoryAll::buildFilter() {
  pnFilter_ = new QWidget(this);
  pnFilter_->setObjectName(QStringLiteral("pnFilter"));
  auto* layout = new QVBoxLayout(pnFilter_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("Фильтр по типам объектов"), pnFilter_));
  clbClassID_ = new QListWidget(pnFilter_);
  clbClassID_->setObjectName(QStringLiteral("clbClassID"));
  // The row number is the only link between a caption, its class and later its check box, so both
  // lists need the same order and length. The boxes start from the Enabled values the classes have
  // now.
  const auto classes = CategoryAllLogic::filterClasses();
  const QStringList captions = CategoryAllLogic::filterCaptions();
  for (int i = 0; i < captions.size(); ++i) {
    auto* item = new QListWidgetItem(captions[i], clbClassID_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(classes[size_t(i)]->Enabled ? Qt::Checked : Qt::Unchecked);
  }
  // Leaves room for three rows plus the frame and a small margin. With rows 20 pixels high and a
  // frame of 1 this gives 20 * 3 + 2 * 1 + 4 = 66. The rows must be added before, as the hint is
  // taken from row 0.
  clbClassID_->setMaximumHeight(clbClassID_->sizeHintForRow(0) * 3 + 2 * clbClassID_->frameWidth() + 4);
  layout->addWidget(clbClassID_);
  pnFilter_->hide();
  return pnFilter_;
}

QWidget* TfrmCategoryAll::buildButtons() {
  auto* box = new QDialogButtonBox(this);
  addButton(box, "btnOK", QStringLiteral("O&K"), QDialogButtonBox::AcceptRole);
  addButton(box, "btnCancel", QStringLiteral("О&тмена"), QDialogButtonBox::RejectRole);
  QPushButton* help = addButton(box, "btnHelp", QStringLiteral("С&правка"), QDialogButtonBox::HelpRole);
  connect(box, &QDialogButtonBox::accepted, this, [this] {
    // ok_ has to be set before accept, because accept runs done, and done reads it. Cancel, Esc
    // and ActionExit go through reject and leave it false.
    ok_ = true;
    accept();
  });
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { core::ShowHelpContext(kManagerHelp); });
  return box;
}

// Commands return false when they were not possible or the user said no. The tree is then left
// alone and keeps its selection, and only the actions are set again.
void TfrmCategoryAll::run(bool (CategoryAllLogic::*command)()) {
  if ((logic_.*command)()) reloadTree();
  refresh();
}

void TfrmCategoryAll::connectCommands() {
  connect(action("ActionExit"), &QAction::triggered, this, &QDialog::reject);
  connect(action("ActionCollapse"), &QAction::triggered, tvCategories_, &QTreeView::collapseAll);
  connect(action("ActionInsertGroup"), &QAction::triggered, this,
          [this] { run(&CategoryAllLogic::insertGroup); });
  connect(action("ActionInsert"), &QAction::triggered, this,
          [this] { run(&CategoryAllLogic::insertCategory); });
  for (const char* n : {"ActionUpdateGroup", "ActionUpdate"})
    connect(action(n), &QAction::triggered, this, [this] { run(&CategoryAllLogic::update); });
  for (const char* n : {"ActionDeleteGroup", "ActionDelete"})
    connect(action(n), &QAction::triggered, this, [this] { run(&CategoryAllLogic::deleteSelected); });
  // Cutting only remembers the element and moves nothing, so the tree need not be read anew.
  // refresh is enough to turn Paste on.
  connect(action("ActionCut"), &QAction::triggered, this, [this] {
    logic_.cut();
    refresh();
  });
  connect(action("ActionPaste"), &QAction::triggered, this, [this] { run(&CategoryAllLogic::paste); });
  connect(action("ActionReassignCategory"), &QAction::triggered, this,
          [this] { run(&CategoryAllLogic::removeLinks); });
  connect(action("ActionInfo"), &QAction::triggered, this, &TfrmCategoryAll::showInfo);
  connect(action("ActionShowObject"), &QAction::triggered, this, &TfrmCategoryAll::showObject);
  connect(tvCategories_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TfrmCategoryAll::selectionChanged);
  // The current row can move while the selection stays the same, for example with Ctrl and an
  // arrow key. The order of the nodes depends on the current row, so this signal is needed beside
  // selectionChanged.
  connect(tvCategories_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TfrmCategoryAll::selectionChanged);
  connect(tvCategories_, &QTreeView::expanded, this,
          [this](const QModelIndex& i) { model_->setExpanded(i, true); });
  connect(tvCategories_, &QTreeView::collapsed, this,
          [this](const QModelIndex& i) { model_->setExpanded(i, false); });
}

void TfrmCategoryAll::connectViewCommands() {
  // tree() decides from this flag whether categories list their objects, so the flag must be set
  // before the tree is read anew.
  connect(action("ActionShowObjects"), &QAction::toggled, this, [this](bool on) {
    logic_.setShowObjects(on);
    reloadTree();
    refresh();
  });
  connect(action("ActionShowTransparent"), &QAction::toggled, this, [this](bool on) {
    logic_.setShowTransparent(on);
    reloadTree();
  });
  connect(action("ActionFilter"), &QAction::toggled, this, &TfrmCategoryAll::refresh);
  // No reload here: setClassEnabled flips an event on the objects, and the filter condition in the
  // object lists is computed again through that.
  connect(clbClassID_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    logic_.setClassEnabled(clbClassID_->row(item), item->checkState() == Qt::Checked);
  });
  for (const char* n : {"ActionCheckAll", "ActionUnCheckAll"}) {
    const bool on = QLatin1String(n) == QLatin1String("ActionCheckAll");
    connect(action(n), &QAction::triggered, this, [this, on] {
      // Without the block each changed box would fire itemChanged and start its own pass over all
      // categorised objects. The boxes are set silently, and setAllClassesEnabled then makes one
      // pass for the whole list.
      const QSignalBlocker block(clbClassID_);
      for (int i = 0; i < clbClassID_->count(); ++i)
        clbClassID_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
      logic_.setAllClassesEnabled(on);
    });
  }
}

// The tree is read anew; the expanded groups stay open.
void TfrmCategoryAll::reloadTree() {
  // The selection handlers stay quiet while the model takes its new description, so they do not
  // run in the middle of the change. selectionChanged is then called by hand, which replaces the
  // logic's old nodes with those of the new tree.
  const QSignalBlocker block(tvCategories_->selectionModel());
  model_->SetDescription(logic_.tree());
  tvCategories_->expandToDepth(0);
  selectionChanged();
}

// Turns the selected rows into nodes for the logic. The current row goes first if it is selected,
// because the logic reads the front node where it needs a single one: rows A, B and C with B
// current give B, A, C. A current row that was just deselected with Ctrl is left out.
void TfrmCategoryAll::selectionChanged() {
  std::vector<CategoryAllLogic::Node> nodes;
  const QModelIndex current = tvCategories_->currentIndex();
  const auto nodeOf = [this](const QModelIndex& i) {
    // The parent's object is kept too, because one object can stand under several categories and
    // removing a link must hit the one it was selected under.
    return CategoryAllLogic::Node{model_->objectAt(i), model_->objectAt(i.parent())};
  };
  if (current.isValid() && tvCategories_->selectionModel()->isSelected(current))
    nodes.push_back(nodeOf(current));
  for (const QModelIndex& i : tvCategories_->selectionModel()->selectedRows())
    if (i != current) nodes.push_back(nodeOf(i));
  logic_.select(std::move(nodes));
  refresh();
}

// Sets every action's state from the logic. Call it after anything that changes the selection, the
// cut element or the show flags, since nothing else updates the actions.
void TfrmCategoryAll::refresh() {
  action("ActionInsertGroup")->setEnabled(logic_.insertGroupEnabled());
  action("ActionInsert")->setEnabled(logic_.insertEnabled());
  for (const char* n : {"ActionUpdateGroup", "ActionDeleteGroup"}) {
    action(n)->setVisible(logic_.updateGroupVisible());
    action(n)->setEnabled(logic_.updateGroupEnabled());
  }
  for (const char* n : {"ActionUpdate", "ActionDelete"}) {
    action(n)->setVisible(logic_.updateVisible());
    action(n)->setEnabled(logic_.updateEnabled());
  }
  action("ActionCut")->setEnabled(logic_.cutEnabled());
  action("ActionPaste")->setEnabled(logic_.pasteEnabled());
  const bool objects = logic_.showObjects();
  for (const char* n : {"ActionInfo", "ActionShowObject", "ActionReassignCategory"}) {
    action(n)->setVisible(objects);
    action(n)->setEnabled(logic_.objectSelected());
  }
  action("ActionFilter")->setVisible(objects);
  // ActionFilter keeps its check mark while it is hidden. Switching the objects off hides the
  // panel, and switching them on again brings it back as it was.
  const bool filter = objects && action("ActionFilter")->isChecked();
  pnFilter_->setVisible(filter);
  action("ActionCheckAll")->setVisible(filter);
  action("ActionUnCheckAll")->setVisible(filter);
  setShortCuts();
}

// Moves F4 and Delete between the group and the category actions. With keysOnGroup() true, Delete
// sits on ActionDeleteGroup and ActionDelete gets an empty sequence, which frees the key. A new
// action of this kind must be cleared in the opposite case as well.
void TfrmCategoryAll::setShortCuts() {
  const bool group = logic_.keysOnGroup();
  action("ActionDeleteGroup")->setShortcut(group ? QKeySequence(Qt::Key_Delete) : QKeySequence());
  action("ActionUpdateGroup")->setShortcut(group ? QKeySequence(Qt::Key_F4) : QKeySequence());
  action("ActionDelete")->setShortcut(group ? QKeySequence() : QKeySequence(Qt::Key_Delete));
  action("ActionUpdate")->setShortcut(group ? QKeySequence() : QKeySequence(Qt::Key_F4));
}

// Opens the current object for viewing in the editor of its class. The first cast that fits
// decides, so where one class derives from another the derived one must be tested first. With no
// object, or one of another class, no editor opens and only the focus returns to the tree.
void TfrmCategoryAll::showInfo() {
  bo::BusinessObject* o = logic_.current();
  auto& opener = uikit::windowOpener();
  const quintptr client = quintptr(winId());
  // The entries do not share one argument order: kEditSortamentEx takes the object before the
  // mode, and kEditPropDef gets no client handle.
  constexpr int view = 2;
  if (auto* m = dynamic_cast<TMaterial*>(o))
    opener.call(editors::kEditMaterial, view, m, client);
  else if (auto* s = dynamic_cast<TShape*>(o))
    opener.call(editors::kEditShape, view, s, client);
  else if (auto* p = dynamic_cast<TProcessing*>(o))
    opener.call(editors::kEditProcessing, view, p, client);
  else if (auto* x = dynamic_cast<TSortamentEx*>(o))
    opener.call(editors::kEditSortamentEx, x, view, client);
  else if (auto* t = dynamic_cast<TSortament*>(o))
    opener.call(editors::kEditSortament, view, t, client);
  else if (auto* d = dynamic_cast<TGOST*>(o))
    opener.call(editors::kEditDocument, view, d, client);
  else if (dynamic_cast<TPropDef*>(o))
    opener.call(editors::kEditPropDef, view, o);
  else if (auto* g = dynamic_cast<TAbsTreeNode*>(o))
    opener.call(editors::kEditGroup, view, g, client);
  tvCategories_->setFocus(Qt::OtherFocusReason);
}

// A property definition opens its own manager and this window stays. Another object is handed to
// the main window as a saved reference.
void TfrmCategoryAll::showObject() {
  bo::BusinessObject* o = logic_.current();
  if (!o) return;
  auto& opener = uikit::windowOpener();
  if (dynamic_cast<TPropDef*>(o)) {
    opener.call(editors::kShowPropDefManager, catalogue::SessionOf(o), 4, o);
    return;
  }
  const catalogue::TSavedObject reference(o);
  // Once the object is located this window closes as if by OK, so the changes made so far are
  // kept. If it is not located, the window stays open and ok_ is untouched.
  if (opener.call(mainwindow::kLocateObject, reference, false)) {
    ok_ = true;
    accept();
  }
}

void TfrmCategoryAll::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event also comes when a window is restored or shown again. begin ignores a call while
  // the level is open, so no second level starts.
  logic_.begin();
  tvCategories_->expandToDepth(0);
  tvCategories_->setFocus(Qt::OtherFocusReason);
  selectionChanged();
}

// OK, Cancel, Esc and the window's close all end here: without OK it asks
// before anything is lost.
void TfrmCategoryAll::done(int result) {
  // The order is fixed: first the question, then the level, and only then QDialog::done, which
  // hides the window and ends exec. Each early return keeps the window open with its changes.
  if (!logic_.canClose(ok_)) {
    ok_ = false;
    return;
  }
  try {
    // close may throw when saving fails. If ok_ then stayed true, a later Cancel would skip the
    // question and try to save again.
    logic_.close(ok_);
  } catch (const std::exception& e) {
    // The save failed: the window stays with its changes; Cancel drops them.
    ok_ = false;
    core::ShowError(veltrano::UserMessage(e));
    return;
  }
  QDialog::done(result);
}

// exec returns after done has closed the level. The form lives on the stack, so its destructor
// covers the case where the window goes away without done.
void ShowCategoryAll(const catalogue::Session& session) {
  TfrmCategoryAll form(session, QApplication::activeWindow());
  form.exec();
}

}  // namespace admin
