/*
 * Cuts one interface element out of introspection XML, from a live Introspect answer or from a
 * file, through one shared helper, so that both results compare as plain strings.
 */
#include "platform/com/testing/Introspection.h"

#include <QDBusMessage>
#include <QFile>
#include <QRegularExpression>

namespace comtest {

namespace {

QString interfaceIn(const QString& xml, const QString& iface) {
  const QRegularExpression element(
      QStringLiteral("<interface name=\"%1\">.*?</interface>").arg(QRegularExpression::escape(iface)),
      QRegularExpression::DotMatchesEverythingOption);
  // The lazy match ends at the first closing tag. Without a match captured(0) is null, so a
  // missing interface gives an empty string.
  return element.match(xml).captured(0).simplified();
}

}  // namespace

QString ServedInterface(const QDBusConnection& client, const QString& service, const QString& path,
                        const QString& iface) {
  QDBusMessage m = QDBusMessage::createMethodCall(
      service, path, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
  return interfaceIn(client.call(m).arguments().value(0).toString(), iface);
}

QString KeptInterface(const QString& file, const QString& iface) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return interfaceIn(QString::fromUtf8(f.readAll()), iface);
}

}  // namespace comtest
