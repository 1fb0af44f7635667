// The units client of the plug-in.
#include "request_plugin/Units.h"

#include <memory>

#include "catalogue/UnitsPresentation.h"
#include "core/BORegistry.h"
#include "platform/objsys/ocl/Ocl.h"
#include "platform/objsys/persist/OclQuery.h"
#include "platform/objsys/persist/PersistenceMapper.h"
#include "request_plugin/MClasses.h"

namespace brellin {

namespace {

struct Units {
  core::TBORegistry* settings = nullptr;
  QDBusConnection connection{QString()};
  QString ownConnection;  // the name of the connection the plug-in opened
  bo::ObjectSystem* system = nullptr;
  catalogue::TClientPropValuePresentation* client = nullptr;
};

Units& units() {
  static Units u;
  return u;
}

// The definition of the system with the identifier, the identifier going
// in as a variable.
TPropDefAbs* definitionOf(bo::ObjectSystem& system, const QString& id) {
  bo::ocl::Variables variables;
  variables.set(QStringLiteral("varID"), bo::ocl::Element::fromValue(id));
  auto* mapper = bo::PersistenceMapper::of(system);
  for (const char* cls : {"PropDef", "DefinedSizeDef"}) {
    const QString text = QString::fromLatin1(cls) + QStringLiteral(".allInstances->select(objectID=varID)");
    const bo::ocl::Element found = mapper ? bo::evaluateQuery(*mapper, text, &variables)
                                          : bo::ocl::evaluate(system, nullptr, text, &variables);
    bo::BusinessObject* o = found.kind == bo::ocl::Element::Kind::Object ? found.object
                            : found.objects.empty()                      ? nullptr
                                                                         : found.objects.front();
    if (auto* def = dynamic_cast<TPropDefAbs*>(o)) return def;
  }
  return nullptr;
}

// A definition's key names its measured entity; any other key is the
// entity itself.
void resolveKey(bo::ObjectSystem* system, const QString& key, QString& entityID, QString& unitID) {
  entityID.clear();
  unitID.clear();
  TPropDefAbs* def = nullptr;
  try {
    if (system && !key.isEmpty()) def = definitionOf(*system, key);
  } catch (const std::exception&) {
    def = nullptr;
  }
  if (!def) {
    entityID = key;
  } else if (TMEntityReference* ref = def->Get_mEntityReference()) {
    entityID = ref->Get_ObjectID();
  } else {
    return;
  }
  if (units().settings) unitID = catalogue::ReadUnitBinding(*units().settings, entityID);
}

catalogue::TClientPropValuePresentation* client() {
  Units& u = units();
  if (!u.settings) return nullptr;
  if (!u.client) {
    if (!u.connection.isConnected()) {
      // Qt's bus machinery keeps the name while the connection is open, and
      // outlives the plug-in: a name of its own (not text of the library),
      // and closed at unload (FreeUnits).
      u.ownConnection = QString::fromLatin1("brellin-units");
      u.connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u.ownConnection);
    }
    // Made after Qt's bus machinery, so that it goes before it at exit (and
    // with the library at unload).
    static std::unique_ptr<catalogue::TClientPropValuePresentation> holder;
    holder = std::make_unique<catalogue::TClientPropValuePresentation>(true, &resolveKey, u.connection);
    u.client = holder.get();
  }
  u.client->SetSystem(u.system);
  return u.client;
}

}  // namespace

void InstallUnits(core::TBORegistry& settings, const QDBusConnection& connection) {
  FreeUnits();
  units().settings = &settings;
  units().connection = connection;
  ModelServices& services = modelServices();
  services.toDisplay = [](const QString& key, double value) {
    auto* c = client();
    return c ? c->ConvertValue(key, 1, value) : value;
  };
  services.unitDesignation = [](const QString& key) {
    auto* c = client();
    return c ? c->GetDesignation(key) : QString();
  };
  services.unitID = [](const QString& key) {
    auto* c = client();
    return c ? c->GetUnitID(key) : QString();
  };
}

void SetUnitsSystem(bo::ObjectSystem* system) {
  units().system = system;
  if (units().client) units().client->SetSystem(system);
}

void FreeUnits() {
  Units& u = units();
  // The client itself goes with the library (see client()).
  u.client = nullptr;
  u.settings = nullptr;
  u.system = nullptr;
  if (!u.ownConnection.isEmpty()) {
    u.connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(u.ownConnection);
    u.ownConnection.clear();
  }
  ModelServices& services = modelServices();
  services.toDisplay = nullptr;
  services.unitDesignation = nullptr;
  services.unitID = nullptr;
}

}  // namespace brellin
