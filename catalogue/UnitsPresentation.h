#pragma once
// The units-of-measure client: finds the unit a user bound to a measured
// entity ("\properties\bind" of config.xml), reads that unit's data once
// from Orvando over the session bus and converts values between the basic
// unit and the bound one by the rule of core/UnitConversion.h. Nothing here
// raises: a failure to reach the server or to find the unit gives the input
// value or an empty text; a conversion the rule refuses (a zero factor, no
// finite result) gives NaN, shown as "NAN", never a number in the wrong
// unit. A load that failed (no server, server error) is not kept, so the
// next use asks again and a server started later is used; a copy that was
// killed is started again by the bus at the next question. What the server
// answered is kept until a new copy of it takes its bus name (its data is
// read when it starts); one that merely went away leaves the data in use.
// Every question waits orvando::kCallTimeoutMs at most; a copy that did not
// answer in time is asked nothing more (each question fails at once) until
// it answers the one question left with it or leaves the bus.
#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/UnitConversion.h"
#include "units_server/client/OrvandoClient.h"

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QStandardItem;
class QStandardItemModel;

namespace bo {
class ObjectSystem;
}
namespace core {
class TBORegistry;
}
namespace model {
struct ModelServices;
}

namespace catalogue {

// The cached data of one unit.
class TMeasurementUnitInfo {
 public:
  QString Designation;
  QString ID;
  QString okeiIntDesignation;
  qint32 okeiCode = 0;
  double FromBasicFactor = 1.0;
  QString FromBasicFormula;
  QString ToBasicFormula;

  // The server answered (a unit or none); false keeps the entry to be
  // asked again.
  bool Loaded = false;
  bool ByFactor() const { return conversion_.byFactor(); }
  const core::UnitConversion& Conversion() const { return conversion_; }
  // Direction 1 from the basic unit, 0 into it; NaN when refused.
  // Out of line, so that the callers' inline path for factor units stays short.
  double Convert(int direction, double value) const;
  // Copies a unit's data and reads its formulas once.
  void Assign(const orvando::IMUnit& unit);
  // The conversion data alone, read once.
  void SetConversion(double factor, const QString& fromBasicFormula, const QString& toBasicFormula);

 private:
  core::UnitConversion conversion_;
};

// Turns a caller's key into a measured entity and the unit bound to it.
using TKeyResolver =
    std::function<void(bo::ObjectSystem* system, const QString& key, QString& entityID, QString& unitID)>;

class TClientPropValuePresentation {
 public:
  // Asks the bus for the server object at once; a failure leaves Server()
  // null and is tried again on the next load.
  TClientPropValuePresentation(bool cacheEnabled, TKeyResolver resolver,
                               const QDBusConnection& connection = QDBusConnection::sessionBus());
  ~TClientPropValuePresentation();
  TClientPropValuePresentation(const TClientPropValuePresentation&) = delete;
  TClientPropValuePresentation& operator=(const TClientPropValuePresentation&) = delete;

  bool CacheEnabled = true;
  TKeyResolver KeyResolver;
  // The server object; null while it cannot be reached.
  const orvando::IOrvando* Server() const { return server_ ? &*server_ : nullptr; }
  // Runs `call` on the server (started by the bus when none runs); a copy
  // that went away is replaced once. False when no answer came: no server,
  // a failure, or none in time (see ServerFailed).
  bool Ask(const std::function<void(const orvando::IOrvando&)>& call);
  // The server's state (RunCommand "GETSTATE"), through Ask; none when it
  // did not answer.
  std::optional<int> ServerState();
  // Takes note of a failed call to the server made outside Ask: one that
  // got no answer in time makes the server silent, any other drops it to be
  // asked for anew.
  void ServerFailed(const com::RemoteError& error);
  // A copy of the server did not answer in time and has neither answered
  // since nor left the bus.
  bool ServerSilent() const { return !silent_.isEmpty(); }
  // The bus the server is reached on; windows with unit boxes use it too.
  const QDBusConnection& Connection() const { return connection_; }

  // The catalogue whose definitions keys name (none: keys are entities).
  void SetSystem(bo::ObjectSystem* system);
  bo::ObjectSystem* System() const { return system_; }

