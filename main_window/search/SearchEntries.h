#pragma once
// Entries of the search dialog and the search-area window, for callers that
// do not link main_window (header only; see platform/ui/WindowOpener.h).
#include <QString>
class QWidget;

namespace bo {
class BusinessObject;
}

namespace mainwindow {

// The search dialog "Поиск", shown without waiting over the main window
// (disabled meanwhile), restricted to a group or classification node (none:
// the whole catalogue).
inline const QString kShowSearch = QStringLiteral("ShowSearch");
using ShowSearchEntry = void(QWidget* mainWindow, bo::BusinessObject* context);
// The external property picker "Выбор типа свойства": the definition chosen
// (a TExternalPropDef), none when closed without a choice.
inline const QString kSelectExternalPropDef = QStringLiteral("SelectExternalPropDef");
using SelectExternalPropDefEntry = bo::BusinessObject*(QWidget* parent);

}  // namespace mainwindow
