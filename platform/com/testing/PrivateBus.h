#pragma once
// A private session bus for one test: its own dbus-daemon whose service
// folder is inside a temporary XDG_DATA_HOME, so that activation files
// written there start servers on this bus only, and parallel tests never
// compete for a well-known name.
#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace comtest {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool ok() const { return !address_.isEmpty(); }
  const QString& address() const { return address_; }
  // XDG_DATA_HOME of the bus and of the programs started for it.
  QString dataHome() const { return dir_.path() + "/data"; }
  // Settings folder (VELTRANO_HOME) of the programs started for it.
  QString settingsHome() const { return dir_.path() + "/settings"; }
  // Environment for a program that talks to this bus.
  QProcessEnvironment environment() const;
  // Programs started from now on find no display (DISPLAY, WAYLAND_DISPLAY
  // and QT_QPA_PLATFORM unset), as from a shell without a graphical session;
  // or, with `display`, only a DISPLAY that names no running server.
  void dropDisplay(const QString& display = {}) {
    noDisplay_ = true;
    staleDisplay_ = display;
  }
  // A new named connection to this bus (each call another client).
  QDBusConnection connect(const QString& name);
  // Runs a program to its end with the bus's environment; the exit code, or
  // -1 when it did not end in time.
  int run(const QString& program, const QStringList& args, QString* stderrText = nullptr,
          int timeoutMs = 20000);
  // Starts a program in the background with the bus's environment.
  QProcess* start(const QString& program, const QStringList& args);
  // Ends the bus daemon.
  void kill();
  // True once `name` has an owner (or, with owned false, none), waiting up to
  // timeoutMs while the event loop runs.
  bool waitForOwner(const QDBusConnection& c, const QString& name, bool owned, int timeoutMs = 20000);

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
  QStringList connections_;
  QList<QProcess*> started_;
  bool noDisplay_ = false;
  QString staleDisplay_;
};

}  // namespace comtest
