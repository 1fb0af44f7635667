#pragma once
// The read-only list grid of the codifier's windows.
#include <QStringList>

class QTableWidget;

namespace codifier {

// Whole rows, one at a time, titled `titles`, named `name`; a first column
// without title holds a picture only and is narrow.
QTableWidget* MakeGrid(const char* name, const QStringList& titles);

}  // namespace codifier
