// Property, task and units requests as a client meets them: a real Materials
// started by the bus over a copy of the sample catalogue, and a real Orvando.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <csignal>
#include <pugixml.hpp>

#include "automation/client/PellundClient.h"
#include "core/BORegistry.h"
#include "core/ConfigKeys.h"
#include "model/MaterialClasses_classes.h"
#include "model/testing/CatalogueDb.h"
#include "model/testing/SampleFiles.h"
#include "platform/com/Names.h"
#include "platform/com/testing/PrivateBus.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "platform/pellund/PellundWire.h"
#include "units_server/client/OrvandoClient.h"
#include "units_server/testing/OrvandoOnBus.h"

using automation::IPellundProvider;

namespace {

// Drives a real Materials server over a private D-Bus and compares its answers with a sample
// catalogue and with Orvando, the units server. The fixture puts the sample in place, lets
// prepare() add test objects while no server is running, registers both programs and only then
// connects a client. A test sends a request through run(), and entries() and attr() turn the
// answer into plain strings to compare. What was saved is judged after restart(), when a fresh
// server process has to read it back. BusCalls listens to the bus to count how often Materials
// calls other programs.
const QString kMaterials = "org.veltrano.Materials";
const QString kTensileEntity = "V1ABA9F40C2194D938CDE9C04903C7FE6";  // Предел прочности (Па basic)
const QString kPascal = "V08D7BC1CDB234EAA8D467BEC128F6EFB";
const QString kMegapascal = "V86959C70AAA54182A91C95B8796F984F";
const QString kMillimetre = "V3307750B722646E4A5C22E5AE79DBFFC";

// What the test adds to the sample catalogue, and identifiers it reads there.
struct Facts {
  // Identifiers as strings, not object pointers: the catalogue that owns the objects is a local of
  // prepare() and is gone when a test runs.
  QString material, group, sortament, instance, shape, processing;
  QString tensile, grade, weldable, note, context;
};

// Gives an empty string both for a null pointer, which dynamic_cast passes through, and for an
// object that carries no identifier.
QString id(bo::BusinessObject* o) {
  auto* idAble = dynamic_cast<TIDAbleObject*>(o);
  return idAble ? idAble->Get_ObjectID() : QString();
}

// Adds an enumeration, a yes/no and a text definition, a context, and a
// text value on the material's group, which the material inherits.
Facts prepare(const QString& file) {
  Facts f;
  // A local, so the test's own hold on the file ends when this function returns, before SetUp
  // registers and starts the server on the same file.
  cattest::CatalogueDb catalogue;
  catalogue.openFile(file);
  bo::ObjectSystem& s = *catalogue.sys;
  bo::PersistenceMapper& mapper = *catalogue.mapper;
  // The first match is taken as it stands, so the sample must hold a material of this name; the
  // same goes for SIGMA_B below.
  auto* steel = static_cast<TMaterial*>(
      bo::evaluateQuery(mapper, u"Material.allInstances->select(name = 'Сталь 20')").objects.at(0));
  f.material = id(steel);
  f.group = id(steel->Get_partOf());
  auto* tensile = static_cast<TPropDef*>(
      bo::evaluateQuery(mapper, u"PropDef.allInstances->select(code = 'SIGMA_B')").objects.at(0));
  f.tensile = id(tensile);
  // Makes a definition beside the tensile strength one, under the same parent. The identifier is
  // fixed by the code, GRADE giving VTESTGRADE, so it can be read at once, before anything is
  // written to the database. The type numbers are those of the catalogue: 1 gets the enumeration
  // items, 2 is the text and 3 the yes/no.
  const auto define = [&](const QString& code, int type) {
    auto* d = s.create<TPropDef>();
    d->Set_ObjectID("VTEST" + code);
    d->Set_Name(code.toLower());
    d->Set_Code(code);
    d->Set_PropType(type);
    d->Set_partOf(tensile->Get_partOf());
    return d;
  };
  TPropDef* grade = define("GRADE", 1);
  // These two texts are the only values GRADE accepts. The bad input test relies on it: it sends
  // C, and b in lower case, and expects both to be refused.
  for (const char* text : {"A", "B"}) {
    auto* item = s.create<TPropDefEnumItem>();
    item->Set_ItemValue(text);
    grade->Get_items().Add(item);
  }
  f.grade = id(grade);
  f.weldable = id(define("WELDABLE", 3));
  TPropDef* note = define("NOTE", 2);
  f.note = id(note);
  auto* context = s.create<TContext>();
  context->Set_ObjectID("VTESTCONTEXT");
  context->Set_Name("При 20 °C");
  f.context = id(context);
  auto* group = static_cast<TMaterialGroup*>(steel->Get_partOf());
  group->Get_propDef().Add(note);
  auto* value = s.create<TPropValue>();
  // A value hangs on the link between the group and the definition, not on either of them. The
  // link stands at the same index as the definition, so the note must have been added to the group
  // first.
  value->Set_properties(group->Get_propDefProperties().GetItem(group->Get_propDef().IndexOf(note)));
  value->Set_FormatType(4);
  value->Set_TextValue("группа");

  // Сталь 20 as a round bar of 20 mm.
  TSortamentEx* instance = nullptr;
  // More than one instance can be made of the same steel, so the material, the sortament's name
  // and the size must all match. The link may be null and is tested before it is followed.
  // Materials are compared by pointer, which works because both queries go through the same
  // mapper.
  for (bo::BusinessObject* o : bo::evaluateQuery(mapper, u"SortamentEx.allInstances").objects) {
    auto* i = static_cast<TSortamentEx*>(o);
    TSortamentMaterial* link = i->Get_sortamentMaterial();
    if (link && link->Get_material() == steel && link->Get_sortament()->Get_Name() == "Круг горячекатаный" &&
        i->Get_typoSizeValue()->Get_ItemValue() == "20")
      instance = i;
  }
  EXPECT_TRUE(instance);
  f.instance = id(instance);
  TSortament* sortament = instance->Get_sortamentMaterial()->Get_sortament();
  f.sortament = id(sortament);
  f.shape = id(sortament->Get_shape());
  f.processing = id(sortament->Get_processing());
  // Writes all the objects made above in one go. The server reads the file from another process,
  // so what is not written here does not exist for it.
  mapper.UpdateDatabase();
  return f;
}

using Attrs = QList<QPair<QString, QString>>;

class Requests : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running at all. The order matters: the file is
  // placed and extended first, and only then is the server registered, so no server has the
  // catalogue open while prepare() changes it.
  void SetUp() override {
    ASSERT_TRUE(bus.ok());
    const QString file = cattest::placeShippedSample(bus.dataHome() + "/veltrano");
    ASSERT_FALSE(file.isEmpty());
    facts = prepare(file);
    ASSERT_EQ(bus.run(MATERIALS_PROGRAM, {"-RegServer"}), 0);
    ASSERT_TRUE(unitstest::RegisterOrvando(bus));
    client = bus.connect("client");
  }

