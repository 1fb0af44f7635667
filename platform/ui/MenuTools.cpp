#include "platform/ui/MenuTools.h"

#include <QAction>
#include <QSignalBlocker>

namespace uikit {
namespace {
constexpr char kHiddenHere[] = "hiddenAsUnusable";
}

void HideUnusableMenuItems(QMenu* menu) {
  if (!menu) return;
  for (QAction* item : menu->actions()) {
    if (item->property("tag").toInt() == KeepMenuItemTag) continue;
    if (item->isSeparator()) continue;
    if (QMenu* sub = item->menu()) {
      HideUnusableMenuItems(sub);
      continue;
    }
    const bool hiddenHere = item->property(kHiddenHere).toBool();
    const bool hiddenByWindow = !item->isVisible() && !hiddenHere;
    bool enabled = item->isEnabled();
    if (hiddenHere) {
      // Qt reports a hidden action as disabled: look at it shown, quietly.
      const QSignalBlocker quiet(item);
      item->setVisible(true);
      enabled = item->isEnabled();
      item->setVisible(false);
    }
    const bool usable = enabled && !hiddenByWindow && !item->text().trimmed().isEmpty();
    if (usable) {
      item->setProperty(kHiddenHere, false);
      item->setVisible(true);
    } else if (!hiddenByWindow) {
      item->setProperty(kHiddenHere, true);
      item->setVisible(false);
    }
  }
}

QAction* MakeAction(QWidget* owner, const char* name, const QString& text, const QKeySequence& key,
                    const char* icon, Qt::ShortcutContext context) {
  auto* a = new QAction(text, owner);
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcut(key);
  a->setShortcutContext(context);
  if (icon) a->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
  owner->addAction(a);
  return a;
}

CommandBars MakeCommandBars(QWidget* owner, std::initializer_list<QAction*> commands) {
  auto* toolBar = new QToolBar(owner);
  toolBar->setObjectName(QStringLiteral("ToolBar"));
  toolBar->setIconSize(QSize(16, 16));
  auto* popup = new QMenu(owner);
  popup->setObjectName(QStringLiteral("PopupMenu"));
  for (QAction* a : commands) {
    toolBar->addAction(a);
    popup->addAction(a);
  }
  return {toolBar, popup};
}

}  // namespace uikit
