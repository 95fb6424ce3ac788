// Files that are not libraries, or no longer whole ones, open as "not a library" and are left as they are.
#include <sqlite3.h>

#include <filesystem>
#include <random>

#include "library_fixture.h"

using shrtest::LibraryFixture;

namespace {

class DamageTest : public LibraryFixture {
 protected:
  // A library of a few hundred kilobytes, as bytes.
  std::string WholeLibrary() {
    std::u16string path = NewLibrary("whole.qxl");
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    for (int i = 0; i < 30; ++i) {
      std::u16string name = u"entry" + text::FromUtf8(std::to_string(i)) + u".srw";
      EXPECT_TRUE(Write(library, name.c_str(), std::string(10000, static_cast<char>('a' + i % 26))));
    }
    ShrLibraryClose(library);
    return ReadBytes("whole.qxl");
  }
  // Each named entry of the open library is damaged: it does not open for reading.
  static void ExpectDamaged(HLIBRARY library, std::initializer_list<const char16_t*> names) {
    for (auto name : names) {
      SCOPED_TRACE(text::ToUtf8(name));
      EXPECT_EQ(-1, ShrEntryOpen(library, name, SHR_ENTRY_READ, nullptr));
      EXPECT_EQ(DWORD{ERROR_BAD_FORMAT}, GetLastError());
    }
  }
  void RunSql(const std::string& name, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(Host(name).c_str(), &db));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
    sqlite3_close(db);
  }
};

}  // namespace

TEST_F(DamageTest, FilesThatAreNotLibrariesDoNotOpen) {
  std::string whole = WholeLibrary();
  std::mt19937 random(7);
  std::string garbage = whole.substr(0, 100);
  while (garbage.size() < whole.size()) garbage += static_cast<char>(random());

  WriteBytes("text.qxl", "$QXExportHeader$w_main.srw\r\nforward\r\nend forward\r\n");
  WriteBytes("empty.qxl", "");
  WriteBytes("truncated.qxl", whole.substr(0, whole.size() / 2));
  WriteBytes("header.qxl", whole.substr(0, 100));
  WriteBytes("garbage.qxl", garbage);
  RunSql("other.qxl", "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  WriteBytes("later.qxl", whole);
  RunSql("later.qxl", "PRAGMA user_version = 99");
  std::filesystem::create_directory(Host("folder.qxl"));

  struct Case {
    std::string name;
    int listable;
  };
  const Case cases[] = {{"text.qxl", 0},    {"empty.qxl", 0}, {"truncated.qxl", 0}, {"header.qxl", 0},
                        {"garbage.qxl", 0}, {"other.qxl", 0}, {"later.qxl", 1},     {"folder.qxl", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = std::filesystem::is_directory(Host(c.name)) ? "" : ReadBytes(c.name);
    for (int mode : {SHR_LIBRARY_READ, SHR_LIBRARY_READWRITE}) {
      EXPECT_EQ(nullptr, ShrLibraryOpen(nullptr, Win(c.name).c_str(), mode, 0));
      EXPECT_EQ(DWORD{ERROR_BAD_FORMAT}, GetLastError());
    }
    EXPECT_EQ(SHR_KIND_NONE, ShrObjectKind(nullptr, Win(c.name).c_str()));
    EXPECT_EQ(c.listable, ShrLibraryListable(nullptr, Win(c.name).c_str()));
    EXPECT_EQ(-1, ShrEntryCopy(nullptr, u"entry1.srw", nullptr, Win("whole.qxl").c_str(), Win(c.name).c_str()));
    if (!std::filesystem::is_directory(Host(c.name))) {
      EXPECT_EQ(before, ReadBytes(c.name)) << "left as it was";
    }
  }
  EXPECT_EQ(std::string(10000, 'b'), Read(Win("whole.qxl"), u"entry1.srw"));
}

TEST_F(DamageTest, DamageInsideAnOpenLibraryIsAnErrorNotACrash) {
  std::string whole = WholeLibrary();
  // Zero the pages that hold the entries' data, keeping the header and schema pages.
  std::string damaged = whole;
  std::fill(damaged.begin() + 8192, damaged.end() - 4096, '\0');
  WriteBytes("damaged.qxl", damaged);
  HLIBRARY library = ShrLibraryOpen(nullptr, Win("damaged.qxl").c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library) {
    EXPECT_EQ(DWORD{ERROR_BAD_FORMAT}, GetLastError());
    return;
  }
  int listed = ShrLibraryListEntries(library, u"^.*$", nullptr, nullptr);
  EXPECT_TRUE(listed == -1 || (listed >= 0 && listed <= 30));
  for (int i = 0; i < 30; ++i) {
    std::u16string name = u"entry" + text::FromUtf8(std::to_string(i)) + u".srw";
    std::string data = Read(library, name.c_str());
    EXPECT_TRUE(data == "<missing>" || data == std::string(10000, static_cast<char>('a' + i % 26))) << i;
  }
  ShrLibraryClose(library);
}

// An entry whose recorded size is not the size of its data is damaged: reading it fails instead of handing
// over more (or fewer) bytes than its listing promised, and the other entries read as before.
TEST_F(DamageTest, AnEntryWhoseDataDisagreesWithItsSizeDoesNotRead) {
  std::u16string path = NewLibrary("sizes.qxl");
  ASSERT_TRUE(Write(path, u"short.srf", std::string(472, 'x')));
  ASSERT_TRUE(Write(path, u"long.srf", std::string(40, 'y')));
  ASSERT_TRUE(Write(path, u"whole.srf", "kept"));
  RunSql("sizes.qxl", "UPDATE entries SET size = 0 WHERE name = 'short.srf';"
                      "UPDATE entries SET size = 1000 WHERE name = 'long.srf'");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, library);
  ExpectDamaged(library, {u"short.srf", u"long.srf"});
  EXPECT_EQ("kept", Read(library, u"whole.srf"));
  ShrLibraryClose(library);
  std::u16string copy = NewLibrary("copy.qxl");
  EXPECT_EQ(-1, ShrEntryCopy(nullptr, u"short.srf", nullptr, path.c_str(), copy.c_str()));
  EXPECT_EQ("<missing>", Read(copy, u"short.srf"));
}

// A damaged key can lead a name to another entry's row: the entry is then damaged, never the other one's data.
TEST_F(DamageTest, AKeyThatLeadsToAnotherEntryIsDamageNotItsData) {
  std::u16string path = NewLibrary("keys.qxl");
  ASSERT_TRUE(Write(path, u"a.srf", "entry a"));
  ASSERT_TRUE(Write(path, u"b.srf", "entry b"));
  RunSql("keys.qxl", "UPDATE entries SET key = 'SWAP' WHERE name = 'a.srf';"
                     "UPDATE entries SET key = 'A.SRF' WHERE name = 'b.srf';"
                     "UPDATE entries SET key = 'B.SRF' WHERE name = 'a.srf'");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, library);
  ExpectDamaged(library, {u"a.srf", u"b.srf"});
  ShrEntryInfo info{};
  EXPECT_EQ(-1, ShrEntryGetInfo(library, u"a.srf", &info)) << "the other entry's information";
  ShrLibraryClose(library);
}
