#pragma once
// Designation patterns for tests: a field of a pattern from a short spec,
// and the pattern of the shipped sample's instance Сталь 20, round bar 20.
#include <QString>

namespace bo {
class ObjectSystem;
class PersistenceMapper;
}  // namespace bo
class TDesignationPattern;
class TFieldDef;
class TPropDef;
class TSortamentEx;

namespace cattest {

struct FieldSpec {
  int type = 3;
  QString expression;
  QString prefix;
  TFieldDef* parent = nullptr;
  int alignment = 0;
  TPropDef* propDef = nullptr;
  int status = 0;
};
// A new field of `pattern`, under `spec.parent` when given.
TFieldDef* addField(bo::ObjectSystem& system, TDesignationPattern* pattern, const FieldSpec& spec);

// The instance Сталь 20, round bar 20 of the shipped sample with its link put
// under a technical-conditions document whose pattern writes "Круг 20" over a
// fraction bar, the sortament's standard above and the material below;
// saved. Null when the catalogue has no such instance.
TSortamentEx* addDesignationPattern(bo::ObjectSystem& system, bo::PersistenceMapper& mapper);

}  // namespace cattest
