#pragma once
// The provider's host in the catalogue program: the data module's catalogue.
#include "automation/ProviderHost.h"

namespace automation {

class CatalogueProviderHost : public ProviderHost {
 public:
  bool AutomationMode() const override;
  // Opens the catalogue unless it is open. There are no secondary windows
  // to create yet.
  void OpenForAutomation() override;
  bo::ObjectSystem* ObjectSystem() const override;
  bool DatabaseOpen() const override;
};

}  // namespace automation
