#pragma once
// What a live bus object says of one of its interfaces, and what the
// repository keeps of it (one XML file per interface), for the tests that
// hold the two equal.
#include <QDBusConnection>
#include <QString>

namespace comtest {

// The element of interface `iface` in the introspection of `path` at
// `service`, white space folded; empty when the object has no such interface.
QString ServedInterface(const QDBusConnection& client, const QString& service, const QString& path,
                        const QString& iface);
// The element of interface `iface` in the XML file `file`, white space
// folded; empty when the file does not read or has no such interface.
QString KeptInterface(const QString& file, const QString& iface);

}  // namespace comtest
