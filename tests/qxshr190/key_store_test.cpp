// Settings files as keys of string values, and paths recorded relative to a root.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "drive_fixture.h"

using shrtest::DriveFixture;

namespace {

// Drives the key store, which presents a settings file as keys: lines at the top level are values
// of the root, and @begin to @end sections are its sub-keys. A typical test writes raw bytes,
// opens the file, reads or changes values, releases the keys and compares the bytes left in the
// file. Keys and string objects are reference counted, and the test releases those it receives.
// The last test turns full paths into keys relative to a root and back.
constexpr REGSAM kStoreRead = 0x20019;
constexpr REGSAM kStoreWrite = 0x20006;
// Both masks above in one: 0x20019 | 0x20006 = 0x2001F.
constexpr REGSAM kStoreAll = 0x2001F;

class KeyStoreTest : public DriveFixture {
 protected:
  // The caller owns the key returned. A mismatch with the expected result does not stop the test,
  // so callers that use the key assert first that it is not null.
  IShrKeyStore* Open(const std::string& name, REGSAM access, HRESULT expected = S_OK) {
    IShrKeyStore* key = nullptr;
    EXPECT_EQ(expected, ShrKeyStoreOpen(Win(name).c_str(), access, &key)) << name;
    return key;
  }
  // With create set, the call goes to CreateSubKey, which also opens a section that already
  // exists. The check does not stop the test, so the caller has to assert the result before using
  // it.
  static IShrKeyStore* Sub(IShrKeyStore* key, const char16_t* name, bool create = false) {
    IShrKeyStore* sub = nullptr;
    EXPECT_EQ(S_OK, create ? key->CreateSubKey(name, kStoreAll, &sub) : key->OpenSubKey(name, kStoreAll, &sub));
    return sub;
  }
  // Every value of the key in order: name and data (none for a value without data).
  static std::vector<std::pair<std::u16string, std::optional<std::u16string>>> Values(IShrKeyStore* key) {
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> out;
    // Counts up until a call fails. That failure must be ERROR_NO_MORE_ITEMS, so a real error
    // shows as such and not as a list that is merely short.
    for (DWORD i = 0;; ++i) {
      IStringObject* name = nullptr;
      IStringObject* data = nullptr;
      HRESULT result = key->EnumValue(i, &name, &data);
      if (FAILED(result)) {
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS), result);
        break;
      }
      LPCWSTR text = nullptr;
      name->GetBuffer(&text);
      std::optional<std::u16string> value;
      // The call succeeds with a null data object for a value without data; it stays nullopt and
      // so differs from an empty text.
      if (data) {
        LPCWSTR dataText = nullptr;
        data->GetBuffer(&dataText);
        // Copied before the release, because the buffer belongs to the string object. The name
        // below is likewise released only once its text is in the list.
        value = dataText;
        data->Release();
      }
      out.emplace_back(text, value);
      name->Release();
    }
    return out;
  }
  // Gives nullopt when the query fails, as for a missing name. Use Values instead where a value
  // without data must be told from one with empty data.
  static std::optional<std::u16string> Query(IShrKeyStore* key, const char16_t* name) {
    IStringObject* data = nullptr;
    if (FAILED(key->QueryValue(name, &data))) return std::nullopt;
    LPCWSTR text = nullptr;
    if (data) data->GetBuffer(&text);
    std::u16string out(text::View(text));
    if (data) data->Release();
    return out;
  }
};

TEST_F(KeyStoreTest, ATargetFileReadsThroughTheStore) {
  // The liblist line stands after @end, so finding it at the root shows that values after a
  // section belong to the root again.
  WriteBytes("app.qxt",
             "Save Format v1.0\r\nappname \"demo\";\r\napplib \"lib\\app.qxl\";\r\nType \"web\";\r\n"
             "@begin Projects\r\n 0 \"exe\\demo.qxp\";\r\n 1 \"other project\";\r\n@end;\r\nliblist \"a.qxl;b.qxl\";\r\n");
  IShrKeyStore* root = Open("app.qxt", kStoreRead);
  ASSERT_TRUE(root);
  EXPECT_EQ(u"web", Query(root, u"type"));  // names compare without regard to case
  EXPECT_EQ(u"a.qxl;b.qxl", Query(root, u"LIBLIST"));
  // Starts as a non-null marker, which is not dereferenced, to show that a failed query sets the
  // pointer to null.
  IStringObject* missing = reinterpret_cast<IStringObject*>(1);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), root->QueryValue(u"kind", &missing));
  EXPECT_EQ(nullptr, missing);
  IShrKeyStore* projects = nullptr;
  ASSERT_EQ(S_OK, root->OpenSubKey(u"projects", kStoreRead, &projects));
  using Values = std::vector<std::pair<std::u16string, std::optional<std::u16string>>>;
  EXPECT_EQ((Values{{u"0", u"exe\\demo.qxp"}, {u"1", u"other project"}}), KeyStoreTest::Values(projects));
  // A key opened for reading changes nothing.
  EXPECT_EQ(E_ACCESSDENIED, root->SetValue(u"type", u"qx"));
  EXPECT_EQ(E_ACCESSDENIED, projects->DeleteValue(u"0"));
  IShrKeyStore* none = nullptr;
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), root->OpenSubKey(u"Objects", kStoreAll, &none));
  // Refused because the section would have to be added through a root opened for reading. For a
  // section that already exists the same call succeeds on such a root, as later tests rely on.
  EXPECT_EQ(E_ACCESSDENIED, root->CreateSubKey(u"Objects", kStoreAll, &none));
  projects->Release();
  root->Release();
  EXPECT_EQ(std::string::npos, ReadBytes("app.qxt").find("Objects"));
}

