#pragma once
// The access tab "Доступ" for the editors (header only: include without
// linking; see platform/ui/WindowOpener.h).
#include <QString>

class QWidget;
class TCategoryObject;

namespace admin {

// Docks the categories of the object into the panel, editable or not, and
// answers the docked form. For a tree group the tab also lists its members
// and the category commands act on the selected ones.
inline const QString kCreateCategoryPanel = QStringLiteral("CreateCategoryPanel");
using CreateCategoryPanelEntry = QWidget*(QWidget* panel, TCategoryObject* object, bool editable);

}  // namespace admin
