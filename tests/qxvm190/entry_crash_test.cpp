// Deletes, moves, imports and rebuilds of objects in a child process killed halfway: the libraries open
// afterwards and each object is whole where it is, as it was or as the operation made it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "entry_test_support.h"

namespace entrytest {

namespace {

constexpr int kCrashObjects = 8;
// Big enough that a commit takes a while, each byte telling whose it is.
constexpr size_t kCrashBinarySize = 400000;

class EntryCrashTest : public EntryLibraries {
 protected:
  static std::u16string ObjectName(int i) { return u"w_obj" + text::FromUtf8(std::to_string(i)); }
  static std::u16string SourceOf(int i) {
    return u"global type " + ObjectName(i) + u" from window\r\nstring title = \"Object " +
           text::FromUtf8(std::to_string(i)) + u"\"\r\nend type\r\n";
  }
  static std::string BinaryOf(int i) { return std::string(kCrashBinarySize, static_cast<char>('a' + i)); }

  void FillLibrary(const std::u16string& library) {
    for (int i = 0; i < kCrashObjects; ++i) {
      PutSource(library, ObjectName(i) + u".srw", SourceOf(i));
      Put(library, ObjectName(i) + u".bin", BinaryOf(i));
    }
  }
  // How much of object i the library holds: 0 nothing, 1 all of it (the source and the binary as written, a
  // compiled entry made from that source); a part of it fails the test.
  int Holds(const std::u16string& library, int i) {
    std::u16string object = ObjectName(i);
    std::string source = Get(library, object + u".srw"), binary = Get(library, object + u".bin");
    std::string compiled = Get(library, object + u".win");
    int present = (source != "<missing>") + (binary != "<missing>") + (compiled != "<missing>");
    EXPECT_TRUE(present == 0 || present == 3) << text::ToUtf8(object) << " is in part: " << present << " of 3";
    if (present != 3) return 0;
    EXPECT_EQ(Bytes(SourceOf(i)), source) << text::ToUtf8(object);
    EXPECT_EQ(BinaryOf(i), binary) << text::ToUtf8(object);
    qxvm::CompiledEntry entry;
    EXPECT_TRUE(qxvm::DecodeCompiledEntry(compiled.data(), compiled.size(), &entry)) << text::ToUtf8(object);
    HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    ShrEntryHeader header{};
    EXPECT_EQ(0, ShrEntryReadInfo(file, (object + u".srw").c_str(), &header));
    ShrLibraryClose(file);
    EXPECT_EQ(header.modifiedTime, entry.sourceTime) << text::ToUtf8(object) << " compiled from another source";
    return 1;
  }

  // Runs body in a child process; its result becomes the exit status.
  static pid_t Spawn(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
  }
  // Kills the child: every other trial once a commit has begun (a journal shows) and a little after, so that
  // some kills surely land inside one; the others at any moment.
  static int KillDuringWork(pid_t child, int trial, std::mt19937& random, const std::function<bool()>& journalled) {
    if (trial % 2 == 0) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!journalled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }
  bool Journalled(std::initializer_list<const char*> files) const {
    for (const char* file : files)
      if (std::filesystem::exists(HostPath() / (std::string(file) + "-journal"))) return true;
    return false;
  }
};

}  // namespace

TEST_F(EntryCrashTest, ADeleteKilledHalfwayLeavesEachObjectWholeOrGone) {
  std::mt19937 random(2024);
  int killedMidTransaction = 0;
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE(trial);
    std::u16string library = Path(u"delete" + text::FromUtf8(std::to_string(trial)) + u".qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, library.c_str(), u"test"));
    FillLibrary(library);
    // The deleter reports each object it was told is gone.
    int deleted[2];
    ASSERT_EQ(0, ::pipe(deleted));
    pid_t child = Spawn([&] {
      ::close(deleted[0]);
      void* session = Session({library});
      for (char i = 0; i < kCrashObjects; ++i) {
        if (VmDeleteObject(session, library.c_str(), ObjectName(i).c_str(), VM_KIND_WINDOW) != 1) return 3;
        if (::write(deleted[1], &i, 1) != 1) return 5;
      }
      return 0;
    });
    ::close(deleted[1]);
    std::string file = "delete" + std::to_string(trial) + ".qxl";
    int status = KillDuringWork(child, trial, random, [&] { return Journalled({file.c_str()}); });
    if (Journalled({file.c_str()})) ++killedMidTransaction;
    int reported = 0;
    for (char i; ::read(deleted[0], &i, 1) == 1;) reported = i + 1;
    ::close(deleted[0]);
    if (!WIFSIGNALED(status)) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the deleter failed: " << WEXITSTATUS(status);
      reported = kCrashObjects;
    }

    // The first to come back only reads; each object is gone up to the one in hand, whole after it.
    HLIBRARY file0 = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, file0) << "the library still opens";
    ShrLibraryClose(file0);
    for (int i = 0; i < kCrashObjects; ++i) {
      int held = Holds(library, i);
      if (i < reported) {
        EXPECT_EQ(0, held) << i << " was reported deleted";
      } else if (i > reported) {
        EXPECT_EQ(1, held) << i << " was not yet in hand";
      }
    }
    ASSERT_FALSE(HasFailure());
    Put(library, u"after.bin", "written after the crash");
    EXPECT_EQ("written after the crash", Get(library, u"after.bin")) << "the library takes changes again";
  }
  EXPECT_GT(killedMidTransaction, 0) << "no kill landed inside a commit; the test proved nothing";
}

