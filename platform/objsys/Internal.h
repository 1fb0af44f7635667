#pragma once
// Internals shared by the runtime's translation units; not for callers.
#include <vector>

#include "platform/objsys/BusinessObject.h"
#include "platform/objsys/Subscription.h"

namespace bo {

// State of one derived member of one object: current or not, its cached
// value (derived attributes) or objects (derived roles), and its
// subscriptions as a subscriber.
struct DerivedState : public Subscriber {
  DerivedState(BusinessObject* o, int i) : owner(o), index(i) {}
  BusinessObject* owner;
  int index;
  bool valid = false;
  bool deriving = false;
  QVariant value;
  std::vector<BusinessObject*> objects;

 protected:
  void changed() override;
};

// Every link change goes through here: both ends, the link objects and
// their position-aligned lists, undo, dirty marking and notification.
class LinkManager {
 public:
  static void link(BusinessObject* a, const MemberInfo& ra, BusinessObject* b);
  static void unlink(BusinessObject* a, const MemberInfo& ra, BusinessObject* b,
                     bool deleteLinkObject = true);

  // Raw operations used by undo: no checks, no recording.
  static void rawLinkPair(BusinessObject* a, const MemberInfo& ra, BusinessObject* b, int posA, int posB,
                          BusinessObject* linkObject);
  static void rawUnlinkPair(BusinessObject* a, const MemberInfo& ra, BusinessObject* b);
  // Clears every link of `o` without recording (undo of a creation).
  static void rawClearAll(BusinessObject* o);

  static int indexOf(BusinessObject* o, const MemberInfo& m, const BusinessObject* t);
  static std::vector<BusinessObject*>& vec(BusinessObject* o, const MemberInfo& m);
  static void insertAt(BusinessObject* o, const MemberInfo& m, BusinessObject* t, int pos);
  static void removeAt(BusinessObject* o, const MemberInfo& m, int pos);
  static BusinessObject* at(BusinessObject* o, const MemberInfo& m, int pos);
  static void notifyPair(BusinessObject* a, const MemberInfo& ra, BusinessObject* b,
                         BusinessObject* linkObject);
};

const std::vector<BusinessObject*>& emptyObjects();
QVariant convertValue(const QVariant& v, const MemberInfo& m);
// The same, moving a value that needs no conversion.
QVariant convertValue(QVariant&& v, const MemberInfo& m);
// Equal values of one type: a change only when this says no.
bool sameValue(const QVariant& a, const QVariant& b, ValueType t);

}  // namespace bo
