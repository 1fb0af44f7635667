/*
 * Sets the host and registers the wire types and the request handlers before the provider class
 * enters the object table, so that a provider made by the factory finds them in place.
 */
#include "automation/Install.h"

#include "automation/Provider.h"
#include "automation/ProviderHost.h"
#include "automation/handlers/Handlers.h"
#include "core/Trace.h"
#include "platform/com/ServerKit.h"
#include "platform/pellund/PellundWire.h"

namespace automation {

void Install(com::ObjectTable& table, ProviderHost& host) {
  core::Trace(QStringLiteral("+initialization.UBOMaterials"));
  // The provider's constructor already asks Host() whether to open the catalogue.
  SetHost(&host);
  pellund::registerPellundTypes();
  RegisterHandlers();
  table.registerClass(QString::fromLatin1(PellundProviderClsid), QString::fromLatin1(PellundProviderProgId),
                      [] { return com::Ptr<com::Object>(com::make<TBOMaterialsProvider>()); });
  core::Trace(QStringLiteral("-initialization.UBOMaterials"));
}

}  // namespace automation
