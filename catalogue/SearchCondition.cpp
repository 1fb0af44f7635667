/*
 * Turns search conditions into OCL text and SQL, runs the search and words the conditions for
 * display. Each TSearchCondition gives one test through GetExpression, and TSearchConditionList
 * gives the source set and the navigation from it to the results. RunSearch takes one of two
 * routes. When the results are whole class extents, there is no context and a mapper exists,
 * conditions go to the database as far as ConditionSql can express them, and the rest are tested
 * in memory. Otherwise source and navigation are evaluated and TestInRanges applies the joined
 * tests. A condition without a test stops either route before it reads.
 */
#include "catalogue/SearchCondition.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "catalogue/SearchSql.h"
#include "catalogue/UnitsPresentation.h"
#include "core/UnitConversion.h"
#include "core/ValueTexts.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/ocl/OclText.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace catalogue {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// Group class, group name in OCL, object class, by searched kind 0 to 2.
struct Tree {
  const char* groupClass;
  // Begins the source expression when the search starts from a context group; the two class names
  // serve allInstances and the SQL route.
  const char* groupName;
  const char* objectClass;
};
// One SearchedKind indexes this table and also the rows of kContextResult and kPlainResult, so the
// order of all three must stay the same.
constexpr Tree kTrees[3] = {{"MaterialGroup", "materialGroup", "Material"},
                            {"ProcessingGroup", "processingGroup", "Processing"},
                            {"ShapeGroup", "shapeGroup", "Shape"}};

// Navigation from a group context, by searched kind 0 to 2 and result kind 0 to 4.
const char* const kContextResult[3][5] = {
    {"allmembers->select(oclIsTypeOf(Material)).oclAsType(Material)->asSet->union(allmembers->select("
     "oclIsTypeOf("
     "Material)).oclAsType(Material).partOf->asSet)->orderby(name)",
     "allmembers->select(oclIsTypeOf(Material)).oclAsType(Material).sortament.processing->asSet->union("
     "allmembers->"
     "select(oclIsTypeOf(Material)).oclAsType(Material).sortament.processing.partOf->asSet)->orderby(name)",
     "allmembers->select(oclIsTypeOf(Material)).oclAsType(Material).sortament.shape->asSet->union(allmembers-"
     ">"
     "select(oclIsTypeOf(Material)).oclAsType(Material).sortament.shape.partOf->asSet)->orderby(name)",
     "members.oclAsType(Material).gost_Mat->asSet->orderby(name)",
     "members.oclAsType(Material).sortamentMaterial.sortamentEx->orderby(name)"},
    {"allmembers->select(oclIsTypeOf(Processing)).oclAsType(Processing).sortament.material->asSet->union("
     "allmembers->"
     "select(oclIsTypeOf(Processing)).oclAsType(Processing).sortament.material.partOf->asSet)->orderby(name)",
     "allmembers->select(oclIsTypeOf(Processing)).oclAsType(Processing)->asSet->union(allmembers->select("
     "oclIsTypeOf(Processing)).oclAsType(Processing).partOf->asSet)->orderby(name)",
     "allmembers->select(oclIsTypeOf(Processing)).oclAsType(Processing).sortament.shape->asSet->union("
     "allmembers->"
     "select(oclIsTypeOf(Processing)).oclAsType(Processing).sortament.shape.partOf->asSet)->orderby(name)",
     "members.oclAsType(Processing).gost_Proc->asSet->union(members.oclAsType(Processing).sortament.gost_"
     "Sort->"
     "asSet)->orderby(name)",
     "members.oclAsType(Processing).sortament.sortamentMaterial.sortamentEx->asSet->orderby(name)"},
    {"allmembers->select(oclIsTypeOf(Shape)).oclAsType(Shape).sortament.material->asSet->union(allmembers->"
     "select("
     "oclIsTypeOf(Shape)).oclAsType(Shape).sortament.material.partOf->asSet)->orderby(name)",
     "allmembers->select(oclIsTypeOf(Shape)).oclAsType(Shape).sortament.processing->asSet->union(allmembers->"
     "select("
     "oclIsTypeOf(Shape)).oclAsType(Shape).sortament.processing.partOf->asSet)->orderby(name)",
     "allmembers->select(oclIsTypeOf(Shape)).oclAsType(Shape)->asSet->union(allmembers->select(oclIsTypeOf("
     "Shape))."
     "oclAsType(Shape).partOf->asSet)->orderby(name)",
     "members.oclAsType(Shape).sortament.gost_Sort->asSet->orderby(name)",
     "members.oclAsType(Shape).sortament.sortamentMaterial.sortamentEx->asSet->orderby(name)"}};

