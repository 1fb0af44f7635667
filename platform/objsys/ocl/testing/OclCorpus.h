#pragma once
// The program's OCL texts (ocl/tests/data/corpus.txt: one text a line, "\n"
// for a line break, '#' starting a comment line), for the tests that parse
// them (the parser's) and bind them (the catalogue model's).
#include <QFile>
#include <QStringList>

namespace bo::ocl::testing {

inline QStringList corpus() {
  QFile f(QString::fromUtf8(OCL_CORPUS_FILE));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList texts;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    texts << QString(line).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  }
  return texts;
}

}  // namespace bo::ocl::testing
