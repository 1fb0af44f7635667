/*
 * Converts property values between basic and bound units and supplies unit texts, asking a unit
 * server over D-Bus and caching its answers. resolve() turns a key into an entity and a bound
 * unit, load() fills the entry in entities_, and the keys used last are kept with flattened
 * factors to shorten repeated conversions. Questions about units go through Ask(), which renews
 * the proxy and gives up at once while a copy that timed out stays silent. recent_ points into
 * entities_, so dropping or replacing an entry must be paired with forgetRecent().
 * InstallUnitsServices() offers this to the model.
 */
#include "catalogue/UnitsPresentation.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <algorithm>

#include "catalogue/LookUps.h"
#include "core/BORegistry.h"
#include "core/ConfigKeys.h"
#include "core/Trace.h"
#include "model/MaterialClasses_classes.h"
#include "model/ModelServices.h"
#include "platform/com/Names.h"
#include "platform/objsys/ObjectSystem.h"
#include "platform/objsys/ocl/Ocl.h"

namespace catalogue {

namespace {

std::unique_ptr<TClientPropValuePresentation>& instance() {
  static std::unique_ptr<TClientPropValuePresentation> p;
  return p;
}

}  // namespace

// ---- unit data

double TMeasurementUnitInfo::Convert(int direction, double value) const {
  return conversion_.convertOrNaN(direction, value);
}

void TMeasurementUnitInfo::Assign(const orvando::IMUnit& unit) {
  Designation = unit.Designation();
  ID = unit.ID();
  okeiIntDesignation = unit.okeiIntDesignation();
  okeiCode = unit.okeiCode();
  SetConversion(unit.FromBasicFactor(), unit.FromBasicFormula(), unit.ToBasicFormula());
}

// Sets the three public fields and conversion_ together. Convert() reads conversion_ alone, so a
// field assigned directly would not change the results.
void TMeasurementUnitInfo::SetConversion(double factor, const QString& fromBasicFormula,
                                         const QString& toBasicFormula) {
  FromBasicFactor = factor;
  FromBasicFormula = fromBasicFormula;
  ToBasicFormula = toBasicFormula;
  conversion_ = core::UnitConversion(factor, fromBasicFormula, toBasicFormula);
}

// The unit bound to the entity in the configuration, or "" when the key or value is absent or
// reading throws. With "" load() falls back to the basic unit of the entity's nature.
QString ReadUnitBinding(core::TBORegistry& registry, const QString& entityID) {
  try {
    if (entityID.isEmpty() || !registry.OpenKey(QLatin1String(core::cfg::PropertiesBind), false) ||
        !registry.OpenSubKey(entityID, false))
      return {};
    if (!registry.ValueExists(QLatin1String(core::cfg::BindUnit))) return {};
    return registry.ReadString(QLatin1String(core::cfg::BindUnit), false, QString());
  } catch (...) {
    return {};
  }
}

// Tries the key as a PropDef, then as a DefinedSizeDef; a key that is neither, or any key without
// a system, is taken as the ID of an entity itself.
void ResolveUnitKey(bo::ObjectSystem* system, const QString& key, QString& entityID, QString& unitID) {
  entityID.clear();
  unitID.clear();
  TPropDefAbs* def = nullptr;
  if (system && !key.isEmpty()) {
    def = static_cast<TPropDefAbs*>(FindObjectByID(*system, QStringLiteral("PropDef"), key, true));
    if (!def)
      def = static_cast<TPropDefAbs*>(FindObjectByID(*system, QStringLiteral("DefinedSizeDef"), key, true));
  }
  if (!def) {
    entityID = key;
  } else if (TMEntityReference* ref = def->Get_mEntityReference()) {
    entityID = ref->Get_ObjectID();
  } else {
    // A definition without an entity leaves both IDs empty, which load() treats as nothing to ask
    // for.
    return;
  }
  unitID = ReadUnitBinding(core::GetConfigRegistry(), entityID);
}

// ---- the client

TClientPropValuePresentation::TClientPropValuePresentation(bool cacheEnabled, TKeyResolver resolver,
                                                           const QDBusConnection& connection)
    : CacheEnabled(cacheEnabled), KeyResolver(std::move(resolver)), connection_(connection) {
  watcher_ = std::make_unique<QDBusServiceWatcher>(com::busName(orvando::serverName()), connection_,
                                                   QDBusServiceWatcher::WatchForOwnerChange);
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged,
                   [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                     // A silent copy that left is no longer waited for.
                     if (!silent_.isEmpty() && oldOwner == silent_) {
                       silent_.clear();
                       probe_.reset();
                       if (oldOwner == owner_) server_.reset();
                     }
                     // A copy that went away is asked for anew (the bus starts one).
                     if (newOwner.isEmpty() && !oldOwner.isEmpty() && oldOwner == owner_) server_.reset();
                     // The copy that ensureServer() has already adopted may be announced here
                     // afterwards; comparing with owner_ keeps the answers it has given.
                     if (!newOwner.isEmpty() && newOwner != owner_) ServerChanged();
                   });
  ensureServer();
}

