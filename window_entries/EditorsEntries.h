#pragma once
// The entries of the catalogue editors, the delete confirmations, the notes
// window, the designation view and the units list (the editors library
// registers them in editors/registration/EditorsRegistration.cpp). Header
// only: include without linking; see platform/ui/WindowOpener.h.
//
// Modes as core::EditMode: 0 add, 1 change, 2 information. `client` is the
// window of the automation client that asked for the dialog, 0 for none (a
// window id: WId is a quintptr, so this header needs no widgets).
#include <QPoint>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "catalogue/Session.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/PropertiesEntries.h"

class QTableView;
class TAbsTreeNode;
class TArticleAbleObject;
class TClassificationLeaf;
class TClassificationNode;
class TExternalProp;
class TGOST;
class TGOST_SORT;
class TMaterial;
class TProcessing;
class TShape;
class TSortament;
class TSortamentEx;
namespace bo {
class BusinessObject;
}

namespace editors {

// ---- the editors
// The material in its editor; answers true when the dialog ended with a
// successful OK. Runs in the caller's transaction.
inline constexpr uikit::WindowEntry<bool(int mode, TMaterial* material, quintptr client)> kEditMaterial{
    "EditMaterial"};
// Run in the caller's transaction (when none is open, in one of their own).
inline constexpr uikit::WindowEntry<void(int mode, TProcessing* processing, quintptr client)> kEditProcessing{
    "EditProcessing"};
inline constexpr uikit::WindowEntry<void(int mode, TShape* shape, quintptr client)> kEditShape{"EditShape"};
// Any group of a catalogue tree; runs without a transaction; answers the
// OK flag. A cancelled add deletes the new group.
inline constexpr uikit::WindowEntry<bool(int mode, TAbsTreeNode* group, quintptr client)> kEditGroup{
    "EditGroup"};

// The add flows up to the editor: a level opened, the object made in the
// opener's session under the group (none: a root group), named with its placeholder
// ("<Новый материал>", ...) and edited in mode 0. They answer the new object
// after OK, none after a cancel (the object is gone then); the caller
// locates it in its tree and, for a group, saves. Group classes:
// "MaterialGroup", "ProcessingGroup", "ShapeGroup", "PropDefGroup",
// "ContextGroup".
inline constexpr uikit::WindowEntry<TMaterial*(const catalogue::Session& session, TAbsTreeNode* group,
                                               quintptr client)>
    kAddMaterial{"AddMaterial"};
inline constexpr uikit::WindowEntry<TProcessing*(const catalogue::Session& session, TAbsTreeNode* group,
                                                 quintptr client)>
    kAddProcessing{"AddProcessing"};
inline constexpr uikit::WindowEntry<TShape*(const catalogue::Session& session, TAbsTreeNode* group,
                                            quintptr client)>
    kAddShape{"AddShape"};
inline constexpr uikit::WindowEntry<TAbsTreeNode*(
    const catalogue::Session& session, const QString& groupClass, TAbsTreeNode* parent, quintptr client)>
    kAddGroup{"AddGroup"};

// "Заметки": the notes of the object, read-only when asked; answers the
// dialog's result.
inline constexpr uikit::WindowEntry<int(TArticleAbleObject* object, bool readOnly)> kShowArticles{
    "ShowArticles"};
// The description text in a window of its own; true and the text replaced on OK.
inline constexpr uikit::WindowEntry<bool(QString& text, bool readOnly)> kEditDescModal{"EditDescModal"};

// The designation of a sortament instance drawn in a view of its own.
inline constexpr uikit::WindowEntry<void(TSortamentEx* instance)> kShowSortamentExDesignation{
    "ShowSortamentExDesignation"};
// The designation of the instance with that ObjectID in the session's
// catalogue laid out for a client
// that draws it itself: extent, height of the drawing area and the trace of
// the drawing steps. An unknown ObjectID gives an empty trace and leaves
// extent and height as they were.
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session, const QString& objectId,
                                         bool italic, int fontSize, QSize& extent, int& height,
                                         QString& trace)>
    kGetDesignationTrace{"GetDesignationTrace"};

// The units of the row's measured entity beside the clicked cell of a grid
// (the click in screen coordinates), when the click falls into the unit
// column; `chosen` gets the unit's id.
inline constexpr uikit::WindowEntry<bool(QPoint position, QTableView* grid,
                                         std::function<void(const QString& unitID)> chosen, int unitColumn,
                                         std::function<QString(int row)> entityOf)>
    kPopupUnitSelect{"PopupUnitSelect"};

// "Выбор единицы измерения", modal: the chosen unit's id, or `unitID` when
// the user closed it without a choice. Throws without a units server.
inline constexpr uikit::WindowEntry<QString(const catalogue::Session& session, const QString& unitID,
                                            quintptr client)>
    kSelectMeasurementUnit{"SelectMeasurementUnit"};

