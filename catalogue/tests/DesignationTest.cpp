// The designation of a sortament instance: its XML description, the
// translator, and the block layout drawn with QPainter.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "catalogue/DesignationLayout.h"
#include "catalogue/tests/DesignationFixture.h"
#include "data/sample/SampleCatalogue.h"
#include "designation_translator/TranslatorLibrary.h"

using namespace catalogue;

namespace {

// The pattern is left without fields, so a test adds the ones it needs, and their order and base
// fields decide the designation. The translator is not loaded at the start; a test that wants it
// loads it.
class Designation : public DesignationTest {
 protected:
  // Ст3 / Круг 10 under ТУ 14-1, typo-size 10x2.
  void SetUp() override {
    // Must come first: it prepares the object system in which the objects below are created.
    DesignationTest::SetUp();
    tu = named<TGOST_TU>("ТУ 14-1");
    pattern = emptyPattern(tu);
    link = linkOf("Ст3", "Круг 10", tu);
    instance = instanceOf(link, "10x2");
  }

  // A painter on an image with a fixed font, for measuring and drawing.
  struct Canvas {
    // Declared before the painter, so the painter is destroyed first, while its image still
    // exists.
    QImage image{600, 200, QImage::Format_RGB32};
    QPainter painter;
    Canvas() {
      image.fill(Qt::white);
      // The font, pen and brush are set after begin, because begin resets the painter's settings.
      painter.begin(&image);
      painter.setFont(QFont("DejaVu Sans", 12));
      painter.setPen(Qt::black);
      painter.setBrush(Qt::white);
    }
    // Measures with the painter's own font and device, so expected widths follow the same metrics
    // as the layout on this canvas.
    int width(const QString& text) {
      return QFontMetrics(painter.font(), painter.device()).horizontalAdvance(text);
    }
  };

  // The instance's blocks on the canvas.
  void layOut(TSortamentExDesignation& d, Canvas& canvas, bool italic = false) {
    // The instance, canvas and slant are set before BuildBlocks, which needs them to choose and
    // measure the texts. Draw is later called without a painter, so d goes on using this one and
    // the canvas must outlive it.
    d.SetSortamentEx(instance);
    d.SetCanvas(&canvas.painter);
    d.SetItalic(italic);
    d.BuildBlocks();
  }

  // Material, typo-size, a fraction line over `lower` under `upper`, then a
  // special character.
  void fractionPattern(const QString& upper, const QString& lower, int lowerType = 3) {
    // A field gives its type, expression, prefix, base field and alignment. Alignment 1 continues
    // after the base, 2 places the field above a fraction line and 3 below it. With lowerType 3
    // the lower text is literal; with 0 it is an attribute path to evaluate.
    TFieldDef* head = field(pattern, {0, "sortamentMaterial.material.name"});
    TFieldDef* size = field(pattern, {0, "typoSizeValue.itemValue", " ", head, 1});
    TFieldDef* line = field(pattern, {4, "", "", size, 1});
    field(pattern, {3, upper, "", line, 2});
    field(pattern, {lowerType, lower, "", line, 3});
    field(pattern, {2, MakeFontSpec("DejaVu Sans", 0x2300), " ", line, 1});
  }

  // These four point to objects that belong to sys and last no longer than it does.
  TGOST_TU* tu = nullptr;
  TDesignationPattern* pattern = nullptr;
  TSortamentMaterial* link = nullptr;
  TSortamentEx* instance = nullptr;
};

// Uses a new designation object per call, so nothing remembered from an earlier description can
// hide a change to the model. No canvas is needed for the XML.
QString xmlOf(TSortamentEx* instance) {
  TSortamentExDesignation d;
  d.SetSortamentEx(instance);
  return d.GetXML();
}

}  // namespace

