#pragma once
// Test helpers comparing the interface a running bus object serves with the
// XML copy of that interface checked in beside the code.
#include <QDBusConnection>
#include <QString>

namespace comtest {

// Interface `iface` as the object at `path` of `service` answers Introspect,
// white space folded; empty when the object has no such interface.
QString ServedInterface(const QDBusConnection& client, const QString& service, const QString& path,
                        const QString& iface);
// Interface `iface` as the XML file `file` holds it, white space folded;
// empty when the file does not read or has no such interface.
QString KeptInterface(const QString& file, const QString& iface);

}  // namespace comtest
