#pragma once
// The entries of the access administration's windows (admin_windows
// registers them in admin/registration/AccessTabRegistration.cpp). Header
// only: include without linking; see platform/ui/WindowOpener.h.
#include <QtGlobal>

#include "platform/ui/WindowOpener.h"

class QWidget;
class TAdmUser;
class TCategoryObject;

namespace admin {

// Docks the categories of the object into the panel, editable or not, and
// answers the docked form. For a tree group the tab also lists its members
// and the category commands act on the selected ones.
inline constexpr uikit::WindowEntry<QWidget*(QWidget* panel, TCategoryObject* object, bool editable)>
    kCreateCategoryPanel{"CreateCategoryPanel"};

// Windows not built yet; until one registers its entry, calling it tells
// the user that the window is not available.
// The rights window of the user, not modal.
inline constexpr uikit::WindowEntry<void(TAdmUser* user)> kShowUserRights{"ShowUserRights"};
// The list of the access categories.
inline constexpr uikit::WindowEntry<void()> kShowCategoryAll{"ShowCategoryAll"};

}  // namespace admin
