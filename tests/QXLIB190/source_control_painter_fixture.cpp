// source_control_painter_fixture.cpp - the sample under source control with the real engine and painter.
#include "source_control_painter_fixture.h"

#include <module_export.h>
#include <qxshr190.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/log/sms_log.h"
#include "tree_fixture.h"

namespace sctest {
namespace {

// The engine's setting ids and value kinds that the upload fills.
enum : LONG { kType = 0, kName = 1, kPassword = 2, kServerUrl = 3, kLocalPath = 4, kAuthor = 10, kEmail = 11 };
constexpr LONG kText = 0;

std::u16string Utf16(const std::string& text) { return text::FromUtf8(text); }

// The log remembers, as long as its module stays loaded, that it added its tab to the output window; a later
// finish closes "the added tab". The output window goes with this test's IDE, so the log is finished while the
// IDE lives: in the module the engine writes through and in this program's own copy, which the painter uses.
void FinishLogPane() {
  if (HMODULE module = LoadLibraryW(u"QXLIB190.dll")) {
    if (auto write = QX_EXPORT(module, PL_UtilWriteSmsLog)) write(nullptr, 4, 2);
    FreeLibrary(module);
  }
  PL_UtilWriteSmsLog(nullptr, 4, 2);
  automation::PumpMessages();
}

}  // namespace

void SourceControlPainterTest::SetUp() {
  PainterTest::SetUp();
  // The single-view tree's root is the module's own workspace item, not the tree tests' stand-in.
  treetest::g_moduleWorkspaceItems = true;
  m_tools = std::make_unique<testkit::ToolEnvironment>(Home());
  WriteSampleSources();
}

void SourceControlPainterTest::TearDown() {
  if (m_painter && IsWindow(m_painter)) DestroyWindow(m_painter);
  m_painter = nullptr;
  automation::PumpMessages();
  if (m_engine) {
    auto create = QX_EXPORT(m_engine, CreateSourceControlInterface);
    if (auto* control = create ? static_cast<SourceControlNS::ISourceControl*>(create(0)) : nullptr) {
      control->CancelAllTasks();
      control->Release();
    }
    if (m_helper) m_helper->Uninitialize();
    if (m_context) m_context->engineModule = m_previousEngine;
  }
  if (m_workspaceObject) m_workspaceObject->Release();
  if (m_host) FinishLogPane();
  m_server.reset();
  treetest::g_moduleWorkspaceItems = false;
  PainterTest::TearDown();
  m_tools.reset();
}

// The sources of each of the sample's libraries below ws_objects, as the workspace upload leaves them beside
// the libraries.
void SourceControlPainterTest::WriteSampleSources() {
  std::vector<std::filesystem::path> libraries;
  for (const auto& file : std::filesystem::directory_iterator(HostPath() / "sample"))
    if (file.path().extension() == ".qxl") libraries.push_back(file.path().filename());
  ASSERT_FALSE(libraries.empty());
  ShrPool* pool = ShrHeapCreate(0);
  for (const auto& name : libraries) {
    const std::u16string library = Path(u"sample\\" + text::FromUtf8(name.string()));
    const std::filesystem::path folder = HostPath() / "sample" / "ws_objects" / (name.string() + ".src");
    std::filesystem::create_directories(folder);
    HLIBRARY opened = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, opened) << name;
    for (const std::u16string& entry : paintertest::LibraryEntryNames(library)) {
      // The source entries (".srw", ".srf", ...) are what the folder holds, under their own names, a
      // namespaced one's ":" written as "~".
      const size_t dot = entry.rfind(u'.');
      if (dot == std::u16string::npos || entry.size() != dot + 4 || entry.compare(dot + 1, 2, u"sr") != 0) continue;
      LPWSTR text = nullptr;
      int bytes = 0;
      if (PL_UtilReadEntrySource(pool, opened, entry.c_str(), &text, &bytes, nullptr) != 2 || !text) continue;
      std::ofstream(folder / text::ToUtf8(ExportFileNameOnDisk(entry)), std::ios::binary)
          << text::ToUtf8(std::u16string_view(text, static_cast<size_t>(bytes) / 2));
    }
    ShrLibraryClose(opened);
  }
  ShrHeapDestroy(pool);
  ASSERT_FALSE(std::filesystem::is_empty(HostPath() / "sample" / "ws_objects" / "app.qxl.src"));
}

void SourceControlPainterTest::UseGit() {
  testkit::MakeGitSample(HostPath(), HostPath() / "sample");
  StartHost(kContextWorkspace, false);
  ASSERT_EQ(u"", m_host->OpenWorkspace(Workspace()));
  AttachEngine(SourceControlNS::kSystemGit, Path(u"remote.git"), u"", u"");
  ASSERT_TRUE(OpenPainter(1025));
}