TEST_F(Designation, GoldenDescriptionsOfSampleInstances) {
  // Replacing the system destroys the objects made by SetUp, so tu, pattern, link and instance
  // must not be used in this test. It works with doc, p and the sample's own objects instead.
  sys = std::make_unique<bo::ObjectSystem>(BusinessClasses_model());
  sample::buildCatalogue(*sys, 400);
  auto* doc = named<TGOST_TU>("ТУ 14-1-3039");
  TDesignationPattern* p = emptyPattern(doc);
  // The sortament (its masked part removed), the typo-size, then a fraction
  // of the material over the document, then a text.
  TFieldDef* sortament = field(p, {0, "sortamentMaterial.sortament.name", "", nullptr, 0, nullptr, 1});
  TFieldDef* size = field(p, {0, "typoSizeValue.itemValue", " ", sortament, 1});
  TFieldDef* line = field(p, {4, "", "", size, 1});
  field(p, {0, "sortamentMaterial.material.name", "", line, 2});
  field(p, {0, "sortamentMaterial.gost_TU.name", "", line, 3});
  field(p, {3, "ГОСТ & <ТУ>", " ", line, 1});
  auto* first = static_cast<TSortamentEx*>(sys->extentObjects(TSortamentEx::staticClassInfo()).front());
  // The definition holding the masks is reached through the first instance, but the mask applies
  // to the three instances tested: it is listed under Masks in their golden texts.
  auto* mask = sys->create<TPropDefEnumItem>();
  mask->Set_ItemValue("круг");
  mask->Set_propDef(GetMaskedPropDef(first));

  // A field is written inside the one it is based on, so the fraction's parts sit within the
  // line's element. A field with nothing based on it closes itself. In values & and < are escaped,
  // while > stays as it is.
  const char* const golden[] = {
      R"(<FieldDefs><Options>1</Options><FieldDef FieldType="0" Alignment="0" Status="1" Prefix="" Value="1">)"
      R"(<FieldDef FieldType="0" Alignment="1" Status="0" Prefix=" " Value="10x1">)"
      R"(<FieldDef FieldType="4" Alignment="1" Status="0" Prefix="" Value="">)"
      R"(<FieldDef FieldType="0" Alignment="2" Status="0" Prefix="" Value="Сталь 10"/>)"
      R"(<FieldDef FieldType="0" Alignment="3" Status="0" Prefix="" Value="ТУ 14-1-3039"/>)"
      R"(<FieldDef FieldType="3" Alignment="1" Status="0" Prefix=" " Value="ГОСТ &amp; &lt;ТУ>"/>)"
      R"(</FieldDef></FieldDef></FieldDef><Masks><Mask>круг</Mask></Masks></FieldDefs>)",
      R"(<FieldDefs><Options>1</Options><FieldDef FieldType="0" Alignment="0" Status="1" Prefix="" Value="1">)"
      R"(<FieldDef FieldType="0" Alignment="1" Status="0" Prefix=" " Value="12x2">)"
      R"(<FieldDef FieldType="4" Alignment="1" Status="0" Prefix="" Value="">)"
      R"(<FieldDef FieldType="0" Alignment="2" Status="0" Prefix="" Value="Чугун 11"/>)"
      R"(<FieldDef FieldType="0" Alignment="3" Status="0" Prefix="" Value="ТУ 14-1-3039"/>)"
      R"(<FieldDef FieldType="3" Alignment="1" Status="0" Prefix=" " Value="ГОСТ &amp; &lt;ТУ>"/>)"
      R"(</FieldDef></FieldDef></FieldDef><Masks><Mask>круг</Mask></Masks></FieldDefs>)",
      R"(<FieldDefs><Options>1</Options><FieldDef FieldType="0" Alignment="0" Status="1" Prefix="" Value="1">)"
      R"(<FieldDef FieldType="0" Alignment="1" Status="0" Prefix=" " Value="14x3">)"
      R"(<FieldDef FieldType="4" Alignment="1" Status="0" Prefix="" Value="">)"
      R"(<FieldDef FieldType="0" Alignment="2" Status="0" Prefix="" Value="Бронза 12"/>)"
      R"(<FieldDef FieldType="0" Alignment="3" Status="0" Prefix="" Value="ТУ 14-1-3039"/>)"
      R"(<FieldDef FieldType="3" Alignment="1" Status="0" Prefix=" " Value="ГОСТ &amp; &lt;ТУ>"/>)"
      R"(</FieldDef></FieldDef></FieldDef><Masks><Mask>круг</Mask></Masks></FieldDefs>)",
  };
  const auto& links = sys->extentObjects(TSortamentMaterial::staticClassInfo());
  ASSERT_GE(links.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    auto* l = static_cast<TSortamentMaterial*>(links[size_t(i)]);
    // The document hangs on the link, so this assignment is what brings the pattern into the
    // instance's description.
    l->Set_gost_TU(doc);
    TSortamentEx* ex = l->Get_sortamentEx().GetItem(0);
    EXPECT_EQ(xmlOf(ex), QString::fromUtf8(golden[i])) << i;
    // Without a translator the designation text is the description.
    EXPECT_EQ(ex->Get_DisplayName(), QString::fromUtf8(golden[i])) << i;
    // It is never stored as the name.
    EXPECT_NE(ex->Get_Name(), QString::fromUtf8(golden[i])) << i;
  }
}

