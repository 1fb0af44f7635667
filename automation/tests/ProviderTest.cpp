// The provider in process: attribute readers and their error codes, the
// class tables, dispatch, and the process-wide provider state.
#include <gtest/gtest.h>

#include <optional>

#include "automation/Actions.h"
#include "automation/BOException.h"
#include "automation/BOMatConst.h"
#include "automation/Provider.h"
#include "automation/ProviderHost.h"
#include "automation/RequestCommon.h"
#include "automation/handlers/Handlers.h"
#include "core/BORegistry.h"
#include "core/ConfigKeys.h"
#include "data/sample/SampleCatalogue.h"
#include "platform/base/Error.h"
#include "platform/dbalias/AliasStore.h"
#include "platform/objsys/Meta.h"
#include "platform/objsys/ObjectSystem.h"

using namespace automation;
using pellund::IBORequest;
using pellund::IBOResponse;
using Attrs = QList<QPair<QString, QString>>;

namespace {

// A host with no file behind it: the catalogue is built in memory. It claims an open database but
// no units server, and the Status() check further down depends on that pair.
class MemoryHost : public ProviderHost {
 public:
  // The system member is declared last in the class but is still constructed before this body
  // runs, so the builder gets a finished, empty system to fill.
  MemoryHost() { sample::buildCatalogue(system, 150); }
  bool AutomationMode() const override { return false; }
  void OpenForAutomation() override {}
  // The interface is const yet hands out a modifiable system. The cast is sound as long as no
  // MemoryHost is itself declared const.
  bo::ObjectSystem* ObjectSystem() const override { return const_cast<bo::ObjectSystem*>(&system); }
  bool DatabaseOpen() const override { return true; }
  bool UnitsServerReady() override { return false; }
  // Takes the id from the first material at run time, so tests need not know how the sample
  // builder numbers its objects. The extent must not be empty, since front() has no fallback.
  QString materialId() {
    return sample::value(system.extentObjects(*system.model().findClass(u"Material")).front(), "ObjectID")
        .toString();
  }

  bo::ObjectSystem system{sample::catalogueModel()};
};

// The provider code finds its host through process-wide state, which SetUp points at this
// fixture's own host. GoogleTest builds a new fixture for each test, so a material deleted in one
// test is back in the next.
class Provider : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHost(&host);
    RegisterHandlers();
  }
  // Runs while the host member still exists, so the global pointer is cleared before its target
  // goes.
  void TearDown() override { SetHost(nullptr); }
  MemoryHost host;
};

}  // namespace

