#pragma once
// "Quillet.ini", the glue editor's window size: a Windows INI file with the
// section "Main Form" and the keys "Height" and "Width", kept in the
// settings folder. Written by us: QSettings would write "[Main%20Form]".
#include <QString>

#include "platform/base/Error.h"

namespace glue {

inline constexpr const char* kIniFile = "Quillet.ini";
inline constexpr const char* kIniSection = "Main Form";

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

class IniError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

QString IniPath();

// A value of a section, or `fallback` when the file, section or key is
// missing. Section and key names ignore case, as Windows does.
QString ReadIniValue(const QString& path, const QString& section, const QString& key,
                     const QString& fallback);
// Sets the values in the section, keeping every other line; makes the file
// when it is missing.
void WriteIniValues(const QString& path, const QString& section,
                    const QList<QPair<QString, QString>>& values);

// read_ini: without a file it is made with 800 x 600, the size answered;
// else "Height" and "Width" with 400 for a missing one. A value that is no
// integer throws IniError.
WindowSize ReadWindowSize(const QString& section = QString::fromLatin1(kIniSection));
// write_ini: the size into the section.
void WriteWindowSize(const WindowSize& size, const QString& section = QString::fromLatin1(kIniSection));

}  // namespace glue