TClientPropValuePresentation::~TClientPropValuePresentation() = default;

bool TClientPropValuePresentation::ensureServer() {
  if (server_) return true;
  // Without this, each caller would wait for another time-out from the same copy.
  if (!silent_.isEmpty()) return false;
  try {
    orvando::IOrvando s = orvando::IOrvando::Create(connection_);
    if (!s.isNull()) {
      const QString owner = connection_.interface()->serviceOwner(s.ref()->service()).value();
      // The name may have changed hands before the watcher's signal is handled; answers of the
      // former owner must not be mixed with those of the new one.
      if (owner != owner_ && !owner_.isEmpty()) dropAnswers();
      owner_ = owner;
      server_ = std::move(s);
    }
  } catch (const com::RemoteError& e) {
    server_.reset();
    // The copy owning the name did not answer: it is asked nothing more.
    if (e.name() == com::noReplyError())
      silence(connection_.interface()->serviceOwner(com::busName(orvando::serverName())).value(), nullptr);
  } catch (...) {
    server_.reset();
  }
  return server_.has_value();
}

// Marks the copy as silent and leaves one asynchronous question with it. Without a proxy to ask
// through, the bus's own Ping goes to the owner's address. server_ is kept, so that it can be used
// again once the copy answers.
void TClientPropValuePresentation::silence(const QString& owner, const orvando::IOrvando* server) {
  if (owner.isEmpty()) return;
  silent_ = owner;
  core::Trace(QStringLiteral("Units: the server %1 did not answer in time").arg(owner));
  // One question without a time-out stays with it: its answer (or the error
  // of a copy that went away) ends the silence.
  QDBusMessage m =
      server ? QDBusMessage::createMethodCall(server->ref()->service(), server->ref()->path(),
                                              server->ref()->interface(), QStringLiteral("RunCommand"))
             : QDBusMessage::createMethodCall(owner, QStringLiteral("/"),
                                              QStringLiteral("org.freedesktop.DBus.Peer"),
                                              QStringLiteral("Ping"));
  if (server) m.setArguments({QStringLiteral("GETSTATE"), QString()});
  // The question is meant for this very copy; it must not make the bus start another.
  m.setAutoStartService(false);
  probe_ = std::make_unique<QDBusPendingCallWatcher>(connection_.asyncCall(m, INT_MAX));
  QObject::connect(probe_.get(), &QDBusPendingCallWatcher::finished,
                   [this, owner](QDBusPendingCallWatcher* w) {
                     if (owner != silent_) return;
                     // UnknownMethod and UnknownObject are replies too, so the copy is alive and
                     // its proxy stays. Other errors count as a copy that went away.
                     const bool gone = w->isError() && w->error().type() != QDBusError::UnknownMethod &&
                                       w->error().type() != QDBusError::UnknownObject;
                     silent_.clear();
                     if (gone && owner == owner_) server_.reset();
                     // The watcher is still emitting its signal here, so it is let go and deleted
                     // later from the event loop instead of being destroyed at once.
                     probe_.release()->deleteLater();
                   });
}

// A time-out silences the copy but keeps the proxy; any other error drops the proxy, so the next
// question makes a new one.
void TClientPropValuePresentation::ServerFailed(const com::RemoteError& error) {
  if (error.name() == com::noReplyError() && server_) {
    silence(server_->ref()->service(), &*server_);
    return;
  }
  server_.reset();
}