// Each row gives the request's attributes, one reader call, and the expected result, code and
// text. Where a lambda compares the value read, "ok" means that the comparison held, not that the
// read succeeded.
TEST_F(Provider, ReadersWriteTheirErrorCodes) {
  const QString id = host.materialId();
  const struct {
    const char* what;
    Attrs attributes;
    std::function<bool(IBORequest&, IBOResponse&)> read;
    bool ok;
    int code;
    QString text;
  } cases[] = {
      {"required present",
       {{"ClassID", "Material"}},
       [](IBORequest& q, IBOResponse& r) {
         // The request holds "ClassID" and the reader asks for "classid": attribute names match
         // without regard to case.
         return ReadRequestAttribute(q, r, "classid", true) == "Material";
       },
       true,
       0,
       ""},
      {"required missing",
       {},
       [](IBORequest& q, IBOResponse& r) {
         // A missing required attribute is reported twice, by the marker returned and by code 3 in
         // the response. The row's "ok" is true since getting the marker is the expected outcome.
         return ReadRequestAttribute(q, r, "ClassID", true) == AbsentMarker;
       },
       true,
       3,
       "Properties. Отсутствует атрибут \"ClassID\""},
      {"optional missing",
       {},
       [](IBORequest& q, IBOResponse& r) {
         // An optional attribute reads as an empty string with no error, and the count shows that
         // asking for it did not add it to the request.
         return ReadRequestAttribute(q, r, "ClassID", false) == "" && q.Attributes().Count() == 0;
       },
       true,
       0,
       ""},
      {"value outside the list, lower-cased",
       {{"ClassID", "BOGUS"}},
       [](IBORequest& q, IBOResponse& r) { return CheckAttributeValue(q, r, "ClassID", ClassIdTable()); },
       false,
       4,
       "Properties. \"bogus\" - недопустимое значение атрибута \"ClassID\""},
      {"value in the list",
       {{"ClassID", "MATERIAL"}},
       [](IBORequest& q, IBOResponse& r) { return CheckAttributeValue(q, r, "ClassID", ClassIdTable()); },
       true,
       0,
       ""},
      {"integer with blanks",
       {{"Options", " 12 "}},
       [](IBORequest& q, IBOResponse& r) {
         // Blanks around the number are dropped, so " 12 " reads as 12, while "12a" in the next
         // row is refused whole rather than read as 12.
         int v = 0;
         return ReadIntegerAttribute(q, r, "Options", v) && v == 12;
       },
       true,
       0,
       ""},
      {"integer unreadable",
       {{"Options", "12a"}},
       [](IBORequest& q, IBOResponse& r) {
         int v = 0;
         return ReadIntegerAttribute(q, r, "Options", v);
       },
       false,
       4,
       "Properties. \"12a\" - недопустимое значение атрибута \"Options\""},
      {"integer missing",
       {},
       [](IBORequest& q, IBOResponse& r) {
         // A missing integer counts as a bad value, code 4 with empty quotes. A missing float,
         // further down, gives code 3 instead; callers see the difference, so keep the two readers
         // apart.
         int v = 0;
         return ReadIntegerAttribute(q, r, "Options", v);
       },
       false,
       4,
       "Properties. \"\" - недопустимое значение атрибута \"Options\""},
      {"float with a comma",
       {{"Value", "2,5"}},
       [](IBORequest& q, IBOResponse& r) {
         // Both decimal signs are accepted whatever the locale. The exact comparison is sound
         // because 2.5 has an exact binary form.
         double v = 0;
         return ReadFloatAttribute(q, r, "Value", v) && v == 2.5;
       },
       true,
       0,
       ""},
      {"float with a point",
       {{"Value", "2.5"}},
       [](IBORequest& q, IBOResponse& r) {
         double v = 0;
         return ReadFloatAttribute(q, r, "Value", v) && v == 2.5;
       },
       true,
       0,
       ""},
      {"float missing",
       {},
       [](IBORequest& q, IBOResponse& r) {
         double v = 0;
         return ReadFloatAttribute(q, r, "Value", v);
       },
       false,
       3,
       "Properties. Отсутствует атрибут \"Value\""},
      {"non-empty given blanks",
       {{"Name", "  "}},
       [](IBORequest& q, IBOResponse& r) { return CheckNonEmptyAttribute(q, r, "Name"); },
       false,
       7,
       "Атрибут \"Name\" должен иметь непустое значение"},
      {"object found",
       {{"ClassID", "material"}, {"ObjectID", id}},
       [](IBORequest& q, IBOResponse& r) {
         // The class is given in lower case and still found. The trailing "&& o" makes sure that
         // success also means the pointer was filled in.
         bo::BusinessObject* o = nullptr;
         return ReadRequestObject(q, r, ClassIdTable(), o) && o;
       },
       true,
       0,
       ""},
      {"object of no such id",
       {{"ClassID", "Material"}, {"ObjectID", "VNONE"}},
       [](IBORequest& q, IBOResponse& r) {
         // The class is valid here and only the id is unknown, which gives code 2 and quotes both
         // parts; a missing id gives code 3 in the next row.
         bo::BusinessObject* o = nullptr;
         return ReadRequestObject(q, r, ClassIdTable(), o);
       },
       false,
       2,
       "ObjectID. Объект класса \"Material\" с идентификатором \"VNONE\" не существует"},
      {"object id missing",
       {{"ClassID", "Material"}},
       [](IBORequest& q, IBOResponse& r) {
         bo::BusinessObject* o = nullptr;
         return ReadRequestObject(q, r, ClassIdTable(), o);
       },
       false,
       3,
       "Properties. Отсутствует атрибут \"ObjectID\""},
      {"class not in the table, text in the query",
       {{"ClassID", "Material' or 1=1"}, {"ObjectID", id}},
       [](IBORequest& q, IBOResponse& r) {
         // With an empty class list no class is refused up front, so the odd name reaches the
         // lookup itself. Code 2 with the text quoted whole shows that it was taken as a plain
         // name and not as part of a condition.
         bo::BusinessObject* o = nullptr;
         return ReadRequestObject(q, r, {}, o);
       },
       false,
       2,
       QString("ObjectID. Объект класса \"Material' or 1=1\" с идентификатором \"%1\" не существует")
           .arg(id)},
  };
  for (const auto& c : cases) {
    IBORequest request;
    // The readers start most of their error texts with the request's name, hence the "Properties.
    // " in the table.
    request.SetName("Properties");
    for (const auto& [name, value] : c.attributes) request.Attributes().Add(name, value);
    // Set after the attributes are in place. A reader may change this switch while it works, but
    // has to put it back to false, on its failure paths too; the last check of the loop holds it
    // to that.
    request.Attributes().SetAllowMissing(false);
    IBOResponse response;
    EXPECT_EQ(c.read(request, response), c.ok) << c.what;
    EXPECT_EQ(response.ErrorCode(), c.code) << c.what;
    EXPECT_EQ(response.ErrorText(), c.text) << c.what;
    EXPECT_FALSE(request.Attributes().AllowMissing()) << c.what << ": AllowMissing restored";
  }
}

