#include "platform/objsys/Subscription.h"

#include <algorithm>

#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"

namespace bo {

Subscriber::~Subscriber() { unsubscribeAll(); }

void Subscriber::subscribe(Publisher& p) {
  // Evaluations read the same member again and again: skip recent repeats.
  const size_t n = publishers_.size();
  for (size_t i = n > 8 ? n - 8 : 0; i < n; ++i)
    if (publishers_[i] == &p) return;
  publishers_.push_back(&p);
  p.add(this);
}

void Subscriber::subscribeMember(BusinessObject* object, int memberIndex) {
  subscribe(object->system().memberPublisher(object, memberIndex));
}

void Subscriber::subscribeExtent(ObjectSystem& system, const ClassInfo& cls) {
  subscribe(system.extentPublisher(cls));
}

void Subscriber::subscribeExpression(BusinessObject* self, QStringView ocl) {
  ocl::evaluate(self->system(), self, ocl, nullptr, this);
}

void Subscriber::unsubscribeAll() {
  std::vector<Publisher*> pubs;
  pubs.swap(publishers_);
  for (Publisher* p : pubs) p->remove(this);
}

Publisher::~Publisher() {
  for (Subscriber* s : subscribers_) {
    if (!s) continue;
    auto& v = s->publishers_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void Publisher::add(Subscriber* s) {
  subscribers_.push_back(s);
  ++live_;
}

void Publisher::remove(Subscriber* s) {
  for (auto& e : subscribers_)
    if (e == s) {
      e = nullptr;
      --live_;
    }
  if (!notifying_ && live_ == 0) subscribers_.clear();
}

void Publisher::notify() {
  if (live_ == 0) return;
  ++notifying_;
  const size_t n = subscribers_.size();
  for (size_t i = 0; i < n; ++i)
    if (Subscriber* s = subscribers_[i]) s->changed();
  if (--notifying_ == 0)
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), nullptr), subscribers_.end());
}

}  // namespace bo
