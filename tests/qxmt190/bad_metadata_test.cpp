// Metadata files that are empty, cut short, binary or break the form give no entry, and say which line broke it
// and how; none of them harms the caller.
#include "dna_walk.h"

namespace {

class BadMetadataTest : public dnatest::AssemblyTest {
 protected:
  // The export's result for a file of those contents; no entry may come with a failure.
  HRESULT Result(std::string_view contents) {
    HRESULT result = S_OK;
    IQX_DNAEntry* entry = dnatest::CreateEntryAsTheBrowsersDo(WriteMetadata("bad.qxm", contents), &result);
    EXPECT_EQ(SUCCEEDED(result), entry != nullptr);
    if (entry) entry->Release();
    return result;
  }
};

TEST_F(BadMetadataTest, EmptyBinaryAndMissingFilesGiveNoEntry) {
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"empty", ""},
      {"only a byte-order mark", "\xEF\xBB\xBF"},
      {"only comments and blank lines", "// nothing\r\n\r\n   \r\n"},
      {"a NUL inside", std::string("assembly A\r\n\0end assembly\r\n", 27)},
      {"not UTF-8", "assembly \xC3\x28\r\nend assembly\r\n"},
      {"UTF-16", std::string("\xFF\xFE" "a\0s\0s\0e\0m\0b\0l\0y\0", 18)},
      {"an image's first bytes", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(E_FAIL, Result(c.contents));
  }
  HRESULT result = S_OK;
  EXPECT_EQ(nullptr, dnatest::CreateEntryAsTheBrowsersDo(Path(u"missing.qxm"), &result));
  EXPECT_EQ(E_FAIL, result);
  std::filesystem::create_directory(HostPath() / "folder.qxm");
  EXPECT_EQ(nullptr, dnatest::CreateEntryAsTheBrowsersDo(Path(u"folder.qxm"), &result));
  EXPECT_EQ(E_FAIL, result);
  EXPECT_EQ(nullptr, dnatest::CreateEntryAsTheBrowsersDo(u"", &result));
  EXPECT_EQ(E_INVALIDARG, result);
  EXPECT_EQ(E_POINTER, QX_CreateDNTargetDNAEntry(nullptr, u"x", Path(u"missing.qxm").c_str(), nullptr));
}

TEST_F(BadMetadataTest, AFileCutAnywhereBeforeItsEndIsRefused) {
  const std::string whole = dnatest::kSales;
  ASSERT_EQ(S_OK, Result(whole));
  const size_t end = whole.find("end assembly");
  // Every cut, at a line's end or inside it, up to the last declaration and into it.
  for (size_t cut = 1; cut < end + std::string_view("end assembly").size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(E_FAIL, Result(whole.substr(0, cut)));
  }
  // What follows the end is refused too, but comments and blank lines are not.
  EXPECT_EQ(E_FAIL, Result(whole + "class Late\r\nend class\r\n"));
  EXPECT_EQ(S_OK, Result(whole + "\r\n// done\r\n"));
}