// Navigation without a context, same indexes.
const char* const kPlainResult[3][5] = {
    {"self->orderby(name)",
     "sortament.processing->asSet->union(sortament.processing.partOf->asSet)->orderby(name)",
     "sortament.shape->asSet->union(sortament.shape.partOf->asSet)->orderby(name)",
     "gost_Mat->asSet->orderby(name)", "self"},
    {"sortament.material->asSet->union(sortament.material.partOf->asSet)->orderby(name)",
     "self->orderby(name)", "sortament.shape->asSet->union(sortament.shape.partOf->asSet)->orderby(name)",
     "gost_Proc->asSet->union(sortament.gost_Sort->asSet)->orderby(name)",
     "sortament.sortamentMaterial.sortamentEx->asSet->orderby(name)"},
    {"sortament.material->asSet->union(sortament.material.partOf->asSet)->orderby(name)",
     "sortament.processing->asSet->union(sortament.processing.partOf->asSet)->orderby(name)",
     "self->orderby(name)", "sortament.gost_Sort->asSet->orderby(name)",
     "sortament.sortamentMaterial.sortamentEx->asSet->orderby(name)"}};

// Comparison forms by operator: whole range, partial inclusion, external;
// %1 is the lowest and %2 the highest number equal to the compared one.
const char* const kNumberForms[6][3] = {
    {"(bu_min>=%1)and(bu_min<=%2)and(bu_max>=%1)and(bu_max<=%2)", "(bu_min<=%2)and(bu_max>=%1)",
     "(numberOriginal>=%1)and(numberOriginal<=%2)"},
    {"((bu_min<%1)or(bu_min>%2))and((bu_max<%1)or(bu_max>%2))", "(bu_min>%2)or(bu_max<%1)",
     "(numberOriginal<%1)or(numberOriginal>%2)"},
    {"(bu_min>%2)", "(bu_max>%2)", "(numberOriginal>%2)"},
    {"(bu_max<%1)", "(bu_min<%1)", "(numberOriginal<%1)"},
    {"(bu_max<=%2)", "(bu_min<=%2)", "(numberOriginal<=%2)"},
    {"(bu_min>=%1)", "(bu_max>=%1)", "(numberOriginal>=%1)"}};

// A stored number keeps 15 significant digits; a conversion between units
// changes the last few. Numbers agreeing to 12 are the same quantity.
constexpr double kSameNumber = 1e-12;

// Candidates are read in ranges of this many rows while progress is shown.
constexpr int kRange = 250;

// Everything else, an empty text included, counts as no.
bool isYes(const QString& text) { return text.compare(u("Да"), Qt::CaseInsensitive) == 0 || text == "1"; }

// The tests of the conditions: simple ones, then the others; false when one
// is refused.
bool collectTests(const TSearchConditionList& search, QStringList& simple, QStringList& other, int* refused) {
  // Minus one means that no condition was refused; otherwise the caller gets the index, from zero,
  // of the first condition without a test.
  if (refused) *refused = -1;
  for (int i = 0; i < search.Count(); ++i) {
    const TSearchCondition* c = search.GetItem(i);
    const QString test = c->GetExpression();
    // An empty test is how a condition says it cannot be checked. Leaving it out would silently
    // widen the result, so the whole list is refused; simple and other may be partly filled by
    // then.
    if (test.isEmpty()) {
      if (refused) *refused = i;
      return false;
    }
    (c->IsSimpleCondition() ? simple : other) << test;
  }
  return true;
}

QString joinTests(const QStringList& tests, const QString& further) {
  QString text;
  // The first test is just bracketed and later ones go into the pattern: with "and(%1)" the tests
  // a and b give "(a)and(b)". The pattern is copied afresh for each test, so a "%1" inside a
  // user's text is left alone.
  for (const QString& t : tests) text += text.isEmpty() ? "(" + t + ")" : QString(further).arg(t);
  return text;
}

}  // namespace

const QStringList& ResultKindCaptions() {
  static const QStringList captions = {u("Материалы"),
                                       u("Обработки"),
                                       u("Формы"),
                                       u("Документы"),
                                       u("Экземпляры сортамента"),
                                       u("Объекты внешней классификации")};
  return captions;
}

