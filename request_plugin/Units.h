#pragma once
// Display units of the plug-in's values: the units client on a bus
// connection of the plug-in's own, with the unit bindings of the plug-in's
// settings ("\properties\bind" of configBrellin.xml).
#include <QDBusConnection>
#include <QString>

namespace bo {
class ObjectSystem;
}
namespace core {
class TBORegistry;
}

namespace brellin {

// Lets the model's display values and unit texts ask the units client,
// made at the first value that needs it, on `connection` (none given: a
// private connection to the session bus). Without a binding values stay in
// the basic unit.
void InstallUnits(core::TBORegistry& settings,
                  const QDBusConnection& connection = QDBusConnection(QString()));
// The catalogue whose definitions the keys name.
void SetUnitsSystem(bo::ObjectSystem* system);
void FreeUnits();

}  // namespace brellin
