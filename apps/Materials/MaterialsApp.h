#pragma once
// The entry routine of the catalogue program: unit start-up, the server
// switches, the data modules and windows in their order, the message loop,
// and shutdown in reverse order.
#include <QDBusConnection>
#include <QStringList>

namespace materials {

// The short server name on the bus.
inline constexpr char ServerName[] = "Materials";

// What the program's units do before the entry routine: the install of
// each layer it uses, lowest first (core, model, catalogue with the
// program's parameters, access administration), then, once per process, its
// own window entry and the exception handler. The automation layer is
// installed by the entry routine, which owns the server's object table.
void StartUnits(const QStringList& parameters);

// The entry routine. `parameters` are the command-line parameters without
// the program name; the result is the exit code: 0 after a normal end, 1
// when the catalogue could not be opened. A user is shown why in boxes; a
// copy started for a client shows nothing modal: it writes why to standard
// error and the trace and serves its clients without a catalogue until its
// bus goes, it is told to quit (SIGTERM) or its last client leaves.
int RunMaterials(const QStringList& parameters, const QDBusConnection& bus);

}  // namespace materials
