#pragma once
// Rules of Dorvale's window that need no widgets.
#include <QHash>
#include <QStringList>

namespace satellites::dorvale {

// Enabled state of the view's commands for the number of data rows shown.
QHash<int, bool> CommandStates(int dataRows);

// The first row from start on whose material contains the text, without
// regard to case (Cyrillic too); -1 when none.
int FindNextMaterial(const QStringList& materials, const QString& text, int start);

// A coefficient as stored: decimal points between digits become commas, so
// "0.18" and "0,18" are one value; other text stays as typed.
QString NormalizeCoefficient(const QString& text);

}  // namespace satellites::dorvale