void SourceControlPainterTest::UseSvn(bool throughServer) {
  testkit::MakeSvnSample(HostPath(), HostPath() / "sample");
  std::u16string url = Utf16(testkit::SvnFileUrl(HostPath()));
  std::u16string user, password;
  if (throughServer) {
    m_server = std::make_unique<testkit::SvnServer>(HostPath() / "repo",
                                                    std::vector<std::pair<std::string, std::string>>{
                                                        {"ann", "ann-secret"}, {"bob", "bob-secret"}});
    ASSERT_TRUE(m_server->Running());
    url = m_server->Url();
    user = u"ann";
    password = u"ann-secret";
    testkit::RunTool(HostPath() / "ws", testkit::SvnCommand(Home(), "--username ann --password ann-secret relocate " + testkit::SvnFileUrl(HostPath()) + " " +
                                                                       text::ToUtf8(url)));
  }
  StartHost(kContextWorkspace, false);
  ASSERT_EQ(u"", m_host->OpenWorkspace(Workspace()));
  AttachEngine(SourceControlNS::kSystemSubversion, url, user, password);
  ASSERT_TRUE(OpenPainter(1025));
}

void SourceControlPainterTest::UseNoSystem() {
  std::filesystem::copy(HostPath() / "sample", HostPath() / "ws", std::filesystem::copy_options::recursive);
  testkit::RunTool(HostPath(), "git init -q --bare remote.git");
  testkit::RunTool(HostPath(), "svnadmin create repo");
  StartHost(kContextWorkspace, false);
  ASSERT_EQ(u"", m_host->OpenWorkspace(Workspace()));
  AttachEngine(SourceControlNS::kSystemNone, u"", u"", u"");
  ASSERT_TRUE(OpenPainter(1025));
}

// What the workspace upload leaves: the engine initialised on the IDE, the workspace's settings stored under
// the IDE's key and applied, which sets the workspace up with its client.
void SourceControlPainterTest::AttachEngine(LONG system, const std::u16string& url, const std::u16string& user,
                                            const std::u16string& password) {
  m_engine = LoadLibraryW(u"QXSourceControl190.dll");
  ASSERT_NE(nullptr, m_engine) << "QXSourceControl190.so must lie beside the test program";
  auto create = QX_EXPORT(m_engine, CreateSourceControlInterface);
  ASSERT_NE(nullptr, create);
  m_helper = static_cast<SourceControlNS::IHelper*>(create(3));
  ASSERT_NE(nullptr, m_helper);
  // The IDE hands the engine its workspace object, through which the engine finds the workspace file.
  m_workspaceObject = SysGetWorkspace(m_context);
  ASSERT_NE(nullptr, m_workspaceObject);
  m_record.config = m_workspaceObject;
  ASSERT_EQ(0, m_helper->Initialize(&m_record));
  ASSERT_EQ(0, m_helper->CreateRegInfo(HKEY_CURRENT_USER, kSettingsKey));
  m_previousEngine = m_context->engineModule;
  m_context->engineModule = m_engine;

  auto* config = static_cast<SourceControlNS::IConfig*>(create(2));
  ASSERT_NE(nullptr, config);
  // The engine keeps its settings while it stays loaded: a workspace under no system clears them.
  const std::u16string type = system == SourceControlNS::kSystemGit           ? u"Git"
                              : system == SourceControlNS::kSystemSubversion ? u"Subversion (SVN)"
                                                                              : u"";
  const std::u16string folder = Path(u"ws");
  const std::u16string author = Utf16(testkit::kSampleAuthor), email = Utf16(testkit::kSampleEmail);
  const std::pair<LONG, const std::u16string*> settings[] = {
      {kType, &type},         {kServerUrl, &url},   {kLocalPath, &folder}, {kName, &user},
      {kPassword, &password}, {kAuthor, &author}, {kEmail, &email}};
  for (const auto& [id, value] : settings)
    EXPECT_EQ(0, config->SetProperty(id, kText, value->c_str(), static_cast<LONG>(value->size() + 1))) << id;
  if (system != SourceControlNS::kSystemNone) {
    EXPECT_EQ(0, config->ApplyServerInfo());
  }
  config->Release();
  auto* state = static_cast<SourceControlNS::IState*>(create(1));
  ASSERT_NE(nullptr, state);
  ASSERT_EQ(system, state->GetSystemType());
}

std::string SourceControlPainterTest::Git(const std::string& arguments) const {
  return testkit::RunTool(HostPath() / "ws", "git " + arguments);
}

std::string SourceControlPainterTest::Svn(const std::string& arguments) const {
  return testkit::RunTool(HostPath() / "ws", testkit::SvnCommand(Home(), arguments));
}

void SourceControlPainterTest::Edit(const std::string& relative, const std::string& line) const {
  std::ofstream(HostPath() / "ws" / relative, std::ios::app | std::ios::binary) << "\r\n" << line << "\r\n";
}

}  // namespace sctest
