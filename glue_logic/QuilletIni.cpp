/*
 * Keeps a window size in an INI file that is handled as a list of text lines. Reading scans the
 * lines for the section and key; writing changes or adds the lines concerned and puts the whole
 * text back through writeFileAtomically. Nothing is cached, so each call works on the file as it
 * is on disk. ReadWindowSize may itself write: without a file it stores the default size first, so
 * it too can throw on a failed write.
 */
#include "glue_logic/QuilletIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/base/Folders.h"
#include "platform/base/SafeFile.h"

namespace glue {
namespace {

QStringList readLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  // Both line endings are accepted. A carriage return left in place would be doubled when
  // WriteIniValues joins the lines with CR LF.
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return lines;
}

// Empty for a line that is no complete header, so "[Main" ends the current section without opening
// a named one.
QString sectionOf(const QString& line) {
  const QString t = line.trimmed();
  return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) ? t.mid(1, t.size() - 2).trimmed()
                                                                        : QString();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int toInt(const QString& text, const QString& key) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok)
    throw IniError(QStringLiteral("\"%1\" - недопустимое целое значение (%2 в файле %3)")
                       .arg(text, key, QString::fromLatin1(kIniFile)));
  return v;
}

}  // namespace

QString IniPath() { return veltrano::settingsFolder() + QLatin1Char('/') + QString::fromLatin1(kIniFile); }

QString ReadIniValue(const QString& path, const QString& section, const QString& key,
                     const QString& fallback) {
  bool inSection = false;
  for (QString line : readLines(path)) {
    line = line.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inSection = same(sectionOf(line), section);
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The first match wins, and the value runs from the first equals sign: "a=b=c" gives "b=c" for
    // "a". A key with nothing after the sign answers an empty text, not the fallback.
    if (inSection && eq > 0 && same(line.left(eq).trimmed(), key)) return line.mid(eq + 1).trimmed();
  }
  return fallback;
}

void WriteIniValues(const QString& path, const QString& section,
                    const QList<QPair<QString, QString>>& values) {
  QStringList lines = readLines(path);
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  QList<QPair<QString, QString>> missing = values;
  qsizetype sectionEnd = -1;
  bool inSection = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString t = lines[i].trimmed();
    if (t.startsWith(QLatin1Char('['))) {
      inSection = same(sectionOf(t), section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    // Ends up just past the section's last line, blank ones included; this is where keys not found
    // are inserted.
    sectionEnd = i + 1;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    for (qsizetype v = 0; eq > 0 && v < missing.size(); ++v)
      if (same(t.left(eq).trimmed(), missing[v].first)) {
        lines[i] = t.left(eq).trimmed() + QLatin1Char('=') + missing[v].second;
        // A key is written once. A later duplicate keeps its old value, which does no harm to
        // reading, since ReadIniValue stops at the first.
        missing.removeAt(v);
        break;
      }
  }
  QStringList added;
  for (const auto& [key, value] : missing) added << key + QLatin1Char('=') + value;
  if (sectionEnd < 0) {
    lines << QLatin1Char('[') + section + QLatin1Char(']') << added;
  } else {
    for (qsizetype n = 0; n < added.size(); ++n) lines.insert(sectionEnd + n, added[n]);
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  // The answer is an error text, empty on success.
  const QString failed = veltrano::writeFileAtomically(
      path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  if (!failed.isEmpty())
    throw IniError(
        QStringLiteral("Не удалось записать файл %1: %2").arg(QString::fromLatin1(kIniFile), failed));
}

WindowSize ReadWindowSize(const QString& section) {
  const QString path = IniPath();
  if (!QFile::exists(path)) {
    const WindowSize made{800, 600};
    WriteWindowSize(made, section);
    return made;
  }
  const QString fallback = QStringLiteral("400");
  WindowSize s;
  // 400 stands in for an absent key; a key that is there but empty or not a whole number makes
  // toInt throw.
  s.height = toInt(ReadIniValue(path, section, QStringLiteral("Height"), fallback), QStringLiteral("Height"));
  s.width = toInt(ReadIniValue(path, section, QStringLiteral("Width"), fallback), QStringLiteral("Width"));
  return s;
}

void WriteWindowSize(const WindowSize& size, const QString& section) {
  WriteIniValues(IniPath(), section,
                 {{QStringLiteral("Height"), QString::number(size.height)},
                  {QStringLiteral("Width"), QString::number(size.width)}});
}

}  // namespace glue
