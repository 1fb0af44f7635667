// "RestrictiveList": the request read, its text conditions as OCL queries
// evaluated in the database first, its size conditions tested in memory.
#include "request_plugin/RestrictiveList.h"

#include <cmath>
#include <unordered_set>

#include "platform/objsys/persist/OclQuery.h"

namespace brellin {

namespace {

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

QString asciiUpper(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
  return out;
}

void check(bool ok) {
  if (!ok) throw veltrano::Error(QStringLiteral("Не удалось записать ответ"));
}

const QStringList kGroupPaths = {"name",        "objectid",        "description",
                                 "partof.name", "partof.objectid", "partof.description"};

}  // namespace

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

TSizeValue TSizeValue::Of(TPropValueNumeric* value) {
  return {value->Get_FormatType(), value->Get_BU_Origin(), value->Get_BU_Min(), value->Get_BU_Max()};
}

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

bool TConditionListOR::AnyMatches(const TSizeValue& value, bool strict) const {
  for (const TCondition& c : Conditions)
    if (c.Matches(value, strict)) return true;
  return false;
}

TConditionListOR& TConditionListAND::GroupList(int index) { return Groups[QString::number(index)]; }

bool TConditionListAND::AllMatch(const TSizeValue& value, bool strict) const {
  for (const TConditionListOR& group : Groups)
    if (!group.AnyMatches(value, strict)) return false;
  return true;
}

TConditionListAND& TConditionBlock::AttributeList(const QString& code) { return codes_[code.toLower()]; }

TConditionListOR& TConditionBlock::GroupOf(const QString& code, int index) {
  return AttributeList(code).GroupList(index);
}

bool TConditionBlock::HasAttribute(const QString& code) const { return codes_.contains(code.toLower()); }

bool TConditionBlock::Matches(const QString& code, const TSizeValue& value) const {
  const auto it = codes_.constFind(code.toLower());
  return it == codes_.constEnd() || it->AllMatch(value, strict_);
}

TCondition TRestrictiveList::ParseSizeCondition(const QString& name, const QString& value) {
  const qsizetype slash = name.indexOf(u'/');
  if (slash < 0) throw ExceptionRL(2, name);
  TCondition c;
  c.Attribute = name.left(slash).toLower();
  const QString op = name.mid(slash + 1);
  bool ok = false;
  c.Operator = op.toInt(&ok);
  if (!ok || c.Operator < 0 || c.Operator > 5) throw ExceptionRL(3, op);
  // One rule for every process: the C number format, "." only.
  c.Value = value.toDouble(&ok);
  if (!ok || !std::isfinite(c.Value)) throw ExceptionRL(4, value);
  return c;
}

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
  if (!ok || e.Kind < -1 || e.Kind > 3) throw ExceptionRL(3, kind);
  return e;
}

