#pragma once
// Identity texts of catalogue objects.
#include <QString>

namespace model {

// "V" followed by the 32 upper-case hexadecimal digits of a new GUID:
// 33 characters, different on every call.
QString NewObjectID();

// The next temporary number for an object not yet stored: -1, -2, ... in
// the order of the calls, process-wide and never reused.
int NextTemporaryBoldID();

}  // namespace model
