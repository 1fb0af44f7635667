/*
 * Reads and writes the library's filter entries in place, matching checks to filters by position
 * alone.
 */
#include "main_window/dialogs/ClassifierFilterLogic.h"

namespace mainwindow {

QStringList ClassifierFilterLogic::Captions() const {
  QStringList out;
  if (ApplyEnabled())
    for (const auto& f : *filters_) out << f.Name;
  return out;
}

QList<bool> ClassifierFilterLogic::Checks() const {
  QList<bool> out;
  if (ApplyEnabled())
    for (const auto& f : *filters_) out << f.On;
  return out;
}

bool ClassifierFilterLogic::Apply(const QList<bool>& checks) {
  if (!ApplyEnabled()) return false;
  bool changed = false;
  // Stops at the shorter list: with three filters and two checks, the third filter keeps its
  // state.
  for (size_t i = 0; i < filters_->size() && int(i) < checks.size(); ++i) {
    auto& f = (*filters_)[i];
    if (f.On != checks[int(i)]) changed = true;
    f.On = checks[int(i)];
  }
  return changed;
}

}  // namespace mainwindow
