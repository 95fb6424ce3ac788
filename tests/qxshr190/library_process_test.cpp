// Libraries shared between processes: a writer, a batch or a mover killed halfway, a library locked by
// another process, and two processes writing at once.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "library_fixture.h"

using shrtest::LibraryFixture;

namespace {

class ProcessTest : public LibraryFixture {
 protected:
  // Runs body in a child process; its result becomes the exit status.
  static pid_t Spawn(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
  }
  static int ExitStatus(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Kills the child and gives its wait status. Every other trial waits for a commit to begin (a journal
  // shows) and then up to inCommit, so that some kills surely land inside one; the others kill at any
  // moment up to anyMoment.
  template <typename Journalled>
  static int KillDuringWork(pid_t child, int trial, std::mt19937& random, Journalled journalled,
                            std::chrono::microseconds inCommit, std::chrono::microseconds anyMoment) {
    if (trial % 2 == 0) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!journalled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      std::this_thread::sleep_for(std::chrono::microseconds(random() % inCommit.count()));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % anyMoment.count()));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }
  // An entry whose every byte tells which version it is, so half of one and half of another shows.
  static std::string Version(char tag, size_t size) { return std::string(size, tag); }
};

}  // namespace

TEST_F(ProcessTest, AWriterKilledHalfwayLeavesTheOldEntryOrTheNew) {
  constexpr size_t kSize = 4 << 20;
  std::u16string path = NewLibrary("crash.qxl");
  ASSERT_TRUE(Write(path, u"big.bin", Version('A', kSize), u"first"));
  auto bigOfRound = [&](int round) { return Version(round % 2 ? 'A' : 'B', kSize + round % 3); };
  std::mt19937 random(12345);
  int killedMidTransaction = 0;
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    // The writer reports each commit it was told of: the round, negative for the big entry.
    int commits[2];
    ASSERT_EQ(0, ::pipe(commits));
    pid_t child = Spawn([&] {
      ::close(commits[0]);
      HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
      if (!library) return 2;
      for (int32_t round = 1;; ++round) {
        if (!Write(library, u"big.bin", bigOfRound(round), u"rewritten")) return 3;
        int32_t big = -round;
        if (::write(commits[1], &big, sizeof big) != sizeof big) return 5;
        std::u16string small = u"small" + text::FromUtf8(std::to_string(round)) + u".srw";
        if (!Write(library, small.c_str(), "small entry")) return 4;
        if (::write(commits[1], &round, sizeof round) != sizeof round) return 5;
      }
    });
    ::close(commits[1]);
    int32_t report = 0;
    ASSERT_EQ(ssize_t{sizeof report}, ::read(commits[0], &report, sizeof report)) << "the writer never committed";
    auto journalled = [&] { return std::filesystem::exists(Host("crash.qxl-journal")); };
    int status = KillDuringWork(child, trial, random, journalled, std::chrono::milliseconds(30),
                                std::chrono::milliseconds(150));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
    if (journalled()) ++killedMidTransaction;
    int32_t lastBig = -report, lastSmall = 0;
    while (::read(commits[0], &report, sizeof report) == sizeof report) {
      if (report < 0)
        lastBig = -report;
      else
        lastSmall = report;
    }
    ::close(commits[0]);

    // The first to come back after the crash only reads.
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, library) << "the library still opens";
    std::string big = Read(library, u"big.bin");
    // The last version reported committed, or the one after it when the kill came between commit and report.
    EXPECT_TRUE(big == bigOfRound(lastBig) || big == bigOfRound(lastBig + 1))
        << "big.bin is " << big.size() << " bytes of '" << big.substr(0, 1) << "' after round " << lastBig;
    ShrEntryHeader header{};
    ASSERT_EQ(0, ShrEntryReadInfo(library, u"big.bin", &header));
    EXPECT_EQ(big.size(), header.size);
    ShrLibraryClose(library);
    for (int round = 1; round <= lastSmall; ++round) {
      std::u16string small = u"small" + text::FromUtf8(std::to_string(round)) + u".srw";
      EXPECT_EQ("small entry", Read(path, small.c_str())) << "a committed entry is lost: round " << round;
    }
    for (const auto& name : Names(path, u"^small")) EXPECT_EQ("small entry", Read(path, name.c_str()));
  }
  EXPECT_GT(killedMidTransaction, 0) << "no kill landed inside a commit; the test proved nothing";
  EXPECT_TRUE(Write(path, u"after.srw", "written after the crashes"));
  EXPECT_EQ("written after the crashes", Read(path, u"after.srw"));
}

