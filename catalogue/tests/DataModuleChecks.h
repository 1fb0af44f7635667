#pragma once
// Checks of the catalogue data module, run on SQLite and on PostgreSQL: the
// caller has pointed the alias "MaterialsAccess" at an empty database.
namespace datamoduletest {

void freshCatalogueIsSeededAndTheSessionLinkGoesAtClose();
void secondStartSeedsNothingTwice();
void builtInRoleGetsEveryCategory();
void namedSettingsLiveInTheCatalogue();

}  // namespace datamoduletest
