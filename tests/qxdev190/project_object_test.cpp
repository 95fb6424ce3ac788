// A target's project object as the object menus and the painter's project commands reach it: from the
// application object of the target's context record, opened on a project entry, then run, debugged or asked
// whether the project can be published; the host records what it is asked to run.
#include <qxsys190/ide_messages.h>

#include "dev_fixture.h"

namespace {

using devtest::CallSlot;
using devtest::DemoWorkspaceTest;
using devtest::Lines;

class ProjectObjectTest : public DemoWorkspaceTest {
 protected:
  void SetUp() override {
    DemoWorkspaceTest::SetUp();
    WriteEntries(m_shared,
                 {{u"j_publish.srj", Lines({u"TYPE:{BC707035-5C76-4FF9-A7CF-A30D600FED21}", u"PUBLISH:1"})},
                  {u"j_build.srj", Lines({u"EXE:demo.exe,,Demo,1", u"TYPE:{8008E5F2-833D-4D59-8B89-923ADF14D4CE}"})},
                  {u"j_private.srj", Lines({u"TYPE:{BC707035-5C76-4FF9-A7CF-A30D600FED21}", u"PUBLISH:0"})},
                  {u"j_broken.srj", Lines({u"TYPE:{BC707035-5C76}"})}});
    qxsys::TakeIdeEvents();
  }
  void TearDown() override {
    for (IUnknown* project : m_projects) project->Release();
    DemoWorkspaceTest::TearDown();
  }
  // The project object of a target's record, asked as the menus ask it; kept until the test ends.
  IUnknown* ProjectOf(IdeContext* record) {
    void* out = nullptr;
    EXPECT_EQ(S_OK, DevQueryInterface(record->application, IID_IQX_DevProject, &out));
    if (out) m_projects.push_back(static_cast<IUnknown*>(out));
    return static_cast<IUnknown*>(out);
  }
  // Operation 3 with string objects of the library path and the name, and three zeros.
  static HRESULT Open(IUnknown* project, const std::u16string& library, const std::u16string& name,
                      LONG* opened) {
    IStringObject* libraryText = nullptr;
    IStringObject* nameText = nullptr;
    ShrStringCreate(library.c_str(), &libraryText);
    ShrStringCreate(name.c_str(), &nameText);
    HRESULT result = CallSlot<HRESULT>(project, 3, libraryText, nameText, LONG{0}, LONG{0}, LONG{0}, opened);
    libraryText->Release();
    nameText->Release();
    return result;
  }
  // Operation 8: its result and the state it wrote.
  static std::pair<HRESULT, LONG> PublishState(IUnknown* project) {
    LONG state = -1;
    HRESULT result = CallSlot<HRESULT>(project, 8, &state);
    return {result, state};
  }
  static constexpr std::pair<HRESULT, LONG> kNotOpen = {E_UNEXPECTED, 0};
  // What the host recorded of the project objects: "call lParam-is-record text".
  std::vector<std::string> Recorded(IdeContext* record) {
    std::vector<std::string> lines;
    for (const auto& event : qxsys::TakeIdeEvents()) {
      if (!event.call.starts_with("Project.")) continue;
      lines.push_back(event.call + (event.lParam == reinterpret_cast<LPARAM>(record) ? " " : " <other> ") +
                      text::ToUtf8(event.text));
    }
    return lines;
  }

  std::vector<IUnknown*> m_projects;
};

TEST_F(ProjectObjectTest, AnOpenedProjectRunsAndDebugsInItsTargetAndTellsWhetherItPublishes) {
  IUnknown* project = ProjectOf(m_appRecord);
  ASSERT_NE(nullptr, project);
  const std::string shared = text::ToUtf8(m_shared);
  struct Case {
    const char16_t* name;
    LONG publish;
  };
  for (const Case& c : {Case{u"j_publish", 1}, Case{u"j_private", 0}, Case{u"j_build", 0}}) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    LONG opened = -1;
    ASSERT_EQ(S_OK, Open(project, m_shared, c.name, &opened));
    EXPECT_EQ(1, opened);
    EXPECT_EQ(std::make_pair(S_OK, c.publish), PublishState(project));
  }
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(project, 5));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(project, 6));
  EXPECT_EQ((std::vector<std::string>{"Project.Open " + shared + "(j_publish)", "Project.Open " + shared + "(j_private)",
                                      "Project.Open " + shared + "(j_build)", "Project.Run " + shared + "(j_build)",
                                      "Project.Debug " + shared + "(j_build)"}),
            Recorded(m_appRecord));

  // Another target's application gives a project object of that target.
  IUnknown* tools = ProjectOf(m_toolsRecord);
  ASSERT_NE(nullptr, tools);
  EXPECT_NE(project, tools);
  ASSERT_EQ(S_OK, Open(tools, m_shared, u"j_publish", nullptr));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(tools, 5));
  EXPECT_EQ((std::vector<std::string>{"Project.Open " + shared + "(j_publish)", "Project.Run " + shared + "(j_publish)"}),
            Recorded(m_toolsRecord));
}

