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

// The list pane's row of the library item, or empty.
std::string LibraryRow(const std::string& printed) {
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);)
    if (line.find("- \"app.qxl (") != std::string::npos && line.find(" | ") != std::string::npos) return line;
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

    // Listed among the target's files, its row says what its tree line says.
    EXPECT_EQ(1, Run({"browse", folder + "/sample.qxw", "Targets/app"}));
    const std::string listed = Output();
    EXPECT_NE(std::string::npos, LibraryRow(listed).find(std::string(") (") + c.state + ")\"")) << listed;
    EXPECT_EQ(bytes, damaged.Bytes());
  }
}

// A search over a library whose entries' data cannot be read names what it could not read, says its count is
// incomplete, and the program exits non-zero; the file is left as it was.
TEST_F(OrvantaTest, ASearchThatCouldNotReadALibraryExitsNonZero) {
  const std::string folder = (HostPath() / "sample").string();
  ASSERT_EQ(0, Run({"sample", folder}));
  testkit::DamagedLibrary damaged(HostPath() / "sample" / "shared.qxl", testkit::Damage::kBadDataPage);
  ASSERT_TRUE(damaged.Ready());
  const std::string bytes = damaged.Bytes();
  // The library's own message as the tree looks at it, the search, the search's message naming the library
  // (the library does not say it again as the search lists it); then the dialog, which stays, is closed.
  EXPECT_EQ(3, Run({"painter", folder + "/sample.qxw", "--select", "sample/app/shared.qxl", "--command", "20090",
                    "--answer", "OK", "--answer", "Search For=u_part; OK", "--answer", "OK", "--answer", "Cancel"}));
  const std::string printed = Output();
  EXPECT_NE(std::string::npos, printed.find("0 Matches Found On \"u_part\" (incomplete")) << printed;
  EXPECT_NE(std::string::npos, printed.find("Not searched: ")) << printed;
  EXPECT_NE(std::string::npos, printed.find("count is incomplete")) << printed;
  EXPECT_NE(std::string::npos, printed.find(") (damaged)\" [collapsed selected]")) << printed;
  const auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = printed.find(what); at != std::string::npos; at = printed.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(2u, count("message box \"Library\":")) << printed;
  EXPECT_EQ(1u, count("Matches Found On")) << printed;
  EXPECT_EQ(bytes, damaged.Bytes());
}

}  // namespace
