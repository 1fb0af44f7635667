// "RestrictiveList": the request read, its text conditions as OCL queries
// evaluated in the database first, its size conditions tested in memory.
#include "request_plugin/RestrictiveList.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "platform/objsys/persist/OclQuery.h"
#include "request_plugin/SortamentInfo.h"

namespace brellin {

namespace {

// The text is copied before the library's buffer is given back. nameOf, valueOf and classIdOf all
// pass through here, so their callers have nothing to free.
QString takeText(char* text) {
  const QString out = text ? QString::fromUtf8(text) : QString();
  pellund_free_string(text);
  return out;
}

QString nameOf(PellundAttribute* a) { return takeText(pellund_attribute_name(a)); }
QString valueOf(PellundAttribute* a) { return takeText(pellund_attribute_value(a)); }

// The attributes of the collection whose name is `name` (any case), in order.
std::vector<PellundAttribute*> named(PellundAttributes* attributes, const QString& name) {
  std::vector<PellundAttribute*> out;
  const int32_t n = pellund_attributes_count(attributes);
  for (int32_t i = 0; i < n; ++i) {
    PellundAttribute* a = pellund_attributes_item(attributes, i);
    if (nameOf(a).compare(name, Qt::CaseInsensitive) == 0) out.push_back(a);
  }
  return out;
}

std::vector<PellundAttribute*> all(PellundAttributes* attributes) {
  std::vector<PellundAttribute*> out;
  const int32_t n = pellund_attributes_count(attributes);
  for (int32_t i = 0; i < n; ++i) out.push_back(pellund_attributes_item(attributes, i));
  return out;
}

// Changes only a to z. QString::toUpper also maps some other letters onto ASCII ones, for instance
// the dotless i onto "I", and such a word would then pass for the keyword it is compared with.
QString asciiUpper(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
  return out;
}

// Turns a refused write into an exception, which the handlers in Answer make into an error answer.
void check(bool ok) {
  if (!ok) throw veltrano::Error(QStringLiteral("Не удалось записать ответ"));
}

Q_LOGGING_CATEGORY(lcList, "brellin.restrictivelist")

QByteArray utf8(const QString& text) { return text.toUtf8(); }

PellundObject* addResult(PellundObjects* collection, const QString& classId, const QString& objectId,
                         const QString& name) {
  // The UTF-8 temporaries live until the end of the whole call expression, so the three pointers
  // are valid while the object is being added.
  PellundObject* o = pellund_objects_add(collection, utf8(classId).constData(), utf8(objectId).constData(),
                                         utf8(name).constData());
  if (!o) throw veltrano::Error(QStringLiteral("Не удалось добавить объект ответа"));
  return o;
}

PellundAttribute* addAttribute(PellundAttributes* attributes, const char* name, const QString& value) {
  PellundAttribute* a = pellund_attributes_add(attributes, name, utf8(value).constData());
  if (!a) throw veltrano::Error(QStringLiteral("Не удалось добавить атрибут ответа"));
  return a;
}

QString classOf(bo::BusinessObject* o) { return o->classInfo().name; }

QString classIdOf(PellundObject* o) { return takeText(pellund_object_class_id(o)); }

// The class name that tells groups from materials in the written tree; the counting and pruning
// passes compare it with the class identifier of each response object.
const QString kGroupClass = QStringLiteral("MaterialGroup");

// Texts in one order without regard to case, each entry holding the first
// form met.
struct NoCaseLess {
  bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};
struct Bucket {
  QString text;
  std::vector<TSortamentEx*> instances;
};
using Buckets = std::map<QString, Bucket, NoCaseLess>;

// A grouping node's name is at most 255 characters.
constexpr qsizetype kNodeNameLength = 255;

// These paths go into the query text as they stand, so the lists limit what a request can put
// there. They must be in lower case, because ParseFilterEntry lowers a path before it looks it up;
// an entry with a capital letter would match nothing.
const QStringList kGroupPaths = {"name",        "objectid",        "description",
                                 "partof.name", "partof.objectid", "partof.description"};

}  // namespace

// Codes 1 to 5 are faults of the request itself; any other code, such as the -1 used by Answer,
// gets the text of the default case. Code 5 has no place for the attribute, which is then left
// out.
QString RestrictiveListMessage(int code, const QString& attribute) {
  QString text;
  switch (code) {
    case 1:
      text = QStringLiteral("Недопустимый атрибут \"%s\"");
      break;
    case 2:
      text = QStringLiteral("Недопустимый формат выражения \"%s\"");
      break;
    case 3:
      text = QStringLiteral("Недопустимая операция \"%s\"");
      break;
    case 4:
      text = QStringLiteral("Недопустимый числовой формат \"%s\"");
      break;
    case 5:
      text = QStringLiteral("Недопустимый формат запроса");
      break;
    default:
      text = QStringLiteral("Внешняя ошибка \"%s\"");
      break;
  }
  return text.replace(QLatin1String("%s"), attribute);
}

const QStringList& GroupPaths() { return kGroupPaths; }

const QStringList& MaterialPaths() {
  static const QStringList paths =
      kGroupPaths + QStringList{"gost_mat.name", "gost_mat.objectid", "gost_mat.description", "gost_mat.url"};
  return paths;
}

const QStringList& SortamentPaths() {
  static const QStringList paths = {"name",
                                    "objectid",
                                    "description",
                                    "shape.name",
                                    "shape.objectid",
                                    "shape.description",
                                    "processing.name",
                                    "processing.objectid",
                                    "processing.description",
                                    "processing.gost_proc.name",
                                    "processing.gost_proc.objectid",
                                    "processing.gost_proc.description",
                                    "processing.gost_proc.url",
                                    "gost_sort.name",
                                    "gost_sort.objectid",
                                    "gost_sort.description",
                                    "gost_sort.url"};
  return paths;
}

// The BU numbers are taken without passing through the display conversion, so a condition is
// compared with them and not with the text shown to the user.
TSizeValue TSizeValue::Of(TPropValueNumeric* value) {
  return {value->Get_FormatType(), value->Get_BU_Origin(), value->Get_BU_Min(), value->Get_BU_Max()};
}

// Format type 1 has one number, and strictness makes no difference to it. Any other type is tested
// by its Min and Max. The operators are 0 equal, 1 not equal, 2 greater, 3 less, 4 at most, 5 at
// least; an unknown one matches nothing.
bool TCondition::Matches(const TSizeValue& v, bool strict) const {
  const double c = Value;
  if (v.FormatType == 1) {
    const double x = v.Origin;
    switch (Operator) {
      case 0:
        return x == c;
      case 1:
        return x != c;
      case 2:
        return x > c;
      case 3:
        return x < c;
      case 4:
        return x <= c;
      case 5:
        return x >= c;
      default:
        return false;
    }
  }
  const double lo = v.Min, hi = v.Max;
  // Strict puts the condition to the bounds themselves. For the range 10 to 20, "greater than 15"
  // fails because the lower bound is 10, while "greater than 5" holds.
  if (strict) {
    switch (Operator) {
      case 0:
        return lo == c && hi == c;
      case 1:
        return lo != c && hi != c;
      case 2:
        return lo > c;
      case 3:
        return hi < c;
      case 4:
        return hi <= c;
      case 5:
        return lo >= c;
      default:
        return false;
    }
  }
  // Otherwise it is enough that part of the range can satisfy the condition. For 10 to 20,
  // "greater than 15" holds because of the upper bound 20, "equal to 12" holds because 12 lies
  // inside, and "not equal to 12" fails for the same reason.
  switch (Operator) {
    case 0:
      return lo <= c && hi >= c;
    case 1:
      return lo > c || hi < c;
    case 2:
      return hi > c;
    case 3:
      return lo < c;
    case 4:
      return lo <= c;
    case 5:
      return hi >= c;
    default:
      return false;
  }
}

// A list without conditions matches nothing. ReadSizeFilters creates a list only when it has a
// condition to put in, so an empty "FilterSize" does not block every instance.
bool TConditionListOR::AnyMatches(const TSizeValue& value, bool strict) const {
  for (const TCondition& c : Conditions)
    if (c.Matches(value, strict)) return true;
  return false;
}

// The list is created at its first use. The index is the running number of the filter, so
// conditions on one size from the same filter share a list and become alternatives.
TConditionListOR& TConditionListAND::GroupList(int index) { return Groups[QString::number(index)]; }

// Conditions of one filter are alternatives, and the filters must all hold. With "d/0"=10 and
// "d/0"=12 in the first filter and "d/5"=11 in the second, the value 12 passes; 10 fails in the
// second filter.
bool TConditionListAND::AllMatch(const TSizeValue& value, bool strict) const {
  for (const TConditionListOR& group : Groups)
    if (!group.AnyMatches(value, strict)) return false;
  return true;
}

// Codes are kept in lower case here and lowered again in HasAttribute and Matches, so the code in
// the request and the one in the catalogue may differ in case.
TConditionListAND& TConditionBlock::AttributeList(const QString& code) { return codes_[code.toLower()]; }

TConditionListOR& TConditionBlock::GroupOf(const QString& code, int index) {
  return AttributeList(code).GroupList(index);
}

bool TConditionBlock::HasAttribute(const QString& code) const { return codes_.contains(code.toLower()); }

// A size without conditions matches whatever its value is. MatchesSizeFilters asks HasAttribute
// first, because it must tell such a size from one that really passed.
bool TConditionBlock::Matches(const QString& code, const TSizeValue& value) const {
  const auto it = codes_.constFind(code.toLower());
  return it == codes_.constEnd() || it->AllMatch(value, strict_);
}

// The name carries the size code and the operator number, the value the limit: "D/4" with "12,5"
// becomes attribute "d", operator 4 (at most) and 12.5. Only the first slash separates, so in
// "a/b/2" the operator reads "b/2" and is refused with code 3.
TCondition TRestrictiveList::ParseSizeCondition(const QString& name, const QString& value) {
  const qsizetype slash = name.indexOf(u'/');
  if (slash < 0) throw ExceptionRL(2, name);
  TCondition c;
  c.Attribute = name.left(slash).toLower();
  const QString op = name.mid(slash + 1);
  bool ok = false;
  c.Operator = op.toInt(&ok);
  if (!ok || c.Operator < 0 || c.Operator > 5) throw ExceptionRL(3, op);
  // Read as the request objects read their numbers: "," or "." as the
  // decimal separator, whatever the process's locale.
  c.Value = QString(value).trimmed().replace(u',', u'.').toDouble(&ok);
  if (!ok || !std::isfinite(c.Value)) throw ExceptionRL(4, value);
  return c;
}

// Splits an entry name such as "Name/1" into the path "name" and the kind 1. The path must be in
// the list of its class, since BuildFilterCondition writes it into the query unquoted; an unknown
// class is refused with code 1 as well.
TFilterEntry TRestrictiveList::ParseFilterEntry(const QString& className, const QString& entryName) {
  const qsizetype slash = entryName.indexOf(u'/');
  if (slash < 0) throw ExceptionRL(2, entryName);
  TFilterEntry e;
  e.Path = entryName.left(slash).toLower();
  const QString cls = className.toUpper();
  const QStringList* paths = cls == QLatin1String("MATERIALGROUP") ? &GroupPaths()
                             : cls == QLatin1String("MATERIAL")    ? &MaterialPaths()
                             : cls == QLatin1String("SORTAMENT")   ? &SortamentPaths()
                                                                   : nullptr;
  if (!paths || !paths->contains(e.Path)) throw ExceptionRL(1, e.Path);
  const QString kind = entryName.mid(slash + 1);
  bool ok = false;
  e.Kind = kind.toInt(&ok);
  // Kind -1 is allowed and ends in the default branch of BuildFilterCondition, the
  // case-insensitive LIKE test. A new kind needs both this range and that switch changed.
  if (!ok || e.Kind < -1 || e.Kind > 3) throw ExceptionRL(3, kind);
  return e;
}

void TRestrictiveList::ReadSizeFilters() {
  // The number runs on across all "SORTAMENTEX" attributes and is not reset between them. Filters
  // from two such attributes are therefore separate groups that must both hold.
  int group = -1;
  PellundAttributes* attributes = pellund_request_attributes(request_);
  for (PellundAttribute* ex : named(attributes, QStringLiteral("SORTAMENTEX")))
    for (PellundAttribute* filter : named(pellund_attribute_attributes(ex), QStringLiteral("FilterSize"))) {
      ++group;
      for (PellundAttribute* entry : all(pellund_attribute_attributes(filter))) {
        TCondition c = ParseSizeCondition(nameOf(entry), valueOf(entry));
        Block.GroupOf(c.Attribute, group).Conditions.push_back(std::move(c));
      }
    }
}

// Values enter as variables named after their place (class, filter,
// entry), so a text is bound once whatever the values, and no value can
// change what it says.
QString TRestrictiveList::BuildFilterCondition(const QString& className, PellundAttribute* filter,
                                               int filterNo) {
  const std::vector<PellundAttribute*> entries = all(pellund_attribute_attributes(filter));
  // An empty filter sets no condition; buildQuery passes over the empty text, although the filter
  // has used up its number.
  if (entries.empty()) return {};
  QStringList conditions;
  int entryNo = 0;
  for (PellundAttribute* entry : entries) {
    ++entryNo;
    const TFilterEntry e = ParseFilterEntry(className, nameOf(entry));
    const QString value = valueOf(entry);
    // The third entry of the second Material filter gets the place "Material2_3" and so the
    // variable "varMaterial2_3". ReadRequest builds the Sortament filters twice, for S and for T;
    // names and values come out the same, so the second pass only sets them again.
    const QString place = QStringLiteral("%1%2_%3").arg(className).arg(filterNo).arg(entryNo);
    const QString var = QStringLiteral("var") + place;
    Variables.set(var, bo::ocl::Element::fromValue(value));
    switch (e.Kind) {
      case 0:
        conditions << QStringLiteral("(%1=%2)").arg(e.Path, var);
        break;
      case 1: {
        // A prefix test: the leading characters of the path, as many as the value has, must equal
        // the value. For "Abc" the length variable is 3 and the test reads subString(1, 3). The
        // length is a variable as well, so the query text does not depend on it.
        const QString length = QStringLiteral("len") + place;
        Variables.set(length, bo::ocl::Element::fromValue(int(value.size())));
        conditions << QStringLiteral("(%1.subString(1,%2)=%3)").arg(e.Path, length, var);
        break;
      }
      case 2:
        conditions << QStringLiteral("(%1.regExpMatch(%2))").arg(e.Path, var);
        break;
      case 3:
        conditions << QStringLiteral("(%1<>%2)").arg(e.Path, var);
        break;
      default:
        conditions << QStringLiteral("(%1.sqlLikeCaseInsensitive(%2))").arg(e.Path, var);
        break;
    }
  }
  // Entries of one filter are alternatives. Two of them give
  // "((name=varMaterial1_1)or(name=varMaterial1_2))"; the parentheses around each entry let "or"
  // stand without blanks.
  return QStringLiteral("(") + conditions.join(QStringLiteral("or")) + QStringLiteral(")");
}

// Makes one query per filter and gives them in two forms: joined by intersection in text, and
// singly in parts. An object must therefore satisfy every filter. The "%s" of the pattern marks
// where the filter's select goes. Without usable filters the fallback takes their place, and an
// empty fallback means that nothing was asked.
TRestrictiveList::Query TRestrictiveList::buildQuery(const QString& className, const QString& pattern,
                                                     const QString& fallback) {
  Query q;
  QString accumulated;
  int filterNo = 0;
  PellundAttributes* attributes = pellund_request_attributes(request_);
  for (PellundAttribute* a : named(attributes, className))
    for (PellundAttribute* filter : named(pellund_attribute_attributes(a), QStringLiteral("Filter"))) {
      const QString c = BuildFilterCondition(className, filter, ++filterNo);
      if (c.isEmpty()) continue;
      const QString part = QString(pattern).replace(QLatin1String("%s"), "->select(" + c + ")");
      accumulated = accumulated.isEmpty() ? "(" + part + ")" : accumulated + "\n->intersection(" + part + ")";
      q.parts << part;
    }
  q.text = accumulated.isEmpty() ? fallback : accumulated;
  if (q.parts.isEmpty() && !fallback.isEmpty()) q.parts << fallback;
  return q;
}

void TRestrictiveList::ReadRequest(PellundRequest* request) {
  // Kept for ReadSizeFilters and buildQuery, which read the filters from it, so it has to be set
  // before either is called.
  request_ = request;
  PellundAttributes* attributes = pellund_request_attributes(request);
  // Read without adding: the host's request stays as it was given.
  PellundAttribute* groupBy = pellund_attributes_find(attributes, "GroupBy");
  const QString groupText = groupBy ? valueOf(groupBy) : QString();
  GroupByTypoSize = asciiUpper(groupText) == QLatin1String("TYPOSIZEVALUE");
  // Any text other than the typo-size keyword is taken for a size code. It is put in upper case
  // because writeInstances builds its keys from upper-cased codes.
  GroupBySizeCode = GroupByTypoSize ? QString() : groupText.toUpper();

  Options = roAll;
  if (PellundAttribute* options = pellund_attributes_find(attributes, "Options")) {
    int32_t value = 0;
    // An "Options" value that is no integer is ignored, and everything stays switched on.
    if (pellund_attribute_as_integer(options, &value)) Options = value;
  }
  // Instances are written below their sortament, so asking for them brings the sortaments in.
  if (Options & roInstances) Options |= roSortaments;

  // The strictness comes from the options, so the block is made after they are read and before
  // ReadSizeFilters fills it.
  Block = TConditionBlock((Options & roStrictSizes) != 0);
  ReadSizeFilters();

  // The queries for groups, materials and sortaments all end in materials, which is what allows
  // them to be intersected below. Only the last query, T, yields the sortaments themselves;
  // without filters it takes all of them.
  const Query g =
      buildQuery(QStringLiteral("MaterialGroup"),
                 QStringLiteral("MaterialGroup.allInstances%s.allMembers->filterOnType(Material)"), {});
  const Query m = buildQuery(QStringLiteral("Material"), QStringLiteral("Material.allInstances%s"), {});
  const Query s =
      buildQuery(QStringLiteral("Sortament"), QStringLiteral("Sortament.allInstances%s.material"), {});
  const Query t = buildQuery(QStringLiteral("Sortament"), QStringLiteral("Sortament.allInstances%s"),
                             QStringLiteral("Sortament.allInstances"));
  G = g.text;
  M = m.text;
  S = s.text;
  T = t.text;
  tParts_ = t.parts;

  // The first part of the text orders the result: the groups' when given.
  X = M;
  // The parts are gathered in the same order as the text: groups, materials, sortaments. The two
  // have to stay in step, because Answer tests X to see whether anything was asked while
  // evaluateLists works on the parts.
  xParts_ = g.parts + m.parts;
  if (!G.isEmpty()) X = X.isEmpty() ? G : QStringLiteral("(%1)\n->intersection(%2)").arg(G, X);
  if (!S.isEmpty()) X = X.isEmpty() ? S : QStringLiteral("(%1)\n->intersection(%2)").arg(X, S);
  xParts_ += s.parts;
}

// In the database first; in memory when the text has no SQL form there or
// the database fails. A fault of the text itself (a bad pattern) is not
// tried again: memory would say the same.
std::vector<bo::BusinessObject*> TRestrictiveList::evaluate(const QString& text) {
  // Counts each query once, whichever way it is answered. The difference between Evaluated and
  // InDatabase is the number of queries that were not answered in the database.
  ++Evaluated;
  bo::ocl::Element found;
  try {
    bool inDatabase = false;
    found = bo::evaluateQuery(mapper_, text, &Variables, bo::EvalMode::DatabaseOnly, &inDatabase);
    if (inDatabase) ++InDatabase;
  } catch (const bo::ocl::OclError&) {
    throw;
  } catch (const veltrano::Error&) {
    found = bo::evaluateQuery(mapper_, text, &Variables, bo::EvalMode::Memory);
  }
  if (found.kind == bo::ocl::Element::Kind::Object) return {found.object};
  // The list is a member of a local, which return would copy; hence the explicit move.
  return std::move(found.objects);
}

// The intersection of the parts, each object once, in the first part's order.
std::vector<bo::BusinessObject*> TRestrictiveList::evaluateAll(const QStringList& parts) {
  // No parts means no result here, not everything. The sortaments still get their full list,
  // because T brings its fallback as a part.
  if (parts.isEmpty()) return {};
  std::vector<bo::BusinessObject*> first = evaluate(parts.first());
  std::vector<std::unordered_set<bo::BusinessObject*>> others;
  // The other parts serve only as sets for the membership test, so their order and repetitions are
  // lost. The test goes by pointer and relies on the parts giving the same object for the same
  // record.
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const std::vector<bo::BusinessObject*> found = evaluate(parts[i]);
    others.emplace_back(found.begin(), found.end());
  }
  std::vector<bo::BusinessObject*> out;
  std::unordered_set<bo::BusinessObject*> seen;
  for (bo::BusinessObject* o : first) {
    bool inAll = true;
    for (const auto& set : others) inAll = inAll && set.contains(o);
    // Repetitions in the first part are dropped here; two sortaments with one material, for
    // example, list that material twice. From A, B, B, C and a second part C, B the result is B,
    // C.
    if (inAll && seen.insert(o).second) out.push_back(o);
  }
  return out;
}

