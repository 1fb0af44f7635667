// The catalogue window's commands on its widgets: actions, menus, tool bar,
// the command update, the window's own view commands, and the object
// selection for automation clients. The rules are in MainCommands, what the
// other commands do in MainCommandsLogic.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include "catalogue/BoldDataModule.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/SavedObject.h"
#include "core/Messages.h"
#include "core/SharedServices.h"
#include "core/Trace.h"
#include "core/widgets/Help.h"
#include "main_window/favourites/FavouritesWindow.h"
#include "main_window/panels/TypoSizesPanel.h"
#include "main_window/window/MainCommandsLogic.h"
#include "main_window/window/MainWindow.h"
#include "main_window/window/MainWindowPanels.h"
#include "main_window/window/ObjectHelp.h"
#include "platform/com/ServerKit.h"
#include "platform/objsys/BusinessObject.h"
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
#include "window_entries/EditorsEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace mainwindow {

namespace {

// A theme icon for each tool-bar command, so that no button is blank (nor
// falls back to its long caption).
QIcon commandIcon(const QString& name) {
  QIcon icon = uikit::ThemeIcon(name + QStringLiteral("-symbolic"));
  if (icon.isNull()) icon = QIcon::fromTheme(name);
  return icon.isNull() ? uikit::ImageIcon(uikit::ImageList::Actions, -1) : icon;
}

// The menu bar takes the focus when Alt is pressed, a menu when it opens;
// neither is a control the commands act on.
bool isMenu(const QWidget* w) { return qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMenu*>(w); }

// The keys a command's action takes: its key, and its second one with it.
QList<QKeySequence> keys(const CommandFacts& command, const QString& key) {
  if (key.isEmpty()) return {};
  if (command.alsoKey.isEmpty()) return {QKeySequence(key)};
  return {QKeySequence(key), QKeySequence(command.alsoKey)};
}

}  // namespace

void TfrmMain::buildCommands() {
  buildActions();
  buildMenus();
  buildToolBar();
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!isMenu(now))
      focusBeforeMenu_ = nullptr;
    else if (old && !isMenu(old) && isAncestorOf(old))
      focusBeforeMenu_ = old;
    UpdateCommands();
  });
  session_.context->clipBoard().AddClient<&TfrmMain::clipBoardChanged>(this);
}

void TfrmMain::buildActions() {
  const auto& all = Commands();
  for (int c = 0; c < CommandCount; ++c) {
    const CommandFacts& command = all[size_t(c)];
    auto* a = new QAction(command.caption, this);
    a->setObjectName(command.name);
    a->setToolTip(command.caption);
    a->setCheckable(command.checkable);
    a->setShortcutContext(Qt::WindowShortcut);
    if (command.help) core::SetActionHelpContext(a, command.help);
    if (!command.icon.isEmpty()) a->setIcon(commandIcon(command.icon));
    // An own key is the command's for good; a shared one follows the update.
    if (command.keyUse == KeyUse::Own && !command.key.isEmpty()) a->setShortcuts(keys(command, command.key));
    addAction(a);  // its key works while the window is active
    connect(a, &QAction::triggered, this, [this, c] { runGuarded(c); });
    commands_[size_t(c)] = a;
    // The menus get their own entry, which hides when the command cannot be
    // used while the tool-bar button stays and shows disabled.
    auto* m = new QAction(command.caption, this);
    m->setObjectName(QStringLiteral("mi") + command.name.mid(6));
    m->setCheckable(command.checkable);
    if (command.help) core::SetActionHelpContext(m, command.help);
    connect(m, &QAction::triggered, a, [a] { a->trigger(); });
    menuEntries_[size_t(c)] = m;
  }
}

void TfrmMain::fillMenu(QMenu* menu, const std::vector<int>& items) {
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
      connect(a, &QAction::triggered, this, [] {
        uikit::SuspendCommandRefresh suspended;
        if (auto about = uikit::windowOpener().get(kShowAbout)) about();
      });
    } else {
      menu->addAction(menuEntries_[size_t(item)]);
    }
  }
}

