#pragma once
// The benchmarks over a copy of the shipped sample catalogue (library
// bench_catalogue): the first run makes what they measure and saves it, the
// later runs open it as the program does.
#include <QString>
#include <functional>

namespace bo {
class BusinessObject;
}
namespace testkit {
class TempHome;
}

namespace benchsupport {

// The settings and data folders every run shares.
const testkit::TempHome& SampleHome();
// The catalogue's file there, for the bare-SQL floors.
QString SampleFile();
// Calls `make` the first time only, on the sample opened in SampleHome() by
// the real data module; what it saves stays for the later runs. Fails the
// program when the catalogue does not open.
void MakeSampleOnce(const std::function<void()>& make);
// The first object an OCL text gives in the open catalogue, read from the
// database where it can; null when none.
bo::BusinessObject* FirstOf(const QString& ocl);

}  // namespace benchsupport
