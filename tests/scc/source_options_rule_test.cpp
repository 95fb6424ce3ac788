// source_options_rule_test.cpp - which files the SCC command dialog lists, and checked, for each command, with
// the statuses that alice's client reports after what she, bob and the server's keeper did.
#include <win/text.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "refresh_fixture.h"
#include "testkit/scc_server.h"
#include "scc/source_options_rule.h"

namespace scctest {
namespace {

constexpr LONG N = kSourceOptionsNotListed;
constexpr LONG U = kSourceOptionsUnchecked;
constexpr LONG C = kSourceOptionsChecked;

class SourceOptionsRuleTest : public RefreshFixture {
 protected:
  // The server's keeper marks a file locked or pinned in its record.
  void MarkOnServer(const std::string& name, bool locked, bool pinned) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HostPath() / "server")) {
      if (entry.path().filename() != "record") continue;
      std::ifstream in(entry.path());
      std::stringstream bytes;
      bytes << in.rdbuf();
      std::string text = bytes.str();
      if (text.find("\nname\t") == std::string::npos ||
          text.find(name + "\n") == std::string::npos)
        continue;
      const size_t marks = text.find("\nmarks\t");
      ASSERT_NE(std::string::npos, marks);
      const size_t end = text.find('\n', marks + 1);
      text.replace(marks, end - marks, std::string("\nmarks\t0\t") + (locked ? "1" : "0") + "\t" + (pinned ? "1" : "0"));
      in.close();
      std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
      return;
    }
    FAIL() << "no record of " << name;
  }

  // The status the dialog asks for one file: the cache updated, the workspace's strategy.
  LONG DialogStatus(const std::u16string& path) {
    LPCWSTR paths[] = {path.c_str()};
    LONG status = 0;
    EXPECT_EQ(S_OK, m_scc->RefreshStatusList(1, paths, nullptr, nullptr, 4, 1, &status, nullptr));
    return status;
  }
};

TEST_F(SourceOptionsRuleTest, StatusesOfRealActionsDecideEachCommandsLines) {
  // A server that lets several users check one file out, so that bob's check-out is not exclusive.
  testkit::MakeSccServer((HostPath() / "server").string(), {"alice", "bob"}, "proj", true);
  MakeFile("server/journal", "");
  ConnectAlice();
  std::vector<std::u16string> paths =
      AddAliceFiles({"mine.srw", "bobs.srw", "behind.srw", "gone.srw", "locked.srw", "pinned.srw", "plain.srw"});
  paths.push_back(AliceFile("new.srw"));
  LPCWSTR mine[] = {paths[0].c_str()};
  ASSERT_EQ(S_OK, m_scc->Checkout(1, mine, u"editing", nullptr));
  ConnectBob();
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, "bobs.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, "behind.srw"));
  MakeFile("bob/behind.srw", "bob's text\r\n");
  ASSERT_EQ(SCC_OK, Bob(kSccCheckin, "behind.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccGet, "gone.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccRemove, "gone.srw"));
  MarkOnServer("locked.srw", true, false);
  MarkOnServer("pinned.srw", false, true);

  struct Row {
    const char* file;
    LONG get, getEntry, getEntryFromMap, checkout, checkoutMultiple, checkinOrUndo, add, remove, history;
  };
  // Columns: get latest (file, entry, entry listed from a map), check out (multiple check-out off, on), check in
  // and undo, add, remove, and any other command.
  const Row rows[] = {
      {"mine.srw", U, U, U, N, N, C, N, N, C},   {"bobs.srw", U, U, C, N, C, N, N, N, C},
      {"behind.srw", C, C, C, C, C, N, N, C, C}, {"gone.srw", N, N, N, N, N, N, C, N, N},
      {"locked.srw", U, U, C, U, U, N, N, N, C}, {"pinned.srw", U, U, C, C, C, N, N, N, C},
      {"plain.srw", U, U, C, C, C, N, N, C, C},  {"new.srw", N, N, N, N, N, N, C, N, N},
  };
  for (size_t i = 0; i < paths.size(); ++i) {
    const Row& row = rows[i];
    const LONG status = DialogStatus(paths[i]);
    SCOPED_TRACE(std::string(row.file) + " status " + std::to_string(status));
    ASSERT_TRUE(paths[i].ends_with(u"\\" + text::FromUtf8(row.file)));
    auto rule = [&](LONG command, bool isEntry, bool fromMap = false, bool multiple = false) {
      return SourceOptionsCheckRule({command, false, fromMap, multiple}, isEntry, status);
    };
    EXPECT_EQ(row.get, rule(kSccCommandGet, false));
    EXPECT_EQ(row.getEntry, rule(kSccCommandGet, true));
    EXPECT_EQ(row.getEntryFromMap, rule(kSccCommandGet, true, true));
    EXPECT_EQ(row.checkout, rule(kSccCommandCheckout, false));
    EXPECT_EQ(row.checkoutMultiple, rule(kSccCommandCheckout, false, false, true));
    EXPECT_EQ(row.checkinOrUndo, rule(kSccCommandCheckin, false));
    EXPECT_EQ(row.checkinOrUndo, rule(kSccCommandUncheckout, true));
    EXPECT_EQ(row.add, rule(kSccCommandAdd, false));
    EXPECT_EQ(row.remove, rule(kSccCommandRemove, true));
    EXPECT_EQ(row.history, rule(7, false));
  }
}

TEST_F(SourceOptionsRuleTest, GetLatestListsUncontrolledMapObjectsOnlyForPerforce) {
  struct Case {
    bool perforce, fromMap;
    LONG expected;
  } cases[] = {{true, true, C}, {true, false, N}, {false, true, N}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.perforce) + std::to_string(test.fromMap));
    for (LONG status : {LONG{0}, LONG{kSccControlled | kSccDeleted}})
      EXPECT_EQ(test.expected, SourceOptionsCheckRule({kSccCommandGet, test.perforce, test.fromMap, false}, true, status));
  }
  EXPECT_EQ(N, SourceOptionsCheckRule({kSccCommandAdd, false, false, false}, false, kSccStatusInvalid));
}

}  // namespace
}  // namespace scctest
