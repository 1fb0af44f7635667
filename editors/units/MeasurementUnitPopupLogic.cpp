/*
 * Works out what a unit popup offers, without any widget. UnitPopupServer settles which server to
 * ask, UnitChoicesFor reads the units of the entity's nature from it, and ChosenUnitID turns a
 * picked row back into an ID from the list read there. A server that fails while being read ends
 * as no choices, not as an exception.
 */
#include "editors/units/MeasurementUnitPopupLogic.h"

#include <exception>

#include "catalogue/Session.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "units_server/client/OrvandoClient.h"

namespace editors {

const orvando::IOrvando* UnitPopupServer(const orvando::IOrvando* given,
                                         const catalogue::WindowContext& context) {
  const orvando::IOrvando* server = given;
  if (!server) {
    catalogue::TClientPropValuePresentation* cache = context.units();
    server = cache ? cache->Server() : nullptr;
  }
  // A server object can exist and still report itself null; callers get nullptr in both cases and
  // need to test only the pointer.
  return server && !server->isNull() ? server : nullptr;
}

std::optional<UnitChoices> UnitChoicesFor(const orvando::IOrvando& server, const QString& entityID,
                                          const catalogue::WindowContext& context) {
  UnitChoices choices;
  try {
    const orvando::IMEntity entity = server.MEntity(entityID);
    if (entity.isNull() || entity.ID().isEmpty()) return std::nullopt;
    const QString bound = catalogue::ReadUnitBinding(context.settings(), entityID);
    const orvando::IMUnitCol units = entity.MNature().MUnitCol();
    for (int i = 0; i < units.Count(); ++i) {
      const orvando::IMUnit unit = units.Item(i);
      choices.designations << unit.Designation();
      choices.unitIDs << unit.ID();
      // Both lists grow by one per pass, so i is also the row in them; a bound ID that is not
      // among the units leaves current at -1.
      if (unit.ID() == bound) choices.current = i;
    }
  } catch (const std::exception&) {
    return std::nullopt;  // no list: the caller runs its own action
  }
  return choices;
}

QString ChosenUnitID(const QStringList& unitIDs, int row) {
  return row >= 0 && row < unitIDs.size() ? unitIDs.at(row) : QString();
}

}  // namespace editors
