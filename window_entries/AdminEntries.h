#pragma once
// The entries of the access administration's windows (admin_windows
// registers them in admin_windows/registration/AdminRegistration.cpp).
// Header only: include without linking; see platform/ui/WindowOpener.h.
#include <QtGlobal>

#include "catalogue/Session.h"
#include "platform/ui/WindowOpener.h"

class QWidget;
class TAdmElement;
class TAdmUser;
class TCategoryObject;

namespace admin {

// Docks the categories of the object into the panel, editable or not, and
// answers the docked form. For a tree group the tab also lists its members
// and the category commands act on the selected ones.
inline constexpr uikit::WindowEntry<QWidget*(QWidget* panel, TCategoryObject* object, bool editable)>
    kCreateCategoryPanel{"CreateCategoryPanel"};

// The rights window "Фильтр по категориям" of the user, not modal.
inline constexpr uikit::WindowEntry<void(TAdmUser* user)> kShowUserRights{"ShowUserRights"};
// Reloads the rights window when it is shown.
inline constexpr uikit::WindowEntry<void()> kRefreshUserRights{"RefreshUserRights"};
// The category manager "Категории объектов", modal.
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session)> kShowCategoryAll{
    "ShowCategoryAll"};
// Edits one category or category group (mode 0 new, 1 change, 2 view);
// true on OK.
inline constexpr uikit::WindowEntry<bool(int mode, TAdmElement* element, quintptr client)> kEditAdminElement{
    "EditAdminElement"};

}  // namespace admin
