#pragma once
// Orvando for tests and benchmarks on a private bus: registered there (the
// program of this build) with its settings pointing at the shipped units
// database, so the first call starts it with the units active.
#include "platform/com/testing/PrivateBus.h"

namespace unitstest {

// Registers Orvando on `bus` and writes its settings; false when the
// registration failed.
bool RegisterOrvando(comtest::PrivateBus& bus, int measurement = 1);
// Only the settings: the units database alias "measurement" in
// configOrvando.xml of the bus's settings folder.
void WriteOrvandoSettings(const comtest::PrivateBus& bus, int measurement = 1);

}  // namespace unitstest