TEST_F(Provider, ClassTablesKeepTheirOrderAndIgnoreCase) {
  // Clients number the classes by their place in the table.
  EXPECT_EQ(ClassIdTable(),
            (QStringList{"material", "materialgroup", "shape", "shapegroup", "processing", "processinggroup",
                         "sortament", "sortamentex", "gost_mat", "gost_sort", "gost_tu", "gost_proc",
                         "classificationleaf", "classificationnode"}));
  // Stops the test on a wrong size, because at(7) below would otherwise run past the end of a
  // shorter list.
  ASSERT_EQ(ClassDisplayNames().size(), 14);
  EXPECT_EQ(ClassDisplayNames().first(), "Материал");
  // The display names run parallel to the ids: index 7 is "sortamentex" in the list above,
  // counting from 0. A class inserted into one table needs its partner at the same place in the
  // other.
  EXPECT_EQ(ClassDisplayNames().at(7), "Экземпляр сортамента");
  EXPECT_EQ(NewObjectClassTable().size(), 13);
  EXPECT_EQ(SetPropertyClassTable().size(), 8);
  EXPECT_EQ(GroupClassTable().size(), 5);
  for (const char* id : {"GOST_Mat", "gost_mat", "SORTAMENTEX", "ClassificationNode"})
    EXPECT_TRUE(IsKnownClassID(id)) << id;
  // Already in lower case, so it is refused for not being in the table and not for its spelling.
  EXPECT_FALSE(IsKnownClassID("typosizevalue"));
}