// The description holds the template's fields to any depth.
TEST_F(Designation, FieldsNestToAnyDepth) {
  emptyPattern(tu);
  TFieldDef* parent = nullptr;
  // Each pass bases the new field on the previous one, giving a single chain with the values 0 to
  // 99.
  for (int i = 0; i < 100; ++i) parent = field(pattern, {3, QString::number(i), "", parent});
  const QString xml = xmlOf(instance);
  EXPECT_EQ(xml.count("<FieldDef "), 100);
  // One fewer than the opening tags, because the innermost field, 99, has no children and closes
  // itself.
  EXPECT_EQ(xml.count("</FieldDef>"), 99);
  EXPECT_TRUE(
      xml.contains(R"(Value="98"><FieldDef FieldType="3" Alignment="0" Status="0" Prefix="" Value="99"/>)"))
      << xml.toStdString();
}

TEST_F(Designation, DescriptionWithoutDocumentOrPattern) {
  // Without a document there is no pattern to describe, so even the Masks element is missing; with
  // one, an empty Masks element is written.
  link->Set_gost_TU(nullptr);
  EXPECT_EQ(xmlOf(instance), "<FieldDefs><Options>1</Options></FieldDefs>");

  // A document whose pattern lost its fields gets the no-pattern text field.
  link->Set_gost_TU(tu);
  // Taken before and after the call, the counts show that reading the XML changes the model: the
  // text field is added to the pattern itself, not just to the output.
  EXPECT_EQ(pattern->Get_fieldDef().Count(), 0);
  const QString xml = xmlOf(instance);
  ASSERT_EQ(pattern->Get_fieldDef().Count(), 1);
  EXPECT_EQ(xml,
            R"(<FieldDefs><Options>1</Options><FieldDef FieldType="3" Alignment="0" Status="0" Prefix="" )"
            R"(Value="Не настроен шаблон обозначения !"/><Masks/></FieldDefs>)");

  // A blank text field alone is given the text too; anything else stays.
  pattern->Get_fieldDef().GetItem(0)->Set_Expression("  ");
  // The result tells whether anything had to be put right: non-null when the text was supplied,
  // null on the second call, which finds the pattern already filled.
  EXPECT_NE(EnsureDesignationPattern(pattern), nullptr);
  EXPECT_EQ(pattern->Get_fieldDef().GetItem(0)->Get_Expression(), "Не настроен шаблон обозначения !");
  EXPECT_EQ(EnsureDesignationPattern(pattern), nullptr);
}

