// Designations as the plug-in builds them: the XML description of an
// instance's pattern, and the translator found by its name in the plug-in's
// folder only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "platform/objsys/ObjectSystem.h"
#include "platform/testkit/Printers.h"
#include "platform/testkit/TempHome.h"
#include "request_plugin/Designation.h"
#include "request_plugin/tests/HostRun.h"
#include "request_plugin/tests/ModelFixture.h"

namespace {

using namespace brellin;

// Each test calls `instance()` for its own object graph and then alters it in place, by taking the
// technical conditions away or by hanging more fields on the pattern, before asking for the XML
// again.
class BrellinDesignation : public brellintest::ModelFixture {
 protected:
  // A bound translator stays bound until it is freed, so it goes first here. Left in place, it
  // would turn the plain XML that other tests expect of `DesignationText` into translated text.
  void TearDown() override {
    FreeDesignationTranslator();
    ModelFixture::TearDown();
  }
  // `basedOn` sets the nesting: the field's element is written inside that of the field it is
  // based on, while `pattern` only says which pattern owns it.
  TFieldDef* field(TDesignationPattern* pattern, TFieldDef* basedOn, int type, const QString& expression,
                   int status = 0, const QString& prefix = {}) {
    auto* f = make<TFieldDef>();
    f->Set_designationPattern(pattern);
    f->Set_basedOn(basedOn);
    f->Set_FieldType(type);
    f->Set_Expression(expression);
    f->Set_Status(status);
    f->Set_Prefix(prefix);
    return f;
  }
  // An instance of a link whose technical conditions have a pattern of
  // every kind of field; masks "ГОСТ" and "ту", leading prefix off.
  TSortamentEx* instance() {
    // Neither this definition nor the next is linked to the instance. Their statuses, -1 and -2,
    // set them apart, and the expected XML shows their items as the masks and the options.
    auto* masked = make<TPropDef>();
    masked->Set_Status(-1);
    for (const char* mask : {"ГОСТ", "ту"}) {
      auto* item = make<TPropDefEnumItem>();
      item->Set_ItemValue(QString::fromUtf8(mask));
      item->Set_propDef(masked);
    }
    auto* variables = make<TPropDef>();
    variables->Set_Status(-2);
    auto* setting = make<TPropDefEnumItem>();
    setting->Set_ItemValue(QStringLiteral("{8EC688ED-3FE1-4938-9EC8-874F90B82118}~0"));
    setting->Set_propDef(variables);

    auto* material = make<TMaterial>(QStringLiteral("Ст3"));
    auto* sortament = make<TSortament>(QStringLiteral("Круг"));
    material->Get_sortament().Add(sortament);
    // Adding the sortament has made the link object that joins it to the material. It is the
    // material's first, hence index 0, and it can be fetched only after the `Add`.
    TSortamentMaterial* link = material->Get_SortamentMaterial().GetItem(0);
    auto* conditions = make<TGOST_TU>(QStringLiteral("ТУ 14-1-2005"));
    link->Set_gost_TU(conditions);
    auto* size = make<TTypoSizeValue>();
    size->Set_ItemValue(QStringLiteral("20"));
    size->Set_sortament(sortament);
    auto* result = make<TSortamentEx>();
    result->Set_sortamentMaterial(link);
    result->Set_typoSizeValue(size);

    auto* length = make<TPropDef>();
    result->Get_propDef().Add(length);
    auto* value = make<TPropValue>();
    // The value hangs on the object linking the instance to the definition, not on the definition
    // itself. With format type 2 the bounds 8 and 12.5 are expected as "8 .. 12,5", with a decimal
    // comma.
    value->Set_properties(result->Get_propDefProperties().GetItem(0));
    value->Set_FormatType(2);
    value->Set_BU_Min(8);
    value->Set_BU_Max(12.5);

    TDesignationPattern* pattern = conditions->Get_designationPattern();
    // The pattern of new technical conditions already has a root field, so it is fetched and given
    // an expression rather than created. The fields below are based on it.
    TFieldDef* root = pattern->Get_fieldDef().GetItem(0);
    root->Set_Expression(QStringLiteral("Круг"));
    field(pattern, root, 0, QStringLiteral("typoSizeValue.itemValue"), 0, QStringLiteral("x"));
    // The name is "ТУ 14-1-2005" and the expected value "14-1-2005": the mask "ту" matches in
    // spite of its case, and the space after it goes too.
    field(pattern, root, 0, QStringLiteral("sortamentMaterial.gost_TU.name"), 1);
    // An expression that can't be resolved must give an empty value without losing the element, so
    // this field gets a child whose value still has to appear inside it.
    TFieldDef* failing = field(pattern, root, 0, QStringLiteral("noSuchMember.name"));
    field(pattern, failing, 1, {})->Set_propDef(length);
    // A field of type 2 passes its expression on as it stands; it is not looked up as a member
    // path.
    field(pattern, root, 2, QStringLiteral("Symbol:216"));
    return result;
  }
};

// Compared as a whole string, so the order of attributes, siblings and sections counts too. Fields
// based on the same parent come in the order `instance()` adds them.
const QString kGolden = QStringLiteral(
    "<FieldDefs>"
    "<FieldDef FieldType=\"3\" Alignment=\"0\" Status=\"0\" Prefix=\"\" Value=\"Круг\">"
    "<FieldDef FieldType=\"0\" Alignment=\"1\" Status=\"0\" Prefix=\"x\" Value=\"20\"/>"
    "<FieldDef FieldType=\"0\" Alignment=\"1\" Status=\"1\" Prefix=\"\" Value=\"14-1-2005\"/>"
    "<FieldDef FieldType=\"0\" Alignment=\"1\" Status=\"0\" Prefix=\"\" Value=\"\">"
    "<FieldDef FieldType=\"1\" Alignment=\"1\" Status=\"0\" Prefix=\"\" Value=\"8 .. 12,5\"/>"
    "</FieldDef>"
    "<FieldDef FieldType=\"2\" Alignment=\"1\" Status=\"0\" Prefix=\"\" Value=\"Symbol:216\"/>"
    "</FieldDef>"
    "<Masks><Mask>ГОСТ</Mask><Mask>ту</Mask></Masks>"
    "<Options>0</Options>"
    "</FieldDefs>");

TEST_F(BrellinDesignation, XmlOfAnInstanceWithAndWithoutTechnicalConditions) {
  TSortamentEx* withConditions = instance();
  EXPECT_EQ(TSortamentExDesignation(withConditions).GetXML(), kGolden);
  // No translator: the designation is the description itself.
  EXPECT_EQ(DesignationText(withConditions), kGolden);

  withConditions->Get_sortamentMaterial()->Set_gost_TU(nullptr);
  // Without conditions there is no pattern, and the masks and options are left out as well,
  // although their definitions still exist.
  EXPECT_EQ(TSortamentExDesignation(withConditions).GetXML(), QStringLiteral("<FieldDefs/>"));
}

// The description holds the template's fields to any depth.
TEST_F(BrellinDesignation, FieldsNestToAnyDepth) {
  TSortamentEx* ex = instance();
  TDesignationPattern* pattern = ex->Get_sortamentMaterial()->Get_gost_TU()->Get_designationPattern();
  TFieldDef* parent = pattern->Get_fieldDef().GetItem(0);
  // Each new field becomes the parent of the next, which gives a chain 100 deep under the root,
  // with values "0" to "99".
  for (int i = 0; i < 100; ++i) parent = field(pattern, parent, 3, QString::number(i));
  const QString xml = TSortamentExDesignation(ex).GetXML();
  // `instance()` gives 6 fields: the root, four under it and one under the failing field. With the
  // 100 added that makes 106. The space in the search text keeps the outer "<FieldDefs>" from
  // being counted.
  EXPECT_EQ(xml.count("<FieldDef "), 106);
  EXPECT_TRUE(
      xml.contains(R"(Value="98"><FieldDef FieldType="3" Alignment="1" Status="0" Prefix="" Value="99"/>)"))
      << xml.toStdString();
}

TEST_F(BrellinDesignation, TheTranslatorIsFoundByItsNameInTheGivenFolderOnly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString marker = folder.filePath("marker");
  // The marker libraries learn from this variable which file to leave behind, so it has to be set
  // before the first bind. A missing file then shows that none of them ran.
  qputenv("BRELLIN_MARKER", marker.toUtf8());
  // Libraries that export the translator's name under other names.
  for (const char* name : {"libtrevant.so", "libOther.so", "libTrevant.so.1"})
    ASSERT_TRUE(QFile::copy(BRELLIN_MARKER_LIBRARY, folder.filePath(name)));
  // The three names miss by letter case, by name and by a version suffix, so the match has to be
  // exact.
  EXPECT_FALSE(BindDesignationTranslator(folder.path()));
  EXPECT_FALSE(QFile::exists(marker));

  ASSERT_TRUE(QFile::copy(BRELLIN_STUB_TRANSLATOR, folder.filePath("libTrevant.so")));
  ASSERT_TRUE(BindDesignationTranslator(folder.path()));
  EXPECT_FALSE(QFile::exists(marker));
  modelServices().designation = DesignationText;
  TSortamentEx* shown = instance();
  EXPECT_EQ(DesignationText(shown), "[mode 1]" + kGolden);
  // The display name reaches the translator through the service set above, so both calls must give
  // the same text.
  EXPECT_EQ(shown->Get_DisplayName(), "[mode 1]" + kGolden);

  // The suite's translator turns the description into text.
  FreeDesignationTranslator();
  // `QFile::copy` doesn't overwrite an existing file, so the stub has to be removed before the
  // suite's translator can take its name.
  QFile::remove(folder.filePath("libTrevant.so"));
  ASSERT_TRUE(QFile::copy(BRELLIN_TREVANT, folder.filePath("libTrevant.so")));
  ASSERT_TRUE(BindDesignationTranslator(folder.path()));
  const QString text = DesignationText(instance());
  EXPECT_FALSE(text.startsWith("<")) << text.toStdString();
  EXPECT_TRUE(text.contains("Круг")) << text.toStdString();
  qunsetenv("BRELLIN_MARKER");

  // Without a folder: the folder of the code, here the test program's, where
  // the build puts the translator beside libbrellin.so.
  FreeDesignationTranslator();
  EXPECT_TRUE(BindDesignationTranslator());
  EXPECT_TRUE(QFile::exists(QFileInfo(QString::fromUtf8(BRELLIN_LIBRARY)).dir().filePath("libTrevant.so")));
}

// The plug-in loaded from a folder of other libraries loads none of them.
TEST_F(BrellinDesignation, ThePluginLoadsNoOtherLibraryOfItsFolder) {
  testkit::TempHome home;
  const QString folder = home.file("plugin");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(BRELLIN_LIBRARY, folder + "/libbrellin.so"));
  for (const char* name : {"libtrevant.so", "libOther.so"})
    ASSERT_TRUE(QFile::copy(BRELLIN_MARKER_LIBRARY, folder + "/" + name));
  const QString marker = home.file("marker");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Set for the child process only; this test program's own environment stays as it was.
  env.insert("BRELLIN_MARKER", marker);
  p.setProcessEnvironment(env);
  p.start(BRELLIN_HOST, {folder + "/libbrellin.so", "info", "Material=V1"});
  const brellintest::HostRun r = brellintest::finish(p);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The host ends normally while the request itself answers with error -1 and no objects. The
  // plug-in was therefore loaded and called, which gives the missing marker its meaning.
  EXPECT_TRUE(r.lines.value(0).startsWith("info 1 attributes=0 objects=0 error=-1:"))
      << r.lines.value(0).toStdString();
  EXPECT_FALSE(QFile::exists(marker));
}

}  // namespace