void TfrmMain::buildMenus() {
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
    fillMenu(menu, spec.items);
    if (spec.name == QLatin1String("miView")) addTypoSizesAbility(menu);
    // However it is opened, a menu shows the commands as they are now.
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
  }

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenuMainForm"));
  fillMenu(popup_, TreePopupItems());
  for (QTreeView* tree : trees_) {
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
      tree->setFocus();
      UpdateCommands();
      popup_->popup(tree->viewport()->mapToGlobal(at));
    });
  }

  // The document tool bar's buttons follow the four document commands.
  docPopup_ = new QMenu(this);
  docPopup_->setObjectName(QStringLiteral("PopupMenuDoc"));
  fillMenu(docPopup_, DocumentPopupItems());
  tbDocType_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tbDocType_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { docPopup_->popup(tbDocType_->mapToGlobal(at)); });
}

// The typo-sizes panel's "Показать применяемость сортамента" at the end of a
// View menu, where users look for it.
void TfrmMain::addTypoSizesAbility(QMenu* menu) {
  if (QAction* ability = typoSizesAbility()) {
    ability->setProperty("tag", uikit::KeepMenuItemTag);
    menu->addAction(ability);
  }
}

void TfrmMain::setObjectHelp(bool on) {
  objectHelp_ = on;
  if (on && !objectHelpMode_) {
    objectHelpMode_ = new ObjectHelpMode(this, [this] {
      objectHelp_ = false;
      objectHelpMode_->deleteLater();  // it is still in its event filter
      objectHelpMode_ = nullptr;
      UpdateCommands();
    });
  } else if (!on && objectHelpMode_) {
    delete objectHelpMode_;
    objectHelpMode_ = nullptr;
  }
}

namespace {

// The topics of the docked panels' grids, fields and commands, by the
// panel's and the control's names.
struct ControlTopic {
  const char* panel;
  const char* control;
  int topic;
};
constexpr ControlTopic kPanelHelpTopics[] = {
    {"frmTypoSizes", "dbgSizes", 59},
    {"frmTypoSizes", "dbgTypoSizes", 60},
    {"frmTypoSizes", "dbgSortamentEx", 61},
    {"frmObjects", "dbgObjects", 63},
    {"frmMaterialApp", "dbgSubs", 64},
    {"frmProperties", "edContext", 68},
    {"frmProperties", "bgProperties", 69},
    {"frmTypoSizes", "ActionSelectSE", 104},
    {"frmTypoSizes", "ActionInsertToSelectedSE", 105},
    {"frmTypoSizes", "ActionNewSE", 106},
    {"frmTypoSizes", "ActionDeleteSE", 107},
    {"frmTypoSizes", "ActionUpdateSE", 108},
    {"frmTypoSizes", "ActionInformSE", 109},
    {"frmTypoSizes", "ActionZoomPlus", 110},
    {"frmTypoSizes", "ActionZoomMinus", 111},
    {"frmTypoSizes", "ActionAbility", 112},
    {"frmTypoSizes", "ActionPasteSE", 113},
    {"frmTypoSizes", "ActionCopySE", 175},
    {"frmProperties", "ActionNew", 160},
    {"frmProperties", "ActionDelete", 161},
    {"frmProperties", "ActionUpdate", 162},
    {"frmProperties", "ActionInherited", 163},
    {"frmProperties", "ActionInhInfo", 164},
    {"frmProperties", "ActionCopy", 165},
    {"frmProperties", "ActionPaste", 166},
    {"frmProperties", "ActionClipBoardInfo", 167},
    {"frmProperties", "ActionFilter", 177},
};

}  // namespace