// Indexed by Operator 0 to 5, so the order is tied to the rows of kNumberForms: 3 is "<" here and
// the "less than" row there.
const QStringList& OperatorSymbols() {
  static const QStringList symbols = {"=", "<>", ">", "<", "<=", ">="};
  return symbols;
}

// Keeps the order of OperatorSymbols, so that one index serves both lists.
const QStringList& OperatorCaptions() {
  static const QStringList captions = {u("Равно"),  u("Неравно"),   u("Больше"),
                                       u("Меньше"), u("Не больше"), u("Не меньше")};
  return captions;
}

// Indexed by DocumentClass, 0 to 3; the names also go into OCL and to the class lookup of the SQL
// route.
const QStringList& DocumentClassNames() {
  static const QStringList names = {"GOST_MAT", "GOST_SORT", "GOST_TU", "GOST_PROC"};
  return names;
}

// The place of a pair in the returned list matters, because ConditionKindIndex answers with it.
std::vector<std::pair<QString, int>> FillConditionKinds(int resultKind) {
  const QString name = u("наименованию объекта"), description = u("назначению (описанию) объекта"),
                property = u("значению свойства");
  switch (resultKind) {
    case srDocuments:
      return {{name, ckName}, {description, ckDescription}};
    case srSortamentEx:
      return {{name, ckName},
              {u("коду экземпляра сортамента"), ckCode},
              {property, ckProperty},
              {u("определяемому размеру"), ckDefinedSize}};
    case srClassification:
      return {{u("обозначению объекта"), ckDesignation},
              {u("коду объекта внешней классификации"), ckCode},
              {property, ckProperty}};
    // Serves every result kind not named above, including numbers out of range.
    default:
      return {{name, ckName}, {description, ckDescription}, {property, ckProperty}};
  }
}

// Zero is also the answer for a kind that this result does not offer, so it does not prove a
// match: ckDefinedSize gives 3 for srSortamentEx but 0 for srDocuments.
int ConditionKindIndex(int resultKind, int conditionKind) {
  const auto kinds = FillConditionKinds(resultKind);
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i].second == conditionKind) return int(i);
  return 0;
}

// Returns a null unit for each kind of failure: no presentation object, no server, an empty id or
// a lookup that throws. Callers have to test isNull() before they convert with it.
orvando::IMUnit ServerUnit(const QString& id) {
  TClientPropValuePresentation* units = PropValuePresentation();
  const orvando::IOrvando* server = units ? units->Server() : nullptr;
  if (!server || id.isEmpty()) return {};
  try {
    return server->MUnit(id);
  } catch (const std::exception&) {
    return {};
  }
}

// --- TSearchCondition ---

TSearchCondition::TSearchCondition(int kind) : Kind(kind) {}

// Kind and Owner are kept. An Operator of -1 lies outside 0 to 5, so number and enumeration
// conditions are refused until an operator is chosen.
void TSearchCondition::Clear() {
  Operator = -1;
  PropDef = nullptr;
  ExternalPropDef = nullptr;
  Number = 0;
  Unit = orvando::IMUnit();
  WholeRange = true;
  Text.clear();
}

// Brings Number into the unit of the stored values. An empty optional means that the comparison
// cannot be made; it travels up as an empty test and ends in a refused search.
std::optional<double> TSearchCondition::comparedNumber() const {
  // A number without a unit is compared as typed.
  if (Unit.isNull()) return Number;
  double value = Number;
  if (PropDef || Kind == ckDefinedSize) {
    // Stored bounds are in the basic unit of the nature; the condition's
    // unit carries its own conversion data.
    value = core::ConvertByUnitData(0, Unit.FromBasicFormula(), Unit.ToBasicFormula(), Unit.FromBasicFactor(),
                                    Number)
                .orNaN();
  } else if (ExternalPropDef) {
    const QString original = ExternalPropDef->Get_MUnitOriginal();
    // With the same unit on both sides the number is used as it is, which spares the rounding of a
    // conversion there and back.
    if (Unit.ID() == original) return Number;
    // A stored number without a unit cannot take a converted one.
    if (original.isEmpty()) return std::nullopt;
    const orvando::IMUnit target = ServerUnit(original);
    if (target.isNull()) return std::nullopt;
    // The conversion runs in two steps, mode 0 to the basic unit and mode 1 from it to the stored
    // one. If the metre is the basic unit, 5 cm against a property kept in millimetres goes from 5
    // to 0.05 and then to 50.
    const double basic = core::ConvertByUnitData(0, Unit.FromBasicFormula(), Unit.ToBasicFormula(),
                                                 Unit.FromBasicFactor(), Number)
                             .orNaN();
    value = core::ConvertByUnitData(1, target.FromBasicFormula(), target.ToBasicFormula(),
                                    target.FromBasicFactor(), basic)
                .orNaN();
  }
  // A refused conversion (NaN) makes no condition.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<TSearchCondition::NumberBounds> TSearchCondition::GetNumberBounds() const {
  // Only operators 0 to 5 have a row in kNumberForms.
  if (Operator < 0 || Operator > 5) return std::nullopt;
  const std::optional<double> compared = comparedNumber();
  if (!compared) return std::nullopt;
  // The margin is relative: for 200 it is 2e-10, so numbers from about 199.9999999998 to
  // 200.0000000002 count as equal. For 0 it is zero and the comparison is exact.
  const double margin = std::fabs(*compared) * kSameNumber;
  NumberBounds out;
  out.low = *compared - margin;
  out.high = *compared + margin;
  // Chooses the column of kNumberForms. A defined size uses partial inclusion whatever WholeRange
  // says, a catalogue property follows WholeRange, and what remains uses the external column.
  out.column = Kind == ckDefinedSize ? 1 : PropDef ? (WholeRange ? 0 : 1) : 2;
  return out;
}

