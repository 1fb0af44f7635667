#pragma once
// Rules of the objects panel without widgets: its column texts, which
// objects it lists, which commands a row offers and which editor opens it.
#include <QString>

class QWidget;
namespace bo {
class BusinessObject;
}

namespace mainwindow {

// An object's kind caption ("Материал", "Сортамент", ...), as OCL.
const QString& KindCaptionExpression();
// The value column of the objects panel.
const QString& ObjectValueExpression();
// The objects linked to the current one, those hidden from the user by
// categories left out.
const QString& ObjectsListExpression();

struct ObjectCommands {
  bool view = false;
  bool update = false;
};
ObjectCommands ObjectRowCommands(bo::BusinessObject* object, bool editable);

// Opens the editor of the object's kind in mode 1 (change) or 2
// (information); false when the panel has no editor for it.
bool OpenObjectEditor(bo::BusinessObject* object, int mode);

}  // namespace mainwindow
