#pragma once
// The editors the panels and pickers open, by their window-opener names.
// The editors register these entries themselves; until one is registered,
// calling it tells the user that the window is not available.
#include <QPoint>
#include <QString>
#include <functional>

class QTableView;
class QWidget;

namespace bo {
class BusinessObject;
}

namespace mainwindow::editors {

inline const QString kAddSortamentEx = QStringLiteral("AddSortamentEx");
using AddSortamentExEntry = bo::BusinessObject*(bo::BusinessObject* typoSize, bo::BusinessObject* link);
inline const QString kEditSortamentEx = QStringLiteral("EditSortamentEx");
using EditSortamentExEntry = bool(bo::BusinessObject* instance, int mode, QWidget* caller);
inline const QString kEditTypoSizes = QStringLiteral("EditTypoSizes");
using EditTypoSizesEntry = void(int mode, bo::BusinessObject* sortament);
inline const QString kEditMaterial = QStringLiteral("EditMaterial");
using EditMaterialEntry = bool(int mode, bo::BusinessObject* material, QWidget* caller);
inline const QString kEditProcessing = QStringLiteral("EditProcessing");
using EditProcessingEntry = void(int mode, bo::BusinessObject* processing, QWidget* caller);
inline const QString kEditShape = QStringLiteral("EditShape");
using EditShapeEntry = void(int mode, bo::BusinessObject* shape, QWidget* caller);
inline const QString kEditSortament = QStringLiteral("EditSortament");
using EditSortamentEntry = void(int mode, bo::BusinessObject* sortament, QWidget* caller);
inline const QString kEditDocument = QStringLiteral("EditDocument");
using EditDocumentEntry = bo::BusinessObject*(int mode, bo::BusinessObject* document, QWidget* caller);
inline const QString kEditGroup = QStringLiteral("EditGroup");
using EditGroupEntry = bool(int mode, bo::BusinessObject* group, QWidget* caller);
// Shows the units of the row's measured entity beside the clicked cell
// when the click falls into the unit column; `chosen` gets the unit's id.
inline const QString kPopupUnitSelect = QStringLiteral("PopupUnitSelect");
using PopupUnitSelectEntry = bool(QPoint position, QTableView* grid, std::function<void(const QString& unitID)> chosen,
                                  int unitColumn, std::function<QString(int row)> entityOf);

}  // namespace mainwindow::editors
