#include "catalogue/CatalogueServices.h"

namespace catalogue {

CatalogueServices& catalogueServices() {
  static CatalogueServices services;
  return services;
}

// The entry is kept, so the end matches the start even when the window
// changes the entry meanwhile.
BusyScope::BusyScope() : busy_(catalogueServices().busy) {
  if (busy_) busy_(true);
}

BusyScope::~BusyScope() {
  if (busy_) busy_(false);
}

}  // namespace catalogue
