// The .NET code generator command with the developer proxy: the targets described to it, its generated files
// handed to the import as records, failures logged and shown, and the files and their folder deleted.
#include <automation.h>
#include <qxhost/host.h>
#include <qxhost/workspace_files.h>
#include <win/text.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "entrydialogs/dotnet/dotnet_generator.h"
#include "fakes/import_fakes.h"
#include "fakes/scc_properties_fakes.h"
#include "entrydialogs/log/sms_log.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

class DotNetGeneratorTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    fakes::ResetImportFakes();
    fakes::ResetSccPropertiesFakes();
    std::filesystem::create_directories(HostPath() / "ws");
    fakes::SccProperties().available = true;
    fakes::SccProperties().logFile = Path(u"ws\\qxsms.log");
    fakes::SccProperties().logLevel = 1;
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    m_context = m_host->Context();
    for (auto name : {u"ws\\app.qxl", u"ws\\tools.qxl"}) ASSERT_EQ(0, ShrLibraryCreate(nullptr, Path(name).c_str(), u""));
    qxhost::TargetDefinition app{Path(u"ws\\app.qxt"), u"app", Path(u"ws\\app.qxl"),
                                 {Path(u"ws\\app.qxl"), Path(u"ws\\tools.qxl")}};
    app.assemblies = {Path(u"net\\Sales.Orders.qxm")};
    ASSERT_TRUE(qxhost::WriteTargetFile(app));
  }
  void TearDown() override {
    PL_UtilWriteSmsLog(nullptr, 4, 2);
    automation::PumpMessages();
    m_host.reset();
    fakes::ResetImportFakes();
    fakes::ResetSccPropertiesFakes();
    DriveSandbox::TearDown();
  }

  void OpenWorkspace(std::vector<std::u16string> targets) {
    qxhost::WorkspaceDefinition workspace{Path(u"ws\\demo.qxw"), std::move(targets), {}};
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
  }
  // What the temporary folder holds, recursively.
  std::vector<std::u16string> TempContents() {
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::vector<std::u16string> names;
    std::u16string folder(temp);
    WIN32_FIND_DATAW found = {};
    HANDLE find = FindFirstFileW((folder + u"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      std::u16string name = found.cFileName;
      if (name != u"." && name != u"..") names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
  }

  std::unique_ptr<qxhost::IdeHost> m_host;
  IdeContext* m_context = nullptr;
};

TEST_F(DotNetGeneratorTest, GeneratedFilesAreHandedToTheImportAndDeleted) {
  OpenWorkspace({Path(u"ws\\app.qxt")});
  std::vector<std::u16string> before = TempContents();
  testkit::AutomationGuard guard;
  EXPECT_EQ(0, PL_OpenDotNetCodeGenerator(m_context));
  ASSERT_EQ(1u, fakes::Imports().calls.size());
  const std::vector<fakes::ImportedRecord>& records = fakes::Imports().calls[0];
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(u"n_app_dotnet.sru", records[0].entryName);
  EXPECT_TRUE(text::EqualNoCase(Path(u"ws\\app.qxl"), records[0].libraryPath)) << text::ToUtf8(records[0].libraryPath);
  EXPECT_EQ(u"n_app_dotnet.sru", qxlib::DotNetFileNameOf(records[0].filePath));
  EXPECT_EQ(1, records[0].status);
  EXPECT_EQ(1, records[0].flags);
  EXPECT_TRUE(records[0].fileExisted);
  EXPECT_TRUE(fakes::Imports().hadTarget[0]) << "compiled in the target's session";
  EXPECT_EQ(before, TempContents()) << "the generated file and its folder are gone";
  EXPECT_EQ(GetFileAttributesW(records[0].filePath.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(guard.Seen().empty()) << "nothing failed, nothing is shown";
}

TEST_F(DotNetGeneratorTest, NoWorkspaceItemsNoGeneration) {
  struct Case {
    const char* name;
    bool workspace;
  };
  for (const Case& c : {Case{"no workspace", false}, Case{"a workspace without targets", true}}) {
    SCOPED_TRACE(c.name);
    if (c.workspace) OpenWorkspace({});
    std::vector<std::u16string> before = TempContents();
    EXPECT_EQ(0, PL_OpenDotNetCodeGenerator(m_context));
    EXPECT_TRUE(fakes::Imports().calls.empty());
    EXPECT_EQ(before, TempContents()) << "the generator wrote nothing";
  }
}

TEST_F(DotNetGeneratorTest, FailuresAreLoggedAndShownWithOkOnly) {
  OpenWorkspace({Path(u"ws\\app.qxt")});
  fakes::Imports().failures[u"n_app_dotnet.sru"] = 7078;
  testkit::AutomationGuard guard;
  std::u16string shown;
  std::u16string caption;
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
    shown = modal.text;
    caption = modal.caption;
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  EXPECT_EQ(0, PL_OpenDotNetCodeGenerator(m_context));
  EXPECT_EQ(u"Compile failure", caption);
  EXPECT_NE(std::u16string::npos, shown.find(u"One or more Orvanta objects failed to compile")) << text::ToUtf8(shown);
  EXPECT_EQ(std::u16string::npos, shown.find(u"roll back")) << "nothing is rolled back, so no Cancel offers it";
  std::vector<std::u16string> lines = m_host->OutputLines(u"Default", u"Source Control");
  ASSERT_EQ(1u, fakes::Imports().calls.size());
  std::u16string library = fakes::Imports().calls[0].at(0).libraryPath;
  std::u16string expected = u"Compile/Import failure in Phase 2 for " + library + u"(n_app_dotnet.sru)";
  EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [&](const std::u16string& line) {
              return text::EqualNoCase(line, expected);
            })) << text::ToUtf8(expected);
}

TEST_F(DotNetGeneratorTest, MissingFilesAreSkippedAndNotUnderControlIsLogged) {
  OpenWorkspace({Path(u"ws\\app.qxt")});
  MakeFile("gen/n_one.sru", "source");
  MakeFile("gen/n_two.sru", "source");
  fakes::Imports().failures[u"n_two.sru"] = 7034;
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"One or more Orvanta objects failed", IDOK);
  qxlib::DotNetImportGenerated(m_context, Path(u"ws\\app.qxl"),
                               {Path(u"gen\\n_one.sru"), Path(u"gen\\missing.sru"), Path(u"gen\\n_two.sru")});
  ASSERT_EQ(1u, fakes::Imports().calls.size());
  std::vector<std::u16string> names;
  for (const auto& record : fakes::Imports().calls[0]) names.push_back(record.entryName);
  EXPECT_EQ((std::vector<std::u16string>{u"n_one.sru", u"n_two.sru"}), names);
  std::vector<std::u16string> lines = m_host->OutputLines(u"Default", u"Source Control");
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                   u"n_two.sru failed because object is not under source control."));

  // Every file missing: nothing to import, nothing compiled.
  fakes::ResetImportFakes();
  qxlib::DotNetImportGenerated(m_context, Path(u"ws\\app.qxl"), {Path(u"gen\\missing.sru")});
  EXPECT_TRUE(fakes::Imports().calls.empty());
}

TEST(DotNetFileList, SplitAndNames) {
  struct Case {
    const char16_t* list;
    std::vector<std::u16string> paths;
  };
  const Case kCases[] = {
      {u"T:\\a\\one.sru", {u"T:\\a\\one.sru"}},
      {u"T:\\a\\one.sru;T:\\a\\two.sru", {u"T:\\a\\one.sru", u"T:\\a\\two.sru"}},
      {u";T:\\a\\one.sru;;", {u"T:\\a\\one.sru"}},
      {u"", {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.paths, qxlib::DotNetSplitFileList(c.list)) << text::ToUtf8(c.list);
  EXPECT_EQ(259u, qxlib::DotNetSplitFileList(std::u16string(300, u'x'))[0].size());
  EXPECT_EQ(u"one.sru", qxlib::DotNetFileNameOf(u"T:\\a/b\\one.sru"));
  EXPECT_EQ(u"two.sru", qxlib::DotNetFileNameOf(u"a/two.sru"));
  EXPECT_EQ(u"plain.sru", qxlib::DotNetFileNameOf(u"plain.sru"));
}

}  // namespace
