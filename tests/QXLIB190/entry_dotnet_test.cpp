// The .NET code generator command with the developer proxy: the targets described to it, its generated files
// imported and compiled into their library, failures logged and shown, and the files and their folder deleted.
#include <automation.h>
#include <qxhost/host.h>
#include <qxhost/workspace_files.h>
#include <win/text.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "entrydialogs/dotnet/dotnet_generator.h"
#include "fakes/scc_properties_fakes.h"
#include "entry_test_support.h"
#include "entrydialogs/log/sms_log.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"
#include "win/module_stand_in.h"

namespace {

// What the message box must show when the generator cannot do its work, whether the metadata or
// the proxy is to blame.
constexpr char16_t kGenerationFailed[] =
    u"Generation of .NET code failed. Possible causes:\n 1 - Missing or invalid assembly metadata";

// Sets up a drive with two libraries and a target that refers to one assembly. A test then opens a
// workspace, runs the command and looks at three things: the libraries, the boxes shown and the
// temporary folder.
class DotNetGeneratorTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    // Comes first, as the paths used below lie on the drive it prepares.
    DriveSandbox::SetUp();
    fakes::ResetSccPropertiesFakes();
    std::filesystem::create_directories(HostPath() / "ws");
    // The log's name and level are set before the host is created. TearDown resets these fakes so
    // that they do not reach other tests.
    fakes::SccProperties().available = true;
    fakes::SccProperties().logFile = Path(u"ws\\qxsms.log");
    fakes::SccProperties().logLevel = 1;
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    // Borrowed from the host, so it must not be used once the host is reset.
    m_context = m_host->Context();
    // The second library is never the place to import into. It is there to show that generated
    // code goes to the application's library and nowhere else.
    for (auto name : {u"ws\\app.qxl", u"ws\\tools.qxl"}) ASSERT_EQ(0, ShrLibraryCreate(nullptr, Path(name).c_str(), u""));
    qxhost::TargetDefinition app{Path(u"ws\\app.qxt"), u"app", Path(u"ws\\app.qxl"),
                                 {Path(u"ws\\app.qxl"), Path(u"ws\\tools.qxl")}};
    app.assemblies = {Path(u"net\\Sales.Orders.qxm")};
    // A small assembly that the generator accepts. The failure test removes or overwrites this
    // very file.
    MakeFile("net/Sales.Orders.qxm",
             "assembly Sales.Orders\nclass Order\n  method GetTotal(int currency) returns decimal\nend class\n"
             "end assembly\n");
    ASSERT_TRUE(qxhost::WriteTargetFile(app));
  }
  void TearDown() override {
    // Done here and not at the end of the test that loads other modules, so it also happens when
    // an ASSERT ends that test early.
    platform::SetModuleStandIn(u"qxdevproxy190.dll", u"");
    PL_UtilWriteSmsLog(nullptr, 4, 2);
    // Messages still waiting are delivered while the host exists.
    automation::PumpMessages();
    m_host.reset();
    fakes::ResetSccPropertiesFakes();
    DriveSandbox::TearDown();
  }

  // Writes the workspace file and opens it; an empty string from the host means success. An ASSERT
  // that fails in here leaves this helper but not the calling test.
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
    // The search gives the direct children of the folder, a subfolder by its own name. A folder
    // the generator leaves behind therefore shows as one more name.
    WIN32_FIND_DATAW found = {};
    HANDLE find = FindFirstFileW((folder + u"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first entry, so it is handled before the next one
    // is asked for.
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
  // Other programs may keep things in the temporary folder, so the tests compare before and after
  // and do not expect it to be empty.
  std::vector<std::u16string> before = TempContents();
  testkit::AutomationGuard guard;
  EXPECT_EQ(0, PL_OpenDotNetCodeGenerator(m_context));
  // The .sru entry is the imported source and the .udo entry exists only after compiling, so the
  // pair proves both steps.
  EXPECT_EQ((std::vector<std::u16string>{u"n_app_dotnet.sru", u"n_app_dotnet.udo"}),
            entrytest::EntryNames(Path(u"ws\\app.qxl")))
      << "imported into the application library and compiled there";
  EXPECT_EQ(std::vector<std::u16string>{}, entrytest::EntryNames(Path(u"ws\\tools.qxl")));
  EXPECT_EQ(before, TempContents()) << "the generated file and its folder are gone";
  EXPECT_TRUE(guard.Seen().empty()) << "nothing failed, nothing is shown";
}

TEST_F(DotNetGeneratorTest, AFailedGenerationIsShownAndAnswersFailure) {
  OpenWorkspace({Path(u"ws\\app.qxt")});
  struct Case {
    const char* name;
    const char* metadata;  // null: the assembly's metadata file is missing
  };
  // The first case removes the file made by SetUp, and the second writes it anew with content the
  // generator cannot read.
  for (const Case& c : {Case{"missing metadata", nullptr},
                        Case{"malformed metadata", "assembly Sales.Orders\nclass Order\n  interface I\nend class\n"}}) {
    SCOPED_TRACE(c.name);
    if (c.metadata)
      MakeFile("net/Sales.Orders.qxm", c.metadata);
    else
      std::filesystem::remove(HostPath() / "net" / "Sales.Orders.qxm");
    // Taken after the metadata was changed and right before the command, so a difference can come
    // from the command alone.
    std::vector<std::u16string> before = TempContents();
    {
      testkit::AutomationGuard guard;
      guard.OnMessageBox(kGenerationFailed, IDOK);
      EXPECT_EQ(-1, PL_OpenDotNetCodeGenerator(m_context));
      // One box and no more: a failure reported a second time further up would add an entry.
      EXPECT_EQ(std::vector<std::string>{"message box: \"Library\""}, guard.Seen());
    }
    EXPECT_EQ(std::vector<std::u16string>{}, entrytest::EntryNames(Path(u"ws\\app.qxl"))) << "nothing imported";
    EXPECT_EQ(before, TempContents()) << "nothing left behind";
  }
}

TEST_F(DotNetGeneratorTest, AProxyThatCannotBeHadIsShownAndAnswersFailure) {
  OpenWorkspace({Path(u"ws\\app.qxt")});
  struct Case {
    const char* name;
    const char16_t* proxy;  // what loads in the developer proxy's place
    bool loads;
    bool exports;
  };
  // The proxy can fail at three successive points: the library does not load, it loads but lacks
  // the export, or the export is there and yields no proxy.
  for (const Case& c : {Case{"a proxy that does not load", u"qxnosuchproxy.dll", false, false},
                        Case{"a proxy without its export", u"qxtestvm.dll", true, false},
                        Case{"a proxy that makes none", u"qxtestdevproxy.dll", true, true}}) {
    SCOPED_TRACE(c.name);
    // From here on, loading qxdevproxy190.dll gives the case's module, for the test's own probe as
    // well as for the command.
    platform::SetModuleStandIn(u"qxdevproxy190.dll", c.proxy);
    const bool loadedBefore = GetModuleHandleW(c.proxy) != nullptr;
    HMODULE stand = LoadLibraryW(u"qxdevproxy190.dll");
    ASSERT_EQ(c.loads, stand != nullptr);
    if (stand) {
      EXPECT_EQ(c.exports, GetProcAddress(stand, "CreateDevProxyInterface") != nullptr);
      // Without this the probe's own reference would keep the module loaded and upset the
      // comparison after the command.
      FreeLibrary(stand);
    }
    std::vector<std::u16string> before = TempContents();
    {
      testkit::AutomationGuard guard;
      guard.OnMessageBox(kGenerationFailed, IDOK);
      EXPECT_EQ(-1, PL_OpenDotNetCodeGenerator(m_context));
      EXPECT_EQ(std::vector<std::string>{"message box: \"Library\""}, guard.Seen());
    }
    EXPECT_EQ(loadedBefore, GetModuleHandleW(c.proxy) != nullptr) << "what the command loaded, it freed";
    EXPECT_EQ(std::vector<std::u16string>{}, entrytest::EntryNames(Path(u"ws\\app.qxl"))) << "nothing imported";
    EXPECT_EQ(before, TempContents()) << "nothing left behind";
  }
}

// Having nothing to generate is success, 0, and not the -1 of a failed generation.
TEST_F(DotNetGeneratorTest, NoWorkspaceItemsNoGeneration) {
  struct Case {
    const char* name;
    bool workspace;
  };
  // The case without a workspace has to come first, since the host keeps the workspace opened by
  // the second one.
  for (const Case& c : {Case{"no workspace", false}, Case{"a workspace without targets", true}}) {
    SCOPED_TRACE(c.name);
    if (c.workspace) OpenWorkspace({});
    std::vector<std::u16string> before = TempContents();
    EXPECT_EQ(0, PL_OpenDotNetCodeGenerator(m_context));
    EXPECT_EQ(std::vector<std::u16string>{}, entrytest::EntryNames(Path(u"ws\\app.qxl")));
    EXPECT_EQ(before, TempContents()) << "the generator wrote nothing";
  }
}

TEST_F(DotNetGeneratorTest, FailuresAreLoggedAndShownWithOkOnly) {
  OpenWorkspace({Path(u"ws\\app.qxt")});
  // The file is well formed and can be imported, but its ancestor does not exist, so the failure
  // comes later, on compiling.
  MakeFile("gen/n_broken.sru", "$QXExportHeader$n_broken.sru\r\nglobal type n_broken from no_such_class\r\nend type\r\n");
  testkit::AutomationGuard guard;
  std::u16string shown;
  std::u16string caption;
  // Copies the text and caption, because the window is gone by the time they are checked.
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
    shown = modal.text;
    caption = modal.caption;
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
  });
  // Calls the import step directly, which lets the test supply a broken file that the generator
  // would not write.
  qxlib::DotNetImportGenerated(m_context, Path(u"ws\\app.qxl"), {Path(u"gen\\n_broken.sru")});
  EXPECT_EQ(u"Compile failure", caption);
  EXPECT_NE(std::u16string::npos, shown.find(u"One or more Orvanta objects failed to compile")) << text::ToUtf8(shown);
  EXPECT_EQ(std::u16string::npos, shown.find(u"roll back")) << "nothing is rolled back, so no Cancel offers it";
  std::vector<std::u16string> lines = m_host->OutputLines(u"Default", u"Source Control");
  // Its ancestor is resolved only when it is regenerated.
  std::u16string expected = u"Compile/Import failure in Phase 3 for " + Path(u"ws\\app.qxl") + u"(n_broken.sru)";
  // Searches all lines, as others may be logged too, and ignores case, since the logged path may
  // be spelled differently.
  EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [&](const std::u16string& line) {
              return text::EqualNoCase(line, expected);
            })) << text::ToUtf8(expected) << " in " << testing::PrintToString(lines);
}

