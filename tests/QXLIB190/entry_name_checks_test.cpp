// entry_name_checks_test.cpp - which texts may name an object, what the caller's buffer holds afterwards,
// and which paths may name an executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "entrydialogs/names/name_checks.h"
#include "testkit/testkit.h"

namespace {

// The verdict together with the caller's buffer as the check left it, because the check also
// rewrites the text.
struct Checked {
  LONG valid;
  std::u16string buffer;
};

// The name is copied into a string of its own because the check trims in place. The result is read
// back through c_str(), which stops at the terminator the check has set; the string's own length
// would still be the untrimmed one.
Checked Check(std::u16string_view name, LONG allowAtSign = 0) {
  std::u16string buffer(name);
  LONG valid = PL_ValidateObjectName(nullptr, buffer.data(), allowAtSign, 1);
  return {valid, std::u16string(buffer.c_str())};
}

TEST(ObjectNameCheck, NamesByTheirCharacters) {
  struct Case {
    const char* name;
    std::u16string_view text;
    LONG allowAtSign;
    LONG valid;
  };
  // The first character is held to a stricter rule than the rest: "a#$%-_9" passes while "#w" does
  // not. The flag admits the at sign only after the first character, so "w@home" depends on it and
  // "@w" is refused either way. A reserved word counts only as the whole name, hence "functions"
  // passes.
  const Case kCases[] = {
      {"underscore first", u"_main", 0, 1},
      {"letter, number sign and digit", u"w#1", 0, 1},
      {"every mark after the first", u"a#$%-_9", 0, 1},
      {"letters of another alphabet", u"\u0444\u0430\u0439\u043B", 0, 1},
      {"digit first", u"1window", 0, 0},
      {"blank inside", u"w main", 0, 0},
      {"dot inside", u"w_main.win", 0, 0},
      {"exclamation mark", u"w!", 0, 0},
      {"double quote", u"w\"", 0, 0},
      {"mark first", u"#w", 0, 0},
      {"at sign refused", u"w@home", 0, 0},
      {"at sign allowed", u"w@home", 1, 1},
      {"at sign first even when allowed", u"@w", 1, 0},
      {"empty", u"", 0, 0},
      {"blanks only", u"   ", 0, 0},
      {"a reserved word of the language", u"Function", 0, 0},
      {"longer than a reserved word", u"functions", 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.valid, Check(c.text, c.allowAtSign).valid);
  }
  EXPECT_EQ(0, PL_ValidateObjectName(nullptr, nullptr, 1, 1)) << "no name";
}

// An export file names a namespaced object by its whole name: the import takes it when every part is a name.
TEST(ObjectNameCheck, AnImportTakesANamespacedNamePartByPart) {
  struct Case {
    const char* name;
    std::u16string_view text;
    LONG valid;
  };
  // Each part between double colons must be a valid name by itself, so "sales::string" fails on
  // its second part and "sales::::w_main" on the empty one in the middle. Blanks are trimmed from
  // the outside of the whole text only; next to the colons they belong to a part and spoil it. The
  // at sign passes here without a flag.
  const Case kCases[] = {
      {"one namespace", u"sales::w_customers", 1},
      {"nested namespaces", u"sales::reports::r_orders", 1},
      {"at sign in the object", u"sales::w@home", 1},
      {"no namespace", u"w_main", 1},
      {"blanks around the whole", u" sales::w_main ", 1},
      {"single colon", u"sales:w_main", 0},
      {"three colons", u"sales:::w_main", 0},
      {"empty namespace", u"::w_main", 0},
      {"empty object", u"sales::", 0},
      {"empty part between", u"sales::::w_main", 0},
      {"digit first in a part", u"sales::1w", 0},
      {"reserved word as a part", u"function::w_main", 0},
      {"type name as a part", u"sales::string", 0},
      {"blank after a namespace", u"sales:: w_main", 0},
      {"blank before the colons", u"sales ::w_main", 0},
      {"dot in a part", u"sales::w_main.srw", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string buffer(c.text);
    EXPECT_EQ(c.valid, PL_ValidateObjectNameForImport(nullptr, buffer.data(), 1));
  }
  // "sales::w" has 8 characters and 248 more make 256. Each part would be short enough alone, so
  // the refusal shows that the limit applies to the whole name.
  std::u16string tooLong = u"sales::w" + std::u16string(248, u'x');
  EXPECT_EQ(0, PL_ValidateObjectNameForImport(nullptr, tooLong.data(), 1)) << "256 characters in all";
}

TEST(ObjectNameCheck, TypeNamesInAnyCaseAreRefused) {
  const std::u16string_view kTypeNames[] = {
      u"blob",    u"boolean",   u"char",      u"character",       u"date",        u"datetime",
      u"dec",     u"decimal",   u"double",    u"int",             u"integer",     u"long",
      u"real",    u"string",    u"time",      u"unsignedinteger", u"unsignedint", u"uint",
      u"unsignedlong", u"ulong", u"any",      u"byte",            u"longlong",    u"longptr"};
  for (std::u16string_view type : kTypeNames) {
    // Three spellings are tried for each type, for example "blob", "BLOB" and "Blob", so the
    // comparison must ignore case.
    std::u16string upper = text::ToUpper(type);
    std::u16string mixed(type);
    mixed[0] = text::ToUpper(mixed[0]);
    SCOPED_TRACE(std::string(type.begin(), type.end()));
    EXPECT_EQ(0, Check(type).valid);
    EXPECT_EQ(0, Check(upper).valid);
    EXPECT_EQ(0, Check(mixed).valid);
    // "blobs" is accepted: the comparison is with the whole name and not with its beginning.
    EXPECT_EQ(1, Check(std::u16string(type) + u"s").valid) << "a longer name only begins with it";
  }
}

TEST(ObjectNameCheck, LengthIsCountedBeforeTrimming) {
  // One letter and 254 more give 255 characters, the longest name that is accepted.
  std::u16string longest = u"w" + std::u16string(254, u'x');
  EXPECT_EQ(1, Check(longest).valid) << "255 characters";
  EXPECT_EQ(0, Check(longest + u"x").valid) << "256 characters";
  // Here the blank counts: 1 + 255 is 256 and is refused, although 255 would remain after
  // trimming. The next line has 1 + 254 characters and passes.
  EXPECT_EQ(0, Check(u" " + longest).valid) << "256 characters that trimming would shorten";
  EXPECT_EQ(1, Check(u" " + longest.substr(1)).valid) << "255 characters with a leading blank";
}

TEST(ObjectNameCheck, TheCallerKeepsTheTrimmedName) {
  struct Case {
    std::u16string_view text;
    LONG valid;
    std::u16string_view buffer;
  };
  // Trimming takes tabs as well as blanks, and it happens even when the name is then refused: " w
  // main " comes back as "w main" with the verdict 0. Blanks alone leave an empty buffer.
  const Case kCases[] = {
      {u"  w_main  ", 1, u"w_main"}, {u"\tw_main", 1, u"w_main"}, {u"w_main ", 1, u"w_main"},
      {u"  ", 0, u""},               {u" w main ", 0, u"w main"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    Checked checked = Check(c.text);
    EXPECT_EQ(c.valid, checked.valid);
    EXPECT_EQ(std::u16string(c.buffer), checked.buffer);
  }
}

// The sandbox supplies the drive for Path() and the host folder behind it, so the check works on
// real files.
class ExeNameCheck : public testkit::DriveSandbox {};

TEST_F(ExeNameCheck, PathsThatMayNameTheExecutable) {
  MakeFile("old.exe", "built before");
  std::filesystem::create_directories(HostPath() / "out");
  struct Case {
    const char* name;
    std::u16string path;
    LONG accepted;
  };
  // Three things are asked of a path: the last extension is exe in any case, the folder exists,
  // and the file is there already or can be created. "app.exe.bak" fails because only the part
  // after the last dot counts.
  const Case kCases[] = {
      {"a new file in a folder that exists", Path(u"out\\app.exe"), 1},
      {"upper-case extension", Path(u"out\\APP.EXE"), 1},
      {"a file that exists", Path(u"old.exe"), 1},
      {"another extension", Path(u"out\\app.dll"), 0},
      {"no dot", Path(u"out\\app"), 0},
      {"exe before the last dot", Path(u"out\\app.exe.bak"), 0},
      {"a folder that does not exist", Path(u"missing\\app.exe"), 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.accepted, PL_UtilCheckExeName(c.path.c_str()));
  }
  EXPECT_EQ(0, PL_UtilCheckExeName(nullptr));
  // Whether a new file can be created is found out by trying, so these two checks guard the side
  // effects: app.exe must not remain, and old.exe must keep its contents.
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "out" / "app.exe")) << "the probe leaves no file behind";
  EXPECT_EQ("built before", HostContents("old.exe")) << "an existing file is left alone";
}

TEST_F(ExeNameCheck, AFolderThatCannotBeWrittenRefusesANewExecutable) {
  MakeFile("locked/old.exe", "built before");
  std::filesystem::path locked = HostPath() / "locked";
  // Read and execute permission let the folder be searched, so old.exe can still be found, but
  // without write permission no new file can be created in it.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // A user who may write anywhere cannot show the refusal.
  bool writable = ::access(locked.c_str(), W_OK) == 0;
  if (!writable) {
    EXPECT_EQ(0, PL_UtilCheckExeName(Path(u"locked\\new.exe").c_str()));
    EXPECT_EQ(1, PL_UtilCheckExeName(Path(u"locked\\old.exe").c_str())) << "unless the file exists already";
  }
  // The permissions come back before the skip, because GTEST_SKIP leaves the test at once and the
  // sandbox could not clear a folder that is still locked.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  if (writable) GTEST_SKIP() << "this user may write into any folder";
}

}  // namespace
