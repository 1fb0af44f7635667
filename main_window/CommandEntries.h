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

// ---- editors (true: closed with OK)
inline const QString kEditGroup = QStringLiteral("EditGroup");
using EditGroupEntry = bool(int mode, TAbsTreeNode* group, quintptr client);
inline const QString kEditMaterial = QStringLiteral("EditMaterial");
using EditMaterialEntry = bool(int mode, TMaterial* material, quintptr client);
inline const QString kEditProcessing = QStringLiteral("EditProcessing");
using EditProcessingEntry = void(int mode, TProcessing* processing, quintptr client);
inline const QString kEditShape = QStringLiteral("EditShape");
using EditShapeEntry = void(int mode, TShape* shape, quintptr client);
inline const QString kEditSortament = QStringLiteral("EditSortament");
using EditSortamentEntry = void(int mode, TSortament* sortament, quintptr client);
// The document, or null when the user cancelled.
inline const QString kEditDocument = QStringLiteral("EditDocument");
using EditDocumentEntry = TGOST*(int mode, TGOST* document, quintptr client);
inline const QString kEditSortamentEx = QStringLiteral("EditSortamentEx");
using EditSortamentExEntry = bool(TSortamentEx* instance, int mode, quintptr client);
// In mode 0 the new node (null: cancelled).
inline const QString kEditClassificationNode = QStringLiteral("EditClassificationNode");
using EditClassificationNodeEntry = TClassificationNode*(int mode, TClassificationNode* node,
                                                         TClassificationNode* parent);
inline const QString kEditClassificationLeaf = QStringLiteral("EditClassificationLeaf");
using EditClassificationLeafEntry = bool(int mode, TClassificationLeaf* leaf);
// A new sortament under the standard, in its editor.
inline const QString kAddSortament = QStringLiteral("AddSortament");
using AddSortamentEntry = void(TGOST_SORT* standard);

// ---- delete confirmations (they delete on consent)
inline const QString kDeleteGroup = QStringLiteral("DeleteGroup");
using DeleteGroupEntry = void(TAbsTreeNode* group);
inline const QString kDeleteMaterial = QStringLiteral("DeleteMaterial");
using DeleteMaterialEntry = void(TMaterial* material);
inline const QString kDeleteProcessing = QStringLiteral("DeleteProcessing");
using DeleteProcessingEntry = void(TProcessing* processing);
inline const QString kDeleteShape = QStringLiteral("DeleteShape");
using DeleteShapeEntry = void(TShape* shape);
inline const QString kDeleteSortament = QStringLiteral("DeleteSortament");
using DeleteSortamentEntry = void(TSortament* sortament);
inline const QString kDeleteGostMat = QStringLiteral("DeleteGostMat");
using DeleteGostMatEntry = void(TGOST_Mat* document);
inline const QString kDeleteGostSort = QStringLiteral("DeleteGostSort");
using DeleteGostSortEntry = void(TGOST_SORT* document);
inline const QString kDeleteGostTU = QStringLiteral("DeleteGostTU");
using DeleteGostTUEntry = void(TGOST_TU* document);
inline const QString kDeleteGostProc = QStringLiteral("DeleteGostProc");
using DeleteGostProcEntry = void(TGost_Proc* document);

// ---- other windows
// The search dialog over a group, standards document or classification node (null: none).
inline const QString kShowSearch = QStringLiteral("ShowSearch");
using ShowSearchEntry = void(bo::BusinessObject* context);
// The property-definition and contexts managers, modal with their buttons:
// operations 11 in editing mode, 4 otherwise.
inline const QString kShowPropDefManager = QStringLiteral("ShowPropDefManager");
using ShowPropDefManagerEntry = void(int operations);
inline const QString kShowContextManager = QStringLiteral("ShowContextManager");
using ShowContextManagerEntry = void(int operations);
// The codifier (null: without an object) and the code classifier.
inline const QString kShowCodifier = QStringLiteral("ShowCodifier");
using ShowCodifierEntry = void(bo::BusinessObject* object);
inline const QString kShowCodification2 = QStringLiteral("ShowCodification2");
using ShowCodification2Entry = void();
// Whether the code classifier is handing its object over to "Выбрать",
// and that object's reference text.
inline const QString kCodification2HandOver = QStringLiteral("Codification2HandOver");
using Codification2HandOverEntry = bool(QString* reference);
inline const QString kShowSortamentExAll = QStringLiteral("ShowSortamentExAll");
using ShowSortamentExAllEntry = void(TSortament* sortament);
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
inline const char* const kSecondaryForms[] = {
    "TfrmSetup",       "TfrmSearchContext",      "TfrmSearch",
    "TfrmClipBoardInfo", "TfrmMaterialSelect",   "TfrmSelected",
    "TfrmMUnitSelect", "TfrmSortamentExAll",     "TfrmSortamentEx",
    "TfrmUserRights",  "TfrmDocumSelect",        "TfrmCodificationTSVall",
    "TfrmCodificationObjectAll", "TfrmCodificationSelectGroup", "TfrmCodificationSetup",
    "TfrmCodification", "TfrmCodification2"};

}  // namespace mainwindow
