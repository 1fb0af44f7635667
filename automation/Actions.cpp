/*
 * Keeps one process-wide hash from lower-cased request names to their handlers; registering and
 * removing lower the case themselves, while FindAction expects a name already lowered.
 */
#include "automation/Actions.h"

#include <QHash>

namespace automation {
namespace {

QHash<QString, ActionHandler>& table() {
  static QHash<QString, ActionHandler> t;
  return t;
}

}  // namespace

void RegisterAction(const QStringList& names, ActionHandler handler) {
  for (const QString& name : names) table().insert(name.toLower(), handler);
}

void UnregisterAction(const QString& name) { table().remove(name.toLower()); }

// The pointer leads into the hash itself, so registering or removing names can invalidate it.
const ActionHandler* FindAction(const QString& lowerName) {
  auto it = table().constFind(lowerName);
  return it == table().constEnd() ? nullptr : &*it;
}

}  // namespace automation
