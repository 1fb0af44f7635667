// The persistence suite on the PostgreSQL test server.
#include "model/tests/persist/SharingSuite.h"

namespace persisttest {
INSTANTIATE_TEST_SUITE_P(Postgres, PersistSuite, ::testing::Values("postgres"));
INSTANTIATE_TEST_SUITE_P(Postgres, SharingSuite, ::testing::Values("postgres"));
}  // namespace persisttest