TEST_F(EntryCrashTest, AMoveKilledHalfwayLeavesEachObjectWholeWhereItIs) {
  const std::u16string libraries[2] = {NewLibrary(u"left.qxl"), NewLibrary(u"right.qxl")};
  FillLibrary(libraries[0]);
  std::mt19937 random(4711);
  int killedMidTransaction = 0, leftInBoth = 0;
  for (int trial = 0; trial < 16; ++trial) {
    SCOPED_TRACE(trial);
    // Where each object is now, as the parent last saw it.
    int side[kCrashObjects];
    for (int i = 0; i < kCrashObjects; ++i) side[i] = Holds(libraries[1], i) && !Holds(libraries[0], i) ? 1 : 0;
    int started[2];
    ASSERT_EQ(0, ::pipe(started));
    unsigned seed = random();
    pid_t child = Spawn([&] {
      ::close(started[0]);
      void* session = Session({libraries[0], libraries[1]});
      std::mt19937 pick(seed);
      for (int round = 0;; ++round) {
        int i = static_cast<int>(pick() % kCrashObjects);
        std::u16string entry = ObjectName(i) + u".win";
        if (VmMoveEntry(session, entry.c_str(), libraries[side[i]].c_str(), libraries[1 - side[i]].c_str()) != 1)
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
    int status = KillDuringWork(child, trial, random, [&] { return Journalled({"left.qxl", "right.qxl"}); });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the mover stopped by itself: " << WEXITSTATUS(status);
    if (Journalled({"left.qxl", "right.qxl"})) ++killedMidTransaction;

    // Whole in one library, or (killed between the destination's commit and the origin's) whole in both, which
    // only the object in hand can be.
    int inBoth = -1;
    for (int i = 0; i < kCrashObjects; ++i) {
      int copies = Holds(libraries[0], i) + Holds(libraries[1], i);
      EXPECT_GE(copies, 1) << text::ToUtf8(ObjectName(i)) << " is lost";
      if (copies == 2) {
        EXPECT_EQ(-1, inBoth) << "more than the object in hand is in both libraries";
        inBoth = i;
      }
    }
    ASSERT_FALSE(HasFailure());
    if (inBoth >= 0) {
      // A later move of it completes.
      ++leftInBoth;
      void* session = Session({libraries[0], libraries[1]});
      std::u16string entry = ObjectName(inBoth) + u".win";
      EXPECT_EQ(1, VmMoveEntry(session, entry.c_str(), libraries[0].c_str(), libraries[1].c_str()));
      EXPECT_EQ(0, Holds(libraries[0], inBoth));
      EXPECT_EQ(1, Holds(libraries[1], inBoth));
    }
  }
  EXPECT_GT(killedMidTransaction, 0) << "no kill landed inside a commit; the test proved nothing";
  std::printf("[ moves ] %d of 16 kills left the object in hand in both libraries\n", leftInBoth);
}

// Imports (a new version of a source written, then compiled) and full rebuilds, killed at any moment: each
// source is one whole version, each compiled entry decodes, and an incremental rebuild then brings every
// compiled entry up to its source.
TEST_F(EntryCrashTest, AnImportOrRebuildKilledHalfwayLeavesEachCompiledEntryWhole) {
  constexpr int kObjects = 60;
  auto name = [](int i) { return u"w_many" + text::FromUtf8(std::to_string(i)); };
  // Enough declarations that a compiled entry takes a few pages.
  auto source = [&](int i, int version) {
    std::u16string text = u"global type " + name(i) + u" from window\r\nstring title = \"Version " +
                          text::FromUtf8(std::to_string(version)) + u"\"\r\n";
    for (int v = 0; v < 40; ++v) text += u"long il_value" + text::FromUtf8(std::to_string(v)) + u"\r\n";
    return text + u"end type\r\n";
  };
  const std::u16string library = NewLibrary(u"compile.qxl");
  for (int i = 0; i < kObjects; ++i) Put(library, name(i) + u".srw", Bytes(source(i, 0)));
  ASSERT_EQ(0, VmRebuildObjects(Session({library}), VM_REBUILD_FULL));

  std::mt19937 random(1212);
  int killedMidTransaction = 0;
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    int started[2];
    ASSERT_EQ(0, ::pipe(started));
    pid_t child = Spawn([&] {
      ::close(started[0]);
      void* session = Session({library});
      for (int version = 1;; ++version) {
        for (int i = 0; i < kObjects; ++i) {
          HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
          std::u16string entry = name(i) + u".srw";
          if (!file || !PutBytes(file, entry, Bytes(source(i, version)))) return 3;
          ShrLibraryClose(file);
          if (VmImportEntry(session, library.c_str(), entry.c_str(), 1) != 1) return 4;
          char one = 1;
          if (version == 1 && i == 0 && ::write(started[1], &one, 1) != 1) return 5;
        }
        if (VmRebuildObjects(session, VM_REBUILD_FULL) != 0) return 6;
      }
    });
    ::close(started[1]);
    char one = 0;
    ASSERT_EQ(1, ::read(started[0], &one, 1)) << "the importer never imported";
    ::close(started[0]);
    int status = KillDuringWork(child, trial, random, [&] { return Journalled({"compile.qxl"}); });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the importer stopped by itself: " << WEXITSTATUS(status);
    if (Journalled({"compile.qxl"})) ++killedMidTransaction;

    HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, file) << "the library still opens";
    ShrLibraryClose(file);
    for (int i = 0; i < kObjects; ++i) {
      std::u16string text = SourceText(library, name(i) + u".srw");
      size_t at = text.find(u"Version ");
      ASSERT_NE(std::u16string::npos, at) << text::ToUtf8(name(i)) << " lost its source";
      int version = std::stoi(text::ToUtf8(text.substr(at + 8, 6)));
      EXPECT_EQ(text::ToUtf8(source(i, version)), text::ToUtf8(text)) << "a source in part";
      Compiled(library, name(i) + u".win");
    }
    ASSERT_FALSE(HasFailure());
    // What the kill left behind its source is compiled again, and only that.
    EXPECT_EQ(0, VmRebuildObjects(Session({library}), VM_REBUILD_INCREMENTAL));
    HLIBRARY after = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, after);
    for (int i = 0; i < kObjects; ++i) {
      ShrEntryHeader header{};
      ASSERT_EQ(0, ShrEntryReadInfo(after, (name(i) + u".srw").c_str(), &header));
      qxvm::CompiledEntry compiled = Compiled(library, name(i) + u".win");
      EXPECT_EQ(header.modifiedTime, compiled.sourceTime) << text::ToUtf8(name(i));
      std::u16string text = SourceText(library, name(i) + u".srw");
      size_t at = text.find(u"\"Version ");
      ASSERT_FALSE(compiled.model.types.empty() || compiled.model.types[0].properties.empty());
      EXPECT_EQ(text::ToUtf8(text.substr(at, text.find(u'\r', at) - at)),
                text::ToUtf8(compiled.model.types[0].properties[0].value))
          << text::ToUtf8(name(i)) << " compiled from another version of its source";
    }
    ShrLibraryClose(after);
  }
  EXPECT_GT(killedMidTransaction, 0) << "no kill landed inside a commit; the test proved nothing";
}

}  // namespace entrytest
