#pragma once
// Every bus name, object path and interface name of the suite's automation
// layer starts from this one prefix.
#include <QString>

namespace com {

// The reverse-domain prefix of the suite on the bus.
inline QString prefix() { return QStringLiteral("org.veltrano."); }

// "org.veltrano.<server>", the well-known name a server owns.
inline QString busName(const QString& server) { return prefix() + server; }

// "org.veltrano.<name>", e.g. interfaceName("Orvando.IMUnit").
inline QString interfaceName(const QString& name) { return prefix() + name; }

// "/org/veltrano/<server>": the class factory object; created objects live
// below it.
inline QString basePath(const QString& server) {
  QString p = "/" + prefix() + server;
  p.replace('.', '/');
  return p;
}

// The class factory every server exports at its base path.
inline QString classFactoryInterface() { return interfaceName("Automation.ClassFactory"); }

// Error names of the layer.
inline QString errorFailed() { return interfaceName("Automation.Error.Failed"); }
inline QString errorClassNotRegistered() { return interfaceName("Automation.Error.ClassNotRegistered"); }
inline QString errorServerStopping() { return interfaceName("Automation.Error.ServerStopping"); }

// The path that stands for a null interface.
inline QString nullPath() { return QStringLiteral("/"); }

}  // namespace com
