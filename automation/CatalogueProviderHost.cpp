#include "automation/CatalogueProviderHost.h"

#include <QSqlDatabase>

#include "catalogue/BoldDataModule.h"

namespace automation {

bool CatalogueProviderHost::AutomationMode() const { return catalogue::AutomationMode(); }

void CatalogueProviderHost::OpenForAutomation() {
  if (catalogue::SystemOpened()) return;
  if (catalogue::TBoldDataModule* dm = catalogue::BoldDataModule()) dm->OpenSystem();
}

bo::ObjectSystem* CatalogueProviderHost::ObjectSystem() const { return catalogue::CatalogueSystem(); }

bool CatalogueProviderHost::DatabaseOpen() const { return catalogue::CatalogueDatabase().isOpen(); }

}  // namespace automation
