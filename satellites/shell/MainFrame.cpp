/*
 * Builds a main window from a FrameDescription and runs its commands. Each command is a QAction
 * kept under its id; menus, toolbar and toggle menus send that id to dispatch, which calls the
 * handler registered for it. Commands have to exist before the menus and the toolbar, which look
 * them up. While context help is on, an event filter on the whole application catches a click and
 * opens a help page instead of acting on it. The bars' layout is saved on closing and restored by
 * LoadBarsState.
 */
#include "satellites/shell/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/Help.h"
#include "platform/base/Folders.h"
#include "platform/ui/UiService.h"
#include "satellites/data/Database.h"
#include "satellites/shell/Commands.h"

namespace satellites {
namespace {

QString sharedText(int id) {
  static const QHash<int, QString> texts = {
      {cmd::ViewToolbar, "&Панель инструментов"},
      {cmd::ViewWorkspace, "&Разделы данных"},
      {cmd::ViewStatusBar, "&Строка состояния"},
      {cmd::ViewCaptionBar, "Заголовок"},
      {cmd::About, "&О программе"},
      {cmd::Exit, "В&ыход"},
      {cmd::HelpContents, "С&правка"},
      {cmd::HelpIndex, "С&правка"},
      {cmd::HelpF1, "Справка"},
      {cmd::ContextHelp, "Справка по объекту"},
      {cmd::ViewMenu, "Вид"},
  };
  return texts.value(id);
}

// Images of the commands: the style's own, so that no button is blank.
QIcon commandIcon(int id) {
  QStyle* s = QApplication::style();
  switch (id) {
    case cmd::Search:
      return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case cmd::Add:
      return s->standardIcon(QStyle::SP_FileDialogNewFolder);
    case cmd::Change:
      return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case cmd::Delete:
      return s->standardIcon(QStyle::SP_TrashIcon);
    case cmd::NewGroup:
      return s->standardIcon(QStyle::SP_DirIcon);
    case cmd::IncludeFavorite:
      return s->standardIcon(QStyle::SP_DialogYesButton);
    case cmd::ExcludeFavorite:
      return s->standardIcon(QStyle::SP_DialogNoButton);
    case cmd::ViewMenu:
      return s->standardIcon(QStyle::SP_FileDialogListView);
    case cmd::About:
      return s->standardIcon(QStyle::SP_MessageBoxInformation);
    case cmd::ContextHelp:
      return s->standardIcon(QStyle::SP_TitleBarContextHelpButton);
    default:
      return {};
  }
}

}  // namespace

// The parameters are moved from here, so the body has to read d_ and paths_, not description and
// paths.
CMainFrame::CMainFrame(FrameDescription description, ProgramPaths paths, QWidget* parent)
    : QMainWindow(parent), d_(std::move(description)), paths_(std::move(paths)) {
  setWindowTitle(d_.frameTitle);
  setObjectName("mainFrame");
  // Help, F1 and Shift+F1 alike, opens the program's own pages.
  core::SetHelpFolder(paths_.helpFolder);
  // Read once, here; makeDataSource passes the stored line on to each source it makes.
  connection_ = LoadConnectionString(paths_).text;
  buildCommands();
  buildMenus();

  // Toolbar.
  toolBar_ = addToolBar(d_.toolbarText);
  // saveState and restoreState find a toolbar or dock by its object name, so a renamed one loses
  // its stored place.
  toolBar_->setObjectName("toolBar");
  toolBar_->setWindowTitle(d_.toolbarText);
  toolBar_->setIconSize(QSize(16, 16));
  buildToolbar();

  // Status bar with no panes yet; the view adds its controls.
  status_ = new CControlStatusBar(this);
  setStatusBar(status_);
  buildWorkspace();
  setSharedHandlers();
  resize(900, 600);
}

// The program's commands and the shared ones it does not name itself.
void CMainFrame::buildCommands() {
  // The program's own commands come first, so its text for a shared id wins and the loop below
  // skips that id.
  for (auto it = d_.texts.cbegin(); it != d_.texts.cend(); ++it) makeCommand(it.key(), it.value());
  for (int id : {cmd::ViewToolbar, cmd::ViewWorkspace, cmd::ViewStatusBar, cmd::ViewCaptionBar, cmd::About,
                 cmd::Exit, cmd::HelpContents, cmd::HelpIndex, cmd::HelpF1, cmd::ContextHelp, cmd::ViewMenu})
    if (!commands_.contains(id)) makeCommand(id, sharedText(id));
  command(cmd::HelpF1)->setShortcut(QKeySequence(Qt::Key_F1));
  command(cmd::ContextHelp)->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  // A shortcut works only for an action that sits on a widget, so these go onto the frame itself,
  // whether or not a menu shows them.
  for (int id : {cmd::HelpF1, cmd::ContextHelp, cmd::ViewCaptionBar}) addAction(command(id));
  for (int id : {cmd::ViewToolbar, cmd::ViewWorkspace, cmd::ViewStatusBar, cmd::ViewCaptionBar})
    command(id)->setCheckable(true);
}

void CMainFrame::buildMenus() {
  menuBar()->setObjectName("menuBar");
  if (!d_.menuBarText.isEmpty()) menuBar()->setWindowTitle(d_.menuBarText);
  // Menu 131: the toolbar context menu, also the "&Toolbars" popup.
  menu131_ = makeToggleMenu(this, {{cmd::ViewToolbar, sharedText(cmd::ViewToolbar)},
                                   {cmd::ViewWorkspace, sharedText(cmd::ViewWorkspace)},
                                   {cmd::ViewStatusBar, sharedText(cmd::ViewStatusBar)}});
  menu131_->setObjectName("menu131");
  menu159_ = makeToggleMenu(this, {{cmd::ViewToolbar, "&Панель иструментов"},
                                   {cmd::ViewWorkspace, "&Разделы данных"},
                                   {cmd::ViewStatusBar, "&Строка состояния"}});
  menu159_->setObjectName("menu159");
  for (const auto& [title, ids] : d_.menus) {
    QMenu* menu = menuBar()->addMenu(title);
    if (title == "&Редактор") editorMenu_ = menu;
    for (int id : ids) {
      if (id == 0) {
        menu->addSeparator();
      } else if (id == kToolbarsPopup) {
        QMenu* popup = makeToggleMenu(menu, {{cmd::ViewToolbar, sharedText(cmd::ViewToolbar)},
                                             {cmd::ViewWorkspace, sharedText(cmd::ViewWorkspace)},
                                             {cmd::ViewStatusBar, sharedText(cmd::ViewStatusBar)}});
        popup->setTitle("&Toolbars");
        menu->addMenu(popup);
      } else {
        menu->addAction(command(id));
      }
    }
    // The bars do not exist yet while the menus are built, so the lambda reads the members when
    // the menu opens. It sets the ticks of the shared commands; the toggle menus have actions of
    // their own and tick those themselves.
    connect(menu, &QMenu::aboutToShow, this, [this] {
      for (int id : {cmd::ViewToolbar, cmd::ViewWorkspace, cmd::ViewStatusBar}) {
        QWidget* bar = id == cmd::ViewToolbar     ? static_cast<QWidget*>(toolBar_)
                       : id == cmd::ViewWorkspace ? static_cast<QWidget*>(workspace_)
                                                  : static_cast<QWidget*>(status_);
        command(id)->setChecked(bar->isVisible());
      }
    });
  }
}

// The workspace bar on the left and the caption bar over the view.
void CMainFrame::buildWorkspace() {
  workspace_ = new QDockWidget(d_.workspaceTitle, this);
  workspace_->setObjectName("workspaceBar");
  workspace_->setMinimumWidth(200);
  addDockWidget(Qt::LeftDockWidgetArea, workspace_);
  resizeDocks({workspace_}, {200}, Qt::Horizontal);

  // The caption bar over the view.
  central_ = new QWidget(this);
  // setView later adds the view to this layout, under the caption.
  auto* layout = new QVBoxLayout(central_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  caption_ = new QLabel(d_.captionText, central_);
  caption_->setObjectName("captionBar");
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setFrameShape(QFrame::StyledPanel);
  caption_->setMargin(4);
  QFont bold = caption_->font();
  bold.setBold(true);
  caption_->setFont(bold);
  layout->addWidget(caption_);
  setCentralWidget(central_);
}

void CMainFrame::setSharedHandlers() {
  setHandler(cmd::ViewToolbar, [this] { toggleBar(toolBar_); });
  setHandler(cmd::ViewWorkspace, [this] { toggleBar(workspace_); });
  setHandler(cmd::ViewStatusBar, [this] { toggleBar(status_); });
  setHandler(cmd::ViewCaptionBar, [this] { toggleBar(caption_); });
  setHandler(cmd::About, [this] {
    uikit::uiService().messageBox("О программе", d_.aboutText, uikit::BoxIconInformation);
  });
  setHandler(cmd::Exit, [this] { close(); });
  setHandler(cmd::HelpContents, [] { core::ShowHelpContents(); });
  setHandler(cmd::HelpIndex, [] { core::ShowHelpContents(); });
  // 0x10000 is what CommandHelpId gives for 0, no command; MapHelpId turns it into topic 0x5E801.
  // A click on a control without a command ends at the same topic.
  setHandler(cmd::HelpF1, [this] { WinHelp(d_.program, 0x10000); });
  setHandler(cmd::ContextHelp, [this] { EnterContextHelp(); });
}

// Without this, a frame destroyed during context help would leave the application with its
// override cursor.
CMainFrame::~CMainFrame() { LeaveContextHelp(); }

QAction* CMainFrame::makeCommand(int id, const QString& text) {
  auto* action = new QAction(commandIcon(id), text, this);
  action->setData(id);
  action->setObjectName(QStringLiteral("cmd%1").arg(id));
  // remove() changes the string in place, so it works on a copy and the action keeps its mnemonic:
  // "&О программе" gives the tip "О программе".
  QString tip = text;
  action->setToolTip(tip.remove('&'));
  connect(action, &QAction::triggered, this, [this, id] { dispatch(id); });
  commands_.insert(id, action);
  return action;
}

// Makes new actions instead of using the shared commands, so a menu can have its own wording. They
// carry the command's id and so reach the same handler.
QMenu* CMainFrame::makeToggleMenu(QWidget* parent, const QList<std::pair<int, QString>>& items) {
  auto* menu = new QMenu(parent);
  for (const auto& [id, text] : items) {
    QAction* a = menu->addAction(text);
    a->setData(id);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, id] { dispatch(id); });
  }
  // A dock can also be closed by its own button, so the ticks are taken from the bars each time
  // the menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    for (QAction* a : menu->actions()) {
      const int id = a->data().toInt();
      QWidget* bar = id == cmd::ViewToolbar     ? static_cast<QWidget*>(toolBar_)
                     : id == cmd::ViewWorkspace ? static_cast<QWidget*>(workspace_)
                                                : static_cast<QWidget*>(status_);
      a->setChecked(bar->isVisible());
    }
  });
  return menu;
}

