#pragma once
// Entries of the catalogue editors, the notes window and the designation
// view, for callers that do not link the editors (header only; see
// platform/ui/WindowOpener.h). Modes as core::EditMode: 0 add, 1 change,
// 2 information. `client` is the window of the automation client that
// asked for the dialog, 0 for none.
#include <QSize>
#include <QString>
#include <QtGlobal>

class TAbsTreeNode;
class TArticleAbleObject;
class TProcessing;
class TShape;
class TSortamentEx;

namespace editors {

// Runs in the caller's transaction (when none is open, in one of its own).
inline const QString kEditProcessing = QStringLiteral("EditProcessing");
using EditProcessingEntry = void(int mode, TProcessing* processing, quintptr client);
inline const QString kEditShape = QStringLiteral("EditShape");
using EditShapeEntry = void(int mode, TShape* shape, quintptr client);
// Any group of a catalogue tree; runs without a transaction; answers the
// OK flag. A cancelled add deletes the new group.
inline const QString kEditGroup = QStringLiteral("EditGroup");
using EditGroupEntry = bool(int mode, TAbsTreeNode* group, quintptr client);

// The add flows up to the editor: a level opened, the object made under
// the group (none: a root group), named with its placeholder and edited in
// mode 0. They answer the new object after OK, none after a cancel (the
// object is gone then); the caller locates it in its tree and, for a group,
// saves. Group classes: "MaterialGroup", "ProcessingGroup", "ShapeGroup",
// "PropDefGroup", "ContextGroup".
inline const QString kAddProcessing = QStringLiteral("AddProcessing");
using AddProcessingEntry = TProcessing*(TAbsTreeNode* group, quintptr client);
inline const QString kAddShape = QStringLiteral("AddShape");
using AddShapeEntry = TShape*(TAbsTreeNode* group, quintptr client);
inline const QString kAddGroup = QStringLiteral("AddGroup");
using AddGroupEntry = TAbsTreeNode*(const QString& groupClass, TAbsTreeNode* parent, quintptr client);

// "Заметки": the notes of the object, read-only when asked; answers the
// dialog's result.
inline const QString kShowArticles = QStringLiteral("ShowArticles");
using ShowArticlesEntry = int(TArticleAbleObject* object, bool readOnly);

// The designation of a sortament instance drawn in a view of its own.
inline const QString kShowSortamentExDesignation = QStringLiteral("ShowSortamentExDesignation");
using ShowSortamentExDesignationEntry = void(TSortamentEx* instance);
// The designation of the instance with that ObjectID laid out for a client
// that draws it itself: extent, height of the drawing area and the trace of
// the drawing steps. An unknown ObjectID gives an empty trace and leaves
// extent and height as they were.
inline const QString kGetDesignationTrace = QStringLiteral("GetDesignationTrace");
using GetDesignationTraceEntry = void(const QString& objectId, bool italic, int fontSize, QSize& extent,
                                      int& height, QString& trace);

// The description text in a window of its own; true and the text replaced on OK.
inline const QString kEditDescModal = QStringLiteral("EditDescModal");
using EditDescModalEntry = bool(QString& text, bool readOnly);
}  // namespace editors

class TGOST;

namespace editors {

// A standards document in its editor; answers the document, or none after a
// cancel in modes 0 and 1.
inline const QString kEditDocument = QStringLiteral("EditDocument");
using EditDocumentEntry = TGOST*(int mode, TGOST* document, quintptr client);

}  // namespace editors

// Editors of later windows. Callers use these names and signatures; until a
// window registers its entry, calling it tells the user that the window is
// not available.
#include <QPoint>
#include <functional>
class QTableView;
class TSortament;
class TGOST_SORT;
class TClassificationNode;
class TClassificationLeaf;
namespace bo {
class BusinessObject;
}
namespace editors {
// The one sortament editor; opens its own transaction unless mode is 2.
inline const QString kEditSortament = QStringLiteral("EditSortament");
using EditSortamentEntry = void(int mode, TSortament* sortament, quintptr client);
// The instance editor; true on OK. In mode 1 it opens its transaction itself.
inline const QString kEditSortamentEx = QStringLiteral("EditSortamentEx");
using EditSortamentExEntry = bool(TSortamentEx* instance, int mode, quintptr client);
// A new instance of the typo-size and sortament-material link in its editor,
// inside a new transaction; the instance after OK, none otherwise.
inline const QString kAddSortamentEx = QStringLiteral("AddSortamentEx");
using AddSortamentExEntry = bo::BusinessObject*(bo::BusinessObject* typoSize, bo::BusinessObject* link);
// A new sortament under the standard, in its editor.
inline const QString kAddSortament = QStringLiteral("AddSortament");
using AddSortamentEntry = void(TGOST_SORT* standard);
// "Редактор типоразмеров" of the sortament.
inline const QString kEditTypoSizes = QStringLiteral("EditTypoSizes");
using EditTypoSizesEntry = void(int mode, bo::BusinessObject* sortament);
// In mode 0 the new node (none: cancelled).
inline const QString kEditClassificationNode = QStringLiteral("EditClassificationNode");
using EditClassificationNodeEntry = TClassificationNode*(int mode, TClassificationNode* node,
                                                         TClassificationNode* parent);
inline const QString kEditClassificationLeaf = QStringLiteral("EditClassificationLeaf");
using EditClassificationLeafEntry = bool(int mode, TClassificationLeaf* leaf);
// Property definitions and values.
inline const QString kEditPropDef = QStringLiteral("EditPropDef");
using EditPropDefEntry = void(int mode, bo::BusinessObject* definition);
inline const QString kEditPropValue = QStringLiteral("EditPropValue");
using EditPropValueEntry = bo::BusinessObject*(int mode, bo::BusinessObject* value,
                                               bo::BusinessObject* object);
// The property-definition and contexts managers, modal with their buttons
// (operations: 1 add, 2 change, 4 information, 8 delete, 16 select); the
// object chosen with "Выбрать", none otherwise.
inline const QString kShowPropDefManager = QStringLiteral("ShowPropDefManager");
using ShowPropDefManagerEntry = bo::BusinessObject*(int operations, bo::BusinessObject* start);
inline const QString kShowContextManager = QStringLiteral("ShowContextManager");
using ShowContextManagerEntry = bo::BusinessObject*(int operations, bo::BusinessObject* start);
inline const QString kShowSortamentExAll = QStringLiteral("ShowSortamentExAll");
using ShowSortamentExAllEntry = void(TSortament* sortament);
// The units of the row's measured entity beside the clicked cell of a grid,
// when the click falls into the unit column; `chosen` gets the unit's id.
inline const QString kPopupUnitSelect = QStringLiteral("PopupUnitSelect");
using PopupUnitSelectEntry = bool(QPoint position, QTableView* grid,
                                  std::function<void(const QString& unitID)> chosen, int unitColumn,
                                  std::function<QString(int row)> entityOf);
}  // namespace editors
