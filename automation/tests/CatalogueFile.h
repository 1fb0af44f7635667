#pragma once
// The sample catalogue as an SQLite file, built once per test run.
#include <QString>

#include "data/sample/SampleCatalogue.h"

namespace providertest {

// The file (read it, copy it; never change it) and what it holds.
const QString& SampleCatalogueFile();
const sample::CatalogueCounts& SampleCatalogueCounts();
// ObjectID of the first material of the file.
const QString& FirstMaterialID();

}  // namespace providertest