// Gives the shortest text that reads back as the same double, with a point whatever the user's
// locale. The default six digits would round the margin of GetNumberBounds away.
QString NumberLiteral(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// An operator or column outside the table gives an empty form, so callers may pass unchecked
// numbers.
QString NumberForm(int op, int column) {
  if (op < 0 || op > 5 || column < 0 || column > 2) return {};
  return QString::fromLatin1(kNumberForms[op][column]);
}

QString TSearchCondition::GetNumberTest() const {
  const std::optional<NumberBounds> n = GetNumberBounds();
  if (!n) return {};
  // By name: a form may hold one bound only, which arg() would fill with the first.
  QString test = NumberForm(Operator, n->column);
  // Operator 2 with the whole range and 200 turns "(bu_min>%2)" into "(bu_min>200.0000000002)", so
  // a bound that equals 200 within the margin does not count as greater.
  test.replace(QLatin1String("%1"), NumberLiteral(n->low))
      .replace(QLatin1String("%2"), NumberLiteral(n->high));
  return Kind == ckDefinedSize ? test : "(propType=0)and" + test;
}

QString TSearchCondition::GetEnumTest() const {
  if (Operator < 0 || Operator > 5) return {};
  const QString form =
      PropDef ? "(propType=1)and(enumItem.itemValue%1%2)" : "(propType=1)and(enumValue.value%1%2)";
  // Both markers are filled in one pass, so a percent sign in the user's text cannot be taken for
  // the second marker.
  return form.arg(OperatorSymbols()[Operator], bo::ocl::stringLiteral(Text));
}

QString TSearchCondition::GetBooleanTest() const {
  // Operator plays no part here. Yes is tested as "not zero" and no as "zero": for a catalogue
  // property "Да" gives "(propType=3)and(bu_origin<>0)", while an external one compares its text
  // value with '0'.
  const QString symbol = isYes(Text) ? "<>" : "=";
  return PropDef ? "(propType=3)and(bu_origin" + symbol + "0)" : "(propType=3)and(value" + symbol + "'0')";
}

QString TSearchCondition::GetTextTest() const {
  const QString match = GetTextMatch(PropDef ? "textValue" : "value");
  // An empty match must stay empty and not be wrapped, or an operator without a text form would
  // pass for a valid test.
  return match.isEmpty() ? QString() : "(propType=2)and(" + match + ")";
}

QString TSearchCondition::GetTextMatch(const QString& member) const {
  switch (Operator) {
    case toSqlLike:
      return member + ".sqlLikeCaseInsensitive(" + bo::ocl::stringLiteral(Text) + ")";
    case toFullMatch:
      // Both sides are put in upper case, which makes the match blind to case.
      return member + ".toUpper=" + bo::ocl::stringLiteral(Text.toUpper());
    case toBeginsWith:
      // Compares as many leading characters as the text has: "ста" gives subString(1,3). The
      // user's text is filled in last, so that no later arg() looks for markers inside it.
      return QString("%1.subString(1,%2).toUpper=%3")
          .arg(member)
          .arg(Text.size())
          .arg(bo::ocl::stringLiteral(Text.toUpper()));
    case toContains:
      // The user's text is found as typed, not read as an expression.
      return member + ".regExpMatch(" + bo::ocl::stringLiteral(bo::ocl::escapeRegExp(Text)) + ")";
    default:
      return {};
  }
}

QString TSearchCondition::GetExpression() const {
  // The property's type picks the test: 0 is a number, 1 an enumeration item, 3 a yes or no, and
  // other types are treated as text.
  auto valueTest = [this](int propType) {
    switch (propType) {
      case 0:
        return GetNumberTest();
      case 1:
        return GetEnumTest();
      case 3:
        return GetBooleanTest();
      default:
        return GetTextTest();
    }
  };
  QString test;
  switch (Kind) {
    case ckProperty:
      // When both definitions are set the catalogue property wins, as it does in IsSimpleCondition
      // and GetDisplayText.
      if (PropDef) {
        test = valueTest(PropDef->Get_PropType());
        // The object passes when at least one value of this property meets the test. An empty test
        // is handed on unwrapped, so that collectTests can see the refusal.
        return test.isEmpty() ? test
                              : QString("inhProp->select(propDef.objectID=%1).propValue->exists(%2)")
                                    .arg(bo::ocl::stringLiteral(PropDef->Get_ObjectID()), test);
      }
      if (ExternalPropDef) {
        test = valueTest(ExternalPropDef->Get_PropType());
        return test.isEmpty() ? test
                              : QString("externalProp->select(externalPropDef.extKey=%1)->exists(%2)")
                                    .arg(bo::ocl::stringLiteral(ExternalPropDef->Get_ExtKey()), test);
      }
      // A property condition for which no property has been chosen cannot be checked.
      return {};
    case ckName:
      return GetTextMatch("name");
    case ckDescription:
      return GetTextMatch("description.asString");
    case ckCode:
      return GetTextMatch("code");
    case ckDesignation:
      return GetTextMatch("designation");
    // Text names the size and Number is its value: with Text "D", Operator 4 and Number 20 the
    // select finds size D and the test asks for a lower bound of at most about 20.
    case ckDefinedSize:
      // A size is named by its name or by its code ("D").
      test = GetNumberTest();
      return test.isEmpty() ? test
                            : QString(
                                  "typoSizeValue.definedSizeValue->select((definedSizeDef.name=%1)or"
                                  "(definedSizeDef.code=%1))->exists(%2)")
                                  .arg(bo::ocl::stringLiteral(Text), test);
    default:
      return {};
  }
}

bool TSearchCondition::IsSimpleCondition() const {
  // Everything counts as simple except a property condition whose property is not of the text type
  // 2. Defined sizes are therefore simple although they compare numbers. The answer affects the
  // order of the tests, not the result.
  if (PropDef) return Kind != ckProperty || PropDef->Get_PropType() == 2;
  return !ExternalPropDef || Kind != ckProperty || ExternalPropDef->Get_PropType() == 2;
}

QString TSearchCondition::GetDisplayText() const {
  QString subject;
  // A subject is set for conditions worded as a text match: the four plain members and properties
  // of type 2. Other conditions leave it empty and are worded below with an operator symbol.
  switch (Kind) {
    case ckProperty:
      if (PropDef && PropDef->Get_PropType() == 2)
        subject = PropDef->Get_Name();
      else if (!PropDef && ExternalPropDef && ExternalPropDef->Get_PropType() == 2)
        subject = ExternalPropDef->Get_Name();
      break;
    case ckName:
      subject = u("(Наименование)");
      break;
    case ckDescription:
      subject = u("(Описание)");
      break;
    case ckCode:
      subject = u("(Код)");
      break;
    case ckDesignation:
      subject = u("(Обозначение)");
      break;
  }
  // Operators outside 0 to 5 have no symbol, and the index must not reach the list with them.
  const QString symbol = Operator >= 0 && Operator <= 5 ? OperatorSymbols()[Operator] : QString();
  const QString unit = Unit.isNull() ? QString() : " " + Unit.Designation();
  // Handled ahead of the rest because Text is the size's name here, so the line reads as name,
  // symbol, number and unit.
  if (Kind == ckDefinedSize)
    return QString("%1 %2 %3").arg(Text, symbol, core::FormatNumber(',', 1000000, Number)) + unit;
  if (!subject.isEmpty()) {
    // The last phrase takes every operator that is not named before it, an unset one included.
    const char* phrase = Operator == toFullMatch    ? "->Полностью совпадает с \"%1\""
                         : Operator == toBeginsWith ? "->Начинается с \"%1\""
                         : Operator == toContains   ? "->Содержит \"%1\""
                                                    : "->SQLLike \"%1\"";
    return subject + u(phrase).arg(Text);
  }
  // The unit follows numbers alone; other values are shown in quotation marks.
  auto valueText = [&](int propType) {
    return propType == 0 ? core::FormatNumber(',', 1000000, Number) + unit : "\"" + Text + "\"";
  };
  if (PropDef) {
    QString text = PropDef->Get_Name() + " " + symbol + " " + valueText(PropDef->Get_PropType());
    // Clear sets WholeRange to true, so just the departure from it is mentioned.
    if (PropDef->Get_PropType() == 0 && !WholeRange) text += u(" (частичное вхождение)");
    return text;
  }
  if (ExternalPropDef)
    return ExternalPropDef->Get_Name() + " " + symbol + " " + valueText(ExternalPropDef->Get_PropType());
  // Empty as long as a property condition has no property.
  return {};
}

// --- TSearchConditionList ---

TSearchCondition* TSearchConditionList::AddCondition(int kind) {
  // The list owns its conditions through unique_ptr, so the returned pointer stays valid while the
  // vector grows and until Delete removes that condition.
  conditions_.push_back(std::make_unique<TSearchCondition>(kind));
  conditions_.back()->Owner = this;
  return conditions_.back().get();
}

void TSearchConditionList::Delete(int index) {
  // An index out of range is ignored. The conditions behind the deleted one move down by one, so
  // indexes kept elsewhere go stale.
  if (index >= 0 && index < Count()) conditions_.erase(conditions_.begin() + index);
}

QString TSearchConditionList::GetSourceExpression() const {
  // A context narrows the source to that one object, found again by its key, and the searched kind
  // then just names the tree it belongs to.
  if (Context) {
    if (auto* node = dynamic_cast<TClassificationNode*>(Context))
      return "ClassificationNode.allInstances->select(extKey=" + bo::ocl::stringLiteral(node->Get_ExtKey()) +
             ")";
    auto* group = dynamic_cast<TIDAbleObject*>(Context);
    // A context without an ObjectID, or a searched kind outside the three trees, gives an empty
    // text, which RunSearch answers with no objects and not with an error.
    if (!group || SearchedKind < 0 || SearchedKind > 2) return {};
    return QString::fromLatin1(kTrees[SearchedKind].groupName) +
           "->select(objectID=" + bo::ocl::stringLiteral(group->Get_ObjectID()) + ")";
  }
  if (SearchedKind >= 0 && SearchedKind <= 2) {
    const Tree& tree = kTrees[SearchedKind];
    // The searched tree is itself the result here, so its groups are candidates beside its
    // objects.
    if (ResultKind == SearchedKind)
      return QString("%1.allInstances->union(%2.allInstances)").arg(tree.groupClass, tree.objectClass);
    // Sortament instances are reached from materials directly; from the
    // other trees the navigation starts at their objects.
    if (ResultKind == srSortamentEx && SearchedKind == skMaterials)
      return "SortamentEx.allInstances->orderby(name)";
    return QString::fromLatin1(tree.objectClass) + ".allInstances";
  }
  if (SearchedKind == skDocuments) {
    // The class restriction applies when it is both switched on and within the four known names;
    // otherwise documents of all classes are the source.
    if (RestrictArea && DocumentClass >= 0 && DocumentClass <= 3)
      return "GOST.allInstances->filterOnType(" + DocumentClassNames()[DocumentClass] + ")";
    return "GOST.allInstances";
  }
  if (SearchedKind == skClassification) return "ClassificationNode.allInstances.partsM->orderby(designation)";
  return {};
}

QString TSearchConditionList::GetResultExpression() const {
  // "self" leaves the source set as it is: documents are not navigated any further, whatever
  // ResultKind says.
  if (SearchedKind == skDocuments) return "self";
  if (Context && SearchedKind == skClassification) return "allLeafs->orderby(designation)";
  if (!Context && SearchedKind == skClassification) return "self";
  // These limits are the sizes of the two tables. Classification has already been answered above
  // and does not need them.
  if (SearchedKind < 0 || SearchedKind > 2 || ResultKind < 0 || ResultKind > 4) return {};
  return QString::fromLatin1(Context ? kContextResult[SearchedKind][ResultKind]
                                     : kPlainResult[SearchedKind][ResultKind]);
}

// Joins the tests in the order RunSearch uses, but with the caller's pattern. The text is empty
// both for a list without conditions and for a refused one; the value left in refused tells them
// apart.
QString TSearchConditionList::JoinedExpression(const QString& further, int* refused) const {
  QStringList simple, other;
  if (!collectTests(*this, simple, other, refused)) return {};
  return joinTests(simple + other, further);
}

// Works through the candidates in parts, so that a long search can report progress and be stopped.
// With 600 candidates the parts are 250, 250 and 100, and progress hears 250, 500 and 600 of 600.
std::vector<bo::BusinessObject*> TestInRanges(bo::ObjectSystem& system,
                                              const std::vector<bo::BusinessObject*>& candidates,
                                              const QString& tests, const SearchProgress& progress) {
  std::vector<bo::BusinessObject*> found;
  const qsizetype total = qsizetype(candidates.size());
  for (qsizetype from = 0; from < total; from += kRange) {
    const qsizetype n = std::min<qsizetype>(kRange, total - from);
    std::vector<bo::BusinessObject*> part(candidates.begin() + from, candidates.begin() + from + n);
    // Without tests every candidate passes, and no expression is evaluated.
    if (!tests.isEmpty())
      part = bo::ocl::evaluateOnList(system, bo::ocl::Element::fromObjects(std::move(part)),
                                     "self->select(" + tests + ")")
                 .objects;
    // The part is added before progress is asked, so a stop keeps what has just been found.
    found.insert(found.end(), part.begin(), part.end());
    if (progress && !progress(from + n, total)) break;
  }
  return found;
}

std::vector<bo::BusinessObject*> RunSearch(bo::ObjectSystem& system, const TSearchConditionList& search,
                                           const SearchProgress& progress) {
  QStringList simple, other;
  int refused = -1;
  // Checked before anything is read. The index counts from zero and the message from one.
  if (!collectTests(search, simple, other, &refused))
    throw SearchError(u("Условие поиска %1 не может быть проверено").arg(refused + 1));
  // May be null for a system without a database; the search then takes the first route below and
  // evaluates the source in memory.
  auto* mapper = bo::PersistenceMapper::of(system);
  // Drops null entries and objects deleted in memory, and keeps the order of the others.
  auto live = [](const std::vector<bo::BusinessObject*>& objects) {
    std::vector<bo::BusinessObject*> out;
    out.reserve(objects.size());
    for (bo::BusinessObject* o : objects)
      if (o && !o->isDeleted()) out.push_back(o);
    return out;
  };

  // Whole extents whose candidates are the results: one select per class.
  QStringList classes;
  // Set where the results have to be sorted by name at the end; rows of several classes arrive one
  // class after another.
  bool ordered = false;
  const int searched = search.SearchedKind, result = search.ResultKind;
  if (!search.Context && searched >= 0 && searched <= 2 && result == searched) {
    // Groups are read first and objects second, each class by its own select; the sort at the end
    // mixes them.
    classes << kTrees[searched].groupClass << kTrees[searched].objectClass;
    ordered = true;
  } else if (!search.Context && searched == skMaterials && result == srSortamentEx) {
    classes << "SortamentEx";
    ordered = true;
  } else if (!search.Context && searched == skDocuments && result == srDocuments) {
    const int dc = search.DocumentClass;
    // The restriction to a kind of document becomes a choice of class, so no further condition is
    // needed for it.
    classes << (search.RestrictArea && dc >= 0 && dc <= 3 ? DocumentClassNames()[dc] : QString("GOST"));
  }
  if (classes.isEmpty() || !mapper) {
    // The navigation is evaluated on the source's result (its union
    // arguments name members of that result), then the tests on each.
    const QString source = search.GetSourceExpression(), navigation = search.GetResultExpression();
    // An empty text marks a combination that has no source or no navigation; the answer is an
    // empty result.
    if (source.isEmpty() || navigation.isEmpty()) return {};
    // Declared outside the if so that it lasts to the end of this branch, over the navigation and
    // the tests. It stays empty when there is no mapper.
    std::optional<bo::PersistenceMapper::ReadAction> reading;
    if (mapper) reading.emplace(*mapper);
    const bo::ocl::Element roots =
        mapper ? bo::evaluateQuery(*mapper, source) : bo::ocl::evaluate(system, nullptr, source);
    const bo::ocl::Element reached = bo::ocl::evaluateOnList(system, roots, navigation);
    // The navigation may end in a single object or in a list; both are handed on as a list.
    const std::vector<bo::BusinessObject*> candidates =
        live(reached.kind == bo::ocl::Element::Kind::Object ? std::vector{reached.object} : reached.objects);
    return TestInRanges(system, candidates, joinTests(simple + other, "and(%1)"), progress);
  }
  // Each condition goes to the database whole where it has an SQL form;
  // the others are tested in memory, on the rows the database narrowed.
  const bo::ModelInfo& model = system.model();
  // Set where a tree is searched for its own groups and objects, and null for sortament instances
  // and documents.
  const bo::ClassInfo* groups = searched >= 0 && searched <= 2 && ordered && result == searched
                                    ? model.findClass(QString::fromLatin1(kTrees[searched].groupClass))
                                    : nullptr;
  bo::PersistenceMapper::ReadAction reading(*mapper);
  std::vector<bo::BusinessObject*> found;
  qsizetype before = 0;  // candidates of the classes read before
  bool stopped = false;
  for (const QString& name : classes) {
    if (stopped) break;
    const bo::ClassInfo* cls = model.findClass(name);
    // A class name that the model does not know is skipped, and the others are still read.
    if (!cls) continue;
    QStringList tables, where, inMemory;
    QVariantList tableValues, values;
    // Two passes over the conditions keep the order of collectTests: the simple ones first, then
    // the others, each in list order.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < search.Count(); ++i) {
        const TSearchCondition& c = *search.GetItem(i);
        if (c.IsSimpleCondition() != (pass == 0)) continue;
        // The index of the condition makes the name it passes, "h0", "h1" and so on, differ from
        // those of the other conditions in the statement.
        const ConditionSqlForms forms = ConditionSql(*mapper, c, *cls, groups, QString("h%1").arg(i));
        // An exact form stands for the whole condition. A narrowing form merely cuts down the
        // rows, so its condition is still tested in memory.
        const std::optional<SqlTest>& sql = forms.exact ? forms.exact : forms.narrowing;
        if (sql) {
          if (!sql->table.isEmpty()) {
            tables << sql->table;
            // The tables stand in the WITH part, ahead of the conditions. Their values are
            // gathered apart and put first in the call below, because the order of the values has
            // to follow the statement.
            tableValues += sql->tableValues;
          }
          where << "(" + sql->where + ")";
          values += sql->values;
        }
        // Holds for a narrowed condition as well as for one without SQL; leaving out the narrowed
        // one would let through rows that do not meet it.
        if (!forms.exact) inMemory << c.GetExpression();
      }
    // With progress shown, read range by range; a stop keeps the rows read
    // so far, which the tests without an SQL form then check. Without, the
    // rows come in one statement, not their numbers first and then ranges.
    qsizetype read = 0;
    const auto onRange = [&](qsizetype done, qsizetype total) {
      read = done;
      // Adds the classes already read, so that progress does not start again with each class:
      // after 300 rows of the first, 250 of 400 in the second are reported as 550 of 700.
      stopped = !progress(before + done, before + total);
      return !stopped;
    };
    // With no SQL condition "1=1" selects the whole class. Without progress the range size is 0
    // and the callback null, and the two belong together.
    std::vector<bo::BusinessObject*> rows = live(mapper->selectWhere(
        *cls, where.isEmpty() ? QStringLiteral("1=1") : where.join(" AND "), tableValues + values,
        tables.isEmpty() ? QString() : "WITH RECURSIVE " + tables.join(", "), progress ? kRange : 0,
        progress ? std::function<bool(qsizetype, qsizetype)>(onRange) : nullptr));
    // Stays 0 when no progress is shown, as onRange is then not called; before serves the progress
    // figures alone.
    before += read;
    // Runs after a stop as well, so the rows kept from a stopped reading meet every condition too.
    if (!inMemory.isEmpty() && !rows.empty())
      rows = bo::ocl::evaluateOnList(system, bo::ocl::Element::fromObjects(std::move(rows)),
                                     "self->select(" + joinTests(inMemory, "and(%1)") + ")")
                 .objects;
    found.insert(found.end(), rows.begin(), rows.end());
  }
  // Documents are returned in the order they were read. For the other extents the sort runs once
  // over all the classes together, so groups and objects are mixed by name.
  if (!ordered || found.empty()) return found;
  return bo::ocl::evaluateOnList(system, bo::ocl::Element::fromObjects(std::move(found)),
                                 u"self->orderby(name)")
      .objects;
}

}  // namespace catalogue