// Can be called again with ids to leave out, as it empties the toolbar first; the command actions
// belong to the frame and outlive that. Separators and the view button stay even when their ids
// are in without.
void CMainFrame::buildToolbar(const QList<int>& without) {
  toolBar_->clear();
  for (int id : d_.toolbar) {
    if (id == 0) {
      toolBar_->addSeparator();
    } else if (id == cmd::ViewMenu) {
      auto* button = new QToolButton(toolBar_);
      button->setObjectName("btnView");
      // The default action carries the id, which lets commandOf find it on a click in context
      // help. InstantPopup makes a normal click open the menu instead of triggering the action.
      button->setDefaultAction(command(cmd::ViewMenu));
      button->setMenu(menu159_);
      button->setPopupMode(QToolButton::InstantPopup);
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      toolBar_->addWidget(button);
    } else if (!without.contains(id)) {
      toolBar_->addAction(command(id));
    }
  }
}

std::unique_ptr<DataSource> CMainFrame::makeDataSource(const TableSetup& setup) {
  auto source = std::make_unique<DataSource>(connection_, paths_, setup);
  source->setCaption(d_.appTitle);
  // The sink keeps a pointer to the frame, so the source must not report anything after the frame
  // is gone.
  source->setStatusSink([this](const QString& text) { status_->setStatusText(text); });
  return source;
}

