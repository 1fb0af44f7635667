#pragma once
// The host of handlers run in the test's own process over an object system
// of its own (no automation mode, no units server).
#include "automation/ProviderHost.h"
#include "platform/objsys/ObjectSystem.h"

namespace automation::testing {

class FileHost : public automation::ProviderHost {
 public:
  explicit FileHost(bo::ObjectSystem& system) : system_(system) {}
  bool AutomationMode() const override { return false; }
  void OpenForAutomation() override {}
  bo::ObjectSystem* ObjectSystem() const override { return &system_; }
  bool DatabaseOpen() const override { return true; }
  bool UnitsServerReady() override { return false; }

 private:
  bo::ObjectSystem& system_;
};

}  // namespace automation::testing
