#pragma once
// A test fixture with a fresh, empty database on the test run's PostgreSQL
// server; without a server the test skips (fails under VELTRANO_REQUIRE_PG).
#include <gtest/gtest.h>

#include <memory>

#include "platform/testkit/TestDatabases.h"

namespace testkit {

class PgDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTKIT_REQUIRE_PG(found);
    server = found;
    pg = std::make_unique<TempPgDatabase>(server);
    ASSERT_TRUE(pg->error().isEmpty()) << pg->error().toStdString();
  }
  PgServer server;
  std::unique_ptr<TempPgDatabase> pg;
};

}  // namespace testkit