TEST_F(ProcessTest, AWriterKilledInTheMiddleOfABatchLeavesEveryEntryOld) {
  constexpr int kEntries = 16;
  constexpr size_t kSize = 150000;  // all of them together more than SQLite caches before it spills to the file
  std::u16string path = NewLibrary("batch.qxl");
  auto nameOf = [](int i) { return u"e" + text::FromUtf8(std::to_string(i)) + u".srw"; };
  for (int i = 0; i < kEntries; ++i) ASSERT_TRUE(Write(path, nameOf(i).c_str(), Version('A', kSize)));
  std::vector<std::u16string> before = Names(path);
  std::mt19937 random(777);
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE(trial);
    int written[2];
    ASSERT_EQ(0, ::pipe(written));
    pid_t child = Spawn([&] {
      ::close(written[0]);
      HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
      if (!library || ShrLibraryBeginBatch(library) != 0) return 2;
      // Rewrites every entry, adds some and deletes one, round after round, and never ends the batch.
      for (int round = 0;; ++round) {
        for (int i = 0; i < kEntries; ++i)
          if (!Write(library, nameOf(i).c_str(), Version(round % 2 ? 'B' : 'C', kSize + round))) return 3;
        std::u16string added = u"added" + text::FromUtf8(std::to_string(round)) + u".srw";
        if (!Write(library, added.c_str(), "new entry")) return 3;
        if (round == 0 && ShrEntryDelete(library, nameOf(0).c_str()) != 0) return 4;
        char one = 1;
        if (round == 0 && ::write(written[1], &one, 1) != 1) return 5;
      }
    });
    ::close(written[1]);
    char one = 0;
    ASSERT_EQ(1, ::read(written[0], &one, 1)) << "the writer never wrote a round";
    ::close(written[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 100000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

    // The first to come back only reads, as in the crash of a single write.
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, library) << "the library still opens";
    for (int i = 0; i < kEntries; ++i) EXPECT_EQ(Version('A', kSize), Read(library, nameOf(i).c_str())) << i;
    ShrLibraryClose(library);
    EXPECT_EQ(before, Names(path)) << "no entry of the batch was kept";
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_TRUE(Write(path, u"after.srw", "written after the crashes"));
  EXPECT_EQ("written after the crashes", Read(path, u"after.srw"));
}

TEST_F(ProcessTest, AMoverKilledHalfwayLeavesEachEntryInExactlyOneLibrary) {
  constexpr int kEntries = 12;
  const std::u16string libraries[2] = {NewLibrary("left.qxl"), NewLibrary("right.qxl")};
  auto nameOf = [](int i) { return u"e" + text::FromUtf8(std::to_string(i)) + u".srw"; };
  // Big enough that a commit takes a while, each telling which entry it is.
  auto dataOf = [](int i) { return std::string(200000, static_cast<char>('a' + i)); };
  for (int i = 0; i < kEntries; ++i) ASSERT_TRUE(Write(libraries[0], nameOf(i).c_str(), dataOf(i)));
  auto journalled = [&] {
    return std::filesystem::exists(Host("left.qxl-journal")) || std::filesystem::exists(Host("right.qxl-journal"));
  };
  std::mt19937 random(4242);
  int killedMidTransaction = 0;
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE(trial);
    // Where each entry is now, as the parent last saw it.
    int side[kEntries];
    std::vector<std::u16string> onRight = Names(libraries[1]);
    for (int i = 0; i < kEntries; ++i) side[i] = std::count(onRight.begin(), onRight.end(), nameOf(i)) ? 1 : 0;
    int started[2];
    ASSERT_EQ(0, ::pipe(started));
    unsigned seed = random();
    pid_t child = Spawn([&] {
      ::close(started[0]);
      std::mt19937 pick(seed);
      for (int round = 0;; ++round) {
        int i = static_cast<int>(pick() % kEntries);
        std::u16string name = nameOf(i);
        if (ShrEntryMove(nullptr, name.c_str(), nullptr, libraries[side[i]].c_str(), libraries[1 - side[i]].c_str()))
          return 3;
        side[i] = 1 - side[i];
        char one = 1;
        if (round == 0 && ::write(started[1], &one, 1) != 1) return 5;
      }
    });
    ::close(started[1]);
    char one = 0;
    ASSERT_EQ(1, ::read(started[0], &one, 1)) << "the mover never moved";
    ::close(started[0]);
    int status = KillDuringWork(child, trial, random, journalled, std::chrono::milliseconds(3),
                                std::chrono::milliseconds(60));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the mover stopped by itself: " << WEXITSTATUS(status);
    if (journalled()) ++killedMidTransaction;

    std::vector<std::u16string> found[2] = {Names(libraries[0]), Names(libraries[1])};
    for (int i = 0; i < kEntries; ++i) {
      std::u16string name = nameOf(i);
      int copies = 0;
      for (int s = 0; s < 2; ++s) {
        if (std::find(found[s].begin(), found[s].end(), name) == found[s].end()) continue;
        ++copies;
        EXPECT_EQ(dataOf(i), Read(libraries[s], name.c_str())) << text::ToUtf8(name);
      }
      EXPECT_EQ(1, copies) << text::ToUtf8(name) << " is in " << copies << " libraries";
    }
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_GT(killedMidTransaction, 0) << "no kill landed inside a commit; the test proved nothing";
}

TEST_F(ProcessTest, ALibraryLockedByAnotherProcessFailsClearlyAfterAWait) {
  std::u16string path = NewLibrary("locked.qxl");
  ASSERT_TRUE(Write(path, u"a.srw", "before"));
  int toHolder[2], fromHolder[2];
  ASSERT_EQ(0, ::pipe(toHolder));
  ASSERT_EQ(0, ::pipe(fromHolder));
  std::string host = Host("locked.qxl");
  // Another process takes the library's locks on command, as a writer in the middle of a commit would:
  // first the write lock (others still read), then the exclusive lock (no one reads).
  pid_t holder = Spawn([&] {
    sqlite3* db = nullptr;
    if (sqlite3_open(host.c_str(), &db) != SQLITE_OK) return 2;
    for (const char* step : {"BEGIN IMMEDIATE", "ROLLBACK; BEGIN EXCLUSIVE", "ROLLBACK"}) {
      char command = 0;
      if (::read(toHolder[0], &command, 1) != 1) return 3;
      if (sqlite3_exec(db, step, nullptr, nullptr, nullptr) != SQLITE_OK) return 4;
      if (::write(fromHolder[1], &command, 1) != 1) return 5;
    }
    sqlite3_close(db);
    return 0;
  });
  auto command = [&] {
    char c = 1;
    ASSERT_EQ(1, ::write(toHolder[1], &c, 1));
    ASSERT_EQ(1, ::read(fromHolder[0], &c, 1));
  };
  auto timed = [](auto&& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::steady_clock::now() - start;
  };

  command();  // write lock held elsewhere
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library) << "reading goes on while another process writes";
  EXPECT_EQ("before", Read(library, u"a.srw"));
  ASSERT_EQ(0, ShrEntryOpen(library, u"a.srw", SHR_ENTRY_WRITE, nullptr));
  ShrEntryWrite(library, "after", 5);
  int closed = 0;
  auto waited = timed([&] { closed = ShrEntryClose(library); });
  EXPECT_EQ(-1, closed);
  EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  EXPECT_GE(waited, std::chrono::milliseconds(2500)) << "it waits before it gives up";
  EXPECT_LT(waited, std::chrono::seconds(6)) << "and the wait is bounded";
  // A batch takes the write lock at its start, so it is refused there, never halfway through.
  int began = 0;
  waited = timed([&] { began = ShrLibraryBeginBatch(library); });
  EXPECT_EQ(-1, began);
  EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  EXPECT_GE(waited, std::chrono::milliseconds(2500));
  EXPECT_EQ(-1, ShrLibraryEndBatch(library, TRUE)) << "no batch was begun";
  ShrLibraryClose(library);

  command();  // exclusive lock held elsewhere
  HLIBRARY blocked = nullptr;
  waited = timed([&] { blocked = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0); });
  EXPECT_EQ(nullptr, blocked);
  EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  EXPECT_LT(waited, std::chrono::seconds(6));
  EXPECT_EQ(1, ShrLibraryListable(nullptr, path.c_str())) << "a locked library is still a library";

  command();  // released
  EXPECT_EQ(0, ExitStatus(holder));
  for (int fd : {toHolder[0], toHolder[1], fromHolder[0], fromHolder[1]}) ::close(fd);
  EXPECT_EQ("before", Read(path, u"a.srw")) << "the failed write changed nothing";
  EXPECT_TRUE(Write(path, u"a.srw", "after"));
  EXPECT_EQ("after", Read(path, u"a.srw"));
}