  // Attributes are added to whatever the request already holds; nothing is cleared here, which is
  // why some callers clear them first. The reference belongs to the provider, so finish reading
  // one answer, or copy it with entries(), before the next run on the same provider.
  pellund::IBOResponse& run(IPellundProvider& p, const QString& action, const Attrs& attrs = {}) {
    p.Request().SetName(action);
    for (const auto& [name, value] : attrs) p.Request().Attributes().Add(name, value);
    p.Execute();
    return p.Response();
  }
  // The server ends at its last release; the next client starts it anew.
  void restart(IPellundProvider& p) {
    // Overwriting the provider with an empty one drops this client's hold on the server. The wait
    // then lasts until the bus name has no owner, as otherwise Create could reach the old process.
    // It can succeed only if no other client still holds the server, so create further clients
    // after this call.
    p = IPellundProvider();
    ASSERT_TRUE(bus.waitForOwner(client, kMaterials, false));
    p = IPellundProvider::Create(client);
  }
  // Writes the user's choice of unit straight into the settings file, under the entity's
  // identifier. The file is loaded first so that the settings already there survive the save.
  // Callers do this before the server starts, or restart it afterwards.
  void bind(const QString& entity, const QString& unit) {
    core::TBORegistry settings;
    settings.LoadFromFile(bus.settingsHome() + "/config.xml");
    settings.OpenKey(core::cfg::PropertiesBind, true);
    settings.OpenSubKey(entity, true);
    settings.WriteString(core::cfg::BindUnit, unit);
    settings.SaveToFile();
  }

  comtest::PrivateBus bus;
  // QDBusConnection has no default constructor, so the member needs some name to begin with; SetUp
  // puts the real connection in its place. It is declared after the bus and is therefore destroyed
  // before it.
  QDBusConnection client{QString()};
  Facts facts;
};

// The entries of "Properties" by code: code -> sub-attribute -> value.
QMap<QString, QMap<QString, QString>> entries(const pellund::IBOObject& o) {
  // Entries with the same code fall into one inner map, where a later sub-attribute replaces an
  // earlier one of the same name. A property with a second value for a context must therefore be
  // read from the raw list. A missing "Properties" attribute gives an empty map, the same as an
  // empty list.
  QMap<QString, QMap<QString, QString>> out;
  const pellund::IBOAttribute* list = o.Attributes().Find("Properties");
  for (int i = 0; list && i < list->Attributes().Count(); ++i) {
    const pellund::IBOAttribute* e = list->Attributes().Item(i);
    for (int j = 0; j < e->Attributes().Count(); ++j)
      out[e->Value()][e->Attributes().Item(j)->Name()] = e->Attributes().Item(j)->Value();
  }
  return out;
}

QString attr(const pellund::IBOObject& o, const QString& name) {
  // The marker text tells an absent attribute from one that is present but empty, which a plain
  // empty string could not.
  const pellund::IBOAttribute* a = o.Attributes().Find(name);
  return a ? a->Value() : QString("<none>");
}

// The method calls one program makes to other programs on the bus (the bus
// itself aside), as dbus-monitor sees them.
class BusCalls {
 public:
  BusCalls(const comtest::PrivateBus& bus, const QDBusConnection& client, const QString& name)
      : client_(client), name_(name) {
    // The profile format prints one message a line with tabs between the fields, which take()
    // splits. Becoming a monitor takes a while after the process starts, hence up to 20 tries of
    // at most about a second each; if none succeeds, ok() stays false.
    monitor_.start("dbus-monitor", {"--address", bus.address(), "--profile", "type='method_call'"});
    // The monitor shows calls only once it has become one: mark until it does.
    for (int attempt = 0; attempt < 20 && !ok_ && monitor_.waitForStarted(); ++attempt) ok_ = sync(10);
    // Drops the calls seen while starting up, so that the first take() counts from the end of the
    // constructor.
    seen_.clear();
  }
  ~BusCalls() {
    monitor_.kill();
    monitor_.waitForFinished();
  }
  bool ok() const { return ok_; }
  // The calls since the last take.
  int take() {
    // Waits until the monitor has shown everything up to now. When the marker does not come
    // through the result is -1, and the lines collected so far stay and are counted by the next
    // take().
    if (!sync()) return -1;
    // The monitor prints the sender's unique name, such as :1.7, never the well-known one, so the
    // name has to be resolved. It is looked up at each take because a restarted program gets a new
    // unique name; calls of an earlier copy are then not counted.
    const QString owner = client_.interface()->serviceOwner(name_).value();
    int calls = 0;
    for (const QString& line : seen_) {
      const QStringList f = line.split('\t');  // type time serial sender destination path interface member
      if (f.size() > 4 && f[0] == "mc" && f[3] == owner && f[4] != "org.freedesktop.DBus") ++calls;
    }
    seen_.clear();
    return calls;
  }

 private:
  // Sends a call the monitor must show, and reads up to it.
  bool sync(int rounds = 100) {
    // The bus passes messages on in order, so once the marker is seen, all calls made before it
    // have been seen too. The counter gives each marker a path of its own: if m1 arrives late
    // while m2 is awaited, it is taken for an ordinary line.
    const QString path = QString("/marker/m%1").arg(++marker_);
    client_.call(
        QDBusMessage::createMethodCall("org.freedesktop.DBus", path, "org.freedesktop.DBus.Peer", "Ping"));
    for (int waited = 0; waited < rounds; ++waited) {
      // Returns as soon as output arrives, so the rounds limit the number of waits and not the
      // exact time: 100 rounds are ten seconds at the longest.
      monitor_.waitForReadyRead(100);
      pending_ += QString::fromUtf8(monitor_.readAll());
      qsizetype end;
      // Takes whole lines only. A line cut off by the end of a read stays in pending_ until its
      // rest arrives, and lines behind the marker stay there for the next sync.
      while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (line.contains(path)) return true;
        seen_ << line;
      }
    }
    return false;
  }

  QProcess monitor_;
  QDBusConnection client_;
  QString name_;
  QString pending_;
  QStringList seen_;
  int marker_ = 0;
  bool ok_ = false;
};

}  // namespace