// Runs `call` with a proxy, false when it did not complete. A proxy kept from earlier may be
// stale: when it fails it is dropped and the second attempt makes a new one. `call` can therefore
// run twice and must not rely on what a broken first run left behind.
bool TClientPropValuePresentation::Ask(const std::function<void(const orvando::IOrvando&)>& call) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Checked before ensureServer(), which returns true for the proxy kept during a silence.
    if (!silent_.isEmpty()) return false;
    const bool fresh = !server_;
    if (!ensureServer()) return false;
    // A copy: a question served meanwhile may drop or replace server_.
    const orvando::IOrvando server = *server_;
    try {
      call(server);
      return true;
    } catch (const com::RemoteError& e) {
      // Only the proxy that failed is dropped; one put in its place while the call ran is left for
      // the next attempt.
      if (server_ && server_->ref() == server.ref()) ServerFailed(e);
      // A copy that is not answering is not asked again now.
      if (fresh || e.name() == com::noReplyError()) return false;
    } catch (...) {
      if (server_ && server_->ref() == server.ref()) server_.reset();
      if (fresh) return false;
    }
  }
  return false;
}

// Nothing when the server did not answer, which keeps that case apart from a state of 0.
std::optional<int> TClientPropValuePresentation::ServerState() {
  int state = 0;
  if (!Ask([&state](const orvando::IOrvando& server) {
        state = server.RunCommand(QStringLiteral("GETSTATE"));
      }))
    return std::nullopt;
  return state;
}

// What a key resolves to depends on the system's definitions, so the resolved and recent keys go.
// Unit data is kept by entity and stays.
void TClientPropValuePresentation::SetSystem(bo::ObjectSystem* system) {
  system_ = system;
  resolved_.clear();
  forgetRecent();
}

// May throw what KeyResolver throws; GetUnitInfo() and ReloadUnitInfo() catch it. Without a
// resolver the key is the entity ID and no unit is bound.
bool TClientPropValuePresentation::resolve(const QString& key, Resolved& out) {
  if (CacheEnabled) {
    auto it = resolved_.constFind(key);
    if (it != resolved_.constEnd()) {
      out = *it;
      return true;
    }
  }
  if (KeyResolver)
    KeyResolver(system_, key, out.entityID, out.unitID);
  else
    out = {key, {}};
  if (CacheEnabled) resolved_.insert(key, out);
  return true;
}

void TClientPropValuePresentation::load(const Resolved& r, TMeasurementUnitInfo& info) {
  if (r.entityID.isEmpty() && r.unitID.isEmpty()) {
    info.Loaded = true;  // nothing to ask for
    return;
  }
  Ask([&](const orvando::IOrvando& server) {
    orvando::IMUnit unit = server.MUnit(r.unitID);
    // No unit was found under the bound ID: the basic unit of the entity's nature is used.
    if (unit.isNull() && !r.entityID.isEmpty()) {
      const orvando::IMEntity entity = server.MEntity(r.entityID);
      if (!entity.isNull()) {
        const orvando::IMNature nature = entity.MNature();
        if (!nature.isNull()) unit = nature.BasicUnit();
      }
    }
    if (!unit.isNull() && !unit.ID().isEmpty()) info.Assign(unit);
    // Reached only when every question above was answered. An unanswered entry stays unloaded and
    // is asked for again at the next use, while an answer without a unit counts as loaded and is
    // not repeated.
    info.Loaded = true;
  });
}

