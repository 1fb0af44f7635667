#pragma once
// The sample catalogue as an SQLite file, built once per test run.
#include <QString>

namespace providertest {

// The file: read it, copy it; never change it.
const QString& SampleCatalogueFile();

}  // namespace providertest
