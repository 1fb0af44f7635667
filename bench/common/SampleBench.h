#pragma once
// The benchmarks over a copy of the shipped sample catalogue (library
// bench_catalogue): the first run makes what they measure and saves it, the
// later runs open it as the program does.
#include <QString>
#include <functional>

#include <vector>

class TAdmCategory;
class TSortamentEx;
class TSortamentMaterial;
namespace bo {
class BusinessObject;
class ObjectSystem;
}  // namespace bo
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
// A new active category `name` under the root category group, held by the
// built-in role.
TAdmCategory* MakeCategory(bo::ObjectSystem& system, const QString& name);
// `count` new instances on the link, each on a typo-size of its own ("100x0",
// "100x1", ...) added to the link's sortament; names and codes are the caller's.
std::vector<TSortamentEx*> MakeInstances(bo::ObjectSystem& system, TSortamentMaterial* link, int count);

}  // namespace benchsupport
