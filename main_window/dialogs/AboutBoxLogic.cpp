/*
 * Collects the program's version values and cuts them into the about box's texts. A missing value
 * becomes "?", which has no dots and so passes through both cutting functions unchanged.
 */
#include "main_window/dialogs/AboutBoxLogic.h"

#include "core/Messages.h"

namespace mainwindow {

VersionInfo ProgramVersionInfo() {
  // QStringLiteral accepts only literals, so the build has to define these macros as quoted
  // strings.
  return {{QStringLiteral("ProductName"), QString::fromUtf8(core::rs::ApplicationTitle)},
          {QStringLiteral("ProductVersion"), QStringLiteral(VELTRANO_PRODUCT_VERSION)},
          {QStringLiteral("FileVersion"), QStringLiteral(VELTRANO_FILE_VERSION)},
          {QStringLiteral("DataBuild"), QStringLiteral(VELTRANO_BUILD_DATE)}};
}

QString VersionBeforeSecondDot(const QString& version) {
  const int first = version.indexOf(QLatin1Char('.'));
  const int second = first < 0 ? -1 : version.indexOf(QLatin1Char('.'), first + 1);
  return second < 0 ? version : version.left(second);
}

QString BuildAfterThirdDot(const QString& version) {
  // Starting at -1 makes the first search begin at 0. In "1.2.0.1733" the dots are at 1, 3 and 5,
  // so the text from 6 is "1733".
  int at = -1;
  for (int i = 0; i < 3; ++i) {
    at = version.indexOf(QLatin1Char('.'), at + 1);
    if (at < 0) return version.left(255);
  }
  return version.mid(at + 1).left(255);
}

QString VersionValue(const VersionInfo& info, const QString& name) {
  const auto it = info.constFind(name);
  return it == info.constEnd() ? QStringLiteral("?") : it.value();
}

AboutTexts MakeAboutTexts(const VersionInfo& info) {
  AboutTexts t;
  t.productName = core::FixLineBreaks(core::Msg(core::rs::ApplicationTitle));
  t.version = VersionBeforeSecondDot(VersionValue(info, QStringLiteral("ProductVersion")));
  t.build = BuildAfterThirdDot(VersionValue(info, QStringLiteral("FileVersion")));
  t.date = VersionValue(info, QStringLiteral("DataBuild"));
  return t;
}

}  // namespace mainwindow
