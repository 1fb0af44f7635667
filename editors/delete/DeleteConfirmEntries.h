#pragma once
// Entries of the delete confirmations for other windows (header only:
// include without linking; see platform/ui/WindowOpener.h). Every entry
// takes one object of its kind; DeleteObject picks the entry by the
// object's class. The kinds that only confirm answer true on OK and leave
// the deletion to the caller; the standards, the sortament instances and
// the classifier's objects answer true when deleted; the others answer
// false. Nothing is saved: the caller saves.
#include <QString>

namespace bo {
class BusinessObject;
}

namespace editors {

using DeleteEntry = bool(bo::BusinessObject* object);

inline const QString kDeleteObject = QStringLiteral("DeleteObject");
inline const QString kDeleteGroup = QStringLiteral("DeleteGroup");
inline const QString kDeleteContext = QStringLiteral("DeleteContext");
inline const QString kConfirmDeleteEnumItem = QStringLiteral("ConfirmDeleteEnumItem");
inline const QString kDeletePropDef = QStringLiteral("DeletePropDef");
inline const QString kDeletePropDefDP = QStringLiteral("DeletePropDefDP");
inline const QString kDeleteTypoSizeValue = QStringLiteral("DeleteTypoSizeValue");
inline const QString kDeleteSortamentMaterial = QStringLiteral("DeleteSortamentMaterial");
inline const QString kDeleteMaterial = QStringLiteral("DeleteMaterial");
inline const QString kDeleteShape = QStringLiteral("DeleteShape");
inline const QString kDeleteProcessing = QStringLiteral("DeleteProcessing");
inline const QString kDeleteSortament = QStringLiteral("DeleteSortament");
inline const QString kDeleteGostMat = QStringLiteral("DeleteGostMat");
inline const QString kDeleteGostSort = QStringLiteral("DeleteGostSort");
inline const QString kDeleteGostProc = QStringLiteral("DeleteGostProc");
inline const QString kDeleteGostTU = QStringLiteral("DeleteGostTU");
inline const QString kDeleteSortamentEx = QStringLiteral("DeleteSortamentEx");
inline const QString kDeleteClassificationNode = QStringLiteral("DeleteClassificationNode");
inline const QString kDeleteClassificationLeaf = QStringLiteral("DeleteClassificationLeaf");

}  // namespace editors
