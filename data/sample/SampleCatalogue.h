#pragma once
// Builds a catalogue of a given size with the shape of a real one: group
// trees, materials with their standards, sortaments with typo-sizes and
// defined sizes, sortament instances, property definitions and values.
// Works on any object system of the catalogue model, through the metadata.
#include <QString>

namespace bo {
class ModelInfo;
class ObjectSystem;
class BusinessObject;
}  // namespace bo

namespace sample {

// The catalogue model, its classes registered.
const bo::ModelInfo& catalogueModel();

struct CatalogueCounts {
  int groups = 0;
  int standards = 0;
  int materials = 0;
  int sortaments = 0;
  int typoSizes = 0;
  int definedSizes = 0;
  int instances = 0;
  int propertyValues = 0;
  int objects = 0;  // every object made, link objects included
};

// Makes about `objects` new objects in `system` (never fewer), the same
// catalogue for the same size.
CatalogueCounts buildCatalogue(bo::ObjectSystem& system, int objects);

// Member access by name, for code that works without the generated classes.
void setValue(bo::BusinessObject* o, const char* member, const QVariant& value);
QVariant value(bo::BusinessObject* o, const char* member);
void link(bo::BusinessObject* o, const char* role, bo::BusinessObject* target);
bo::BusinessObject* single(bo::BusinessObject* o, const char* role);
int memberIndex(bo::BusinessObject* o, const char* member);

}  // namespace sample
