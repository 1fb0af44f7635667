#include "core/Trace.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <memory>

#include "platform/base/Folders.h"

namespace core {
namespace {

std::unique_ptr<QFile> traceFile;
bool started = false;

}  // namespace

void StartTrace(const QString& path) {
  if (started) return;
  started = true;
  const QString file = path.isEmpty() ? veltrano::settingsFile(QStringLiteral("TRACE.LOG")) : path;
  if (!QFileInfo::exists(file)) return;
  auto f = std::make_unique<QFile>(file);
  if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    qWarning("Trace file %s cannot be written: %s", qPrintable(file), qPrintable(f->errorString()));
    return;
  }
  traceFile = std::move(f);
}

void StopTrace() { traceFile.reset(); }

bool TraceOn() { return traceFile != nullptr; }

void Trace(const QString& text) {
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
