#pragma once
// Orvando registered on a test's own bus, its units database set, and a
// client connection to it.
#include <gtest/gtest.h>

#include <QDBusConnection>

#include "core/BORegistry.h"
#include "platform/com/testing/PrivateBus.h"

namespace editors::testing {

inline void registerOrvando(comtest::PrivateBus& bus, QDBusConnection& client) {
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  client = bus.connect("client");
  ASSERT_EQ(bus.run(ORVANDO_PROGRAM, {"/RegServer"}), 0);
  core::TBORegistry settings;
  settings.LoadFromFile(bus.settingsHome() + "/configOrvando.xml");
  settings.OpenKey("\\aliases", true);
  settings.WriteInteger("measurement", 1);
  settings.SaveToFile();
}

}  // namespace editors::testing
