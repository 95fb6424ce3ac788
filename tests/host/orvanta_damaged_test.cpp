// orvanta_damaged_test.cpp - orvanta browse over a workspace whose library is damaged, missing or locked by
// another process: the library's line names its state, the message gives the reason, the command exits 1 within
// one bounded wait, and the file is left as it was.
#include <chrono>
#include <sstream>

#include "orvanta_fixture.h"
#include "testkit/damaged_library.h"

namespace {

// The tree line of the library item, or empty.
std::string LibraryLine(const std::string& printed) {
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);)
    if (line.find("- \"app.qxl (") != std::string::npos) return line;
  return {};
}

TEST_F(OrvantaTest, BrowseOfADamagedLibrarySaysWhyAndExitsOne) {
  const std::string folder = (HostPath() / "sample").string();
  ASSERT_EQ(0, Run({"sample", folder}));
  for (const auto& c : testkit::DamageCases()) {
    SCOPED_TRACE(c.name);
    testkit::DamagedLibrary damaged(HostPath() / "sample" / "app.qxl", c.damage);
    ASSERT_TRUE(damaged.Ready());
    const std::string bytes = damaged.Bytes();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(1, Run({"browse", folder + "/sample.qxw", "Targets/app/Files/app.qxl"}));
    const auto took = std::chrono::steady_clock::now() - started;
    // One wait for a locked library, not one for each place that looks at it.
    EXPECT_LT(took, std::chrono::seconds(10));
    const std::string printed = Output();
    const std::string line = LibraryLine(printed);
    EXPECT_NE(std::string::npos, line.find(std::string(") (") + c.state + ")\"")) << printed;
    EXPECT_NE(std::string::npos, printed.find(text::ToUtf8(testkit::ReasonOf(c)))) << printed;
    EXPECT_EQ(bytes, damaged.Bytes());
  }
}

}  // namespace
