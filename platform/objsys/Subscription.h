#pragma once
// Change notification. A Publisher stands for something that can change (a
// member of an object, the extent of a class); a Subscriber is told when
// any publisher it subscribed to fires. Derived members, handles and views
// all use this one mechanism; the OCL evaluator registers every read.
#include <QHash>
#include <QStringView>
#include <memory>
#include <vector>

namespace bo {

class BusinessObject;
class ObjectSystem;
struct ClassInfo;
class Publisher;

class Subscriber {
 public:
  Subscriber() = default;
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;
  virtual ~Subscriber();

  void subscribe(Publisher& publisher);
  // "I read member `memberIndex` of `object`" (attribute, role or derived member).
  void subscribeMember(BusinessObject* object, int memberIndex);
  // "I read the extent (allInstances) of `cls`"; fires on creation and
  // deletion of any object conforming to it.
  void subscribeExtent(ObjectSystem& system, const ClassInfo& cls);
  // Evaluates `ocl` on `self` and subscribes to everything it reads.
  void subscribeExpression(BusinessObject* self, QStringView ocl);
  void unsubscribeAll();
  bool hasSubscriptions() const { return !publishers_.empty(); }

 protected:
  // A subscribed publisher fired. The subscriptions stay until unsubscribed.
  virtual void changed() = 0;

 private:
  friend class Publisher;
  std::vector<Publisher*> publishers_;
};

class Publisher {
 public:
  Publisher() = default;
  Publisher(const Publisher&) = delete;
  Publisher& operator=(const Publisher&) = delete;
  ~Publisher();

  // Tells every subscriber; subscribers added meanwhile are not told.
  void notify();
  bool hasSubscribers() const { return live_ > 0; }

 private:
  friend class Subscriber;
  bool add(Subscriber* s);  // false: subscribed already
  void remove(Subscriber* s);
  void compact();
  std::vector<Subscriber*> subscribers_;  // null entries are removed ones
  // Positions of the subscribers once there are many, so that mass
  // invalidation (each subscriber leaving while told) stays linear.
  std::unique_ptr<QHash<Subscriber*, int>> index_;
  int live_ = 0;
  int notifying_ = 0;
};

// A subscriber that calls a function; handy for views and tests.
template <class F>
class FunctionSubscriber : public Subscriber {
 public:
  explicit FunctionSubscriber(F f) : f_(std::move(f)) {}

 protected:
  void changed() override { f_(); }

 private:
  F f_;
};

}  // namespace bo