void TClientPropValuePresentation::remember(const QString& key, TMeasurementUnitInfo* info) {
  if (!info) return;
  // The newest first; the oldest is dropped.
  std::rotate(recent_.begin(), recent_.end() - 1, recent_.end());
  Recent& r = recent_.front();
  r.key = key;
  // The address serves as a quick identity of the key. r.key shares the characters, which keeps
  // them allocated, so another string cannot come to lie at that address meanwhile.
  r.data = r.key.data_ptr().data();
  r.size = r.key.size();
  r.info = info;
  for (int way : {0, 1}) {
    using Flat = core::TCalcExpress::FlatSteps;
    const Flat& flat = info->Conversion().Flat(way);
    const bool inlined = flat.affine();
    // A size of -1 matches no key, so a conversion of another shape is never taken for this one.
    r.affineSize[way] = flat.Shape == Flat::Affine ? r.size : -1;
    r.divSize[way] = flat.Shape == Flat::AffineDiv ? r.size : -1;
    r.m[way] = inlined ? flat.M : 1;
    // With M = 1 the pair leaves a value as it is. The zero is negative because -0.0 + 0.0 gives
    // 0.0, while -0.0 + -0.0 keeps the sign.
    r.a[way] = inlined ? flat.A : -0.0;
    r.d[way] = inlined ? flat.D : 1;
  }
  indexRecent();
}

void TClientPropValuePresentation::forgetRecent() {
  recent_.fill({});
  hot_.fill({});
}

void TClientPropValuePresentation::indexRecent() {
  // The oldest first, so that the newer of two keys sharing a slot keeps it.
  hot_.fill({});
  for (int i = kRecent - 1; i >= 0; --i)
    if (recent_[i].info) takeSlot(recent_[i]);
}

void TClientPropValuePresentation::takeSlot(const Recent& r) {
  const std::size_t slot = slotOf(r.data);
  // A slot held by another key sends this one to its neighbour, whose content is overwritten: the
  // last bit is flipped, so 6 pairs with 7 and 7 with 6.
  Hot& h = hot_[hot_[slot].data && hot_[slot].data != r.data ? slot ^ 1 : slot];
  h.data = r.data;
  for (int way : {0, 1}) {
    h.affineSize[way] = r.affineSize[way];
    h.m[way] = r.m[way];
    h.a[way] = r.a[way];
  }
}

// Looks by address and size first, which compares no characters, then by content for an equal key
// stored elsewhere.
TClientPropValuePresentation::Recent* TClientPropValuePresentation::findRecent(const QString& key) {
  const void* data = key.data_ptr().data();
  const qsizetype size = key.size();
  for (Recent& r : recent_)
    if (r.info && r.data == data && r.size == size) return &r;
  for (Recent& r : recent_)
    if (r.info && r.size == size && r.key == key) {
      r.key = key;  // shares the caller's characters: the next call matches by address
      r.data = r.key.data_ptr().data();
      indexRecent();  // the slot of the characters let go may name them no more
      takeSlot(r);
      return &r;
    }
  return nullptr;
}

// The longer way of a conversion: a recent key with a flat formula is computed from its stored
// factors, other shapes go through the unit's Convert(), and an unknown key is loaded first. The
// value comes back unchanged when GetUnitInfo() gives null.
double TClientPropValuePresentation::convertLooked(const QString& key, int direction, double value) {
  if (Recent* r = findRecent(key)) {
    const int way = direction == 1;
    if (r->affineSize[way] < 0 && r->divSize[way] < 0) return r->info->Convert(direction, value);
    // The key takes a slot of its pair from another sharing it: checked inline next.
    takeSlot(*r);
    return r->affineSize[way] >= 0 ? r->run(way, value) : r->runDiv(way, value);
  }
  const TMeasurementUnitInfo* info = GetUnitInfo(key);
  return info ? info->Convert(direction, value) : value;
}

// The pointer belongs to entities_ and lives until the entry is replaced or forgotten, so callers
// use it at once. Null when resolving or loading threw. Without the cache each call loads anew and
// replaces the entry.
const TMeasurementUnitInfo* TClientPropValuePresentation::GetUnitInfo(const QString& key) {
  if (const Recent* r = findRecent(key)) return r->info;
  try {
    Resolved r;
    resolve(key, r);
    auto found = entities_.find(r.entityID);
    if (found == entities_.end() || !found->second->Loaded || !CacheEnabled) {
      // Loaded aside: other clients' questions served while the server is
      // asked may drop what is kept.
      auto loaded = std::make_unique<TMeasurementUnitInfo>();
      load(r, *loaded);
      std::unique_ptr<TMeasurementUnitInfo>& kept = entities_[r.entityID];
      if (kept) forgetRecent();  // the recent keys may point at the entry replaced
      kept = std::move(loaded);
      // Looked up again, since the map may have been changed or emptied while load() waited for
      // the server.
      found = entities_.find(r.entityID);
    }
    TMeasurementUnitInfo* entry = found->second.get();
    // An unloaded entry is not remembered, or the recent keys would hide it from the next try to
    // load it.
    remember(key, CacheEnabled && entry->Loaded ? entry : nullptr);
    return entry;
  } catch (...) {
    return nullptr;
  }
}