TEST_F(BadMetadataTest, DeclarationsOutOfPlaceOrMalformedAreRefused) {
  struct Case {
    const char* name;
    const char* body;  // between the assembly's first and last line
  };
  const Case cases[] = {
      {"an unknown word", "interface IOrder\nend interface\n"},
      {"a field in a class", "class A\nfield X\nend class\n"},
      {"a method in an enumeration", "enum E\nmethod Run()\nend enum\n"},
      {"a type in an enumeration", "enum E\nclass C\nend class\nend enum\n"},
      {"a namespace in a type", "class A\nnamespace N\nend namespace\nend class\n"},
      {"a property at the top", "property int X\n"},
      {"a property without a name", "class A\nproperty int\nend class\n"},
      {"a method without arguments", "class A\nmethod Run\nend class\n"},
      {"a method with a bad ending", "class A\nmethod Run() gives int\nend class\n"},
      {"a method returning two words", "class A\nmethod Run() returns int x\nend class\n"},
      {"a field with a bad value", "enum E\nfield X = many\nend enum\n"},
      {"a field past 32 bits", "enum E\nfield X = 2147483648\nend enum\n"},
      {"a field counting past 32 bits", "enum E\nfield X = 2147483647\nfield Y\nend enum\n"},
      {"a name with a blank", "class Two Words\nend class\n"},
      {"a dotted type name", "class A.B\nend class\n"},
      {"a namespace with an empty piece", "namespace A..B\nend namespace\n"},
      {"the wrong end", "class A\nend struct\n"},
      {"an end of nothing", "end class\n"},
      {"the assembly ended inside a namespace", "namespace A\nend assembly\nend namespace\n"},
      {"a second assembly", "assembly Other\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(E_FAIL, Result(std::string("assembly A\n") + c.body + "end assembly\n"));
  }
  EXPECT_EQ(E_FAIL, Result("namespace A\nend namespace\nend assembly\n"));
  EXPECT_EQ(E_FAIL, Result("assembly\nend assembly\n"));
  // The deepest nesting taken, and one more.
  std::string deep = "assembly A\n";
  for (int i = 0; i < 32; ++i) deep += "namespace N" + std::to_string(i) + "\n";
  for (int i = 0; i < 32; ++i) deep += "end namespace\n";
  EXPECT_EQ(S_OK, Result(deep + "end assembly\n"));
  std::string deeper = "assembly A\n";
  for (int i = 0; i < 33; ++i) deeper += "class C" + std::to_string(i) + "\n";
  for (int i = 0; i < 33; ++i) deeper += "end class\n";
  EXPECT_EQ(E_FAIL, Result(deeper + "end assembly\n"));
}

// A refused file says why, and where: the line of the first declaration that breaks the form, or 0 for the file
// as a whole; a file read whole, or one that cannot be read at all, leaves no problem behind.
TEST_F(BadMetadataTest, ARefusedFileGivesItsLineAndProblem) {
  struct Case {
    const char* name;
    std::string contents;
    LONG line;
    std::u16string problem;
  };
  const Case cases[] = {
      {"an unknown word", "assembly A\n// note\n\ninterface IOrder\nend interface\nend assembly\n", 4,
       u"\"interface\" is not a declaration."},
      {"a field in a class", "assembly A\r\nclass C\r\nfield X\r\nend class\r\nend assembly\r\n", 3,
       u"A field lies in an enumeration."},
      {"empty", "", 0, u"The file is empty."},
      {"cut short", "assembly A\nclass C\n", 0, u"The file ends before \"end assembly\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IQX_DNAEntry* entry = nullptr;
    EXPECT_EQ(E_FAIL, QX_CreateDNTargetDNAEntry(nullptr, u"a.qxm", WriteMetadata("bad.qxm", c.contents).c_str(),
                                                &entry));
    EXPECT_EQ(nullptr, entry);
    LONG line = -1;
    WCHAR problem[256];
    EXPECT_EQ(S_OK, QX_GetDNAEntryProblem(&line, problem, 256));
    EXPECT_EQ(c.line, line);
    EXPECT_EQ(c.problem, std::u16string(problem));
    WCHAR small[4];
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), QX_GetDNAEntryProblem(&line, small, 4));
  }
  LONG line = -1;
  WCHAR problem[256];
  IQX_DNAEntry* entry = nullptr;
  EXPECT_EQ(E_FAIL, QX_CreateDNTargetDNAEntry(nullptr, u"a.qxm", Path(u"missing.qxm").c_str(), &entry));
  EXPECT_EQ(S_FALSE, QX_GetDNAEntryProblem(&line, problem, 256)) << "a file that is not there is not malformed";
  EXPECT_EQ(S_OK, QX_CreateDNTargetDNAEntry(nullptr, u"a.qxm",
                                            WriteMetadata("good.qxm", "assembly A\nend assembly\n").c_str(), &entry));
  ASSERT_NE(nullptr, entry);
  entry->Release();
  EXPECT_EQ(S_FALSE, QX_GetDNAEntryProblem(&line, problem, 256));
  EXPECT_EQ(0, line);
  EXPECT_EQ(u"", std::u16string(problem));
}

}  // namespace
