#pragma once
// The catalogue layer's start, after model::Install() and before the layers
// above install theirs: records the program's parameters and, once per
// process, adds the catalogue's listeners to model::modelServices() (the
// applicability and category rules, designations and hashes, the object
// clipboard, the units client) and loads the optional designation
// translator from the program's own folder.
#include <QStringList>

namespace catalogue {

// `parameters`: the command line without the program name; they replace
// those of the process for AutomationMode().
void Install(const QStringList& parameters);
void Install();

// Automation mode: the program was started with any parameter.
bool AutomationMode();

}  // namespace catalogue