// The ID and designation of the basic unit of the entity's nature. Empty answers are kept as well;
// only a question that got no answer is asked again.
std::pair<QString, QString> TClientPropValuePresentation::BasicUnit(const QString& entityID) {
  if (entityID.isEmpty()) return {};
  const auto it = basicUnits_.constFind(entityID);
  if (it != basicUnits_.constEnd()) return *it;
  std::pair<QString, QString> unit;
  const bool answered = Ask([&](const orvando::IOrvando& server) {
    const orvando::IMEntity entity = server.MEntity(entityID);
    const orvando::IMNature nature = entity.isNull() ? orvando::IMNature() : entity.MNature();
    const orvando::IMUnit basic = nature.isNull() ? orvando::IMUnit() : nature.BasicUnit();
    unit = {basic.ID(), basic.Designation()};
  });
  if (answered) basicUnits_.insert(entityID, unit);
  return unit;
}

void TClientPropValuePresentation::ServerChanged() {
  server_.reset();
  // With no owner noted, the next ensureServer() adopts whoever holds the name without dropping
  // the answers a second time.
  owner_.clear();
  dropAnswers();
}

// resolved_ stays: it comes from the definitions and the configuration, not from the server.
void TClientPropValuePresentation::dropAnswers() {
  entities_.clear();
  basicUnits_.clear();
  forgetRecent();
}

// Asks the server at each call and keeps nothing. The value comes back unchanged for an empty ID,
// an unknown unit or a server that does not answer.
double TClientPropValuePresentation::ConvertByUnitID(int direction, const QString& unitID, double value) {
  if (unitID.isEmpty()) return value;
  double result = value;
  Ask([&](const orvando::IOrvando& server) {
    const orvando::IMUnit unit = server.MUnit(unitID);
    if (!unit.isNull())
      result = core::ConvertByUnitData(direction, unit.FromBasicFormula(), unit.ToBasicFormula(),
                                       unit.FromBasicFactor(), value)
                   .orNaN();
  });
  return result;
}

double TClientPropValuePresentation::ConvertUnitToUnit(const QString& fromUnitID, const QString& toUnitID,
                                                       double value) {
  // Goes through the basic unit: direction 0 leads to it, 1 away from it. With the metre as basic
  // unit, 250 cm become 2.5 and then 2500 mm. An empty ID skips its step.
  return ConvertByUnitID(1, toUnitID, ConvertByUnitID(0, fromUnitID, value));
}

QString TClientPropValuePresentation::GetDesignation(const QString& key) {
  const TMeasurementUnitInfo* info = GetUnitInfo(key);
  return info ? info->Designation : QString();
}

QString TClientPropValuePresentation::GetUnitID(const QString& key) {
  const TMeasurementUnitInfo* info = GetUnitInfo(key);
  return info ? info->ID : QString();
}

QString TClientPropValuePresentation::UnitDesignation(const QString& unitID) {
  QString text;
  Ask([&](const orvando::IOrvando& server) { text = server.MUnit(unitID).Designation(); });
  return text;
}

QString TClientPropValuePresentation::UnitName(const QString& unitID) {
  QString text;
  Ask([&](const orvando::IOrvando& server) { text = server.MUnit(unitID).Name(); });
  return text;
}

void TClientPropValuePresentation::ReloadUnitInfo(const QString& key) {
  try {
    Resolved r;
    resolve(key, r);
    // The key is resolved before this to learn its entity. Forgetting the entity also clears
    // resolved_, so GetUnitInfo() then reads the binding afresh.
    ForgetEntity(r.entityID);
    GetUnitInfo(key);
  } catch (const std::exception& e) {
    // The key could not be resolved: nothing was dropped, the old data stays.
    core::Trace(
        QStringLiteral("Units: unit data of %1 not reloaded: %2").arg(key, QString::fromUtf8(e.what())));
  }
}

