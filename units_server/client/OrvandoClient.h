#pragma once
// Client proxies of the units server. A proxy holds one server reference
// (released when its last copy goes); reading an item's data costs no call,
// since every reply that hands out an item carries its data, and a listing
// carries the data of all its items.
#include <QDBusConnection>
#include <QList>
#include <QString>
#include <memory>

#include "platform/com/ClientKit.h"
#include "units_server/client/OrvandoTypes.h"

namespace orvando {

class IMNature;
class IMUnit;
class IMEntity;
class IMNatureCol;
class IMUnitCol;
class IMEntityCol;

namespace detail {
// The server object behind an item: given by the reply that handed the item
// out, or, for an item of a listing, asked from the collection at its first
// remote use.
struct Binding {
  com::RemoteRefPtr ref;
  com::RemoteRefPtr collection;
  int index = 0;
  QString interface;
  const com::RemoteRef& remote();
};
}  // namespace detail

// Common to natures, entities and units. A default-made item is null (the
// server answered "/"); an empty item is a real server object whose texts
// are empty.
class IMeasurementItem {
 public:
  bool isNull() const { return !binding_; }
  QString ID() const { return data_.ID; }
  QString Name() const { return data_.Name; }
  QString Description() const { return data_.Description; }
  const ItemData& data() const { return data_; }
  // Object path of the server object (asks the collection for it when needed).
  QString path() const;

 protected:
  IMeasurementItem() = default;
  IMeasurementItem(std::shared_ptr<detail::Binding> b, ItemData d)
      : binding_(std::move(b)), data_(std::move(d)) {}
  QVariantList call(const QString& member, const QVariantList& args = {}) const;
  const com::RemoteRef& remote() const;

  std::shared_ptr<detail::Binding> binding_;
  ItemData data_;

  template <class T>
  friend T makeItem(const com::RemoteRef& from, const QVariantList& reply, const QString& iface);
  template <class T>
  friend class IMeasurementItemCol;
};

class IMNature : public IMeasurementItem {
 public:
  IMNature() = default;
  IMUnitCol MUnitCol() const;
  IMEntityCol MEntityCol() const;
  IMUnit BasicUnit() const;

 private:
  using IMeasurementItem::IMeasurementItem;
  template <class T>
  friend T makeItem(const com::RemoteRef& from, const QVariantList& reply, const QString& iface);
  template <class T>
  friend class IMeasurementItemCol;
};

class IMUnit : public IMeasurementItem {
 public:
  IMUnit() = default;
  QString Designation() const { return data_.Designation; }
  QString okeiIntDesignation() const { return data_.okeiIntDesignation; }
  int okeiCode() const { return data_.okeiCode; }
  double FromBasicFactor() const { return data_.FromBasicFactor; }
  QString FromBasicFormula() const { return data_.FromBasicFormula; }
  QString ToBasicFormula() const { return data_.ToBasicFormula; }
  IMNature MNature() const;
  double Convert(double AValue, bool FromBasic) const;
  // The server's answer, -999.0 for an unknown target included (see
  // IOrvando::TryConvertTo).
  double ConvertTo(double AValue, const QString& UnitID) const;

 private:
  using IMeasurementItem::IMeasurementItem;
  template <class T>
  friend T makeItem(const com::RemoteRef& from, const QVariantList& reply, const QString& iface);
  template <class T>
  friend class IMeasurementItemCol;
};

class IMEntity : public IMeasurementItem {
 public:
  IMEntity() = default;
  IMNature MNature() const;
  IMEntityCol MEntityCol() const;

 private:
  using IMeasurementItem::IMeasurementItem;
  template <class T>
  friend T makeItem(const com::RemoteRef& from, const QVariantList& reply, const QString& iface);
  template <class T>
  friend class IMeasurementItemCol;
};

// A collection: its items' data came with it, so Count and Item cost no call.
template <class T>
class IMeasurementItemCol {
 public:
  IMeasurementItemCol() = default;
  IMeasurementItemCol(com::RemoteRefPtr ref, ItemDataList items, QString itemInterface)
      : ref_(std::move(ref)), items_(std::move(items)), itemInterface_(std::move(itemInterface)) {}
  bool isNull() const { return !ref_; }
  int Count() const { return int(items_.size()); }
  // The item at Index (0..Count-1); outside that range a new empty item, as
  // the server gives. The item keeps the collection, and so the server, alive.
  T Item(int Index) const {
    auto b = std::make_shared<detail::Binding>();
    b->collection = ref_;
    b->index = Index;
    b->interface = itemInterface_;
    const bool valid = Index >= 0 && Index < items_.size();
    return T(std::move(b), valid ? items_.at(Index) : ItemData{});
  }
  const com::RemoteRefPtr& ref() const { return ref_; }

 private:
  com::RemoteRefPtr ref_;
  ItemDataList items_;
  QString itemInterface_;
};

class IMNatureCol : public IMeasurementItemCol<IMNature> {
 public:
  using IMeasurementItemCol::IMeasurementItemCol;
};
class IMUnitCol : public IMeasurementItemCol<IMUnit> {
 public:
  using IMeasurementItemCol::IMeasurementItemCol;
};
class IMEntityCol : public IMeasurementItemCol<IMEntity> {
 public:
  using IMeasurementItemCol::IMeasurementItemCol;
};

// How long a call of these proxies waits for the server's reply: a server
// that does not answer (stopped, hung) throws com::RemoteError
// (com::noReplyError()) instead of holding the caller.
inline constexpr int kCallTimeoutMs = 5000;

// The server object CoOrvando.
class IOrvando {
 public:
  IOrvando() = default;
  // Creates CoOrvando; the bus starts the server when it does not run.
  // Every call through it and the items it hands out waits kCallTimeoutMs
  // at most. Throws com::RemoteError.
  static IOrvando Create(const QDBusConnection& connection = QDBusConnection::sessionBus());

  bool isNull() const { return !ref_; }
  IMNatureCol MNatureCol() const;
  IMUnitCol MUnitCol() const;
  IMNature MNature(const QString& ID) const;
  IMEntity MEntity(const QString& ID) const;
  IMUnit MUnit(const QString& ID) const;
  int RunCommand(const QString& Command, const QString& Value = QString()) const;
  // ConvertTo of the unit, false (result untouched) when no unit has the
  // identifier UnitID: the server answers -999.0 then, which a real
  // conversion may give too, so only that answer costs a look-up.
  bool TryConvertTo(const IMUnit& unit, double AValue, const QString& UnitID, double& result) const;
  const com::RemoteRefPtr& ref() const { return ref_; }

 private:
  explicit IOrvando(com::RemoteRefPtr ref) : ref_(std::move(ref)) {}
  com::RemoteRefPtr ref_;
};

}  // namespace orvando