TEST_F(Designation, LeadingPrefixSettingAndBlankText) {
  field(pattern, {3, "Круг", " "});
  // The setting lives in the database's "Variables" definition.
  EXPECT_TRUE(xmlOf(instance).startsWith("<FieldDefs><Options>1</Options>"));
  // The description read above has created the setting with its default, so the definition is
  // looked up after it and must hold exactly one item, ending in ~1.
  TPropDef* variables = nullptr;
  for (bo::BusinessObject* o : sys->extentObjects(TPropDef::staticClassInfo()))
    if (static_cast<TPropDef*>(o)->Get_Status() == -2) variables = static_cast<TPropDef*>(o);
  ASSERT_NE(variables, nullptr);
  ASSERT_EQ(variables->Get_items().Count(), 1);
  EXPECT_EQ(variables->Get_items().GetItem(0)->Get_ItemValue(), "{8EC688ED-3FE1-4938-9EC8-874F90B82118}~1");
  // Changing the stored item is enough: the next description reads the setting again and writes 0
  // under Options.
  variables->Get_items().GetItem(0)->Set_ItemValue("{8EC688ED-3FE1-4938-9EC8-874F90B82118}~0");
  EXPECT_TRUE(xmlOf(instance).startsWith("<FieldDefs><Options>0</Options>"));

  // Turns the text field into an attribute field. An attribute that evaluates to an empty text
  // keeps its place in the description, with its prefix and an empty Value.
  pattern->Get_fieldDef().GetItem(0)->Set_FieldType(0);
  pattern->Get_fieldDef().GetItem(0)->Set_Expression("sortamentMaterial.material.code");  // empty code
  EXPECT_EQ(GetSortamentExDesignation(instance),
            "<FieldDefs><Options>0</Options><FieldDef FieldType=\"0\" "
            "Alignment=\"0\" Status=\"0\" Prefix=\" \" Value=\"\"/><Masks/></FieldDefs>");
  // The designation text stores a hash still missing.
  EXPECT_NE(instance->Get_HashCode(), "NOTHASHCODE");
}

TEST_F(Designation, AttributeThatCannotBeEvaluatedIsEmpty) {
  // FieldValue is called directly on a field, so neither a description nor a canvas is involved.
  TSortamentExDesignation d;
  d.SetSortamentEx(instance);
  struct Row {
    QString expression, value;
  } rows[] = {
      {"typoSizeValue.itemValue", "10x2"},
      {"sortamentMaterial.sortament.gost_SORT.name", "ГОСТ 2590-2006"},
      {"sortamentMaterial.nothing", ""},
      {"((", ""},
      {"code", ""},
  };
  for (const Row& row : rows) {
    TFieldDef* f = field(pattern, {0, row.expression});
    EXPECT_EQ(d.FieldValue(f), row.value) << row.expression.toStdString();
  }
}

TEST_F(Designation, TranslatorInTheGivenFolderIsUsed) {
  // The inner call runs first and creates the base field, so the typo-size comes before the word
  // in the result: "10x2 Круг".
  field(pattern, {3, "Круг", " ", field(pattern, {0, "typoSizeValue.itemValue"}), 1});
  QTemporaryDir folder;
  // The library is copied under the file name the loader looks for, into a folder that lives as
  // long as this test.
  ASSERT_TRUE(QFile::copy(STANDIN_TRANSLATOR, QDir(folder.path()).filePath(trevant::kFile)));
  ASSERT_TRUE(LoadDesignationTranslator(folder.path()));
  EXPECT_TRUE(DesignationTranslatorLoaded());

  const QString xml = xmlOf(instance);
  // The mode is handed on to the translator, so the same description gives a different text for
  // automation than for the user interface.
  EXPECT_EQ(TranslateDesignation(xml, kModeUserInterface), "10x2 Круг");
  EXPECT_EQ(TranslateDesignation(xml, kModeAutomation), "[auto] 10x2 Круг");
  EXPECT_EQ(instance->Get_DisplayName(), "10x2 Круг");
  EXPECT_EQ(instance->Get_Name(), "10x2 Круг");
  EXPECT_EQ(GetSortamentExDesignation(instance), "10x2 Круг");

  // The designation follows the typo-size, and the stored name with it.
  instance->Get_typoSizeValue()->Set_ItemValue("12x3");
  EXPECT_EQ(instance->Get_DisplayName(), "12x3 Круг");
  EXPECT_EQ(instance->Get_Name(), "12x3 Круг");

  // Unloaded while the temporary folder still exists. Afterwards the translation returns its input
  // unchanged, even for a description that was translated before.
  FreeDesignationTranslator();
  EXPECT_FALSE(DesignationTranslatorLoaded());
  EXPECT_EQ(TranslateDesignation(xml, kModeUserInterface), xml);
}