void TfrmMain::giveHelpTopics() {
  // Trees by kind: materials, processings, shapes, the four document trees, the classifier.
  static const int treeTopics[KindCount] = {50, 51, 52, 54, 56, 57, 55, 402};
  for (int k = 0; k < KindCount; ++k)
    if (QTreeView* tree = trees_[size_t(k)]) tree->setProperty("helpContext", treeTopics[k]);
  tbDocType_->setProperty("helpContext", 53);
  pnCurrentObject_->setProperty("helpContext", 58);
  status_->setProperty("helpContext", 65);
  for (const ControlTopic& t : kPanelHelpTopics) {
    auto* panel = findChild<QWidget*>(QLatin1String(t.panel));
    if (!panel) continue;
    if (auto* command = panel->findChild<QAction*>(QLatin1String(t.control)))
      core::SetActionHelpContext(command, t.topic);
    else if (auto* control = panel->findChild<QWidget*>(QLatin1String(t.control)))
      control->setProperty("helpContext", t.topic);
  }
  // Tool buttons whose topic is not their command's menu topic.
  if (QWidget* button = CommandButton(ActionObjectHelp)) button->setProperty("helpContext", 174);
  if (QWidget* button = CommandButton(ActionSelected)) button->setProperty("helpContext", 178);
  if (auto* view = findChild<QToolButton*>(QStringLiteral("tbView"))) view->setProperty("helpContext", 173);
}

void TfrmMain::buildToolBar() {
  const auto& rows = ToolBarRows();
  for (size_t row = 0; row < rows.size(); ++row) {
    auto* bar = new QToolBar(QStringLiteral("Панель инструментов"), this);
    bar->setObjectName(row == 0 ? QStringLiteral("ToolBar") : QStringLiteral("ToolBar%1").arg(row + 1));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    if (row > 0) addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, bar);
    toolBars_.push_back(bar);
    for (int item : rows[row]) {
      if (item == ViewDropDown)
        bar->addWidget(viewDropDown(bar));
      else
        bar->addAction(commands_[size_t(item)]);
    }
  }
}

QToolButton* TfrmMain::viewDropDown(QToolBar* bar) {
  auto* view = new QToolButton(bar);
  view->setObjectName(QStringLiteral("tbView"));
  view->setText(QStringLiteral("Вид"));
  view->setToolTip(QStringLiteral("Вид"));
  view->setIcon(commandIcon(QStringLiteral("view-more")));
  view->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(view);
  menu->setObjectName(QStringLiteral("pmView"));
  fillMenu(menu, ViewDropDownItems());
  addTypoSizesAbility(menu);
  view->setMenu(menu);
  return view;
}

QWidget* TfrmMain::CommandButton(int command) const {
  for (QToolBar* bar : toolBars_)
    if (QWidget* button = bar->widgetForAction(commands_[size_t(command)])) return button;
  return nullptr;
}

void TfrmMain::showToolBars(bool on) {
  for (QToolBar* bar : toolBars_) bar->setVisible(on);
}

