// Generated inputs, random and cut short: the readers must neither crash nor
// hang, and must answer within their contracts.
#include <gtest/gtest.h>
#include <QDir>
#include <cmath>
#include <random>

#include "core/BORegistry.h"
#include "core/CalcExpress.h"
#include "core/Messages.h"
#include "core/ValueTexts.h"
#include "platform/testkit/TempHome.h"

using namespace core;

namespace {

std::mt19937& rng() {
  static std::mt19937 gen(20261217);
  return gen;
}

int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng()); }

QString randomFrom(const QStringList& pieces, int maxPieces) {
  QString out;
  const int n = pick(maxPieces + 1);
  for (int i = 0; i < n; ++i) out += pieces[pick(int(pieces.size()))];
  return out;
}

QString randomChars(int maxLength) {
  QString out;
  const int n = pick(maxLength + 1);
  for (int i = 0; i < n; ++i) {
    switch (pick(4)) {
      case 0:
        out += QChar(char16_t(32 + pick(95)));
        break;  // printable ASCII
      case 1:
        out += QChar(char16_t(0x0400 + pick(0x60)));
        break;  // Cyrillic
      case 2:
        out += QChar(char16_t(pick(32)));
        break;  // control characters
      default:
        out += QChar(char16_t(0x80 + pick(0xD700)));
        break;
    }
  }
  return out;
}

}  // namespace

TEST(Robustness, FormulaEvaluator) {
  const QStringList pieces = {"a",   "b",     "PARAM", "1",   "2.5", "2,5", "0",   "-",    "+",  "*",
                              "/",   "^",     "(",     ")",   " ",   "sin", "cos", "sqrt", "ln", "mod",
                              "div", "и",     "или",   "ИЛИ", "<",   ">",   "=",   "<=",   "<>", "e",
                              "E",   "1e308", "h",     "tg",  "ctg", ".",   ",",   "_",    "Ω"};
  const QStringList valid = {"(PARAM-32)*5/9",   "sin(a)^2+cos(b)^2",         "a > 10 и b < 3",
                             "-a^2 mod 7 div 2", "sqrt(abs(a*b))+ln(exp(1))", "arcctg(a) или th(b)"};
  int cases = 0;
  auto run = [&](const QString& formula) {
    ++cases;
    TCalcExpress e;
    e.Variables = {"a", "b", "PARAM"};
    e.DecimalSeparator = pick(2) ? QLatin1Char('.') : QLatin1Char(',');
    try {
      e.SetFormula(formula);
    } catch (const ECalcError& err) {
      EXPECT_EQ(err.message(), "Ошибка в формуле");
    }
    const double values[] = {0, -1, 1e308, -1e308, 2.5, NAN, INFINITY};
    const double r = e.Calc({values[pick(7)], values[pick(7)], values[pick(7)]});
    EXPECT_TRUE(std::isfinite(r)) << formula.toStdString();
    TCalcExpression wrapped;
    wrapped.SetFormula(formula);
    EXPECT_TRUE(std::isfinite(wrapped.Calc(values[pick(7)])));
  };
  for (int i = 0; i < 2500; ++i) run(randomFrom(pieces, 30));
  for (int i = 0; i < 500; ++i) run(randomChars(40));
  for (const QString& f : valid)
    for (qsizetype cut = 0; cut <= f.size(); ++cut) run(f.left(cut));
  // Deep nesting and long chains are refused or evaluated, never overflow the stack.
  run(QString(100000, '(') + "1" + QString(100000, ')'));
  run("sin(" + QString("sin(").repeated(50000) + "1");
  run("1" + QString("+1").repeated(200000));
  run("1" + QString("^1").repeated(200000));
  run(QString("-").repeated(100000) + "1");
  TCalcExpress chain;
  chain.SetFormula("1" + QString("+1").repeated(3000));
  EXPECT_EQ(chain.Calc({}), 3001);
  EXPECT_GT(cases, 3000);
}