TEST_F(KeyStoreTest, ValuesRoundTripThroughTheFileInTheirOrder) {
  IShrKeyStore* root = Open("map.qxg", kStoreWrite);
  ASSERT_TRUE(root);
  EXPECT_FALSE(std::filesystem::exists(Host("map.qxg")));  // opening makes no file
  IShrKeyStore* objects = Sub(root, u"Objects", true);
  ASSERT_TRUE(objects);
  EXPECT_TRUE(std::filesystem::exists(Host("map.qxg")));  // a new sub-key is written at once
  // The rows after the first hold what the file's own syntax uses or could lose: blanks, quotes,
  // the tilde, semicolons, a leading @, line breaks, a tab, and empty names and data.
  const std::pair<const char16_t*, const char16_t*> written[] = {
      {u"lib\\w_main.srw", u"lib\\app.qxl"},
      {u"with blank.srw", u""},
      {u"quote\"and~tilde;", u"data \"quoted\" ~1 and ;"},
      {u"@at", u"line\r\nbreak\ttab"},
      {u"", u"empty name"},
  };
  for (auto [name, data] : written) EXPECT_EQ(S_OK, objects->SetValue(name, data));
  EXPECT_EQ(S_OK, objects->SetValue(u"no data", nullptr));
  // Names the first value in capitals: the data is replaced, while the place and the first
  // spelling stay. The file check below expects the line lib\w_main.srw "lib\other.qxl" right
  // after @begin.
  EXPECT_EQ(S_OK, objects->SetValue(u"LIB\\W_MAIN.SRW", u"lib\\other.qxl"));  // replaced in its place
  objects->Release();
  root->Release();

  std::string file = ReadBytes("map.qxg");
  EXPECT_NE(std::string::npos, file.find("@begin Objects\r\n lib\\w_main.srw \"lib\\other.qxl\";\r\n")) << file;
  EXPECT_NE(std::string::npos, file.find("@end;")) << file;

  // Opened afresh after the first keys were released, so that the values come from the written
  // file.
  IShrKeyStore* again = Open("map.qxg", kStoreRead);
  ASSERT_TRUE(again);
  IShrKeyStore* read = Sub(again, u"OBJECTS");
  ASSERT_TRUE(read);
  using Values = std::vector<std::pair<std::u16string, std::optional<std::u16string>>>;
  // Built from the rows written, with the first one's data replaced. The value set with null has
  // to come back without data rather than as an empty text.
  Values expected{{u"lib\\w_main.srw", u"lib\\other.qxl"}};
  for (size_t i = 1; i < std::size(written); ++i) expected.emplace_back(written[i].first, written[i].second);
  expected.emplace_back(u"no data", std::nullopt);
  EXPECT_EQ(expected, KeyStoreTest::Values(read));
  read->Release();
  again->Release();
}

TEST_F(KeyStoreTest, ChangesKeepOtherLinesAndDeleteOnlyTheirValue) {
  WriteBytes("map.qxg", "Save Format v1.0\r\n@begin Objects\r\n a.srw \"x.qxl\";\r\n b.srw \"x.qxl\";\r\n@end;\r\n"
                        "@begin Libraries\r\n x.qxl \"\";\r\n@end;\r\n");
  // The root is read-only, as a map's is; its sections are opened for writing.
  IShrKeyStore* root = Open("map.qxg", kStoreRead);
  ASSERT_TRUE(root);
  IShrKeyStore* objects = Sub(root, u"Objects", true);
  ASSERT_TRUE(objects);
  // Deleted under another letter case; the second try fails because the value is gone.
  EXPECT_EQ(S_OK, objects->DeleteValue(u"A.SRW"));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), objects->DeleteValue(u"a.srw"));
  objects->Release();
  root->Release();
  EXPECT_EQ("Save Format v1.0\r\n@begin Objects\r\n b.srw \"x.qxl\";\r\n@end;\r\n@begin Libraries\r\n x.qxl \"\";\r\n@end;\r\n",
            ReadBytes("map.qxg"));
}