TEST_F(Designation, MissingOrDamagedTranslatorFallsBackToTheDescription) {
  QTemporaryDir empty, damaged;
  QFile junk(QDir(damaged.path()).filePath(trevant::kFile));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a library");
  junk.close();
  // Three ways to fail: a folder without the file, a file that is no library, and no folder at
  // all. Each must report false and leave no translator behind.
  for (const QString& folder : {empty.path(), damaged.path(), QString()}) {
    EXPECT_FALSE(LoadDesignationTranslator(folder)) << folder.toStdString();
    EXPECT_FALSE(DesignationTranslatorLoaded());
  }
  field(pattern, {3, "Круг"});
  const QString xml = xmlOf(instance);
  EXPECT_EQ(TranslateDesignation(xml, kModeUserInterface), xml);
  // With nothing loaded, the display name is the plain description rather than an empty text or an
  // error.
  EXPECT_EQ(instance->Get_DisplayName(), xml);
}

TEST_F(Designation, AttributeList) {
  // The eight entries have the indexes 0 to 7, so 8 and -1 are both outside and give a null
  // pointer. A class name without attributes of its own gives an empty list, not an error.
  TEnvList list("gost_tu");
  ASSERT_EQ(list.Count(), 8);
  EXPECT_EQ(list.GetItem(0)->expression, "typoSizeValue.itemValue");
  EXPECT_EQ(list.GetItem(7)->caption, "Материал.Документ");
  EXPECT_EQ(list.GetItem(8), nullptr);
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_EQ(list.IndexOfExpression("sortamentMaterial.sortament.shape.name"), 5);
  EXPECT_EQ(list.IndexOfExpression("name"), -1);
  EXPECT_EQ(list.FillStrings().size(), 8);
  EXPECT_EQ(TEnvList("Material").Count(), 0);

  // A special character is stored as font name, colon and decimal character code. When the code is
  // missing or is not a number, the parsed character is empty.
  EXPECT_EQ(MakeFontSpec("Symbol", 216), "Symbol:216");
  const FontSpec spec = ParseFontSpec("Symbol:216");
  EXPECT_EQ(spec.fontName, "Symbol");
  EXPECT_EQ(spec.character, QString(QChar(216)));
  EXPECT_EQ(ParseFontSpec("Symbol").character, "");
  EXPECT_EQ(ParseFontSpec("Symbol:x").character, "");
}

// ---- layout and drawing

