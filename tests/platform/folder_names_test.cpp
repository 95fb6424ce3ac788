// Names that differ only in case, resolved again after the folder changed between two lookups: through the
// layer, with plain host calls behind its back, or by removing and making the folder again. Each scenario
// looks its names up once before the change, so a stale index of the folder would answer the second time.
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// Expected answers are exact in case. When nothing matches, the host path keeps the spelling asked
// for, as in "last/FOO.TXT" once the last variant is deleted.
struct Lookup {
  std::u16string windows;  // below the drive
  std::string host;        // what it names below the drive folder
};

// Run works through the fields in order: make the files, check before, apply change, check after.
struct Scenario {
  const char* what;
  std::vector<std::string> files;  // made first, below the drive folder
  std::vector<Lookup> before;
  std::function<void(const fs::path& root)> change;
  std::vector<Lookup> after;
};

// Uses plain host calls, so the layer is not told of the new file. It returns void because
// ASSERT_GE can only be used in such a function.
void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
}

class FolderNames : public testkit::DriveSandbox {
 protected:
  // EXPECT rather than ASSERT, so a failed lookup still returns a string and the remaining lookups
  // are checked as well.
  std::string Resolved(const std::u16string& below) {
    std::string host;
    EXPECT_TRUE(platform::ToHostPath(Path(below), host));
    return host;
  }

  // The comparison is between whole strings, so a wrong case in a folder part fails just like one
  // in the last name.
  void ExpectLookups(const std::vector<Lookup>& lookups) {
    for (const auto& lookup : lookups) {
      SCOPED_TRACE(text::ToUtf8(lookup.windows));
      EXPECT_EQ((HostPath() / lookup.host).string(), Resolved(lookup.windows));
    }
  }

  void Run(const Scenario& scenario) {
    SCOPED_TRACE(scenario.what);
    for (const auto& file : scenario.files) Touch(HostPath() / file);
    {
      // The block ends this trace label before the change, so later failures are not reported as
      // "before the change".
      SCOPED_TRACE("before the change");
      ExpectLookups(scenario.before);
    }
    // A failed ASSERT inside a change only leaves that lambda. The lookups below still run and
    // then report against an unchanged folder.
    scenario.change(HostPath());
    SCOPED_TRACE("after the change");
    ExpectLookups(scenario.after);
  }
};

TEST_F(FolderNames, ChangesMadeBehindTheLayersBackShowInTheNextLookup) {
  // The scenarios share one drive, so each needs folder names of its own that differ by more than
  // case. Where several variants fit and none is exact, the smallest in byte order is expected:
  // "Foo.txt" before "foo.txt", because F is 0x46 and f is 0x66.
  const Scenario scenarios[] = {
      {"a variant made",
       {"made/other.txt"},
       {{u"made\\FOO.TXT", "made/FOO.TXT"}},
       [](const fs::path& root) { Touch(root / "made/Foo.txt"); },
       {{u"made\\FOO.TXT", "made/Foo.txt"}, {u"MADE\\foo.txt", "made/Foo.txt"}}},
      {"the smallest variant deleted, then the other",
       {"gone/foo.txt", "gone/Foo.txt"},
       {{u"gone\\FOO.TXT", "gone/Foo.txt"}},
       [](const fs::path& root) { ASSERT_EQ(0, ::unlink((root / "gone/Foo.txt").c_str())); },
       {{u"gone\\FOO.TXT", "gone/foo.txt"}}},
      {"the last variant deleted",
       {"last/Foo.txt"},
       {{u"last\\FOO.TXT", "last/Foo.txt"}},
       [](const fs::path& root) { ASSERT_EQ(0, ::unlink((root / "last/Foo.txt").c_str())); },
       {{u"last\\FOO.TXT", "last/FOO.TXT"}}},
      {"a variant renamed",
       {"moved/Old.txt"},
       {{u"moved\\OLD.TXT", "moved/Old.txt"}, {u"moved\\NEW.TXT", "moved/NEW.TXT"}},
       [](const fs::path& root) {
         // One rename must be noticed twice: the old name no longer matches, and the new name,
         // looked up before without a match, now does.
         ASSERT_EQ(0, ::rename((root / "moved/Old.txt").c_str(), (root / "moved/New.txt").c_str()));
       },
       {{u"moved\\OLD.TXT", "moved/OLD.TXT"}, {u"moved\\new.txt", "moved/New.txt"}}},
      {"a variant moved in from another folder",
       {"from/Inbound.txt", "into/x"},
       {{u"into\\INBOUND.TXT", "into/INBOUND.TXT"}, {u"from\\INBOUND.TXT", "from/Inbound.txt"}},
       [](const fs::path& root) {
         // This changes two folders at once, and both were looked up before, so refreshing only
         // the destination would leave "Inbound.txt" showing in "from".
         ASSERT_EQ(0, ::rename((root / "from/Inbound.txt").c_str(), (root / "into/Inbound.txt").c_str()));
       },
       {{u"into\\INBOUND.TXT", "into/Inbound.txt"}, {u"from\\INBOUND.TXT", "from/INBOUND.TXT"}}},
      {"only the folder's time changed",
       {"timed/Name.txt"},
       {{u"timed\\NAME.TXT", "timed/Name.txt"}},
       [](const fs::path& root) {
         // The first element is the access time, left alone by UTIME_OMIT. The second sets the
         // modification time to a moment in 2001, so the folder's time moves backwards while its
         // names stay the same.
         const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
         ASSERT_EQ(0, ::utimensat(AT_FDCWD, (root / "timed").c_str(), times, 0));
       },
       {{u"timed\\NAME.TXT", "timed/Name.txt"}, {u"timed\\OTHER", "timed/OTHER"}}},
      {"the folder removed and made again, in another case",
       {"Sub/File.txt"},
       {{u"SUB\\FILE.TXT", "Sub/File.txt"}},
       [](const fs::path& root) {
         // The folder's own spelling changes along with its contents, so the answers for the drive
         // folder and for the subfolder must both be renewed.
         fs::remove_all(root / "Sub");
         Touch(root / "sUB/other.TXT");
       },
       {{u"Sub\\FILE.TXT", "sUB/FILE.TXT"}, {u"sub\\OTHER.txt", "sUB/other.TXT"}}},
      {"the folder removed and made again under its own name",
       {"Same/File.txt"},
       {{u"same\\FILE.TXT", "Same/File.txt"}},
       [](const fs::path& root) {
         // The path is identical afterwards but names a new folder, so remembering contents by
         // path alone would still answer "File.txt".
         fs::remove_all(root / "Same");
         Touch(root / "Same/file.TXT");
       },
       {{u"same\\FILE.TXT", "Same/file.TXT"}}},
  };
  for (const auto& scenario : scenarios) Run(scenario);
}