// The missing file stands between two good ones, so n_two can arrive only if the import goes on
// after the gap.
TEST_F(DotNetGeneratorTest, MissingFilesAreSkipped) {
  OpenWorkspace({Path(u"ws\\app.qxt")});
  MakeFile("gen/n_one.sru", "$QXExportHeader$n_one.sru\r\nglobal type n_one from serviceobject\r\nend type\r\n");
  MakeFile("gen/n_two.sru", "$QXExportHeader$n_two.sru\r\nglobal type n_two from serviceobject\r\nend type\r\n");
  testkit::AutomationGuard guard;
  qxlib::DotNetImportGenerated(m_context, Path(u"ws\\app.qxl"),
                               {Path(u"gen\\n_one.sru"), Path(u"gen\\missing.sru"), Path(u"gen\\n_two.sru")});
  // Both objects have source and compiled entries, so skipping a file does not keep the rest from
  // being compiled.
  EXPECT_EQ((std::vector<std::u16string>{u"n_one.sru", u"n_one.udo", u"n_two.sru", u"n_two.udo"}),
            entrytest::EntryNames(Path(u"ws\\app.qxl")));
  EXPECT_TRUE(guard.Seen().empty()) << "nothing failed, nothing is shown";

  // Every file missing: nothing to import, nothing compiled.
  qxlib::DotNetImportGenerated(m_context, Path(u"ws\\tools.qxl"), {Path(u"gen\\missing.sru")});
  EXPECT_EQ(std::vector<std::u16string>{}, entrytest::EntryNames(Path(u"ws\\tools.qxl")));
}