namespace {
// Keeps the order and leaves out nulls and objects of another class, so the lists built from it
// can be used without a null test.
template <class T>
std::vector<T*> typed(const std::vector<bo::BusinessObject*>& objects) {
  std::vector<T*> out;
  out.reserve(objects.size());
  for (bo::BusinessObject* o : objects)
    if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
  return out;
}
}  // namespace

void TRestrictiveList::evaluateLists() {
  Materials = typed<TMaterial>(evaluateAll(xParts_));
  // Sortaments were asked for without materials. With a single material there is no doubt where
  // they belong, so the groups are dropped and WriteFlatResult puts them at the top. With several,
  // the materials are switched on to show which sortament belongs to which. This has to be settled
  // before the groups are read.
  if ((Options & roSortaments) && !(Options & roMaterials)) {
    if (Materials.size() == 1)
      Options &= ~roGroups;
    else if (Materials.size() > 1)
      Options |= roMaterials;
  }
  if (Options & roGroups) {
    // The groups above the materials found, on the list already read.
    std::vector<bo::BusinessObject*> list(Materials.begin(), Materials.end());
    // The class is passed along with the list, so the expression has a type to start from even
    // when no material was found. asSet leaves a group shared by several materials in the list
    // once.
    const bo::ocl::Element found = bo::ocl::evaluateOnList(
        mapper_.system(), bo::ocl::Element::fromObjects(std::move(list), &TMaterial::staticClassInfo()),
        u"self.parents->filterOnType(MaterialGroup)->asSet", &Variables);
    Groups = typed<TMaterialGroup>(found.kind == bo::ocl::Element::Kind::Object
                                       ? std::vector<bo::BusinessObject*>{found.object}
                                       : found.objects);
  }
  if (Options & roSortaments) Sortaments = typed<TSortament>(evaluateAll(tParts_));
}