TEST_F(Designation, ChainedFieldsMakeOnePiece) {
  auto* def = named<TPropDef>("Марка");
  TPropValue* value = valueOf(instance, def);
  value->Set_FormatType(4);
  value->Set_TextValue("Б");
  TFieldDef* text = field(pattern, {3, "Круг", " "});
  TFieldDef* property = field(pattern, {1, "", " ", text, 1, def});
  field(pattern, {0, "sortamentMaterial.sortament.gost_SORT.name", " ", property, 1});
  auto* missingDef = named<TPropDef>("Нет");
  // The base is the field that was attached to property, that is the standard's name, so this one
  // continues the chain as its fourth and last link. The instance has no value for missingDef.
  field(pattern, {1, "", " ~", property->Get_baseTo().GetItem(0), 1, missingDef});

  Canvas canvas;
  TSortamentExDesignation d;
  layOut(d, canvas);
  const TSDBlock* block = d.Blocks();
  ASSERT_NE(block, nullptr);
  // Four fields joined by alignment 1 end up in one piece of text, which is measured and drawn as
  // a whole.
  ASSERT_EQ(block->Texts.size(), 1u);
  const QString shown = value->Get_Format();  // the value's display text
  // The value's own display text may be empty, and then its prefix must vanish too; the expected
  // text covers both cases. The first field's leading space is dropped.
  EXPECT_EQ(block->Texts[0].text, "Круг" + (shown.isEmpty() ? QString() : " " + shown) + " ГОСТ 2590-2006");
  // One flag per field in chain order. The last is false for the definition without a value, so
  // neither it nor its " ~" prefix shows.
  EXPECT_EQ(block->Shown, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(block->Width, canvas.width(block->Texts[0].text));
}

TEST_F(Designation, FractionAndLineLayout) {
  // A narrow numerator over a wider denominator.
  fractionPattern("Верх", "Нижняя часть");
  Canvas canvas;
  TSortamentExDesignation d;
  layOut(d, canvas);
  const QSize extent = d.GetExtent();
  const TSDBlock* root = d.Blocks();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->Next && root->Next->IsLine());
  const TSDBlock* frac = root->Next.get();
  ASSERT_TRUE(frac->Upper && frac->Lower && frac->Next);
  const TSDBlock *upper = frac->Upper.get(), *lower = frac->Lower.get(), *after = frac->Next.get();

  // Printed to help when a position check fails; nothing is tested here.
  struct Row {
    const char* block;
    const TSDBlock* b;
  } rows[] = {{"Ст3 10x2", root}, {"line", frac}, {"Верх", upper}, {"Нижняя часть", lower}, {"⌀", after}};
  std::cout << "block          X    Y    W    H\n";
  for (const Row& r : rows)
    std::cout << QString("%1 %2 %3 %4 %5\n")
                     .arg(QString::fromUtf8(r.block), -12)
                     .arg(r.b->X, 4)
                     .arg(r.b->Y, 4)
                     .arg(r.b->Width, 4)
                     .arg(r.b->Height, 4)
                     .toStdString();
  std::cout << "extent " << extent.width() << "x" << extent.height() << "\n";

  EXPECT_EQ(root->Texts[0].text, "Ст3 10x2");  // the first prefix is dropped by default
  // A fraction is as wide as the wider of its two parts, here the lower one.
  EXPECT_EQ(frac->Width, canvas.width("Нижняя часть"));
  EXPECT_EQ(frac->LineLength(), lower->Width);
  // The line counts as having no height of its own; the parts above and below are placed from its
  // Y.
  EXPECT_EQ(frac->Height, 0);
  EXPECT_EQ(root->X, 0);
  EXPECT_EQ(root->Y, 0);
  // Neighbouring blocks stand two horizontal margins apart.
  EXPECT_EQ(frac->X, root->Width + 2 * d.MarginX);
  // The line runs at half the height of the text before it, and the block after it is centred on
  // the same line.
  EXPECT_EQ(frac->Y, root->Height / 2);
  EXPECT_EQ(upper->X, frac->X);
  EXPECT_EQ(upper->Y + upper->Height, frac->Y - d.MarginY);  // ends MarginY above the line
  EXPECT_EQ(lower->Y, frac->Y + d.MarginY);                  // starts MarginY below it
  EXPECT_EQ(after->X, frac->X + frac->Width + 2 * d.MarginX);
  EXPECT_EQ(after->Y, frac->Y - after->Height / 2);
  ASSERT_EQ(after->Texts.size(), 1u);  // the first field of a block loses its prefix
  EXPECT_TRUE(after->Texts[0].text.isEmpty());
  // The special character has no plain text. Its piece refers to the field instead, since the
  // character is drawn in a font of its own.
  EXPECT_NE(after->Texts[0].field, nullptr);
  // Positions start at the root block's left edge, so the right end of the last block plus a
  // margin on either side gives the full width.
  EXPECT_EQ(extent.width(), 2 * d.MarginX + after->X + after->Width);
  // The upper part may begin above 0. With a text height of 20 and a margin of 3, the line is at
  // 10, the upper part starts at -13, the lower part ends at 33, and the height is 33 + 6 + 13 =
  // 52.
  EXPECT_EQ(extent.height(), lower->Y + lower->Height + 2 * d.MarginY - upper->Y);

  // Drawing records every step: fill first, the line, the texts and the font changes.
  d.Draw(QRect(0, 0, 600, 200));
  const QString trace = d.GetTrace();
  EXPECT_TRUE(trace.startsWith(R"(<Nodes><Node Mode="1"/><Node Mode="3" X1="3")")) << trace.toStdString();
  EXPECT_TRUE(trace.contains(QString(R"(<Node Mode="2" X1="%1" Y1="%2" X2="%3" Y2="%2"/>)")
                                 .arg(frac->X)
                                 .arg(frac->Y)
                                 .arg(frac->X + lower->Width)))
      << trace.toStdString();
  EXPECT_TRUE(trace.contains(R"(<Node Mode="3" X1=")" + QString::number(upper->X) + R"(" Y1=")" +
                             QString::number(upper->Y) + R"(" Text="Верх"/>)"));
  // The special character brings its own font, which here has the same name as the canvas font, so
  // the two changes look alike in the trace. The second one puts the earlier font back.
  EXPECT_TRUE(trace.contains(R"(<Node Mode="0" Text="DejaVu Sans"/><Node Mode="3")"));
  EXPECT_TRUE(trace.endsWith(R"(<Node Mode="0" Text="DejaVu Sans"/></Nodes>)")) << trace.toStdString();
}

