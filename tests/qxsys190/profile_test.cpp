// profile_test.cpp - profile values by section and key, across processes, and corrupt files set aside.
#include <qxsys190.h>
#include <qxsys190/profile_values.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "testkit/testkit.h"

namespace {

std::u16string ReadString(LPCWSTR section, LPCWSTR key, LPCWSTR fallback = u"<none>") {
  WCHAR buffer[256] = {};
  SysReadProfileString(nullptr, section, key, fallback, buffer, 256);
  return buffer;
}

// Read in binary, so carriage returns and other bytes are compared exactly as they are on disk.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next call reads it. Former contents are dropped.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ProfileTest : public testkit::Sandbox {};

TEST_F(ProfileTest, ValuesReadBackAsWritten) {
  struct Case {
    const char* name;
    LPCWSTR section;
    LPCWSTR key;
    LPCWSTR value;
    LPCWSTR readSection;
    LPCWSTR readKey;
  };
  // Written names and read names are separate columns because section and key ignore case, while
  // the value must return unchanged, with its blanks, equals signs and non-ASCII characters.
  const Case kCases[] = {
      {"plain", u"library", u"sccRBimport", u"full", u"library", u"sccRBimport"},
      {"names ignore case", u"Library", u"DisplayDates", u"1", u"LIBRARY", u"displaydates"},
      {"blanks kept", u"qx", u"FontName", u"  Tahoma  ", u"qx", u"FontName"},
      {"equals in the value", u"qx", u"Filter", u"a=b;c=d", u"qx", u"Filter"},
      {"non-ASCII text", u"Layout\\Default", u"Library", u"Fenster \u00e4\u4e2d", u"layout\\default", u"library"},
      {"empty value", u"qx", u"Empty", u"", u"qx", u"Empty"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SysWriteProfileString(nullptr, c.section, c.key, c.value));
    EXPECT_EQ(std::u16string(c.value), ReadString(c.readSection, c.readKey));
  }
  // On disk the profile is UTF-8 text.
  std::string bytes = FileBytes(qxsys::ProfilePath());
  // The two characters after the blank take two and three bytes: U+00E4 becomes C3 A4 and U+4E2D
  // becomes E4 B8 AD.
  EXPECT_NE(std::string::npos, bytes.find("Fenster \xC3\xA4\xE4\xB8\xAD")) << bytes;
}

TEST_F(ProfileTest, TheFirstSettingMakesTheDataFolderOfANewUser) {
  // Neither new nor user exists yet, so the write has to create both levels.
  std::string home = (Home() / "new" / "user").string();
  // Kept as a copy, because the pointer from getenv may no longer be valid after setenv.
  std::string saved = std::getenv("ORVANTA_HOME");
  setenv("ORVANTA_HOME", home.c_str(), 1);
  // Despite the Int in its name this call takes the value as text, and SysReadSettingString reads
  // it back below.
  EXPECT_TRUE(SysWriteSettingInt(nullptr, u"Layout\\Default", u"Library", u"QXTV{0 }"));
  WCHAR value[16] = {};
  SysReadSettingString(nullptr, u"Layout\\Default", u"Library", u"", value, 16);
  // Put back before the remaining checks. No ASSERT stands between the two setenv calls, so this
  // line is always reached.
  setenv("ORVANTA_HOME", saved.c_str(), 1);
  EXPECT_EQ(std::u16string(u"QXTV{0 }"), std::u16string(value));
  // The new folder is open to its owner alone: read, write and search, with nothing for group or
  // others.
  EXPECT_EQ(std::filesystem::perms::owner_all,
            std::filesystem::status(home).permissions() & std::filesystem::perms::all);
}

TEST_F(ProfileTest, DefaultsAndIntegers) {
  EXPECT_EQ(7, SysReadProfileInt(nullptr, u"library", u"sccextensions", 7));
  EXPECT_EQ(u"dflt", ReadString(u"library", u"missing", u"dflt"));
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"library", u"sccextensions", u"0"));
  // A stored 0 is a value, so the default of 1 must not replace it.
  EXPECT_EQ(0, SysReadProfileInt(nullptr, u"library", u"sccextensions", 1));
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"qx", u"FontHeight", u"-12"));
  // The setting calls and the profile calls read the same values; this one was written with
  // SysWriteProfileString.
  EXPECT_EQ(-12, SysReadSettingInt(nullptr, u"qx", u"FontHeight", 9));
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"qx", u"FontHeight", u"large"));
  // Text that is no number counts as no value, so the default of 9 comes back and not 0.
  EXPECT_EQ(9, SysReadProfileInt(nullptr, u"qx", u"FontHeight", 9));
  // A null value removes the key; the rest of the section stays.
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"library", u"sccextensions", nullptr));
  EXPECT_EQ(3, SysReadProfileInt(nullptr, u"library", u"sccextensions", 3));
  // The default is passed through as it is, even when negative.
  EXPECT_EQ(-1, SysReadProfileInt(nullptr, u"qx", u"missing", -1));
}

