#pragma once
// The catalogue window's trees as its docked panels see them: the tree
// kinds, the selection table the window hands its panels, and the class
// test both use. The window's own rules (MainWindowLogic) build on it.
#include <QString>
#include <array>

namespace bo {
class BusinessObject;
}

namespace mainwindow {

// Tree kinds: the tags of the trees and the kinds of object references.
enum TreeKind {
  KindMaterial = 0,
  KindProcessing = 1,
  KindShape = 2,
  KindDocMat = 3,
  KindDocSort = 4,
  KindDocTU = 5,
  KindDocProc = 6,
  KindClassify = 7,
  KindCount = 8,
};

// One entry of the selection table: the objects that make up the current
// selection of one tree (references, never owned).
struct TSelectionEntry {
  bo::BusinessObject* Material = nullptr;
  bo::BusinessObject* Shape = nullptr;
  bo::BusinessObject* Processing = nullptr;
  bo::BusinessObject* Sortament = nullptr;
  bo::BusinessObject* GOST = nullptr;
  bo::BusinessObject* MaterialGroup = nullptr;
  bo::BusinessObject* ShapeGroup = nullptr;
  bo::BusinessObject* ProcessingGroup = nullptr;
  bo::BusinessObject* ClassificationNode = nullptr;
  bo::BusinessObject* ClassificationLeaf = nullptr;
  void Clear() { *this = TSelectionEntry(); }
};
using TSelectionTable = std::array<TSelectionEntry, KindCount>;

// Whether the object is of the model class or below it (none: false).
bool IsOf(const bo::BusinessObject* object, const QString& className);

}  // namespace mainwindow
