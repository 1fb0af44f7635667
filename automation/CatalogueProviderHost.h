#pragma once
// The provider's host in the catalogue program: the data module's catalogue.
#include "automation/ProviderHost.h"

namespace automation {

class CatalogueProviderHost : public ProviderHost {
 public:
  bool AutomationMode() const override;
  // Opens the catalogue unless it is open, then creates the secondary
  // windows unless they exist.
  void OpenForAutomation() override;
  bo::ObjectSystem* ObjectSystem() const override;
  bool DatabaseOpen() const override;
  // The main window's selection, through its entry.
  QString SelectExternal(bool select, int clientWindow, const QString& reference,
                         const std::function<bool()>& clientLeft) override;
};

}  // namespace automation
