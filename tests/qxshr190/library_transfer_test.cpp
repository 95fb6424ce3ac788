// Copying and moving entries between libraries and inside one.
#include <chrono>
#include <thread>

#include "library_fixture.h"

using shrtest::LibraryFixture;

namespace {

// SetUp builds a fresh pair of libraries before each test, and the tests reach them through the
// paths in m_source and m_target.
class TransferTest : public LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    MakeLibraries("");
  }
  // A source library with two entries and a target that holds one of them already.
  void MakeLibraries(const std::string& tag) {
    // The tag becomes part of the file name, so a second call within one test makes new files. The
    // empty tag gives source.qxl and target.qxl, names that some tests spell out themselves.
    m_source = NewLibrary("source" + tag + ".qxl");
    m_target = NewLibrary("target" + tag + ".qxl");
    ASSERT_TRUE(Write(m_source, u"w_main.srw", "main source", u"Main window"));
    ASSERT_TRUE(Write(m_source, u"w_other.srw", "other source"));
    // The upper-case spelling differs from the source's on purpose: later name checks can tell
    // whether replacing an entry keeps the target's spelling.
    ASSERT_TRUE(Write(m_target, u"W_MAIN.SRW", "old target copy", u"old"));
  }
  // Closes the handle before returning, so no open library gets in the way of the next transfer.
  // EXPECT is used because ASSERT needs a function that returns void.
  ShrEntryInfo Info(const std::u16string& path, const char16_t* name) {
    ShrEntryInfo info{};
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    EXPECT_EQ(0, ShrEntryGetInfo(library, name, &info));
    ShrLibraryClose(library);
    return info;
  }
  std::u16string m_source, m_target;
};

}  // namespace

TEST_F(TransferTest, BetweenLibraries) {
  struct Case {
    const char* name;
    bool move;
    const char16_t* targetName;
    const char* sourceAfter;
    // The expected order ignores case: w_copy.srw comes before W_MAIN.SRW, although a plain
    // comparison of code units would put the capital W first.
    std::vector<std::u16string> targetNames;
  };
  const Case cases[] = {
      {"copy replaces", false, nullptr, "main source", {u"W_MAIN.SRW"}},
      {"move replaces", true, nullptr, "<missing>", {u"W_MAIN.SRW"}},
      {"copy renames", false, u"w_copy.srw", "main source", {u"w_copy.srw", u"W_MAIN.SRW"}},
      {"move renames", true, u"w_moved.srw", "<missing>", {u"W_MAIN.SRW", u"w_moved.srw"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeLibraries(c.name);  // fresh libraries per case
    // A null target name keeps the source's name, and w_main.srw then has to find the entry listed
    // as W_MAIN.SRW.
    const char16_t* landed = c.targetName ? c.targetName : u"w_main.srw";
    auto transfer = c.move ? ShrEntryMove : ShrEntryCopy;
    ASSERT_EQ(0, transfer(nullptr, u"w_main.srw", c.targetName, m_source.c_str(), m_target.c_str()));
    EXPECT_EQ("main source", Read(m_target, landed));
    // The comment must travel with the source text; where an entry is replaced, "old" has to give
    // way to "Main window".
    EXPECT_EQ(std::u16string(u"Main window"), Info(m_target, landed).comment);
    EXPECT_EQ(c.sourceAfter, Read(m_source, u"w_main.srw"));
    EXPECT_EQ("other source", Read(m_source, u"w_other.srw"));
    EXPECT_EQ(c.targetNames, Names(m_target));
  }
}

TEST_F(TransferTest, TheModificationTimeGoesAlong) {
  LONG written = Info(m_source, u"w_main.srw").modifiedTime;
  LONG otherWritten = Info(m_source, u"w_other.srw").modifiedTime;
  // The wait exceeds one second, so a copy stamped with the current time would show even if times
  // were counted in whole seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"w_main.srw", nullptr, m_source.c_str(), m_target.c_str()));
  // The copy above replaces an existing entry while this move adds a new one, so both paths have
  // to carry the time over.
  ASSERT_EQ(0, ShrEntryMove(nullptr, u"w_other.srw", nullptr, m_source.c_str(), m_target.c_str()));
  EXPECT_EQ(written, Info(m_target, u"w_main.srw").modifiedTime);
  EXPECT_EQ(otherWritten, Info(m_target, u"w_other.srw").modifiedTime);
  ASSERT_TRUE(Write(m_target, u"w_main.srw", "edited"));
  EXPECT_GT(Info(m_target, u"w_main.srw").modifiedTime, written) << "a write takes the time of its commit";
}

TEST_F(TransferTest, InsideOneLibrary) {
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"w_main.srw", u"w_twin.srw", m_source.c_str(), m_source.c_str()));
  EXPECT_EQ("main source", Read(m_source, u"w_twin.srw"));
  // With one library on both sides a move is a rename: w_twin.srw disappears and w_main.srw stays.
  ASSERT_EQ(0, ShrEntryMove(nullptr, u"w_twin.srw", u"w_renamed.srw", m_source.c_str(), m_source.c_str()));
  EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"w_other.srw", u"w_renamed.srw"}), Names(m_source));
}

