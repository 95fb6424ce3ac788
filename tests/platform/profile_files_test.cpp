// Initialisation files as Windows keeps them, and icons and cursors loaded from their files.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Runs the private profile calls and LoadImageW against real files in a sandboxed drive. The
// profile tests compare returned counts and text, then read the file's raw bytes back through
// HostContents, so order, blank lines and line ends count as much as values. Their steps build on
// one another: later expectations hold only after the earlier writes. The image test feeds tiny
// hand-made files through a table of name, requested type and expected outcome.
class ProfileFiles : public testkit::DriveSandbox {};

// Each step skips an item and its zero; an empty string ends the walk. The block must therefore
// end in two zeros, or the loop reads past it.
std::vector<std::u16string> List(const WCHAR* block) {
  std::vector<std::u16string> items;
  for (const WCHAR* at = block; *at; at += text::Length(at) + 1) items.emplace_back(at);
  return items;
}

TEST_F(ProfileFiles, KeysAndSectionsAreFoundWithoutRegardToCaseAndWrittenInPlace) {
  // The spaces round ODBC and the quotes round RC vanish on reading, yet the whole-file comparison
  // below expects the writes to leave them alone.
  MakeFile("app.ini", "; settings\r\n[Database]\r\nDBMS = ODBC \r\nLock=\"RC\"\r\n\r\n[Other]\r\nx=1\r\n");
  std::u16string ini = Path(u"app.ini");
  WCHAR value[64] = {};
  EXPECT_EQ(4u, GetPrivateProfileStringW(u"database", u"dbms", u"none", value, 64, ini.c_str()));
  EXPECT_EQ(u"ODBC", std::u16string(value));
  GetPrivateProfileStringW(u"Database", u"Lock", u"", value, 64, ini.c_str());
  EXPECT_EQ(u"RC", std::u16string(value)) << "one pair of quotes is dropped";
  GetPrivateProfileStringW(u"Database", u"Missing", u"  dflt ", value, 64, ini.c_str());
  EXPECT_EQ(u"dflt", std::u16string(value));
  // The size counts the terminator: 4 leaves room for "ODB" and a zero, so 3 is returned.
  EXPECT_EQ(3u, GetPrivateProfileStringW(u"Database", u"DBMS", u"", value, 4, ini.c_str())) << "cut to the buffer";

  // The new key goes after Lock, before the blank line that closes the section, and the header
  // keeps its own spelling.
  ASSERT_TRUE(WritePrivateProfileStringW(u"DATABASE", u"DBParm", u"a=b", ini.c_str()));
  // A null value deletes the key but leaves the [Other] header.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Other", u"x", nullptr, ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"New", u"k", u"v", ini.c_str()));
  EXPECT_EQ("; settings\r\n[Database]\r\nDBMS = ODBC \r\nLock=\"RC\"\r\nDBParm=a=b\r\n\r\n[Other]\r\n[New]\r\nk=v\r\n",
            HostContents("app.ini"));
  WCHAR names[128] = {};
  // A null section name asks for all section names, as a block that List can split.
  GetPrivateProfileStringW(nullptr, nullptr, u"", names, 128, ini.c_str());
  EXPECT_EQ((std::vector<std::u16string>{u"Database", u"Other", u"New"}), List(names));
  // A null key deletes the whole section, header included.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Other", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(std::string::npos, HostContents("app.ini").find("[Other]"));
}

TEST_F(ProfileFiles, SectionsAreReadAndReplacedWhole) {
  std::u16string ini = Path(u"new.ini");
  // The literal's own terminator supplies the second closing zero.
  const WCHAR lines[] = u"DBMS=ODBC\0Database=demo\0";
  ASSERT_TRUE(WritePrivateProfileSectionW(u"database", lines, ini.c_str()));
  // Writing the same lines twice must leave one copy, since the section is replaced and not
  // appended to.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"database", lines, ini.c_str()));
  EXPECT_EQ("[database]\r\nDBMS=ODBC\r\nDatabase=demo\r\n", HostContents("new.ini"));
  WCHAR block[64] = {};
  // 9 + 1 for the first line and 13 + 1 for the second make 24; the final zero is not counted.
  EXPECT_EQ(24u, GetPrivateProfileSectionW(u"DATABASE", block, 64, ini.c_str()));
  EXPECT_EQ((std::vector<std::u16string>{u"DBMS=ODBC", u"Database=demo"}), List(block));
  // Too small: what fits, ending in two zeros.
  WCHAR small[12] = {};
  // Two of the 12 places go to the closing zeros, which leaves 10: the first line and its zero.
  EXPECT_EQ(10u, GetPrivateProfileSectionW(u"database", small, 12, ini.c_str()));
  EXPECT_EQ(0, small[10]);
  EXPECT_EQ(0, small[11]);
  EXPECT_EQ(0u, GetPrivateProfileSectionW(u"missing", block, 64, ini.c_str()));
  // A read-only file is not written, and keeps what it holds.
  ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WritePrivateProfileStringW(u"database", u"DBMS", u"x", ini.c_str()));
  EXPECT_EQ("[database]\r\nDBMS=ODBC\r\nDatabase=demo\r\n", HostContents("new.ini"));
}

TEST_F(ProfileFiles, IconAndCursorFilesLoadOnlyAsTheirKind) {
  // Directory header (0, type, one image) and one entry of 32 x 32.
  auto file = [](char type) {
    std::string bytes("\0\0", 2);
    bytes += type;
    // The explicit length keeps the embedded zeros. The file comes to 2 + 1 + 19 = 22 bytes, a
    // 6-byte header and a 16-byte entry; the entry's offset 0x16 is 22, the very end, so no pixel
    // data follows.
    bytes.append("\0\1\0\x20\x20\0\0\1\0\x20\0\0\0\0\0\x16\0\0\0", 19);
    return bytes;
  };
  MakeFile("a.ico", file('\1'));
  MakeFile("a.cur", file('\2'));
  MakeFile("bad.ico", "not an icon");
  struct Case {
    const char16_t* name;
    UINT type;
    bool loads;
  };
  const Case cases[] = {{u"a.ico", IMAGE_ICON, true},     {u"a.cur", IMAGE_CURSOR, true}, {u"a.cur", IMAGE_ICON, false},
                        {u"a.ico", IMAGE_CURSOR, false},  {u"bad.ico", IMAGE_ICON, false}, {u"none.ico", IMAGE_ICON, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    HANDLE image = LoadImageW(nullptr, Path(c.name).c_str(), c.type, 0, 0, LR_LOADFROMFILE);
    EXPECT_EQ(c.loads, image != nullptr);
    if (!image) continue;
    platform::ImageInfo info;
    ASSERT_TRUE(platform::DescribeImage(image, &info));
    EXPECT_EQ(32, info.width);
    EXPECT_TRUE(c.type == IMAGE_ICON ? DestroyIcon(static_cast<HICON>(image)) : DestroyCursor(static_cast<HCURSOR>(image)));
  }
}

}  // namespace