TEST_F(ProfileTest, ShortBufferIsCutAndTerminated) {
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"library", u"sccCOimport", u"checkout"));
  WCHAR buffer[5];
  // Five characters of room hold four of the text and the terminator. The answer counts what was
  // copied, 4, neither the terminator nor the full length of checkout.
  EXPECT_EQ(4, SysReadProfileString(nullptr, u"library", u"sccCOimport", u"", buffer, 5));
  EXPECT_EQ(u"chec", std::u16string(buffer));
}

TEST_F(ProfileTest, ValuesThatWouldBreakTheFileAreRefused) {
  // A line break would turn one value into two lines of the file.
  EXPECT_FALSE(SysWriteProfileString(nullptr, u"qx", u"Key", u"two\nlines"));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  // A key with an equals sign would read back as key a with the value b=x, since the first equals
  // sign ends the key.
  EXPECT_FALSE(SysWriteProfileString(nullptr, u"qx", u"a=b", u"x"));
  EXPECT_FALSE(SysWriteProfileString(nullptr, u"qx", u"", u"x"));
  // A refused write leaves nothing behind, not even the first line of the value.
  EXPECT_EQ(u"<none>", ReadString(u"qx", u"Key"));
}

TEST_F(ProfileTest, PersistsAcrossProcesses) {
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"Browser", u"Parent", u"written by parent"));
  // The child starts with a copy of everything the parent has in memory, so the proof of sharing
  // is the way back: the parent must see the value that the child wrote.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WCHAR buffer[64] = {};
    SysReadProfileString(nullptr, u"browser", u"parent", u"", buffer, 64);
    bool seen = std::u16string(buffer) == u"written by parent";
    bool wrote = SysWriteProfileString(nullptr, u"Browser", u"Child", u"42");
    // Leaves at once, without running the test program's own cleanup a second time in the child.
    // The exit code is the child's only report and covers both its read and its write.
    _exit(seen && wrote ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  // The exit code means something only when the child ended by itself and was not stopped by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  // The parent wrote this profile before the fork, so an answer from what it remembered would miss
  // the new key.
  EXPECT_EQ(42, SysReadProfileInt(nullptr, u"Browser", u"Child", 0));
  EXPECT_EQ(u"written by parent", ReadString(u"Browser", u"Parent"));
  // Every write replaced the file whole: no temporary file is left next to it.
  for (const auto& entry : std::filesystem::directory_iterator(Home()))
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}

TEST_F(ProfileTest, CorruptProfileIsSetAsideNotOverwritten) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The binary case gives its length explicitly, because a string built from the plain literal
  // would end at the zero byte.
  const Case kCases[] = {
      {"binary", std::string("[qx]\nKey=1\n\0\x01\x02", 13)},
      {"not UTF-8", "[qx]\nKey=\xFF\xFE\n"},
  };
  std::vector<std::string> asides;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path profile = qxsys::ProfilePath();
    WriteBytes(profile, c.bytes);
    // Key=1 stands in the file, but a corrupt profile is not used in part: the default is answered
    // and the file is set aside during this read.
    EXPECT_EQ(5, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
    std::string aside = qxsys::LastCorruptProfile();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(c.bytes, FileBytes(aside));
    auto events = qxsys::TakeIdeEvents();
    // The set-aside is announced as an IDE event; the last one counts, since earlier calls may
    // have left others.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ("ProfileCorrupt", events.back().call);
    // The next write starts a fresh profile; the corrupt copy stays as it was.
    ASSERT_TRUE(SysWriteProfileString(nullptr, u"qx", u"Key", u"2"));
    EXPECT_EQ(2, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
    // The write above made a new profile, and the bytes that were set aside must not have changed
    // with it.
    EXPECT_EQ(c.bytes, FileBytes(aside));
    asides.push_back(aside);
  }
  // Each corrupt profile has a copy of its own.
  for (size_t i = 0; i < asides.size(); ++i) EXPECT_EQ(kCases[i].bytes, FileBytes(asides[i]));
}