  // The unit data of the key's entity; null on any failure.
  const TMeasurementUnitInfo* GetUnitInfo(const QString& key);
  // Direction 1 from the basic unit into the bound one, 0 back.
  Q_ALWAYS_INLINE double ConvertValue(const QString& key, int direction, double value) {
    // Conversions of keys seen before cost no look-up and no call when the
    // unit converts by v·M + A: a key is known by the address and length
    // of its characters, and the slot its address hashes to (or the other
    // of its pair, where another key took that one) holds what the
    // conversion needs: one load behind the hash, for one key or keys in
    // turn, a grid of many definitions. Everything else takes the call.
    const void* data = key.data_ptr().data();
    const int way = direction == 1;
    const std::size_t slot = slotOf(data);
    const Hot& h = hot_[slot];
    if (h.data == data && h.affineSize[way] == key.size()) [[likely]]
      return core::FiniteOrNaN(value * h.m[way] + h.a[way]);
    const Hot& g = hot_[slot ^ 1];
    if (g.data == data && g.affineSize[way] == key.size())
      return core::FiniteOrNaN(value * g.m[way] + g.a[way]);
    return convertLooked(key, direction, value);
  }
  // The basic unit (identifier, designation) of the entity's nature, asked
  // once per copy of the server; empty when the server does not know it.
  std::pair<QString, QString> BasicUnit(const QString& entityID);
  // Drops everything the server answered (a new copy of it runs).
  void ServerChanged();
  // With the server's data of that unit, not cached.
  double ConvertByUnitID(int direction, const QString& unitID, double value);
  double ConvertUnitToUnit(const QString& fromUnitID, const QString& toUnitID, double value);
  QString GetDesignation(const QString& key);
  QString GetUnitID(const QString& key);
  // The designation and the name of the unit with that identifier, empty on
  // failure.
  QString UnitDesignation(const QString& unitID);
  QString UnitName(const QString& unitID);
  // Drops the entity's cached data and loads it again.
  void ReloadUnitInfo(const QString& key);
  // Forgets what the key resolved to (a definition's entity may have moved).
  void ForgetKey(const QString& key);
  // Forgets the entity's data and every resolved key (a new binding).
  void ForgetEntity(const QString& entityID);

 private:
  struct Resolved {
    QString entityID;
    QString unitID;
  };
  bool ensureServer();
  void dropAnswers();
  // Asks nothing more of the copy `owner` until it answers `server` or
  // leaves the bus.
  void silence(const QString& owner, const orvando::IOrvando* server);

  bool resolve(const QString& key, Resolved& out);
  void load(const Resolved& r, TMeasurementUnitInfo& info);

