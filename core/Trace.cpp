#include "core/Trace.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <memory>

#include "platform/base/Folders.h"

namespace core {
namespace {

struct TraceState {
  std::unique_ptr<QFile> file;
  bool started = false;
};

// Made at first use: it then outlives whatever started the trace and
// traces from its destructor (the plug-in's life object, at unload).
TraceState& state() {
  static TraceState s;
  return s;
}

}  // namespace

void StartTrace(const QString& path, TraceStart start) {
  TraceState& t = state();
  if (t.started) return;
  t.started = true;
  const QString file = path.isEmpty() ? veltrano::settingsFile(QStringLiteral("TRACE.LOG")) : path;
  if (!QFileInfo::exists(file)) return;
  auto f = std::make_unique<QFile>(file);
  const QIODevice::OpenMode mode = start == TraceStart::Append ? QIODevice::Append : QIODevice::Truncate;
  if (!f->open(QIODevice::WriteOnly | mode | QIODevice::Text)) {
    qWarning("Trace file %s cannot be written: %s", qPrintable(file), qPrintable(f->errorString()));
    return;
  }
  t.file = std::move(f);
}

void StopTrace() { state().file.reset(); }

bool TraceOn() { return state().file != nullptr; }

void Trace(const QString& text) {
  std::unique_ptr<QFile>& traceFile = state().file;
  if (!traceFile) return;
  const QByteArray line =
      (QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + " " + text + "\n").toUtf8();
  if (traceFile->write(line) != line.size() || !traceFile->flush()) {
    // A full disk must not stop the program: tracing ends, and says so once.
    qWarning("Trace file %s: %s; tracing stopped", qPrintable(traceFile->fileName()),
             qPrintable(traceFile->errorString()));
    traceFile.reset();
  }
}

}  // namespace core
