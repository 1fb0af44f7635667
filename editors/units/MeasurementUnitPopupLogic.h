#pragma once
// The unit list over a grid cell without widgets: which units it offers
// for a row's measured entity, which one is current, and what a pick
// hands on.
#include <QString>
#include <QStringList>
#include <optional>

namespace catalogue {
class WindowContext;
}
namespace orvando {
class IOrvando;
}

namespace editors {

struct UnitChoices {
  QStringList designations;
  QStringList unitIDs;
  int current = -1;  // the unit bound to the entity, -1 none
};

// The server asked: the one given, else the context's units client's; null
// when there is none.
const orvando::IOrvando* UnitPopupServer(const orvando::IOrvando* given,
                                         const catalogue::WindowContext& context);
// The units of the nature of the measured entity, the one bound in the
// context's settings current; none when the server does not know the entity
// or cannot be read.
std::optional<UnitChoices> UnitChoicesFor(const orvando::IOrvando& server, const QString& entityID,
                                          const catalogue::WindowContext& context);
// The unit a pick of the row hands on; empty for no row.
QString ChosenUnitID(const QStringList& unitIDs, int row);

}  // namespace editors
