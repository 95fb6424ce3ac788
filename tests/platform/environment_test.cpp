// The process environment with Windows names, and temporary file names.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Checks the environment calls and the temporary file names against the host they rest on. The
// Environment tests write through Win32 or through setenv and read through the other side, which
// shows that both see one set of variables. Variable and Expand fetch text in two calls, first for
// the size and then for the content. The TempFiles tests work on the sandbox's T: drive and look
// at the host folder to count what was made.
std::u16string Variable(const char16_t* name) {
  // Without a buffer the call returns the size with the terminator, with a large enough one the
  // length without it. For "12345" that is 6 and then 5, hence needed - 1 below.
  DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return u"<missing>";
  std::vector<WCHAR> buffer(needed);
  EXPECT_EQ(needed - 1, GetEnvironmentVariableW(name, buffer.data(), needed));
  return buffer.data();
}

std::u16string Expand(const char16_t* source) {
  // Here the terminator is counted both times, so the two results must be equal, and even an empty
  // source needs a buffer of 1.
  DWORD needed = ExpandEnvironmentStringsW(source, nullptr, 0);
  std::vector<WCHAR> buffer(needed);
  EXPECT_EQ(needed, ExpandEnvironmentStringsW(source, buffer.data(), needed));
  return buffer.data();
}

// Leaves the host environment as it found it.
class Environment : public ::testing::Test {
 protected:
  void TearDown() override {
    // unsetenv heeds case, so each name stands here as it was first made. Orv_Test_Mixed keeps its
    // spelling even after it is set as orv_test_mixed.
    for (const char* name : {"ORV_TEST_A", "ORV_TEST_B", "Orv_Test_Mixed", "ORV_TEST_EMPTY"}) ::unsetenv(name);
  }
};

TEST_F(Environment, SetAndGetWithoutRegardToCase) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"ORV_TEST_A", u"Wert ä €"));
  EXPECT_EQ(u"Wert ä €", Variable(u"ORV_TEST_A"));
  EXPECT_EQ(u"Wert ä €", Variable(u"orv_test_a"));
  EXPECT_STREQ("Wert ä €", ::getenv("ORV_TEST_A"));  // programs started later see it

  ::setenv("Orv_Test_Mixed", "host", 1);
  EXPECT_EQ(u"host", Variable(u"ORV_TEST_MIXED"));
  ASSERT_TRUE(SetEnvironmentVariableW(u"orv_test_mixed", u"changed"));  // changes the one already there
  EXPECT_STREQ("changed", ::getenv("Orv_Test_Mixed"));
  EXPECT_EQ(nullptr, ::getenv("orv_test_mixed"));

  // A null value deletes the variable, again without regard to case. Deleting it once more, below,
  // fails because nothing is left.
  ASSERT_TRUE(SetEnvironmentVariableW(u"Orv_Test_A", nullptr));
  EXPECT_EQ(nullptr, ::getenv("ORV_TEST_A"));
  EXPECT_EQ(0u, GetEnvironmentVariableW(u"ORV_TEST_A", nullptr, 0));
  EXPECT_EQ(ERROR_ENVVAR_NOT_FOUND, GetLastError());
  EXPECT_FALSE(SetEnvironmentVariableW(u"ORV_TEST_A", nullptr));
  EXPECT_EQ(ERROR_ENVVAR_NOT_FOUND, GetLastError());
}

TEST_F(Environment, BufferSizesAndEmptyValues) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"ORV_TEST_B", u"12345"));
  // Three characters cannot hold "12345", so the call returns the 6 it needs and must leave the x
  // alone.
  WCHAR small[3] = {u'x', 0, 0};
  EXPECT_EQ(6u, GetEnvironmentVariableW(u"ORV_TEST_B", small, 3));
  EXPECT_EQ(u'x', small[0]);
  WCHAR exact[6];
  EXPECT_EQ(5u, GetEnvironmentVariableW(u"ORV_TEST_B", exact, 6));
  EXPECT_EQ(std::u16string(u"12345"), exact);

  ASSERT_TRUE(SetEnvironmentVariableW(u"ORV_TEST_EMPTY", u""));
  // A result of 0 can mean empty or missing, and only the last error tells which. The planted 99
  // proves that the call itself sets ERROR_SUCCESS.
  SetLastError(99);
  EXPECT_EQ(0u, GetEnvironmentVariableW(u"ORV_TEST_EMPTY", exact, 6));
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());  // set but empty is not missing
  EXPECT_EQ(u'\0', exact[0]);
}