// An instance without a typo-size passes only when there are no size conditions at all. Otherwise
// each of its sizes that has conditions must meet them, and one failure is enough to refuse it.
bool TRestrictiveList::MatchesSizeFilters(TSortamentEx* instance) const {
  if (Block.IsEmpty()) return true;
  TTypoSizeValue* typoSize = instance ? instance->Get_typoSizeValue() : nullptr;
  if (!typoSize) return false;
  int k = 0;
  TDefinedSizeValueList values = typoSize->Get_DefinedSizeValue();
  for (int i = 0; i < values.Count(); ++i) {
    TDefinedSizeValue* value = values.GetItem(i);
    TDefinedSizeDef* def = value ? value->Get_definedSizeDef() : nullptr;
    // Sizes the request does not mention neither help nor hurt.
    if (!def || !Block.HasAttribute(def->Get_Code())) continue;
    if (!Block.Matches(def->Get_Code(), TSizeValue::Of(value))) return false;
    ++k;
  }
  // At least one size with conditions must have been found. With conditions on "d" and "s", an
  // instance that has only a fitting "d" passes; one that has neither is refused.
  return k > 0;
}

// Called with a null parent it starts at the groups without one and then calls itself for each
// group written. A group is reached only through its parent, so the chain above it has to be in
// Groups too. Within a group the materials come before the subgroups.
void TRestrictiveList::WriteMaterialGroupTree(PellundObjects* collection, TMaterialGroup* parent) {
  for (TMaterialGroup* group : Groups) {
    if (group->Get_partOf() != parent) continue;
    PellundObject* result = addResult(collection, classOf(group), group->Get_ObjectID(), group->Get_Name());
    addAttribute(pellund_object_attributes(result), "Location", LocationOf(group));
    ++ResultCount;
    PellundObjects* children = pellund_object_objects(result);
    if (Options & roMaterials)
      for (TMaterial* material : Materials) {
        if (material->Get_partOf() != group) continue;
        int index = -1;
        // WriteMaterialEntry has already taken the material off the count; removing the object
        // itself is left to the caller, which owns the position.
        if (!WriteMaterialEntry(material, children, &index)) pellund_objects_delete(children, index);
      }
    WriteMaterialGroupTree(children, group);
  }
}

