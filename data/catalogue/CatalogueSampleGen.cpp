// Builds the sample catalogue from sample.json through the object framework:
// the catalogue model's own mapper creates the tables and saves the objects,
// so the file has exactly the layout the catalogue program reads. The
// designation of every instance is made by the suite's translator and stored
// with its hash, so the program finds them current and reading them writes
// nothing.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <cstdio>
#include <stdexcept>

#include "catalogue/Categories.h"
#include "catalogue/Designation.h"
#include "catalogue/InstanceHash.h"
#include "core/ValueTexts.h"
#include "model/DatabaseUpgrade.h"
#include "model/Install.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/persist/PersistenceMapper.h"

namespace {

// Ends the build from any depth: main catches the exception, prints the text and returns 1.
[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// A property or size: where its numbers are stored and how they convert.
struct Quantity {
  // Either a TPropDef or a TDefinedSizeDef. Each container holds one kind only, which is what
  // makes the static_casts at the places of use valid.
  TPropDefAbs* def = nullptr;
  // Factor from the number in the JSON to the stored basic unit; 1 when the JSON gives none.
  double toBasic = 1.0;
  bool inName = false;  // a number of the typo-size's text
};

// A number as the standards print it: decimal comma, no trailing zeros.
QString printed(double v) { return QString::number(v, 'g', 12).replace('.', ','); }

// Turns the JSON into linked catalogue objects in two steps: build() creates everything, then
// designations() names the instances. The JSON refers to objects by name or code, so each created
// object that is referred to later goes into a hash, and a reference that finds nothing there
// stops the build.
class Builder {
 public:
  explicit Builder(bo::ObjectSystem& system) : s_(system) {}

  // The order of the sections matters, because references are looked up among objects already
  // made. Properties and material standards come before materials, shapes and processings before
  // sortaments, and materials, sortaments and technical conditions before the instances that join
  // them.
  void build(const QJsonObject& root) {
    auto* categories = s_.create<TAdmCategoryGroup>();
    categories->Set_Name(text(root, "accessCategoryGroup"));
    categories->Set_Status(2);

    for (const QJsonValue& g : root.value("properties").toArray()) propertyGroup(g.toObject());
    for (const QJsonValue& d : root.value("materialStandards").toArray()) {
      const QJsonObject o = d.toObject();
      materialStandards_.insert(text(o, "name"), document<TGOST_Mat>(o));
    }
    for (const QJsonValue& g : root.value("materialGroups").toArray()) materialGroup(g.toObject(), nullptr);
    for (const QJsonValue& g : root.value("shapeGroups").toArray()) {
      const QJsonObject o = g.toObject();
      auto* group = named<TShapeGroup>("ShapeGroup", text(o, "name"));
      for (const QJsonValue& n : o.value("shapes").toArray()) {
        auto* shape = named<TShape>("Shape", n.toString());
        shape->Set_partOf(group);
        shapes_.insert(n.toString(), shape);
      }
    }
    for (const QJsonValue& g : root.value("processingGroups").toArray()) {
      const QJsonObject o = g.toObject();
      auto* group = named<TProcessingGroup>("ProcessingGroup", text(o, "name"));
      for (const QJsonValue& n : o.value("processings").toArray()) {
        auto* p = named<TProcessing>("Processing", n.toString());
        p->Set_partOf(group);
        processings_.insert(n.toString(), p);
      }
    }
    for (const QJsonValue& v : root.value("sortaments").toArray()) sortament(v.toObject());
    systemDefinitions(root.value("masks").toArray());
    const QJsonObject patterns = root.value("designationPatterns").toObject();
    for (const QJsonValue& v : root.value("technicalConditions").toArray()) {
      const QJsonObject o = v.toObject();
      auto* tu = document<TGOST_TU>(o);
      const QJsonObject pattern = patterns.value(text(o, "pattern")).toObject();
      // An unknown pattern name yields an empty object, so this check catches it together with a
      // pattern that has no content.
      if (pattern.isEmpty()) fail("unknown pattern of " + tu->Get_Name());
      // The pattern object is obtained from the document; only its fields are replaced.
      designationPattern(tu->Get_designationPattern(), pattern);
      conditions_.insert(tu->Get_Name(), tu);
    }
    for (const QJsonValue& v : root.value("instances").toArray()) instances(v.toObject());

    // The version is taken from the model's own constant, so the sample follows when the structure
    // version is raised.
    auto* version = s_.create<TVersion>();
    version->Set_Num(model::CurrentStructureVersion.num);
    version->Set_SubNum(model::CurrentStructureVersion.subNum);
  }

 private:
  // Reads a required text. A missing key, an empty string and a value that is not a string all
  // read as empty and stop the build, with the whole object in the message.
  static QString text(const QJsonObject& o, const char* key) {
    const QString t = o.value(QLatin1String(key)).toString();
    if (t.isEmpty()) fail(QStringLiteral("missing \"%1\" in %2").arg(key, QJsonDocument(o).toJson()));
    return t;
  }

  // Identifiers in the catalogue's shape ("V" and 32 hex digits), made from
  // the kind and name so that every build gives the same ones.
  QString objectId(const QString& kind, const QString& name) {
    // The kind is part of the hashed text, so a shape and a processing of the same name get
    // different identifiers. Renaming an object in the JSON, or changing its kind here, changes
    // its identifier.
    const QByteArray hash = QCryptographicHash::hash((kind + ":" + name).toUtf8(), QCryptographicHash::Md5);
    const QString id = "V" + QString::fromLatin1(hash.toHex()).toUpper();
    // Equal kind and name would give equal identifiers, so names must be unique within a kind, or
    // the caller must pass a longer key.
    if (ids_.contains(id)) fail("two objects named \"" + name + "\" of kind " + kind);
    ids_.insert(id);
    return id;
  }

  // The key makes the identifier; it is the name unless the name alone is not unique.
  template <class T>
  T* named(const char* kind, const QString& name, const QString& key = {}) {
    T* o = s_.create<T>();
    o->Set_Name(name);
    o->Set_ObjectID(objectId(QString::fromLatin1(kind), key.isEmpty() ? name : key));
    return o;
  }

  template <class T>
  T* document(const QJsonObject& o) {
    // The class name serves as the kind, so a material standard and technical conditions may bear
    // the same name.
    T* d = named<T>(T::staticClassInfo().name.toLatin1().constData(), text(o, "name"));
    d->Set_Description(text(o, "title").toUtf8());
    return d;
  }

  // The masks removed from marked designation fields, and the (empty) named
  // settings, made here so that they keep the same identifiers between builds.
  void systemDefinitions(const QJsonArray& masks) {
    auto* masked = s_.create<TPropDef>();
    masked->Set_ObjectID(objectId("PropDef", "Masked"));
    masked->Set_Status(-1);
    masked->Set_PropType(1);
    masked->Set_Code("Masked");
    for (const QJsonValue& m : masks) {
      auto* item = s_.create<TPropDefEnumItem>();
      item->Set_ItemValue(m.toString());
      masked->Get_items().Add(item);
    }
    auto* variables = s_.create<TPropDef>();
    variables->Set_ObjectID(objectId("PropDef", "Variables"));
    variables->Set_Status(-2);
    variables->Set_PropType(1);
    variables->Set_Code("Variables");
  }

  // The pattern's fields from the readable tree: a field, the field to its
  // right, and for a fraction line the fields above and below it.
  void designationPattern(TDesignationPattern* pattern, const QJsonObject& root) {
    while (pattern->Get_fieldDef().Count() > 0) pattern->Get_fieldDef().GetItem(0)->Delete();
    // The loop above relies on Delete taking the field out of the list, as it always deletes the
    // first one until none is left. The root then starts the new tree without a parent and with
    // alignment 0.
    field(pattern, root, nullptr, 0);
  }

  // Creates one field and then, recursively, those placed around it, so a parent exists before its
  // children refer to it. For a root of type "line" with "above" and "below", the line gets type 4
  // and alignment 0, and the two others get alignments 2 and 3 and are based on the line.
  void field(TDesignationPattern* pattern, const QJsonObject& o, TFieldDef* parent, int alignment) {
    // The position in this list is the number stored as the field type, from 0 for "attribute" to
    // 4 for "line", so the order must not change.
    static const QStringList kTypes = {"attribute", "property", "special", "text", "line"};
    const int type = int(kTypes.indexOf(text(o, "type")));
    if (type < 0) fail("unknown field type in " + QJsonDocument(o).toJson());
    auto* f = s_.create<TFieldDef>();
    f->Set_FieldType(type);
    f->Set_Alignment(alignment);
    f->Set_Status(o.value("masked").toBool() ? 1 : 0);
    f->Set_Prefix(o.value("prefix").toString());
    f->Set_Expression(o.value("expression").toString());
    f->Set_designationPattern(pattern);
    if (parent) f->Set_basedOn(parent);
    // Only keys that are present lead to another call, which is what ends the recursion.
    const struct {
      const char* key;
      int alignment;
    } children[] = {{"right", 1}, {"above", 2}, {"below", 3}};
    for (const auto& c : children)
      if (o.contains(QLatin1String(c.key)))
        field(pattern, o.value(QLatin1String(c.key)).toObject(), f, c.alignment);
  }

  // Each definition gets a reference object of its own, even when several name the same entity.
  void measured(TPropDefAbs* def, const QJsonObject& o) {
    auto* ref = s_.create<TMEntityReference>();
    ref->Set_ObjectID(text(o, "entity"));
    def->Set_mEntityReference(ref);
  }

  void propertyGroup(const QJsonObject& o) {
    auto* group = named<TPropDefGroup>("PropDefGroup", text(o, "group"));
    for (const QJsonValue& v : o.value("items").toArray()) {
      const QJsonObject p = v.toObject();
      auto* def = named<TPropDef>("PropDef", text(p, "name"));
      def->Set_Code(text(p, "code"));
      def->Set_PropType(0);
      def->Set_partOf(group);
      measured(def, p);
      // Kept by code, while the identifier is made from the name. Materials refer to properties by
      // this code, so it has to be unique over all groups.
      properties_.insert(def->Get_Code(), {def, p.value("toBasic").toDouble(1.0)});
    }
  }

  // Works down the tree, subgroups before the group's own materials. Identifiers use the bare
  // name, so two groups of one name are refused even under different parents.
  void materialGroup(const QJsonObject& o, TMaterialGroup* parent) {
    auto* group = named<TMaterialGroup>("MaterialGroup", text(o, "name"));
    if (parent) group->Set_partOf(parent);
    for (const QJsonValue& g : o.value("groups").toArray()) materialGroup(g.toObject(), group);
    for (const QJsonValue& m : o.value("materials").toArray()) material(m.toObject(), group);
  }

  void material(const QJsonObject& o, TMaterialGroup* group) {
    const QString name = text(o, "name");
    auto* m = named<TMaterial>("Material", name);
    m->Set_partOf(group);
    // A name that is not in the hash gives a null pointer, which the next line turns into an
    // error.
    TGOST_Mat* standard = materialStandards_.value(text(o, "standard"));
    if (!standard) fail("unknown standard of " + name);
    m->Set_gost_Mat(standard);
    materials_.insert(name, m);
    const QJsonObject values = o.value("values").toObject();
    // QJsonObject goes through its keys in sorted order, so the values are created in the order of
    // their codes and not as written in the file.
    for (auto it = values.begin(); it != values.end(); ++it) {
      const auto q = properties_.constFind(it.key());
      if (q == properties_.constEnd()) fail("unknown property " + it.key() + " of " + name);
      m->Get_propDef().Add(static_cast<TPropDef*>(q->def));  // makes the Properties link object
      // The link object just made is the last in the list, so it has to be fetched before anything
      // else is added.
      auto* link = static_cast<TProperties*>(m->objects(TMaterial::kpropDefProperties).back());
      auto* value = s_.create<TPropValue>();
      value->Set_properties(link);
      setNumber(value, it.value(), q->toBasic, name);
    }
  }

  // A number is a single value; a pair of numbers is a range.
  static void setNumber(TPropValueNumeric* value, const QJsonValue& v, double toBasic, const QString& owner) {
    // With a factor of 1000, the number 2 stores 2000 as origin, minimum and maximum, and the pair
    // [2, 3] stores origin and minimum 2000 and maximum 3000.
    if (v.isDouble()) {
      value->Set_FormatType(1);
      value->Set_BU_Origin(v.toDouble() * toBasic);
      value->Set_BU_Min(v.toDouble() * toBasic);
      value->Set_BU_Max(v.toDouble() * toBasic);
    } else if (v.isArray() && v.toArray().size() == 2) {
      const double lo = v.toArray().at(0).toDouble() * toBasic, hi = v.toArray().at(1).toDouble() * toBasic;
      // Compared after the conversion; a range with equal ends is accepted.
      if (lo > hi) fail("range upside down at " + owner);
      value->Set_FormatType(2);
      value->Set_BU_Origin(lo);
      value->Set_BU_Min(lo);
      value->Set_BU_Max(hi);
    } else {
      fail("a value of " + owner + " is neither a number nor a range");
    }
  }

  // Creates a sortament with its standard, its size definitions and its typo-sizes. The standard
  // is created here as well, so each standard name can have only one sortament in the JSON.
  void sortament(const QJsonObject& o) {
    const QString standardName = text(o, "standard");
    auto* standard = named<TGOST_SORT>("GOST_SORT", standardName);
    standard->Set_Description(text(o, "title").toUtf8());
    // The stored name is the name alone (the shown one adds the standard); the
    // identifier is made from both, since two standards may use one name.
    const QString name = text(o, "name");
    auto* sortament = named<TSortament>("Sortament", name, name + " " + standardName);
    sortament->Set_gost_SORT(standard);
    TShape* shape = shapes_.value(text(o, "shape"));
    TProcessing* processing = processings_.value(text(o, "processing"));
    if (!shape || !processing) fail("unknown shape or processing of " + standardName);
    sortament->Set_shape(shape);
    sortament->Set_processing(processing);
    // Later lookups go by the standard's name, which is unique, and not by the sortament's own
    // name.
    sortaments_.insert(standardName, sortament);

    // Keeps the order of the JSON, since the numbers of a typo-size are matched to the sizes by
    // position alone.
    std::vector<Quantity> sizes;
    for (const QJsonValue& v : o.value("sizes").toArray()) {
      const QJsonObject d = v.toObject();
      auto* def = s_.create<TDefinedSizeDef>();
      def->Set_Name(text(d, "name"));
      def->Set_Code(text(d, "code"));
      // A code need only be unique within its standard, so the standard is part of the key.
      def->Set_ObjectID(objectId("DefinedSizeDef", standardName + "/" + def->Get_Code()));
      def->Set_sortament(sortament);
      measured(def, d);
      sizes.push_back({def, d.value("toBasic").toDouble(1.0), d.value("inName").toBool()});
    }
    const QJsonArray typoSizes = o.value("typoSizes").toArray();
    const QJsonArray names = o.value("typoSizeNames").toArray();
    for (int i = 0; i < typoSizes.size(); ++i) {
      const QJsonArray numbers = typoSizes.at(i).toArray();
      // A row that is too short or too long would put numbers under the wrong sizes, so the count
      // has to match exactly.
      if (numbers.size() != int(sizes.size()))
        fail("typo-size of " + standardName + " does not fit its sizes");
      QStringList parts;
      // Only sizes marked "inName" form the text: if two of them have the numbers 57 and 3.5, the
      // parts are "57" and "3,5" and the text is "57×3,5".
      for (size_t k = 0; k < sizes.size(); ++k)
        if (sizes[k].inName) parts << printed(numbers.at(int(k)).toDouble());
      // A given name replaces the composed text and is matched by position. The list may be
      // shorter than the typo-sizes, but an empty entry within it does not fall back to the
      // numbers and fails below.
      const QString itemValue = i < names.size() ? names.at(i).toString() : parts.join(u'×');
      if (itemValue.isEmpty()) fail("typo-size of " + standardName + " has no text");
      auto* tsv = s_.create<TTypoSizeValue>();
      tsv->Set_ItemValue(itemValue);
      tsv->Set_ItemKey(core::MakeTypoSizeKey(itemValue));
      tsv->Set_sortament(sortament);
      // All sizes are stored, also those left out of the text, and converted by their factors; the
      // text keeps the numbers as the JSON has them.
      for (size_t k = 0; k < sizes.size(); ++k) {
        tsv->Get_definedSizeDef().Add(static_cast<TDefinedSizeDef*>(sizes[k].def));  // makes the value
        auto* value = static_cast<TDefinedSizeValue*>(tsv->objects(TTypoSizeValue::kDefinedSizeValue).back());
        setNumber(value, numbers.at(int(k)), sizes[k].toBasic, standardName);
      }
      // Instances find the typo-size by this key, so they must spell the text exactly as made
      // here, with the decimal comma and the × sign.
      typoSizes_.insert(standardName + "|" + itemValue, tsv);
    }
  }

  // Makes one instance for each listed typo-size of a material and sortament pair. "sortament"
  // holds the name of the sortament's standard, as that is the key of the lookup.
  void instances(const QJsonObject& o) {
    TMaterial* m = materials_.value(text(o, "material"));
    TSortament* sortament = sortaments_.value(text(o, "sortament"));
    if (!m || !sortament) fail("unknown material or sortament in " + QJsonDocument(o).toJson());
    m->Get_sortament().Add(sortament);  // makes the SortamentMaterial link object
    TSortamentMaterial* link = nullptr;
    // The link object is found by position: the list of sortaments and the list of link objects
    // must run in the same order. The sortament was added just above, so the search finds it.
    const auto& sortaments = m->objects(TMaterial::ksortament);
    for (size_t i = 0; i < sortaments.size(); ++i)
      if (sortaments[i] == sortament)
        link = static_cast<TSortamentMaterial*>(m->objects(TMaterial::kSortamentMaterial).at(i));
    TGOST_TU* tu = conditions_.value(text(o, "conditions"));
    if (!tu) fail("unknown technical conditions in " + QJsonDocument(o).toJson());
    // The conditions belong to the link, not to the instance. The same pair may come again with
    // the same conditions, but others would silently change the instances already made.
    if (link->Get_gost_TU() && link->Get_gost_TU() != tu)
      fail("two technical conditions for one material and sortament in " + QJsonDocument(o).toJson());
    link->Set_gost_TU(tu);
    for (const QJsonValue& v : o.value("typoSizes").toArray()) {
      TTypoSizeValue* tsv = typoSizes_.value(text(o, "sortament") + "|" + v.toString());
      if (!tsv) fail("unknown typo-size " + v.toString() + " of " + text(o, "sortament"));
      auto* ex = s_.create<TSortamentEx>();
      // Material, standard and typo-size together identify an instance, so listing the same one
      // twice stops the build as a duplicate.
      ex->Set_ObjectID(
          objectId("SortamentEx", m->Get_Name() + "/" + text(o, "sortament") + "/" + v.toString()));
      ex->Set_sortamentMaterial(link);
      ex->Set_typoSizeValue(tsv);
      // Its material, sortament, their standards, shape, processing and
      // groups are in use, as the instance editor marks them.
      catalogue::MarkSortamentExApplicable(ex);
      instances_.push_back(ex);
    }
  }

 public:
  // Stores each instance's designation (the display name writes it into the
  // name of a new instance) and its hash.
  void designations() {
    // Runs after build(), when the objects that the designation is made from are all linked.
    for (TSortamentEx* ex : instances_) {
      const QString text = ex->Get_DisplayName();
      // Blank text or text starting with "<" is not taken as a designation. The comparison with
      // the stored name makes sure that the text was really written into the instance and not just
      // returned.
      if (text.trimmed().isEmpty() || text.startsWith(u'<') || ex->Get_Name() != text)
        fail("no designation for " + ex->Get_ObjectID() + ": " + text);
      // Computed last, once the name is in place.
      ex->Set_HashCode(catalogue::ComputeHashCode(ex));
    }
  }

 private:
  // Held by reference, so the object system must outlive the builder.
  bo::ObjectSystem& s_;
  // All identifiers given out so far, of every kind.
  QSet<QString> ids_;
  // By property code.
  QHash<QString, Quantity> properties_;
  QHash<QString, TGOST_Mat*> materialStandards_;
  QHash<QString, TMaterial*> materials_;
  QHash<QString, TShape*> shapes_;
  QHash<QString, TProcessing*> processings_;
  // By the name of the standard.
  QHash<QString, TSortament*> sortaments_;
  // By standard and text, joined with "|".
  QHash<QString, TTypoSizeValue*> typoSizes_;
  QHash<QString, TGOST_TU*> conditions_;
  std::vector<TSortamentEx*> instances_;
};

}  // namespace

// Returns 0 on success, 1 when the build fails and 2 for a wrong number of arguments.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: catalogue_samplegen sample.json out.sqlite translator-folder\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[2]);
  try {
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) fail("cannot read " + in.fileName());
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &err);
    if (doc.isNull()) fail(in.fileName() + ": " + err.errorString() + " at " + QString::number(err.offset));
    // Written beside the target and moved over it, so a failed build leaves no half file.
    const QString temp = out + ".part";
    // A file left by an interrupted run would otherwise be opened as an existing database, tables
    // and all.
    QFile::remove(temp);
    {
      // The model and the designation services are installed, and the translator loaded, before
      // any object is created.
      model::Install();
      catalogue::InstallDesignationServices(model::modelServices());
      if (!catalogue::LoadDesignationTranslator(QString::fromLocal8Bit(argv[3])))
        fail(QStringLiteral("no designation translator in ") + QString::fromLocal8Bit(argv[3]));
      bo::ObjectSystem system(BusinessClasses_model());
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sample");
      db.setDatabaseName(temp);
      if (!db.open()) fail("cannot create " + temp);
      bo::PersistenceMapper mapper(system, db);
      mapper.createSchema();
      Builder builder(system);
      // Both steps come before UpdateDatabase, so the names and hashes are saved together with the
      // objects.
      builder.build(doc.object());
      builder.designations();
      mapper.UpdateDatabase();
      db.close();
    }
    // The connection may be removed only when no QSqlDatabase object uses it any more; the block
    // above exists to destroy db, and the mapper with it, first.
    QSqlDatabase::removeDatabase("sample");
    catalogue::FreeDesignationTranslator();
    // QFile::rename does not overwrite, so the old file has to go first. A build that fails
    // earlier leaves the previous output untouched.
    QFile::remove(out);
    if (!QFile::rename(temp, out)) fail("cannot write " + out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "catalogue_samplegen: %s\n", e.what());
    return 1;
  }
  return 0;
}
