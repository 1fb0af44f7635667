#pragma once
// Catalogue files for tests: the sample catalogue shipped with Materials
// (data/catalogue/sample.json, built into the build tree), and a generated
// catalogue (data/sample) saved once per test run.
#include <QString>

namespace testkit {
class TempHome;
}

namespace cattest {

// The shipped sample's file: read it, copy it; never change it.
QString shippedSample();
// A writable copy of the shipped sample at `file`; false when it cannot be made.
bool copyShippedSample(const QString& file);
// A writable copy in the data folder of `home`, under the name the data
// module opens; the copy's path (empty when it cannot be made).
QString placeShippedSample(const testkit::TempHome& home);
// The same in the data folder `dataFolder` (a private bus's is
// `bus.dataHome() + "/veltrano"`), made when missing.
QString placeShippedSample(const QString& dataFolder);

// A generated catalogue of about 300 objects as an SQLite file, made on
// first use: read it, copy it; never change it.
const QString& generatedCatalogueFile();

}  // namespace cattest