// The counts are set in the whole tree before anything is pruned, since PruneEmptyGroups decides
// by the "CanDelete" numbers written here.
void TRestrictiveList::FinishGroupTree(PellundObjects* top) {
  for (int32_t i = 0; i < pellund_objects_count(top); ++i) {
    PellundObject* o = pellund_objects_item(top, i);
    if (classIdOf(o) == kGroupClass) SetCanDeleteCounts(o);
  }
  PruneEmptyGroups(top);
}

// Counts the materials in the whole subtree, not the groups and not what lies below a material. A
// group with two materials and a subgroup with three gets 5, the subgroup 3.
int TRestrictiveList::SetCanDeleteCounts(PellundObject* group) {
  int n = 0;
  PellundObjects* children = pellund_object_objects(group);
  for (int32_t i = 0; i < pellund_objects_count(children); ++i) {
    PellundObject* child = pellund_objects_item(children, i);
    n += classIdOf(child) == kGroupClass ? SetCanDeleteCounts(child) : 1;
  }
  pellund_attribute_set_value(pellund_object_attribute(group, "CanDelete"),
                              QByteArray::number(n).constData());
  return n;
}

void TRestrictiveList::PruneEmptyGroups(PellundObjects* collection) {
  int32_t i = 0;
  while (i < pellund_objects_count(collection)) {
    PellundObject* o = pellund_objects_item(collection, i);
    if (classIdOf(o) != kGroupClass) {
      ++i;
      continue;
    }
    // Subgroups go first. Deleting a group takes its whole subtree with it, while ResultCount
    // falls by one only; empty subgroups have to be removed and counted one by one before that.
    PruneEmptyGroups(pellund_object_objects(o));
    int32_t count = -1;
    PellundAttribute* canDelete = pellund_attributes_find(pellund_object_attributes(o), "CanDelete");
    // A count that cannot be read keeps the group.
    if (canDelete && pellund_attribute_as_integer(canDelete, &count) && count == 0 &&
        pellund_objects_delete(collection, i)) {
      // The next object has moved into position i, so i stays where it is.
      --ResultCount;
      continue;
    }
    ++i;
  }
}

