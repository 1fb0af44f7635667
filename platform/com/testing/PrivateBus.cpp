/*
 * Runs a dbus-daemon for the life of one object and starts programs whose environment points at
 * it. The constructor makes the folders first, then reads the address the daemon prints;
 * environment() and connect() build on that address, which stays empty when the start fails.
 * Destruction closes the client connections, ends the daemon, and only then waits for the
 * background programs.
 */
#include "platform/com/testing/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace comtest {

PrivateBus::PrivateBus() {
  QDir().mkpath(dataHome() + "/dbus-1/services");
  QDir().mkpath(settingsHome());
  daemon_.setProcessEnvironment(environment());
  daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
  if (!daemon_.waitForStarted(10000)) return;
  // The address counts only as a whole line, so partial output keeps the loop waiting, for 10
  // seconds at most.
  QDeadlineTimer deadline(10000);
  while (!daemon_.canReadLine() && !deadline.hasExpired()) daemon_.waitForReadyRead(200);
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
  for (const QString& name : std::as_const(connections_)) QDBusConnection::disconnectFromBus(name);
  // Ending the daemon first lets a program that quits on bus loss finish by itself within its 5
  // seconds; others are killed.
  kill();
  for (QProcess* p : std::as_const(started_)) {
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(2000);
    }
    delete p;
  }
}

QProcessEnvironment PrivateBus::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", dataHome());
  env.insert("VELTRANO_HOME", settingsHome());
  if (noDisplay_) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    if (!staleDisplay_.isEmpty()) env.insert("DISPLAY", staleDisplay_);
  } else {
    env.insert("QT_QPA_PLATFORM", "offscreen");
  }
  env.insert("XDG_RUNTIME_DIR", dir_.path());
  if (!address_.isEmpty()) env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
  return env;
}

QDBusConnection PrivateBus::connect(const QString& name) {
  // Qt keeps connections by name for the whole process and returns the existing one for a known
  // name. The object's address keeps two live buses apart; on one bus, each client needs its own
  // `name`.
  const QString unique = name + "-" + QString::number(quintptr(this), 16);
  connections_.append(unique);
  return QDBusConnection::connectToBus(address_, unique);
}

int PrivateBus::run(const QString& program, const QStringList& args, QString* stderrText, int timeoutMs) {
  QProcess p;
  p.setProcessEnvironment(environment());
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(2000);
    return -1;
  }
  if (stderrText) *stderrText = QString::fromLocal8Bit(p.readAllStandardError());
  // A crash gives -1 like a timeout, so it never passes for an exit code.
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QProcess* PrivateBus::start(const QString& program, const QStringList& args) {
  auto* p = new QProcess;
  p->setProcessEnvironment(environment());
  p->start(program, args);
  p->waitForStarted(10000);
  started_.append(p);
  return p;
}

void PrivateBus::kill() {
  if (daemon_.state() == QProcess::NotRunning) return;
  daemon_.terminate();
  if (!daemon_.waitForFinished(5000)) {
    daemon_.kill();
    daemon_.waitForFinished(2000);
  }
}

bool PrivateBus::waitForOwner(const QDBusConnection& c, const QString& name, bool owned, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    if (c.interface()->isServiceRegistered(name).value() == owned) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(50);
  }
  return false;
}

}  // namespace comtest
