#pragma once
// Orvando registered on a test's own bus, its units database set, and a
// client connection to it.
#include <gtest/gtest.h>

#include <QDBusConnection>

#include "platform/com/testing/PrivateBus.h"
#include "units_server/testing/OrvandoOnBus.h"

namespace editors::testing {

inline void registerOrvando(comtest::PrivateBus& bus, QDBusConnection& client) {
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  client = bus.connect("client");
  ASSERT_TRUE(unitstest::RegisterOrvando(bus));
}

}  // namespace editors::testing
