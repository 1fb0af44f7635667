#pragma once
// The trace log: "TRACE.LOG" in the settings folder switches tracing on when
// it exists at start; it is then emptied and gets one flushed line per step.
#include <QString>

namespace core {

// What a start does to the trace file that is there: a program empties its
// own; a plug-in, which shares the folder with the programs, adds to it.
enum class TraceStart { Empty, Append };

// Switches tracing on when the file exists (default: TRACE.LOG in the
// settings folder); only the first call of a run counts.
void StartTrace(const QString& path = {}, TraceStart start = TraceStart::Empty);
// Closes the file; tracing is off afterwards.
void StopTrace();
bool TraceOn();
// One line: the time, a blank and the text. Dropped while tracing is off.
void Trace(const QString& text);

}  // namespace core
