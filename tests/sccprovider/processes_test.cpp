// Several processes on one server: an exclusive check-out race, and a process killed in the middle of its
// check-ins and adds.
#include <signal.h>
#include <sys/wait.h>

#include <fstream>

#include "scc_fixture.h"

namespace scctest {
namespace {

class Processes : public SccTest {
 protected:
  // Starts the worker program on the test's drive folder; its output goes to the file.
  pid_t StartWorker(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
    std::vector<std::string> words{HostPath().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_t child = testkit::StartProgramBesideTests("sccprovider_worker", words, output, HostPath() / "worker.err");
    EXPECT_GT(child, 0);
    return child;
  }
  static int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(Processes, TwoProcessesCheckingOneFileOutExclusivelyAtOnce) {
  testkit::MakeSccServer(ServerHost(), {"alice", "bob"}, "proj");
  alice = Connect("alice");
  WriteLocal(alice, "race.srw", "race\n");
  ASSERT_EQ(SCC_OK, Add(alice, "race.srw"));
  Disconnect(alice);
  auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
                   (std::chrono::system_clock::now() + std::chrono::milliseconds(800)).time_since_epoch())
                   .count();
  std::filesystem::path aliceOut = HostPath() / "alice.out", bobOut = HostPath() / "bob.out";
  pid_t first = StartWorker({"alice", "checkout-at", std::to_string(start), "race.srw"}, aliceOut);
  pid_t second = StartWorker({"bob", "checkout-at", std::to_string(start), "race.srw"}, bobOut);
  ASSERT_EQ(0, Wait(first));
  ASSERT_EQ(0, Wait(second));
  std::vector<std::string> results{Contents(aliceOut), Contents(bobOut)};
  std::sort(results.begin(), results.end());
  EXPECT_EQ((std::vector<std::string>{"-7\n", "0\n"}), results);
  sccprovider::FileRecord record = Record("race.srw");
  ASSERT_EQ(1u, record.checkouts.size());
  EXPECT_TRUE(record.checkouts[0].exclusive);
}

TEST_F(Processes, AProcessKilledDuringCheckInsAndAddsLeavesEveryVersionWhole) {
  alice = Connect("alice");
  WriteLocal(alice, "busy.srw", "round 0\n");
  ASSERT_EQ(SCC_OK, Add(alice, "busy.srw"));
  Disconnect(alice);
  std::filesystem::path output = HostPath() / "churn.out";
  pid_t child = StartWorker({"alice", "churn", "busy.srw"}, output);
  // Let it run a few rounds, then kill it wherever it is.
  auto rounds = [&] {
    std::string done = Contents(output);
    return std::count(done.begin(), done.end(), '\n');
  };
  for (int wait = 0; wait < 1000 && rounds() < 3; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(7));
  ASSERT_EQ(0, kill(child, SIGKILL));
  EXPECT_EQ(-1, Wait(child));

  sccprovider::Server server(ServerHost(), "proj");
  std::vector<std::string> keys = server.Keys();
  ASSERT_GE(keys.size(), 3u);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    sccprovider::FileRecord record;
    sccprovider::ServerError error;
    if (!server.ReadRecord(key, record, error)) {
      // An add that was killed before its record landed left no controlled file.
      EXPECT_EQ(0, error.code) << error.message;
      continue;
    }
    for (size_t i = 0; i < record.history.size(); ++i) {
      std::string bytes;
      ASSERT_TRUE(server.ReadVersion(key, record.history[i].version, bytes, error)) << error.message;
      // Each version holds what was checked in or added as it.
      std::string expected = key == "busy.srw" ? "round " + std::to_string(i) + "\n"
                                               : "added " + key.substr(5, key.size() - 9) + "\n";
      EXPECT_EQ(expected, bytes);
      if (key == "busy.srw" && i > 0) {
        EXPECT_EQ("round " + std::to_string(i), record.history[i].comment);
      }
    }
    EXPECT_LE(record.checkouts.size(), 1u);
  }
  // The server goes on: the lock the killed process held is free, and its check-out can be undone.
  alice = Connect("alice");
  LONG status = Status(alice, "busy.srw");
  if (status & SCC_STATUS_CHECKEDOUT) {
    EXPECT_EQ(SCC_OK, Uncheckout(alice, "busy.srw"));
  }
  EXPECT_EQ(SCC_OK, Checkout(alice, "busy.srw"));
}

}  // namespace
}  // namespace scctest
