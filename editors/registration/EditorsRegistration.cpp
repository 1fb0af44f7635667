// Linked into every program that links the editors: puts their entries
// (window_entries/EditorsEntries.h) into the window opener at program start.
#include <QAbstractScrollArea>
#include <QTableView>

#include "catalogue/Session.h"
#include "editors/base/DescEditor.h"
#include "editors/base/Editors.h"
#include "editors/classification/ClassLeafEditorDialog.h"
#include "editors/classification/ClassNodeEditorDialog.h"
#include "editors/classification/ExternalPropEditorDialog.h"
#include "editors/delete/DeleteConfirm.h"
#include "editors/delete/DeleteConfirmDialog.h"
#include "editors/designation/DesignationView.h"
#include "editors/document/DocumentEditorDialog.h"
#include "editors/material/MaterialEditorDialog.h"
#include "editors/notes/ArticlesDialog.h"
#include "editors/sortamentex/SortamentExEditorDialog.h"
#include "editors/sortamentexall/SortamentExAllDialog.h"
#include "editors/units/MeasurementUnitPopup.h"
#include "editors/units/MeasurementUnitSelect.h"
#include "editors/units/UnitTrees.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/EditorsEntries.h"

namespace {
using namespace editors;

// The constant exists for the side effect of its initialiser: calling the lambda fills the window
// opener while the program's static objects are being set up. Nothing here may therefore need a
// QApplication or an open catalogue. The handlers are only stored, and what they use is looked up
// when a window is asked for.
const bool registered = [] {
  auto& opener = uikit::windowOpener();
  opener.set(kEditMaterial, EditMaterial);
  opener.set(kAddMaterial, AddMaterial);
  opener.set(kEditProcessing, EditProcessing);
  opener.set(kEditShape, EditShape);
  opener.set(kEditGroup, EditGroup);
  opener.set(kEditDocument, EditDocument);
  opener.set(kAddProcessing, AddProcessing);
  opener.set(kAddShape, AddShape);
  opener.set(kAddGroup, AddGroup);
  opener.set(kEditSortamentEx, [](TSortamentEx* instance, int mode, quintptr client) {
    return EditSortamentEx(instance, mode, client);
  });
  opener.set(kAddSortamentEx, AddSortamentEx);
  opener.set(kShowSortamentExAll, ShowSortamentExAll);
  // The instances list lives for the whole run, made with the other secondary windows.
  opener.set(uikit::WindowEntry<void()>{"TfrmSortamentExAll"}, [] { SortamentExAllForm(); });
  opener.set(kEditClassificationNode, EditClassificationNode);
  opener.set(kEditClassificationLeaf, EditClassificationLeaf);
  opener.set(kEditExternalProp, EditExternalProp);
  opener.set(kEditDescModal, EditDescModal);
  opener.set(kShowArticles, ShowArticles);
  opener.set(kShowSortamentExDesignation, ShowSortamentExDesignation);
  opener.set(kGetDesignationTrace, GetDesignationTrace);
  opener.set(kPopupUnitSelect,
             [](QPoint position, QTableView* grid, std::function<void(const QString&)> chosen, int unitColumn,
                std::function<QString(int)> entityOf) {
               // Callers give the click in screen coordinates; the list wants the viewport's.
               const QPoint local = grid->viewport()->mapFromGlobal(position);
               // The program context is fetched at each call, because none can be counted on at
               // registration. The point passed on is relative to the viewport: with the
               // viewport's corner at (300, 200) on the screen, a click at (340, 260) arrives as
               // (40, 60).
               return PopupUnitSelect(catalogue::ProgramContext(), local.x(), local.y(), grid, chosen,
                                      unitColumn, entityOf);
             });
  opener.set(kSelectMeasurementUnit, SelectMeasurementUnit);
  // The plain unit picker lives for the whole run, made with the other secondary windows.
  opener.set(uikit::WindowEntry<void()>{"TfrmMUnitSelect"},
             [] { CreateMUnitSelectForm(catalogue::ProgramContext()); });
  // The general entry hands its own name, kDeleteObject, to the confirmation in place of a
  // particular kind. The loop below adds one entry for each kind in the table, so a new kind needs
  // no line here.
  opener.set(kDeleteObject,
             [](bo::BusinessObject* object) { return DeleteWithConfirmation(kDeleteObject, object); });
  // The handler keeps its own copy of the entry value, because it runs long after the loop
  // variable has gone. That value is both the key the window is opened by and the kind passed to
  // the confirmation.
  for (const DeleteKind& kind : DeleteKinds())
    opener.set(kind.entry, [entry = kind.entry](bo::BusinessObject* object) {
      return DeleteWithConfirmation(entry, object);
    });
  return true;
}();
}  // namespace