// Without roMaterials only a single material's sortaments are written, at the top. evaluateLists
// has switched the materials on when there were several, so here that case does not lose any.
void TRestrictiveList::WriteFlatResult(PellundObjects* top) {
  if (Options & roMaterials) {
    for (TMaterial* material : Materials) {
      int index = -1;
      if (!WriteMaterialEntry(material, top, &index)) pellund_objects_delete(top, index);
    }
  } else if (Materials.size() == 1 && (Options & roSortaments)) {
    for (TSortament* sortament : Sortaments) WriteSortamentEntry(sortament, Materials.front(), top);
  }
}

// Writes the material with all that hangs below it and answers false when it is to be dropped for
// want of instances. The object is then still in the collection, at the index given back, and the
// caller must delete it.
bool TRestrictiveList::WriteMaterialEntry(TMaterial* material, PellundObjects* collection, int* index) {
  PellundObject* result =
      addResult(collection, classOf(material), material->Get_ObjectID(), material->Get_Name());
  // Taken right after the addition, while the new object is still the last one.
  if (index) *index = pellund_objects_count(collection) - 1;
  InstancesUnderMaterial = 0;
  const int countBefore = ResultCount;
  PellundAttributes* attributes = pellund_object_attributes(result);
  addAttribute(attributes, "Location", LocationOf(material));
  TGOST_Mat* standard = material->Get_gost_Mat();
  addAttribute(attributes, "Gost_Mat.Name", standard ? standard->Get_Name() : QString());
  ++ResultCount;
  if (Options & roSortaments)
    for (TSortament* sortament : Sortaments)
      WriteSortamentEntry(sortament, material, pellund_object_objects(result));
  // InstancesUnderMaterial was zeroed for this material and rises only in WriteSortamentExEntry,
  // so grouping nodes do not keep a material alive. Going back to the earlier count removes the
  // material and its sortaments from the total together.
  if ((Options & roDropEmptyMaterials) && InstancesUnderMaterial == 0) {
    ResultCount = countBefore;
    return false;
  }
  return true;
}

