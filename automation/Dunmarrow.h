#pragma once
// The dispatcher that answers the requests the provider's own handlers do
// not know. An installed plug-in ("libDunmarrow.so" in the program's
// folder, exporting CreateDunmarrowDispatcher) takes that part; without one
// a built-in dispatcher handles nothing.
#include <QString>
#include <memory>

namespace bo {
class ObjectSystem;
}
namespace pellund {
class IBORequest;
class IBOResponse;
}  // namespace pellund

namespace automation {

inline constexpr char DunmarrowDispatcherClsid[] = "{FE0C0722-1E0C-4174-A9BF-F637B7EF1244}";
inline constexpr char IDunmarrowIid[] = "{03F6492D-5155-4CF2-A372-65DD1403458B}";

class IDunmarrow {
 public:
  virtual ~IDunmarrow() = default;
  virtual void Signal() = 0;
  virtual int ClientCount() const = 0;
  virtual void SetClientCount(int count) = 0;
  // Answers the request into the response; handled tells whether it knew it.
  virtual void Dispatch(const QString& providerName, bo::ObjectSystem* system, pellund::IBORequest& request,
                        pellund::IBOResponse& response, bool& handled) = 0;
};

// The plug-in's entry: a new dispatcher, owned by the caller.
using CreateDunmarrowFunction = IDunmarrow* (*)();
inline constexpr char CreateDunmarrowSymbol[] = "CreateDunmarrowDispatcher";
inline constexpr char DunmarrowLibrary[] = "Dunmarrow";

// Handles nothing: Signal does nothing, the count is kept, Dispatch leaves
// the response alone and answers not handled.
class NullDunmarrow : public IDunmarrow {
 public:
  void Signal() override {}
  int ClientCount() const override { return count_; }
  void SetClientCount(int count) override { count_ = count; }
  void Dispatch(const QString&, bo::ObjectSystem*, pellund::IBORequest&, pellund::IBOResponse&,
                bool& handled) override {
    handled = false;
  }

 private:
  int count_ = 0;
};

// A dispatcher from the plug-in in the program's own folder when one is
// installed and loads, else the built-in one. Never fails.
std::unique_ptr<IDunmarrow> CreateDunmarrowDispatcher();

}  // namespace automation
