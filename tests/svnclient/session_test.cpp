// session_test.cpp - what a session touches, names outside ASCII, and calls from several threads.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "svn_fixture.h"

namespace svntest {
namespace {

using SessionTest = SvnTest;

// HOME points to an empty folder before a separate session starts, so whatever that session wrote
// there would show up in the final check.
TEST_F(SessionTest, ConfigurationLivesInTheDataFolderAndTheHomeFolderIsLeftAlone) {
  testkit::TempFolder home;
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", home.Path().c_str(), 1);
  SvnSessionHandle session = Init();
  ASSERT_NE(nullptr, session);
  ASSERT_EQ(0, CheckOut(session, WinUrl().c_str(), Win("wc").c_str(), nullptr, nullptr));
  EXPECT_EQ(0, List(session, WinUrl().c_str(), u"someone", u"secret"));
  UnInit(session);
  ::setenv("HOME", savedHome.c_str(), 1);

  EXPECT_TRUE(std::filesystem::is_empty(home.Path()));
  EXPECT_TRUE(std::filesystem::exists(Home() / "svn" / "config"));
  EXPECT_TRUE(std::filesystem::exists(Home() / "svn" / "servers"));
}

TEST_F(SessionTest, NamesOutsideAsciiWorkInAnyLocale) {
  CheckOutTo("wc");
  // The name is spelled as UTF-8 bytes, which keeps it independent of the source file's encoding.
  const std::string name = "wc/r\xC3\xA9sum\xC3\xA9 \xE6\x96\x87.txt";  // résumé 文.txt
  MakeFile(name, "text\n");
  std::u16string path = Win(name);
  const char16_t* list[] = {path.c_str()};
  Recorder recorder;
  ASSERT_EQ(0, Add(m_session, list, 1, Recorder::Callback, &recorder)) << LastError();
  EXPECT_NE(nullptr, recorder.Find(kAdd, path));
  ASSERT_EQ(0, Commit(m_session, list, 1, u"caf\u00e9", 0, nullptr, nullptr)) << LastError();
  EXPECT_EQ(kSvnStatusNormal, WcStatus(name));
  // The comment goes in as UTF-16 and must come out of the repository as UTF-8, with é as the
  // bytes C3 A9.
  EXPECT_NE(std::string::npos, Svn("log " + Url()).find("caf\xC3\xA9"));

  MakeFile(name, "changed\n");
  ISvnStatusList* walk = CreateStatusListObject();
  ASSERT_EQ(0, WalkStatus(m_session, Win("wc").c_str(), kSvnWalkRecursive, walk));
  ASSERT_EQ(1, walk->Count());
  EXPECT_EQ(path, walk->Entry(0));
  DestoryStatusListObject(walk);
}

TEST_F(SessionTest, CallsFromSeveralThreadsTakeTurns) {
  CheckOutTo("wc");
  for (int i = 0; i < 4; ++i) MakeFile("wc/f" + std::to_string(i) + ".txt", "x\n");
  AddAndCommit({"wc/f0.txt", "wc/f1.txt", "wc/f2.txt", "wc/f3.txt"});
  // With exactly one changed file, a walk in any thread must count 1.
  MakeFile("wc/f2.txt", "changed\n");

  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i) {
        int32_t status = 0;
        // Threads only count failures in the atomic; the check waits until after the joins.
        if (GetWcStatus(m_session, Win("wc/f" + std::to_string(t) + ".txt").c_str(), &status) != 0) ++failures;
        ISvnStatusList* list = CreateStatusListObject();
        if (WalkStatus(m_session, Win("wc").c_str(), kSvnWalkRecursive, list) != 0 || list->Count() != 1)
          ++failures;
        DestoryStatusListObject(list);
        // Nothing newer is in the repository, so this is the expected answer in each of the 15
        // rounds.
        if (Update(m_session, Win("wc/f0.txt").c_str(), nullptr, nullptr) != kSvnNothingToUpdate) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(0, failures.load());
}

}  // namespace
}  // namespace svntest
