#pragma once
// Services the model's hooks and derivations call but that live in layers
// above the model (object clipboard, categories and applicability). Each
// layer fills its entries when it starts; an empty entry does nothing.
#include <QString>
#include <functional>

class TBusinessClassesRoot;
class TCategoryObject;
class TMaterial;
class TProcessing;
class TShape;
class TSortament;
class TSortamentEx;
class TSortamentMaterial;

namespace model {

// What the category-class members of a category object read from the
// descriptor its Tag holds. The categories layer owns the descriptors.
class CategoryClassDescriptor {
 public:
  virtual ~CategoryClassDescriptor() = default;
  virtual QString caption() const = 0;
  virtual bool canAssign() const = 0;
  virtual bool visible() const = 0;
  virtual bool isGroup() const = 0;
  virtual bool enabled() const = 0;
};

struct ModelServices {
  // Takes a deleted object off the object clipboard.
  std::function<void(TBusinessClassesRoot*)> objectDeleted;
  // Puts the descriptor of the object's category class into its Tag
  // (a CategoryClassDescriptor*).
  std::function<void(TCategoryObject*)> assignCategoryClass;
  // Withdraws every access category of a deleted object.
  std::function<void(TCategoryObject*)> removeAllCategories;
  // Clear the usage flags along a deleted object's relations.
  std::function<void(TMaterial*)> unmarkMaterialApplicable;
  std::function<void(TProcessing*)> unmarkProcessingApplicable;
  std::function<void(TShape*)> unmarkShapeApplicable;
  std::function<void(TSortament*)> unmarkSortamentApplicable;
  std::function<void(TSortamentEx*)> unmarkSortamentExApplicable;
  std::function<void(TSortamentMaterial*)> unmarkSortamentMaterialApplicable;
};

// The process-wide entries; set them before objects are created or deleted.
ModelServices& modelServices();

// The descriptor a category object's Tag holds, or none.
inline const CategoryClassDescriptor* categoryClassOf(qintptr tag) {
  return reinterpret_cast<const CategoryClassDescriptor*>(tag);
}

}  // namespace model
