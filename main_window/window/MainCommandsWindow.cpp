// The catalogue window's commands on its widgets: actions, menus, tool bar,
// the command update, what each command does, and the object selection for
// automation clients. The rules are in MainCommands.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Categories.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/LegacyDispatcher.h"
#include "catalogue/SavedObject.h"
#include "catalogue/UndoManager.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "core/widgets/Help.h"
#include "main_window/window/MainWindow.h"
#include "main_window/window/MainWindowPanels.h"
#include "model/MaterialClasses_classes.h"
#include "model/Visibility.h"
#include "platform/com/ServerKit.h"
#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/views/BoldTreeModel.h"
#include "platform/objsys/views/Handles.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DialogList.h"
#include "platform/ui/IconTable.h"
#include "platform/ui/MenuTools.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/AdminEntries.h"
#include "window_entries/CodifierEntries.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

namespace {

// Raised when a command's window is not registered in this program: the
// command says so instead of doing nothing.
struct NotAvailable {};

template <class Sig>
std::function<Sig> entry(uikit::WindowEntry<Sig> name) {
  std::function<Sig> f = uikit::windowOpener().get(name);
  if (!f) throw NotAvailable{};
  return f;
}

// A theme icon for each tool-bar command, so that no button is blank (nor
// falls back to its long caption).
QIcon commandIcon(const QString& name) {
  QIcon icon = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
  if (icon.isNull()) icon = QIcon::fromTheme(name);
  return icon.isNull() ? uikit::ImageIcon(uikit::ImageList::Actions, -1) : icon;
}

QString iconName(int command) {
  if (command >= ActionInformMaterialGroup && command <= ActionInformClassificationLeaf)
    return QStringLiteral("dialog-information");
  if (command >= ActionNewMaterialGroup && command <= ActionNewShapeGroup)
    return QStringLiteral("folder-new");
  if (command == ActionNewClassificationNode) return QStringLiteral("folder-new");
  if (command >= ActionNewMaterial && command <= ActionNewDocum) return QStringLiteral("document-new");
  if (command == ActionNewClassificationLeaf) return QStringLiteral("document-new");
  if (command >= ActionUpdateMaterialGroup && command <= ActionUpdateDocum)
    return QStringLiteral("document-edit");
  if (command == ActionUpdateClassificationNode || command == ActionUpdateClassificationLeaf)
    return QStringLiteral("document-edit");
  if (command >= ActionDeleteMaterialGroup && command <= ActionDeleteDocum)
    return QStringLiteral("edit-delete");
  if (command == ActionDeleteClassificationNode || command == ActionDeleteClassificationLeaf)
    return QStringLiteral("edit-delete");
  switch (command) {
    case ActionSelectExt:
      return QStringLiteral("object-select");
    case ActionSearch:
      return QStringLiteral("edit-find");
    case ActionCollapse:
      return QStringLiteral("view-restore");
    case ActionInsertToSelected:
      return QStringLiteral("bookmark-new");
    case ActionOnlySE:
      return QStringLiteral("emblem-ok");
    case ActionCut:
      return QStringLiteral("edit-cut");
    case ActionPaste:
      return QStringLiteral("edit-paste");
    case ActionSelected:
      return QStringLiteral("starred");
    case ActionCodification2:
      return QStringLiteral("accessories-dictionary");
    case ActionSearchProtoType:
    case ActionShowLegacyMat:
      return QStringLiteral("find-location");
    case ActionObjectHelp:
      return QStringLiteral("help-browser");
    case ActionExport:
      return QStringLiteral("document-send");
    default:
      return {};
  }
}

template <class T>
T* as(bo::BusinessObject* o) {
  return dynamic_cast<T*>(o);
}

bo::BusinessObject* partOf(bo::BusinessObject* o) {
  auto* e = as<TAbsTreeElement>(o);
  return e ? e->Get_partOf() : nullptr;
}

bool isDocTree(int kind) { return kind >= KindDocMat && kind <= KindDocProc; }
}  // namespace

