#pragma once
// The about box's texts from the program's version information: the
// product version cut to "major.minor", the build number after the third
// dot, the build date; a value that is missing reads "?".
#include <QMap>
#include <QString>

namespace mainwindow {

// Named values of the version information ("ProductVersion", "FileVersion",
// "DataBuild", ...); empty when the program carries none.
using VersionInfo = QMap<QString, QString>;
// This program's own, written by the build.
VersionInfo ProgramVersionInfo();

struct AboutTexts {
  QString productName;  // the application title
  QString version;      // LabVersion
  QString build;        // LabBuild
  QString date;         // LabDate
};

// "1.2.0.0" gives "1.2"; a text with fewer dots is given whole.
QString VersionBeforeSecondDot(const QString& version);
// "1.2.0.1733" gives "1733", at most 255 characters; fewer dots: whole.
QString BuildAfterThirdDot(const QString& version);
// The value or "?".
QString VersionValue(const VersionInfo& info, const QString& name);
AboutTexts MakeAboutTexts(const VersionInfo& info);

inline constexpr int kAboutHelpTopic = 176;

}  // namespace mainwindow