// A name holding a null character cannot be asked for by name: the line is not a value, and a rewrite keeps it.
TEST_F(KeyStoreTest, ANameHoldingANullCharacterIsKeptAsALineNotAValue) {
  using namespace std::string_literals;
  // The s suffix keeps the whole length of the literal; without it the text would end at the null
  // character after the a.
  WriteBytes("odd.qxt", "a\0b \"x\";\r\nc \"y\";\r\n"s);
  IShrKeyStore* root = Open("odd.qxt", kStoreRead | KEY_SET_VALUE);
  ASSERT_TRUE(root);
  using List = std::vector<std::pair<std::u16string, std::optional<std::u16string>>>;
  EXPECT_EQ((List{{u"c", u"y"}}), Values(root));
  EXPECT_EQ(S_OK, root->SetValue(u"d", u"z"));
  root->Release();
  EXPECT_EQ("a\0b \"x\";\r\nc \"y\";\r\nd \"z\";\r\n"s, ReadBytes("odd.qxt"));
}

TEST_F(KeyStoreTest, AReadOnlyFileRefusesChangesAndKeepsItsValues) {
  WriteBytes("map.qxg", "@begin Objects\r\n a.srw \"\";\r\n@end;\r\n");
  ASSERT_TRUE(SetFileAttributesW(Win("map.qxg").c_str(), FILE_ATTRIBUTE_READONLY));
  IShrKeyStore* root = Open("map.qxg", kStoreRead);
  ASSERT_TRUE(root);
  // Opening the section succeeds although the file is read-only and kStoreAll is asked for; the
  // refusal comes with the first attempt to change something.
  IShrKeyStore* objects = Sub(root, u"Objects", true);
  ASSERT_TRUE(objects);
  EXPECT_EQ(E_ACCESSDENIED, objects->SetValue(u"b.srw", u""));
  EXPECT_EQ(E_ACCESSDENIED, objects->DeleteValue(u"a.srw"));
  IShrKeyStore* added = nullptr;
  EXPECT_EQ(E_ACCESSDENIED, objects->CreateSubKey(u"More", kStoreAll, &added));
  using Values = std::vector<std::pair<std::u16string, std::optional<std::u16string>>>;
  // Read again after the refusals, to show that a change the file did not take is not left behind
  // in the key either.
  EXPECT_EQ((Values{{u"a.srw", u""}}), KeyStoreTest::Values(objects));
  objects->Release();
  root->Release();
  EXPECT_EQ("@begin Objects\r\n a.srw \"\";\r\n@end;\r\n", ReadBytes("map.qxg"));
}

TEST_F(KeyStoreTest, FilesThatCannotBeOpened) {
  std::filesystem::create_directory(Host("folder.qxt"));
  Open("missing.qxt", kStoreRead, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  Open("folder.qxt", kStoreWrite, E_ACCESSDENIED);
  // A file that is not UTF-8 is read in the ANSI code page.
  WriteBytes("ansi.qxt", "name \"caf\xE9\";\r\n");
  // In UTF-8 the byte E9 must be followed by continuation bytes, but here a quote follows, so the
  // file is not UTF-8 and the byte is read as é.
  IShrKeyStore* root = Open("ansi.qxt", kStoreRead);
  ASSERT_TRUE(root);
  EXPECT_EQ(u"caf\u00E9", Query(root, u"name"));
  root->Release();
}

TEST(PathKeysTest, KeysAreRelativeToTheRootAndRebuildTheFullPath) {
  struct Case {
    const char16_t* path;
    const char16_t* root;
    const char16_t* key;
    int withinRoot;
  };
  const Case cases[] = {
      {u"C:\\ws\\lib\\w_main.srw", u"C:\\ws", u"lib\\w_main.srw", 1},
      {u"C:\\ws\\lib\\w_main.srw", u"c:\\WS\\", u"lib\\w_main.srw", 1},  // letter case and a trailing "\"
      {u"C:\\wsx\\a.srw", u"C:\\ws", u"C:\\wsx\\a.srw", 0},             // a neighbour, not below the root
      {u"D:\\other\\a.srw", u"C:\\ws", u"D:\\other\\a.srw", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path) + " under " + text::ToUtf8(c.root));
    LPWSTR key = ShrMakeRelativePath(c.path, c.root);
    ASSERT_TRUE(key);
    EXPECT_EQ(std::u16string(c.key), key);
    LPWSTR full = ShrMakeFullPath(c.root, key);
    ASSERT_TRUE(full);
    EXPECT_TRUE(text::EqualNoCase(c.path, full)) << text::ToUtf8(full);
    // Takes the key, not the original path: a relative key is within the root, while a full path,
    // or one that climbs out with .. as below, is not.
    EXPECT_EQ(c.withinRoot, ShrStrMatch(key, c.root));
    ShrFree(full);
    ShrFree(key);
  }
  EXPECT_EQ(0, ShrStrMatch(u"..\\outside", u"C:\\ws"));
  EXPECT_EQ(nullptr, ShrMakeRelativePath(nullptr, u"C:\\ws"));
}

}  // namespace