// Several readers of one held library (a browser's item, its list, the session of its target) report it after
// one wait between them, not one wait each; once it opens again, the next hold is waited for again.
TEST_F(ProcessTest, ALibraryHeldByAnotherProcessIsWaitedForOnce) {
  std::u16string path = NewLibrary("held.qxl");
  ASSERT_TRUE(Write(path, u"a.srw", "before"));
  int toHolder[2], fromHolder[2];
  ASSERT_EQ(0, ::pipe(toHolder));
  ASSERT_EQ(0, ::pipe(fromHolder));
  std::string host = Host("held.qxl");
  pid_t holder = Spawn([&] {
    sqlite3* db = nullptr;
    if (sqlite3_open(host.c_str(), &db) != SQLITE_OK) return 2;
    for (const char* step : {"BEGIN EXCLUSIVE", "ROLLBACK", "BEGIN EXCLUSIVE", "ROLLBACK"}) {
      char command = 0;
      if (::read(toHolder[0], &command, 1) != 1) return 3;
      if (sqlite3_exec(db, step, nullptr, nullptr, nullptr) != SQLITE_OK) return 4;
      if (::write(fromHolder[1], &command, 1) != 1) return 5;
    }
    sqlite3_close(db);
    return 0;
  });
  auto command = [&] {
    char c = 1;
    ASSERT_EQ(1, ::write(toHolder[1], &c, 1));
    ASSERT_EQ(1, ::read(fromHolder[0], &c, 1));
  };
  auto openTimed = [&](int mode, std::chrono::steady_clock::duration* waited) {
    auto start = std::chrono::steady_clock::now();
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), mode, 0);
    *waited = std::chrono::steady_clock::now() - start;
    return library;
  };

  command();  // held
  std::chrono::steady_clock::duration waited{};
  EXPECT_EQ(nullptr, openTimed(SHR_LIBRARY_READ, &waited));
  EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  EXPECT_GE(waited, std::chrono::milliseconds(2500)) << "the first reader waits";
  const auto started = std::chrono::steady_clock::now();
  for (int mode : {SHR_LIBRARY_READ, SHR_LIBRARY_READWRITE, SHR_LIBRARY_READ}) {
    EXPECT_EQ(nullptr, openTimed(mode, &waited));
    EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  }
  EXPECT_EQ(1, ShrLibraryListable(nullptr, path.c_str()));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500))
      << "later readers of the held library do not wait for it again";

  command();  // released
  HLIBRARY library = openTimed(SHR_LIBRARY_READ, &waited);
  ASSERT_NE(nullptr, library) << "free again, it opens at once";
  ShrLibraryClose(library);

  command();  // held again: a new hold is waited for again
  EXPECT_EQ(nullptr, openTimed(SHR_LIBRARY_READ, &waited));
  EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  EXPECT_GE(waited, std::chrono::milliseconds(2500));

  command();  // released
  EXPECT_EQ(0, ExitStatus(holder));
  for (int fd : {toHolder[0], toHolder[1], fromHolder[0], fromHolder[1]}) ::close(fd);
  EXPECT_EQ("before", Read(path, u"a.srw"));
}