bool TfrmMain::treeFocused() const {
  QTreeView* tree = Tree(currentTree_);
  QWidget* f = focusWidget();
  if (isMenu(f) && focusBeforeMenu_) f = focusBeforeMenu_;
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
  x.acceptedClasses = session_.context->selectableClasses();
  x.clipboardCount = session_.context->clipBoard().Count();
  x.cutElement = logic_->CutElement();
  x.legacy = CurrentLegacyAbilities(*session_.context);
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

const CommandStates& TfrmMain::States() const { return logic_->States(); }

void TfrmMain::UpdateCommands() {
  if (!uikit::CommandRefresh() || updating_ || !commands_[0]) return;
  updating_ = true;
  try {
    logic_->Update(CommandInputs());
    applyCommandStates();
  } catch (const std::exception&) {
    // a failing update leaves the commands as they were
  }
  updating_ = false;
}

void TfrmMain::RefreshCommands() {
  UpdateCommands();
  logic_->Save();
  // An editor may have renamed the selected object or one above it.
  updatePathLine();
}

void TfrmMain::applyCommandStates() {
  const CommandStates& states = logic_->States();
  // While the focus is in a panel the tool bar keeps the current tree's
  // buttons, disabled, so that none of the others moves.
  CommandContext inTree = CommandInputs();
  inTree.treeFocused = true;
  const CommandStates placed = ComputeCommands(inTree);
  for (int c = 0; c < CommandCount; ++c) {
    const CommandFacts& command = Commands()[size_t(c)];
    const CommandState& st = states[size_t(c)];
    QAction* a = commands_[size_t(c)];
    QAction* m = menuEntries_[size_t(c)];
    a->setVisible(st.visible || placed[size_t(c)].visible);
    a->setEnabled(st.enabled);
    m->setEnabled(st.enabled);
    m->setVisible(st.visible);
    if (a->isCheckable()) {
      a->setChecked(st.checked);
      m->setChecked(st.checked);
    }
    if (command.keyUse == KeyUse::Shared) a->setShortcuts(keys(command, st.key));
    m->setText(st.key.isEmpty() ? command.caption
                                : command.caption + QLatin1Char('\t') +
                                      QKeySequence(st.key).toString(QKeySequence::NativeText));
  }
  // The favourites beside offer "Выбрать" while this window does.
  if (auto* favourites = findChild<FavouritesWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
    favourites->setOfferingSelection(states[ActionSelectExt].visible);
    favourites->setEditingMode(uikit::EditingMode());
    favourites->updateActions();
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
    core::ShowMessageBox(NotAvailableText(command), uikit::BoxIconInformation);
  } catch (const veltrano::Error& e) {
    core::ShowError(e.message());
  }
  return false;
}

// What acts on the catalogue or opens another window is the logic's; the
// window shows and hides its own parts. The command table names the step.
void TfrmMain::runCommand(int command) {
  const CommandRun& run = Commands()[size_t(command)].run;
  if (run.logic)
    logic_->Run(command);
  else if (run.window && (this->*run.window)(command))
    RefreshCommands();
}

bool TfrmMain::ShowSelectedInformation(int) {
  ShowObjectInformation(selected());
  return false;
}

bool TfrmMain::ShowDocuments(int command) {
  ShowDocumentTree(KindDocMat + command - ActionDocMat);
  if (currentHeader_ == HeaderDoc) firstActivation(currentTree_);
  return true;
}

bool TfrmMain::OpenSearch(int) {
  auto show = entry(kShowSearch);
  uikit::SuspendCommandRefresh suspended;
  show(session_, this, SearchContext(currentTree_, selectedChain()));
  return false;
}

bool TfrmMain::SelectForClient(int) {
  ActionSelectExtExecute();
  return false;
}

bool TfrmMain::ReadAgainAndCollapse(int) {
  // What other users saved is read first; the user's place stays selected.
  bo::BusinessObject* place = logic_->ReadAgain(selectedChain());
  collapseCurrentTree();
  if (place && currentTree_ >= 0) locateInTree(currentTree_, {place}, false);
  return false;
}

bool TfrmMain::ToggleToolBar(int) {
  toolBarVisible_ = !toolBarVisible_;
  showToolBars(toolBarVisible_);
  return true;
}

// The status bar, the properties, the object's parameters, the path line.
bool TfrmMain::TogglePart(int command) {
  QWidget* part = command == ActionShowStatusBar    ? static_cast<QWidget*>(status_)
                  : command == ActionShowProperties ? pnProperties_
                  : command == ActionShowParams     ? pnObjects_
                                                    : pnCurrentObject_;
  part->setVisible(part->isHidden());
  if (part == pnProperties_ && !pnProperties_->isHidden()) updateObjectPanels();
  return true;
}

bool TfrmMain::ToggleObjectHelp(int) {
  setObjectHelp(!objectHelp_);
  return true;
}

bool TfrmMain::Exit(int) {
  close();
  return false;
}

// The two clear each other's check mark when they get theirs.
bool TfrmMain::ExclusiveMark(int command) {
  const int other =
      command == ActionLegacyPrototypeOnly ? ActionLegacyNotPrototypeOnly : ActionLegacyPrototypeOnly;
  if (commands_[size_t(command)]->isChecked()) commands_[size_t(other)]->setChecked(false);
  return false;
}

void TfrmMain::collapseCurrentTree() {
  if (QTreeView* tree = Tree(currentTree_)) {
    try {
      tree->setCurrentIndex(QModelIndex());
      tree->clearSelection();
      tree->collapseAll();
    } catch (const std::exception& e) {
      // The tree stays as far as it got; its entry and path line follow below.
      core::Trace(QStringLiteral("Tree not collapsed: ") + QString::fromUtf8(e.what()));
    }
  }
  updateTree(currentTree_);
  updatePathLine();
}

bool TfrmMain::OpenSetup(int) {
  auto setup = entry(kShowSetup);
  {
    uikit::SuspendCommandRefresh suspended;
    setup(session_, [this](bool prefixChanged) { ApplySettings(prefixChanged); });
  }
  activateWindow();
  return true;
}

void TfrmMain::ApplySettings(bool prefixChanged) {
  RefreshCommands();  // pending changes saved, the path line drawn anew
  RefreshInstanceGrid();
  // Designations of the favourites follow the leading-prefix option.
  if (prefixChanged)
    if (auto refresh = uikit::windowOpener().get(kRefreshFavourites)) refresh();
  ApplyFonts();
}

void TfrmMain::ApplyFonts() {
  const auto font = uikit::windowOpener().get(kDisplayFont);
  if (!font) return;
  // The trees by kind: the three group trees, the four document trees.
  static const char* const treeAreas[] = {"Объекты вкладки Материалы", "Объекты вкладки Обработки",
                                          "Объекты вкладки Формы",     "Документы на материалы",
                                          "Документы на сортаменты",   "Документы на технические условия",
                                          "Документы на обработки"};
  try {
    for (int kind = KindMaterial; kind <= KindDocProc; ++kind) {
      QColor color;
      QTreeView* tree = Tree(kind);
      tree->setFont(font(QString::fromUtf8(treeAreas[kind]), &color));
      QPalette p = tree->palette();
      p.setColor(QPalette::Text, color);
      tree->setPalette(p);
    }
    ApplyDockedPanelFonts(this, font);
  } catch (const std::exception& e) {
    // The first failure ends it; what was applied stays.
    core::Trace(QStringLiteral("Fonts not applied: ") + QString::fromUtf8(e.what()));
  }
}

void TfrmMain::ShowObjectInformation(bo::BusinessObject* object) {
  if (!logic_->ShowInformation(object)) return;
  if (QTreeView* tree = Tree(currentTree_)) tree->setFocus();
  UpdateCommands();
}

bool TfrmMain::SwitchEditing(int) {
  try {
    const bool on = !uikit::EditingMode();
    uikit::SetEditingMode(on);
    SetDockedPanelsEditable(this, on);
    RefreshCommands();
    clipBoardChanged(session_.context->clipBoard().Count());
    status_->setPanelText(1, ModeText(on));
    status_->setPanelIcon(1, uikit::ImageIcon(uikit::ImageList::Actions, ModeImage(on)));
  } catch (const std::exception&) {
    // the switch never stops the window
  }
  return false;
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

// The trees are unbound while the visibility of every object computes
// again and the expressions of the new state go in; the tree shown is bound
// again at once, the others when they are next shown.
bool TfrmMain::SwitchApplicability(int) {
  onlySE_ = !onlySE_;
  for (int k = KindMaterial; k <= KindDocProc; ++k) handles_[size_t(k)]->SetEnabled(false);
  for (int k = KindDocMat; k <= KindDocProc; ++k) Tree(k)->collapseAll();
  logic_->ShowOnlyApplicable(onlySE_);
  installTreeSet();
  ActivateCurrentTree();
  RefreshCommands();
  return false;
}

bool TfrmMain::ToggleFavourites(int) {
  QAction* a = commands_[ActionSelected];
  if (isModal()) {
    a->setChecked(false);
    entry(kShowFavourites)(session_, this);
    return true;
  }
  QWidget* favourites = entry(kFavouritesWindow)(session_, this);
  if (!favourites) return true;
  connectFavourites(favourites);
  favourites->setVisible(a->isChecked());
  // It comes forward, so its keys (F3, Del, Esc) reach it.
  if (a->isChecked()) {
    favourites->raise();
    favourites->activateWindow();
  }
  for (int k = KindMaterial; k <= KindShape; ++k) Tree(k)->setDragEnabled(a->isChecked());
  return true;
}

// The favourites window's "Подробнее" and "Показать объект" act here, on the
// catalogue window; its close clears the check mark of F6.
void TfrmMain::connectFavourites(QWidget* favourites) {
  auto* window = qobject_cast<FavouritesWindow*>(favourites);
  if (!window || window->property("wired").toBool()) return;
  window->setProperty("wired", true);
  ApplyFonts();  // its tree takes the font of "Избранное"
  connect(window, &FavouritesWindow::informRequested, this, [this](const QString& reference) {
    if (!session_.isOpen()) return;
    const auto saved = catalogue::TSavedObject::CreateFromText(*session_.system, reference);
    bo::BusinessObject* object = saved.GetObject();
    if (!object) return;
    try {
      ShowObjectInformation(object);
    } catch (const NotAvailable&) {
      core::ShowMessageBox(NotAvailableText(ActionInfo), uikit::BoxIconInformation);
    }
  });
  connect(window, &FavouritesWindow::locateRequested, this, [this](const QString& reference) {
    LocateReference(reference);
    activateWindow();
  });
  // Its "Выбрать" hands its node over: the window goes, the pick ends here.
  connect(window, &FavouritesWindow::picked, this, [this, window] {
    window->hide();
    commands_[ActionSelected]->setChecked(false);
    ActionSelectExtExecute();
  });
  connect(window, &FavouritesWindow::closeRequested, this, [this, window] {
    window->hide();
    commands_[ActionSelected]->setChecked(false);
    RefreshCommands();
  });
}

// ---- object selection for automation clients

QString TfrmMain::SelectExternal(bool select, WId client, const QString& reference,
                                 std::function<bool()> clientLeft) {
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
  const bool wasVisible = isVisible();
  const bool wasSelecting = selectionMode_;
  selectionMode_ = true;
  Pick pick;
  pick.client = client;
  picks_.push_back(&pick);
  UpdateCommands();
  if (isVisible()) hide();
  show();
  raise();
  activateWindow();
  // The user starts at the client's object, on every pick.
  if (!startReference_.isEmpty()) LocateReference(startReference_);
  emit selectionStarted();
  // Other clients' calls are served inside this loop, nested picks too.
  const auto left = [&clientLeft] { return clientLeft && clientLeft(); };
  com::waitInCall([&pick, &left] { return pick.done || left(); });
  picks_.erase(std::find(picks_.begin(), picks_.end(), &pick));
  if (!pick.done && picks_.empty()) {
    // Nobody waits for this pick any more: the window goes back to what it was.
    selectionMode_ = wasSelecting;
    startReference_.clear();
    if (!wasVisible) hide();
  }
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
  if (!handed) {
    if (!logic_->States()[ActionSelectExt].enabled) return;
    reference = MakeReferenceText(nullptr);
  }
  TypoSizeSelected(reference);
}

bool TfrmMain::TakeSelection(const QString& reference) {
  if (!SelectionWaiting() || reference.isEmpty()) return false;
  TypoSizeSelected(reference);
  return true;
}

void TfrmMain::TypoSizeSelected(const QString& reference) {
  endPick(true, reference);
  startReference_.clear();
  close();
}

}  // namespace mainwindow