TEST_F(Requests, PropertiesOfAMaterialBySetOfOptions) {
  IPellundProvider p = IPellundProvider::Create(client);
  // No "Options" here: the answer then lists own and inherited values alike, but no parent
  // objects. The table below goes through the bits one by one.
  pellund::IBOResponse& r =
      run(p, "Properties", {{"Action", "GET"}, {"ClassID", "Material"}, {"ObjectID", facts.material}});
  ASSERT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  ASSERT_EQ(r.Count(), 1);
  const pellund::IBOObject& m = *r.Item(0);
  EXPECT_EQ(m.ClassID(), "Material");
  EXPECT_EQ(m.DisplayName(), "Сталь 20 ГОСТ 1050-2013");
  EXPECT_EQ(attr(m, "Name"), "Сталь 20");
  EXPECT_EQ(attr(m, "Document"), "ГОСТ 1050-2013");
  auto e = entries(m);
  ASSERT_TRUE(e.contains("SIGMA_B"));
  EXPECT_EQ(e["SIGMA_B"]["PropID"], facts.tensile);
  EXPECT_EQ(e["SIGMA_B"]["ValueType"], "1");
  // 410 MPa expressed in pascals, the basic unit, is 410e6.
  EXPECT_DOUBLE_EQ(e["SIGMA_B"]["Value"].toDouble(), 410e6) << "basic units";
  EXPECT_EQ(e["SIGMA_B"]["MUnitID"], kPascal);
  EXPECT_EQ(e["SIGMA_B"]["MUnitDesignation"], "Па");
  // A look-up in the map gives an empty string for a missing key, so this holds whether
  // "Inherited" is empty or left out.
  EXPECT_EQ(e["SIGMA_B"]["Inherited"], "");
  // An inherited value names its source as class, colon, identifier; here that is the group on
  // which prepare() put the text.
  EXPECT_EQ(e["NOTE"]["Inherited"], "MaterialGroup:" + facts.group);
  EXPECT_EQ(e["NOTE"]["Value"], "группа");
  EXPECT_EQ(m.Objects().Count(), 0) << "without bit 4 no parent";

  // Options is a sum of bits. Bit 1 lists the values, so 0 and 16 list none; 17 is 16 + 1 and
  // leaves out the inherited NOTE; 5 is 4 + 1 and adds the parent. A list of codes narrows the
  // answer, ignores case and drops unknown codes. Keep the case with 5 last, because the check
  // after the loop reads the answer it leaves behind.
  struct Case {
    QString options;
    QStringList codes;
    QStringList expected;  // codes listed
    int children;
  } cases[] = {
      {"0", {}, {}, 0},
      {"16", {}, {}, 0},
      {"17", {}, {"HB", "RO", "SIGMA_B", "SIGMA_T"}, 0},
      {"1", {"sigma_b", "NOSUCH"}, {"SIGMA_B"}, 0},
      {"5", {"RO"}, {"RO"}, 1},
  };
  for (const Case& c : cases) {
    // Action, verb and class are in lower case here and were capitalised above; both spellings
    // must be understood.
    p.Request().SetName("properties");
    p.Request().Attributes().Add("Action", "get");
    p.Request().Attributes().Add("ClassID", "material");
    p.Request().Attributes().Add("ObjectID", facts.material);
    p.Request().Attributes().Add("Options", c.options);
    if (!c.codes.isEmpty()) {
      pellund::IBOAttribute* list = p.Request().Attributes().Add("Properties");
      // The codes all go under the same sub-attribute name, one entry for each code, so the list
      // may hold several attributes called PropCode.
      for (const QString& code : c.codes) list->Attributes().Add("PropCode", code);
    }
    p.Execute();
    ASSERT_EQ(p.Response().Count(), 1) << c.options.toStdString();
    const pellund::IBOObject& o = *p.Response().Item(0);
    EXPECT_NE(attr(o, "Properties"), "<none>") << "always present";
    // QMap returns its keys sorted, so the expected codes must be written in alphabetical order,
    // whatever the order in the answer.
    EXPECT_EQ(QStringList(entries(o).keys()), c.expected) << c.options.toStdString();
    EXPECT_EQ(o.Objects().Count(), c.children) << c.options.toStdString();
  }
  // Bit 4: the parent chain up to the root group.
  const pellund::IBOObject& chained = *p.Response().Item(0);
  ASSERT_EQ(chained.Objects().Count(), 1);
  EXPECT_EQ(chained.Objects().Item(0)->ObjectID(), facts.group);
  EXPECT_EQ(chained.Objects().Item(0)->Objects().Count(), 1) << "the group's own parent";
}

