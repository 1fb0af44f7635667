// The persistence suite on SQLite files.
#include "model/tests/persist/SharingSuite.h"

namespace persisttest {
INSTANTIATE_TEST_SUITE_P(Sqlite, PersistSuite, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Sqlite, SharingSuite, ::testing::Values("sqlite"));
}  // namespace persisttest
