/*
 * Pure functions behind the window: which commands are enabled for a row count, where the next
 * material match lies, and how a coefficient is spelled for storage.
 */
#include "satellites/dorvale/DorvaleLogic.h"

#include <QRegularExpression>

#include "satellites/shell/Commands.h"

namespace satellites::dorvale {

QHash<int, bool> CommandStates(int dataRows) {
  const bool rows = dataRows > 0;
  return {{cmd::Search, rows}, {cmd::Change, rows}, {cmd::Delete, rows}, {cmd::Add, true}, {cmd::Font, true}};
}

int FindNextMaterial(const QStringList& materials, const QString& text, int start) {
  const QString needle = text.toLower();
  for (int row = std::max(0, start); row < materials.size(); ++row)
    if (materials[row].toLower().contains(needle)) return row;
  return -1;
}

QString NormalizeCoefficient(const QString& text) {
  // A point also counts at the very start or after a space or sign: ".5" gives ",5", while "a.5"
  // stays.
  static const QRegularExpression point(QStringLiteral("(?<=^|[\\d\\s+-])\\.(?=\\d)"));
  return QString(text).replace(point, QStringLiteral(","));
}

}  // namespace satellites::dorvale