TEST_F(Requests, PropertiesOfASortamentAndAnInstance) {
  IPellundProvider p = IPellundProvider::Create(client);
  pellund::IBOResponse& s =
      run(p, "properties", {{"Action", "get"}, {"ClassID", "Sortament"}, {"ObjectID", facts.sortament}});
  ASSERT_EQ(s.Count(), 1) << s.ErrorText().toStdString();
  // Stored: the name alone; shown: the name, a blank, the standard's name.
  EXPECT_EQ(attr(*s.Item(0), "Name"), "Круг горячекатаный");
  EXPECT_EQ(attr(*s.Item(0), "Document"), "ГОСТ 2590-2006");
  EXPECT_EQ(s.Item(0)->DisplayName(), "Круг горячекатаный ГОСТ 2590-2006");
  // Both the number of the children and their order are part of the answer: first the shape, then
  // the processing.
  ASSERT_EQ(s.Item(0)->Objects().Count(), 2);
  EXPECT_EQ(s.Item(0)->Objects().Item(0)->ObjectID(), facts.shape);
  EXPECT_EQ(s.Item(0)->Objects().Item(1)->ObjectID(), facts.processing);

  pellund::IBOResponse& r =
      run(p, "properties", {{"Action", "get"}, {"ClassID", "SortamentEx"}, {"ObjectID", facts.instance}});
  ASSERT_EQ(r.Count(), 1) << r.ErrorText().toStdString();
  const pellund::IBOObject& i = *r.Item(0);
  EXPECT_EQ(i.ClassID(), "SortamentEx");
  EXPECT_NE(attr(i, "Code"), "<none>");
  EXPECT_EQ(attr(i, "Document"), "ГОСТ 1050-2013");
  // Materials designates it through the translator beside it, the same text
  // for the request and as the object's name.
  EXPECT_EQ(attr(i, "Designation"), "Круг 20 ГОСТ 2590-2006 / 20 ГОСТ 1050-2013");
  EXPECT_EQ(i.DisplayName(), "Круг 20 ГОСТ 2590-2006 / 20 ГОСТ 1050-2013");
  // The attribute's own value is the size as the user reads it, 20. The single dimensions lie one
  // level below, and the figures of each dimension one level below that.
  const pellund::IBOAttribute* typo = i.Attributes().Find("TypoSize");
  ASSERT_TRUE(typo);
  EXPECT_EQ(typo->Value(), "20");
  // The diameter, then the area and the mass of one metre from the standard's table.
  ASSERT_EQ(typo->Attributes().Count(), 3);
  EXPECT_EQ(typo->Attributes().Item(2)->Value(), "M");
  // The figure agrees with the geometry: a circle of 0.02 m has an area of 3.14e-4 square metres,
  // and with steel at about 7850 kg per cubic metre one metre weighs 2.466 kg.
  EXPECT_DOUBLE_EQ(typo->Attributes().Item(2)->Attributes().Find("Value")->AsFloat(), 2.47);
  const pellund::IBOAttribute* d = typo->Attributes().Item(0);
  EXPECT_EQ(d->Name(), "DefSize");
  EXPECT_EQ(d->Value(), "D");
  EXPECT_EQ(d->Attributes().Find("DefSizeName")->Value(), "Диаметр");
  // The size is 20 in millimetres, but its value is given in the basic unit: 20 / 1000 = 0.02.
  EXPECT_DOUBLE_EQ(d->Attributes().Find("Value")->AsFloat(), 0.02) << "basic units: metres";
  EXPECT_EQ(d->Attributes().Find("MUnitDesignation")->Value(), "м");
  // Children: the sortament (with shape and processing) and the material.
  ASSERT_EQ(i.Objects().Count(), 2);
  EXPECT_EQ(i.Objects().Item(0)->ObjectID(), facts.sortament);
  EXPECT_EQ(i.Objects().Item(0)->Objects().Count(), 2);
  EXPECT_EQ(i.Objects().Item(1)->ClassID(), "Material");
  // The instance inherits the material's values.
  EXPECT_TRUE(entries(i).contains("SIGMA_B"));

  // Without bit 2 no defined sizes.
  pellund::IBOResponse& bare =
      run(p, "properties",
          {{"Action", "get"}, {"ClassID", "SortamentEx"}, {"ObjectID", facts.instance}, {"Options", "1"}});
  // Only the sub-attributes disappear; "TypoSize" itself must still be there, as it is followed
  // here without a test for null.
  EXPECT_EQ(bare.Item(0)->Attributes().Find("TypoSize")->Attributes().Count(), 0);
}