TEST_F(Provider, ExecuteDispatchesByLowerCaseNameAndAlwaysEmptiesTheRequest) {
  QStringList seen;
  // The handler holds a reference to a local list, while the registration lasts beyond this test.
  // That is why the action has to be unregistered before the end.
  RegisterAction({"probe"}, [&seen](IBORequest& q, IBOResponse& r) {
    seen << q.Name();
    r.Attributes().Add("Seen", q.Attribute("X")->Value());
  });
  RegisterAction({"probefail"}, [](IBORequest&, IBOResponse&) { throw std::runtime_error("broken"); });
  auto p = com::make<TBOMaterialsProvider>();
  // Three spellings reach the one handler registered in lower case, and the handler sees the name
  // as the client wrote it.
  for (const QString name : {"Probe", "PROBE", "probe"}) {
    p->Request().SetName(name);
    p->Request().Attributes().Add("X", name);
    // Filled so that the checks after Execute cover nested objects as well as attributes.
    p->Request().Objects().Add("Material", "V1", "");
    p->Execute();
    EXPECT_EQ(p->Response().Attributes().Values("Seen"), name);
    EXPECT_EQ(p->Request().Attributes().Count(), 0);
    EXPECT_EQ(p->Request().Objects().Count(), 0);
    EXPECT_EQ(p->Request().Name(), name) << "the name stays";
  }
  EXPECT_EQ(seen, (QStringList{"Probe", "PROBE", "probe"}));

  // An unknown name is not an exception: the call returns normally and the response carries the
  // code and the name as sent.
  p->Request().SetName("Nobody");
  p->Request().Attributes().Add("X", "1");
  p->Execute();
  EXPECT_EQ(p->Response().ErrorCode(), ErrUnknownAction);
  EXPECT_EQ(p->Response().ErrorText(), "Nobody. Неизвестный запрос");

  // A plain exception leaves Execute, unlike EBOException, which ends up as a response error in
  // the test of long texts below. The request must be emptied on this path too, or the next call
  // would inherit its attributes.
  p->Request().SetName("ProbeFail");
  p->Request().Attributes().Add("X", "1");
  EXPECT_THROW(p->Execute(), std::runtime_error);
  EXPECT_EQ(p->Request().Attributes().Count(), 0) << "a failed run empties the request too";
  UnregisterAction("probe");
  UnregisterAction("probefail");
}

TEST_F(Provider, NumbersNamesAndTheSharedDispatcherFollowTheLiveProviders) {
  // The counter belongs to the process and earlier tests have moved it, so numbers are compared
  // with its value here and not with 1.
  const int before = ProviderCounter();
  auto first = com::make<TBOMaterialsProvider>();
  auto second = com::make<TBOMaterialsProvider>();
  EXPECT_EQ(first->ClientNumber(), before + 1);
  EXPECT_EQ(second->ClientNumber(), before + 2);
  EXPECT_TRUE(SharedDispatcherExists());
  // The names come in order of creation. The exact list holds only if no provider from an earlier
  // test is still alive.
  EXPECT_EQ(ClientNames(), (QStringList{"Неизвестное приложение", "Неизвестное приложение"}));
  second->SetClientName("САПР");
  EXPECT_EQ(ClientNames(), (QStringList{"Неизвестное приложение", "САПР"}));
  // Drops the provider, and its name leaves the list at once; the second one keeps its number.
  first.reset();
  EXPECT_EQ(ClientNames(), (QStringList{"САПР"}));
  // Only one other provider is alive now, yet the number is before + 3: it comes from the running
  // counter and not from the number of live providers.
  auto third = com::make<TBOMaterialsProvider>();
  EXPECT_EQ(third->ClientNumber(), before + 3) << "numbers are never reused";
  second->ResetClientName();
  EXPECT_EQ(second->ClientName(), "Неизвестное приложение");
  second.reset();
  third.reset();
  EXPECT_FALSE(SharedDispatcherExists()) << "released with the last provider";
  EXPECT_TRUE(LiveProviders().isEmpty());
  EXPECT_TRUE(ClientNames().isEmpty());
}

