// The persistence suite on SQLite files.
#include "platform/objsys/persist/tests/PersistSuite.h"

namespace persisttest {
INSTANTIATE_TEST_SUITE_P(Sqlite, PersistSuite, ::testing::Values("sqlite"));
}
