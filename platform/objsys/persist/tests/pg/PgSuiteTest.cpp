// The persistence suite on the PostgreSQL test server.
#include "platform/objsys/persist/tests/PersistSuite.h"

namespace persisttest {
INSTANTIATE_TEST_SUITE_P(Postgres, PersistSuite, ::testing::Values("postgres"));
}
