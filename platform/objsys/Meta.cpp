/*
 * Turns a JSON model description into a linked set of class, member and association records and
 * answers lookups on them. The loader first collects raw copies of the JSON entries, then creates
 * classes superclass first, reads associations against them, gives the classes their members,
 * joins opposite ends and finally works out start values and memory layout. The order is binding,
 * since later phases follow pointers and indices that earlier ones set. Names are looked up by
 * their lower-case form, so they are unique and found regardless of case. A fault in the
 * description raises ModelError, and the partly built model is then destroyed with the loader.
 */
#include "platform/objsys/Meta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cstring>

namespace bo {

// Walks up the superclass chain, so a class counts as a subclass of itself. Records are compared
// by address, so classes of two separately loaded models are unrelated even when their names
// agree.
bool ClassInfo::isA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->super)
    if (c == &other) return true;
  return false;
}

// Finds inherited members too, because makeMembers copies the superclass's name table before
// adding to it. The key must be lowered in the same way as in addMember; an unknown name gives
// null.
const MemberInfo* ClassInfo::findMember(QStringView name) const {
  return byName_.value(name.toString().toLower(), nullptr);
}

ModelInfo::~ModelInfo() = default;

// The counter is shared by all models in the process and is incremented before it is returned, so
// the first serial is 1 and not 0.
quint64 ModelInfo::nextSerial() {
  static quint64 next = 0;
  return ++next;
}

const ClassInfo* ModelInfo::findClass(QStringView name) const {
  return classByName_.value(name.toString().toLower(), nullptr);
}

namespace {

// Being declared noreturn lets functions such as storageOf end in a call to it without a return
// value.
[[noreturn]] void fail(const QString& text) { throw ModelError(text); }

// Refuses keys outside the list, so a misspelled optional key is reported instead of silently
// falling back to its default. The comparison is exact, including case.
void checkKeys(const QJsonObject& o, std::initializer_list<const char*> allowed, const QString& where) {
  for (auto it = o.begin(); it != o.end(); ++it) {
    bool known = false;
    for (const char* a : allowed)
      if (it.key() == QLatin1String(a)) known = true;
    if (!known) fail(QStringLiteral("%1: unknown key \"%2\"").arg(where, it.key()));
  }
}

// An absent optional key and an empty text both come back as an empty string, so callers test
// isEmpty() for "not given". With required set only absence fails; an empty text passes.
QString str(const QJsonObject& o, const char* key, const QString& where, bool required = false) {
  QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined()) {
    if (required) fail(QStringLiteral("%1: \"%2\" missing").arg(where, QLatin1String(key)));
    return {};
  }
  if (!v.isString()) fail(QStringLiteral("%1: \"%2\" must be a string").arg(where, QLatin1String(key)));
  return v.toString();
}

// Only real JSON booleans are accepted: the text "true" fails here, although convertInitial
// accepts it as a start value.
bool flag(const QJsonObject& o, const char* key, const QString& where, bool def = false) {
  QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined()) return def;
  if (!v.isBool()) fail(QStringLiteral("%1: \"%2\" must be true or false").arg(where, QLatin1String(key)));
  return v.toBool();
}

QStringList strings(const QJsonObject& o, const char* key, const QString& where) {
  QStringList out;
  QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined()) return out;
  if (!v.isArray()) fail(QStringLiteral("%1: \"%2\" must be a list").arg(where, QLatin1String(key)));
  for (const QJsonValue& e : v.toArray()) {
    if (!e.isString()) fail(QStringLiteral("%1: \"%2\" must list texts").arg(where, QLatin1String(key)));
    out << e.toString();
  }
  return out;
}

// No storage given means Stored. The names are matched exactly, including case.
Storage storageOf(const QString& s, const QString& where) {
  if (s.isEmpty() || s == QLatin1String("stored")) return Storage::Stored;
  if (s == QLatin1String("transient")) return Storage::Transient;
  if (s == QLatin1String("derivedOcl")) return Storage::DerivedOcl;
  if (s == QLatin1String("derivedCode")) return Storage::DerivedCode;
  if (s == QLatin1String("external")) return Storage::External;
  fail(QStringLiteral("%1: unknown storage \"%2\"").arg(where, s));
}

