#pragma once
// The entries the catalogue window's commands open other windows with, and
// the entries of its own small windows and of the object selection (header
// only: include without linking; see platform/ui/WindowOpener.h). A command
// whose entry is not registered says that its window is not available.
//
// Edit modes: 0 add, 1 change, 2 information, 3 delete, 4 select. `client`
// is the caller's window for the automation client hand-back, 0 from the
// main window (a window id: WId is a quintptr, so this header needs no widgets).
#include <QString>
#include <QtGlobal>

#include "editors/base/EditorEntries.h"
#include "editors/delete/DeleteConfirmEntries.h"
#include "editors/material/MaterialEntries.h"
#include "main_window/search/SearchEntries.h"

namespace bo {
class BusinessObject;
}
class TAbsTreeNode;
class TMaterial;
class TProcessing;
class TShape;
class TSortament;
class TSortamentEx;
class TGOST;
class TGOST_Mat;
class TGOST_SORT;
class TGOST_TU;
class TGost_Proc;
class TClassificationNode;
class TClassificationLeaf;
class TAdmUser;

namespace mainwindow {

// ---- editors, delete confirmations, managers and search: the names and
// signatures their own headers give.
using editors::AddSortamentEntry;
using editors::DeleteEntry;  // every delete confirmation: they delete on consent
using editors::EditClassificationLeafEntry;
using editors::EditClassificationNodeEntry;
using editors::EditDocumentEntry;
using editors::EditGroupEntry;
using editors::EditMaterialEntry;
using editors::EditProcessingEntry;
using editors::EditShapeEntry;
using editors::EditSortamentEntry;
using editors::EditSortamentExEntry;
using editors::kAddSortament;
using editors::kDeleteClassificationLeaf;
using editors::kDeleteClassificationNode;
using editors::kDeleteGostMat;
using editors::kDeleteGostProc;
using editors::kDeleteGostSort;
using editors::kDeleteGostTU;
using editors::kDeleteGroup;
using editors::kDeleteMaterial;
using editors::kDeleteProcessing;
using editors::kDeleteShape;
using editors::kDeleteSortament;
using editors::kEditClassificationLeaf;
using editors::kEditClassificationNode;
using editors::kEditDocument;
using editors::kEditGroup;
using editors::kEditMaterial;
using editors::kEditProcessing;
using editors::kEditShape;
using editors::kEditSortament;
using editors::kEditSortamentEx;
using editors::kShowContextManager;
using editors::kShowPropDefManager;
using editors::kShowSortamentExAll;
using editors::ShowContextManagerEntry;
using editors::ShowPropDefManagerEntry;
using editors::ShowSortamentExAllEntry;

// ---- other windows
// The codifier (null: without an object) and the code classifier.
inline const QString kShowCodifier = QStringLiteral("ShowCodifier");
using ShowCodifierEntry = void(bo::BusinessObject* object);
inline const QString kShowCodification2 = QStringLiteral("ShowCodification2");
using ShowCodification2Entry = void();
// Whether the code classifier is handing its object over to "Выбрать",
// and that object's reference text.
inline const QString kCodification2HandOver = QStringLiteral("Codification2HandOver");
using Codification2HandOverEntry = bool(QString* reference);
// The rights window of the user, not modal.
inline const QString kShowUserRights = QStringLiteral("ShowUserRights");
using ShowUserRightsEntry = void(TAdmUser* user);
inline const QString kShowCategoryAll = QStringLiteral("ShowCategoryAll");
using ShowCategoryAllEntry = void();
// Whether the favourites window is handing its selected node over to
// "Выбрать", and that node's reference text.
inline const QString kFavouritesHandOver = QStringLiteral("FavouritesHandOver");
using FavouritesHandOverEntry = bool(QString* reference);

// ---- this window's own small windows
inline const QString kShowAbout = QStringLiteral("ShowAbout");
using ShowAboutEntry = void();
inline const QString kShowWait = QStringLiteral("ShowWait");
using ShowWaitEntry = void(const QString& caption, int maximum);
inline const QString kStepWait = QStringLiteral("StepWait");
using StepWaitEntry = void(int position);
inline const QString kHideWait = QStringLiteral("HideWait");
using HideWaitEntry = void();
// True when any filter of the legacy classifier changed.
inline const QString kShowLegacyFilters = QStringLiteral("ShowLegacyFilters");
using ShowLegacyFiltersEntry = bool();

// ---- object selection for automation clients
// Shows the window (select false) or lets the user pick (select true); the
// chosen reference text of this call, empty when none.
inline const QString kSelectExternal = QStringLiteral("SelectExternal");
using SelectExternalEntry = QString(bool select, quintptr client, const QString& reference);
// The secondary windows, once per process, in this order. A window library
// that keeps one of them registers its creator under the window's class
// name; the others are made when first used.
inline const QString kCreateSecondaryForms = QStringLiteral("CreateSecondaryForms");
using CreateSecondaryFormsEntry = void();
using SecondaryFormEntry = void();
inline const char* const kSecondaryForms[] = {"TfrmSetup",
                                              "TfrmSearchContext",
                                              "TfrmSearch",
                                              "TfrmClipBoardInfo",
                                              "TfrmMaterialSelect",
                                              "TfrmSelected",
                                              "TfrmMUnitSelect",
                                              "TfrmSortamentExAll",
                                              "TfrmSortamentEx",
                                              "TfrmUserRights",
                                              "TfrmDocumSelect",
                                              "TfrmCodificationTSVall",
                                              "TfrmCodificationObjectAll",
                                              "TfrmCodificationSelectGroup",
                                              "TfrmCodificationSetup",
                                              "TfrmCodification",
                                              "TfrmCodification2"};

}  // namespace mainwindow