TEST_F(ProfileTest, AStrayLineIsSkippedAndTheRestKept) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* stray;
  };
  // Each file keeps a good Key in qx and a good Name in other, so both must be found around the
  // stray line. The half section line opens no section, and Key=9 belongs to none, so it must not
  // win over Key=1.
  const Case kCases[] = {
      {"words without a key", "[qx]\nKey=1\njust words\n[other]\nName=x\n", "just words"},
      {"key before any section", "Key=9\n[qx]\nKey=1\n[other]\nName=x\n", "Key=9"},
      {"half a section line", "[qx]\nKey=1\n[broken\n[other]\nName=x\n", "[broken"},
      {"a key without a name", "[qx]\n=3\nKey=1\n[other]\nName=x\n", "=3"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // An earlier test may have left a path here, so the check is for no change, not for an empty
    // answer.
    std::string asideBefore = qxsys::LastCorruptProfile();
    WriteBytes(qxsys::ProfilePath(), c.bytes);
    EXPECT_EQ(1, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
    EXPECT_EQ(u"x", ReadString(u"other", u"Name"));
    EXPECT_EQ(asideBefore, qxsys::LastCorruptProfile()) << "nothing was set aside";
    // Writing keeps what the user wrote, the stray line included.
    ASSERT_TRUE(SysWriteProfileString(nullptr, u"other", u"Added", u"2"));
    EXPECT_EQ(1, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
    EXPECT_EQ(u"x", ReadString(u"other", u"Name"));
    EXPECT_EQ(2, SysReadProfileInt(nullptr, u"other", u"Added", 5));
    EXPECT_NE(std::string::npos, FileBytes(qxsys::ProfilePath()).find(c.stray)) << FileBytes(qxsys::ProfilePath());
  }
  // The last case left the line =3 in qx, and asking for an empty key must not find it.
  EXPECT_EQ(u"<none>", ReadString(u"qx", u"")) << "a kept line is no value";
}

// A carriage return left before a line end (an editor that wrote CR CR LF) belongs to the line end: the value
// reads the same before a write and after it, and writing twice gives the same file.
TEST_F(ProfileTest, CarriageReturnsBeforeALineEndAreNotPartOfTheValue) {
  // The last line mixes carriage returns with blanks before its end; after the write it must read
  // more and nothing else.
  WriteBytes(qxsys::ProfilePath(), "[qx]\r\r\nKey=v\r\r\nnotes\r\r\r\nmore\r  \r  \n");
  EXPECT_EQ(u"v", ReadString(u"qx", u"Key"));
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"qx", u"Added", u"1"));
  EXPECT_EQ(u"v", ReadString(u"qx", u"Key"));
  std::string once = FileBytes(qxsys::ProfilePath());
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"qx", u"Added", u"1"));
  // The first write already tidied the line ends, so a second write of the same value finds
  // nothing to change.
  EXPECT_EQ(once, FileBytes(qxsys::ProfilePath()));
  EXPECT_NE(std::string::npos, once.find("notes\nmore\n")) << once;
}