// What one sortament wrote goes again when it fails part way, and the
// counters say what stays, so "Count" and the tree agree.
void TRestrictiveList::WriteSortamentEntry(TSortament* sortament, TMaterial* material,
                                           PellundObjects* collection) {
  const int countBefore = ResultCount, underSortament = InstancesUnderSortament,
            underMaterial = InstancesUnderMaterial;
  // Marks where this sortament's output starts; the clean-up deletes from the end until the
  // collection has this size again.
  const int32_t objectsBefore = pellund_objects_count(collection);
  try {
    writeSortament(sortament, material, collection);
    return;
  } catch (const veltrano::Error& e) {
    qCWarning(lcList).noquote() << "sortament" << sortament->Get_ObjectID() << "left out:" << e.message();
  } catch (const std::exception& e) {
    qCWarning(lcList).noquote() << "sortament" << sortament->Get_ObjectID() << "left out:" << e.what();
  }
  while (pellund_objects_count(collection) > objectsBefore)
    pellund_objects_delete(collection, pellund_objects_count(collection) - 1);
  ResultCount = countBefore;
  InstancesUnderSortament = underSortament;
  InstancesUnderMaterial = underMaterial;
  // The failure stays with this sortament, and the caller goes on with the next one.
  ++FailedSortaments;
}

void TRestrictiveList::writeSortament(TSortament* sortament, TMaterial* material,
                                      PellundObjects* collection) {
  // Each material is tried against the complete list of sortaments, as the list itself does not
  // say which belong together. Without a link between the two nothing is written.
  TSortamentMaterial* link = SortamentMaterialOf(material, sortament);
  if (!link) return;
  // Without bit 8 no instance is written, so bit 32 drops every sortament.
  std::vector<TSortamentEx*> instances;
  // Read before the sortament is added, so that a sortament without instances can be left out
  // without having written anything.
  if (Options & roInstances) instances = fetchInstances(link);
  if ((Options & roDropEmptySortaments) && instances.empty()) return;
  PellundObject* result =
      addResult(collection, classOf(sortament), sortament->Get_ObjectID(), sortament->Get_Name());
  const int32_t index = pellund_objects_count(collection) - 1;
  const int countBefore = ResultCount;
  InstancesUnderSortament = 0;
  addAttribute(pellund_object_attributes(result), "Location", LocationOf(sortament, material));
  ++ResultCount;
  if (Options & roInstances) writeInstances(instances, result);
  // The second test is needed because instances may exist and all be refused by the size filters.
  // countBefore was taken before the sortament was counted, so it goes from the total as well.
  if ((Options & roDropEmptySortaments) && InstancesUnderSortament == 0) {
    pellund_objects_delete(collection, index);
    ResultCount = countBefore;
  }
}

