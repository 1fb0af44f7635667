#include "units_server/client/OrvandoClient.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

namespace orvando {
namespace detail {

const com::RemoteRef& Binding::remote() {
  if (!ref) {
    const QVariantList r = collection->call("Item", {index});
    ref = com::adopt(*collection, r.value(0), interface);
    if (!ref)
      throw com::RemoteError("org.freedesktop.DBus.Error.Failed", "Сервер не выдал элемент коллекции");
  }
  return *ref;
}

}  // namespace detail

namespace {

QString iface(const CoClass& c) { return interfaceOf(c); }

ItemData dataOf(const QVariant& v) {
  ItemData d;
  if (v.canConvert<QDBusArgument>()) v.value<QDBusArgument>() >> d;
  return d;
}

ItemDataList listOf(const QVariant& v) {
  ItemDataList list;
  if (v.canConvert<QDBusArgument>()) v.value<QDBusArgument>() >> list;
  return list;
}

template <class Col>
Col makeCol(const com::RemoteRef& from, const QVariantList& reply, const QString& colIface,
            const QString& itemIface) {
  return Col(com::adopt(from, reply.value(0), colIface), listOf(reply.value(1)), itemIface);
}

}  // namespace

template <class T>
T makeItem(const com::RemoteRef& from, const QVariantList& reply, const QString& itemIface) {
  com::RemoteRefPtr ref = com::adopt(from, reply.value(0), itemIface);
  if (!ref) return T();
  auto b = std::make_shared<detail::Binding>();
  b->ref = std::move(ref);
  b->interface = itemIface;
  return T(std::move(b), dataOf(reply.value(1)));
}

QString IMeasurementItem::path() const { return binding_ ? remote().path() : QString("/"); }

const com::RemoteRef& IMeasurementItem::remote() const {
  if (!binding_) throw com::RemoteError("org.freedesktop.DBus.Error.Failed", "Обращение к пустой ссылке");
  return binding_->remote();
}

QVariantList IMeasurementItem::call(const QString& member, const QVariantList& args) const {
  return remote().call(member, args);
}

IMUnitCol IMNature::MUnitCol() const {
  return makeCol<IMUnitCol>(remote(), call("MUnitCol"), iface(kCoMUnitCol), iface(kCoMUnit));
}
IMEntityCol IMNature::MEntityCol() const {
  return makeCol<IMEntityCol>(remote(), call("MEntityCol"), iface(kCoMEntityCol), iface(kCoMEntity));
}
IMUnit IMNature::BasicUnit() const { return makeItem<IMUnit>(remote(), call("BasicUnit"), iface(kCoMUnit)); }

IMNature IMUnit::MNature() const { return makeItem<IMNature>(remote(), call("MNature"), iface(kCoMNature)); }
double IMUnit::Convert(double AValue, bool FromBasic) const {
  return call("Convert", {AValue, FromBasic}).value(0).toDouble();
}
double IMUnit::ConvertTo(double AValue, const QString& UnitID) const {
  return call("ConvertTo", {AValue, UnitID}).value(0).toDouble();
}

IMNature IMEntity::MNature() const {
  return makeItem<IMNature>(remote(), call("MNature"), iface(kCoMNature));
}
IMEntityCol IMEntity::MEntityCol() const {
  return makeCol<IMEntityCol>(remote(), call("MEntityCol"), iface(kCoMEntityCol), iface(kCoMEntity));
}

// The client registers no D-Bus types: it reads the server's item data from
// the QDBusArgument each reply carries. Registered types would be left in
// Qt's registries by a plug-in built on this when it is unloaded.
IOrvando IOrvando::Create(const QDBusConnection& connection) {
  return IOrvando(com::createInstance(connection, serverName(), QString::fromLatin1(kCoOrvando.clsid),
                                      iface(kCoOrvando), kCallTimeoutMs));
}

IMNatureCol IOrvando::MNatureCol() const {
  return makeCol<IMNatureCol>(*ref_, ref_->call("MNatureCol"), iface(kCoMNatureCol), iface(kCoMNature));
}
IMUnitCol IOrvando::MUnitCol() const {
  return makeCol<IMUnitCol>(*ref_, ref_->call("MUnitCol"), iface(kCoMUnitCol), iface(kCoMUnit));
}
IMNature IOrvando::MNature(const QString& ID) const {
  return makeItem<IMNature>(*ref_, ref_->call("MNature", {ID}), iface(kCoMNature));
}
IMEntity IOrvando::MEntity(const QString& ID) const {
  return makeItem<IMEntity>(*ref_, ref_->call("MEntity", {ID}), iface(kCoMEntity));
}
IMUnit IOrvando::MUnit(const QString& ID) const {
  return makeItem<IMUnit>(*ref_, ref_->call("MUnit", {ID}), iface(kCoMUnit));
}
bool IOrvando::TryConvertTo(const IMUnit& unit, double AValue, const QString& UnitID, double& result) const {
  const double r = unit.ConvertTo(AValue, UnitID);
  if (r == -999.0 && unit.ID() != UnitID && MUnit(UnitID).isNull()) return false;
  result = r;
  return true;
}

int IOrvando::RunCommand(const QString& Command, const QString& Value) const {
  return ref_->call("RunCommand", {Command, Value}).value(0).toInt();
}

}  // namespace orvando