  QDBusConnection connection_;
  std::optional<orvando::IOrvando> server_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  QString owner_;                                   // the bus owner of the server whose answers are kept
  QString silent_;                                  // the bus owner that did not answer in time
  std::unique_ptr<QDBusPendingCallWatcher> probe_;  // the question left with it
  QHash<QString, std::pair<QString, QString>> basicUnits_;  // by entity ID
  bo::ObjectSystem* system_ = nullptr;
  std::map<QString, std::unique_ptr<TMeasurementUnitInfo>> entities_;  // by entity ID
  QHash<QString, Resolved> resolved_;                                  // by key
  // The keys asked last and their data, once loaded with the cache on,
  // the newest first. A key is found by its characters' address (kept alive
  // by `key`), else by value, and then its own characters are kept: no
  // allocation either way. Enough entries for a grid of many definitions
  // read row by row; `hot_` copies them by address for the inline check.
  struct Recent {
    // What the inline check reads, together.
    const void* data = nullptr;  // the key's characters; null only for a null key
    // Per direction (0 into the basic unit, 1 from it): the key's length
    // when the conversion is v·M + A (or (v·M + A) / D), else -1, which no
    // key matches.
    qsizetype affineSize[2] = {-1, -1};
    qsizetype divSize[2] = {-1, -1};
    double m[2] = {1, 1};
    double a[2] = {-0.0, -0.0};
    double d[2] = {1, 1};
    // The flat form's steps and its check, bit for bit.
    Q_ALWAYS_INLINE double run(int way, double v) const { return core::FiniteOrNaN(v * m[way] + a[way]); }
    Q_ALWAYS_INLINE double runDiv(int way, double v) const {
      return core::FiniteOrNaN((v * m[way] + a[way]) / d[way]);
    }
    QString key;
    qsizetype size = -1;
    TMeasurementUnitInfo* info = nullptr;
  };
  // What the inline check reads of an entry of `recent_`, in the slot its
  // key's address hashes to: one cache line.
  struct alignas(64) Hot {
    const void* data = nullptr;  // the characters of a key `recent_` holds; null: none
    qsizetype affineSize[2] = {-1, -1};
    double m[2] = {1, 1};
    double a[2] = {-0.0, -0.0};
  };
  static constexpr int kRecent = 16;
  static constexpr int kSlots = 64;
  static std::size_t slotOf(const void* data) {
    // Characters start 16 bytes apart at least: keys allocated side by side
    // take slots side by side, and the look-up costs a shift and a mask.
    return std::size_t(reinterpret_cast<quintptr>(data) >> 4) % kSlots;
  }
  Recent* findRecent(const QString& key);
  void remember(const QString& key, TMeasurementUnitInfo* info);
  void forgetRecent();
  void indexRecent();
  // The entry's key takes its slot, or the other of the pair where
  // another key holds that one.
  void takeSlot(const Recent& r);
  double convertLooked(const QString& key, int direction, double value);
  std::array<Recent, kRecent> recent_;
  // Per slot of a key's address the entry checked inline; of two keys
  // hashing to one slot the second takes the other slot of the pair (three:
  // the one used last takes it, the others the call). Made again whenever
  // an entry's key changes, so no slot names characters `recent_` no longer
  // holds.
  std::array<Hot, kSlots> hot_{};
};

// The unit bound to the entity, empty when none; reads without creating.
QString ReadUnitBinding(core::TBORegistry& registry, const QString& entityID);

// The resolver of the process-wide instance: a property or size definition
// of `system` (database first, then memory) gives its measured entity;
// any other key is the entity itself.
void ResolveUnitKey(bo::ObjectSystem* system, const QString& key, QString& entityID, QString& unitID);

// The process-wide client: made by the data module when it starts (with the
// cache on and ResolveUnitKey), freed at shutdown. Null while none exists.
TClientPropValuePresentation* PropValuePresentation();
TClientPropValuePresentation* CreatePropValuePresentation(
    const QDBusConnection& connection = QDBusConnection::sessionBus());
void FreePropValuePresentation();
// Lets the model's numeric values and unit texts ask the process-wide client.
void InstallUnitsServices(model::ModelServices& services);

// Binds a unit to an entity: writes "unit" and "unit_name" under
// "\properties\bind\<entity>" and saves config.xml, drops the entity's
// cached data, and writes xUnit of the loaded definitions of the entity so
// their values recompute. Nothing for an empty entity.
void BindEntityUnit(const QString& entityID, const QString& unitID);

// Tree item data of natures, entities and units, kept in item roles.
enum TMItemRole : int {
  ItemIDRole = Qt::UserRole + 1,  // the server's identifier
  ItemKindRole,                   // TMEntityInfo: 0 nature, 1 measured entity
  ItemBasicRole,                  // TMUnitInfo: set by the caller (1 the nature's basic unit)
};
struct TMItemInfo {
  QString ID;
};
struct TMEntityInfo : TMItemInfo {
  int Kind = 0;
};
struct TMUnitInfo : TMItemInfo {
  int Basic = 0;
};

// Empties the tree and fills it with the server's natures, under each its
// measured entities to any depth; answers the first item in display order
// whose identifier is `idToSelect` (the view selects it), null when none.
// Server errors propagate.
QStandardItem* FillEntityTree(const orvando::IOrvando& server, QStandardItemModel& tree,
                              const QString& idToSelect);
// The first item in display order whose identifier is `id`, or null.
QStandardItem* SelectItemNode(const QStandardItemModel& tree, const QString& id);

}  // namespace catalogue
