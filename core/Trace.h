#pragma once
// The trace log: "TRACE.LOG" in the settings folder switches tracing on when
// it exists at start; it is then emptied and gets one flushed line per step.
#include <QString>

namespace core {

// Switches tracing on when the file exists (default: TRACE.LOG in the
// settings folder); only the first call of a run counts.
void StartTrace(const QString& path = {});
// Closes the file; tracing is off afterwards.
void StopTrace();
bool TraceOn();
// One line: the time, a blank and the text. Dropped while tracing is off.
void Trace(const QString& text);

}  // namespace core
