/*
 * Turns a client's "search" request into a TSearchConditionList, runs it and answers with the
 * objects found. AnswerSearch settles the two kinds and the optional root, fills the list one
 * condition at a time through the read helpers, checks the condition kinds against the result
 * wanted, and only then calls RunSearch. The helpers share no state: they write into the
 * TSearchCondition given to them and report a bad value by throwing BadCondition, which the
 * condition loop turns into an error response. The first fault ends the request, so a partly read
 * list is not searched.
 */
#include "automation/handlers/Search.h"

#include <cmath>

#include "automation/Actions.h"
#include "automation/BOMatConst.h"
#include "automation/ProviderHost.h"
#include "automation/RequestCommon.h"
#include "catalogue/LookUps.h"
#include "catalogue/SearchCondition.h"
#include "core/Messages.h"
#include "core/Trace.h"
#include "model/MaterialClasses_classes.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/Pellund.h"

namespace automation::handlers {

namespace {

using catalogue::TSearchCondition;
using catalogue::TSearchConditionList;

// A detail of a condition that does not read: the attribute and its value.
struct BadCondition {
  // BadCondition does not derive from std::exception, so handlers for that type let it through to
  // its own handler in AnswerSearch.
  QString attribute;
  QString value;
};

// The longest text a condition compares; a longer one is no value any
// catalogue text could hold and would overflow the matching.
constexpr qsizetype kMaxConditionText = 4000;
// Numbers further from 1 than these have no exact decimal form in a search.
constexpr double kLargestNumber = 1e300;
constexpr double kSmallestNumber = 1e-300;

// Indexed by SearchedKind, so the order of the entries is tied to the SearchContext numbers 0 to
// 4.
const char* const kRootClasses[5] = {"MaterialGroup", "ProcessingGroup", "ShapeGroup", "",
                                     "ClassificationNode"};

// Result 3 also accepts searched kind 3, and result 5 pairs with 4 alone: (3, 3) and (5, 4) pass,
// while (2, 3) and (4, 4) are refused.
bool pairAllowed(int result, int searched) {
  if (result == 0 || result == 1 || result == 2 || result == 4) return searched >= 0 && searched <= 2;
  if (result == 3) return searched >= 0 && searched <= 3;
  return result == 5 && searched == 4;
}

// Takes the catalogue's condition kind, already translated through kKinds, not the number the
// request sent. A result outside 0 to 5 accepts no condition.
bool typeAllowed(int result, int kind) {
  using namespace catalogue;
  switch (result) {
    case 0:
    case 1:
    case 2:
      return kind == ckProperty || kind == ckName || kind == ckDescription;
    case 3:
      return kind == ckName || kind == ckDescription;
    case 4:
      return kind == ckProperty || kind == ckName || kind == ckCode || kind == ckDefinedSize;
    case 5:
      return kind == ckProperty || kind == ckCode || kind == ckDesignation;
    default:
      return false;
  }
}

QString detail(pellund::IBOAttribute& condition, const QString& name) {
  return condition.Attributes().Values(name);
}

int integerOf(pellund::IBOAttribute& condition, const QString& name) {
  const QString text = detail(condition, name);
  bool ok = false;
  // Surrounding blanks are dropped, so " 3 " reads as 3; empty text fails the conversion and is
  // refused.
  const int value = text.trimmed().toInt(&ok);
  if (!ok) throw BadCondition{name, text};
  return value;
}

QString textOf(pellund::IBOAttribute& condition, const QString& name) {
  const QString text = detail(condition, name);
  if (text.size() > kMaxConditionText) throw BadCondition{name, text};
  return text;
}

// A finite number of a magnitude a search can state exactly; "nan", "inf"
// and denormals are refused here, not deep in the search.
double numberOf(pellund::IBOAttribute& condition, const QString& name) {
  double value = 0;
  try {
    value = condition.Attribute(name)->AsFloat();
  } catch (const std::exception&) {
    // The raw text goes into the error, since no number could be made of it.
    throw BadCondition{name, detail(condition, name)};
  }
  // The bounds apply to the magnitude, so -2e300 is refused like 2e300. Zero lies below the lower
  // bound and needs its own exemption.
  const double size = std::fabs(value);
  if (!std::isfinite(value) || (size != 0 && (size < kSmallestNumber || size > kLargestNumber)))
    throw BadCondition{name, detail(condition, name)};
  return value;
}

void readText(pellund::IBOAttribute& a, TSearchCondition& c) {
  const int op = integerOf(a, "Condition");
  if (op < 0 || op > 3) throw BadCondition{"Condition", detail(a, "Condition")};
  // Request operators 0 to 2 are used unchanged; 3 is translated to toSqlLike, so the two
  // numberings must not be mixed.
  c.Operator = op == 3 ? catalogue::toSqlLike : op;
  c.Text = textOf(a, "Value");
}

void readNumber(pellund::IBOAttribute& a, TSearchCondition& c) {
  const int op = integerOf(a, "Condition");
  // An operator outside 0 to 5 could never be tested.
  if (op < 0 || op > 5) throw BadCondition{"Condition", detail(a, "Condition")};
  c.Operator = op;
  c.Number = numberOf(a, "Value");
}

void readSize(pellund::IBOAttribute& a, TSearchCondition& c) {
  // The number and its operator are checked first, so when both are bad the error names those
  // rather than SizeName.
  readNumber(a, c);
  c.Text = textOf(a, "SizeName");
}

void readProperty(bo::ObjectSystem& system, pellund::IBOAttribute& a, TSearchCondition& c) {
  const QString id = a.Attributes().Values("PropID");
  // Set from whichever definition is found, and decides below how the condition's value is read.
  int type = -1;
  bo::BusinessObject* found = nullptr;
  try {
    found = catalogue::FindObjectByID(system, "PropDef", id, true);
  } catch (const std::exception& e) {
    // Looked for as an external definition next; without one the condition
    // is refused.
    core::Trace(
        QStringLiteral("Search: property definition %1 not read: %2").arg(id, QString::fromUtf8(e.what())));
  }
  // The cast of a null pointer gives null, so a failed lookup and an object of another class both
  // lead to the external definition.
  if (auto* def = dynamic_cast<TPropDef*>(found)) {
    c.PropDef = def;
    type = def->Get_PropType();
  } else {
    try {
      // External definitions are looked up under a prefixed identifier: PropID "12" is tried as
      // "EK_12". A failure here is not traced, but ends as a bad PropID.
      found = catalogue::FindObjectByID(system, "ExternalPropDef", "EK_" + id, true);
    } catch (const std::exception&) {
      found = nullptr;
    }
    auto* external = dynamic_cast<TExternalPropDef*>(found);
    if (!external) throw BadCondition{"PropID", id};
    c.ExternalPropDef = external;
    type = external->Get_PropType();
    const QString original = external->Get_MUnitOriginal();
    if (!original.isEmpty()) {
      // Without the unit the number would be compared in the wrong one.
      const orvando::IMUnit unit = catalogue::ServerUnit(original);
      if (unit.isNull()) throw BadCondition{"PropID", id};
      c.SetUnit(unit);
    }
  }
  switch (type) {
    case 0:
      readNumber(a, c);
      // An external property has WholeRange switched off whatever the request says. For the
      // catalogue's own property, "Partial" decides when present; when absent, the value the
      // condition already has stays.
      if (!c.PropDef)
        c.WholeRange = false;
      else if (const pellund::IBOAttribute* partial = a.Attributes().Find("Partial"))
        try {
          c.WholeRange = partial->AsBoolean();
        } catch (const std::exception&) {
          throw BadCondition{"Partial", partial->Value()};
        }
      break;
    case 1: {
      const int op = integerOf(a, "Condition");
      // Other whole numbers are not refused here: the condition keeps the operator it already has.
      // Text that is no integer is still an error.
      if (op == 0 || op == 1) c.Operator = op;
      c.Text = textOf(a, "Value");
      break;
    }
    case 2:
      readText(a, c);
      break;
    case 3:
      // The operator is fixed for this type, so a "Condition" sent with it is not read.
      c.Operator = 0;
      c.Text = textOf(a, "Value");
      break;
    default:
      break;
  }
}

// Request condition kinds to condition kinds.
constexpr int kKinds[7] = {catalogue::ckName,       catalogue::ckDescription, catalogue::ckProperty,
                           catalogue::ckCode,       catalogue::ckDefinedSize, catalogue::ckCode,
                           catalogue::ckDesignation};

}  // namespace

void AnswerSearch(pellund::IBORequest& request, pellund::IBOResponse& response) {
  bo::ObjectSystem& system = RequireCatalogue();
  auto conditionsError = [&response] {
    SetResponseError(response, ErrSearchConditions, rs::SearchConditions);
  };

  TSearchConditionList search(0);
  if (ReadRequestAttribute(request, response, "SearchType", true) == QLatin1String(AbsentMarker)) return;
  if (!CheckAttributeValue(request, response, "SearchType", {"0", "1", "2", "3", "4", "5"})) return;
  if (ReadRequestAttribute(request, response, "SearchContext", true) == QLatin1String(AbsentMarker)) return;
  if (!CheckAttributeValue(request, response, "SearchContext", {"0", "1", "2", "3", "4"})) return;
  // The checks above let through only the listed digits, which is why these conversions are not
  // tested.
  search.ResultKind = request.Attribute("SearchType")->Value().toInt();
  search.SearchedKind = request.Attribute("SearchContext")->Value().toInt();
  if (!pairAllowed(search.ResultKind, search.SearchedKind)) return conditionsError();

  const QString root = ReadRequestAttribute(request, response, "SearchRootID", false);
  if (!root.isEmpty()) {
    // Here the root is one of four document classes given by number, so no object is looked up.
    if (search.ResultKind == catalogue::srDocuments && search.SearchedKind == catalogue::skDocuments) {
      if (!CheckAttributeValue(request, response, "SearchRootID", {"0", "1", "2", "3"})) return;
      search.DocumentClass = root.toInt();
    } else {
      // The index stays inside the table because pairAllowed has limited SearchedKind to 0 to 4.
      const QString cls = QString::fromLatin1(kRootClasses[search.SearchedKind]);
      // Classification roots carry the prefix in the catalogue but not in the request: root "7" is
      // looked up as "EK_7".
      const QString id = search.SearchedKind == catalogue::skClassification ? "EK_" + root : root;
      search.Context = FindRequestObject(request, response, "SearchRootID", cls, id);
      if (!search.Context) return;
    }
  }
  // Document class 0 is a real choice, hence the comparison with >= 0 rather than a test for
  // non-zero.
  search.RestrictArea = search.Context || search.DocumentClass >= 0;

  if (ReadRequestAttribute(request, response, "SearchConditions", true) == QLatin1String(AbsentMarker))
    return;
  pellund::IBOAttribute* conditions = request.Attribute("SearchConditions");
  // An empty list is no error here: the loop does not run and the search goes ahead without
  // conditions.
  for (int i = 0; i < conditions->Attributes().Count(); ++i) {
    pellund::IBOAttribute& a = *conditions->Attributes().Item(i);
    try {
      bool ok = false;
      const int kind = a.Value().trimmed().toInt(&ok);
      if (!ok || kind < 0 || kind > 6) throw BadCondition{a.Name(), a.Value()};
      // The range check above must come first, as kind indexes kKinds. Request kinds 3 and 5 both
      // become ckCode.
      TSearchCondition& c = *search.AddCondition(kKinds[kind]);
      if (c.Kind == catalogue::ckProperty)
        readProperty(system, a, c);
      else if (c.Kind == catalogue::ckDefinedSize)
        readSize(a, c);
      else
        readText(a, c);
    } catch (const BadCondition& bad) {
      // Conditions are numbered from 1 for the client, so a fault at i = 0 is reported as
      // condition 1.
      return SetResponseError(response, ErrSearchConditions, rs::BadSearchValue,
                              {QString::number(i + 1), bad.value, bad.attribute});
    } catch (const bo::PersistError& e) {
      return SetDatabaseError(response, e);
    } catch (const std::exception&) {
      return conditionsError();
    }
  }
  // Runs after every condition has been read, so a bad value is reported before a kind that does
  // not suit the result.
  for (int i = 0; i < search.Count(); ++i)
    if (!typeAllowed(search.ResultKind, search.GetItem(i)->Kind)) return conditionsError();

  std::vector<bo::BusinessObject*> found;
  try {
    found = catalogue::RunSearch(system, search);
  } catch (const catalogue::SearchError&) {
    // A condition that cannot be tested finds nothing rightly.
    return conditionsError();
  } catch (const bo::PersistError& e) {
    return SetDatabaseError(response, e);
  }
  // Leaves are answered with their designation as the display name. Other objects go by their
  // member texts, and one whose ObjectID is empty is left out.
  for (bo::BusinessObject* object : found) {
    if (auto* leaf = dynamic_cast<TClassificationLeaf*>(object))
      response.Add(object->classInfo().name, leaf->Get_ObjectID(), leaf->Get_Designation());
    else if (!MemberText(object, "ObjectID").isEmpty())
      response.Add(MemberText(object, "ClassID"), MemberText(object, "ObjectID"),
                   MemberText(object, "DisplayName"));
  }
}

void RegisterSearchHandlers() { RegisterAction({"search"}, AnswerSearch); }

}  // namespace automation::handlers
