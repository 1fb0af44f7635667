/*
 * Hands the seeding and look-up functions to the catalogue's shared services; installing again
 * just stores the same four functions.
 */
#include "admin/Install.h"

#include "admin/AdminCommon.h"
#include "catalogue/CatalogueServices.h"

namespace admin {

void Install() {
  catalogue::CatalogueServices& services = catalogue::catalogueServices();
  services.seedDefaultUsers = SeedDefaultUsers;
  services.seedDefaultRoles = SeedDefaultRoles;
  services.findUserByName = FindUserByName;
  services.findBuiltInRole = FindBuiltInRole;
}

}  // namespace admin