void CMainFrame::setWorkspaceWidget(QWidget* widget) { workspace_->setWidget(widget); }

void CMainFrame::setView(QWidget* view) { central_->layout()->addWidget(view); }

void CMainFrame::dispatch(int id) {
  // A command that arrives during context help, say by its shortcut, is explained and not run:
  // Add, 32825, asks for help id 0x18039. ContextHelp itself is let through, and EnterContextHelp
  // ignores a second call.
  if (contextHelp_ && id != cmd::ContextHelp) {
    LeaveContextHelp();
    WinHelp(d_.program, CommandHelpId(id));
    return;
  }
  if (auto it = handlers_.find(id); it != handlers_.end() && *it) (*it)();
}

void CMainFrame::EnterContextHelp() {
  // Override cursors stack, so entering twice would need two restores; the flag pairs one entry
  // with one exit.
  if (contextHelp_) return;
  contextHelp_ = true;
  QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  qApp->installEventFilter(this);
}

void CMainFrame::LeaveContextHelp() {
  if (!contextHelp_) return;
  contextHelp_ = false;
  qApp->removeEventFilter(this);
  QApplication::restoreOverrideCursor();
}

namespace {

// The command a control of the frame runs (a tool button's action, a
// control named "cmd<id>"), 0 for none.
int commandOf(QWidget* control) {
  if (auto* button = qobject_cast<QToolButton*>(control))
    if (QAction* a = button->defaultAction(); a && a->data().toInt() > 0) return a->data().toInt();
  // The name cmd32825 gives 32825; a name without a number after cmd gives 0, since toInt returns
  // 0 when it fails.
  const QString name = control->objectName();
  return name.startsWith(QLatin1String("cmd")) ? name.mid(3).toInt() : 0;
}

}  // namespace