// The unit data stays, as other keys may share the entity; only the way from key to entity is
// worked out again.
void TClientPropValuePresentation::ForgetKey(const QString& key) {
  resolved_.remove(key);
  forgetRecent();
}

void TClientPropValuePresentation::ForgetEntity(const QString& entityID) {
  entities_.erase(entityID);
  // The binding of the entity is part of every key that resolved to it.
  resolved_.clear();
  forgetRecent();
}

// ---- the process-wide client

TClientPropValuePresentation* PropValuePresentation() { return instance().get(); }

// While a client exists it is returned as it is and `connection` is ignored; another connection
// takes effect only after FreePropValuePresentation().
TClientPropValuePresentation* CreatePropValuePresentation(const QDBusConnection& connection) {
  if (!instance())
    instance() = std::make_unique<TClientPropValuePresentation>(true, &ResolveUnitKey, connection);
  return instance().get();
}

// Pointers got from PropValuePresentation() or GetUnitInfo() dangle after this.
void FreePropValuePresentation() { instance().reset(); }

// The model's values reach the process-wide client while there is one;
// without it they keep the basic unit and empty unit texts.
void InstallUnitsServices(model::ModelServices& services) {
  // Each handler looks the client up when called, so the client may be created or freed after the
  // services are installed.
  services.convertValue.add([](const QString& key, int direction, double& value) {
    if (auto* p = PropValuePresentation()) value = p->ConvertValue(key, direction, value);
  });
  services.unitDesignationOfKey.add([](const QString& key, QString& text) {
    if (auto* p = PropValuePresentation()) text = p->GetDesignation(key);
  });
  services.unitIDOfKey.add([](const QString& key, QString& text) {
    if (auto* p = PropValuePresentation()) text = p->GetUnitID(key);
  });
  services.convertUnitToUnit.add([](const QString& from, const QString& to, double& value) {
    if (auto* p = PropValuePresentation()) value = p->ConvertUnitToUnit(from, to, value);
  });
  services.unitDesignation.add([](const QString& unitID, QString& text) {
    if (auto* p = PropValuePresentation()) text = p->UnitDesignation(unitID);
  });
  services.definitionTouched.add([](const QString& objectID) {
    if (auto* p = PropValuePresentation()) p->ForgetKey(objectID);
  });
}

// Stores the unit bound to an entity and makes the client and the loaded definitions follow. The
// binding has to be written before ForgetEntity(), or a key resolved in between would keep the old
// unit.
void BindEntityUnit(const QString& entityID, const QString& unitID) {
  if (entityID.isEmpty()) return;
  TClientPropValuePresentation* p = PropValuePresentation();
  core::TBORegistry& registry = core::GetConfigRegistry();
  registry.OpenKey(QLatin1String(core::cfg::PropertiesBind), true);
  registry.OpenSubKey(entityID, true);
  registry.WriteString(QLatin1String(core::cfg::BindUnit), unitID);
  // Empty without a client or when the server does not answer; the binding itself is written all
  // the same.
  const QString unitName = p ? p->UnitName(unitID) : QString();
  registry.WriteString(QLatin1String(core::cfg::BindUnitName), unitName);
  registry.SaveToFile();
  if (!p) return;
  // Dropped even when no definition is loaded, so that a key of the entity
  // itself shows the new unit at once.
  p->ForgetEntity(entityID);
  if (!p->System()) return;
  bo::ocl::Variables vars;
  vars.set(QStringLiteral("varEntity"), bo::ocl::Element::fromValue(entityID));
  const bo::ocl::Element defs =
      bo::ocl::evaluate(*p->System(), nullptr,
                        u"PropDefAbs.allInstances->select(mEntityReference.objectID = varEntity)", &vars);
  int position = 0;
  // Each definition gets its place in the list, not a unit: three definitions receive "0", "1" and
  // "2".
  for (bo::BusinessObject* o : defs.objects)
    static_cast<TPropDefAbs*>(o)->Set_xUnit(QString::number(position++));
}

}  // namespace catalogue
