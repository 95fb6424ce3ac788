// The style library executables are built with: the one the IDE's library list names, last one first; and
// the sample, whose target lists the traditional style, builds whole with either style.
#include "dev_fixture.h"

namespace {

using devtest::DevTest;

class StyleLibraryTest : public DevTest {
 protected:
  static std::pair<LONG, std::u16string> StylePath(LONG capacity = DEV_PATH_CHARS) {
    std::vector<WCHAR> path(DEV_PATH_CHARS, u'#');
    LONG found = DevGetStylePath(path.data(), capacity);
    return {found, path.data()};
  }
  // Where an installed IDE keeps its style libraries: beside the program.
  static std::u16string Installed() {
    WCHAR program[MAX_PATH] = {};
    std::u16string path(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
    return path.substr(0, path.rfind(u'\\') + 1) + DEV_STYLE_TRADITIONAL;
  }
};

TEST_F(StyleLibraryTest, TheLastStyleLibraryOfTheIdesListIsTheOne) {
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Installed().c_str())) << "no style library is installed";
  const std::u16string traditional = Path(u"styles\\" DEV_STYLE_TRADITIONAL);
  const std::u16string contemporary = Path(u"STYLES\\DXSTYLECONTEMP190.QXL");
  const std::u16string lookalike = Path(u"my" DEV_STYLE_TRADITIONAL);
  struct Case {
    const char* name;
    std::vector<std::u16string> libraries;
    LONG found;
    std::u16string path;
  };
  const Case cases[] = {
      {"the traditional style", {m_app, traditional}, 1, traditional},
      {"the contemporary style, named in capitals", {contemporary, m_app}, 1, contemporary},
      {"both", {traditional, m_app, contemporary}, 1, contemporary},
      {"none, only a library of a like name", {m_app, lookalike}, 0, u""},
  };
  MakeLibrary(m_app);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWorkspace({{m_appTarget, u"app", m_app, c.libraries}});
    EXPECT_EQ(std::pair(c.found, c.path), StylePath());
  }
  ASSERT_TRUE(m_host->CloseWorkspace());
  EXPECT_EQ(std::pair(LONG{0}, std::u16string()), StylePath()) << "no list and nothing installed";
}

TEST_F(StyleLibraryTest, ThePathIsCutToTheCallersRoom) {
  MakeLibrary(m_app);
  const std::u16string style = Path(u"styles\\" DEV_STYLE_TRADITIONAL);
  OpenWorkspace({{m_appTarget, u"app", m_app, {m_app, style}}});
  EXPECT_EQ(std::pair(LONG{1}, style.substr(0, 9)), StylePath(10));
  WCHAR untouched = u'#';
  EXPECT_EQ(0, DevGetStylePath(&untouched, 0));
  EXPECT_EQ(u'#', untouched);
  EXPECT_EQ(0, DevGetStylePath(nullptr, DEV_PATH_CHARS));
}

// What an executable's build does with the sample: the style library in the list, switched to the other
// style for the build; the application builds whole against either.
TEST_F(StyleLibraryTest, TheSampleBuildsAgainstEitherStyle) {
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                              HostPath() / "out.txt", HostPath() / "err.txt"))
      << HostContents("err.txt");
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
  IdeContext* record = RecordOf(Path(u"sample\\app.qxt"));
  ASSERT_TRUE(record && record->vm);
  const std::u16string traditional = Path(u"sample\\" DEV_STYLE_TRADITIONAL);
  const std::u16string contemporary = Path(u"sample\\" DEV_STYLE_CONTEMPORARY);
  EXPECT_EQ(std::pair(LONG{1}, traditional), StylePath());
  EXPECT_EQ(1, DevBuild(record, 1, 1)) << text::ToUtf8(
      m_host->OutputLines(u"Default").empty() ? u"" : m_host->OutputLines(u"Default").back());

  auto libraries = SessionList(record->vm);
  std::replace(libraries.begin(), libraries.end(), traditional, contemporary);
  std::vector<LPCWSTR> table;
  for (const auto& library : libraries) table.push_back(library.c_str());
  ASSERT_EQ(1, VmSetSessionLibraryList(record->vm, table.data(), static_cast<LONG>(table.size()), 0));
  EXPECT_EQ(std::pair(LONG{1}, contemporary), StylePath());
  // The style library of the list is built with the application.
  HLIBRARY library = ShrLibraryOpen(nullptr, contemporary.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  ASSERT_EQ(0, ShrEntryDelete(library, u"w_qxstyle_logon.win"));
  ShrLibraryClose(library);
  EXPECT_EQ(1, DevBuild(record, 0, 1));
  EXPECT_NE(u"<missing>", EntryText(contemporary, u"w_qxstyle_logon.win"));
}

}  // namespace
