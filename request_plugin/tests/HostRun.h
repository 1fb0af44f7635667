#pragma once
// What a run of the test host printed.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace brellintest {

struct HostRun {
  int exitCode = -1;  // -1: crashed or hung (then killed)
  QStringList lines;
  QString err;
};

// Waits for a started host and collects what it printed.
inline HostRun finish(QProcess& p, int timeoutMs = 60000) {
  HostRun out;
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(2000);
    return out;
  }
  out.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  out.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  out.err = QString::fromUtf8(p.readAllStandardError());
  return out;
}

}  // namespace brellintest
