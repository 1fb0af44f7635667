#include "platform/ui/MenuTools.h"

#include <QAction>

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
    const bool hiddenByWindow = !item->isVisible() && !item->property(kHiddenHere).toBool();
    const bool usable = item->isEnabled() && !hiddenByWindow && !item->text().trimmed().isEmpty();
    if (usable) {
      item->setVisible(true);
      item->setProperty(kHiddenHere, false);
    } else if (!hiddenByWindow) {
      item->setVisible(false);
      item->setProperty(kHiddenHere, true);
    }
  }
}

}  // namespace uikit
