#pragma once
// Object numbers from the shared counter BOLD_ID.
#include <QtGlobal>

namespace bo::mapping {

class Connection;

// Takes `count` numbers from the shared counter; returns the first. Must
// run inside a transaction to be atomic against other writers.
qint64 allocateIds(Connection& connection, int count);

}  // namespace bo::mapping
