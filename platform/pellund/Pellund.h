#pragma once
// Request and response objects of the automation interface: ordered
// attribute and result-object collections with names looked up without
// regard to case. Plain in-process objects; their bus form is in
// PellundWire.h. Items are owned by their collection; a pointer handed out
// stays valid until the item is deleted or its collection cleared.
#include <QString>
#include <memory>
#include <vector>

#include "platform/base/Error.h"

namespace pellund {

// Class identifiers of the request and response classes.
inline constexpr char PellundRequestClsid[] = "{188D189D-4ED7-404B-8DC4-F458B6F65076}";
inline constexpr char PellundResponseClsid[] = "{79059E91-42F5-4DD0-9A37-7BFC95C2E823}";

// A failed look-up, index or conversion.
class PellundError : public veltrano::Error {
 public:
  using veltrano::Error::Error;
};

class IBOAttribute;
class IBOObject;

class IBOAttributeCollection {
 public:
  explicit IBOAttributeCollection(bool allowMissing = true) : allowMissing_(allowMissing) {}
  IBOAttributeCollection(const IBOAttributeCollection&) = delete;
  IBOAttributeCollection& operator=(const IBOAttributeCollection&) = delete;
  ~IBOAttributeCollection();

  int Count() const { return int(items_.size()); }
  void Clear();
  void Delete(int index);
  IBOAttribute* Item(int index) const;
  // The first attribute of that name (case ignored). Absent: with
  // AllowMissing a new empty attribute is added and given, else PellundError.
  IBOAttribute* ItemByName(const QString& name);
  // The first attribute of that name, or null; never adds.
  IBOAttribute* Find(const QString& name) const;
  // Appends, also when the name is already there.
  IBOAttribute* Add(const QString& name, const QString& value = QString());
  QString Values(const QString& name);
  void SetValues(const QString& name, const QString& value);
  bool AllowMissing() const { return allowMissing_; }
  void SetAllowMissing(bool allow) { allowMissing_ = allow; }
  // Drops every "Count" attribute; a count above 0 is added back as one.
  void ResponseCountReset(int count);
  // Exchanges the items (not AllowMissing) with another collection.
  void Swap(IBOAttributeCollection& other) noexcept { items_.swap(other.items_); }

 private:
  friend class IBOObjectCollection;
  std::vector<std::unique_ptr<IBOAttribute>> items_;
  bool allowMissing_;
};

class IBOAttribute {
 public:
  IBOAttribute(const QString& name, const QString& value) : name_(name), value_(value) {}

  const QString& Name() const { return name_; }
  const QString& Value() const { return value_; }
  void SetValue(const QString& value) { value_ = value; }
  const QString& AsString() const { return value_; }
  void SetAsString(const QString& value) { value_ = value; }
  // Reads accept "," and "."; a double is written with the process's
  // decimal separator.
  double AsFloat() const;
  void SetAsFloat(double value);
  int AsInteger() const;
  void SetAsInteger(int value);
  // Reads "1", "0", "-1", "true", "false" (case ignored) and any number
  // (non-zero is true); writes "1" or "0".
  bool AsBoolean() const;
  void SetAsBoolean(bool value);

  IBOAttributeCollection& Attributes() { return attributes_; }
  const IBOAttributeCollection& Attributes() const { return attributes_; }
  // The sub-attribute of that name, added when absent.
  IBOAttribute* Attribute(const QString& name);

 private:
  friend class IBOAttributeCollection;
  QString name_;
  QString value_;
  IBOAttributeCollection attributes_;
};

class IBOObjectCollection {
 public:
  IBOObjectCollection() = default;
  IBOObjectCollection(const IBOObjectCollection&) = delete;
  IBOObjectCollection& operator=(const IBOObjectCollection&) = delete;
  ~IBOObjectCollection();

  int Count() const { return int(items_.size()); }
  void Clear();
  void Delete(int index);
  IBOObject* Item(int index) const;
  IBOObject* Add(const QString& classId, const QString& objectId, const QString& displayName);
  // Exchanges the items with another collection.
  void Swap(IBOObjectCollection& other) noexcept { items_.swap(other.items_); }

 private:
  std::vector<std::unique_ptr<IBOObject>> items_;
};

class IBOObject {
 public:
  IBOObject(const QString& classId, const QString& objectId, const QString& displayName)
      : classId_(classId), objectId_(objectId), displayName_(displayName) {}

  const QString& ClassID() const { return classId_; }
  const QString& ObjectID() const { return objectId_; }
  const QString& DisplayName() const { return displayName_; }
  IBOAttributeCollection& Attributes() { return attributes_; }
  const IBOAttributeCollection& Attributes() const { return attributes_; }
  // The attribute of that name, added when absent.
  IBOAttribute* Attribute(const QString& name);
  IBOObjectCollection& Objects() { return objects_; }
  const IBOObjectCollection& Objects() const { return objects_; }

 private:
  friend class IBOObjectCollection;
  QString classId_;
  QString objectId_;
  QString displayName_;
  IBOAttributeCollection attributes_;
  IBOObjectCollection objects_;
};

class IBORequest {
 public:
  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  IBOAttributeCollection& Attributes() { return attributes_; }
  const IBOAttributeCollection& Attributes() const { return attributes_; }
  // ItemByName of the attributes: fails for an absent name while
  // AllowMissing is off.
  IBOAttribute* Attribute(const QString& name) { return attributes_.ItemByName(name); }
  IBOObjectCollection& Objects() { return objects_; }
  const IBOObjectCollection& Objects() const { return objects_; }

 private:
  QString name_;
  IBOAttributeCollection attributes_{true};
  IBOObjectCollection objects_;
};

// The response is the collection of result objects, with attributes and an
// error (code 0 and "" for none).
class IBOResponse : public IBOObjectCollection {
 public:
  IBOAttributeCollection& Attributes() { return attributes_; }
  const IBOAttributeCollection& Attributes() const { return attributes_; }
  void SetError(int code, const QString& text) {
    errorCode_ = code;
    errorText_ = text;
  }
  int ErrorCode() const { return errorCode_; }
  const QString& ErrorText() const { return errorText_; }

 private:
  IBOAttributeCollection attributes_{true};
  int errorCode_ = 0;
  QString errorText_;
};

}  // namespace pellund
