#include <gtest/gtest.h>

#include "platform/dbalias/DatabaseKinds.h"

using namespace dbalias;

TEST(DatabaseKinds, TablesHoldEightKindsSpelledExactly) {
  const char* names[] = {"Unknown", "Access", "InterBase", "SQLServer",
                         "Oracle",  "DB2",    "Informix",  "SyBase"};
  const char* exts[] = {"?", "mdb", "gdb", "mdf", "*", "*", "*", "*"};
  ASSERT_EQ(DatabaseKindNames.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(DatabaseKindNames[k], names[k]) << k;
    EXPECT_EQ(DatabaseKindExtensions[k], exts[k]) << k;
  }
}

TEST(DatabaseKinds, BuildAliasName) {
  struct Case {
    const char* base;
    int kind;
    const char* alias;
  } cases[] = {
      {"Materials", 1, "MaterialsAccess"},        {"Materials", 0, "MaterialsUnknown"},
      {"Materials", 8, "MaterialsUnknown"},       {"Materials", -1, "MaterialsUnknown"},
      {"Materials", 1000, "MaterialsUnknown"},    {"Materials", 7, "MaterialsSyBase"},
      {"Measurement", 2, "MeasurementInterBase"}, {"", 3, "SQLServer"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildAliasName(c.base, c.kind), c.alias) << c.base << " " << c.kind;
}