void TfrmMain::buildCommands() {
  const auto& specs = Commands();
  for (int c = 0; c < CommandCount; ++c) {
    const CommandSpec& spec = specs[size_t(c)];
    auto* a = new QAction(spec.caption, this);
    a->setObjectName(spec.name);
    a->setToolTip(spec.caption);
    a->setCheckable(spec.checkable);
    a->setShortcutContext(Qt::WindowShortcut);
    if (spec.help) core::SetActionHelpContext(a, spec.help);
    const QString icon = iconName(c);
    if (!icon.isEmpty()) a->setIcon(commandIcon(icon));
    addAction(a);  // its key works while the window is active
    connect(a, &QAction::triggered, this, [this, c] { runGuarded(c); });
    commands_[size_t(c)] = a;
    // The menus get their own entry, which hides when the command cannot be
    // used while the tool-bar button stays and shows disabled.
    auto* m = new QAction(spec.caption, this);
    m->setObjectName(QStringLiteral("mi") + spec.name.mid(6));
    m->setCheckable(spec.checkable);
    if (spec.help) core::SetActionHelpContext(m, spec.help);
    connect(m, &QAction::triggered, a, [a] { a->trigger(); });
    menuEntries_[size_t(c)] = m;
  }
  // F3 always reaches the general information command; the information
  // command of the selected object's class only shows the key.
  commands_[ActionSelectExt]->setShortcuts(
      {QKeySequence(QStringLiteral("Ctrl+Return")), QKeySequence(QStringLiteral("Ctrl+Enter"))});

  auto fill = [this](QMenu* menu, const std::vector<int>& items) {
    for (int item : items) {
      if (item == Separator) {
        menu->addSeparator();
      } else if (item == HelpContents) {
        QAction* a = menu->addAction(QStringLiteral("Содержание"));
        a->setObjectName(QStringLiteral("miHelpContents"));
        connect(a, &QAction::triggered, this, [] { core::ShowHelpContents(); });
      } else if (item == AboutItem) {
        QAction* a = menu->addAction(QStringLiteral("О программе..."));
        a->setObjectName(QStringLiteral("miAbout"));
        connect(a, &QAction::triggered, this, [this] {
          uikit::SuspendCommandRefresh suspended;
          if (auto about = uikit::windowOpener().get(kShowAbout)) about();
        });
      } else {
        menu->addAction(menuEntries_[size_t(item)]);
      }
    }
  };
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  for (const MenuSpec& spec : MainMenu()) {
    if (spec.name == QLatin1String("miService")) {
      toolsMenu_ = bar->addMenu(QStringLiteral("Инструменты"));
      toolsMenu_->setObjectName(QStringLiteral("miTools"));
      toolsMenu_->menuAction()->setProperty("tag", uikit::KeepMenuItemTag);
      toolsMenu_->menuAction()->setVisible(false);
    }
    QMenu* menu = bar->addMenu(spec.caption);
    menu->setObjectName(spec.name);
    fill(menu, spec.items);
  }

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenuMainForm"));
  fill(popup_, TreePopupItems());
  for (QTreeView* tree : trees_) {
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
      tree->setFocus();
      UpdateCommands();
      popup_->popup(tree->viewport()->mapToGlobal(at));
    });
  }

  toolBar_ = new QToolBar(QStringLiteral("Панель инструментов"), this);
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(16, 16));
  addToolBar(Qt::TopToolBarArea, toolBar_);
  for (int item : ToolBarItems()) {
    if (item == ViewDropDown) {
      auto* view = new QToolButton(toolBar_);
      view->setObjectName(QStringLiteral("tbView"));
      view->setText(QStringLiteral("Вид"));
      view->setToolTip(QStringLiteral("Вид"));
      view->setIcon(commandIcon(QStringLiteral("view-more")));
      view->setPopupMode(QToolButton::InstantPopup);
      auto* menu = new QMenu(view);
      menu->setObjectName(QStringLiteral("pmView"));
      fill(menu, ViewDropDownItems());
      view->setMenu(menu);
      toolBar_->addWidget(view);
    } else {
      toolBar_->addAction(commands_[size_t(item)]);
    }
  }

  // The document tool bar's buttons follow the four document commands.
  docPopup_ = new QMenu(this);
  docPopup_->setObjectName(QStringLiteral("PopupMenuDoc"));
  for (int c = ActionDocMat; c <= ActionDocProc; ++c) docPopup_->addAction(menuEntries_[size_t(c)]);
  tbDocType_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tbDocType_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { docPopup_->popup(tbDocType_->mapToGlobal(at)); });

  connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommands(); });
  catalogue::GetClipBoard().AddClient<&TfrmMain::clipBoardChanged>(this);
}

bool TfrmMain::treeFocused() const {
  QTreeView* tree = Tree(currentTree_);
  QWidget* f = focusWidget();
  return tree && f && (f == tree || tree->isAncestorOf(f));
}

std::vector<bo::BusinessObject*> TfrmMain::selectedChain() const {
  return currentTree_ < 0 ? std::vector<bo::BusinessObject*>{} : nodeChain(currentTree_);
}

bo::BusinessObject* TfrmMain::selected() const {
  const auto chain = selectedChain();
  return chain.empty() ? nullptr : chain.front();
}

