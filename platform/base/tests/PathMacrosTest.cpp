// Paths the build compiles into a target: a folder's name may hold quotes
// and backslashes, which the code must get as they are.
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathMacros, QuotesAndBackslashesInAPathAreKeptAsTheyAre) {
  EXPECT_STREQ(ODD_FOLDER_SAMPLE, R"(/tmp/a "quoted" folder\with\backslashes)");
  const std::string generated = ODD_GENERATED_SAMPLE;
  EXPECT_EQ(generated.front(), '/') << generated;
  EXPECT_TRUE(generated.ends_with(R"(/base/"x"\y)")) << generated;
}

}  // namespace