// Sees the application's events before their receivers do while the mode is on. True swallows an
// event, false lets it go on.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (!contextHelp_) return QMainWindow::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    LeaveContextHelp();
    return true;
  }
  // A double click arrives in place of the second press, so it counts as a press.
  const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  if (!press && type != QEvent::MouseButtonRelease) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  // A menu item answers on release, as it runs on release, disabled or not.
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    QAction* item = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Submenus, separators and items without an id keep their usual behaviour, and context help
    // stays on.
    if (press || !item || item->menu() || item->isSeparator() || item->data().toInt() <= 0) return false;
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // The mode ends before the page is asked for, so the filter does not act on clicks in whatever
    // the help shows.
    LeaveContextHelp();
    WinHelp(d_.program, CommandHelpId(item->data().toInt()));
    return true;
  }
  // Other windows and the menu bar keep working, so a menu can be opened to pick an item from it.
  // On the frame's other widgets a release is swallowed while the mode is on.
  if (widget->window() != this || qobject_cast<QMenuBar*>(widget)) return false;
  if (!press) return true;
  const int id = commandOf(widget);
  LeaveContextHelp();
  // Elsewhere in the window: the window's own page.
  WinHelp(d_.program, CommandHelpId(id));
  return true;
}

void CMainFrame::SetMode(int mode) { mode_ = mode; }

void CMainFrame::toggleBar(QWidget* bar) { bar->setVisible(!bar->isVisible()); }

QMenu* CMainFrame::createPopupMenu() {
  // The caller owns and deletes the menu it gets, so it gets a copy of 131.
  auto* menu = new QMenu(this);
  // The ticks are set once, here, as each call makes a fresh menu.
  for (QAction* a : menu131_->actions()) {
    QAction* copy = menu->addAction(a->text());
    const int id = a->data().toInt();
    copy->setCheckable(true);
    QWidget* bar = id == cmd::ViewToolbar     ? static_cast<QWidget*>(toolBar_)
                   : id == cmd::ViewWorkspace ? static_cast<QWidget*>(workspace_)
                                              : static_cast<QWidget*>(status_);
    copy->setChecked(bar->isVisible());
    connect(copy, &QAction::triggered, this, [this, id] { dispatch(id); });
  }
  return menu;
}

// Kept apart from the program's INI file: LoadConnectionString takes the last line of that file as
// the connection, and its mere existence shuts out the library.
QString CMainFrame::barsFile() const { return veltrano::settingsFile(paths_.programName + "Bars.ini"); }

void CMainFrame::SaveBarsState() {
  QSettings settings(barsFile(), QSettings::IniFormat);
  settings.beginGroup("Settings");
  settings.setValue("State", saveState());
  settings.setValue("Geometry", saveGeometry());
  settings.endGroup();
  settings.sync();
}

void CMainFrame::LoadBarsState() {
  QSettings settings(barsFile(), QSettings::IniFormat);
  settings.beginGroup("Settings");
  // A value not stored yet leaves the size and layout as they are. Geometry goes first, so the
  // bars are laid out in the restored window size. restoreState places bars that already exist, so
  // they have to be made before this call.
  const QByteArray geometry = settings.value("Geometry").toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  const QByteArray state = settings.value("State").toByteArray();
  if (!state.isEmpty()) restoreState(state);
  settings.endGroup();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  SaveBarsState();
  QMainWindow::closeEvent(event);
}

// Needs a QApplication made by the caller. The name is set before the paths are built and the
// frame is made. The frame is destroyed on return, while the caller's application still exists,
// which its destructor relies on if context help is on.
int RunSatellite(const QString& program,
                 const std::function<std::unique_ptr<CMainFrame>(const ProgramPaths&)>& makeFrame) {
  // No display name: the platform would add it to the frame's own title.
  QApplication::setApplicationName(program);
  auto frame = makeFrame(BuildProgramPaths(program, QApplication::applicationDirPath()));
  frame->show();
  return QApplication::exec();
}

}  // namespace satellites
