// Units-of-measure requests: natures, units and the user's bindings, read
// from the units server of the process-wide unit presentation.
#include "automation/Actions.h"
#include "automation/BOMatConst.h"
#include "automation/RequestCommon.h"
#include "automation/handlers/Handlers.h"
#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "platform/pellund/Pellund.h"
#include "platform/ui/WindowOpener.h"
#include "units_server/client/OrvandoClient.h"
#include "window_entries/EditorsEntries.h"

namespace automation::handlers {
namespace {

inline constexpr char MeasurementEntityClass[] = "MeasurementEntity";
inline constexpr char MeasurementUnitClass[] = "MeasurementUnit";
// The caller passes the basic unit's ID, so that a whole list of units can be marked after a
// single lookup. Basic is true just for the unit whose ID equals it.
void writeUnit(const orvando::IMUnit& unit, const QString& basicUnitID,
               pellund::IBOObjectCollection& target) {
  pellund::IBOObject* o = target.Add(MeasurementUnitClass, unit.ID(), unit.Name());
  o->Attributes().Add("Designation", unit.Designation());
  o->Attributes().Add("Description", unit.Description());
  // Must come before the next two lines: they look up attributes that were not added above, and
  // such a lookup fails while missing ones are not allowed.
  o->Attributes().SetAllowMissing(true);
  o->Attribute("Code")->SetAsInteger(unit.okeiCode());
  o->Attribute("Basic")->SetAsBoolean(unit.ID() == basicUnitID);
}

// Writes the nature as one object with its units nested in that object's own collection, not
// beside it in the target.
void writeNature(const orvando::IMNature& nature, pellund::IBOObjectCollection& target) {
  pellund::IBOObject* o = target.Add(MeasurementEntityClass, nature.ID(), nature.Name());
  const QString basicID = nature.BasicUnit().ID();
  const orvando::IMUnitCol units = nature.MUnitCol();
  for (int i = 0; i < units.Count(); ++i) writeUnit(units.Item(i), basicID, o->Objects());
}

// Read directly: missing while AllowMissing is off fails the call.
QString directText(pellund::IBORequest& request, const char* name) {
  return request.Attribute(QString::fromLatin1(name))->Value();
}

void answerMeasurement(pellund::IBORequest& request, pellund::IBOResponse& response) {
  // Lower-cased once, so the comparisons below hold for any spelling of the action's case.
  const QString action = request.Name().toLower();
  if (action == "measuremententities") {
    const orvando::IMNatureCol natures = ReadyUnitsServer().MNatureCol();
    // The response is itself the target collection, so the natures become its top-level objects.
    for (int i = 0; i < natures.Count(); ++i) writeNature(natures.Item(i), response);
  } else if (action == "measuremententity") {
    const QString id = directText(request, "ObjectID");
    const orvando::IMNature nature = ReadyUnitsServer().MNature(id);
    // An unknown ID can show as a null nature or as one with an empty ID; both are answered with
    // the not-found error and no object.
    if (nature.isNull() || nature.ID().isEmpty())
      SetResponseError(response, ErrObjectNotFound, rs::ObjectNotFound,
                       {MeasurementEntityClass, MeasurementEntityClass, id});
    else
      writeNature(nature, response);
  } else if (action == "measurementunit") {
    const QString id = directText(request, "ObjectID");
    // The request names only the unit, so the ID of the basic unit to compare with is reached
    // through the unit's nature, after the same two checks as for a nature.
    const orvando::IMUnit unit = ReadyUnitsServer().MUnit(id);
    if (unit.isNull() || unit.ID().isEmpty())
      SetResponseError(response, ErrObjectNotFound, rs::ObjectNotFound,
                       {MeasurementUnitClass, MeasurementUnitClass, id});
    else
      writeUnit(unit, unit.MNature().BasicUnit().ID(), response);
  } else if (action == "measurementuserunits") {
    // Answers with attributes instead of objects: the attribute's name is a nature's ID and its
    // value the ID of the unit in use.
    const orvando::IMNatureCol natures = ReadyUnitsServer().MNatureCol();
    core::TBORegistry& settings = core::GetConfigRegistry();
    for (int i = 0; i < natures.Count(); ++i) {
      const orvando::IMNature nature = natures.Item(i);
      QString unitID = catalogue::ReadUnitBinding(settings, nature.ID());
      // A nature the user has bound to no unit falls back to its basic unit, so it still gets an
      // entry in the answer.
      if (unitID.isEmpty()) unitID = nature.BasicUnit().ID();
      response.Attributes().Add(nature.ID(), unitID);
    }
  } else if (action == "measurementunitselect") {
    // Read directly, so a value that is no integer throws here, whereas ReadClientWindow would
    // answer error 4 and take an empty one as 0.
    const qint64 client = request.Attribute("Client")->AsInteger();
    const QString unitID = directText(request, "MUnitID");
    ReadyUnitsServer();                       // no server, no picker: the call fails before a window opens
    const EndWithClient whileTheClientStays;  // gone, it gets nothing: the picker ends as cancelled
    const QString chosen = uikit::windowOpener().call(
        editors::kSelectMeasurementUnit, catalogue::Session{&RequireCatalogue()}, unitID, quintptr(client));
    // The picker's result is passed on as it stands, with no separate mark for a cancelled choice.
    response.Attributes().Add("MUnitID", chosen);
  }
}

}  // namespace

void RegisterMeasurementHandlers() {
  // These names must match the strings compared in answerMeasurement: one registered here without
  // a branch there would be answered with an empty response and no error.
  RegisterAction({"measuremententities", "measuremententity", "measurementunit", "measurementuserunits",
                  "measurementunitselect"},
                 answerMeasurement);
}

}  // namespace automation::handlers