// A hand-edited file may repeat a section or a key: a value written reads back, and one removed stays removed.
TEST_F(ProfileTest, RepeatedSectionsAndKeysReadBackWhatWasWritten) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The third section header differs in case and still counts as qx. Where the key stands twice,
  // the old 3 would come back if a write changed only one of the two.
  const Case kCases[] = {
      {"a section twice, the key in the first", "[qx]\nKey=1\n[other]\nName=x\n[QX]\nMore=2\n"},
      {"a section twice, the key in both", "[qx]\nKey=1\n[qx]\nKey=3\n"},
      {"a key twice in one section", "[qx]\nKey=1\nkey=3\n"},
      {"a section twice, the key in neither", "[qx]\nA=1\n[qx]\nB=2\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteBytes(qxsys::ProfilePath(), c.bytes);
    ASSERT_TRUE(SysWriteProfileString(nullptr, u"qx", u"Key", u"42"));
    EXPECT_EQ(42, SysReadProfileInt(nullptr, u"qx", u"Key", 0));
    ASSERT_TRUE(SysWriteProfileString(nullptr, u"qx", u"Key", nullptr));
    EXPECT_EQ(u"<none>", ReadString(u"qx", u"Key"));
    // Searching without the first letter finds both Key= and key=, so no copy may be left under
    // either spelling.
    EXPECT_EQ(std::string::npos, FileBytes(qxsys::ProfilePath()).find("ey=")) << FileBytes(qxsys::ProfilePath());
  }
}

TEST_F(ProfileTest, SeveralValuesWrittenTogetherLeaveTheFileAsWrittenOneByOne) {
  struct Case {
    const char* name;
    std::vector<LPCWSTR> keys, values;
  };
  const Case kCases[] = {
      {"new, replaced and removed keys", {u"Place", u"key", u"Gone", u"Legend"}, {u"1 2 3 4", u"TRUE", nullptr, u"FALSE"}},
      {"a key that cannot be stored", {u"Place", u"a=b", u"Legend"}, {u"5 6 7 8", u"x", u"TRUE"}},
      {"only removals of absent keys", {u"None", u"Other"}, {nullptr, nullptr}},
  };
  // Holds a comment line and a second section too, so the comparison of whole files also covers
  // what the calls should not touch.
  const std::string before = "; notes\n[qx]\nKey=1\nGone=2\n[other]\nName=x\n";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteBytes(qxsys::ProfilePath(), before);
    BOOL oneByOne = TRUE;
    DWORD oneByOneError = 0;
    // Writes the values singly to obtain the expected file, the overall result and the error of a
    // refused key. The loop goes on after a refusal, so the values after it are stored, and the
    // joint call must do the same.
    for (size_t i = 0; i < c.keys.size(); ++i)
      if (!SysWriteProfileString(nullptr, u"qx", c.keys[i], c.values[i])) {
        oneByOne = FALSE;
        oneByOneError = GetLastError();
      }
    std::string expected = FileBytes(qxsys::ProfilePath());
    WriteBytes(qxsys::ProfilePath(), before);
    // Cleared so that the error compared below comes from the joint call and is not left over from
    // the loop.
    SetLastError(0);
    EXPECT_EQ(oneByOne, SysWriteProfileStrings(nullptr, u"qx", c.keys.data(), c.values.data(),
                                               static_cast<int>(c.keys.size())));
    if (!oneByOne) EXPECT_EQ(oneByOneError, GetLastError());
    EXPECT_EQ(expected, FileBytes(qxsys::ProfilePath()));
  }
}

