// Linked into every program that links editors: puts the grid unit list into
// the window opener at program start, for windows that do not link editors.
#include "editors/base/EditorEntries.h"
#include "editors/units/MeasurementUnitPopup.h"

#include <QAbstractScrollArea>
#include <QTableView>

#include "platform/ui/WindowOpener.h"

namespace {
using namespace editors;

const bool registered = [] {
  uikit::windowOpener().set<PopupUnitSelectEntry>(
      kPopupUnitSelect, [](QPoint position, QTableView* grid, std::function<void(const QString&)> chosen,
                           int unitColumn, std::function<QString(int)> entityOf) {
        // Callers give the click in screen coordinates; the list wants the viewport's.
        const QPoint local = grid->viewport()->mapFromGlobal(position);
        return PopupUnitSelect(local.x(), local.y(), grid, chosen, unitColumn, entityOf);
      });
  return true;
}();
}  // namespace
