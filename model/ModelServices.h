#pragma once
// Services the model's hooks and derivations call but that live in layers
// above the model (object clipboard, categories and applicability, texts,
// units). The layer above adds its listeners in its Install(); an empty
// entry does nothing.
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TAbsTreeNode;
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

// One service entry: any number of listeners, called in the order they were
// added. Adding a second listener never replaces the first.
template <class... Args>
class ServiceList {
 public:
  using Function = std::function<void(Args...)>;
  // Returns a key for remove().
  int add(Function f) {
    entries_.emplace_back(++lastKey_, std::move(f));
    return lastKey_;
  }
  void remove(int key) {
    std::erase_if(entries_, [key](const auto& e) { return e.first == key; });
  }
  bool empty() const { return entries_.empty(); }
  // A copy is called, so a listener may add or remove listeners meanwhile.
  void operator()(Args... args) const {
    const auto entries = entries_;
    for (const auto& e : entries)
      if (e.second) e.second(args...);
  }

 private:
  std::vector<std::pair<int, Function>> entries_;
  int lastKey_ = 0;
};

// What the material rule reads of the current user, for a listener that
// answers a group's question in the database.
struct MaterialRuleInputs {
  bool mode = false;              // applicability display mode
  bool publicShown = false;       // the user's EnabledPublicCategories
  std::vector<int> enabledCodes;  // codes of the user's enabled categories
};

struct ModelServices {
  // Takes a deleted object off the object clipboard.
  ServiceList<TBusinessClassesRoot*> objectDeleted;
  // Puts the descriptor of the object's category class into its Tag
  // (a CategoryClassDescriptor*).
  ServiceList<TCategoryObject*> assignCategoryClass;
  // Withdraws every access category of a deleted object.
  ServiceList<TCategoryObject*> removeAllCategories;
  // Clear the usage flags along a deleted object's relations.
  ServiceList<TMaterial*> unmarkMaterialApplicable;
  ServiceList<TProcessing*> unmarkProcessingApplicable;
  ServiceList<TShape*> unmarkShapeApplicable;
  ServiceList<TSortament*> unmarkSortamentApplicable;
  ServiceList<TSortamentEx*> unmarkSortamentExApplicable;
  ServiceList<TSortamentMaterial*> unmarkSortamentMaterialApplicable;

  // Texts made by higher layers: a listener fills the text (the last one
  // wins); with none the derivation leaves its member as it is.
  // The designation text of a sortament instance, as the user interface shows it.
  ServiceList<TSortamentEx*, QString&> sortamentExDesignation;
  // The hash text of a sortament instance.
  ServiceList<TSortamentEx*, QString&> sortamentExHashCode;
  // The sort key of a typo-size text.
  ServiceList<const QString&, QString&> typoSizeKey;

  // Units of numeric values, from the units client. A listener converts the
  // value in place (the last one wins); with none, values stay in the basic
  // unit and unit texts stay empty.
  // Direction 1: from the basic unit into the unit bound to the key; 0 back.
  ServiceList<const QString& /*key*/, int /*direction*/, double&> convertValue;
  // The designation and the identifier of the unit bound to a key.
  ServiceList<const QString& /*key*/, QString&> unitDesignationOfKey;
  ServiceList<const QString& /*key*/, QString&> unitIDOfKey;
  // From one unit into another, through the basic unit.
  ServiceList<const QString& /*from*/, const QString& /*to*/, double&> convertUnitToUnit;
  // The designation of the unit with that identifier.
  ServiceList<const QString& /*unitID*/, QString&> unitDesignation;
  // A definition was touched (its xUnit written): what it resolves to may
  // have changed.
  ServiceList<const QString& /*objectID*/> definitionTouched;

  // Whether a material at any depth below a stored group passes the
  // material rule, asked of the database in one statement, so that a
  // group's VisibleM reads no material. A listener sets the answer (the
  // last one wins); left unset, the group's tree is walked in memory.
  ServiceList<TAbsTreeNode*, const MaterialRuleInputs&, std::optional<bool>&> groupHasVisibleMaterial;
};

// The process-wide entries; set them before objects are created or deleted.
ModelServices& modelServices();

// The descriptor a category object's Tag holds, or none.
inline const CategoryClassDescriptor* categoryClassOf(qintptr tag) {
  return reinterpret_cast<const CategoryClassDescriptor*>(tag);
}

}  // namespace model
