#pragma once
// The entries of the catalogue window and of the windows of main_window
// (search, pickers, favourites, clipboard, settings, small dialogs), which
// main_window registers in main_window/registration/MainWindowRegistration.cpp.
// Header only: include without linking; see platform/ui/WindowOpener.h.
//
// `client` is the caller's window for the automation client hand-back, 0
// from the main window (a window id: WId is a quintptr). The windows that
// need the catalogue without an object at hand get the opener's session.
#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "catalogue/Session.h"
#include "platform/ui/WindowOpener.h"

class QMenu;
class QWidget;
namespace bo {
class BusinessObject;
}
namespace catalogue {
class TSavedObject;
}

namespace mainwindow {

// ---- the catalogue window
// Navigates the tree of the reference's kind to the object; warns and
// answers false when it is not found.
inline constexpr uikit::WindowEntry<bool(const catalogue::TSavedObject& reference, bool expandLast)>
    kLocateObject{"LocateObject"};
// Reads a reference text and locates it; true in every case.
inline constexpr uikit::WindowEntry<bool(const QString& text)> kLocateReference{"LocateReference"};
// The reference text of an object as it sits in the current tree (none:
// the selected node's); empty when there is nothing to refer to.
inline constexpr uikit::WindowEntry<QString(bo::BusinessObject* object)> kMakeReference{"MakeReference"};
// The kind of the current tree, -1 when there is none.
inline constexpr uikit::WindowEntry<int()> kCurrentTreeKind{"CurrentTreeKind"};
// The typo-sizes panel's instances drawn anew (their designations follow a
// template changed elsewhere).
inline constexpr uikit::WindowEntry<void()> kRefreshInstanceGrid{"RefreshInstanceGrid"};
// Keeps only the current tree bound; the others are read again when shown
// (after the visible categories changed).
inline constexpr uikit::WindowEntry<void()> kActivateCurrentTree{"ActivateCurrentTree"};

// Object selection for automation clients: shows the window (select false)
// or lets the user pick (select true); the chosen reference text of this
// call, empty when none. The pick ends as cancelled once clientLeft() holds.
inline constexpr uikit::WindowEntry<QString(bool select, quintptr client, const QString& reference,
                                            std::function<bool()> clientLeft)>
    kSelectExternal{"SelectExternal"};
// Whether an automation client's pick waits for the user; and a reference
// text another window (the code classifier) hands over as the user's
// choice: the pick ends with it as with the catalogue window's "Выбрать".
// False when no pick waits.
inline constexpr uikit::WindowEntry<bool()> kSelectionWaiting{"SelectionWaiting"};
inline constexpr uikit::WindowEntry<bool(const QString& reference)> kTakeSelection{"TakeSelection"};
// The secondary windows, once per process, in this order. A window library
// that keeps one of them registers its creator under the window's class
// name; the others are made when first used.
inline constexpr uikit::WindowEntry<void()> kCreateSecondaryForms{"CreateSecondaryForms"};
inline constexpr uikit::WindowEntry<void()> kSecondaryForms[] = {{"TfrmSetup"},
                                                                 {"TfrmSearchContext"},
                                                                 {"TfrmSearch"},
                                                                 {"TfrmClipBoardInfo"},
                                                                 {"TfrmMaterialSelect"},
                                                                 {"TfrmSelected"},
                                                                 {"TfrmMUnitSelect"},
                                                                 {"TfrmSortamentExAll"},
                                                                 {"TfrmSortamentEx"},
                                                                 {"TfrmUserRights"},
                                                                 {"TfrmDocumSelect"},
                                                                 {"TfrmCodificationTSVall"},
                                                                 {"TfrmCodificationObjectAll"},
                                                                 {"TfrmCodificationSelectGroup"},
                                                                 {"TfrmCodificationSetup"},
                                                                 {"TfrmCodification"},
                                                                 {"TfrmCodification2"}};

// ---- small windows
inline constexpr uikit::WindowEntry<void()> kShowAbout{"ShowAbout"};
inline constexpr uikit::WindowEntry<void(const QString& caption, int maximum)> kShowWait{"ShowWait"};
inline constexpr uikit::WindowEntry<void(int position)> kStepWait{"StepWait"};
inline constexpr uikit::WindowEntry<void()> kHideWait{"HideWait"};
// True when any filter of the context's legacy classifier changed.
inline constexpr uikit::WindowEntry<bool(const catalogue::WindowContext& context)> kShowLegacyFilters{
    "ShowLegacyFilters"};
// A one-line value: "caption~label" or a label alone; true and the value
// replaced only when the user accepted.
inline constexpr uikit::WindowEntry<bool(const QString& prompt, QString& value, bool emptyAllowed,
                                         int maxLength)>
    kInputString{"InputString"};

// ---- search
// The search dialog "Поиск", shown without waiting over the main window
// (disabled meanwhile), restricted to a group or classification node (none:
// the whole catalogue).
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session, QWidget* mainWindow,
                                         bo::BusinessObject* context)>
    kShowSearch{"ShowSearch"};
// The external property picker "Выбор типа свойства": the definition chosen
// (a TExternalPropDef), none when closed without a choice.
inline constexpr uikit::WindowEntry<bo::BusinessObject*(const catalogue::Session& session, QWidget* parent)>
    kSelectExternalPropDef{"SelectExternalPropDef"};

// ---- pickers
struct TSelectionEntry;

