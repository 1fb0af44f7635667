// A dispatcher plug-in for the tests: answers "fake..." requests with what
// it saw and how many dispatchers the process made, "fakeerror" with a
// request error; everything else it does not know.
#include "automation/BOException.h"
#include "automation/Dunmarrow.h"
#include "platform/pellund/Pellund.h"

namespace {

int created = 0;

class FakeDunmarrow : public automation::IDunmarrow {
 public:
  FakeDunmarrow() { ++created; }
  void Signal() override { ++signals_; }
  int ClientCount() const override { return count_; }
  void SetClientCount(int count) override { count_ = count; }
  void Dispatch(const QString& providerName, bo::ObjectSystem* system, pellund::IBORequest& request,
                pellund::IBOResponse& response, bool& handled) override {
    const QString name = request.Name().toLower();
    handled = name.startsWith("fake");
    if (name == "fakeerror") throw automation::EBOException(7, "Ошибка диспетчера");
    if (!handled) return;
    response.Attributes().Add("Provider", providerName);
    response.Attributes().Add("HasSystem", system ? "1" : "0");
    response.Attributes().Add("Created", QString::number(created));
    response.Attributes().Add("Clients", QString::number(count_));
    response.Attributes().Add("Signals", QString::number(signals_));
  }

 private:
  int count_ = 0;
  int signals_ = 0;
};

}  // namespace

extern "C" Q_DECL_EXPORT automation::IDunmarrow* CreateDunmarrowDispatcher() { return new FakeDunmarrow; }