TEST_F(ProjectObjectTest, AProjectThatDoesNotOpenIsNeitherRunNorPublished) {
  IUnknown* project = ProjectOf(m_appRecord);
  ASSERT_NE(nullptr, project);
  // Nothing open yet.
  EXPECT_EQ(E_UNEXPECTED, CallSlot<HRESULT>(project, 5));
  EXPECT_EQ(E_UNEXPECTED, CallSlot<HRESULT>(project, 6));
  EXPECT_EQ(kNotOpen, PublishState(project));

  struct Case {
    const char* name;
    std::u16string library;
    std::u16string project;
    HRESULT result;
  };
  const Case kCases[] = {
      {"a project that is not in the library", m_app, u"j_publish", HRESULT_FROM_WIN32(ERROR_NOT_FOUND)},
      {"a project whose text does not read", m_shared, u"j_broken", HRESULT_FROM_WIN32(ERROR_BAD_FORMAT)},
      {"a library that is not there", Path(u"gone.qxl"), u"j_publish", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"an empty name", m_shared, u"", E_INVALIDARG},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each time after a project that opened: a failed open closes it.
    ASSERT_EQ(S_OK, Open(project, m_shared, u"j_publish", nullptr));
    LONG opened = -1;
    EXPECT_EQ(c.result, Open(project, c.library, c.project, &opened));
    EXPECT_EQ(0, opened);
    EXPECT_EQ(E_UNEXPECTED, CallSlot<HRESULT>(project, 5));
    EXPECT_EQ(kNotOpen, PublishState(project));
  }
  EXPECT_EQ(E_INVALIDARG, CallSlot<HRESULT>(project, 3, static_cast<IStringObject*>(nullptr),
                                            static_cast<IStringObject*>(nullptr), LONG{0}, LONG{0}, LONG{0},
                                            static_cast<LONG*>(nullptr)));
  auto recorded = Recorded(m_appRecord);
  EXPECT_EQ(std::vector<std::string>(std::size(kCases), "Project.Open " + text::ToUtf8(m_shared) + "(j_publish)"),
            recorded)
      << "only the opens that succeeded, nothing run";
}

TEST_F(ProjectObjectTest, TheQueryAnswersForAnApplicationObjectOnly) {
  IUnknown* application = m_appRecord->application;
  ASSERT_NE(nullptr, application);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_INVALIDARG, DevQueryInterface(nullptr, IID_IQX_DevProject, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(E_POINTER, DevQueryInterface(application, IID_IQX_DevProject, nullptr));

  // An object that is no application of a context record has no project object.
  IStringObject* text = nullptr;
  ASSERT_EQ(S_OK, ShrStringCreate(u"not an application", &text));
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, DevQueryInterface(text, IID_IQX_DevProject, &out));
  EXPECT_EQ(nullptr, out);
  text->Release();

  // Any other id is the object's own answer: the application object is the target's container, which looks up
  // the target's record by id.
  ASSERT_EQ(S_OK, DevQueryInterface(application, IID_IQX_ServiceContainer, &out));
  void* record = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(out, 3, &IID_IQX_IdeContext, &record));
  EXPECT_EQ(static_cast<void*>(m_appRecord), record);
  static_cast<IUnknown*>(out)->Release();

  // The project object answers its own id and no other.
  IUnknown* project = ProjectOf(m_appRecord);
  ASSERT_NE(nullptr, project);
  EXPECT_EQ(S_OK, project->QueryInterface(IID_IQX_DevProject, &out));
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(E_NOINTERFACE, project->QueryInterface(IID_IQX_ServiceContainer, &out));
}

// The project object holds what it needs of the target: the record it records runs for outlives the workspace.
TEST_F(ProjectObjectTest, AProjectOutlivesTheWorkspaceItCameFrom) {
  IUnknown* project = ProjectOf(m_appRecord);
  ASSERT_NE(nullptr, project);
  ASSERT_EQ(S_OK, Open(project, m_shared, u"j_build", nullptr));
  IdeContext* record = m_appRecord;
  ASSERT_TRUE(m_host->CloseWorkspace());
  m_appRecord = m_toolsRecord = nullptr;
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(project, 5));
  auto recorded = Recorded(record);
  ASSERT_EQ(2u, recorded.size());
  EXPECT_EQ("Project.Run " + text::ToUtf8(m_shared) + "(j_build)", recorded[1]);
}

}  // namespace
