#pragma once
// The unit list laid over a grid cell of the unit column: the units of the
// row's measured entity's nature, the bound unit highlighted; a pick hands
// the unit's ID to the caller.
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractItemView;
class QListWidget;
class QTableView;

namespace catalogue {
class WindowContext;
}
namespace orvando {
class IOrvando;
}

namespace editors {

// Receives the chosen unit's ID.
using UnitSelectCallback = std::function<void(const QString& unitID)>;
// The measured entity's ID of a row (the ObjectID of the row's measured-entity
// reference), empty when the row has none.
using RowEntityCallback = std::function<QString(int row)>;

// (x, y) in the grid's viewport. Shows the list and answers true when the
// point lies on a data row in the unit column and the row has a measured
// entity the server knows; else shows nothing and answers false, so the
// caller runs its own action. `server` null: the context's units client's;
// the bound unit is the one in the context's settings.
bool PopupUnitSelect(const catalogue::WindowContext& context, int x, int y, QTableView* grid,
                     const UnitSelectCallback& select, int unitColumn, const RowEntityCallback& rowEntity,
                     const orvando::IOrvando* server = nullptr);

class TfrmUnitSelect : public QWidget {
  Q_OBJECT
 public:
  TfrmUnitSelect(QStringList designations, QStringList unitIDs, int current, UnitSelectCallback select,
                 QWidget* parent = nullptr);
  QListWidget* ListBox() const { return list_; }
  const QStringList& UnitIDs() const { return ids_; }
  // Hands the highlighted unit to the callback (when one is highlighted) and
  // closes in every case.
  void Choose();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QListWidget* list_;
  QStringList ids_;
  UnitSelectCallback select_;
  bool done_ = false;
};

}  // namespace editors
