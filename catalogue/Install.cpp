/*
 * Adds the catalogue's listeners to the model's services once per process and keeps the command
 * line that AutomationMode consults. Parameters passed to Install replace the process's own, even
 * when the listeners are already in place.
 */
#include "catalogue/Install.h"

#include <QCoreApplication>
#include <optional>

#include "catalogue/Categories.h"
#include "catalogue/ClipBoard.h"
#include "catalogue/Designation.h"
#include "catalogue/GroupVisibility.h"
#include "catalogue/UnitsPresentation.h"
#include "model/ModelServices.h"

namespace catalogue {

namespace {
// Unset: the parameters of the process.
std::optional<QStringList>& commandLine() {
  static std::optional<QStringList> parameters;
  return parameters;
}
}  // namespace

void Install(const QStringList& parameters) {
  commandLine() = parameters;
  Install();
}

void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  model::ModelServices& services = model::modelServices();
  InstallCategoryServices(services);
  InstallGroupVisibility(services);
  InstallDesignationServices(services);
  InstallClipBoardServices(services);
  InstallUnitsServices(services);
  // A translator already loaded from another folder stays.
  if (!DesignationTranslatorLoaded()) LoadDesignationTranslator();
}

bool AutomationMode() {
  // A given but empty list means no automation; the process's arguments are not consulted then.
  if (commandLine()) return !commandLine()->isEmpty();
  // Here the first argument is the program itself, so more than one is needed.
  return QCoreApplication::arguments().size() > 1;
}

}  // namespace catalogue
