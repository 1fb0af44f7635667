// Linked into every program that links the properties library: puts its
// entries (window_entries/PropertiesEntries.h) into the window opener at
// program start.
#include "platform/ui/WindowOpener.h"
#include "properties/definition/PropDefEditor.h"
#include "properties/enums/EnumsPanel.h"
#include "properties/filters/FilterEditor.h"
#include "properties/filters/PropDefFilterWindow.h"
#include "properties/managers/ContextEditor.h"
#include "properties/managers/TreeManager.h"
#include "properties/panel/PropertiesPanel.h"
#include "properties/values/PropValueEditor.h"
#include "properties/values/ValuesWindow.h"
#include "window_entries/EditorsEntries.h"
#include "window_entries/PropertiesEntries.h"

namespace {
using namespace properties;

// The lambda is called on the spot, so the entries are set while this constant is initialised. No
// QApplication exists at that point: the body may only store functions and must not create a
// widget. The returned true merely gives the constant a value.
const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set(kEditPropDef, EditPropDef);
  opener.set(kShowPropDefManager, ShowPropDefManager);
  opener.set(kShowContextManager, ShowContextManager);
  opener.set(kSelectPropDef, SelectPropDef);
  opener.set(kDockPropDefManager,
             [](const catalogue::Session& session, int operations, bo::BusinessObject* start,
                const QString& condition, QWidget* host, bool hideEmptyGroups,
                ManagerCallback callback) -> QWidget* {
               return DockPropDefManager(session, operations, start, condition, host, hideEmptyGroups,
                                         std::move(callback));
             });
  opener.set(kDockEnumsPanel,
             [](int operations, QWidget* host, bo::BusinessObject* owner, const QString& role,
                std::function<TOrderedItem*()> create) -> QWidget* {
               // The panel is bound to the owner's list before it is returned, so the caller gets
               // it already attached to its items.
               TfrmEnums* panel = CreateEnumsPanel(operations, true, host, false, std::move(create), {});
               panel->SetItemList(owner, role);
               return panel;
             });
  opener.set(kSelectContext, SelectContext);
  opener.set(kPickPropDef, PickPropDef);
  opener.set(kEditContext, EditContext);
  opener.set(kShowPropDefProperties, ShowPropDefProperties);
  opener.set(kShowContextProperties, ShowContextProperties);
  opener.set(kShowPropDefFilter, ShowPropDefFilter);
  opener.set(kEditFilterName, EditFilterName);
  // Declared with the editors' entries, where its callers look for it.
  opener.set(editors::kEditPropValue, EditPropValue);
  // Called by PropertiesPanelLogic::inhInfo() with the owner of the inherited value, cast to
  // bo::BusinessObject*.
  opener.set(kShowInhInfo, ShowInhInfo);
  opener.set(kCreatePropertiesPanel, CreatePropertiesPanel);
  return true;
}();
}  // namespace
