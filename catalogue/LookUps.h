#pragma once
// Look-ups of catalogue objects by identifier, external key, code and
// status. Identifiers and codes enter the queries only as OCL variables
// (bound parameters in the database), and a class name only after it was
// found among the model's classes, so no text a user or a client gives can
// change what a query selects.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/SharedServices.h"

namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo
class TMaterial;
class TSortament;
class TSortamentMaterial;
class TPropDef;

namespace catalogue {

// The object of that model class (name without regard to case) with that
// ObjectID, or null. "EK_<key>" names an external-classification element of
// the library the legacy dispatcher has open. With `inDatabase` the database
// answers first, then the new objects in memory: a stored object others
// deleted is not found. A class
// name that is no model class throws bo::ocl::OclError.
bo::BusinessObject* FindObjectByID(bo::ObjectSystem& system, const QString& className,
                                   const QString& objectID, bool inDatabase);

// The sortament instances (searched in the database) or, when no instance
// has the code, the materials (in memory) with exactly that code.
std::vector<bo::BusinessObject*> CodeHolders(bo::ObjectSystem& system, const QString& code);
// The one holder of CodeHolders; null unless exactly one matched. `count`
// tells how many did.
bo::BusinessObject* FindByCode(bo::ObjectSystem& system, const QString& code, int& count);

// The link of a material and a sortament; null when either is null or they
// are not linked.
TSortamentMaterial* FindSortamentMaterial(TMaterial* material, TSortament* sortament);

// The first property definition with that Status (the stored ones are read
// first when the system has a mapper); when none, a new one with that
// Status, PropType and Code.
TPropDef* FindPropDefByStatus(bo::ObjectSystem& system, int status, int propType, const QString& code);

// The enumeration items of a system definition ("Variables") as named
// settings. The definition is asked for on each use, so the items follow a
// catalogue that was closed and opened again.
class PropDefVariables : public core::TVariableItems {
 public:
  explicit PropDefVariables(std::function<TPropDef*()> definition);
  int Count() const override;
  QString ItemValue(int index) const override;
  void SetItemValue(int index, const QString& text) override;
  void AddItem(const QString& text) override;

 private:
  std::function<TPropDef*()> definition_;
};

// The named settings of the catalogue in `system` (its "Variables"
// definition, made when missing); the system outlives them.
PropDefVariables VariablesOf(bo::ObjectSystem& system);

// All groups of a tree kind ("Material", "Shape", "Processing", "PropDef",
// "Context") with their
// "parts" (without: the groups alone), fetched in one request each. Another
// kind throws veltrano::Error.
std::vector<bo::BusinessObject*> FetchGroupTree(bo::ObjectSystem& system, const QString& kindName,
                                                bool withParts = true);

// The names of the object and of each group above it, root first, without
// the sort marker.
QStringList GetObjectPath(bo::BusinessObject* object);
// The text without any sort marker (ten letters "я" put before the name of
// a document being made).
QString StripSortMarker(const QString& text);

// The images a tree node shows for an object: image and selected image.
struct NodeImages {
  int image = 4;
  int selected = 4;
  bool keep = false;  // a classification leaf of another class keeps its images
};
NodeImages ObjectNodeImages(bo::BusinessObject* object, bool expanded);

}  // namespace catalogue