TEST(Robustness, SettingsReader) {
  testkit::TempHome home;
  QDir().mkpath(home.settingsFolder());
  const QString path = home.settingsFolder() + "/config.xml";
  const QByteArray good =
      "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'>"
      "<key name='startup'><key name='self'><data name='Left' type='integer'>10</data>"
      "<data name='ToolBar' type='bool'>1</data></key></key>"
      "<key name='selected'><data name='treeview' type='string'><![CDATA[<a>&</a>]]></data></key>"
      "<key name='tools'><key name='Сварка'><data name='program' type='string'>/bin/x</data></key></key>"
      "</config>";
  auto exercise = [&](const QByteArray& content) {
    testkit::writeFile(path, content);
    TBORegistry r;
    r.LoadFromFile(path);
    for (const char* key : {"\\startup\\self", "\\selected", "\\tools\\Сварка", "\\", "x\\\\y"}) {
      if (!r.OpenKey(QString::fromUtf8(key), pick(2))) continue;
      for (const char* value : {"Left", "ToolBar", "treeview", "program"}) {
        try {
          r.ReadInteger(value, false, 0);
        } catch (const EBOConvertError&) {
        }
        try {
          r.ReadBool(value, false, false);
        } catch (const EBOConvertError&) {
        }
        try {
          r.ReadString(value, pick(2), "d");
        } catch (const EBOConvertError&) {
        }
      }
      r.GetKeyNames();
    }
    r.SaveToFile();
    // Whatever was read, what was saved reads back as a settings file.
    ClearDeferredMessages();
    TBORegistry again;
    again.LoadFromFile(path);
    EXPECT_TRUE(DeferredMessages().isEmpty());
    for (const QString& f : QDir(home.settingsFolder()).entryList({"config.xml.damaged-*"}))
      QFile::remove(home.settingsFolder() + "/" + f);
  };
  int cases = 0;
  for (qsizetype cut = 0; cut <= good.size(); cut += 2, ++cases) exercise(good.left(cut));
  for (int i = 0; i < 600; ++i, ++cases) {
    QByteArray mutated = good;
    for (int k = 1 + pick(4); k > 0; --k) mutated[pick(int(mutated.size()))] = char(pick(256));
    exercise(mutated);
  }
  for (int i = 0; i < 200; ++i, ++cases) exercise(randomChars(200).toUtf8());
  QByteArray deep = "<config CRC='{CC329F9D-3FA1-4DF2-B270-65F76544F495}'>";
  for (int i = 0; i < 20000; ++i) deep += "<key name='k'>";
  exercise(deep);
  deep += QByteArray("</key>").repeated(20000) + "</config>";
  exercise(deep);
  ClearDeferredMessages();
  EXPECT_GT(cases, 900);
}

TEST(Robustness, AnyTextWrittenReadsBack) {
  testkit::TempHome home;
  QDir().mkpath(home.settingsFolder());
  const QString path = home.settingsFolder() + "/config.xml";
  QList<QPair<QString, QString>> written;  // key name, text
  {
    TBORegistry r;
    r.LoadFromFile(path);
    for (int i = 0; i < 300; ++i) {
      QString text = randomChars(30);
      text.remove(QChar(0));  // a text ends at its first NUL, as in any C string
      const QString key = "\\texts\\" + QString::number(i) + randomChars(5).remove('\\').remove(QChar(0));
      ASSERT_TRUE(r.OpenKey(key, true));
      r.WriteString("v", text);
      written.append({key, text});
    }
    for (const QString& t : {QString("   "), QString("\r\n"), QString(" a\r\nb "), QString("\t")}) {
      ASSERT_TRUE(r.OpenKey("\\blank" + QString::number(written.size()), true));
      r.WriteString("v", t);
      written.append({"\\blank" + QString::number(written.size()), t});
    }
    r.SaveToFile();
  }
  ClearDeferredMessages();
  TBORegistry again;
  again.LoadFromFile(path);
  EXPECT_TRUE(DeferredMessages().isEmpty());
  for (const auto& [key, text] : written) {
    ASSERT_TRUE(again.OpenKey(key, false)) << key.toStdString();
    EXPECT_EQ(again.ReadString("v", false, {}), text) << key.toStdString();
  }
}

TEST(Robustness, NumberTexts) {
  const QStringList pieces = {"1",
                              "0",
                              "9",
                              ",",
                              ".",
                              "-",
                              "+",
                              "e",
                              "E",
                              "Е",
                              "е",
                              " ",
                              "x",
                              "х",
                              "ø",
                              "∞",
                              "1234567890123456789012345678901234567890",
                              "NaN",
                              "inf"};
  for (int i = 0; i < 3000; ++i) {
    const QString text = pick(4) ? randomFrom(pieces, 12) : randomChars(30);
    double v = 7;
    if (TextToFloat(text, v))
      EXPECT_TRUE(std::isfinite(v)) << text.toStdString();
    else
      EXPECT_EQ(v, 7) << text.toStdString();
    EXPECT_LE(MakeTypoSizeKey(text).size(), 24);
  }
  const double specials[] = {0, -0.0, 1e-320, 1e308, -1e308, 999999.99999999999, NAN, INFINITY, -INFINITY};
  for (double d : specials) EXPECT_FALSE(FormatNumber(QLatin1Char(','), 1e6, d).isEmpty());
  for (int i = 0; i < 2000; ++i) {
    const double d = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng()), pick(2000) - 1000);
    const QString text = FormatNumber(QLatin1Char('.'), 1e6, d);
    double back = 0;
    ASSERT_TRUE(TextToFloat(text, back)) << text.toStdString();
    EXPECT_NEAR(back, d, std::fabs(d) * 1e-9 + 1e-10) << text.toStdString();
  }
}
