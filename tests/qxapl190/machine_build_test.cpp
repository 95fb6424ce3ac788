// Builds of the virtual machine as the IDE runs them: a runtime library in the build bracket, cancelled with
// the Building window's Cancel button, and an executable whose progress goes to the IDE library's callback,
// cancelled with Escape in the frame.
#include <module_export.h>
#include <qxvm190.h>

#include <filesystem>

#include "build_fixture.h"
#include "ide_status_module.h"

namespace {

struct Phase {
  LONG phase;
  std::u16string name;
  std::u16string text;
  bool operator==(const Phase&) const = default;
};

std::vector<Phase> g_phases;
// What the person does at the report of that position (0 from the first); -1 for nothing.
int g_actAt = -1;
void (*g_action)() = nullptr;

void RecordPhase(ExeBuildRecord* record) {
  g_phases.push_back({record->phase, std::u16string(text::View(record->phaseName)),
                      std::u16string(text::View(record->phaseText))});
  if (static_cast<int>(g_phases.size()) - 1 == g_actAt && g_action) g_action();
}

void RecordRuntimePhase(ExeBuildRecord* record) { RecordPhase(record); }

class AplMachineBuildTest : public apltest::AplBuildFixture {
 protected:
  void SetUp() override {
    AplBuildFixture::SetUp();
    g_phases.clear();
    g_actAt = -1;
    g_action = nullptr;
    m_library = Path(u"app.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, m_library.c_str(), u""));
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (std::u16string object : {u"w_main", u"w_orders", u"w_report"}) {
      std::u16string text = u"global type " + object + u" from window\r\nend type\r\n";
      std::u16string name = object + u".srw";
      ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
      auto bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
      ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, text.data(), bytes));
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
    LPCWSTR list[] = {m_library.c_str()};
    m_session = VmOpenSession(nullptr, 0, list, 1, m_ide.pool, 0, nullptr, nullptr);
    ASSERT_NE(nullptr, m_session);
  }
  void TearDown() override {
    if (m_ideLibrary) FreeLibrary(m_ideLibrary);
    AplBuildFixture::TearDown();
  }
  bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  bool HasEntry(const char16_t* name) {
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READ, 0);
    bool found = library && ShrEntryFind(library, name) == 0;
    ShrLibraryClose(library);
    return found;
  }
  // The stand-in of the IDE library, beside the test program, loaded under the IDE library's name.
  void LoadIdeLibrary() {
    WCHAR program[MAX_PATH] = {};
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, program, MAX_PATH));
    std::u16string path(program);
    path = path.substr(0, path.rfind(u'\\')) + u"\\qxapl190_test_ide\\QXLIB190.dll";
    m_ideLibrary = LoadLibraryW(path.c_str());
    ASSERT_NE(nullptr, m_ideLibrary) << text::ToUtf8(path);
    auto setSink = QX_EXPORT(m_ideLibrary, SetExeStatusSink);
    ASSERT_NE(nullptr, setSink);
    setSink(RecordPhase);
  }
  // The options point at output, which must outlive them.
  RuntimeBuildOptions Options(const std::u16string& output) {
    RuntimeBuildOptions options{};
    options.libraryPath = m_library.c_str();
    options.outputPath = output.c_str();
    options.ideContext = &m_ide;
    options.progress = RecordRuntimePhase;
    return options;
  }

  std::u16string m_library;
  void* m_session = nullptr;
  HMODULE m_ideLibrary = nullptr;
};

TEST_F(AplMachineBuildTest, CancelInTheBuildingWindowStopsARuntimeBuild) {
  std::u16string output = Path(u"app.qxd");
  RuntimeBuildOptions options = Options(output);
  // As the Build Runtime Library dialog runs it: the bracket around the build, the frame disabled under the
  // dialog.
  EnableWindow(m_frame, FALSE);
  ASSERT_EQ(1, AplOpenBuildWindow(m_frame, m_frame));
  g_actAt = 2;  // while the second object compiles
  g_action = [] { ASSERT_TRUE(automation::ClickButton(automation::FindTopLevel(u"Building"), u"Cancel")); };
  EXPECT_EQ(0, VmBuildRuntimeLibrary(m_session, &options));
  EXPECT_EQ(DWORD{ERROR_CANCELLED}, GetLastError());
  EXPECT_EQ((std::vector<Phase>{{0, u"", u""}, {2, u"w_main.srw", m_library}, {2, u"w_orders.srw", m_library}}),
            g_phases)
      << "nothing is reported after the cancel";
  EXPECT_FALSE(Exists(output));
  EXPECT_FALSE(HasEntry(u"w_main.win")) << "a cancelled build compiles nothing";
  ASSERT_EQ(1, AplIsBuildWindowOpen());
  ASSERT_EQ(1, AplCloseBuildWindow());
  EXPECT_EQ(1, AplGetExecutableState());

  // The next bracket builds afresh.
  g_phases.clear();
  g_actAt = -1;
  ASSERT_EQ(1, AplOpenBuildWindow(m_frame, m_frame));
  EXPECT_NE(0, VmBuildRuntimeLibrary(m_session, &options));
  ASSERT_EQ(1, AplCloseBuildWindow());
  EXPECT_EQ(0, AplGetExecutableState());
  EXPECT_TRUE(Exists(output));
  EXPECT_EQ(8u, g_phases.size());
  EnableWindow(m_frame, TRUE);
}

TEST_F(AplMachineBuildTest, ExecutableBuildReportsToTheIdeLibraryAndEscapeStopsIt) {
  std::u16string runtime = Path(u"app.qxd");
  RuntimeBuildOptions compile = Options(runtime);
  compile.progress = nullptr;
  ASSERT_NE(0, VmBuildRuntimeLibrary(m_session, &compile));
  LoadIdeLibrary();
  ShrList* objects = ShrListCreate(m_ide.pool, 0);
  ExeBuildObject main{m_library.c_str(), u"w_main", 0, VM_KIND_WINDOW, 0};
  ExeBuildObject orders{m_library.c_str(), u"w_orders", 0, VM_KIND_WINDOW, 0};
  ShrListAppend(objects, &main);
  ShrListAppend(objects, &orders);
  std::u16string executable = Path(u"demo.exe");
  ExeBuildRecord record{};
  record.executablePath = executable.c_str();
  record.ideObject = &m_ide;
  record.frameWindow = m_frame;

  ASSERT_NE(0, VmBuildExecutable(m_session, &record, objects));
  EXPECT_EQ((std::vector<Phase>{{0, u"", u""},
                                {1, u"w_main.win", m_library},
                                {1, u"w_orders.win", m_library},
                                {4, executable, u""}}),
            g_phases);
  EXPECT_EQ(nullptr, record.phaseName) << "the record holds no text of the finished build";
  EXPECT_EQ(1, VmEndBuild(m_session));

  // Escape pressed in the frame while the first entry is written, as the callback lets the person's keys in.
  DeleteFileW(executable.c_str());
  g_phases.clear();
  g_actAt = 1;
  g_action = [] {
    SetFocus(SysGetContext()->frameWindow);
    ASSERT_TRUE(automation::PressKey(VK_ESCAPE));
  };
  EXPECT_EQ(0, VmBuildExecutable(m_session, &record, objects));
  EXPECT_EQ(2u, g_phases.size());
  EXPECT_FALSE(Exists(executable));
  EXPECT_EQ(1, VmEndBuild(m_session));
  EXPECT_EQ(1, AplGetExecutableState());
  for (const auto& file : std::filesystem::directory_iterator(HostPath()))
    EXPECT_FALSE(file.path().filename().string().starts_with("~")) << file.path();
}

}  // namespace
