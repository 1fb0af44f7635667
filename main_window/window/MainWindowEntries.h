#pragma once
// Entries of the catalogue window for other windows (header only: include
// without linking; see platform/ui/WindowOpener.h).
#include <QString>

namespace bo {
class BusinessObject;
}
namespace catalogue {
class TSavedObject;
}

namespace mainwindow {

// Navigates the tree of the reference's kind to the object; warns and
// answers false when it is not found.
inline const QString kLocateObject = QStringLiteral("LocateObject");
using LocateObjectEntry = bool(const catalogue::TSavedObject& reference, bool expandLast);
// Reads a reference text and locates it; true in every case.
inline const QString kLocateReference = QStringLiteral("LocateReference");
using LocateReferenceEntry = bool(const QString& text);
// The reference text of an object as it sits in the current tree (none:
// the selected node's); empty when there is nothing to refer to.
inline const QString kMakeReference = QStringLiteral("MakeReference");
using MakeReferenceEntry = QString(bo::BusinessObject* object);
// The kind of the current tree, -1 when there is none.
inline const QString kCurrentTreeKind = QStringLiteral("CurrentTreeKind");
using CurrentTreeKindEntry = int();

}  // namespace mainwindow