TEST_F(Provider, GetObjectsResolveReferenceAndStatus) {
  auto p = com::make<TBOMaterialsProvider>();
  // Counted straight from the object system, so the expected number follows the sample data.
  const int materials = int(host.system.extentObjects(*host.system.model().findClass(u"Material")).size());
  pellund::IBOResponse* r = p->GetObjects("MATERIAL", 0);
  ASSERT_EQ(r->Count(), materials);
  // Asked for as "MATERIAL", answered in the model's own spelling.
  EXPECT_EQ(r->Item(0)->ClassID(), "Material");
  EXPECT_EQ(r->ErrorCode(), 0);
  // An object deleted but not yet saved is not listed.
  host.system.extentObjects(*host.system.model().findClass(u"Material")).front()->Delete();
  r = p->GetObjects("MATERIAL", 0);
  EXPECT_EQ(r->Count(), materials - 1);
  // An unknown class gives an empty answer with code 1. Clients must look at the code, since the
  // count alone cannot tell this from a class without objects.
  r = p->GetObjects("Bogus", 0);
  EXPECT_EQ(r->Count(), 0);
  EXPECT_EQ(r->ErrorCode(), 1);
  EXPECT_EQ(r->ErrorText(), "GetObjects. Неизвестный класс \"Bogus\"");

  // Started with text on purpose: an empty result below then proves that the call cleared both
  // outputs and did not merely leave them alone.
  QString cls = "x", id = "y";
  p->ResolveReference("", cls, id);
  EXPECT_EQ(cls, "");
  EXPECT_EQ(id, "");
  // A reference is a tree number, "^", the class, ":" and the object's id; the call returns the
  // last two.
  p->ResolveReference("0^Material:" + host.materialId(), cls, id);
  EXPECT_EQ(cls, "Material");
  EXPECT_EQ(id, host.materialId());
  p->ResolveReference("no reference", cls, id);
  EXPECT_EQ(cls + id, "");

  QString reference = "0^Material:" + host.materialId();
  EXPECT_FALSE(p->SelectObject(false, reference, 0));
  EXPECT_EQ(reference, "0^Material:" + host.materialId()) << "kept without the select flag";
  // Both calls return false, so the result alone does not say what happened to the reference: with
  // the flag it is emptied, without it the caller's text stays.
  EXPECT_FALSE(p->SelectObject(true, reference, 0));
  EXPECT_EQ(reference, "") << "no main window: nothing chosen";

  EXPECT_EQ(p->Status(), 2) << "database and object system present, no units server";
  // With the host gone the call must still answer, with a different status and no exception.
  SetHost(nullptr);
  EXPECT_EQ(p->Status(), 11);
}

namespace {

// A host whose selection fails.
class FailingHost : public MemoryHost {
 public:
  // Throws a plain standard exception, so SelectObject has to stop more than the library's own
  // error type.
  QString SelectExternal(bool, int, const QString&, const std::function<bool()>&) override {
    throw std::runtime_error("selection broke");
  }
};

}  // namespace

TEST_F(Provider, SelectObjectAndResolveReferenceNeverFail) {
  FailingHost failing;
  SetHost(&failing);
  auto p = com::make<TBOMaterialsProvider>();
  // Without the select flag a working host leaves the reference as it was, as the test above
  // shows. After a failure it is emptied under both flags, so a caller never goes on with a stale
  // reference.
  for (const bool select : {true, false}) {
    QString reference = "0^Material:V1";
    EXPECT_FALSE(p->SelectObject(select, reference, 0));
    EXPECT_EQ(reference, "") << "a failed selection names nothing";
  }
  QString cls = "x", id = "y";
  // Well formed but naming an unknown class; the next reference has a known class and a bad tree
  // number. Both must give two empty strings and no exception.
  p->ResolveReference("0^Unobtainium:V1", cls, id);
  EXPECT_EQ(cls + id, "") << "a class the model does not know";
  p->ResolveReference("x^Material:V1", cls, id);
  EXPECT_EQ(cls + id, "") << "a tree number that is no number";
}

