/*
 * Answers the provider's questions from the process-wide catalogue and reaches the windows through
 * entries looked up by name in the window opener. An entry that is not there is passed over: no
 * windows are created, or the selection comes back empty.
 */
#include "automation/CatalogueProviderHost.h"

#include <QSqlDatabase>

#include "catalogue/BoldDataModule.h"
#include "catalogue/Install.h"
#include "platform/ui/WindowOpener.h"
#include "window_entries/MainWindowEntries.h"

namespace automation {

bool CatalogueProviderHost::AutomationMode() const { return catalogue::AutomationMode(); }

void CatalogueProviderHost::OpenForAutomation() {
  // Opening may leave the system closed, or there may be no data module, hence the second check
  // below before the windows are created.
  if (!catalogue::SystemOpened())
    if (catalogue::TBoldDataModule* dm = catalogue::BoldDataModule()) dm->OpenSystem();
  // Without a catalogue there is nothing for the windows to show.
  if (!catalogue::SystemOpened()) return;
  if (auto create = uikit::windowOpener().get(mainwindow::kCreateSecondaryForms)) create();
}

bo::ObjectSystem* CatalogueProviderHost::ObjectSystem() const { return catalogue::CatalogueSystem(); }

bool CatalogueProviderHost::DatabaseOpen() const { return catalogue::CatalogueDatabase().isOpen(); }

QString CatalogueProviderHost::SelectExternal(bool select, int clientWindow, const QString& reference,
                                              const std::function<bool()>& clientLeft) {
  // clientLeft is handed on so that the selection can learn that its client has gone.
  const auto entry = uikit::windowOpener().get(mainwindow::kSelectExternal);
  return entry ? entry(select, quintptr(clientWindow), reference, clientLeft) : QString();
}

}  // namespace automation
