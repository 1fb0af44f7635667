#pragma once
// Menus show only the commands that can be used at the moment; commands
// of a window made in one line.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <initializer_list>

namespace uikit {

// Entries tagged with this value (dynamic property "tag") are left alone,
// together with everything below them.
inline constexpr int KeepMenuItemTag = 999;

// For every entry of the menu, recursively: a sub-menu entry stays visible and
// its entries are treated the same way; a command that is disabled, hidden by
// its window or has a blank caption is hidden, any other command is shown.
// A command hidden here is remembered as such (property "hiddenAsUnusable"),
// so that it shows again once it becomes usable. The entry is the command's
// QAction itself, so a tool button of the same action hides with it: a window
// that keeps a button while the menu entry hides gives the menu its own action.
void HideUnusableMenuItems(QMenu* menu);

// A command of `owner` (added to it, so its key works there): component
// name, caption, key (none: empty), icon of the theme (null: none), and
// where the key acts.
QAction* MakeAction(QWidget* owner, const char* name, const QString& text, const QKeySequence& key,
                    const char* icon, Qt::ShortcutContext context = Qt::WidgetWithChildrenShortcut);

// A window's tool bar ("ToolBar", 16-pixel icons) and pop-up menu
// ("PopupMenu") carrying the same commands in the same order.
struct CommandBars {
  QToolBar* toolBar;
  QMenu* popup;
};
CommandBars MakeCommandBars(QWidget* owner, std::initializer_list<QAction*> commands);

}  // namespace uikit
