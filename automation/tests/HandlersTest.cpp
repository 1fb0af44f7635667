// Pieces of the request handlers that need no catalogue.
#include <gtest/gtest.h>

#include "automation/handlers/Handlers.h"

// Runs SplitFileVersion over a table of texts and compares all five parts. Leading fields fill
// from the left and the build takes what remains: "1.2" gives major 1 and build 2, "1.2.3.4.5"
// gives build "4.5", and an empty text reads as "?".
TEST(FileVersion, SplitsAtTheDotsFromTheLeft) {
  struct Case {
    QString text, version, major, minor, release, build;
  } cases[] = {
      {"1.2.0.1733", "1.2.0.1733", "1", "2", "0", "1733"},
      {"?", "?", "", "", "", "?"},
      {"", "?", "", "", "", "?"},
      {"1.2", "1.2", "1", "", "", "2"},
      {"1.2.3.4.5", "1.2.3.4.5", "1", "2", "3", "4.5"},
  };
  for (const Case& c : cases) {
    const automation::handlers::FileVersionParts p = automation::handlers::SplitFileVersion(c.text);
    EXPECT_EQ(p.Version, c.version) << c.text.toStdString();
    EXPECT_EQ(p.Major, c.major) << c.text.toStdString();
    EXPECT_EQ(p.Minor, c.minor) << c.text.toStdString();
    EXPECT_EQ(p.Release, c.release) << c.text.toStdString();
    EXPECT_EQ(p.Build, c.build) << c.text.toStdString();
  }
}