TEST_F(ProcessTest, TwoProcessesWritingOneLibraryDoNotCorruptIt) {
  std::u16string path = NewLibrary("shared.qxl");
  constexpr int kEntries = 40;
  // A writer kept waiting past the bounded wait fails with ERROR_BUSY, which is allowed (a loaded machine can
  // make it happen); it tries again. Any other failure fails the test.
  auto writeRetrying = [&](const char16_t* name, const std::string& data) {
    // Under the sanitizers with every core busy one writer can wait out many bounded waits in a row.
    const ULONGLONG deadline = GetTickCount64() + 180000;
    while (GetTickCount64() < deadline) {
      HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
      DWORD error = library ? 0 : GetLastError();
      if (library) {
        bool ok = Write(library, name, data);
        error = ok ? 0 : GetLastError();
        ShrLibraryClose(library);
        if (ok) return true;
      }
      if (error != ERROR_BUSY) {
        std::fprintf(stderr, "writing %s failed with error %lu\n", text::ToUtf8(name).c_str(),
                     static_cast<unsigned long>(error));
        return false;
      }
    }
    return false;
  };
  auto writer = [&](char tag) {
    return Spawn([&, tag] {
      for (int i = 0; i < kEntries; ++i) {
        std::u16string name = u"p" + std::u16string(1, tag) + u"_" + text::FromUtf8(std::to_string(i)) + u".srw";
        if (!writeRetrying(name.c_str(), std::string(3000 + i, tag))) return 10;
        if (!writeRetrying(u"shared.srw", std::string(5000, tag))) return 11;
      }
      return 0;
    });
  };
  pid_t first = writer('a');
  pid_t second = writer('b');
  EXPECT_EQ(0, ExitStatus(first));
  EXPECT_EQ(0, ExitStatus(second));
  EXPECT_EQ(size_t{2 * kEntries + 1}, Names(path).size());
  for (char tag : {'a', 'b'}) {
    for (int i = 0; i < kEntries; ++i) {
      std::u16string name = u"p" + std::u16string(1, tag) + u"_" + text::FromUtf8(std::to_string(i)) + u".srw";
      EXPECT_EQ(std::string(3000 + i, tag), Read(path, name.c_str()));
    }
  }
  std::string shared = Read(path, u"shared.srw");
  EXPECT_TRUE(shared == std::string(5000, 'a') || shared == std::string(5000, 'b'));
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(Host("shared.qxl").c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(check));
  EXPECT_STREQ("ok", reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
  sqlite3_finalize(check);
  sqlite3_close(db);
}
