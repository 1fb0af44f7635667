#include "catalogue/CatalogueServices.h"

#include "catalogue/Categories.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/Designation.h"
#include "model/ModelServices.h"

namespace catalogue {

void InstallCatalogueServices() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Each service adds its listeners here as it comes.
  InstallCategoryServices(model::modelServices());
  InstallDesignationServices(model::modelServices());
  InstallClipBoardServices(model::modelServices());
}

}  // namespace catalogue