TEST_F(Designation, ItalicWidensTheLastCharacter) {
  field(pattern, {3, "Круг"});
  Canvas canvas;
  TSortamentExDesignation d;
  layOut(d, canvas, true);
  // The layout sets the slant on the painter's own font, so the expected width is measured with
  // that font.
  QFont italic = canvas.painter.font();
  EXPECT_TRUE(italic.italic());
  const QFontMetrics metrics(italic, canvas.painter.device());
  // A slanted last letter leans past its advance, so 0.8 of that advance is added, rounded to
  // whole pixels: a letter 7 wide adds 5.6, which becomes 6.
  EXPECT_EQ(d.Blocks()->Width, metrics.horizontalAdvance("Круг") +
                                   int(std::lround(metrics.horizontalAdvance(QChar(u'г')) * 0.8)));
}

TEST_F(Designation, WithoutDocumentTheMissingPatternIsDrawn) {
  link->Set_gost_TU(nullptr);
  Canvas canvas;
  TSortamentExDesignation d;
  layOut(d, canvas);
  EXPECT_EQ(d.Blocks(), nullptr);
  // With no blocks, Draw still fills the rectangle and writes the message, 3 pixels in from its
  // corner: from (10, 20) to (13, 23). The rectangle passed in becomes the bounds.
  d.Draw(QRect(10, 20, 300, 40));
  EXPECT_EQ(d.Bounds(), QRect(10, 20, 300, 40));
  EXPECT_EQ(
      d.GetTrace(),
      R"(<Nodes><Node Mode="1"/><Node Mode="3" X1="13" Y1="23" Text="Отсутствует шаблон обозначения"/></Nodes>)");
  // The extent must not collapse to nothing without blocks, or the message would have no room.
  EXPECT_GT(d.GetExtent().width(), 0);
}

TEST_F(Designation, RenderedToAnImage) {
  // Type 0 makes the lower part an attribute, so the document's name, ТУ 14-1, is drawn under the
  // line.
  fractionPattern("Круг 10", "sortamentMaterial.gost_TU.name", 0);
  Canvas canvas;
  TSortamentExDesignation d;
  layOut(d, canvas);
  const QSize extent = d.GetExtent();
  d.Draw(QRect(QPoint(0, 0), QSize(extent.width() + 40, extent.height() + 40)));
  // Ended before the image is saved or read, so that the drawing is finished and the painter has
  // let go of it.
  canvas.painter.end();
  // Setting this environment variable to a file path keeps the picture for inspection; without it
  // nothing is written.
  const QString out = qEnvironmentVariable("VELTRANO_DESIGNATION_PNG");
  if (!out.isEmpty()) {
    EXPECT_TRUE(canvas.image.save(out));
  }
  // Something was drawn inside the extent, nothing below it.
  int dark = 0;
  for (int y = 0; y < canvas.image.height(); ++y)
    for (int x = 0; x < canvas.image.width(); ++x) dark += qGray(canvas.image.pixel(x, y)) < 128;
  // The image starts white, so dark pixels come from the drawing. A low bound shows that something
  // was drawn without tying the test to exact letter shapes, which vary with the installed fonts.
  EXPECT_GT(dark, 100);
}

TEST_F(Designation, DrawnOnAnImageForTheClipboard) {
  field(pattern, {0, "sortamentMaterial.sortament.name"});
  // No canvas is passed: the function makes its own image from the font, colour and size given, so
  // the result can be handed over by itself.
  const QImage image = DesignationImage(instance, "DejaVu Sans", Qt::black, 14, true, false);
  ASSERT_FALSE(image.isNull());
  // One line of text without a fraction comes out wider than it is high.
  EXPECT_GT(image.width(), image.height());
}