CommandContext TfrmMain::CommandInputs() const {
  CommandContext x;
  x.editing = uikit::EditingMode();
  x.systemExists = session_.isOpen();
  x.currentTree = currentTree_;
  x.treeFocused = treeFocused();
  x.chain = selectedChain();
  x.selectionMode = selectionMode_;
  x.automationObjects = automationObjects_ ? automationObjects_() : 0;
  x.acceptedClasses = core::SelectableClasses();
  x.clipboardCount = catalogue::GetClipBoard().Count();
  x.cutElement = cutElement_;
  if (const catalogue::TMaterialsLegacyDataDispatcher* d = catalogue::CurrentLegacyDispatcher();
      d && d->IsLoaded()) {
    x.legacy.createNode = d->CanCreateNode();
    x.legacy.createLeaf = d->CanCreateLeaf();
    x.legacy.updateNode = d->CanUpdateNode();
    x.legacy.updateLeaf = d->CanUpdateLeaf();
    x.legacy.deleteNode = d->CanDeleteNode();
    x.legacy.deleteLeaf = d->CanDeleteLeaf();
    x.legacy.filters = d->LibraryInfo.GetFilters() && !d->LibraryInfo.GetFilters()->empty();
    x.legacy.canAdd = [d](const QString& cls, const QString& key) { return d->CanAddObject(cls, key); };
  }
  x.toolBar = toolBarVisible_;
  x.statusBar = !status_->isHidden();
  x.properties = !pnProperties_->isHidden();
  x.params = !pnObjects_->isHidden();
  x.viewCO = !pnCurrentObject_->isHidden();
  x.onlySE = onlySE_;
  x.objectHelp = objectHelp_;
  x.favourites = commands_[ActionSelected]->isChecked();
  x.documentKind = documentKind_;
  return x;
}

void TfrmMain::UpdateCommands() {
  if (!uikit::CommandRefresh() || updating_ || !commands_[0]) return;
  updating_ = true;
  try {
    states_ = ComputeCommands(CommandInputs());
    applyCommandStates();
  } catch (const std::exception&) {
    // a failing update leaves the commands as they were
  }
  updating_ = false;
}