// Values written again as they stand leave the file alone: no new file is moved over it, and a hand-written
// layout stays as it is.
TEST_F(ProfileTest, ValuesWrittenAgainAsTheyStandLeaveTheFileAlone) {
  struct Case {
    const char* name;
    std::vector<LPCWSTR> keys, values;
    bool rewritten;
  };
  // Removing Gone, which is not in the file, counts as no change. Keys ignore case but values do
  // not, so Yes written over yes is a change.
  const Case kCases[] = {
      {"the same value", {u"Key"}, {u"1"}, false},
      {"the same value, the key in other case", {u"KEY"}, {u"1"}, false},
      {"several values, none changed", {u"Key", u"Place", u"Gone"}, {u"1", u"1 2 3 4", nullptr}, false},
      {"several values, one changed", {u"Key", u"Place"}, {u"1", u"5 6 7 8"}, true},
      {"a value in other case", {u"Yes"}, {u"Yes"}, true},
  };
  const std::filesystem::path path = qxsys::ProfilePath();
  // The file is written directly here, and a stream does not create missing folders.
  std::filesystem::create_directories(path.parent_path());
  const std::string before = "; notes\n[qx]\nKey=1\nPlace=1 2 3 4\nYes=yes\n";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, before);
    struct stat old {};
    ASSERT_EQ(0, ::stat(path.c_str(), &old));
    ASSERT_TRUE(SysWriteProfileStrings(nullptr, u"qx", c.keys.data(), c.values.data(),
                                       static_cast<int>(c.keys.size())));
    struct stat now {};
    ASSERT_EQ(0, ::stat(path.c_str(), &now));
    // A rewrite moves a new file over the profile and so changes the inode number; the same number
    // means the file was left alone. This sees a needless rewrite even if its bytes would be the
    // same.
    EXPECT_EQ(c.rewritten, now.st_ino != old.st_ino);
    if (!c.rewritten) EXPECT_EQ(before, FileBytes(path));
    // Whether rewritten or not, the values must read back as asked. Removed keys are null and are
    // left out.
    for (size_t i = 0; i < c.keys.size(); ++i)
      if (c.values[i]) EXPECT_EQ(std::u16string(c.values[i]), ReadString(u"qx", c.keys[i]));
  }
}

TEST_F(ProfileTest, CommentsAndBlankLinesAreAccepted) {
  std::string asideBefore = qxsys::LastCorruptProfile();
  // Both comment signs, an empty line, carriage returns and blanks around the equals sign appear
  // together; the value is still read as 1.
  WriteBytes(qxsys::ProfilePath(), "; user's notes\r\n\r\n[qx]\r\nFontBold = 1\r\n# more\r\n");
  EXPECT_EQ(1, SysReadProfileInt(nullptr, u"qx", u"FontBold", 0));
  EXPECT_EQ(asideBefore, qxsys::LastCorruptProfile());
}

// A profile read earlier and then changed outside, even with its last write time put back as it was, is read
// anew: nothing read before is answered for it.
TEST_F(ProfileTest, AProfileThatComesAndGoesOutsideIsSeenAtOnce) {
  const std::filesystem::path path = qxsys::ProfilePath();
  std::filesystem::create_directories(path.parent_path());
  // The first read finds no file. That absence must not be remembered either, since the file
  // appears right after it.
  EXPECT_EQ(5, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
  WriteBytes(path, "[qx]\nKey=1\n");
  EXPECT_EQ(1, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
  std::filesystem::remove(path);
  // With the file gone the default returns, not the 1 that was read a moment ago.
  EXPECT_EQ(5, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
  EXPECT_EQ(u"dflt", ReadString(u"qx", u"Key", u"dflt"));
}

TEST_F(ProfileTest, AProfileChangedOutsideIsReadAnew) {
  struct Case {
    const char* name;
    bool replaced;  // written to another file moved over the profile, else rewritten in place
  };
  const Case kCases[] = {{"rewritten in place, its time kept", false}, {"replaced, its time kept", true}};
  const std::filesystem::path path = qxsys::ProfilePath();
  std::filesystem::create_directories(path.parent_path());
  // Both versions of the file get this same time, and both texts have the same length, so neither
  // time nor size tells them apart.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, "[qx]\nKey=1\n");
    std::filesystem::last_write_time(path, old);
    // Long settled, as a profile mostly is: what was read may be kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    ASSERT_EQ(1, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
    // The second read may be answered from what the first one kept, so the change below meets a
    // profile that is already remembered.
    ASSERT_EQ(1, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
    std::filesystem::path written = path;
    if (c.replaced) written += ".new";
    WriteBytes(written, "[qx]\nKey=2\n");
    // Set before the move, which keeps the time, so the profile never shows a newer one.
    std::filesystem::last_write_time(written, old);
    if (c.replaced) std::filesystem::rename(written, path);
    // In the first case the file, its size and its last write time are all the same as before, and
    // the new value must still be seen.
    EXPECT_EQ(2, SysReadProfileInt(nullptr, u"qx", u"Key", 5));
  }
}

}  // namespace