// The link's instances with their typo-sizes, in one batch before anything
// is written.
std::vector<TSortamentEx*> TRestrictiveList::fetchInstances(TSortamentMaterial* link) {
  const qint64 statementsBefore = mapper_.readStatements();
  TSortamentExList list = link->Get_sortamentEx();
  std::vector<TSortamentEx*> instances;
  std::vector<bo::BusinessObject*> owners;
  for (int i = 0; i < list.Count(); ++i)
    if (TSortamentEx* ex = list.GetItem(i)) {
      instances.push_back(ex);
      owners.push_back(ex);
    }
  if (!owners.empty())
    mapper_.fetchLink(owners, *TSortamentEx::staticClassInfo().members[TSortamentEx::ktypoSizeValue]);
  // The mapper's counter only runs on, so the cost of this fetch is the difference. It goes into a
  // total and a maximum, from which the reading cost per sortament can be judged.
  const int statements = int(mapper_.readStatements() - statementsBefore);
  ++InstanceFetches;
  InstanceStatements += statements;
  MostStatementsInAFetch = std::max(MostStatementsInAFetch, statements);
  return instances;
}

void TRestrictiveList::writeInstances(const std::vector<TSortamentEx*>& instances,
                                      PellundObject* sortamentResult) {
  PellundObjects* children = pellund_object_objects(sortamentResult);

  // Writes one grouping node with its instances. The members are tested first, so that no node is
  // created for a group the size filters empty completely. A node has no object identifier; it
  // adds to ResultCount but not to the instance counters.
  auto writeNode = [&](const QString& classId, const QString& name,
                       const std::vector<TSortamentEx*>& members) {
    bool any = false;
    for (TSortamentEx* ex : members) any = any || MatchesSizeFilters(ex);
    if (!any) return;
    PellundObject* node = addResult(children, classId, QString(), name);
    ++ResultCount;
    for (TSortamentEx* ex : members) WriteSortamentExEntry(ex, pellund_object_objects(node));
  };

  if (GroupByTypoSize) {
    Buckets buckets;
    for (TSortamentEx* ex : instances) {
      TTypoSizeValue* typoSize = ex->Get_typoSizeValue();
      const QString value = typoSize ? typoSize->Get_ItemValue() : QString();
      // try_emplace leaves an existing bucket as it is, so the first spelling met names the node:
      // "10X20" followed by "10x20" gives one node "10X20" with both instances. Instances without
      // a typo-size gather under the empty text.
      buckets.try_emplace(value, Bucket{value, {}}).first->second.instances.push_back(ex);
    }
    // The map is ordered as text, not by number, so "10" comes before "9".
    for (const auto& [key, bucket] : buckets)
      writeNode(QStringLiteral("TypoSizeValue"), bucket.text, bucket.instances);
  } else if (!GroupBySizeCode.isEmpty()) {
    auto keyOf = [](TDefinedSizeValue* value) -> QString {
      TDefinedSizeDef* def = value ? value->Get_definedSizeDef() : nullptr;
      // A value without a definition has the empty key. That never starts with the prefix, so it
      // gets no bucket and finds none below.
      if (!def) return {};
      return def->Get_Code().toUpper() + u'%' + FormatSizeValue(value);
    };
    auto valuesOf = [](TSortamentEx* ex) {
      TTypoSizeValue* typoSize = ex->Get_typoSizeValue();
      return typoSize ? typoSize->Get_DefinedSizeValue() : TDefinedSizeValueList();
    };
    // The "%" closes the code: grouping by "D" must not pick up a size "DN", whose key starts with
    // "DN%".
    const QString prefix = GroupBySizeCode + u'%';
    Buckets buckets;
    // The first pass creates buckets only for values of the chosen code, and the second places the
    // instances. An instance with two different values of that code appears under both nodes.
    for (TSortamentEx* ex : instances) {
      TDefinedSizeValueList values = valuesOf(ex);
      for (int i = 0; i < values.Count(); ++i)
        if (const QString key = keyOf(values.GetItem(i)); key.startsWith(prefix))
          buckets.try_emplace(key, Bucket{key, {}});
    }
    std::vector<TSortamentEx*> ungrouped;
    for (TSortamentEx* ex : instances) {
      bool placed = false;
      TDefinedSizeValueList values = valuesOf(ex);
      for (int i = 0; i < values.Count(); ++i)
        if (auto it = buckets.find(keyOf(values.GetItem(i))); it != buckets.end()) {
          it->second.instances.push_back(ex);
          placed = true;
        }
      if (!placed) ungrouped.push_back(ex);
    }
    for (const auto& [key, bucket] : buckets) {
      // The key is "CODE%text"; the node shows what follows the first "%". A text of "12" for code
      // "D" is kept as "D%12" and written as "12".
      const QString name = bucket.text.mid(bucket.text.indexOf(u'%') + 1).left(kNodeNameLength);
      writeNode(QStringLiteral("DefinedSizeValue"), name, bucket.instances);
    }
    // Instances without a value of the chosen code follow the nodes directly under the sortament,
    // so grouping does not lose them.
    for (TSortamentEx* ex : ungrouped) WriteSortamentExEntry(ex, children);
  } else {
    for (TSortamentEx* ex : instances) WriteSortamentExEntry(ex, children);
  }
}