// No open catalogue is a failed call, never an empty answer taken for
// "none", whichever request reads the catalogue.
TEST_F(Provider, EveryRequestOnTheCatalogueFailsTheSameWayWithoutOne) {
  // Only the object system is missing. DatabaseOpen() still says true, so a check of that flag
  // alone would let these requests through.
  class ClosedHost : public MemoryHost {
   public:
    bo::ObjectSystem* ObjectSystem() const override { return nullptr; }
  } closed;
  SetHost(&closed);
  auto p = com::make<TBOMaterialsProvider>();
  const struct {
    const char* name;
    Attrs attributes;
  } requests[] = {
      {"properties", {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", "V1"}}},
      {"propertiesasxml", {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", "V1"}}},
      {"setproperty", {{"ClassID", "Material"}, {"ObjectID", "V1"}, {"PropID", "P1"}, {"Value", "1"}}},
      {"search", {{"SearchType", "0"}, {"SearchContext", "0"}}},
      {"destrace", {{"ObjectID", "V1"}, {"Italic", "0"}, {"FontSize", "8"}}},
      {"properties", {}},
  };
  for (const auto& r : requests) {
    p->Request().SetName(r.name);
    // The last row sends no attributes at all and must still fail for the missing catalogue, not
    // for a missing attribute: the catalogue is checked first.
    for (const auto& [name, value] : r.attributes) p->Request().Attributes().Add(name, value);
    try {
      p->Execute();
      // Reached only if Execute returned. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << r.name << ": answered without a catalogue, error " << p->Response().ErrorCode();
    } catch (const veltrano::Error& e) {
      EXPECT_EQ(e.message(), "Справочник не открыт") << r.name;
    }
  }
  try {
    p->GetObjects("MATERIAL", 0);
    ADD_FAILURE() << "GetObjects answered without a catalogue";
  } catch (const veltrano::Error& e) {
    EXPECT_EQ(e.message(), "Справочник не открыт");
  }
  // The counter-example, run on the same provider after all the failed calls: a request that reads
  // no catalogue still gets its answer.
  p->Request().SetName("fileversion");
  p->Execute();
  EXPECT_FALSE(p->Response().Attributes().Values("Version").isEmpty()) << "needs no catalogue";
  // The closed host is local to this test and is gone before TearDown runs, so the fixture's host
  // is put back first.
  SetHost(&host);
}

// A response's error text quotes a caller's text as a call error does: each
// quoted text cut to 80 characters, the whole to 1000.
TEST_F(Provider, ResponseErrorTextsAreBounded) {
  // Five times the limit for a whole text, and with no quoted part, so only the overall limit of
  // 1000 can shorten it.
  RegisterAction({"longerror"},
                 [](IBORequest&, IBOResponse&) { throw EBOException(4, QString(5000, QChar(u'ж'))); });
  auto p = com::make<TBOMaterialsProvider>();
  const QString huge(8'000'000, QChar(u'V'));
  // The ellipsis comes on top of the 80 characters kept, which makes 81. In the "bad value" row
  // the expected letters are lower-case, since that check lowers a value before quoting it.
  const QString cut = QString(80, QChar(u'V')) + "…";
  const struct {
    const char* what;
    QString name;
    Attrs attributes;
    int code;
    QString text;
  } cases[] = {
      {"unknown object",
       "properties",
       {{"Action", "get"}, {"ClassID", "Material"}, {"ObjectID", huge}},
       ErrObjectNotFound,
       "ObjectID. Объект класса \"Material\" с идентификатором \"" + cut + "\" не существует"},
      {"bad value",
       "properties",
       {{"Action", huge}},
       ErrBadValue,
       "properties. \"" + QString(80, QChar(u'v')) + "…\" - недопустимое значение атрибута \"Action\""},
      {"unknown request", huge, {}, ErrUnknownAction, cut + ". Неизвестный запрос"},
      {"a handler's exception", "longerror", {}, 4, QString(1000, QChar(u'ж')) + "…"},
  };
  for (const auto& c : cases) {
    p->Request().SetName(c.name);
    for (const auto& [name, value] : c.attributes) p->Request().Attributes().Add(name, value);
    // One provider serves all rows. This works because Execute empties the request, so one row's
    // attributes do not reach the next.
    p->Execute();
    EXPECT_EQ(p->Response().ErrorCode(), c.code) << c.what;
    EXPECT_EQ(p->Response().ErrorText(), c.text) << c.what;
  }
  UnregisterAction("longerror");
}

// "destrace" lays a designation out at 1 to 400 points; another size is a
// bad value before any layout.
TEST_F(Provider, DesignationTraceRefusesFontSizesOutsideItsRange) {
  auto p = com::make<TBOMaterialsProvider>();
  // 0 and 401 lie just outside the two ends of the range. The last two are the limits of a 32-bit
  // integer: they can be read as numbers, so it is the range that refuses them.
  for (const char* size : {"0", "-5", "401", "2147483647", "-2147483648"}) {
    p->Request().SetName("DesTrace");
    p->Request().Attributes().Add("ObjectID", "V1");
    p->Request().Attributes().Add("Italic", "0");
    p->Request().Attributes().Add("FontSize", size);
    p->Execute();
    EXPECT_EQ(p->Response().ErrorCode(), ErrBadValue) << size;
    EXPECT_EQ(p->Response().ErrorText(),
              QString("DesTrace. \"%1\" - недопустимое значение атрибута \"FontSize\"").arg(size));
    // No attribute is written before the refusal, so a client never gets part of a layout along
    // with the error.
    EXPECT_EQ(p->Response().Attributes().Count(), 0) << size;
  }
}

// "aliasname" and "taskinfo" name the alias the catalogue is opened with,
// its login (none for the embedded file) and never a password; the driver
// name tells a PostgreSQL catalogue from the embedded file.
TEST_F(Provider, AliasNameAndTaskInfoTellTheAliasAndLoginNeverAPassword) {
  auto p = com::make<TBOMaterialsProvider>();
  // Sends a request without attributes and returns the answer as "Name=Value" strings in the order
  // of the response, which lets the checks below compare names, values and order together.
  const auto ask = [&](const QString& action) {
    p->Request().SetName(action);
    p->Execute();
    QStringList out;
    for (int i = 0; i < p->Response().Attributes().Count(); ++i)
      out << p->Response().Attributes().Item(i)->Name() + "=" + p->Response().Attributes().Item(i)->Value();
    return out;
  };
  const struct {
    const char* label;
    int kind;
    std::optional<dbalias::AliasDefinition> definition;
    QString user, driverName, type;
  } cases[] = {
      {"the embedded file", 0, std::nullopt, "", "Unknown", "0"},
      {"the embedded file of kind 1", 1, std::nullopt, "", "Access", "1"},
      // No numbered kind is a PostgreSQL server: the number claims none.
      {"a PostgreSQL server", 1,
       dbalias::AliasDefinition{"QPSQL", "catalogue", "db.example", 5433, "reader", ""}, "reader",
       "PostgreSQL", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    core::TBORegistry& settings = core::GetConfigRegistry();
    settings.OpenKey(QLatin1String(core::cfg::Aliases), true);
    // Written before the first request of the row, as the alias type expected in the answer
    // depends on it.
    settings.WriteInteger(QLatin1String(core::cfg::AliasesMaterials), c.kind);
    // Run only to learn the alias name, which the next line reads from the response. The
    // definition is then stored under the very name the provider uses.
    ask("taskinfo");
    const QString alias = p->Response().Attributes().Values("Alias");
    ASSERT_FALSE(alias.isEmpty());
    // Kind 1 is set in this row too, yet type "0" is expected: the stored definition outweighs the
    // number. Nothing here removes the definition again, so rows for the embedded file belong
    // before this one.
    if (c.definition) dbalias::AliasStore().define(alias, *c.definition);
    // Compared as a whole list, so an extra attribute would fail the test as surely as a password
    // that is not empty.
    EXPECT_EQ(ask("AliasName"), (QStringList{"Alias=" + alias, "UserName=" + c.user, "PassWord="}));
    // Has to come before the next request, which replaces the response being read.
    EXPECT_EQ(p->Response().Attributes().ItemByName("password")->Value(), "") << "look-ups ignore case";
    // Looked up entry by entry, leaving "taskinfo" free to report more. The search is
    // case-sensitive, so it pins the spelling "Password" here against "PassWord" in the other
    // answer.
    const QStringList info = ask("taskinfo");
    EXPECT_TRUE(info.contains("UserName=" + c.user)) << info.join(", ").toStdString();
    EXPECT_TRUE(info.contains("Password=")) << info.join(", ").toStdString();
    EXPECT_TRUE(info.contains("AliasDriverName=" + c.driverName)) << info.join(", ").toStdString();
    EXPECT_TRUE(info.contains("AliasType=" + c.type)) << info.join(", ").toStdString();
  }
}