TEST_F(FolderNames, ChangesMadeThroughTheLayerShowInTheNextLookup) {
  // Existing names are given in a different case than on disk, so the calls have to resolve them,
  // while new names must land on disk exactly as written: "After.Txt", "New.Txt", "NewDir".
  const Scenario scenarios[] = {
      {"renamed by MoveFileW",
       {"ren/Before.txt"},
       {{u"ren\\BEFORE.TXT", "ren/Before.txt"}, {u"ren\\AFTER.TXT", "ren/AFTER.TXT"}},
       [this](const fs::path&) { ASSERT_TRUE(MoveFileW(Path(u"REN\\before.TXT").c_str(), Path(u"ren\\After.Txt").c_str())); },
       {{u"ren\\BEFORE.TXT", "ren/BEFORE.TXT"}, {u"ren\\after.txt", "ren/After.Txt"}}},
      {"made by CreateFileW and deleted by DeleteFileW",
       {"mk/Keep.txt"},
       {{u"mk\\NEW.TXT", "mk/NEW.TXT"}, {u"mk\\KEEP.TXT", "mk/Keep.txt"}},
       [this](const fs::path&) {
         HANDLE file = CreateFileW(Path(u"mk\\New.Txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
         ASSERT_NE(INVALID_HANDLE_VALUE, file);
         CloseHandle(file);
         ASSERT_TRUE(DeleteFileW(Path(u"MK\\KEEP.TXT").c_str()));
       },
       {{u"mk\\NEW.TXT", "mk/New.Txt"}, {u"mk\\KEEP.TXT", "mk/KEEP.TXT"}}},
      {"a folder made by CreateDirectoryW, removed by RemoveDirectoryW",
       {"dirs/Old/x"},
       {{u"dirs\\NEWDIR\\f", "dirs/NEWDIR/f"}},
       [this](const fs::path& root) {
         // The lookup before this had "NEWDIR" as a missing folder in the middle of a path and
         // kept it as asked. Now that part must resolve to "NewDir", although "f" still does not
         // exist.
         ASSERT_TRUE(CreateDirectoryW(Path(u"DIRS\\NewDir").c_str(), nullptr));
         // RemoveDirectoryW takes only an empty folder, so the file inside goes first.
         ASSERT_EQ(0, ::unlink((root / "dirs/Old/x").c_str()));
         ASSERT_TRUE(RemoveDirectoryW(Path(u"dirs\\OLD").c_str()));
       },
       {{u"dirs\\NEWDIR\\f", "dirs/NewDir/f"}, {u"dirs\\old", "dirs/old"}}},
  };
  for (const auto& scenario : scenarios) Run(scenario);
}

TEST_F(FolderNames, TheExactNameWinsOverAnIndexedVariant) {
  // "README" is the smaller variant and answers for "ReadMe", yet "readme" still gets its own
  // file. Once "README" is gone, the remaining file answers for the three spellings.
  const Scenario scenario{
      "two variants, then the smaller deleted",
      {"both/readme", "both/README"},
      {{u"both\\ReadMe", "both/README"}, {u"both\\readme", "both/readme"}, {u"both\\README", "both/README"}},
      [](const fs::path& root) { ASSERT_EQ(0, ::unlink((root / "both/README").c_str())); },
      {{u"both\\ReadMe", "both/readme"}, {u"both\\README", "both/readme"}, {u"both\\readme", "both/readme"}}};
  Run(scenario);
}

// More folders than are ever indexed at once, each looked up, changed and looked up again.
TEST_F(FolderNames, ManyFoldersStayRightWhileTheOldestAreDropped) {
  constexpr int kFolders = 90;
  auto folder = [](int i) { return "many" + std::to_string(i); };
  // Round 0 looks up "Name.txt" and renames it to "NAME.txt"; round 1 expects that and renames it
  // back.
  for (int round = 0; round < 2; ++round) {
    // Lookups run over the 90 folders before any rename, so by the time the first folder is
    // changed many others have been used since.
    for (int i = 0; i < kFolders; ++i) {
      if (round == 0) Touch(HostPath() / folder(i) / "Name.txt");
      SCOPED_TRACE(folder(i));
      std::string expected = round == 0 ? "Name.txt" : "NAME.txt";
      EXPECT_EQ((HostPath() / folder(i) / expected).string(), Resolved(text::FromUtf8(folder(i)) + u"\\NAME.TXT"));
      // "OTHER" is never made, so it must come back as asked in both rounds.
      EXPECT_EQ((HostPath() / folder(i) / "OTHER").string(), Resolved(text::FromUtf8(folder(i)) + u"\\OTHER"));
    }
    for (int i = 0; i < kFolders; ++i) {
      fs::path from = HostPath() / folder(i) / (round == 0 ? "Name.txt" : "NAME.txt");
      fs::path to = HostPath() / folder(i) / (round == 0 ? "NAME.txt" : "Name.txt");
      ASSERT_EQ(0, ::rename(from.c_str(), to.c_str()));
    }
  }
}

// The way an export fills a folder: each new name is looked up, then made, with a variant made outside too.
TEST_F(FolderNames, ANameMadeAfterManyNewOnesIsFound) {
  fs::create_directories(HostPath() / "fill");
  for (int i = 0; i < 300; ++i) {
    std::u16string name = u"fill\\F" + text::FromUtf8(std::to_string(i)) + u".TXT";
    // Nothing of this name exists yet, so the upper-case spelling comes back unchanged. The file
    // is then made in lower case, which makes this answer outdated at once.
    ASSERT_EQ((HostPath() / "fill" / ("F" + std::to_string(i) + ".TXT")).string(), Resolved(name));
    HANDLE file = CreateFileW(Path(text::ToLower(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    // True for 50, 150 and 250: files that appear by host calls in the midst of those made through
    // the layer.
    if (i % 100 == 50) Touch(HostPath() / "fill" / ("Outside" + std::to_string(i)));
  }
  // Steps of 37 sample nine names from 0 to 296, asked for in a spelling used neither for the
  // first lookup nor for the creation.
  for (int i = 0; i < 300; i += 37)
    EXPECT_EQ((HostPath() / "fill" / ("f" + std::to_string(i) + ".txt")).string(),
              Resolved(u"fill\\F" + text::FromUtf8(std::to_string(i)) + u".Txt"));
  EXPECT_EQ((HostPath() / "fill/Outside150").string(), Resolved(u"FILL\\OUTSIDE150"));
}

// Several threads make names in one folder and look up their own and the others' in another case.
TEST(ThreadsResolvingNames, SeeEveryNameMadeBeforeTheLookup) {
  // This test has no sandbox fixture, so it maps drive R to its own folder and unmaps it at the
  // end.
  testkit::TempFolder folder;
  platform::MapDrive(u'R', folder.Path().string());
  constexpr int kThreads = 4, kNames = 60;
  // made[t] is the number of files thread t has finished. It is raised only after the create call
  // and the close, so a reader that sees n may expect files 0 to n-1 to exist.
  std::atomic<int> made[kThreads] = {};
  std::atomic<int> wrong{0};
  auto work = [&](int self) {
    for (int i = 0; i < kNames; ++i) {
      std::string name = "t" + std::to_string(self) + "_" + std::to_string(i) + ".txt";
      HANDLE file = CreateFileW((u"R:\\" + text::FromUtf8(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                                nullptr);
      if (file == INVALID_HANDLE_VALUE) ++wrong;
      CloseHandle(file);
      made[self] = i + 1;
      // Each thread checks the newest file of its neighbour, and the last one wraps round: thread
      // 3 looks at thread 0.
      int other = (self + 1) % kThreads;
      // This is -1 while the neighbour has made nothing, and the condition below then skips the
      // lookup.
      int seen = made[other] - 1;
      std::string upper = "T" + std::to_string(other) + "_" + std::to_string(seen) + ".TXT";
      std::string expected = "t" + std::to_string(other) + "_" + std::to_string(seen) + ".txt";
      std::string host;
      if (seen >= 0 && (!platform::ToHostPath(u"R:\\" + text::FromUtf8(upper), host) ||
                        host != (folder.Path() / expected).string()))
        ++wrong;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  // The threads use the drive and the local counters, so they must have ended before the drive is
  // unmapped and wrong is read.
  for (auto& thread : threads) thread.join();
  platform::UnmapDrive(u'R');
  EXPECT_EQ(0, wrong.load());
}

}  // namespace
