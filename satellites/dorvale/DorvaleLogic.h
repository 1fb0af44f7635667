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

}  // namespace satellites::dorvale
