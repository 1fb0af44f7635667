// A Materials the bus started and another user's program on one SQLite file.
#include "automation/tests/SharedCatalogueCases.h"

namespace sharedtest {
INSTANTIATE_TEST_SUITE_P(Sqlite, SharedCatalogue, ::testing::Values("sqlite"));
}  // namespace sharedtest