// What a picker tells its callbacks.
enum PickerEvent {
  PickerSelect = 0,     // the user ran Select; result preset 1, set 0 to close
  PickerClose = 1,      // the window closes; result ignored
  PickerChange = 2,     // the current node changed; result ignored
  PickerCanSelect = 5,  // may this object be selected? result preset 1, set 0 to forbid
};
// (event, object concerned or none, in-out result)
using TPickerCallback = std::function<void(int event, bo::BusinessObject* object, int& result)>;

// The pickers work on the caller's session (an editor's: its object's).
// The material picker: mode 0 "Выбор материала", 1 "Выбор материала или
// группы"; `panel` (or none) is docked at its bottom for the call. The
// callbacks carry the choice.
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session, int mode,
                                         bo::BusinessObject* start, QWidget* panel, TPickerCallback canSelect,
                                         TPickerCallback notify)>
    kShowMaterialSelect{"ShowMaterialSelect"};
// Asks the open material picker's can-select callback again.
inline constexpr uikit::WindowEntry<void()> kRefreshMaterialSelect{"RefreshSelectAction"};
// The shape and processing pickers; the window's modal result.
inline constexpr uikit::WindowEntry<int(const catalogue::Session& session, bo::BusinessObject* start,
                                        TPickerCallback canSelect, TPickerCallback notify)>
    kSelectShape{"SelectShape"};
inline constexpr uikit::WindowEntry<int(const catalogue::Session& session, bo::BusinessObject* start,
                                        TPickerCallback canSelect, TPickerCallback notify)>
    kSelectProcessing{"SelectProcessing"};
// The document picker for a class ("GOST_MAT", "GOST_SORT", "GOST_TU",
// "GOST_PROC"): the chosen document, or `current` when nothing was chosen.
inline constexpr uikit::WindowEntry<bo::BusinessObject*(
    const catalogue::Session& session, bo::BusinessObject* current, const QString& className)>
    kSelectDocument{"SelectDocument"};
// The group picker for "MATERIAL", "PROCESSING" or "SHAPE" (any case): the
// chosen group or none; none at once for another name. `allGroups` lists
// groups hidden from the user too.
inline constexpr uikit::WindowEntry<bo::BusinessObject*(
    const catalogue::Session& session, const QString& className, bool allGroups, quintptr client)>
    kSelectGroup{"SelectGroup"};
// The sortament-instance picker for a material-sortament link, with the
// caller's tree kind and selection record (may be none): the chosen
// instance or none.
inline constexpr uikit::WindowEntry<bo::BusinessObject*(
    bo::BusinessObject* link, int treeKind, const TSelectionEntry* selection, bo::BusinessObject* current)>
    kSelectSortamentEx{"SelectSortamentEx"};
// The materials and sortaments window for a classification leaf: true when
// the leaf got its first prototype.
inline constexpr uikit::WindowEntry<bool(bo::BusinessObject* leaf)> kSelectForClassificationLeaf{
    "SelectForClassificationLeaf"};

// ---- favourites, clipboard, settings and tools
// Drags that carry an object for the favourites put its reference text
// under this type.
inline const QString kReferenceMimeType = QStringLiteral("application/x-veltrano-reference");
// The favourites window that lives beside the main window (created on first
// use, parent given the first time); the main window docks it.
inline constexpr uikit::WindowEntry<QWidget*(const catalogue::Session& session, QWidget* parent)>
    kFavouritesWindow{"FavouritesWindow"};
// The favourites shown modally over `owner`.
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session, QWidget* owner)> kShowFavourites{
    "ShowFavourites"};
// The automation picker: the reference text chosen, empty when none.
inline constexpr uikit::WindowEntry<QString(const catalogue::Session& session, quintptr client)>
    kSelectFromFavourites{"SelectFromFavourites"};
// Adds an object (its reference text) to the current favourites folder.
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session, const QString& reference)>
    kAddToFavourites{"AddToFavourites"};
// Whether the favourites window is handing its selected node over to
// "Выбрать", and that node's reference text.
inline constexpr uikit::WindowEntry<bool(QString* reference)> kFavouritesHandOver{"FavouritesHandOver"};
// The favourites beside the catalogue window: whether a node refers to the
// object (false while the window was never made), and all nodes read again
// (captions anew, nodes of deleted objects removed).
inline constexpr uikit::WindowEntry<bool(bo::BusinessObject* object)> kFavouritesHold{"FavouritesHold"};
inline constexpr uikit::WindowEntry<void()> kRefreshFavourites{"RefreshFavourites"};
// The contents window of the context's clipboard.
inline constexpr uikit::WindowEntry<void(const catalogue::WindowContext& context)> kShowClipBoard{
    "ShowClipBoard"};
// The settings dialog over the opener's catalogue (its masks and the
// leading-prefix option); `accepted` runs after an OK close with whether the
// leading-prefix option changed.
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session,
                                         std::function<void(bool prefixChanged)> accepted)>
    kShowSetup{"ShowSetup"};
// The font and colour of a display area ("Избранное", "Панель свойств", ...).
inline constexpr uikit::WindowEntry<QFont(const QString& area, QColor* color)> kDisplayFont{"DisplayFont"};
// Fills the main window's menu "Инструменты" with the tool entries and shows
// it only while there is one.
inline constexpr uikit::WindowEntry<void(QMenu* menu)> kShowTools{"ShowTools"};

}  // namespace mainwindow