// Fits a JSON start value to the member's type. Numbers may also be written as texts: "42" becomes
// the integer 42, while "4x" or a text beyond the int range clears ok and fails.
QVariant convertInitial(const QJsonValue& v, ValueType t, const QString& where) {
  QVariant in = v.toVariant();
  QVariant out = in;
  bool ok = true;
  switch (t) {
    case ValueType::String:
      out = in.toString();
      break;
    case ValueType::Integer:
      out = v.isString() ? QVariant(v.toString().toInt(&ok)) : QVariant(in.toInt(&ok));
      break;
    case ValueType::Boolean:
      // For a JSON value that is not a string, toString() gives an empty text. A number such as 1
      // therefore matches neither word and is refused.
      if (v.isBool())
        out = v.toBool();
      else if (v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        out = true;
      else if (v.toString().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        out = false;
      else
        ok = false;
      break;
    case ValueType::Float:
      out = v.isString() ? QVariant(v.toString().toDouble(&ok)) : QVariant(in.toDouble(&ok));
      break;
    case ValueType::Blob:
      out = in.toString().toUtf8();
      break;
    case ValueType::Object:
      ok = false;
      break;
  }
  if (!ok) fail(QStringLiteral("%1: initial value does not fit the type").arg(where));
  return out;
}

// One association end as read from the description. The member is set in addRoles and stays null
// for a non-navigable end of a derived association.
struct RawEnd {
  QJsonObject json;
  QString cls, role, target, mult, linkRole, ocl, column;
  bool navigable = true, composite = false, embedded = true, settable = false, fetch = false;
  QString deleteAction;
  MemberInfo* member = nullptr;
};

// The link end arrays keep the order of "linkEnds", which may differ from that of the ends;
// addLinkEnds matches the two by role.
struct RawAssoc {
  QString name;
  Storage storage = Storage::Stored;
  QString linkClass;
  QString linkEndRoles[2], linkEndTargets[2];
  RawEnd ends[2];
  AssociationInfo* info = nullptr;
};

}  // namespace

namespace {

// The info pointer is null until makeClasses has created the record, which the model owns.
struct RawClass {
  QJsonObject json;
  QString name, super;
  ClassInfo* info = nullptr;
};

}  // namespace

// Reads a model description in phases; each phase checks what it reads and
// fails with ModelError naming the place.
class ModelLoader {
 public:
  static std::unique_ptr<ModelInfo> load(const QByteArray& json);

 private:
  void readHeader(const QJsonObject& top);
  void readClasses(const QJsonArray& classes);
  void orderClasses();
  void makeClasses();
  void readAssociations(const QJsonArray& associations);
  void makeMembers();
  void addAttributes(ClassInfo* c, const QJsonObject& json, const QString& w);
  void addRoles(ClassInfo* c);
  void addLinkEnds(ClassInfo* c);
  void linkOtherEnds();
  void finishClasses();
  static void layOut(ClassInfo& c);

  ClassInfo* classNamed(const QString& name, const QString& where);
  MemberInfo* newMember(ClassInfo* owner, const QString& name);
  void addMember(ClassInfo* c, MemberInfo* mi);

  // Owned here while loading; load() moves it out once every phase has succeeded.
  std::unique_ptr<ModelInfo> m{new ModelInfo};
  QString where0, rootName;
  std::vector<RawClass> raw;
  // Lower-case class name to index in raw.
  QHash<QString, int> rawByName;
  std::vector<int> order;  // indices into raw, root first, then level by level
  // Kept in the order of the description, which decides the order, and so the index, of the role
  // members in each class.
  std::vector<RawAssoc> assocs;
};

std::unique_ptr<ModelInfo> ModelInfo::fromJson(const QByteArray& json) { return ModelLoader::load(json); }

std::unique_ptr<ModelInfo> ModelLoader::load(const QByteArray& json) {
  QJsonParseError err;
  QJsonDocument doc = QJsonDocument::fromJson(json, &err);
  // A parse error leaves the document null, and the parser's message and offset go into the error.
  if (doc.isNull())
    fail(QStringLiteral("model description: %1 at offset %2").arg(err.errorString()).arg(err.offset));
  if (!doc.isObject()) fail(QStringLiteral("model description: not a JSON object"));
  const QJsonObject top = doc.object();
  checkKeys(top, {"model", "root", "checksum", "unit", "defaultStringLength", "classes", "associations"},
            "model");

  ModelLoader l;
  l.readHeader(top);
  l.readClasses(top.value(QLatin1String("classes")).toArray());
  l.orderClasses();
  l.makeClasses();
  l.readAssociations(top.value(QLatin1String("associations")).toArray());
  l.makeMembers();
  l.linkOtherEnds();
  l.finishClasses();
  // The explicit move is needed because l.m is a member of a local object, which a plain return
  // would try to copy.
  return std::move(l.m);
}

void ModelLoader::readHeader(const QJsonObject& top) {
  m->name_ = str(top, "model", "model", true);
  // Set right after the name is known, so later messages about the model as a whole can say which
  // one they mean.
  where0 = QStringLiteral("model %1").arg(m->name_);
  rootName = str(top, "root", where0, true);
  m->unit_ = str(top, "unit", where0, true);
  m->checksum_ = str(top, "checksum", where0);
  if (top.contains(QLatin1String("defaultStringLength"))) {
    if (!top.value(QLatin1String("defaultStringLength")).isDouble())
      fail(where0 + QStringLiteral(": \"defaultStringLength\" must be a number"));
    m->defaultStringLength_ = top.value(QLatin1String("defaultStringLength")).toInt();
  }
}

// Classes: read and check names.
void ModelLoader::readClasses(const QJsonArray& classes) {
  for (const QJsonValue& v : classes) {
    if (!v.isObject()) fail(where0 + QStringLiteral(": a class must be an object"));
    QJsonObject o = v.toObject();
    RawClass rc;
    rc.json = o;
    rc.name = str(o, "name", where0 + QStringLiteral(": class"), true);
    const QString w = QStringLiteral("class %1").arg(rc.name);
    checkKeys(o,
              {"name", "super", "abstract", "transient", "package", "table", "typeNumber", "attributes",
               "operations", "hooks", "overrides", "reverseOverrides", "guid"},
              w);
    rc.super = str(o, "super", w);
    // Compared in lower case, so "Person" and "PERSON" clash. This keeps the name tables built
    // from these names unambiguous.
    if (rawByName.contains(rc.name.toLower()))
      fail(QStringLiteral("class name %1 is used twice").arg(rc.name));
    // The size before push_back is the index the class is about to get.
    rawByName.insert(rc.name.toLower(), int(raw.size()));
    raw.push_back(rc);
  }
  // Also catches a missing or empty "classes" list, which reads as an empty array.
  if (!rawByName.contains(rootName.toLower()))
    fail(QStringLiteral("root class %1 is not defined").arg(rootName));
}

// Order by inheritance: the root, then level by level, subclasses by name.
void ModelLoader::orderClasses() {
  // Direct subclasses of each class, both sides given as indices into raw.
  std::vector<std::vector<int>> children(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    RawClass& rc = raw[i];
    if (rc.name.compare(rootName, Qt::CaseInsensitive) == 0) {
      if (!rc.super.isEmpty()) fail(QStringLiteral("root class %1 must not have a superclass").arg(rc.name));
      continue;
    }
    // The default is written back into raw, since makeClasses reads the superclass from there.
    // After this loop only the root has an empty one.
    if (rc.super.isEmpty()) rc.super = rootName;
    auto it = rawByName.find(rc.super.toLower());
    if (it == rawByName.end()) fail(QStringLiteral("class %1: unknown superclass %2").arg(rc.name, rc.super));
    children[*it].push_back(int(i));
  }
  // Class names differ by more than case, so sorting siblings by name gives a result that does not
  // depend on their sequence in the description.
  auto ciLess = [&](int a, int b) { return raw[a].name.compare(raw[b].name, Qt::CaseInsensitive) < 0; };
  order = {rawByName.value(rootName.toLower())};
  // The list grows while it is walked, which makes this a breadth-first pass. With root R,
  // subclasses B and A, and C below B, it goes R, then R A B, then R A B C. An index is used
  // because the insertion may move the vector's storage.
  for (size_t k = 0; k < order.size(); ++k) {
    std::vector<int> ch = children[order[k]];
    std::sort(ch.begin(), ch.end(), ciLess);
    order.insert(order.end(), ch.begin(), ch.end());
  }
  // Unknown superclasses have already failed, so a class left out sits on or below a cycle. If A
  // names B and B names A, neither hangs below the root and the order comes out two short.
  if (order.size() != raw.size()) {
    for (size_t i = 0; i < raw.size(); ++i)
      if (std::find(order.begin(), order.end(), int(i)) == order.end())
        fail(QStringLiteral("class %1: its superclass chain does not reach the root (cycle)")
                 .arg(raw[i].name));
  }
}

void ModelLoader::makeClasses() {
  QHash<int, int> typeNumbers;
  // Going by order means a superclass has its record before its subclasses look it up through raw.
  for (int ri : order) {
    RawClass& rc = raw[ri];
    const QString w = QStringLiteral("class %1").arg(rc.name);
    auto ci = std::make_unique<ClassInfo>();
    ci->name = rc.name;
    ci->typeName = QLatin1Char('T') + rc.name;
    // Equals the position in classes_, because the record is appended at the end of this same
    // pass.
    ci->index = int(m->classes_.size());
    ci->model = m.get();
    ci->abstract = flag(rc.json, "abstract", w);
    ci->transient = flag(rc.json, "transient", w);
    ci->package = str(rc.json, "package", w);
    ci->table = str(rc.json, "table", w);
    // Only concrete, non-transient classes get a default table name. For the others it stays empty
    // unless the description gives one.
    if (ci->table.isEmpty() && !ci->abstract && !ci->transient) ci->table = rc.name.toUpper();
    if (rc.json.contains(QLatin1String("typeNumber"))) {
      // The fallback of -1 sends a value that is not a number into the same error as a negative
      // one.
      ci->typeNumber = rc.json.value(QLatin1String("typeNumber")).toInt(-1);
      if (ci->typeNumber < 0) fail(w + QStringLiteral(": \"typeNumber\" must be a number"));
      if (typeNumbers.contains(ci->typeNumber))
        fail(QStringLiteral("type number %1 is given twice").arg(ci->typeNumber));
      typeNumbers.insert(ci->typeNumber, ri);
    }
    ci->operations = strings(rc.json, "operations", w);
    ci->hooks = strings(rc.json, "hooks", w);
    for (const QString& h : ci->hooks)
      if (h != QLatin1String("CompleteCreate") && h != QLatin1String("PrepareDelete") &&
          h != QLatin1String("CompleteUpdate"))
        fail(w + QStringLiteral(": unknown hook %1").arg(h));
    ci->overrides = strings(rc.json, "overrides", w);
    ci->reverseOverrides = strings(rc.json, "reverseOverrides", w);
    ci->guid = str(rc.json, "guid", w);
    if (!rc.super.isEmpty()) {
      ClassInfo* sup = raw[rawByName.value(rc.super.toLower())].info;
      ci->super = sup;
      // Subclasses are appended in the sorted order made by orderClasses, so this list is ordered
      // by name too.
      sup->subclasses.push_back(ci.get());
    }
    rc.info = ci.get();
    // These plain pointers stay valid after the move below, since moving a unique_ptr does not
    // move the record it owns.
    m->classByName_.insert(ci->name.toLower(), ci.get());
    m->classes_.push_back(std::move(ci));
  }
}

// Call this only after makeClasses: before that the name would be found but its record would still
// be null.
ClassInfo* ModelLoader::classNamed(const QString& name, const QString& where) {
  auto it = rawByName.find(name.toLower());
  if (it == rawByName.end()) fail(QStringLiteral("%1: unknown class %2").arg(where, name));
  return raw[*it].info;
}

// Associations: read and check the ends.
void ModelLoader::readAssociations(const QJsonArray& associations) {
  QSet<QString> linkClassesUsed;
  for (const QJsonValue& v : associations) {
    if (!v.isObject()) fail(where0 + QStringLiteral(": an association must be an object"));
    QJsonObject o = v.toObject();
    RawAssoc ra;
    ra.name = str(o, "name", where0 + QStringLiteral(": association"), true);
    const QString w = QStringLiteral("association %1").arg(ra.name);
    checkKeys(o, {"name", "storage", "linkClass", "linkEnds", "ends"}, w);
    if (m->assocByName_.contains(ra.name.toLower()))
      fail(QStringLiteral("association name %1 is used twice").arg(ra.name));
    ra.storage = storageOf(str(o, "storage", w), w);
    ra.linkClass = str(o, "linkClass", w);
    // A missing or malformed list reads as empty and fails the size test; likewise an end that is
    // no object reads as empty and fails on its missing "class".
    QJsonArray ends = o.value(QLatin1String("ends")).toArray();
    if (ends.size() != 2) fail(w + QStringLiteral(": needs exactly two ends"));
    for (int i = 0; i < 2; ++i) {
      QJsonObject e = ends[i].toObject();
      const QString we = w + QStringLiteral(": end %1").arg(i + 1);
      checkKeys(e,
                {"class", "role", "target", "mult", "composite", "deleteAction", "embedded", "navigable",
                 "linkRole", "ocl", "settable", "fetchOnFirstUse", "column"},
                we);
      RawEnd& re = ra.ends[i];
      re.json = e;
      re.cls = str(e, "class", we, true);
      re.target = str(e, "target", we, true);
      re.navigable = flag(e, "navigable", we, true);
      // A non-navigable end of a derived association is no member and may go unnamed.
      const bool member =
          re.navigable || (ra.storage != Storage::DerivedOcl && ra.storage != Storage::DerivedCode);
      re.role = str(e, "role", we, member);
      re.mult = str(e, "mult", we);
      // Without a multiplicity, a navigable end is a single role and a non-navigable one a multi
      // role.
      if (re.mult.isEmpty()) re.mult = re.navigable ? QStringLiteral("0..1") : QStringLiteral("0..*");
      static const QStringList mults{"0..1", "1", "1..1", "0..*", "1..*", "*"};
      if (!mults.contains(re.mult)) fail(we + QStringLiteral(": unknown multiplicity \"%1\"").arg(re.mult));
      re.composite = flag(e, "composite", we);
      re.embedded = flag(e, "embedded", we, true);
      re.settable = flag(e, "settable", we);
      re.fetch = flag(e, "fetchOnFirstUse", we);
      re.deleteAction = str(e, "deleteAction", we);
      re.linkRole = str(e, "linkRole", we);
      re.ocl = str(e, "ocl", we);
      re.column = str(e, "column", we);
      // These two calls are made only for their error on an unknown class; addRoles looks the
      // target up again.
      classNamed(re.cls, we);
      classNamed(re.target, we);
    }
    for (int i = 0; i < 2; ++i) {
      // The two ends must mirror each other. If end 1 belongs to Order and targets Customer, end 2
      // must belong to Customer and target Order, apart from case.
      if (ra.ends[i].target.compare(ra.ends[1 - i].cls, Qt::CaseInsensitive) != 0)
        fail(w + QStringLiteral(": end %1 targets %2 but the other end belongs to %3")
                     .arg(i + 1)
                     .arg(ra.ends[i].target, ra.ends[1 - i].cls));
    }
    if (!ra.linkClass.isEmpty()) {
      ClassInfo* lc = classNamed(ra.linkClass, w);
      if (lc->abstract) fail(w + QStringLiteral(": link class %1 is abstract").arg(lc->name));
      // Checked by the record's own name, so two spellings of one class still count as the same
      // link class. A class record has room for just one association in linkClassOf.
      if (linkClassesUsed.contains(lc->name))
        fail(w + QStringLiteral(": link class %1 serves two associations").arg(lc->name));
      linkClassesUsed.insert(lc->name);
      QJsonArray le = o.value(QLatin1String("linkEnds")).toArray();
      if (le.size() != 2) fail(w + QStringLiteral(": a link class needs two \"linkEnds\""));
      // Marks the ends already claimed, so two link ends cannot both match the same one. The link
      // ends may come in either order, but their roles must equal those of the ends exactly,
      // including case.
      bool matched[2] = {false, false};
      for (int i = 0; i < 2; ++i) {
        QJsonObject e = le[i].toObject();
        checkKeys(e, {"role", "target"}, w + QStringLiteral(": link end"));
        ra.linkEndRoles[i] = str(e, "role", w, true);
        ra.linkEndTargets[i] = str(e, "target", w, true);
        for (int k = 0; k < 2; ++k)
          if (!matched[k] && ra.ends[k].role == ra.linkEndRoles[i] &&
              ra.ends[k].target.compare(ra.linkEndTargets[i], Qt::CaseInsensitive) == 0) {
            matched[k] = true;
            break;
          }
      }
      if (!matched[0] || !matched[1])
        fail(w + QStringLiteral(": \"linkEnds\" must name the role and target of each end"));
    } else if (o.contains(QLatin1String("linkEnds"))) {
      fail(w + QStringLiteral(": \"linkEnds\" without \"linkClass\""));
    }
    auto ai = std::make_unique<AssociationInfo>();
    ai->name = ra.name;
    ai->storage = ra.storage;
    if (!ra.linkClass.isEmpty()) ai->linkClass = classNamed(ra.linkClass, w);
    ra.info = ai.get();
    m->assocByName_.insert(ai->name.toLower(), ai.get());
    m->assocs_.push_back(std::move(ai));
    // The raw entry is copied, but info points at the record owned by the model, so both stay
    // connected.
    assocs.push_back(ra);
  }
}

// The model owns the member; classes hold plain pointers. This is what lets a subclass share the
// very same record for an inherited member.
MemberInfo* ModelLoader::newMember(ClassInfo* owner, const QString& name) {
  auto mi = std::make_unique<MemberInfo>();
  mi->name = name;
  mi->owner = owner;
  MemberInfo* p = mi.get();
  m->members_.push_back(std::move(mi));
  return p;
}

// The table already holds inherited names, so redefining one of those fails as well.
void ModelLoader::addMember(ClassInfo* c, MemberInfo* mi) {
  const QString key = mi->name.toLower();
  if (c->byName_.contains(key))
    fail(QStringLiteral("class %1: member name %2 is used twice").arg(c->name, mi->name));
  // The index is the position in the member list. As a subclass begins with a copy of its
  // superclass's list, an inherited member has the same index in both: with three inherited
  // members, the first own one gets 3.
  mi->index = int(c->members.size());
  c->members.push_back(mi);
  c->byName_.insert(key, mi);
}

// Members, class by class in inheritance order: inherited ones, attributes,
// roles in association order, and a link class's two link ends.
void ModelLoader::makeMembers() {
  // classes_ runs superclass first, so the list and name table copied here are already complete.
  // Members added to a superclass after this point would not reach its subclasses.
  for (auto& cup : m->classes_) {
    ClassInfo* c = cup.get();
    const RawClass& rc = raw[rawByName.value(c->name.toLower())];
    const QString w = QStringLiteral("class %1").arg(c->name);
    if (c->super) {
      c->members = c->super->members;
      c->byName_ = c->super->byName_;
    }
    c->firstOwnMember = int(c->members.size());
    addAttributes(c, rc.json, w);
    addRoles(c);
    addLinkEnds(c);
  }
}

void ModelLoader::addAttributes(ClassInfo* c, const QJsonObject& json, const QString& w) {
  for (const QJsonValue& av : json.value(QLatin1String("attributes")).toArray()) {
    QJsonObject a = av.toObject();
    const QString aname = str(a, "name", w + QStringLiteral(": attribute"), true);
    const QString wa = w + QStringLiteral(": attribute ") + aname;
    checkKeys(a,
              {"name", "type", "length", "storage", "nullable", "initial", "ocl", "settable",
               "fetchOnFirstUse", "externalKey", "column"},
              wa);
    const QString st = str(a, "storage", wa);
    if (st == QLatin1String("field")) continue;  // plain field of the base class
    MemberInfo* mi = newMember(c, aname);
    mi->kind = MemberKind::Attribute;
    const QString type = str(a, "type", wa);
    const std::optional<ValueType> vt = valueTypeNamed(type);
    if (!vt) fail(wa + QStringLiteral(": unknown type \"%1\"").arg(type));
    mi->valueType = *vt;
    mi->storage = storageOf(st, wa);
    // The default string length applies only when no length is given.
    if (a.contains(QLatin1String("length"))) {
      if (mi->valueType != ValueType::String) fail(wa + QStringLiteral(": \"length\" is for texts only"));
      mi->length = a.value(QLatin1String("length")).toInt();
    } else if (mi->valueType == ValueType::String) {
      mi->length = m->defaultStringLength_;
    }
    mi->nullable = flag(a, "nullable", wa);
    mi->settable = flag(a, "settable", wa);
    mi->fetchOnFirstUse = flag(a, "fetchOnFirstUse", wa);
    mi->externalKey = flag(a, "externalKey", wa);
    mi->ocl = str(a, "ocl", wa);
    // Fails when exactly one of the two holds: derivedOcl without an expression, or an expression
    // with any other storage. For derivedCode with an expression the test reads false != true.
    if ((mi->storage == Storage::DerivedOcl) != !mi->ocl.isEmpty())
      fail(wa + QStringLiteral(": \"ocl\" is given exactly for storage derivedOcl"));
    if (mi->settable && mi->storage != Storage::DerivedCode)
      fail(wa + QStringLiteral(": \"settable\" is for storage derivedCode only"));
    if (a.contains(QLatin1String("initial"))) {
      if (mi->isDerived()) fail(wa + QStringLiteral(": a derived member has no initial value"));
      mi->initial = convertInitial(a.value(QLatin1String("initial")), mi->valueType, wa);
    }
    // Attributes with other storage and those declared in transient classes are given no column.
    if (mi->storage == Storage::Stored && !c->transient) {
      mi->column = str(a, "column", wa);
      if (mi->column.isEmpty()) mi->column = aname.toUpper();
    }
    addMember(c, mi);
  }
}

// Adds the roles whose end belongs to this very class; subclasses receive them through the copy in
// makeMembers. Both ends are tested, so an association of a class with itself adds two roles in
// one pass.
void ModelLoader::addRoles(ClassInfo* c) {
  for (RawAssoc& ra : assocs) {
    const bool derived = ra.storage == Storage::DerivedOcl || ra.storage == Storage::DerivedCode;
    for (int i = 0; i < 2; ++i) {
      RawEnd& re = ra.ends[i];
      if (re.cls.compare(c->name, Qt::CaseInsensitive) != 0) continue;
      const QString we = QStringLiteral("association %1: role %2").arg(ra.name, re.role);
      // Such an end gets no member at all, so linkOtherEnds has to allow for a null one.
      if (derived && !re.navigable) {
        if (!re.ocl.isEmpty()) fail(we + QStringLiteral(": a non-navigable end has no OCL"));
        continue;
      }
      MemberInfo* mi = newMember(c, re.role);
      // Every accepted multiplicity that permits many ends in a star: "0..*", "1..*" and "*". The
      // rest, "0..1", "1" and "1..1", give a single role.
      const bool multi = re.mult.endsWith(QLatin1Char('*'));
      mi->kind = multi ? MemberKind::MultiRole : MemberKind::SingleRole;
      mi->valueType = ValueType::Object;
      mi->storage = ra.storage;
      mi->target = classNamed(re.target, we);
      mi->association = ra.info;
      mi->multiplicity = re.mult;
      mi->navigable = re.navigable;
      mi->composite = re.composite;
      mi->embedded = re.embedded;
      mi->settable = re.settable;
      mi->fetchOnFirstUse = re.fetch;
      mi->ocl = re.ocl;
      if ((ra.storage == Storage::DerivedOcl) != !re.ocl.isEmpty())
        fail(we + QStringLiteral(": \"ocl\" is given exactly for navigable ends of derivedOcl associations"));
      if (re.settable && ra.storage != Storage::DerivedCode)
        fail(we + QStringLiteral(": \"settable\" is for derivedCode associations only"));
      // Without an explicit action, a composite role cascades deletion and any other role allows
      // it.
      if (re.deleteAction.isEmpty())
        mi->deleteAction = re.composite ? DeleteAction::Cascade : DeleteAction::Allow;
      else if (re.deleteAction == QLatin1String("cascade"))
        mi->deleteAction = DeleteAction::Cascade;
      else if (re.deleteAction == QLatin1String("allow"))
        mi->deleteAction = DeleteAction::Allow;
      else if (re.deleteAction == QLatin1String("prohibit"))
        mi->deleteAction = DeleteAction::Prohibit;
      else
        fail(we + QStringLiteral(": unknown deleteAction \"%1\"").arg(re.deleteAction));
      // A column is set only where one reference can stand for the link: a stored, embedded single
      // role without a link class. With a link class, the columns are on the link ends instead, as
      // set in addLinkEnds.
      if (ra.storage == Storage::Stored && !multi && re.embedded && ra.linkClass.isEmpty() && !c->transient) {
        mi->column = re.column.isEmpty() ? re.role.toUpper() : re.column;
      }
      re.member = mi;
      ra.info->ends[i] = mi;
      addMember(c, mi);
      if (!ra.linkClass.isEmpty()) {
        if (re.linkRole.isEmpty()) fail(we + QStringLiteral(": \"linkRole\" missing"));
        // With a link class, each role gets a companion member listing the link objects, of the
        // same kind and multiplicity as the role. linkObjects and linkedRole lead from one to the
        // other.
        MemberInfo* li = newMember(c, re.linkRole);
        li->kind = mi->kind;
        li->valueType = ValueType::Object;
        li->storage = ra.storage;
        li->target = ra.info->linkClass;
        li->association = ra.info;
        li->multiplicity = re.mult;
        li->navigable = re.navigable;
        li->linkedRole = mi;
        mi->linkObjects = li;
        addMember(c, li);
      } else if (!re.linkRole.isEmpty()) {
        fail(we + QStringLiteral(": \"linkRole\" without a link class"));
      }
    }
  }
}

// A link class ends with its two link ends.
void ModelLoader::addLinkEnds(ClassInfo* c) {
  // Runs after addRoles for the same class, so the link ends follow any roles the link class has
  // itself.
  for (RawAssoc& ra : assocs) {
    if (ra.linkClass.compare(c->name, Qt::CaseInsensitive) != 0) continue;
    c->linkClassOf = ra.info;
    for (int i = 0; i < 2; ++i) {
      // Translates the position in "linkEnds" to that of the matching end. With ends named a, b
      // and link ends listed b, a, the first link end (i = 0) belongs to end 1. Members are added
      // in the listed order, while info->linkEnds follows the order of the ends.
      const int k = ra.ends[0].role == ra.linkEndRoles[i] ? 0 : 1;
      MemberInfo* le = newMember(c, ra.linkEndRoles[i]);
      le->kind = MemberKind::SingleRole;
      le->valueType = ValueType::Object;
      le->storage = ra.storage;
      le->target = classNamed(ra.linkEndTargets[i], c->name);
      // A link object refers to one object on either side, whatever the multiplicity of the
      // association's own ends.
      le->multiplicity = QStringLiteral("1");
      le->linkEndOf = ra.info;
      if (ra.storage == Storage::Stored && !c->transient) le->column = le->name.toUpper();
      ra.info->linkEnds[k] = le;
      addMember(c, le);
    }
  }
}

// Has to wait until makeMembers is done, because the two ends usually belong to different classes
// and are created at different times.
void ModelLoader::linkOtherEnds() {
  for (RawAssoc& ra : assocs) {
    MemberInfo* e0 = ra.ends[0].member;
    MemberInfo* e1 = ra.ends[1].member;
    if (e0 && e1) {
      e0->otherEnd = e1;
      e1->otherEnd = e0;
    }
    if (ra.info->linkClass) {
      for (int i = 0; i < 2; ++i) {
        // The link objects listed on end i's class point back to it through
        // the link end named after the other end's role.
        MemberInfo* list =
            ra.ends[i].member ? const_cast<MemberInfo*>(ra.ends[i].member->linkObjects) : nullptr;
        // Say end 0 is role b on class A and end 1 is role a on class B. The list on A belongs to
        // end 0, and a link object gets back to its A through link end a, which is linkEnds[1].
        MemberInfo* back = const_cast<MemberInfo*>(ra.info->linkEnds[1 - i]);
        if (list && back) {
          list->otherEnd = back;
          back->otherEnd = list;
        }
      }
    }
  }
}

// Overrides must name inherited members derived in code; start values;
// concrete classes below each class, in class order.
// Cells by alignment, largest first, so the block has no padding inside.
void ModelLoader::layOut(ClassInfo& c) {
  // Roles and derived members get a pointer cell whatever their value type; only plain attributes
  // hold their value in a cell of its own type.
  auto kindOf = [](const MemberInfo& mi) {
    if (mi.isRole() || mi.isDerived()) return CellKind::Pointer;
    switch (mi.valueType) {
      case ValueType::String:
        return CellKind::Text;
      case ValueType::Integer:
        return CellKind::Integer;
      case ValueType::Boolean:
        return CellKind::Boolean;
      case ValueType::Float:
        return CellKind::Float;
      case ValueType::Blob:
        return CellKind::Bytes;
      case ValueType::Object:
        break;
    }
    return CellKind::Pointer;
  };
  // Cells placed in the first pass must be multiples of 8 bytes, or the ones after them would lose
  // their alignment.
  static_assert(sizeof(QString) % 8 == 0 && sizeof(QByteArray) % 8 == 0 && alignof(QString) <= 8);
  c.cells_.assign(c.members.size(), MemberCell{});
  quint32 at = 0;
  // With cells of 1, 4 and 8 bytes for a Boolean, an Integer and a Float declared in that order,
  // the Float lands at 0, the Integer at 8 and the Boolean at 12, so the cells end at 13.
  for (quint32 align : {8u, 4u, 1u}) {
    for (const MemberInfo* mi : c.members) {
      const CellKind k = kindOf(*mi);
      const quint32 size = cellSize(k);
      // Any multiple of 8 counts as alignment 8. A new cell kind must be such a multiple, or 4 or
      // 1 bytes, or no pass would place it.
      if ((size % 8 == 0 ? 8u : size) != align) continue;
      c.cells_[size_t(mi->index)] =
          MemberCell{at, k, mi->isAttribute() && !mi->isDerived() && !mi->fetchOnFirstUse};
      at += size;
    }
  }
  // One bit per member follows the cells, telling whether there is a value. In the three-member
  // example the bits take byte 13, and the end at 14 is rounded up to a block of 16.
  c.valueBits_ = at;
  at += quint32(c.members.size() + 7) / 8;
  c.blockSize_ = (at + 7) & ~7u;
  c.startBlock_.assign(c.blockSize_, 0);
  for (const MemberInfo* mi : c.members) {
    const MemberCell cell = c.cells_[size_t(mi->index)];
    // Text and byte cells are listed separately because their start values are not written into
    // the block: their bytes stay zero there, though the value bit is set when a start value
    // exists.
    if (cell.kind == CellKind::Text || cell.kind == CellKind::Bytes) c.textCells_.push_back(mi->index);
    const QVariant& v = c.startValues_[size_t(mi->index)];
    // A null start value keeps its bit clear, which tells it apart from a zero or false that is
    // really set.
    if (!v.isValid() || cell.kind == CellKind::Pointer) continue;
    // Member 10, for instance, uses byte 1 of the bits with mask 4.
    c.startBlock_[c.valueBits_ + quint32(mi->index) / 8] |= char(1 << (mi->index % 8));
    char* p = c.startBlock_.data() + cell.offset;
    if (cell.kind == CellKind::Integer) {
      const int i = v.toInt();
      // Copies the raw bytes, since the block is a plain char buffer and not an array of int.
      std::memcpy(p, &i, sizeof i);
    } else if (cell.kind == CellKind::Float) {
      const double d = v.toDouble();
      std::memcpy(p, &d, sizeof d);
    } else if (cell.kind == CellKind::Boolean) {
      *p = char(v.toBool());
    }
  }
}

void ModelLoader::finishClasses() {
  for (auto& cup : m->classes_) {
    ClassInfo* c = cup.get();
    // An override must refer to a member from a superclass. findMember returns own members as
    // well, hence the test on the owner.
    for (const QString& o : c->overrides) {
      const MemberInfo* mi = c->findMember(o);
      if (!mi || mi->owner == c || mi->storage != Storage::DerivedCode)
        fail(QStringLiteral("class %1: \"overrides\" names %2, which is no inherited member derived in code")
                 .arg(c->name, o));
    }
    for (const QString& o : c->reverseOverrides) {
      const MemberInfo* mi = c->findMember(o);
      if (!mi || mi->owner == c || mi->storage != Storage::DerivedCode || !mi->settable)
        fail(QStringLiteral("class %1: \"reverseOverrides\" names %2, which is no inherited settable member "
                            "derived in code")
                 .arg(c->name, o));
    }
    // Pushes one entry per member, inherited ones included, so startValues_ can be indexed by
    // member index. An explicit initial value wins; failing that, a nullable attribute starts as
    // null and any other with its type's default. Roles and derived members get an invalid
    // placeholder.
    for (const MemberInfo* mi : c->members) {
      if (mi->isAttribute() && !mi->isDerived())
        c->startValues_.push_back(mi->initial.isValid() ? mi->initial
                                  : mi->nullable        ? QVariant()
                                                        : defaultValueOf(mi->valueType));
      else
        c->startValues_.push_back(QVariant());
    }
  }
  // Kept apart from the loop above because layOut reads the start values of its class.
  for (auto& cup : m->classes_) layOut(*cup);
  // Concrete classes below each class, in class order.
  for (auto& cup : m->classes_) {
    // A concrete class enters itself in its own list and in that of each ancestor up to the root,
    // so concrete_ includes the class itself. Abstract classes are entered nowhere.
    for (const ClassInfo* a = cup.get(); a; a = a->super)
      if (!cup->abstract) const_cast<ClassInfo*>(a)->concrete_.push_back(cup.get());
  }
  // Filled last, in the same order as the owning lists, so a class's index is valid in both.
  for (auto& c : m->classes_) m->classesConst_.push_back(c.get());
  for (auto& a : m->assocs_) m->assocsConst_.push_back(a.get());
}

}  // namespace bo