void TRestrictiveList::WriteSortamentExEntry(TSortamentEx* instance, PellundObjects* collection) {
  // Tested here again, since the ungrouped paths come without a test and a node may hold members
  // that do not fit next to one that does.
  if (!MatchesSizeFilters(instance)) return;
  // The display name is a derived member: reading it runs Derive_DisplayName and with it the
  // designation service when one is set.
  PellundObject* result =
      addResult(collection, classOf(instance), instance->Get_ObjectID(), instance->Get_DisplayName());
  PellundAttributes* attributes = pellund_object_attributes(result);
  TSortamentMaterial* link = instance->Get_sortamentMaterial();
  TMaterial* material = link ? link->Get_material() : nullptr;
  TSortament* sortament = link ? link->Get_sortament() : nullptr;
  // The path leads from material and sortament to the instance, with "^" before the last step. A
  // missing link leaves its identifier blank but keeps the form. All three go in through one arg
  // call, so no identifier is searched for place marks.
  addAttribute(attributes, "Location",
               QStringLiteral("0;Material:%1;Sortament:%2^SortamentEx:%3")
                   .arg(material ? material->Get_ObjectID() : QString(),
                        sortament ? sortament->Get_ObjectID() : QString(), instance->Get_ObjectID()));
  TTypoSizeValue* typoSize = instance->Get_typoSizeValue();
  addAttribute(attributes, "TypoSizeValue.ItemValue", typoSize ? typoSize->Get_ItemValue() : QString());
  addAttribute(attributes, "TypoSizeValue.ItemKey", typoSize ? typoSize->Get_ItemKey() : QString());
  if ((Options & roSizeValues) && typoSize) {
    TDefinedSizeValueList values = typoSize->Get_DefinedSizeValue();
    // An attribute with an empty value that serves as a holder: the sizes become its own
    // attributes, each named by its code.
    PellundAttributes* sizes = pellund_attribute_attributes(addAttribute(attributes, "DefinedSizeValue", {}));
    for (int i = 0; i < values.Count(); ++i) {
      TDefinedSizeValue* value = values.GetItem(i);
      TDefinedSizeDef* def = value ? value->Get_definedSizeDef() : nullptr;
      if (!def) continue;
      addAttribute(sizes, utf8(def->Get_Code()).constData(), FormatSizeValue(value));
    }
  }
  // The total goes into "Count"; the other two tell writeSortament and WriteMaterialEntry whether
  // anything was written below them.
  ++ResultCount;
  ++InstancesUnderSortament;
  ++InstancesUnderMaterial;
}

void TRestrictiveList::WriteResult(PellundResponse* response) {
  QElapsedTimer timer;
  timer.start();
  PellundObjects* top = pellund_response_objects(response);
  ResultCount = 0;
  InstancesUnderSortament = 0;
  InstancesUnderMaterial = 0;
  // Counting and pruning belong to the tree form only; the flat form has no groups to prune.
  if (Options & roGroups) {
    WriteMaterialGroupTree(top, nullptr);
    FinishGroupTree(top);
  } else {
    WriteFlatResult(top);
  }
  WritingNs = timer.nsecsElapsed();
}

// Runs the whole request: an answer of zero is prepared, ReadRequest parses and builds the
// queries, evaluateLists reads the objects and WriteResult writes them. A failure at any of these
// steps ends in FailRestrictiveList, which replaces what has been written so far.
void TRestrictiveList::Answer(PellundRequest* request, PellundResponse* response) {
  try {
    check(pellund_response_set_error(response, 0, ""));
    PellundAttributes* answer = pellund_response_attributes(response);
    check(pellund_attributes_add(answer, "Count", "0") != nullptr);
    // Everything is parsed before anything is read.
    ReadRequest(request);
    // Size conditions alone do not select materials: without a group, material or sortament filter
    // the answer stays at the "Count" of 0 written above, with no error.
    if (X.isEmpty()) return;
    {
      // The writing stays inside the read action, because it still reads from the catalogue:
      // links, instances and typo-sizes are fetched while the tree is built.
      bo::PersistenceMapper::ReadAction reading(mapper_);
      evaluateLists();
      WriteResult(response);
    }
    // The answer ends with one "Count", the number written.
    check(pellund_attributes_response_count_reset(answer, 0));
    check(pellund_attributes_add(answer, "Count", QByteArray::number(ResultCount).constData()) != nullptr);
  } catch (const ExceptionRL& e) {
    // Faults of the request keep their own code from 1 to 5, so the host can tell them from a
    // failure of the catalogue, which is reported as -1 by the handlers below.
    FailRestrictiveList(response, e.Code, e.message());
  } catch (const veltrano::Error& e) {
    FailRestrictiveList(response, -1, RestrictiveListMessage(-1, e.message()));
  } catch (const std::exception& e) {
    FailRestrictiveList(response, -1, RestrictiveListMessage(-1, QString::fromUtf8(e.what())));
  } catch (...) {
    FailRestrictiveList(response, -1,
                        RestrictiveListMessage(-1, QStringLiteral("внутренняя ошибка модуля запросов")));
  }
}

void FailRestrictiveList(PellundResponse* response, int code, const QString& text) {
  // What was written before the failure would be a partial answer.
  pellund_objects_clear(pellund_response_objects(response));
  PellundAttributes* answer = pellund_response_attributes(response);
  // The results of these calls are not passed to check: this function runs inside the handlers of
  // Answer, and an exception thrown here would escape to the caller.
  pellund_attributes_response_count_reset(answer, 0);
  pellund_attributes_add(answer, "Count", "0");
  pellund_response_set_error(response, code, text.toUtf8().constData());
}

void AnswerRestrictiveList(PellundRequest* request, PellundResponse* response,
                           bo::PersistenceMapper& mapper) {
  // The object lives for one request, so options, variables, lists and counters start afresh each
  // time.
  TRestrictiveList(mapper).Answer(request, response);
}

}  // namespace brellin
