#pragma once
// Lists of objects: live views over a multi role or a class extent, or
// detached lists owned by the caller (results). A copy of a live list sees
// the same role; a copy of a detached list is a copy. Duplicate-free, in a stable order.
#include <memory>
#include <vector>

namespace bo {

class BusinessObject;
class ObjectSystem;
class Publisher;
struct ClassInfo;

class ObjectList {
 public:
  // An empty detached list of objects of `elementClass` (none: any class).
  explicit ObjectList(const ClassInfo* elementClass = nullptr);
  // A live list over multi role `memberIndex` of `owner`.
  ObjectList(BusinessObject* owner, int memberIndex);
  // A live list over the extent of `cls`.
  ObjectList(ObjectSystem& system, const ClassInfo& cls);

  int count() const { return int(objects().size()); }
  bool isEmpty() const { return objects().empty(); }
  BusinessObject* at(int index) const;              // ObjectError when out of range
  int indexOf(const BusinessObject* object) const;  // -1 when absent
  bool includes(const BusinessObject* object) const { return indexOf(object) >= 0; }
  // Appends (on a live role: links); none or an object already present: no effect.
  void add(BusinessObject* object);
  // Removes (on a live role: unlinks); absent: no effect.
  void remove(BusinessObject* object);
  void clear();

  const std::vector<BusinessObject*>& objects() const;
  auto begin() const { return objects().begin(); }
  auto end() const { return objects().end(); }
  const ClassInfo* elementClass() const { return elementClass_; }
  bool isLive() const { return owner_ != nullptr || system_ != nullptr; }
  BusinessObject* owner() const { return owner_; }
  int memberIndex() const { return member_; }
  // Fires when a live list changes; null for a detached list.
  Publisher* publisher() const;

 private:
  const ClassInfo* elementClass_ = nullptr;
  BusinessObject* owner_ = nullptr;
  int member_ = -1;
  ObjectSystem* system_ = nullptr;    // extent list
  std::vector<BusinessObject*> own_;  // detached list
};

}  // namespace bo
