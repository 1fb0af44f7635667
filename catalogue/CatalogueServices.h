#pragma once
// Start-up of the catalogue's services: each service that answers the
// model's service entries adds its listeners here, once per process.
namespace catalogue {

// Adds the listeners of every catalogue service to model::modelServices().
// Safe to call more than once.
void InstallCatalogueServices();

}  // namespace catalogue