void TfrmMain::RefreshCommands() {
  UpdateCommands();
  try {
    catalogue::SaveChanges();
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
}

void TfrmMain::applyCommandStates() {
  for (int c = 0; c < CommandCount; ++c) {
    const CommandState& st = states_[size_t(c)];
    QAction* a = commands_[size_t(c)];
    QAction* m = menuEntries_[size_t(c)];
    a->setVisible(st.visible);
    a->setEnabled(st.enabled);
    m->setEnabled(st.enabled);
    m->setVisible(st.visible);
    if (a->isCheckable()) {
      a->setChecked(st.checked);
      m->setChecked(st.checked);
    }
    // The information commands show F3, which the general one carries.
    const bool showsOnly = c >= ActionInformMaterialGroup && c <= ActionInformClassificationLeaf;
    if (c != ActionSelectExt) a->setShortcut(showsOnly ? QKeySequence() : QKeySequence(st.key));
    m->setText(st.key.isEmpty() ? Commands()[size_t(c)].caption
                                : Commands()[size_t(c)].caption + QLatin1Char('\t') +
                                      QKeySequence(st.key).toString(QKeySequence::NativeText));
  }
  for (QMenu* menu : menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
    if (menu != toolsMenu_) uikit::HideUnusableMenuItems(menu);
  uikit::HideUnusableMenuItems(popup_);
  // The document tool bar's buttons are pressed for the tree shown.
  const auto docButtons = tbDocType_->actions();
  for (int d = 0; d < docButtons.size() && d < 4; ++d) docButtons[d]->setChecked(d == documentKind_);
}

bool TfrmMain::runGuarded(int command) {
  try {
    runCommand(command);
    return true;
  } catch (const NotAvailable&) {
    core::ShowMessageBox(core::FormatMsg(QStringLiteral("Окно команды \"%s\" пока недоступно."),
                                         {Commands()[size_t(command)].caption}),
                         uikit::BoxIconInformation);
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
  return false;
}

void TfrmMain::runCommand(int command) {
  const auto chain = selectedChain();
  bo::BusinessObject* sel = chain.empty() ? nullptr : chain.front();
  switch (command) {
    case ActionInfo:
    case ActionInformMaterialGroup:
    case ActionInformProcessingGroup:
    case ActionInformShapeGroup:
    case ActionInformMaterial:
    case ActionInformProcessing:
    case ActionInformShape:
    case ActionInformSortament:
    case ActionInformDocum:
    case ActionInformClassificationNode:
    case ActionInformClassificationLeaf:
      ShowObjectInformation(sel);
      return;
    case ActionInsertToSelected: {
      const QString reference = MakeReferenceText(nullptr);
      if (!reference.isEmpty()) entry(kAddToFavourites)(session_, reference);
      return;
    }
    case ActionSearch: {
      auto show = entry(kShowSearch);
      uikit::SuspendCommandRefresh suspended;
      show(session_, this, SearchContext(currentTree_, chain));
      return;
    }
    case ActionSelectExt:
      ActionSelectExtExecute();
      return;
    case ActionCollapse:
      if (QTreeView* tree = Tree(currentTree_)) {
        try {
          tree->setCurrentIndex(QModelIndex());
          tree->clearSelection();
          tree->collapseAll();
        } catch (const std::exception&) {
        }
      }
      updateTree(currentTree_);
      updatePathLine();
      return;
    case ActionEditor:
      switchEditingMode();
      return;
    case ActionShowToolBar:
      toolBarVisible_ = !toolBarVisible_;
      toolBar_->setVisible(toolBarVisible_);
      break;
    case ActionShowStatusBar:
      status_->setVisible(status_->isHidden());
      break;
    case ActionShowProperties:
      pnProperties_->setVisible(pnProperties_->isHidden());
      if (!pnProperties_->isHidden()) updateObjectPanels();
      break;
    case ActionShowParams:
      pnObjects_->setVisible(pnObjects_->isHidden());
      break;
    case ActionViewCO:
      pnCurrentObject_->setVisible(pnCurrentObject_->isHidden());
      break;
    case ActionOnlySE:
      switchApplicability();
      return;
    case ActionObjectHelp:
      objectHelp_ = !objectHelp_;
      break;
    case ActionSelected:
      toggleFavourites();
      break;
    case ActionCut:
      cut();
      break;
    case ActionPaste:
      paste();
      break;
    case ActionSetup: {
      auto setup = entry(kShowSetup);
      {
        uikit::SuspendCommandRefresh suspended;
        setup([this](bool) { RefreshCommands(); });
      }
      activateWindow();
      break;
    }
    case ActionExit:
      close();
      return;
    case ActionPropDef: {
      auto show = entry(editors::kShowPropDefManager);
      uikit::SuspendCommandRefresh suspended;
      show(uikit::EditingMode() ? 11 : 4, nullptr);
      break;
    }
    case ActionContext: {
      auto show = entry(editors::kShowContextManager);
      uikit::SuspendCommandRefresh suspended;
      show(uikit::EditingMode() ? 11 : 4, nullptr);
      break;
    }
    case ActionClipBoardInfo:
      entry(kShowClipBoard)();
      return;
    case ActionNewMaterialGroup:
    case ActionNewProcessingGroup:
    case ActionNewShapeGroup:
      newGroup(command - ActionNewMaterialGroup);
      return;
    case ActionNewMaterial:
    case ActionNewProcessing:
    case ActionNewShape:
      newLeaf(command - ActionNewMaterial);
      return;
    case ActionNewSortament: {
      auto add = entry(editors::kAddSortament);
      if (auto* standard = as<TGOST_SORT>(NearestOf(chain, QStringLiteral("GOST_SORT")))) {
        uikit::SuspendCommandRefresh suspended;
        add(standard);
      }
      break;
    }
    case ActionNewDocum:
      newDocument();
      return;
    case ActionUpdateMaterialGroup:
    case ActionUpdateProcessingGroup:
    case ActionUpdateShapeGroup:
      changeGroup(command - ActionUpdateMaterialGroup);
      return;
    case ActionUpdateMaterial:
    case ActionUpdateProcessing:
    case ActionUpdateShape:
    case ActionUpdateSortament:
      changeLeaf(command);
      return;
    case ActionUpdateDocum:
      changeDocument();
      return;
    case ActionDeleteMaterialGroup:
    case ActionDeleteProcessingGroup:
    case ActionDeleteShapeGroup:
    case ActionDeleteMaterial:
    case ActionDeleteProcessing:
    case ActionDeleteShape:
    case ActionDeleteSortament:
    case ActionDeleteDocum:
      deleteSelected(command);
      return;
    case ActionNewClassificationNode:
    case ActionNewClassificationLeaf:
    case ActionUpdateClassificationNode:
    case ActionUpdateClassificationLeaf:
    case ActionDeleteClassificationNode:
    case ActionDeleteClassificationLeaf:
      classifierCommand(command);
      return;
    case ActionSearchProtoType: {
      auto* leaf = as<TClassificationLeaf>(sel);
      bo::BusinessObject* proto = leaf ? leaf->Get_protoType() : nullptr;
      if (proto && session_.isOpen())
        LocateObject(
            catalogue::TSavedObject::CreateFromText(*session_.system, catalogue::GetObjectReference(proto)),
            true);
      return;
    }
    case ActionShowLegacyMat:
    case ActionMakeLegacyStatus:
    case ActionExport:
    case ActionUser:
      return;
    case ActionLegacyPrototypeOnly:
    case ActionLegacyNotPrototypeOnly: {
      // The two clear each other's check mark when they get theirs.
      const int other =
          command == ActionLegacyPrototypeOnly ? ActionLegacyNotPrototypeOnly : ActionLegacyPrototypeOnly;
      if (commands_[size_t(command)]->isChecked()) commands_[size_t(other)]->setChecked(false);
      return;
    }
    case ActionApplyLegacyFilters:
      applyLegacyFilters();
      return;
    case ActionCodification: {
      auto show = entry(codifier::kShowCodifier);
      uikit::SuspendCommandRefresh suspended;
      show(nullptr);
      break;
    }
    case ActionCodification2: {
      auto show = entry(codifier::kShowCodification2);
      uikit::SuspendCommandRefresh suspended;
      show();
      break;
    }
    case ActionSortamentExAll: {
      auto show = entry(editors::kShowSortamentExAll);
      uikit::SuspendCommandRefresh suspended;
      show(nullptr);
      break;
    }
    case ActionUserLocal:
      entry(admin::kShowUserRights)(session_.user);
      return;
    case ActionCategory: {
      auto show = entry(admin::kShowCategoryAll);
      uikit::SuspendCommandRefresh suspended;
      show();
      break;
    }
    case ActionDocMat:
    case ActionDocSort:
    case ActionDocTU:
    case ActionDocProc:
      ShowDocumentTree(KindDocMat + command - ActionDocMat);
      if (currentHeader_ == HeaderDoc) firstActivation(currentTree_);
      break;
    default:
      return;
  }
  RefreshCommands();
}

void TfrmMain::ShowObjectInformation(bo::BusinessObject* object) {
  if (!object) return;
  constexpr int info = 2;
  {
    uikit::SuspendCommandRefresh suspended;
    if (auto* group = as<TAbsTreeNode>(object)) {
      entry(editors::kEditGroup)(info, group, 0);
    } else if (auto* material = as<TMaterial>(object)) {
      entry(editors::kEditMaterial)(info, material, 0);
    } else if (auto* shape = as<TShape>(object)) {
      entry(editors::kEditShape)(info, shape, 0);
    } else if (auto* processing = as<TProcessing>(object)) {
      entry(editors::kEditProcessing)(info, processing, 0);
    } else if (auto* sortament = as<TSortament>(object)) {
      entry(editors::kEditSortament)(info, sortament, 0);
    } else if (auto* node = as<TClassificationNode>(object)) {
      entry(editors::kEditClassificationNode)(info, node, node->Get_partOfG());
    } else if (auto* leaf = as<TClassificationLeaf>(object)) {
      entry(editors::kEditClassificationLeaf)(info, leaf);
    } else if (auto* document = as<TGOST>(object)) {
      entry(editors::kEditDocument)(info, document, 0);
    } else if (auto* instance = as<TSortamentEx>(object)) {
      entry(editors::kEditSortamentEx)(instance, info, 0);
      return;
    } else {
      return;
    }
  }
  if (QTreeView* tree = Tree(currentTree_)) tree->setFocus();
  UpdateCommands();
}

void TfrmMain::switchEditingMode() {
  try {
    const bool on = !uikit::EditingMode();
    uikit::SetEditingMode(on);
    RefreshCommands();
    clipBoardChanged(catalogue::GetClipBoard().Count());
    status_->setPanelText(1, ModeText(on));
    status_->setPanelIcon(1, uikit::ImageIcon(uikit::ImageList::Actions, ModeImage(on)));
  } catch (const std::exception&) {
    // the switch never stops the window
  }
}

void TfrmMain::clipBoardChanged(int count) {
  const bool shown = uikit::EditingMode() && count > 0;
  if (commands_[ActionClipBoardInfo]) commands_[ActionClipBoardInfo]->setEnabled(count > 0);
  status_->panel(2)->setEnabled(shown);
  status_->panel(3)->setEnabled(shown);
  status_->setPanelText(2, uikit::EditingMode() ? QStringLiteral("Буфер обмена") : QString());
  status_->setPanelText(3, uikit::EditingMode() ? QString::number(count) : QString());
  status_->setPanelIcon(3, uikit::EditingMode() ? uikit::ImageIcon(uikit::ImageList::Actions, 67) : QIcon());
}

void TfrmMain::switchApplicability() {
  onlySE_ = !onlySE_;
  model::SetApplicabilityDisplayMode(onlySE_);
  for (int k = KindMaterial; k <= KindDocProc; ++k) handles_[size_t(k)]->SetEnabled(false);
  for (int k = KindDocMat; k <= KindDocProc; ++k) Tree(k)->collapseAll();
  catalogue::RefreshUserCategories();
  ActivateCurrentTree();
  RefreshCommands();
}

void TfrmMain::toggleFavourites() {
  QAction* a = commands_[ActionSelected];
  if (isModal()) {
    a->setChecked(false);
    entry(kShowFavourites)(session_, this);
    return;
  }
  QWidget* favourites = entry(kFavouritesWindow)(session_, this);
  if (!favourites) return;
  favourites->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  favourites->setVisible(a->isChecked());
  for (int k = KindMaterial; k <= KindShape; ++k) Tree(k)->setDragEnabled(a->isChecked());
}

void TfrmMain::cut() {
  bo::BusinessObject* sel = selected();
  if (!sel) return;
  cutElement_ = sel;
  cutGroup_ = partOf(sel);
}

void TfrmMain::paste() {
  bo::BusinessObject* target = selected();
  if (!PasteAllowed(target, cutElement_)) return;
  auto* element = as<TAbsTreeElement>(cutElement_);
  auto* group = as<TAbsTreeNode>(target);
  if (!element || !group) return;
  element->Set_partOf(group);
  if (auto* m = as<TMaterial>(element))
    catalogue::MarkMaterialApplicable(m);
  else if (auto* p = as<TProcessing>(element))
    catalogue::MarkProcessingApplicable(p);
  else if (IsOf(element, QStringLiteral("Shape")))
    catalogue::MarkTreeElementApplicable(element);
  else if (IsOf(element, QStringLiteral("MaterialGroup")))
    catalogue::MarkMaterialGroupApplicable(element);
  else if (IsOf(element, QStringLiteral("ProcessingGroup")))
    catalogue::MarkProcessingGroupApplicable(element);
  else if (IsOf(element, QStringLiteral("ShapeGroup")))
    catalogue::MarkShapeGroupApplicable(element);
  bo::BusinessObject* former = cutGroup_;
  cutElement_ = nullptr;
  cutGroup_ = nullptr;
  if (auto* old = as<TAbsTreeNode>(former)) catalogue::UnmarkGroupApplicable(old);
}

void TfrmMain::newGroup(int kind) {
  static const char* const classes[] = {"MaterialGroup", "ProcessingGroup", "ShapeGroup"};
  auto add = entry(editors::kAddGroup);
  if (!session_.isOpen()) return;
  bo::BusinessObject* sel = selected();
  bo::BusinessObject* parent = IsOf(sel, QStringLiteral("AbsTreeNode")) ? sel : partOf(sel);
  TAbsTreeNode* group = nullptr;
  {
    uikit::SuspendCommandRefresh suspended;
    group = add(session_, QString::fromLatin1(classes[kind]), as<TAbsTreeNode>(parent), 0);
  }
  if (group) {
    try {
      locateInTree(kind, {group}, true);
      catalogue::SaveChanges();
    } catch (const veltrano::Error& e) {
      core::ShowError(e.message());
    }
  }
  RefreshCommands();
}

void TfrmMain::newLeaf(int kind) {
  static const char* const groups[] = {"MaterialGroup", "ProcessingGroup", "ShapeGroup"};
  auto* group = as<TAbsTreeNode>(NearestOf(nodeChain(kind), QString::fromLatin1(groups[kind])));
  if (!session_.isOpen() || !group) return;
  // The editors' add flows open the level, make and name the object and
  // close the level; a cancel leaves nothing behind.
  std::function<bo::BusinessObject*()> add;
  if (kind == KindMaterial) {
    auto f = entry(editors::kAddMaterial);
    add = [this, f, group] { return f(session_, group, 0); };
  } else if (kind == KindProcessing) {
    auto f = entry(editors::kAddProcessing);
    add = [this, f, group] { return f(session_, group, 0); };
  } else {
    auto f = entry(editors::kAddShape);
    add = [this, f, group] { return f(session_, group, 0); };
  }
  bo::BusinessObject* leaf = nullptr;
  {
    uikit::SuspendCommandRefresh suspended;
    leaf = add();
  }
  try {
    if (leaf) locateInTree(kind, {leaf}, true);
  } catch (const std::exception&) {
  }
  RefreshCommands();
}

void TfrmMain::newDocument() {
  auto edit = entry(editors::kEditDocument);
  bo::ObjectSystem* system = session_.system;
  if (!system || !isDocTree(currentTree_)) return;
  catalogue::TransactionForWindow transaction;
  const QString remembered = MakeReferenceText(nullptr);
  auto* document = as<TGOST>(system->create(DocumentClass(currentTree_)));
  if (!document) return;
  // The sort marker keeps the new document at the end of its tree.
  document->Set_Name(QString(10, QChar(0x044F)) + kNewDocumentName);
  TGOST* made = nullptr;
  {
    uikit::SuspendCommandRefresh suspended;
    made = edit(0, document, 0);
  }
  if (!made && !remembered.isEmpty()) {
    const auto ref = catalogue::TSavedObject::CreateFromText(*system, remembered);
    if (ref.Kind >= 0) LocateObject(ref, false);
  }
  RefreshCommands();
}

void TfrmMain::changeGroup(int kind) {
  auto edit = entry(editors::kEditGroup);
  auto* group = as<TAbsTreeNode>(selected());
  if (!group) return;
  {
    uikit::SuspendCommandRefresh suspended;
    edit(1, group, 0);
  }
  try {
    locateInTree(kind == KindMaterial ? currentTree_ : kind, {group}, true);
  } catch (const std::exception&) {
  }
  RefreshCommands();
}

void TfrmMain::changeLeaf(int command) {
  bo::BusinessObject* sel = selected();
  if (!sel) return;
  std::function<void()> edit;
  if (command == ActionUpdateMaterial) {
    auto f = entry(editors::kEditMaterial);
    edit = [f, sel] { f(1, as<TMaterial>(sel), 0); };
  } else if (command == ActionUpdateProcessing) {
    auto f = entry(editors::kEditProcessing);
    edit = [f, sel] { f(1, as<TProcessing>(sel), 0); };
  } else if (command == ActionUpdateShape) {
    auto f = entry(editors::kEditShape);
    edit = [f, sel] { f(1, as<TShape>(sel), 0); };
  } else {
    auto f = entry(editors::kEditSortament);
    edit = [f, sel] { f(1, as<TSortament>(sel), 0); };
  }
  QTreeView* tree = Tree(currentTree_);
  const QPersistentModelIndex parent = tree ? tree->currentIndex().parent() : QModelIndex();
  {
    uikit::SuspendCommandRefresh suspended;
    // The sortament editor opens its own transaction.
    catalogue::TransactionForWindow transaction(command != ActionUpdateSortament);
    edit();
  }
  // The node is found again under its parent, which the editor may have re-sorted.
  try {
    if (tree && !sel->isDeleted()) {
      auto* model = models_[size_t(currentTree_)];
      model->fetch(parent);
      const QModelIndex node = model->childOf(parent, sel);
      if (node.isValid()) {
        tree->setCurrentIndex(node);
        tree->scrollTo(node, QAbstractItemView::PositionAtTop);
      }
      tree->setFocus();
    }
  } catch (const std::exception&) {
  }
  RefreshCommands();
}

void TfrmMain::changeDocument() {
  auto edit = entry(editors::kEditDocument);
  auto* document = as<TGOST>(selected());
  bo::ObjectSystem* system = session_.system;
  if (!document || !system) return;
  const QString remembered = MakeReferenceText(nullptr);
  {
    uikit::SuspendCommandRefresh suspended;
    catalogue::TransactionForWindow transaction;
    edit(1, document, 0);
  }
  const auto ref = catalogue::TSavedObject::CreateFromText(*system, remembered);
  if (ref.Kind >= 0) LocateObject(ref, false);
  RefreshCommands();
}

void TfrmMain::deleteSelected(int command) {
  bo::BusinessObject* sel = selected();
  if (!sel) return;
  {
    uikit::SuspendCommandRefresh suspended;
    if (auto* group = as<TAbsTreeNode>(sel)) {
      entry(editors::kDeleteGroup)(group);
    } else if (auto* material = as<TMaterial>(sel)) {
      entry(editors::kDeleteMaterial)(material);
    } else if (auto* processing = as<TProcessing>(sel)) {
      entry(editors::kDeleteProcessing)(processing);
    } else if (auto* shape = as<TShape>(sel)) {
      entry(editors::kDeleteShape)(shape);
    } else if (auto* sortament = as<TSortament>(sel)) {
      entry(editors::kDeleteSortament)(sortament);
    } else if (auto* gm = as<TGOST_Mat>(sel)) {
      entry(editors::kDeleteGostMat)(gm);
    } else if (auto* gs = as<TGOST_SORT>(sel)) {
      entry(editors::kDeleteGostSort)(gs);
    } else if (auto* tu = as<TGOST_TU>(sel)) {
      entry(editors::kDeleteGostTU)(tu);
    } else if (auto* gp = as<TGost_Proc>(sel)) {
      entry(editors::kDeleteGostProc)(gp);
    }
  }
  if (command != ActionDeleteDocum) {
    cutElement_ = nullptr;
    cutGroup_ = nullptr;
  }
  try {
    catalogue::SaveChanges();
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
  if (command == ActionDeleteDocum)
    if (QTreeView* tree = Tree(currentTree_)) tree->setCurrentIndex(QModelIndex());
  RefreshCommands();
}

void TfrmMain::classifierCommand(int command) {
  bo::BusinessObject* sel = selected();
  auto* node = as<TClassificationNode>(sel);
  auto* leaf = as<TClassificationLeaf>(sel);
  TClassificationNode* parent = node ? node : (leaf ? leaf->Get_partOfM() : nullptr);
  bo::ObjectSystem* system = session_.system;
  auto locate = [this](bo::BusinessObject* o) {
    const QString text = MakeReferenceText(o);
    if (!text.isEmpty() && session_.isOpen())
      LocateObject(catalogue::TSavedObject::CreateFromText(*session_.system, text), false);
  };
  switch (command) {
    case ActionNewClassificationNode: {
      auto edit = entry(editors::kEditClassificationNode);
      TClassificationNode* made = edit(0, nullptr, parent);
      if (!made) return;
      catalogue::SaveChanges();
      if (parent) made->setValue(TClassificationObject::kPartOf, parent->id());
      locate(made);
      break;
    }
    case ActionNewClassificationLeaf: {
      if (!states_[ActionNewClassificationNode].visible || !parent || !system) return;
      auto edit = entry(editors::kEditClassificationLeaf);
      auto* made = as<TClassificationLeaf>(system->create(u"ClassificationLeaf"));
      made->setSingle(TClassificationLeaf::kpartOfM, parent);
      made->setValue(TClassificationObject::kPartOf, parent->id());
      catalogue::SaveChanges();
      if (!edit(0, made)) {
        made->Delete();
        return;
      }
      locate(made);
      break;
    }
    case ActionUpdateClassificationNode:
    case ActionUpdateClassificationLeaf: {
      if (!states_[size_t(command)].visible) return;
      uikit::SuspendCommandRefresh suspended;
      if (node)
        entry(editors::kEditClassificationNode)(1, node, node->Get_partOfG());
      else if (leaf)
        entry(editors::kEditClassificationLeaf)(1, leaf);
      break;
    }
    case ActionDeleteClassificationNode:
    case ActionDeleteClassificationLeaf: {
      if (!states_[size_t(command)].visible || !sel) return;
      uikit::SuspendCommandRefresh suspended;
      const QString question =
          leaf ? core::FormatMsg(QStringLiteral("Удалить объект \"%s\" ?"), {leaf->Get_Designation()})
               : core::FormatMsg(QStringLiteral("Удалить группу \"%s\" ?"),
                                 {node ? node->Get_Name() : QString()});
      if (core::AskYesNo(core::FixLineBreaks(question))) sel->Delete();
      break;
    }
    default:
      return;
  }
  RefreshCommands();
}

void TfrmMain::applyLegacyFilters() {
  catalogue::TMaterialsLegacyDataDispatcher* d = catalogue::CurrentLegacyDispatcher();
  if (!entry(kShowLegacyFilters)() || !d || !d->LibraryInfo.GetFilters()) return;
  for (const auto& filter : *d->LibraryInfo.GetFilters())
    d->ExecuteCommand(filter.On ? QStringLiteral("SetFilterOn") : QStringLiteral("SetFilterOff"), filter.Name,
                      0);
  if (QTreeView* tree = Tree(KindClassify)) tree->collapseAll();
}

// ---- object selection for automation clients

QString TfrmMain::SelectExternal(bool select, WId client, const QString& reference) {
  if (uikit::HasOpenDialogs()) return {};
  startReference_ = reference;
  uikit::SetClientWindow(client);
  if (!select) {
    // A pick still waiting keeps its "Выбрать".
    if (picks_.empty()) selectionMode_ = false;
    show();
    raise();
    activateWindow();
    LocateReference(startReference_);
    return reference;
  }
  selectionMode_ = true;
  Pick pick;
  pick.client = client;
  picks_.push_back(&pick);
  UpdateCommands();
  if (isVisible()) hide();
  show();
  raise();
  activateWindow();
  emit selectionStarted();
  // Other clients' calls are served inside this loop, nested picks too.
  com::waitInCall([&pick] { return pick.done; });
  picks_.erase(std::find(picks_.begin(), picks_.end(), &pick));
  // Hand the focus back to the client's window.
  if (client && QGuiApplication::platformName() == QLatin1String("xcb"))
    if (QWindow* w = QWindow::fromWinId(client)) {
      w->requestActivate();
      delete w;
    }
  // An outer pick still waits: the window comes back for it, with its client.
  uikit::SetClientWindow(picks_.empty() ? 0 : picks_.back()->client);
  if (!picks_.empty()) {
    show();
    raise();
  }
  UpdateCommands();
  return pick.made ? pick.result : QString();
}

void TfrmMain::endPick(bool made, const QString& result) {
  if (picks_.empty()) return;
  Pick* pick = picks_.back();
  if (pick->done) return;  // chosen already; the close that follows keeps it
  pick->made = made;
  pick->result = result;
  pick->done = true;
}

void TfrmMain::ActionSelectExtExecute() {
  QString reference;
  bool handed = false;
  if (auto favourites = uikit::windowOpener().get(kFavouritesHandOver)) handed = favourites(&reference);
  if (!handed)
    if (auto classifier = uikit::windowOpener().get(codifier::kCodification2HandOver))
      handed = classifier(&reference);
  if (!handed) {
    if (!states_[ActionSelectExt].enabled) return;
    reference = MakeReferenceText(nullptr);
  }
  TypoSizeSelected(reference);
}

void TfrmMain::TypoSizeSelected(const QString& reference) {
  endPick(true, reference);
  startReference_.clear();
  close();
}

}  // namespace mainwindow
