#pragma once
// The main frame both satellite programs share: menu bar, toolbar with the
// "Вид" drop-down, status bar with pane controls, the workspace bar on the
// left and the caption bar over the view; commands by id; bars' layout saved.
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <functional>

#include "satellites/shell/ConnectionString.h"
#include "satellites/shell/ControlStatusBar.h"
#include "satellites/shell/HelpMap.h"

class QDockWidget;
class QToolBar;
class QMenu;

namespace satellites {

class DataSource;
struct TableSetup;

// Marks, in a menu description, the popup "&Toolbars" that shows menu 131.
inline constexpr int kToolbarsPopup = -131;

struct FrameDescription {
  Program program = Program::Dorvale;
  QString frameTitle;
  QString appTitle;
  QString captionText;
  QString workspaceTitle;
  QString menuBarText;
  QString toolbarText;
  QString aboutText;
  QList<int> toolbar;  // 0 is a separator
  // Menu bar: title, then command ids (0 separator, kToolbarsPopup).
  QList<std::pair<QString, QList<int>>> menus;
  QHash<int, QString> texts;  // menu texts of the program's own commands
};

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  CMainFrame(FrameDescription description, ProgramPaths paths, QWidget* parent = nullptr);
  ~CMainFrame() override;

  const FrameDescription& description() const { return d_; }
  const ProgramPaths& paths() const { return paths_; }
  const QString& connectionString() const { return connection_; }

  // The command's action (menu bar and toolbar share it), or null.
  QAction* command(int id) const { return commands_.value(id); }
  // What a command does; the view puts its own here.
  void setHandler(int id, std::function<void()> handler) { handlers_[id] = std::move(handler); }
  // Runs a command, or asks its help while context help is on.
  void dispatch(int id);
  // Context help (Shift+F1): the help cursor until the next click, which asks
  // the help of the menu item or tool button under it (also a disabled one),
  // else the window's; Escape leaves it without help.
  void EnterContextHelp();
  void LeaveContextHelp();

  CControlStatusBar* controlStatusBar() const { return status_; }
  QToolBar* toolBar() const { return toolBar_; }
  QDockWidget* workspaceBar() const { return workspace_; }
  QLabel* captionBar() const { return caption_; }
  QMenu* editorMenu() const { return editorMenu_; }
  // Menus 131 (toolbar context menu) and 159 (the "Вид" drop-down).
  QMenu* toolbarsMenu() const { return menu131_; }
  QMenu* viewDropDown() const { return menu159_; }

  // The program's database as the connection string names it, else its own
  // SQLite file made with the statements; failures also go to the status bar.
  std::unique_ptr<DataSource> makeDataSource(const TableSetup& setup);

  void setWorkspaceWidget(QWidget* widget);
  void setView(QWidget* view);
  void setCaptionText(const QString& text) { caption_->setText(text); }

  int mode() const { return mode_; }
  // Stores the mode; a program may change its bars with it.
  virtual void SetMode(int mode);
  bool contextHelpActive() const { return contextHelp_; }

  // Toolbar in its first state, less the given commands.
  void buildToolbar(const QList<int>& without = {});

  QString barsFile() const;
  void SaveBarsState();
  void LoadBarsState();

 protected:
  void closeEvent(QCloseEvent* event) override;
  QMenu* createPopupMenu() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildCommands();
  void buildMenus();
  void buildWorkspace();
  void setSharedHandlers();
  QAction* makeCommand(int id, const QString& text);
  QMenu* makeToggleMenu(QWidget* parent, const QList<std::pair<int, QString>>& items);
  void toggleBar(QWidget* bar);

  FrameDescription d_;
  ProgramPaths paths_;
  QString connection_;
  QHash<int, QAction*> commands_;
  QHash<int, std::function<void()>> handlers_;
  CControlStatusBar* status_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QDockWidget* workspace_ = nullptr;
  QLabel* caption_ = nullptr;
  QWidget* central_ = nullptr;
  QMenu* editorMenu_ = nullptr;
  QMenu* menu131_ = nullptr;
  QMenu* menu159_ = nullptr;
  int mode_ = 1;
  bool contextHelp_ = false;
};

// Runs a satellite program: help pages from "help/<program>" beside it,
// the frame made by the factory and shown, then the event loop.
int RunSatellite(const QString& program,
                 const std::function<std::unique_ptr<CMainFrame>(const ProgramPaths&)>& makeFrame);

}  // namespace satellites