// "Экземпляры сортаментов", modal: the instances of the sortament (none:
// the one chosen in the window) in the opener's catalogue.
inline constexpr uikit::WindowEntry<void(const catalogue::Session& session, TSortament* sortament)>
    kShowSortamentExAll{"ShowSortamentExAll"};

// ---- the editors of documents, sortaments and their instances, typo-sizes,
// outside classifications and property values.
// A standards document in its editor; answers the document, or none after a
// cancel in modes 0 and 1.
inline constexpr uikit::WindowEntry<TGOST*(int mode, TGOST* document, quintptr client)> kEditDocument{
    "EditDocument"};
// The one sortament editor; opens its own transaction unless mode is 2.
inline constexpr uikit::WindowEntry<void(int mode, TSortament* sortament, quintptr client)> kEditSortament{
    "EditSortament"};
// The instance editor; true on OK. In mode 1 it opens its transaction itself.
inline constexpr uikit::WindowEntry<bool(TSortamentEx* instance, int mode, quintptr client)> kEditSortamentEx{
    "EditSortamentEx"};
// A new instance of the typo-size and sortament-material link in its editor,
// inside a new transaction; the instance after OK, none otherwise.
inline constexpr uikit::WindowEntry<bo::BusinessObject*(bo::BusinessObject* typoSize,
                                                        bo::BusinessObject* link)>
    kAddSortamentEx{"AddSortamentEx"};
// A new sortament under the standard, in its editor.
inline constexpr uikit::WindowEntry<void(TGOST_SORT* standard)> kAddSortament{"AddSortament"};
// "Редактор типоразмеров" of the sortament.
inline constexpr uikit::WindowEntry<void(int mode, bo::BusinessObject* sortament)> kEditTypoSizes{
    "EditTypoSizes"};
// In mode 0 the new node (none: cancelled); a node at the top is made in
// the session's catalogue.
inline constexpr uikit::WindowEntry<TClassificationNode*(
    const catalogue::Session& session, int mode, TClassificationNode* node, TClassificationNode* parent)>
    kEditClassificationNode{"EditClassificationNode"};
inline constexpr uikit::WindowEntry<bool(int mode, TClassificationLeaf* leaf)> kEditClassificationLeaf{
    "EditClassificationLeaf"};
// One value of an object of an outside classification; saves on OK. With
// `attributeLabel` the first field reads "Атрибут" instead of "Свойство".
inline constexpr uikit::WindowEntry<void(TExternalProp* value, bool attributeLabel)> kEditExternalProp{
    "EditExternalProp"};
// Property values.
inline constexpr uikit::WindowEntry<bo::BusinessObject*(int mode, bo::BusinessObject* value,
                                                        bo::BusinessObject* object)>
    kEditPropValue{"EditPropValue"};
// The definition editor and the managers are the properties library's.
using properties::kEditPropDef;
using properties::kShowContextManager;
using properties::kShowPropDefManager;

// ---- the delete confirmations
// Every entry takes one object of its kind; DeleteObject picks the entry by
// the object's class. The kinds that only confirm answer true on OK and
// leave the deletion to the caller; the standards, the sortament instances
// and the classifier's objects answer true when deleted; the others answer
// false. Nothing is saved: the caller saves.
using DeleteEntry = uikit::WindowEntry<bool(bo::BusinessObject* object)>;
inline constexpr DeleteEntry kDeleteObject{"DeleteObject"};
inline constexpr DeleteEntry kDeleteGroup{"DeleteGroup"};
inline constexpr DeleteEntry kDeleteContext{"DeleteContext"};
inline constexpr DeleteEntry kConfirmDeleteEnumItem{"ConfirmDeleteEnumItem"};
inline constexpr DeleteEntry kDeletePropDef{"DeletePropDef"};
inline constexpr DeleteEntry kDeletePropDefDP{"DeletePropDefDP"};
inline constexpr DeleteEntry kDeleteTypoSizeValue{"DeleteTypoSizeValue"};
inline constexpr DeleteEntry kDeleteSortamentMaterial{"DeleteSortamentMaterial"};
inline constexpr DeleteEntry kDeleteMaterial{"DeleteMaterial"};
inline constexpr DeleteEntry kDeleteShape{"DeleteShape"};
inline constexpr DeleteEntry kDeleteProcessing{"DeleteProcessing"};
inline constexpr DeleteEntry kDeleteSortament{"DeleteSortament"};
inline constexpr DeleteEntry kDeleteGostMat{"DeleteGostMat"};
inline constexpr DeleteEntry kDeleteGostSort{"DeleteGostSort"};
inline constexpr DeleteEntry kDeleteGostProc{"DeleteGostProc"};
inline constexpr DeleteEntry kDeleteGostTU{"DeleteGostTU"};
inline constexpr DeleteEntry kDeleteSortamentEx{"DeleteSortamentEx"};
inline constexpr DeleteEntry kDeleteClassificationNode{"DeleteClassificationNode"};
inline constexpr DeleteEntry kDeleteClassificationLeaf{"DeleteClassificationLeaf"};

}  // namespace editors
