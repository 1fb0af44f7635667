#include "platform/objsys/Subscription.h"

#include <algorithm>

#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/TextDerivation.h"

namespace bo {

Subscriber::~Subscriber() { unsubscribeAll(); }

void Subscriber::subscribe(Publisher& p) {
  if (p.add(this)) publishers_.push_back(&p);
}

void Subscriber::subscribeMember(BusinessObject* object, int memberIndex) {
  subscribe(object->system().memberPublisher(object, memberIndex));
}

void Subscriber::subscribeExtent(ObjectSystem& system, const ClassInfo& cls) {
  subscribe(system.extentPublisher(cls));
}

void Subscriber::subscribeExpression(BusinessObject* self, QStringView ocl) {
  evaluateText(self->system(), self, ocl, this);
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

bool Publisher::add(Subscriber* s) {
  constexpr size_t kIndexFrom = 32;
  if (index_) {
    if (index_->contains(s)) return false;
    index_->insert(s, int(subscribers_.size()));
  } else {
    for (Subscriber* e : subscribers_)
      if (e == s) return false;
    if (subscribers_.size() + 1 >= kIndexFrom) {
      index_ = std::make_unique<QHash<Subscriber*, int>>();
      for (int i = 0; i < int(subscribers_.size()); ++i)
        if (subscribers_[i]) index_->insert(subscribers_[i], i);
      index_->insert(s, int(subscribers_.size()));
    }
  }
  subscribers_.push_back(s);
  ++live_;
  return true;
}

void Publisher::remove(Subscriber* s) {
  if (index_) {
    auto it = index_->find(s);
    if (it == index_->end()) return;
    subscribers_[*it] = nullptr;
    index_->erase(it);
  } else {
    auto it = std::find(subscribers_.begin(), subscribers_.end(), s);
    if (it == subscribers_.end()) return;
    *it = nullptr;
  }
  --live_;
  if (!notifying_ && size_t(live_) * 2 < subscribers_.size()) compact();
}

void Publisher::compact() {
  subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), nullptr), subscribers_.end());
  if (index_) {
    index_->clear();
    for (int i = 0; i < int(subscribers_.size()); ++i) index_->insert(subscribers_[i], i);
  }
}

void Publisher::notify() {
  if (live_ == 0) return;
  ++notifying_;
  const size_t n = subscribers_.size();
  for (size_t i = 0; i < n; ++i)
    if (Subscriber* s = subscribers_[i]) s->changed();
  if (--notifying_ == 0 && size_t(live_) < subscribers_.size()) compact();
}

}  // namespace bo