void TRestrictiveList::ReadSizeFilters() {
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
  if (entries.empty()) return {};
  QStringList conditions;
  int entryNo = 0;
  for (PellundAttribute* entry : entries) {
    ++entryNo;
    const TFilterEntry e = ParseFilterEntry(className, nameOf(entry));
    const QString value = valueOf(entry);
    const QString place = QStringLiteral("%1%2_%3").arg(className).arg(filterNo).arg(entryNo);
    const QString var = QStringLiteral("var") + place;
    Variables.set(var, bo::ocl::Element::fromValue(value));
    switch (e.Kind) {
      case 0:
        conditions << QStringLiteral("(%1=%2)").arg(e.Path, var);
        break;
      case 1: {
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
  return QStringLiteral("(") + conditions.join(QStringLiteral("or")) + QStringLiteral(")");
}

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

QString TRestrictiveList::BuildClassQuery(const QString& className, const QString& pattern,
                                          const QString& fallback) {
  return buildQuery(className, pattern, fallback).text;
}

void TRestrictiveList::ReadRequest(PellundRequest* request) {
  request_ = request;
  PellundAttributes* attributes = pellund_request_attributes(request);
  // Read without adding: the host's request stays as it was given.
  PellundAttribute* groupBy = pellund_attributes_find(attributes, "GroupBy");
  const QString groupText = groupBy ? valueOf(groupBy) : QString();
  GroupByTypoSize = asciiUpper(groupText) == QLatin1String("TYPOSIZEVALUE");
  GroupBySizeCode = GroupByTypoSize ? QString() : groupText.toUpper();

  Options = roAll;
  if (PellundAttribute* options = pellund_attributes_find(attributes, "Options")) {
    int32_t value = 0;
    if (pellund_attribute_as_integer(options, &value)) Options = value;
  }
  if (Options & roInstances) Options |= roSortaments;

  Block = TConditionBlock((Options & roStrictSizes) != 0);
  ReadSizeFilters();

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
  xParts_ = g.parts + m.parts;
  if (!G.isEmpty()) X = X.isEmpty() ? G : QStringLiteral("(%1)\n->intersection(%2)").arg(G, X);
  if (!S.isEmpty()) X = X.isEmpty() ? S : QStringLiteral("(%1)\n->intersection(%2)").arg(X, S);
  xParts_ += s.parts;
}

// In the database first; in memory when the text has no SQL form there or
// the database fails. A fault of the text itself (a bad pattern) is not
// tried again: memory would say the same.
std::vector<bo::BusinessObject*> TRestrictiveList::evaluate(const QString& text) {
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
  return std::move(found.objects);
}

// The intersection of the parts, each object once, in the first part's order.
std::vector<bo::BusinessObject*> TRestrictiveList::evaluateAll(const QStringList& parts) {
  if (parts.isEmpty()) return {};
  std::vector<bo::BusinessObject*> first = evaluate(parts.first());
  std::vector<std::unordered_set<bo::BusinessObject*>> others;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const std::vector<bo::BusinessObject*> found = evaluate(parts[i]);
    others.emplace_back(found.begin(), found.end());
  }
  std::vector<bo::BusinessObject*> out;
  std::unordered_set<bo::BusinessObject*> seen;
  for (bo::BusinessObject* o : first) {
    bool inAll = true;
    for (const auto& set : others) inAll = inAll && set.contains(o);
    if (inAll && seen.insert(o).second) out.push_back(o);
  }
  return out;
}

namespace {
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
  if ((Options & roSortaments) && !(Options & roMaterials)) {
    if (Materials.size() == 1)
      Options &= ~roGroups;
    else if (Materials.size() > 1)
      Options |= roMaterials;
  }
  if (Options & roGroups) {
    // The groups above the materials found, on the list already read.
    std::vector<bo::BusinessObject*> list(Materials.begin(), Materials.end());
    const bo::ocl::Element found = bo::ocl::evaluateOnList(
        mapper_.system(), bo::ocl::Element::fromObjects(std::move(list), &TMaterial::staticClassInfo()),
        u"self.parents->filterOnType(MaterialGroup)->asSet", &Variables);
    Groups = typed<TMaterialGroup>(found.kind == bo::ocl::Element::Kind::Object
                                       ? std::vector<bo::BusinessObject*>{found.object}
                                       : found.objects);
  }
  if (Options & roSortaments) Sortaments = typed<TSortament>(evaluateAll(tParts_));
}

bool TRestrictiveList::MatchesSizeFilters(TSortamentEx* instance) const {
  if (Block.IsEmpty()) return true;
  TTypoSizeValue* typoSize = instance ? instance->Get_typoSizeValue() : nullptr;
  if (!typoSize) return false;
  int k = 0;
  TDefinedSizeValueList values = typoSize->Get_DefinedSizeValue();
  for (int i = 0; i < values.Count(); ++i) {
    TDefinedSizeValue* value = values.GetItem(i);
    TDefinedSizeDef* def = value ? value->Get_definedSizeDef() : nullptr;
    if (!def || !Block.HasAttribute(def->Get_Code())) continue;
    if (!Block.Matches(def->Get_Code(), TSizeValue::Of(value))) return false;
    ++k;
  }
  return k > 0;
}

void TRestrictiveList::Answer(PellundRequest* request, PellundResponse* response) {
  try {
    check(pellund_response_set_error(response, 0, ""));
    PellundAttributes* answer = pellund_response_attributes(response);
    check(pellund_attributes_add(answer, "Count", "0") != nullptr);
    // Everything is parsed before anything is read.
    ReadRequest(request);
    if (X.isEmpty()) return;
    {
      bo::PersistenceMapper::ReadAction reading(mapper_);
      evaluateLists();
    }
    ResultCount = 0;
    InstancesUnderSortament = 0;
    InstancesUnderMaterial = 0;
    // The answer ends with one "Count", the number written.
    check(pellund_attributes_response_count_reset(answer, 0));
    check(pellund_attributes_add(answer, "Count", QByteArray::number(ResultCount).constData()) != nullptr);
  } catch (const ExceptionRL& e) {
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
  pellund_attributes_response_count_reset(answer, 0);
  pellund_attributes_add(answer, "Count", "0");
  pellund_response_set_error(response, code, text.toUtf8().constData());
}

void AnswerRestrictiveList(PellundRequest* request, PellundResponse* response,
                           bo::PersistenceMapper& mapper) {
  TRestrictiveList(mapper).Answer(request, response);
}

}  // namespace brellin
