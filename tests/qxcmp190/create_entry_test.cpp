// Extensions turned into entries: a test module for each outcome a caller reports.
#include "compiler_fixture.h"

namespace {

// Runs CmpCreateEntry over extension modules that lie beside the test program and checks both its
// result code and what it leaves behind. SetUp finds the folder and Module turns a variant into a
// path in it. After a call, Source reads an entry's text back from the library file, while
// HasExternalFunction asks the session for the class, so one shows what was written and the other
// what can be used. The messages come from the compiler's own list.
class CreateEntryTest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    WCHAR program[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::u16string path(program, length);
    // The last backslash is kept, so a file name can be appended directly: from "T:\bin\tests.exe"
    // rfind gives 6 and the first 7 characters are "T:\bin\". Without a backslash npos + 1 wraps
    // to 0 and the folder is empty.
    m_modules = path.substr(0, path.rfind(u'\\') + 1);
  }
  std::u16string Module(std::u16string_view variant) const {
    return m_modules + u"cmpext_" + std::u16string(variant) + u".dll";
  }
  // A library or entry that does not open gives an empty text, which a search then reports as not
  // found.
  std::u16string Source(const std::u16string& library, const std::u16string& entry) {
    HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    std::u16string text;
    char16_t buffer[512];
    if (file && ShrEntryOpen(file, entry.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
      // ShrEntryRead counts in bytes, up to 1024 a call here, while append counts characters,
      // hence the division by 2. Zero ends the loop, and so does a negative result.
      int read = 0;
      while ((read = ShrEntryRead(file, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(read) / 2);
      ShrEntryClose(file);
    }
    ShrLibraryClose(file);
    return text;
  }
  // Whether the class has a function of that name provided by a module.
  bool HasExternalFunction(const char16_t* object, std::u16string_view function) {
    WORD id = VmFindClassByName(m_session, m_app.c_str(), object, 0);
    // 0xFFFF is the answer for a name that no class has.
    if (id == 0xFFFF) return false;
    DWORD handle = VmGetClassHandle(m_session, id, object);
    LONG count = 0;
    WORD* indexes = VmGetFunctionIndexes(m_session, handle, 0, 1, &count);
    bool found = false;
    for (LONG i = 0; i < count; ++i) {
      LPCWSTR name = nullptr;
      LONG external = 0;
      VmArgumentRecord* arguments = VmGetClassMember(m_session, handle, indexes[i], nullptr, &name, nullptr, nullptr,
                                                     &external, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      // The name is tested for null before it is compared, since a null pointer must not become a
      // string view. A hit does not leave the loop, so each argument record is still freed.
      found = found || (name && function == name && external == 1);
      VmFree(m_session, arguments);
    }
    VmFree(m_session, indexes);
    return found;
  }

  std::u16string m_modules;
};

// Each case fails at a different stage, from loading the module to opening the library, and must
// give the code of that stage.
TEST_F(CreateEntryTest, EachOutcomeOfAnExtension) {
  MakeFile("notes.qxx", "not a module at all");
  std::u16string missingLibrary = Path(u"missing.qxl");
  struct Case {
    const char* name;
    std::u16string module;
    // A pointer, so that the last case can name a library other than m_app. It uses the good
    // module, which leaves the library as the only cause of failure.
    const std::u16string* library;
    LONG result;
  } cases[] = {
      {"a file that is no module", Path(u"notes.qxx"), &m_app, CMP_EXTENSION_NOT_A_MODULE},
      {"a module file that does not exist", Path(u"nothing.dll"), &m_app, CMP_EXTENSION_NOT_A_MODULE},
      {"a module without a description", Module(u"no_description"), &m_app, CMP_EXTENSION_NO_DESCRIPTION},
      {"a description with a syntax error", Module(u"bad_description"), &m_app, CMP_EXTENSION_BAD_DESCRIPTION},
      {"a library that does not open", Module(u"good"), &missingLibrary, CMP_EXTENSION_NO_ENTRY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, CmpCreateEntry(m_compiler, c.library->c_str(), c.module.c_str()));
  }
  // None of them wrote anything, nor left a message.
  HLIBRARY library = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READ, 0);
  // The pattern matches any entry name, so 0 means that the library is still empty.
  EXPECT_EQ(0, ShrLibraryMatchEntries(library, u"^.*$", nullptr));
  ShrLibraryClose(library);
  EXPECT_EQ(nullptr, CmpGetErrorList(m_compiler));
  // Arguments that cannot be used give -1, apart from the outcomes of an extension.
  EXPECT_EQ(-1, CmpCreateEntry(nullptr, m_app.c_str(), Module(u"good").c_str()));
  EXPECT_EQ(-1, CmpCreateEntry(m_compiler, m_app.c_str(), u""));
}

// The good module describes two objects, and each must leave a source (.sru) and a compiled entry
// (.udo).
TEST_F(CreateEntryTest, TheDescribedObjectsBecomeCompiledUserObjects) {
  EXPECT_EQ(CMP_EXTENSION_DONE, CmpCreateEntry(m_compiler, m_app.c_str(), Module(u"good").c_str()));
  for (const char16_t* entry : {u"u_ext_math.sru", u"u_ext_math.udo", u"u_ext_clock.sru", u"u_ext_clock.udo"})
    EXPECT_TRUE(Holds(m_app, entry)) << text::ToUtf8(entry);
  std::u16string source = Source(m_app, u"u_ext_math.sru");
  // The prototype names the module by its file name alone, without the folder it was loaded from.
  EXPECT_NE(std::u16string::npos,
            source.find(u"public function boolean of_swap (ref long al_a, ref long al_b) library \"cmpext_good.dll\""))
      << text::ToUtf8(source);
  EXPECT_TRUE(HasExternalFunction(u"u_ext_math", u"of_add"));
  EXPECT_TRUE(HasExternalFunction(u"u_ext_clock", u"of_now"));
  EXPECT_EQ(nullptr, CmpGetErrorList(m_compiler));

  // Any file name: the functions name the module by it.
  ASSERT_TRUE(CreateDirectoryW(Path(u"ext").c_str(), nullptr));
  // The copy is made from the .so file, although Module asks for the same module as .dll. TRUE
  // makes the copy fail if the target exists.
  ASSERT_TRUE(CopyFileW((m_modules + u"cmpext_good.so").c_str(), Path(u"ext\\math.qxx").c_str(), TRUE));
  EXPECT_EQ(CMP_EXTENSION_DONE, CmpCreateEntry(m_compiler, m_app.c_str(), Path(u"ext\\math.qxx").c_str()));
  // The entries of the first call were replaced: this source named cmpext_good.dll until now.
  EXPECT_NE(std::u16string::npos, Source(m_app, u"u_ext_clock.sru").find(u"library \"math.qxx\""));
}

// The source is written before it is compiled, so a failed compile leaves the .sru without a .udo.
// The code is the same as for a library that does not open; the message tells them apart.
TEST_F(CreateEntryTest, SourcesThatDoNotCompileStayAndTellWhy) {
  EXPECT_EQ(CMP_EXTENSION_NO_ENTRY, CmpCreateEntry(m_compiler, m_app.c_str(), Module(u"unknown_ancestor").c_str()));
  EXPECT_TRUE(Holds(m_app, u"u_ext_orphan.sru"));
  EXPECT_FALSE(Holds(m_app, u"u_ext_orphan.udo"));
  std::vector<std::u16string> expected = {m_app + u"(u_ext_orphan.udo) line 1: unknown ancestor \"u_ext_nowhere\""};
  EXPECT_EQ(expected, ErrorTexts());

  // A compiler without a session compiles in one over the library alone, and keeps its messages all the same.
  CmpCompiler* alone = CmpCreateCompiler(m_pool, nullptr);
  ASSERT_NE(nullptr, alone);
  EXPECT_EQ(CMP_EXTENSION_NO_ENTRY, CmpCreateEntry(alone, m_app.c_str(), Module(u"unknown_ancestor").c_str()));
  // The list holds this compiler's message once, not the one m_compiler already has.
  EXPECT_EQ(expected, Texts(CmpGetErrorList(alone)));
  EXPECT_EQ(CMP_EXTENSION_DONE, CmpCreateEntry(alone, m_app.c_str(), Module(u"good").c_str()));
  EXPECT_TRUE(Holds(m_app, u"u_ext_math.udo"));
}

}  // namespace
