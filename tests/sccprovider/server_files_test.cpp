// The server folder's test aids (inject, journal), damaged files, and the comparison and history of a file
// without windows.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scc_fixture.h"

namespace scctest {
namespace {

class ServerFiles : public SccTest {
 protected:
  void WriteServerFile(const std::string& name, const std::string& bytes) {
    std::ofstream(ServerHost() + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string ServerFile(const std::string& name) {
    std::ifstream in(ServerHost() + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(ServerFiles, InjectedResultsApplyOnceAndTheJournalListsEveryCall) {
  alice = Connect("alice");
  WriteLocal(alice, "a.srw", "a\n");
  ASSERT_EQ(SCC_OK, Add(alice, "a.srw"));
  WriteServerFile("journal", "");
  WriteServerFile("inject", "SccCheckout 2 -8\nSccGet 1 delay 200\n");
  EXPECT_EQ(SCC_OK, Checkout(alice, "a.srw"));
  EXPECT_EQ(SCC_OK, Uncheckout(alice, "a.srw"));
  EXPECT_EQ(SCC_E_ACCESSFAILURE, Checkout(alice, "a.srw"));
  EXPECT_EQ(SCC_STATUS_CONTROLLED, Status(alice, "a.srw")) << "an injected result does nothing";
  EXPECT_EQ(SCC_OK, Checkout(alice, "a.srw"));  // the third call is not injected
  EXPECT_EQ(SCC_OK, Uncheckout(alice, "a.srw"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SCC_OK, Get(alice, "a.srw"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ("", ServerFile("inject"));
  EXPECT_EQ(
      "SccCheckout\t1\t0\t0\nSccUncheckout\t1\t0\t0\nSccCheckout\t1\t0\t-8\nSccQueryInfo\t1\t0\t0\n"
      "SccCheckout\t1\t0\t0\nSccUncheckout\t1\t0\t0\nSccGet\t1\t0\t0\n",
      ServerFile("journal"));
}

TEST_F(ServerFiles, ADamagedFileAnswersAccessFailureAndNamesItself) {
  alice = Connect("alice");
  WriteLocal(alice, "a.srw", "a\n");
  ASSERT_EQ(SCC_OK, Add(alice, "a.srw"));
  std::string record = ServerHost() + "/proj/a.srw/record";
  struct Damage {
    const char* what;
    std::string bytes;
  };
  const Damage damages[] = {
      {"truncated", "sccprovider record 1\nname\ta.s"},
      {"garbage", std::string("\x01\x02\xff", 3)},
      {"empty", ""},
      {"bad version line", "sccprovider record 1\nname\ta.srw\nversion\tx\talice\tt\tadd\t\n"},
      // A check-in would make a version the record already has, and write over its copy.
      {"versions out of order",
       "sccprovider record 1\nname\ta.srw\nmarks\t0\t0\t0\nversion\t1.2\talice\tt\tcheckin\t\n"
       "version\t1.1\talice\tt\tadd\t\nend\n"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::ofstream(record, std::ios::binary | std::ios::trunc) << damage.bytes;
    TextOutLines().clear();
    EXPECT_EQ(SCC_E_ACCESSFAILURE, Checkout(alice, "a.srw"));
    EXPECT_EQ(SCC_STATUS_INVALID, Status(alice, "a.srw"));
    ASSERT_FALSE(TextOutLines().empty());
    EXPECT_NE(std::string::npos, TextOutLines()[0].find(record)) << TextOutLines()[0];
    EXPECT_EQ('3', TextOutLines()[0][0]) << "an error";
  }
  // A damaged users file fails the opening the same way.
  WriteServerFile("users", "alice smith\n");
  LONG opened = 0;
  TextOutLines().clear();
  Client other = Connect("alice", nullptr, &opened);
  EXPECT_EQ(SCC_E_ACCESSFAILURE, opened);
  Disconnect(other);
  ASSERT_FALSE(TextOutLines().empty());
  EXPECT_NE(std::string::npos, TextOutLines()[0].find("users"));
}

// The server folder is shared by a team: links planted at the names of the provider's temporary files, and a
// record's folder swapped for a link to a folder elsewhere, never make a write land outside the server folder.
// The linked folder is reported as a damaged server file, named.
TEST_F(ServerFiles, LinksPlantedInTheServerFolderRedirectNoWrite) {
  alice = Connect("alice");
  WriteLocal(alice, "a.srw", "a\n");
  WriteLocal(alice, "b.srw", "b\n");
  ASSERT_EQ(SCC_OK, Add(alice, "a.srw"));
  ASSERT_EQ(SCC_OK, Add(alice, "b.srw"));
  namespace fs = std::filesystem;
  const fs::path outside = HostPath() / "outside";
  fs::create_directories(outside);
  const auto outsideFiles = [&] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& file : fs::recursive_directory_iterator(outside)) {
      std::ifstream in(file.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files.emplace_back(file.path().string(), bytes.str());
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  // Every temporary name this process's next writes of the record and of a new version can take, each a link
  // to a file outside.
  const fs::path folder = ServerHost() + "/proj/a.srw";
  const std::string pid = std::to_string(::getpid());
  for (const char* name : {"record", "v1.2"}) {
    const fs::path target = outside / (std::string(name) + "-precious");
    std::ofstream(target, std::ios::binary) << "precious";
    for (int n = 1; n <= 3000; ++n)
      fs::create_symlink(target, folder / (std::string(name) + ".new-" + pid + "-" + std::to_string(n)));
  }
  const auto before = outsideFiles();
  Checkout(alice, "a.srw");
  WriteLocal(alice, "a.srw", "a2\n");
  Checkin(alice, "a.srw");
  EXPECT_EQ(before, outsideFiles()) << "a write went through a planted link";

  // b's record folder moved outside, and a link to it in its place.
  const fs::path moved = outside / "b.srw";
  fs::rename(ServerHost() + "/proj/b.srw", moved);
  fs::create_directory_symlink(moved, ServerHost() + "/proj/b.srw");
  const auto kept = outsideFiles();
  TextOutLines().clear();
  EXPECT_NE(SCC_OK, Checkout(alice, "b.srw"));
  EXPECT_EQ(kept, outsideFiles()) << "a write went through the linked folder";
  bool named = false;
  for (const std::string& line : TextOutLines())
    named = named || (line.find("damaged server file") != std::string::npos &&
                      line.find(ServerHost() + "/proj/b.srw") != std::string::npos);
  EXPECT_TRUE(named) << "the linked folder is not reported";
}

TEST_F(ServerFiles, QuietComparisonAndHistoryLinesWithoutAWindow) {
  alice = Connect("alice");
  WriteLocal(alice, "a.srw", "one\ntwo\n");
  ASSERT_EQ(SCC_OK, Add(alice, "a.srw", "the first"));
  std::string path = alice.PathOf("a.srw");
  EXPECT_EQ(SCC_OK, SccDiff(alice.context, nullptr, path.c_str(), SCC_DIFF_QD_CONTENTS, nullptr));
  ASSERT_EQ(SCC_OK, Checkout(alice, "a.srw"));
  WriteLocal(alice, "a.srw", "one\n  two  \n");
  EXPECT_EQ(SCC_I_FILEDIFFERS, SccDiff(alice.context, nullptr, path.c_str(), SCC_DIFF_QD_CONTENTS, nullptr));
  EXPECT_EQ(SCC_OK, SccDiff(alice.context, nullptr, path.c_str(), SCC_DIFF_QD_CONTENTS | SCC_DIFF_IGNORESPACE,
                            nullptr));
  // No window without a parent: the full comparison answers the same.
  EXPECT_EQ(SCC_I_FILEDIFFERS, SccDiff(alice.context, nullptr, path.c_str(), 0, nullptr));
  std::string uncontrolled = alice.PathOf("b.srw");
  EXPECT_EQ(SCC_E_FILENOTCONTROLLED, SccDiff(alice.context, nullptr, uncontrolled.c_str(), 0, nullptr));
  ASSERT_EQ(SCC_OK, Checkin(alice, "a.srw", "spaces"));

  TextOutLines().clear();
  LPCSTR names[] = {path.c_str()};
  EXPECT_EQ(SCC_OK, SccHistory(alice.context, nullptr, 1, names, 0, nullptr));
  ASSERT_EQ(2u, TextOutLines().size());
  EXPECT_EQ(0u, TextOutLines()[0].find("1: a.srw  1.1  alice  ")) << TextOutLines()[0];
  EXPECT_NE(std::string::npos, TextOutLines()[0].find("add  the first"));
  EXPECT_NE(std::string::npos, TextOutLines()[1].find("1.2  alice"));
  EXPECT_NE(std::string::npos, TextOutLines()[1].find("checkin  spaces"));
}

BOOL KeepListing(LPVOID, BOOL, LONG, LPCSTR) { return TRUE; }

// The command number stands on its own line before the call's, an injected answer or not.
TEST_F(ServerFiles, TheJournalShowsTheCommandAListingWasGiven) {
  alice = Connect("alice");
  WriteServerFile("journal", "");
  WriteServerFile("inject", "SccPopulateList 2 -8\n");
  EXPECT_EQ(SCC_OK, SccPopulateList(alice.context, 11, 0, nullptr, KeepListing, nullptr, nullptr, 0));
  EXPECT_EQ(SCC_E_ACCESSFAILURE,
            SccPopulateList(alice.context, SCC_COMMAND_GET, 0, nullptr, KeepListing, nullptr, nullptr, 0));
  EXPECT_EQ("SccPopulateList\tcommand\t11\nSccPopulateList\t0\t0\t0\n"
            "SccPopulateList\tcommand\t0\nSccPopulateList\t0\t0\t-8\n",
            ServerFile("journal"));
}

// What another program or person left in the server folder: names the provider never writes are passed over,
// numbers of any length are counted on, and an injection line that is not one stays as it is.
TEST_F(ServerFiles, OddFolderNamesLongVersionsAndOddInjectionsAreReadSafely) {
  alice = Connect("alice");
  WriteLocal(alice, "a.srw", "a\n");
  ASSERT_EQ(SCC_OK, Add(alice, "a.srw"));
  for (const char* odd : {"%zz", "b%4", "%41.srw", "c\x01d"})
    ASSERT_TRUE(std::filesystem::create_directory(ServerHost() + "/proj/" + odd)) << odd;
  std::vector<std::string> listed;
  auto keep = [](LPVOID data, BOOL, LONG, LPCSTR name) -> BOOL {
    static_cast<std::vector<std::string>*>(data)->push_back(name);
    return TRUE;
  };
  ASSERT_EQ(SCC_OK, SccPopulateList(alice.context, SCC_COMMAND_GET, 0, nullptr, keep, &listed, nullptr, 0));
  EXPECT_EQ((std::vector<std::string>{"T:\\alice\\a.srw"}), listed);
  EXPECT_EQ(SCC_OK, SccRunScc(alice.context, nullptr, 0, nullptr));

  // A latest version whose number is longer than any integer.
  std::string record = ServerHost() + "/proj/a.srw/record";
  std::string bytes = ServerFile("proj/a.srw/record");
  size_t at = bytes.find("version\t1.1\t");
  ASSERT_NE(std::string::npos, at);
  bytes.replace(at + 8, 3, "1.99999999999999999999");
  WriteServerFile("proj/a.srw/record", bytes);
  WriteServerFile("proj/a.srw/v1.99999999999999999999", "a\n");
  ASSERT_EQ(SCC_OK, Checkout(alice, "a.srw"));
  WriteLocal(alice, "a.srw", "b\n");
  ASSERT_EQ(SCC_OK, Checkin(alice, "a.srw"));
  EXPECT_EQ("1.100000000000000000000", Record("a.srw").Latest());

  WriteServerFile("inject", "SccGet 1 soon\nSccGet 1 99999999999999999999\n");
  EXPECT_EQ(SCC_OK, Get(alice, "a.srw"));
  EXPECT_EQ("SccGet 1 soon\nSccGet 1 99999999999999999999\n", ServerFile("inject"));
}

TEST_F(ServerFiles, TextOutGetsInformationWarningsErrorsAndStatus) {
  alice = Connect("alice");
  EXPECT_EQ((std::vector<std::string>{"1: project proj opened for alice"}), TextOutLines());
  WriteLocal(alice, "a.srw", "a\n");
  ASSERT_EQ(SCC_OK, Add(alice, "a.srw"));
  // Another user's version arrives while alice's local copy is changed: checking out keeps her copy.
  sccprovider::FileRecord record = Record("a.srw");
  record.history.push_back({"1.2", "bob", "2026-01-01 00:00:00", "checkin", ""});
  sccprovider::ServerError error;
  sccprovider::Server server(ServerHost(), "proj");
  ASSERT_TRUE(server.WriteVersion("a.srw", "1.2", "bob's\n", error));
  ASSERT_TRUE(server.WriteRecord("a.srw", record, error));
  WriteLocal(alice, "a.srw", "alice's\n");
  TextOutLines().clear();
  ASSERT_EQ(SCC_OK, Checkout(alice, "a.srw"));
  EXPECT_EQ((std::vector<std::string>{"2: the changed local copy of a.srw is kept, not version 1.2"}), TextOutLines());
  EXPECT_EQ("alice's\n", ReadLocal(alice, "a.srw"));
  // Her copy was made from 1.1: checking it in would undo bob's 1.2.
  EXPECT_EQ(SCC_E_CHECKINCONFLICT, Checkin(alice, "a.srw"));
  TextOutLines().clear();
  ASSERT_EQ(SCC_OK, SccPopulateList(alice.context, SCC_COMMAND_GET, 0, nullptr, KeepListing, nullptr, nullptr, 0));
  EXPECT_EQ((std::vector<std::string>{"4: listing the files of project proj"}), TextOutLines());
  // Without the text-out capability nothing is sent.
  Disconnect(alice);
  testkit::RegisterSccProvider(u"SCC Folder Server", {{u"Capabilities", SCC_CAP_QUERYINFO}});
  TextOutLines().clear();
  alice = Connect("alice");
  EXPECT_TRUE(TextOutLines().empty());
}

TEST_F(ServerFiles, OneContextIsSafeFromTwoThreads) {
  alice = Connect("alice");
  for (int i = 0; i < 8; ++i) {
    WriteLocal(alice, "f" + std::to_string(i) + ".srw", "x\n");
    ASSERT_EQ(SCC_OK, Add(alice, "f" + std::to_string(i) + ".srw"));
  }
  auto work = [this](int first) {
    for (int round = 0; round < 5; ++round)
      for (int i = first; i < 8; i += 2) {
        std::string name = "f" + std::to_string(i) + ".srw";
        EXPECT_EQ(SCC_OK, Checkout(alice, name));
        EXPECT_EQ(SCC_OK, Checkin(alice, name));
      }
  };
  std::thread even(work, 0), odd(work, 1);
  even.join();
  odd.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(6u, Record("f" + std::to_string(i) + ".srw").history.size());
}

}  // namespace
}  // namespace scctest