TEST_F(TransferTest, MovingAnEntryOntoItselfKeepsIt) {
  // The same library by another spelling of its path, and the same entry by another spelling of its name.
  std::u16string sameLibrary = u"T:\\SOURCE.QXL";
  // A move done as a copy followed by a delete would remove the only entry here, so source and
  // target must be recognised as the same despite their spelling.
  ASSERT_EQ(0, ShrEntryMove(nullptr, u"w_main.srw", u"W_Main.SRW", m_source.c_str(), sameLibrary.c_str()));
  EXPECT_EQ("main source", Read(m_source, u"w_main.srw"));
  ASSERT_EQ(0, ShrEntryMove(nullptr, u"w_main.srw", nullptr, m_source.c_str(), m_source.c_str()));
  EXPECT_EQ("main source", Read(m_source, u"w_main.srw"));
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"w_main.srw", nullptr, m_source.c_str(), m_source.c_str()));
  // The list still shows w_main.srw in lower case, so the move to W_Main.SRW did not change the
  // stored spelling.
  EXPECT_EQ((std::vector<std::u16string>{u"w_main.srw", u"w_other.srw"}), Names(m_source));
}

TEST_F(TransferTest, FailuresLeaveBothLibrariesAlone) {
  WriteBytes("program.exe", "MZ not a library");
  // Both snapshots are taken before the loop and compared after it, so a change made by any of the
  // ten failing calls would show.
  std::string sourceBytes = ReadBytes("source.qxl");
  std::string targetBytes = ReadBytes("target.qxl");
  struct Case {
    const char* name;
    const char16_t* entry;
    std::u16string from, to;
    DWORD error;
  };
  const Case cases[] = {
      {"missing entry", u"w_none.srw", m_source, m_target, ERROR_FILE_NOT_FOUND},
      {"target not a library", u"w_main.srw", m_source, Win("program.exe"), ERROR_BAD_FORMAT},
      {"missing target", u"w_main.srw", m_source, Win("nowhere.qxl"), ERROR_FILE_NOT_FOUND},
      {"missing source", u"w_main.srw", Win("nowhere.qxl"), m_target, ERROR_FILE_NOT_FOUND},
      {"bad name", u"", m_source, m_target, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto transfer : {ShrEntryCopy, ShrEntryMove}) {
      EXPECT_EQ(-1, transfer(nullptr, c.entry, nullptr, c.from.c_str(), c.to.c_str()));
      // The error code is read right after the transfer, before another API call can overwrite it.
      EXPECT_EQ(c.error, GetLastError());
    }
  }
  EXPECT_EQ(sourceBytes, ReadBytes("source.qxl"));
  EXPECT_EQ(targetBytes, ReadBytes("target.qxl"));
  EXPECT_EQ("MZ not a library", ReadBytes("program.exe"));
}

TEST_F(TransferTest, SourceControlVersionStaysWithItsLibrary) {
  ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, m_source.c_str(), u"w_main.srw", u"3.1"));
  ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, m_target.c_str(), u"w_main.srw", u"9.9"));
  // This replaces an entry that has its own version, so the target must keep 9.9 and not take 3.1.
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"w_main.srw", nullptr, m_source.c_str(), m_target.c_str()));
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"w_main.srw", u"w_new.srw", m_source.c_str(), m_target.c_str()));
  WCHAR version[MAX_PATH];
  ShrEntryGetSccVersion(nullptr, m_target.c_str(), u"w_main.srw", version);
  EXPECT_EQ(std::u16string(u"9.9"), version);
  // The buffer still holds 9.9 from the call before, so an empty result also proves that this call
  // wrote to it.
  ShrEntryGetSccVersion(nullptr, m_target.c_str(), u"w_new.srw", version);
  EXPECT_EQ(std::u16string(), version);
}