TEST_F(Requests, PropertiesAsXmlHoldsTheSameValues) {
  IPellundProvider p = IPellundProvider::Create(client);
  const Attrs ask{{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", facts.material}};
  // Copied into plain maps at once, because the next run on the same provider brings a new
  // response.
  const auto expected = entries(*run(p, "properties", ask).Item(0));
  pellund::IBOResponse& r = run(p, "PropertiesAsXml", ask);
  ASSERT_EQ(r.ErrorCode(), 0);
  ASSERT_EQ(r.Count(), 1);
  EXPECT_EQ(r.Item(0)->Attributes().Count(), 0) << "the result object's attributes are emptied";
  pugi::xml_document doc;
  // The XML is an attribute of the response as a whole, not of the result object, whose own
  // attributes are empty.
  const QByteArray xml = r.Attributes().Find("xml")->Value().toUtf8();
  ASSERT_TRUE(doc.load_buffer(xml.constData(), xml.size())) << xml.toStdString();
  const pugi::xml_node root = doc.document_element();
  EXPECT_STREQ(root.name(), "Properties");
  EXPECT_STREQ(root.first_child().name(), "Options");
  EXPECT_STRNE(root.first_child().attribute("DecimalSeparator").value(), "");
  // Rebuilt in the shape entries() gives, so that the two forms can be compared as a whole. An
  // empty XML attribute is kept only if the plain answer has that name too; one with text is
  // always kept, so a value found only in the XML makes the comparison fail.
  QMap<QString, QMap<QString, QString>> got;
  for (pugi::xml_node e : root.children("Property")) {
    int count = 0;
    const QString code = QString::fromUtf8(e.attribute("PropCode").value());
    for (pugi::xml_attribute a : e.attributes()) {
      ++count;
      const QString name = QString::fromUtf8(a.name()), value = QString::fromUtf8(a.value());
      // Entries carry only the values of their type; the XML has every name.
      if (name != "PropCode" && (!value.isEmpty() || expected[code].contains(name))) got[code][name] = value;
    }
    // Eleven named values and PropCode itself, in every element, whatever the type of the
    // property.
    EXPECT_EQ(count, 12);
  }
  EXPECT_EQ(got, expected);
}

TEST_F(Requests, SetPropertyIsReadBackByANewClientAfterARestart) {
  IPellundProvider p = IPellundProvider::Create(client);
  struct Case {
    QString prop;
    Attrs value;
    QMap<QString, QString> expected;
  } cases[] = {
      {facts.tensile, {{"Value", "500"}}, {{"ValueType", "1"}, {"Value", "500"}}},
      {facts.grade, {{"Value", "B"}}, {{"ValueType", "5"}, {"Value", "B"}}},
      {facts.weldable, {{"Value", "1"}}, {{"ValueType", "6"}, {"Value", "1"}}},
      {facts.note, {{"Value", "своя"}}, {{"ValueType", "4"}, {"Value", "своя"}, {"Inherited", ""}}},
  };
  for (const Case& c : cases) {
    // No ValueType is sent for these four, so the server must tell from the definition how to read
    // the text: as a number, an enumeration item, a yes/no or free text.
    Attrs a{{"ClassID", "Material"}, {"ObjectID", facts.material}, {"PropID", c.prop}};
    a += c.value;
    pellund::IBOResponse& r = run(p, "SetProperty", a);
    EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
  }
  // A range with a context, in one request.
  pellund::IBOResponse& r = run(p, "setproperty",
                                {{"ClassID", "material"},
                                 {"ObjectID", facts.material},
                                 {"PropID", facts.tensile},
                                 {"ContextID", facts.context},
                                 {"ValueType", "2"},
                                 {"MinValue", "400"},
                                 {"MaxValue", "450,5"}});
  EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();

  // The old process has to end before the values are read, so that they can only come from the
  // file. The second client is created after this point because its hold on the server would keep
  // the old process alive.
  restart(p);
  IPellundProvider other = IPellundProvider::Create(bus.connect("other"));
  pellund::IBOResponse& back =
      run(other, "properties", {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", facts.material}});
  ASSERT_EQ(back.Count(), 1);
  const auto e = entries(*back.Item(0));
  EXPECT_DOUBLE_EQ(e["SIGMA_B"]["Value"].toDouble(), 500) << "no binding: the user works in the basic unit";
  EXPECT_EQ(e["GRADE"]["Value"], "B");
  EXPECT_EQ(e["WELDABLE"]["Value"], "1");
  EXPECT_EQ(e["NOTE"]["Value"], "своя") << "the own value hides the group's";
  EXPECT_EQ(e["NOTE"]["Inherited"], "");
  // The context's value is an entry of its own.
  const pellund::IBOAttribute* list = back.Item(0)->Attributes().Find("Properties");
  int ranges = 0;
  for (int i = 0; i < list->Attributes().Count(); ++i) {
    const pellund::IBOAttribute* x = list->Attributes().Item(i);
    // Followed without a test for null, so each entry is expected to carry a ContextID, empty or
    // not.
    if (x->Attributes().Find("ContextID")->Value() != facts.context) continue;
    ++ranges;
    EXPECT_EQ(x->Attributes().Find("ContextName")->Value(), "При 20 °C");
    EXPECT_EQ(x->Attributes().Find("ValueType")->Value(), "2");
    EXPECT_DOUBLE_EQ(x->Attributes().Find("MinValue")->AsFloat(), 400);
    // Sent as 450,5 with a decimal comma and read back as the number 450.5.
    EXPECT_DOUBLE_EQ(x->Attributes().Find("MaxValue")->AsFloat(), 450.5);
  }
  EXPECT_EQ(ranges, 1);
}

TEST_F(Requests, SetPropertyTakesTheUsersUnitAndPropertiesAnswersTheBasicOne) {
  // The binding is in the settings before the first client starts the server. The 520 sent below
  // then means megapascals and must come back as 520e6 pascals.
  bind(kTensileEntity, kMegapascal);
  IPellundProvider p = IPellundProvider::Create(client);
  ASSERT_EQ(run(p, "setproperty",
                {{"ClassID", "Material"},
                 {"ObjectID", facts.material},
                 {"PropID", facts.tensile},
                 {"Value", "520"}})
                .ErrorCode(),
            0);
  pellund::IBOResponse& r =
      run(p, "properties", {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", facts.material}});
  const auto e = entries(*r.Item(0));
  EXPECT_DOUBLE_EQ(e["SIGMA_B"]["Value"].toDouble(), 520e6);
  EXPECT_EQ(e["SIGMA_B"]["MUnitID"], kPascal);
}

TEST_F(Requests, BadInputGetsItsErrorAndWritesNothing) {
  IPellundProvider p = IPellundProvider::Create(client);
  const Attrs target{{"ClassID", "Material"}, {"ObjectID", facts.material}};
  // Code 2 stands for an object that does not exist, 3 for a missing attribute, 4 for a value that
  // is not allowed and 7 for a blank one. In a range the blame falls on the bound that does not
  // fit: for 5 to 4 it is MaxValue, and for a value of 5 within 6 to 7 it is MinValue. 1e999 looks
  // like a number but is too large for a double.
  struct Case {
    Attrs attrs;
    int code;
    QString text;
  } cases[] = {
      {{{"ClassID", "Material"}, {"ObjectID", "VNOSUCH"}, {"PropID", facts.tensile}, {"Value", "1"}},
       2,
       "ObjectID. Объект класса \"Material\" с идентификатором \"VNOSUCH\" не существует"},
      {target + Attrs{{"PropID", "VNOSUCH"}, {"Value", "1"}}, 2,
       "PropID. Объект класса \"PropDef\" с идентификатором \"VNOSUCH\" не существует"},
      {target + Attrs{{"PropID", facts.tensile}, {"ContextID", "VNOSUCH"}, {"Value", "1"}}, 2,
       "ContextID. Объект класса \"Context\" с идентификатором \"VNOSUCH\" не существует"},
      {target + Attrs{{"Value", "1"}}, 3, "setproperty. Отсутствует атрибут \"PropID\""},
      {target + Attrs{{"PropID", facts.tensile}, {"ValueType", "2"}, {"MinValue", "1"}}, 3,
       "setproperty. Отсутствует атрибут \"MaxValue\""},
      {target + Attrs{{"PropID", " "}, {"Value", "1"}}, 7,
       "Атрибут \"PropID\" должен иметь непустое значение"},
      {target + Attrs{{"PropID", facts.tensile}, {"Value", "пятьсот"}}, 4,
       "setproperty. \"пятьсот\" - недопустимое значение атрибута \"Value\""},
      {target + Attrs{{"PropID", facts.tensile}, {"Value", "1e999"}}, 4,
       "setproperty. \"1e999\" - недопустимое значение атрибута \"Value\""},
      {target + Attrs{{"PropID", facts.tensile}, {"ValueType", "4"}, {"Value", "1"}}, 4,
       "setproperty. \"4\" - недопустимое значение атрибута \"ValueType\""},
      {target + Attrs{{"PropID", facts.tensile}, {"ValueType", "2"}, {"MinValue", "5"}, {"MaxValue", "4"}}, 4,
       "setproperty. \"4\" - недопустимое значение атрибута \"MaxValue\""},
      {target + Attrs{{"PropID", facts.tensile},
                      {"ValueType", "3"},
                      {"Value", "5"},
                      {"MinValue", "6"},
                      {"MaxValue", "7"}},
       4, "setproperty. \"6\" - недопустимое значение атрибута \"MinValue\""},
      {target + Attrs{{"PropID", facts.grade}, {"Value", "C"}}, 4,
       "setproperty. \"C\" - недопустимое значение атрибута \"Value\""},
      {target + Attrs{{"PropID", facts.grade}, {"Value", "b"}}, 4,
       "setproperty. \"b\" - недопустимое значение атрибута \"Value\""},
      {target + Attrs{{"PropID", facts.weldable}, {"Value", "2"}}, 4,
       "setproperty. \"2\" - недопустимое значение атрибута \"Value\""},
      {{{"ClassID", "Sortament"}, {"ObjectID", facts.sortament}, {"PropID", facts.tensile}, {"Value", "1"}},
       4,
       "setproperty. \"sortament\" - недопустимое значение атрибута \"ClassID\""},
  };
  for (const Case& c : cases) {
    pellund::IBOResponse& r = run(p, "setproperty", c.attrs);
    EXPECT_EQ(r.ErrorCode(), c.code) << c.text.toStdString();
    EXPECT_EQ(r.ErrorText(), c.text);
  }
  // "set" of "properties" writes nothing and says so.
  for (const QString action : {"properties", "propertiesasxml"}) {
    pellund::IBOResponse& r = run(p, action, target + Attrs{{"Action", "set"}});
    EXPECT_EQ(r.ErrorCode(), 4) << action.toStdString();
    EXPECT_EQ(r.ErrorText(), action + ". \"set\" - недопустимое значение атрибута \"Action\"");
    EXPECT_EQ(r.Count(), 0);
  }
  // Options that are not a number get code 4, and so does an unknown class below; code 2 is for an
  // unknown object of a known class.
  pellund::IBOResponse& bad = run(p, "properties", target + Attrs{{"Action", "get"}, {"Options", "x"}});
  EXPECT_EQ(bad.ErrorCode(), 4);
  EXPECT_EQ(
      run(p, "properties", {{"Action", "get"}, {"ClassID", "Unobtainium"}, {"ObjectID", "V1"}}).ErrorCode(),
      4);

  // Nothing pending was saved at the end of the run.
  restart(p);
  // Read by a new process, so this shows what is in the file. GRADE and WELDABLE are defined in
  // the catalogue but have no value for this material, so an entry for either would mean that a
  // refused request had left something behind.
  const auto e = entries(*run(p, "properties", target + Attrs{{"Action", "get"}}).Item(0));
  EXPECT_DOUBLE_EQ(e["SIGMA_B"]["Value"].toDouble(), 410e6);
  EXPECT_FALSE(e.contains("GRADE"));
  EXPECT_FALSE(e.contains("WELDABLE"));
}

TEST_F(Requests, TaskInfoAndFileVersion) {
  IPellundProvider p = IPellundProvider::Create(client);
  pellund::IBOResponse& v = run(p, "FileVersion");
  QStringList names;
  for (int i = 0; i < v.Attributes().Count(); ++i) names << v.Attributes().Item(i)->Name();
  // Compares the order as well as the names; taskinfo must begin with the same five and add its
  // own after them.
  EXPECT_EQ(names, (QStringList{"Version", "Major", "Minor", "Release", "Build"}));
  const QString version = v.Attributes().Find("Version")->Value();
  EXPECT_EQ(version, v.Attributes().Find("Major")->Value() + "." + v.Attributes().Find("Minor")->Value() +
                         "." + v.Attributes().Find("Release")->Value() + "." +
                         v.Attributes().Find("Build")->Value());

  pellund::IBOResponse& t = run(p, "taskinfo");
  names.clear();
  for (int i = 0; i < t.Attributes().Count(); ++i) names << t.Attributes().Item(i)->Name();
  EXPECT_EQ(names, (QStringList{"Version", "Major", "Minor", "Release", "Build", "TaskVersion", "Alias",
                                "UserName", "Password", "ExeFileName", "AliasDriverName", "AliasType",
                                "Version.Num", "Version.SubNum"}));
  // Find() is followed without a test for null, so use it only for names in the list checked just
  // above.
  const auto value = [&](const QString& n) { return t.Attributes().Find(n)->Value(); };
  EXPECT_EQ(value("Version"), version);
  EXPECT_EQ(value("TaskVersion"), "v1.2");
  EXPECT_EQ(value("Alias"), "MaterialsAccess") << "the alias the program opened";
  EXPECT_EQ(value("AliasDriverName"), "Access");
  EXPECT_EQ(value("AliasType"), "1");
  EXPECT_EQ(value("UserName"), "") << "the embedded catalogue has no login";
  EXPECT_EQ(value("Password"), "");
  // Both paths are resolved first, so a link or a relative part in one of them makes no
  // difference.
  EXPECT_EQ(QFileInfo(value("ExeFileName")).canonicalFilePath(),
            QFileInfo(MATERIALS_PROGRAM).canonicalFilePath());
  EXPECT_EQ(value("Version.Num"), "12");
  EXPECT_EQ(value("Version.SubNum"), "0");
  EXPECT_EQ(t.Attributes().ItemByName("Username")->Value(), "") << "look-ups ignore case";

  // No login was written into the settings.
  p = IPellundProvider();
  // The settings are read only after the server has ended, so anything it saves on its way out is
  // included.
  ASSERT_TRUE(bus.waitForOwner(client, kMaterials, false));
  QFile config(bus.settingsHome() + "/config.xml");
  // If there is no settings file the text is empty, which counts as no login written.
  const QString text = config.open(QIODevice::ReadOnly) ? QString::fromUtf8(config.readAll()) : QString();
  EXPECT_FALSE(text.contains("Password", Qt::CaseInsensitive)) << text.toStdString();
  EXPECT_FALSE(text.contains("SYSDBA")) << text.toStdString();
}

TEST_F(Requests, UnitListingsMatchOrvandoAndUserUnitsFollowABinding) {
  IPellundProvider p = IPellundProvider::Create(client);
  const orvando::IOrvando server = orvando::IOrvando::Create(client);
  // Orvando is asked directly and serves as the reference: the listings of Materials must match it
  // item by item and in the same order.
  const orvando::IMNatureCol natures = server.MNatureCol();
  ASSERT_GT(natures.Count(), 1);

  pellund::IBOResponse& all = run(p, "MeasurementEntities");
  ASSERT_EQ(all.Count(), natures.Count());
  for (int i = 0; i < natures.Count(); ++i) {
    const orvando::IMNature n = natures.Item(i);
    const pellund::IBOObject& o = *all.Item(i);
    EXPECT_EQ(o.ClassID(), "MeasurementEntity");
    EXPECT_EQ(o.ObjectID(), n.ID());
    EXPECT_EQ(o.DisplayName(), n.Name());
    const orvando::IMUnitCol units = n.MUnitCol();
    ASSERT_EQ(o.Objects().Count(), units.Count());
    int basic = 0;
    for (int j = 0; j < units.Count(); ++j) {
      const pellund::IBOObject& u = *o.Objects().Item(j);
      EXPECT_EQ(u.ClassID(), "MeasurementUnit");
      EXPECT_EQ(u.ObjectID(), units.Item(j).ID());
      EXPECT_EQ(u.DisplayName(), units.Item(j).Name());
      EXPECT_EQ(attr(u, "Designation"), units.Item(j).Designation());
      EXPECT_EQ(attr(u, "Code").toInt(), units.Item(j).okeiCode());
      // Adds 1 for each unit marked as basic, so the check after the loop demands exactly one for
      // each nature.
      basic += u.Attributes().Find("Basic")->AsBoolean();
    }
    EXPECT_EQ(basic, 1) << n.Name().toStdString();
  }

  // The identifier of the nature that megapascal belongs to. It serves as the object to ask for,
  // as the key in the user units and later as the entity to bind.
  const QString pressure = server.MUnit(kMegapascal).MNature().ID();
  pellund::IBOResponse& one = run(p, "measuremententity", {{"ObjectID", pressure}});
  ASSERT_EQ(one.Count(), 1);
  EXPECT_EQ(one.Item(0)->ObjectID(), pressure);
  pellund::IBOResponse& unit = run(p, "measurementunit", {{"ObjectID", kMillimetre}});
  ASSERT_EQ(unit.Count(), 1);
  EXPECT_EQ(attr(*unit.Item(0), "Designation"), "мм");
  EXPECT_EQ(attr(*unit.Item(0), "Basic"), "0");

  // The last case sends an identifier that exists but belongs to a unit. An object is looked up
  // within the class asked for, so a unit is not accepted as an entity and the error is the same
  // as for an unknown one.
  struct Bad {
    QString action, id, text;
  } bad[] = {
      {"measurementunit", "VNOSUCH",
       "MeasurementUnit. Объект класса \"MeasurementUnit\" с идентификатором \"VNOSUCH\" не существует"},
      {"measuremententity", "VNOSUCH",
       "MeasurementEntity. Объект класса \"MeasurementEntity\" с идентификатором \"VNOSUCH\" не существует"},
      {"measuremententity", kMillimetre,
       "MeasurementEntity. Объект класса \"MeasurementEntity\" с идентификатором \"" + kMillimetre +
           "\" не существует"},
  };
  for (const Bad& b : bad) {
    pellund::IBOResponse& r = run(p, b.action, {{"ObjectID", b.id}});
    EXPECT_EQ(r.ErrorCode(), 2);
    EXPECT_EQ(r.ErrorText(), b.text);
    EXPECT_EQ(r.Count(), 0);
  }

  // "measurementunitselect" opens the picker, which waits for the user of
  // this Materials: apps/Materials/tests/UnitSelectBusTest.cpp answers it.

  const auto userUnits = [&] {
    // This action answers with attributes of the response and no objects: the name is the nature's
    // identifier and the value that of the unit.
    QMap<QString, QString> out;
    pellund::IBOResponse& r = run(p, "measurementuserunits");
    for (int i = 0; i < r.Attributes().Count(); ++i)
      out[r.Attributes().Item(i)->Name()] = r.Attributes().Item(i)->Value();
    return out;
  };
  const auto before = userUnits();
  // There is one attribute for each nature, bound or not; without a binding it names the basic
  // unit.
  ASSERT_EQ(before.size(), natures.Count());
  for (int i = 0; i < natures.Count(); ++i)
    EXPECT_EQ(before[natures.Item(i).ID()], natures.Item(i).BasicUnit().ID());
  EXPECT_EQ(before[pressure], kPascal);

  bind(pressure, kMegapascal);
  restart(p);
  auto after = userUnits();
  EXPECT_EQ(after[pressure], kMegapascal);
  // Puts the one expected change back, so that comparing the whole maps shows any other
  // difference.
  after[pressure] = kPascal;
  EXPECT_EQ(after, before) << "only the bound nature changes";
}

// The units of a request come from the server once per copy of it: asked
// again, "properties" of one material with four values costs at most one
// call to Orvando; a new copy of the server with changed data is seen.
TEST_F(Requests, PropertiesAskTheUnitsServerOnceAndSeeANewCopyOfIt) {
  // A copy, because the test changes the data later on. Copying a file also copies its
  // permissions, so a read-only source would leave a copy that cannot be written; they are set
  // anew. The alias must point to the copy before the first request starts Orvando.
  const QString units = bus.dataHome() + "/units.sqlite";
  ASSERT_TRUE(QFile::copy(UNITS_DATABASE, units));
  QFile::setPermissions(units, QFile::ReadOwner | QFile::WriteOwner);
  dbalias::AliasStore(bus.settingsHome() + "/aliases.ini")
      .define("MeasurementAccess", {"QSQLITE", units, {}, 0, {}, {}});
  const QString orvando = com::busName(orvando::serverName());
  BusCalls calls(bus, client, kMaterials);
  ASSERT_TRUE(calls.ok()) << "dbus-monitor did not start";
  IPellundProvider p = IPellundProvider::Create(client);
  const auto ask = [&] {
    // The same request is sent several times through one provider, and run() only adds attributes.
    p.Request().Attributes().Clear();
    pellund::IBOResponse& r =
        run(p, "properties",
            {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", facts.material}, {"Options", "17"}});
    EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
    return r.Count() == 1 ? entries(*r.Item(0)) : QMap<QString, QMap<QString, QString>>();
  };
  auto e = ask();
  ASSERT_EQ(e.keys(), QStringList({"HB", "RO", "SIGMA_B", "SIGMA_T"}));
  EXPECT_EQ(e["SIGMA_B"]["MUnitDesignation"], "Па");
  // Only printed, since the first request may need several questions to learn the units. Taking
  // the count also sets it back to zero for the repeated requests.
  const int first = calls.take();
  std::printf("calls to Orvando, first request: %d\n", first);
  for (int again = 0; again < 2; ++again) {
    e = ask();
    EXPECT_EQ(e["SIGMA_B"]["MUnitDesignation"], "Па");
    EXPECT_EQ(e["SIGMA_B"]["MUnitID"], kPascal);
    EXPECT_LE(calls.take(), 1) << "units known: request " << again + 2;
  }

  // The server dies; its database changes; a new copy starts.
  const uint pid = client.interface()->servicePid(orvando).value();
  // Must hold before the signal is sent: kill() with a pid of 0 would hit the whole process group
  // of the test.
  ASSERT_GT(pid, 0u);
  ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
  // Killing is not instant for the bus. Only when the name is free does the next question start a
  // new process instead of reaching for the dead one.
  ASSERT_TRUE(bus.waitForOwner(client, orvando, false));
  {
    // The connection and the query live in a block of their own, as Qt wants no user of a
    // connection left when removeDatabase() is called.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "units");
    db.setDatabaseName(units);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(QString("UPDATE BASICUNIT SET DESIGNATION = 'Pa' WHERE OBJECTID = '%1'").arg(kPascal)));
    // Exactly one row, which proves that pascal is stored in this table and that the change took
    // effect.
    ASSERT_EQ(q.numRowsAffected(), 1);
  }
  QSqlDatabase::removeDatabase("units");
  // Starts the new copy and shows that it reads the changed data, so that a wrong answer below can
  // be put down to Materials.
  EXPECT_EQ(orvando::IOrvando::Create(client).MUnit(kPascal).Designation(), "Pa");
  e = ask();
  EXPECT_EQ(e["SIGMA_B"]["MUnitDesignation"], "Pa") << "the new copy's data";
  EXPECT_EQ(e["SIGMA_B"]["MUnitID"], kPascal);
  // Fetching the units again from the new copy costs calls, which are thrown away here. The next
  // request must again manage with at most one.
  calls.take();
  e = ask();
  EXPECT_EQ(e["SIGMA_B"]["MUnitDesignation"], "Pa");
  EXPECT_LE(calls.take(), 1);
}

// A units server that stops answering (stopped before a unit was asked) no
// longer holds the catalogue: the request that asks it gets error 11 once
// the time-out has run, other clients are served while it waits, and once
// the server is known silent its questions fail at once until it answers
// again.
TEST_F(Requests, AUnitsServerThatDoesNotAnswerHoldsNoOtherClient) {
  const QString orvando = com::busName(orvando::serverName());
  IPellundProvider p = IPellundProvider::Create(client);
  // Starts Orvando, so that there is a process to stop.
  ASSERT_EQ(run(p, "measuremententities").ErrorCode(), 0) << "the units server runs";
  const uint pid = client.interface()->servicePid(orvando).value();
  ASSERT_GT(pid, 0u);
  // A stopped process keeps its bus name and its connection but handles nothing. To Materials it
  // looks present and silent, unlike a killed one, whose name disappears.
  ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
  // Lets the server run again however the test is left, including through a failed ASSERT; a
  // process that stays stopped could not react to an ordinary request to end.
  struct Resume {
    uint pid;
    ~Resume() { ::kill(pid_t(pid), SIGCONT); }
  } resume{pid};

  BusCalls calls(bus, client, kMaterials);
  ASSERT_TRUE(calls.ok()) << "dbus-monitor did not start";
  // One client asks for the units, without waiting for the answer here.
  QDBusConnection waiting = bus.connect("waiting");
  IPellundProvider theirs = IPellundProvider::Create(waiting);
  // Execute() of the provider would block until the answer is there, so the call is built by hand
  // and sent asynchronously. Its limit of 120000 ms, two minutes, leaves room for Materials to run
  // into its own time-out first and answer with error 11.
  pellund::IBORequest units;
  units.SetName("measuremententities");
  QDBusMessage call = QDBusMessage::createMethodCall(theirs.ref()->service(), theirs.ref()->path(),
                                                     theirs.ref()->interface(), "Execute");
  call << QVariant::fromValue(pellund::toWire(units));
  QDBusPendingCall pending = waiting.asyncCall(call, 120000);
  // Materials asked the stopped server: that request waits.
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.take() > 0; }, 20000));
  // Another client is answered meanwhile.
  IPellundProvider other = IPellundProvider::Create(bus.connect("other"));
  pellund::IBOResponse& info = run(other, "taskinfo");
  EXPECT_EQ(info.ErrorCode(), 0);
  // The proof that the two requests overlapped: if the first had already finished, the quick
  // answer to the other client would show nothing.
  EXPECT_FALSE(pending.isFinished()) << "the other client was answered only after the units request";
  pending.waitForFinished();
  ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();
  pellund::IBOResponse answered;
  // The response is the second argument of the reply. value(1) gives an invalid variant rather
  // than failing if the reply is shorter.
  pellund::readResponse(pending.reply().arguments().value(1), answered);
  EXPECT_EQ(answered.ErrorCode(), 11);
  EXPECT_EQ(answered.ErrorText().toStdString(), "Сервер единиц измерения недоступен");
  calls.take();  // the one question left with the silent server

  // Known silent now: every question gets 11, Status says so, nothing waits for it.
  EXPECT_EQ(other.Status() & 2, 2);
  // Asks for a material, which lies in the catalogue and not in Orvando. Its values need their
  // units, so the whole request is refused and no object is returned.
  pellund::IBOResponse& properties =
      run(other, "properties",
          {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", facts.material}, {"Options", "1"}});
  EXPECT_EQ(properties.ErrorCode(), 11) << properties.ErrorText().toStdString();
  EXPECT_EQ(properties.Count(), 0);
  EXPECT_EQ(calls.take(), 0) << "a silent server is asked nothing";

  // It answers again: so does the catalogue.
  ASSERT_EQ(::kill(pid_t(pid), SIGCONT), 0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Tried again until it succeeds, for at most 30 seconds, because Materials may take a
        // moment to notice that the server answers. Each try starts with an empty request.
        other.Request().Attributes().Clear();
        return run(other, "measuremententities").ErrorCode() == 0;
      },
      30000));
  EXPECT_GT(other.Response().Count(), 5);
}

// A units server that was killed is started again by the bus at the next
// question, not answered with error 11 for good.
TEST_F(Requests, AKilledUnitsServerIsStartedAgainByTheNextQuestion) {
  const QString orvando = com::busName(orvando::serverName());
  IPellundProvider p = IPellundProvider::Create(client);
  ASSERT_EQ(run(p, "measuremententities").ErrorCode(), 0);
  const uint pid = client.interface()->servicePid(orvando).value();
  ASSERT_GT(pid, 0u);
  ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
  // Waits until the bus has noticed the end of the process, so that the next question finds no
  // server at all and not one that is just going away.
  ASSERT_TRUE(bus.waitForOwner(client, orvando, false));
  // The first action has to bring the server back; the second shows that it goes on working.
  for (const char* action : {"measuremententities", "measurementuserunits"}) {
    SCOPED_TRACE(action);
    p.Request().Attributes().Clear();
    pellund::IBOResponse& r = run(p, action);
    EXPECT_EQ(r.ErrorCode(), 0) << r.ErrorText().toStdString();
    // One of the actions answers with objects and the other with attributes, so the sum serves for
    // both.
    EXPECT_GT(r.Count() + r.Attributes().Count(), 5);
  }
  const uint again = client.interface()->servicePid(orvando).value();
  EXPECT_GT(again, 0u);
  // A different process number shows that a new copy is running.
  EXPECT_NE(again, pid);
  // The bit that is set while the units server is known to be silent must be clear again.
  EXPECT_EQ(p.Status() & 2, 0);
}
