// Value texts with no units client: numbers in the basic unit, empty unit
// texts.
#include <QCoreApplication>
#include <QLocale>
#include <QProcess>

#include "model/testing/CatalogueTest.h"

namespace {

// Checks the texts that property values, sizes and external properties show while there is no
// units client: numbers stay as stored and unit texts are empty. The tests make objects in memory,
// set their inputs and read the computed members. For an external property the type in its linked
// definition decides how the text is formed. TPropValue texts are expected with a decimal comma,
// while external numbers follow the system locale, so the last test runs itself again in child
// processes.
class ValueTexts : public cattest::CatalogueTest {
 protected:
  // An external property of a definition of the given type; its members are
  // only read (as from the database).
  TExternalProp* external(int propType) {
    auto* def = make<TExternalPropDef>();
    def->setLoadedValue(TExternalPropDef::kPropType, propType);
    auto* prop = make<TExternalProp>();
    prop->setLoadedSingle(TExternalProp::kexternalPropDef, def);
    return prop;
  }
};

TEST_F(ValueTexts, PropertyValueTextsByKind) {
  auto* item = make<TPropDefEnumItem>();
  item->Set_ItemValue("Горячекатаный");
  // The format type picks the input: 1 the number, 2 a range, 3 the number with its deviations, 4
  // the text, 5 the linked item's text, 6 yes or no for nonzero or zero. Type 7 shows nothing
  // although numbers and a text are set. For type 3, 9.9 - 10 = -0.1 and 10.2 - 10 = +0.2 give
  // "10<-0,1 +0,2>".
  struct Case {
    int formatType;
    double origin, min, max;
    QString text;
    TPropDefEnumItem* item;
    QString expected;
  } cases[] = {
      {1, 0, 0, 0, {}, nullptr, "0"},
      {1, 12.5, 12.5, 12.5, {}, nullptr, "12,5"},
      {2, 1.5, 1.5, 2, {}, nullptr, "1,5 .. 2"},
      {3, 10, 9.9, 10.2, {}, nullptr, "10<-0,1 +0,2>"},
      {4, 0, 0, 0, "как есть", nullptr, "как есть"},
      {5, 0, 0, 0, {}, item, "Горячекатаный"},
      {5, 0, 0, 0, {}, nullptr, ""},
      {6, 0.0001, 0, 0, {}, nullptr, "Да"},
      {6, 0, 0, 0, {}, nullptr, "Нет"},
      {7, 5, 5, 5, "текст", nullptr, ""},
  };
  for (const Case& c : cases) {
    auto* v = make<TPropValue>();
    v->Set_FormatType(c.formatType);
    v->Set_BU_Origin(c.origin);
    v->Set_BU_Min(c.min);
    v->Set_BU_Max(c.max);
    v->Set_TextValue(c.text);
    v->Set_enumItem(c.item);
    EXPECT_EQ(v->Get_Format(), c.expected) << c.formatType << " " << c.expected.toStdString();
    EXPECT_EQ(v->Get_MUnitDesignation(), "");
    EXPECT_DOUBLE_EQ(v->Get_DU_Max(), c.max);
  }
}

TEST_F(ValueTexts, TextsFollowTheirInputs) {
  auto* v = make<TPropValue>();
  v->Set_FormatType(1);
  // Read before the input changes, so that a text kept from this first read would make the next
  // check fail.
  EXPECT_EQ(v->Get_Format(), "0");
  v->Set_BU_Origin(3.25);
  EXPECT_EQ(v->Get_Format(), "3,25");
  EXPECT_DOUBLE_EQ(v->Get_DU_Origin(), 3.25);
  auto* item = make<TPropDefEnumItem>();
  item->Set_ItemValue("А");
  v->Set_enumItem(item);
  v->Set_FormatType(5);
  EXPECT_EQ(v->Get_Format(), "А");
  // Here the linked item changes and not the value itself, so the text must follow its input
  // across the link.
  item->Set_ItemValue("Б");
  EXPECT_EQ(v->Get_Format(), "Б");

  // A size whose definition has no measured entity: stored numbers, no unit.
  auto* def = make<TDefinedSizeDef>();
  auto* tsv = make<TTypoSizeValue>();
  tsv->Get_definedSizeDef().Add(def);
  // Adding the definition creates the link object between the two, and as the first one it is item
  // 0.
  auto* size = static_cast<TDefinedSizeValue*>(tsv->Get_DefinedSizeValue().GetItem(0));
  size->Set_FormatType(1);
  size->Set_BU_Origin(0.012);
  EXPECT_EQ(size->Get_Format(), "0,012");
  EXPECT_EQ(size->Get_MUnitDesignation(), "");
  EXPECT_EQ(size->Get_MUnitID(), "");
}

TEST_F(ValueTexts, ExternalPropertiesShowByTheirDefinitionsType) {
  const auto property = [&](int propType, const QVariant& value) {
    TExternalProp* prop = external(propType);
    prop->setLoadedValue(TExternalProp::kValue, value);
    return prop;
  };
  // Type 3 compares the text and not a number: only exactly "0" reads as no, while "00" and even
  // an empty value read as yes.
  struct Case {
    int propType;
    QVariant value;
    QString expected;
  } cases[] = {
      {3, "0", "Нет"}, {3, "", "Да"}, {3, "00", "Да"}, {3, "1", "Да"}, {2, "как есть", "как есть"},
      {1, "x", ""},  // no enumeration value
  };
  for (const Case& c : cases) {
    TExternalProp* prop = property(c.propType, c.value);
    EXPECT_EQ(prop->Get_PropType(), c.propType);
    EXPECT_EQ(prop->Get_Display(), c.expected)
        << c.propType << " '" << c.value.toString().toStdString() << "'";
  }
  // Type 0 takes its number from NumberOriginal, so the value itself is left empty.
  TExternalProp* number = property(0, {});
  number->setLoadedValue(TExternalProp::kNumberOriginal, 2.5);
  EXPECT_DOUBLE_EQ(number->Get_NumberCurrent(), 2.5) << "no units client: unconverted";
  // This test runs under whatever locale the environment has, so the expected text is built with
  // that same locale.
  EXPECT_EQ(number->Get_Display(), QLocale::system().toString(2.5, 'g', 15));
  EXPECT_EQ(number->Get_externalPropDef()->Get_MUnitDesignation(), "");
}

// The number of an external property is the general decimal text in the
// system's decimal separator, never grouped: under a locale that groups
// digits 6000 still reads "6000". The system locale comes from the
// environment, so each locale runs in a child of this test.
TEST_F(ValueTexts, ExternalNumbersAreNeverGrouped) {
  const auto display = [&](double n) {
    TExternalProp* prop = external(0);
    prop->setLoadedValue(TExternalProp::kNumberOriginal, n);
    return prop->Get_Display();
  };
  // The child enters this same test body. The variable makes it print its texts and return before
  // the loop below, which would otherwise start further children.
  if (qEnvironmentVariableIsSet("VALUE_TEXTS_CHILD")) {
    QStringList texts;
    for (double n : {6000.0, 1234567.25, 2.5, -0.001}) texts << display(n);
    // The test framework writes to standard output too, so the prefix marks the line the parent
    // looks for.
    printf("texts=%s\n", texts.join(QLatin1Char('|')).toUtf8().constData());
    return;
  }
  const struct {
    const char* locale;
    const char* texts;
  } cases[] = {
      {"en_US.UTF-8", "6000|1234567.25|2.5|-0.001"},
      {"ru_RU.UTF-8", "6000|1234567,25|2,5|-0,001"},
      {"de_DE.UTF-8", "6000|1234567,25|2,5|-0,001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL takes precedence over LANG and the other LC_ variables, so the child's locale does
    // not depend on what the parent inherited.
    env.insert("LC_ALL", c.locale);
    env.insert("VALUE_TEXTS_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ValueTexts.ExternalNumbersAreNeverGrouped"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const int at = out.indexOf("texts=");
    ASSERT_GE(at, 0) << out.toStdString();
    // Skips the 6 characters of "texts=" and cuts at the line end, which leaves for example
    // "6000|1234567,25|2,5|-0,001".
    EXPECT_EQ(out.mid(at + 6).section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.texts));
  }
}

}  // namespace