// Needs no drive or host, as these two functions work on strings alone.
TEST(DotNetFileList, SplitAndNames) {
  struct Case {
    const char16_t* list;
    std::vector<std::u16string> paths;
  };
  // Semicolons separate the paths and empty pieces are dropped: ";T:\a\one.sru;;" gives one path,
  // and an empty list gives none.
  const Case kCases[] = {
      {u"T:\\a\\one.sru", {u"T:\\a\\one.sru"}},
      {u"T:\\a\\one.sru;T:\\a\\two.sru", {u"T:\\a\\one.sru", u"T:\\a\\two.sru"}},
      {u";T:\\a\\one.sru;;", {u"T:\\a\\one.sru"}},
      {u"", {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.paths, qxlib::DotNetSplitFileList(c.list)) << text::ToUtf8(c.list);
  // The generated files are imported and then deleted by these paths: a cut one would name another file.
  const std::u16string deep = u"T:\\" + std::u16string(300, u'x') + u".sru";
  // The path has 3 + 300 + 4 = 307 characters, more than the 260 of MAX_PATH, and must come back
  // whole. The semicolon after it adds no empty entry.
  EXPECT_EQ(std::vector<std::u16string>{deep}, qxlib::DotNetSplitFileList(deep + u";"));
  // Both kinds of slash count and the last one decides; a name without a slash comes back
  // unchanged.
  EXPECT_EQ(u"one.sru", qxlib::DotNetFileNameOf(u"T:\\a/b\\one.sru"));
  EXPECT_EQ(u"two.sru", qxlib::DotNetFileNameOf(u"a/two.sru"));
  EXPECT_EQ(u"plain.sru", qxlib::DotNetFileNameOf(u"plain.sru"));
}

}  // namespace