TEST_F(Environment, BadNamesAreRefused) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile.
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"", u"A=B"}) {
    SCOPED_TRACE(name ? text::ToUtf8(name) : "null");
    SetLastError(0);
    EXPECT_FALSE(SetEnvironmentVariableW(name, u"v"));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  }
  // Reading is milder than writing: an empty name is merely not found, and only null is an invalid
  // parameter.
  EXPECT_EQ(0u, GetEnvironmentVariableW(u"", nullptr, 0));
  EXPECT_EQ(ERROR_ENVVAR_NOT_FOUND, GetLastError());
  EXPECT_EQ(0u, GetEnvironmentVariableW(nullptr, nullptr, 0));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST_F(Environment, ExpandReplacesKnownNamesOnly) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"ORV_TEST_A", u"alpha"));
  ASSERT_TRUE(SetEnvironmentVariableW(u"ORV_TEST_B", u"%ORV_TEST_A%"));
  struct Case {
    const char16_t* in;
    std::u16string out;
  };
  // In the row with two names, the percent sign that closes the unknown name does not open the
  // next one. Otherwise the result would end in "alpha" instead of staying as it was.
  const Case cases[] = {
      {u"%ORV_TEST_A%\\x", u"alpha\\x"},
      {u"%orv_test_a%", u"alpha"},
      {u"a%ORV_TEST_A%b%ORV_TEST_A%c", u"aalphabalphac"},
      {u"%ORV_TEST_UNSET%", u"%ORV_TEST_UNSET%"},
      {u"%ORV_TEST_UNSET%ORV_TEST_A%", u"%ORV_TEST_UNSET%ORV_TEST_A%"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"%ORV_TEST_A", u"%ORV_TEST_A"},
      {u"%ORV_TEST_B%", u"%ORV_TEST_A%"},  // values are not expanded again
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.in));
    EXPECT_EQ(c.out, Expand(c.in));
  }
  WCHAR small[4] = {u'x', 0, 0, 0};
  EXPECT_EQ(6u, ExpandEnvironmentStringsW(u"%ORV_TEST_A%", small, 4));  // the size it needs, terminator counted
  EXPECT_EQ(u'x', small[0]);
  EXPECT_EQ(0u, ExpandEnvironmentStringsW(nullptr, small, 4));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

class TempFiles : public testkit::DriveSandbox {};

TEST_F(TempFiles, TempPathIsTheHostTempFolderAsAWindowsPath) {
  const std::u16string expected = Path(u"temp\\");
  EXPECT_EQ(expected.size() + 1, GetTempPathW(0, nullptr));
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(expected.size(), GetTempPathW(MAX_PATH, buffer));
  EXPECT_EQ(expected, buffer);
  ::setenv("TMPDIR", (HostPath() / "temp" / "").c_str(), 1);  // a trailing slash changes nothing
  // The host path now ends in a slash, yet the result must still end in a single backslash.
  EXPECT_EQ(expected.size(), GetTempPathW(MAX_PATH, buffer));
  EXPECT_EQ(expected, buffer);
}

TEST_F(TempFiles, UniqueNamesAreMadeAndCreated) {
  std::set<std::u16string> names;
  for (int i = 0; i < 50; ++i) {
    WCHAR name[MAX_PATH];
    // The number 0 asks the call to pick one and make the file. Only the first three characters of
    // the prefix are used, so QXLong gives QXL.
    UINT number = GetTempFileNameW(u"T:\\temp", u"QXLong", 0, name);
    ASSERT_NE(0u, number);
    const std::u16string expected = u"T:\\temp\\QXL" + text::Format(u"%X", number) + u".tmp";
    EXPECT_EQ(expected, name);
    EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, GetFileAttributesW(name));  // made, empty and writable
    EXPECT_TRUE(names.insert(name).second);
  }
  // The folder must hold the 50 files of the loop and nothing more.
  EXPECT_EQ(50, std::distance(std::filesystem::directory_iterator(HostPath() / "temp"),
                              std::filesystem::directory_iterator()));
}

TEST_F(TempFiles, AGivenNumberIsUsedAsItIsAndNothingIsMade) {
  WCHAR name[MAX_PATH];
  EXPECT_EQ(0x1A2Bu, GetTempFileNameW(u"T:\\temp\\", u"ab", 0x1A2B, name));
  EXPECT_EQ(std::u16string(u"T:\\temp\\ab1A2B.tmp"), name);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(name));
  // 0x12345 loses its high part and becomes 0x2345, and a null prefix adds nothing before the
  // digits.
  EXPECT_EQ(0x2345u, GetTempFileNameW(u"T:\\temp", nullptr, 0x12345, name));  // only the low 16 bits count
  EXPECT_EQ(std::u16string(u"T:\\temp\\2345.tmp"), name);
}

TEST_F(TempFiles, FolderErrors) {
  WCHAR name[MAX_PATH];
  EXPECT_EQ(0u, GetTempFileNameW(u"T:\\missing", u"x", 0, name));
  EXPECT_EQ(ERROR_DIRECTORY, GetLastError());
  // The folder is 3 + 250 = 253 characters long; a backslash, the x, up to four digits and ".tmp"
  // could bring that to 263, more than MAX_PATH. The folder does not exist either, so the length
  // must be checked first.
  const std::u16string deep = u"T:\\" + std::u16string(250, u'd');
  EXPECT_EQ(0u, GetTempFileNameW(deep.c_str(), u"x", 0, name));
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, GetLastError());
}

}  // namespace
