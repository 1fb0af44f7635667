#pragma once
// The entries of the property-definition and context windows (the
// properties library registers them in
// properties/registration/PropertiesRegistration.cpp). Header only: include
// without linking; see platform/ui/WindowOpener.h.
//
// Modes as core::EditMode: 0 add, 1 change, 2 information. `client` is the
// window of the automation client that asked, 0 for none. Operations of the
// managers: 1 add, 2 change, 4 information, 8 delete, 16 select.
#include <QString>
#include <QtGlobal>
#include <functional>

#include "catalogue/Session.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/ui/WindowOpener.h"

class QTableView;
class QWidget;
class TContext;
class TOrderedItem;
class TPropDef;
namespace bo {
class BusinessObject;
}

namespace properties {

class TPropDefFilters;

// A property definition (TPropDef) or a defined size of a sortament
// (TDefinedSizeDef) in its editor. A TPropDef runs in the caller's level,
// which the editor commits on OK and rolls back otherwise; a defined size
// is saved by the caller, and a new one (mode 0) is deleted on cancel.
inline constexpr uikit::WindowEntry<void(int mode, bo::BusinessObject* definition)> kEditPropDef{
    "EditPropDef"};

// The property-definition and contexts managers, modal with their buttons;
// the object chosen with "Выбрать", none otherwise. In the editing mode the
// run is one level, committed on OK.
inline constexpr uikit::WindowEntry<bo::BusinessObject*(const catalogue::Session& session, int operations,
                                                        bo::BusinessObject* start)>
    kShowPropDefManager{"ShowPropDefManager"};
inline constexpr uikit::WindowEntry<bo::BusinessObject*(const catalogue::Session& session, int operations,
                                                        bo::BusinessObject* start)>
    kShowContextManager{"ShowContextManager"};

// The definitions manager docked into `host` (filling it, owned by it) for
// an editor's choice: `condition` an OCL filter ("status=3"), `callback` as
// the manager's (code 0: the element chosen). None when it cannot be made.
inline constexpr uikit::WindowEntry<QWidget*(
    const catalogue::Session& session, int operations, bo::BusinessObject* start, const QString& condition,
    QWidget* host, bool hideEmptyGroups,
    std::function<void(int code, bo::BusinessObject* element, int& answer)>)>
    kDockPropDefManager{"DockPropDefManager"};

// The list of values of `owner`'s `role` (a definition's "items") docked
// into `host`, filling it, sorted by value, without the filter bar:
// `operations` as the enumeration panel's (1 add, 2 change, 8 delete, shown
// only in the editing mode), `create` makes the item a typed value becomes.
// The panel, owned by the host.
inline constexpr uikit::WindowEntry<QWidget*(int operations, QWidget* host, bo::BusinessObject* owner,
                                             const QString& role, std::function<TOrderedItem*()> create)>
    kDockEnumsPanel{"DockEnumsPanel"};

// The pickers: the chosen definition or context, or `current` when the
// window was closed without a choice.
inline constexpr uikit::WindowEntry<TPropDef*(const catalogue::Session& session, TPropDef* current,
                                              quintptr client)>
    kSelectPropDef{"SelectPropDef"};
inline constexpr uikit::WindowEntry<TContext*(const catalogue::Session& session, TContext* current,
                                              quintptr client)>
    kSelectContext{"SelectContext"};

// The definitions manager as the value editor's picker, modal: definitions
// listed by the OCL `condition` on them with its `variables`; the chosen
// definition, none otherwise.
inline constexpr uikit::WindowEntry<TPropDef*(const catalogue::Session& session, int operations,
                                              TPropDef* current, const QString& condition,
                                              const bo::ocl::Variables& variables, bool hideEmptyGroups)>
    kPickPropDef{"PickPropDef"};

// A context in its editor; runs in the caller's level. A cancelled add
// deletes the new context. True on OK.
inline constexpr uikit::WindowEntry<bool(int mode, TContext* context)> kEditContext{"EditContext"};

// The values of one definition ("Объекты с указанным свойством") and of one
// context ("Объекты и свойства с указанным контекстом"), modal; editable
// runs are one level, committed on OK.
inline constexpr uikit::WindowEntry<void(bool editable, TPropDef* definition, bool designationMode)>
    kShowPropDefProperties{"ShowPropDefProperties"};
inline constexpr uikit::WindowEntry<void(bool editable, TContext* context)> kShowContextProperties{
    "ShowContextProperties"};

// The named property filters of the set in their window, modal; changes act
// on the set at once. The name selected when it closes, empty for none.
inline constexpr uikit::WindowEntry<QString(const catalogue::Session& session, TPropDefFilters* filters)>
    kShowPropDefFilter{"ShowPropDefFilter"};
// The filter name dialog (mode 0 add, 1 change): true and the name as typed
// on OK.
inline constexpr uikit::WindowEntry<bool(int mode, QString& name)> kEditFilterName{"EditFilterName"};

// "Информация об источнике свойства" on the object an inherited value
// comes from.
inline constexpr uikit::WindowEntry<void(bo::BusinessObject* source)> kShowInhInfo{"ShowInhInfo"};

// The properties panel the catalogue window docks on its tab "Свойства".
class PropertiesPanel {
 public:
  virtual ~PropertiesPanel() = default;
  // The panel itself, owned by the tab it was docked into.
  virtual QWidget* Widget() = 0;
  // The current object (none: nothing selected); its own and inherited
  // values are listed.
  virtual void SetObject(bo::BusinessObject* object) = 0;
  virtual bo::BusinessObject* Object() const = 0;
  // The editing mode changed.
  virtual void UpdateActions() = 0;
  // Chooses the named filter ("Все свойства" or unknown: none) and applies it.
  virtual void SelectFilter(const QString& name) = 0;
  virtual QString SelectedFilter() const = 0;
  virtual QTableView* Grid() = 0;
};
// Made and docked into `tabSheet`, filling it; `options` bit 1 allows
// adding values (the catalogue window passes 11).
inline constexpr uikit::WindowEntry<PropertiesPanel*(const catalogue::Session& session, int options,
                                                     QWidget* tabSheet)>
    kCreatePropertiesPanel{"CreatePropertiesPanel"};

}  // namespace properties
