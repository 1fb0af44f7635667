#pragma once
// Object references: a catalogue tree number followed by the path of
// objects, outermost first, each "<Class>:<ObjectID>". Writers put "^"
// before the last element and ";" before the others; readers take both
// alike and stop at the first element that does not resolve, keeping the
// objects before it.
#include <QString>
#include <vector>

#include "catalogue/LookUps.h"

namespace bo {
class BusinessObject;
class ObjectSystem;
struct ClassInfo;
}  // namespace bo

namespace catalogue {

class TSavedObject {
 public:
  // A path of that one object (empty for null); kind -1.
  explicit TSavedObject(bo::BusinessObject* object);
  // Reads a reference text in `system`. A kind that is no number throws
  // core::EBOConvertError; a class that is no model class throws
  // bo::ocl::OclError.
  static TSavedObject CreateFromText(bo::ObjectSystem& system, const QString& text);
  // A favourites folder.
  static TSavedObject CreateFolder(int index);

  std::vector<bo::BusinessObject*> Objects;  // not owned
  int Kind = -1;
  int FolderIndex = -1;
  bool Available = true;
  // Class of the last resolved object (see CreateFromText); the root class
  // when nothing says otherwise.
  const bo::ClassInfo* ObjectClass = nullptr;
  QString Reference;
  QString CaptionText;

  void InsertObject(bo::BusinessObject* object);
  bo::BusinessObject* GetObject() const;
  QString GetReference() const;
  QString GetCaption() const;
  // Images of its favourites node: a folder's, else its object's.
  NodeImages GetNodeImages(bool expanded) const;

 private:
  TSavedObject() = default;
};

// The reference of one object; empty for an object no tree shows.
QString GetObjectReference(bo::BusinessObject* object);

// The identifier a reference writes: ObjectID, or the derived identifier
// of a classification object.
QString ReferenceID(bo::BusinessObject* object);

}  // namespace catalogue
