// Linked into every program that links the access administration's
// windows: puts their entries (window_entries/AdminEntries.h) into the
// window opener at program start.
#include "admin_windows/AccessTab.h"
#include "admin_windows/CategoryAllDialog.h"
#include "admin_windows/UserRightsWindow.h"
#include "catalogue/Session.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/AdminEntries.h"
#include "window_entries/MainWindowEntries.h"

namespace {
using namespace admin;

const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set(kCreateCategoryPanel, [](QWidget* panel, TCategoryObject* object, bool editable) -> QWidget* {
    return CreateCategoryPanel(panel, object, editable);
  });
  opener.set(kShowUserRights, ShowUserRights);
  opener.set(kRefreshUserRights, RefreshUserRights);
  opener.set(kShowCategoryAll, ShowCategoryAll);
  opener.set(kEditAdminElement, EditAdminElement);
  // The rights window is one of the windows made at program start.
  for (const auto& form : mainwindow::kSecondaryForms)
    if (form.text() == QLatin1String("TfrmUserRights"))
      opener.set(form, [] { CreateUserRights(catalogue::ProgramContext()); });
  return true;
}();
}  // namespace
