#pragma once
// Entries of the pickers, the instance panel's picker and the materials and
// sortaments window, for callers that do not link main_window (header
// only; see platform/ui/WindowOpener.h).
#include <QString>
#include <QWidget>
#include <functional>

namespace bo {
class BusinessObject;
}

namespace mainwindow {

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

// The material picker: mode 0 "Выбор материала", 1 "Выбор материала или
// группы"; `panel` (or none) is docked at its bottom for the call. The
// callbacks carry the choice.
inline const QString kShowMaterialSelect = QStringLiteral("ShowMaterialSelect");
using ShowMaterialSelectEntry = void(int mode, bo::BusinessObject* start, QWidget* panel,
                                     TPickerCallback canSelect, TPickerCallback notify);
// Asks the open material picker's can-select callback again.
inline const QString kRefreshMaterialSelect = QStringLiteral("RefreshSelectAction");
using RefreshMaterialSelectEntry = void();

// The shape and processing pickers; the window's modal result.
inline const QString kSelectShape = QStringLiteral("SelectShape");
using SelectShapeEntry = int(bo::BusinessObject* start, TPickerCallback canSelect, TPickerCallback notify);
inline const QString kSelectProcessing = QStringLiteral("SelectProcessing");
using SelectProcessingEntry = int(bo::BusinessObject* start, TPickerCallback canSelect,
                                  TPickerCallback notify);

// The document picker for a class ("GOST_MAT", "GOST_SORT", "GOST_TU",
// "GOST_PROC"): the chosen document, or `current` when nothing was chosen.
inline const QString kSelectDocument = QStringLiteral("SelectDocument");
using SelectDocumentEntry = bo::BusinessObject*(bo::BusinessObject* current, const QString& className);

// The group picker for "MATERIAL", "PROCESSING" or "SHAPE" (any case): the
// chosen group or none; none at once for another name. `allGroups` lists
// groups hidden from the user too.
inline const QString kSelectGroup = QStringLiteral("SelectGroup");
using SelectGroupEntry = bo::BusinessObject*(const QString& className, bool allGroups, WId client);

// The sortament-instance picker for a material-sortament link, with the
// caller's tree kind and selection record (may be none): the chosen
// instance or none.
inline const QString kSelectSortamentEx = QStringLiteral("SelectSortamentEx");
using SelectSortamentExEntry = bo::BusinessObject*(bo::BusinessObject* link, int treeKind,
                                                   const TSelectionEntry* selection,
                                                   bo::BusinessObject* current);

// The materials and sortaments window for a classification leaf: true when
// the leaf got its first prototype.
inline const QString kSelectForClassificationLeaf = QStringLiteral("SelectForClassificationLeaf");
using SelectForClassificationLeafEntry = bool(bo::BusinessObject* leaf);

}  // namespace mainwindow
