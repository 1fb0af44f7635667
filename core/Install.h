#pragma once
// The core layer's start, the first of a program's installs: tracing (when
// TRACE.LOG exists) and the process-wide value writer. Once per process;
// later calls do nothing.
namespace core {

void Install();

}  // namespace core
