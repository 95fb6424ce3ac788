// entry_messages_test.cpp - message boxes of the module's strings, the dialog runner, the entry status text,
// and the context record of a target of the open workspace or of the IDE's runtime.
#include <qxhost/host.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <qxvm190.h>

#include "entrydialogs/messages/entry_messages.h"
#include "framework/module_instance.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

// kNoString is left out of the registration below on purpose: it is the id that the missing-string
// case asks for.
constexpr UINT kRefusal = 39980;   // strings and a dialog of the test's own
constexpr UINT kStatus = 39981;
constexpr UINT kNoString = 39982;
constexpr UINT kDialog = 39983;

// Initialising this constant registers the strings and the dialog as a side effect, so no test has
// to do it. SetUp reads the value, which ties every test of the fixture to a finished
// registration.
const bool kResourcesRegistered = [] {
  HINSTANCE module = qxlib::ModuleInstance();
  platform::RegisterStrings(module, {{kRefusal, u"Cannot change the application when a painter is open."},
                                     {kStatus, u"Opening %s"}});
  // The caption "Runner" is what the guard in the runner test matches on, and the IDOK button is
  // the one it clicks. Changing either leaves that test's modal dialog without an answer.
  platform::RegisterDialog(module, kDialog,
                           {WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 120, 40, u"Runner", u"", 8, u"", {},
                            {{u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 60, 7, 50, 14}}});
  return true;
}();

// Each test gets its own sandboxed drive and its own IDE host over it. The host is created after
// the sandbox and given up before it, because the host opens files that lie on the sandbox's
// drive.
class EntryMessagesTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    ASSERT_TRUE(kResourcesRegistered);
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    // Taking the events also empties the record, so whatever creating the host left there does not
    // count in tests that expect exactly one event.
    qxsys::TakeIdeEvents();
  }
  void TearDown() override {
    // The host goes first, while the drive that its open workspace refers to still exists.
    m_host.reset();
    DriveSandbox::TearDown();
  }
  IdeContext* Context() { return m_host->Context(); }

  // T:\work\demo.qxw with the targets of the names, each over T:\libs\<name>.qxl.
  void OpenWorkspace(const std::vector<std::u16string>& names) {
    // The same folders are seen two ways: HostPath() and MakeFile work on the real file system,
    // while Path() gives the drive path that the workspace and target files store. For the name
    // "app" the file libs/app.qxl is made on the host and T:\libs\app.qxl is written into the
    // target.
    std::filesystem::create_directories(HostPath() / "work");
    std::filesystem::create_directories(HostPath() / "libs");
    std::vector<std::u16string> targets;
    for (const auto& name : names) {
      std::u16string library = Path(u"libs\\" + name + u".qxl");
      MakeFile(text::ToUtf8(u"libs/" + name + u".qxl"), "");
      targets.push_back(Path(u"work\\" + name + u".qxt"));
      // The library goes in twice, once by itself and once as the only element of the list. The
      // test with one target later finds it as the first library of the target's session.
      ASSERT_TRUE(qxhost::WriteTargetFile({targets.back(), name, library, {library}}));
    }
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"work\\demo.qxw"), targets, {}}));
    // Opening answers with a text, and the empty one stands for success, so a failure prints its
    // text in the assertion. With no names the workspace is still written and opened, just with an
    // empty target list.
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"work\\demo.qxw")));
  }
  // The record a target's own services answer, as the host hands it out.
  IdeContext* TargetRecord(const std::u16string& name) {
    // Walks from the host's services to the workspace, to the named target, to that target's own
    // services and to the record there. A step that fails gives null, so callers assert on the
    // result before using it.
    IQX_Workspace* workspace = nullptr;
    if (FAILED(m_host->Services()->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&workspace))))
      return nullptr;
    IQX_Target* target = nullptr;
    HRESULT found = workspace->FindTarget(name.c_str(), &target);
    // Released before the result of the lookup is examined, so that the early return below does
    // not leave a reference behind.
    workspace->Release();
    if (FAILED(found)) return nullptr;
    IQX_ServiceContainer* services = nullptr;
    IdeContext* record = nullptr;
    if (SUCCEEDED(target->GetServices(&services))) {
      // The result is not examined here: record starts as null and stays so when the service is
      // not found.
      services->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&record));
      services->Release();
    }
    target->Release();
    // The container and the target have been released by now, so the pointer is good only as long
    // as the open workspace keeps the target. Do not use it after the host is reset.
    return record;
  }

  std::unique_ptr<qxhost::IdeHost> m_host;
};

TEST_F(EntryMessagesTest, MessageBoxesShowTheModulesStringUnderLibrary) {
  // One row is one box: the first five fields are what goes in and which button is pressed, text
  // is what the box must show. The id of the pressed button is also the expected return value.
  struct Case {
    const char* name;
    HWND owner;
    UINT id;
    UINT style;
    int button;
    std::u16string text;
  };
  const Case cases[] = {
      {"without an owner", nullptr, kRefusal, MB_OK | MB_ICONEXCLAMATION, IDOK,
       u"Cannot change the application when a painter is open."},
      {"on the frame, a question", m_host->Frame(), kRefusal, MB_YESNO | MB_ICONQUESTION, IDNO,
       u"Cannot change the application when a painter is open."},
      {"a missing string: an empty box", nullptr, kNoString, MB_OK, IDOK, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string caption;
    std::u16string shown;
    // Starts with a value that is neither null nor the frame. Otherwise the cases without an owner
    // would pass even if the handler had never run.
    HWND owner = reinterpret_cast<HWND>(1);
    testkit::AutomationGuard guard;
    // The handler has to be in place before the call, since the message box is modal and does not
    // return until a button is clicked. It reads the window first, because the click closes it.
    guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
      caption = box.caption;
      shown = box.text;
      owner = GetWindow(box.window, GW_OWNER);
      automation::Click(GetDlgItem(box.window, c.button));
    });
    EXPECT_EQ(c.button, PL_UtilMessageBoxId(c.owner, c.id, c.style));
    EXPECT_EQ(u"Library", caption);
    EXPECT_EQ(c.owner, owner);
    // Searching for an empty text succeeds at position 0 in any string, so the missing string
    // needs a check of its own: the box must not show the other registered text.
    if (c.text.empty()) {
      EXPECT_EQ(std::u16string::npos, shown.find(u"Cannot change"));
    } else {
      EXPECT_NE(std::u16string::npos, shown.find(c.text)) << text::ToUtf8(shown);
    }
  }
}

TEST_F(EntryMessagesTest, TheRunnerRunsTheModulesTemplateWithTheParameter) {
  // Static because a lambda converts to the plain function pointer DLGPROC only when it captures
  // nothing, so the parameter cannot be handed out through a local variable.
  static LPARAM s_parameter = 0;
  DLGPROC procedure = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) s_parameter = lParam;
    // The value given to EndDialog is what the runner must return. 42 differs from IDOK, so the
    // test shows that the procedure's own result comes back and not the id of the button.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, 42);
    return message == WM_INITDIALOG ? TRUE : FALSE;
  };
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Runner", [](const automation::Modal& dialog) {
    automation::Click(GetDlgItem(dialog.window, IDOK));
  });
  // The 7 must arrive as lParam of WM_INITDIALOG, where the procedure stores it, and the 42 of
  // EndDialog must come back as the result.
  EXPECT_EQ(42, PL_UtilRunDialog(7, m_host->Frame(), kDialog, procedure));
  EXPECT_EQ(7, s_parameter);
}

TEST_F(EntryMessagesTest, TheStatusNamesTheEntryWithItsLibrary) {
  // Writable arrays, because the fields of the record are LPWSTR and do not accept string
  // literals.
  WCHAR library[] = u"T:\\libs\\app.qxl";
  WCHAR entry[] = u"w_main.win";
  WCHAR empty[] = u"";
  std::u16string longName = std::u16string(300, u'n') + u".win";
  // The long name has 304 characters with its suffix. It is cut to 259, which are all letters n,
  // so the dot is gone before a suffix could be removed.
  std::u16string cutName = std::u16string(259, u'n');
  LibEntryRecord libraryRecord = {};
  libraryRecord.key = library;
  struct Case {
    const char* name;
    LPWSTR entryName;
    LPWSTR key;
    LONG kind;
    LibEntryRecord* link;
    std::u16string status;
  };
  // In the ordinary case "w_main.win" loses its suffix and is put in brackets behind the library,
  // giving T:\libs\app.qxl(w_main), which then replaces %s in "Opening %s". The library comes from
  // the key of the linked record, or from the entry's own key when there is no link.
  const Case cases[] = {
      {"linked to its library", entry, empty, 16, &libraryRecord, u"Opening T:\\libs\\app.qxl(w_main)"},
      {"without a link: its own key", entry, library, 16, nullptr, u"Opening T:\\libs\\app.qxl(w_main)"},
      {"a library record names itself", entry, library, 18, &libraryRecord, u"Opening T:\\libs\\app.qxl(w_main)"},
      {"a 300-character name is cut before its suffix", longName.data(), empty, 16, &libraryRecord,
       u"Opening T:\\libs\\app.qxl(" + cutName + u")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibEntryRecord record = {};
    record.name = c.entryName;
    record.key = c.key;
    record.kindCode = c.kind;
    record.link = c.link;
    PL_UtilShowEntryStatus(Context(), &record, kStatus, nullptr);
    // Taken anew in each pass, so the count of one holds for this call alone.
    auto events = qxsys::TakeIdeEvents();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(c.status, events[0].text);
  }
  // Without a record the text in the last argument takes the place of the composed name.
  PL_UtilShowEntryStatus(Context(), nullptr, kStatus, u"the library list");
  auto events = qxsys::TakeIdeEvents();
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(u"Opening the library list", events[0].text);
}

TEST_F(EntryMessagesTest, WithOneTargetItsRecordIsAnsweredWhateverTheName) {
  OpenWorkspace({u"app"});
  IdeContext* app = TargetRecord(u"app");
  ASSERT_NE(nullptr, app);
  EXPECT_NE(Context(), app);
  // The cast gives the list a single element type; a bare nullptr among string literals would not
  // let the compiler deduce one.
  for (LPCWSTR name : {u"app", u"other", static_cast<LPCWSTR>(nullptr)}) {
    // With a single target neither an unknown name, nor a null one, nor the create flag changes
    // the answer. Comparing pointers shows that it is the target's own record and not a copy.
    EXPECT_EQ(app, PL_UtilGetRuntimePath(Context(), name, 0));
    EXPECT_EQ(app, PL_UtilGetRuntimePath(Context(), name, 1));
  }
  // The target's session runs over its library.
  ASSERT_NE(nullptr, app->vm);
  LONG count = 0;
  LPWSTR* list = VmGetLibraryList(app->vm, &count);
  // Must hold before list[0] is read below.
  ASSERT_GE(count, 1);
  EXPECT_TRUE(text::EqualNoCase(Path(u"libs\\app.qxl"), list[0]));
  // The list belongs to the caller and goes back through the session that gave it.
  VmFree(app->vm, list);
}

TEST_F(EntryMessagesTest, WithTwoTargetsTheNamedOneIsOpened) {
  OpenWorkspace({u"app", u"tools"});
  IdeContext* app = TargetRecord(u"app");
  IdeContext* tools = TargetRecord(u"tools");
  ASSERT_NE(nullptr, app);
  ASSERT_NE(nullptr, tools);
  EXPECT_NE(app, tools);
  // From two targets on, the name decides. It may be the target's name in any case, as "APP"
  // shows, or the full path of the target file. An unknown name gives null even with the create
  // flag set, so no runtime record stands in for a misspelt target.
  EXPECT_EQ(tools, PL_UtilGetRuntimePath(Context(), u"tools", 0));
  EXPECT_EQ(app, PL_UtilGetRuntimePath(Context(), u"APP", 0));
  EXPECT_EQ(tools, PL_UtilGetRuntimePath(Context(), Path(u"work\\tools.qxt").c_str(), 0));
  EXPECT_EQ(nullptr, PL_UtilGetRuntimePath(Context(), u"gone", 1));
  // The record outlives the reference the lookup took: the workspace holds its targets.
  EXPECT_NE(nullptr, tools->vm);
}

TEST_F(EntryMessagesTest, WithoutTargetsOnlyTheCreateFlagGivesARuntimeRecord) {
  EXPECT_EQ(nullptr, PL_UtilGetRuntimePath(Context(), u"app", 1));  // no workspace at all
  OpenWorkspace({});
  EXPECT_EQ(nullptr, PL_UtilGetRuntimePath(Context(), u"app", 0));
  // The runtime record needs both an open workspace without targets and the flag: the two calls
  // before this one each lack one of them. It takes over the application and the service provider
  // of the IDE's context but is a record of its own, with a session in vm.
  IdeContext* runtime = PL_UtilGetRuntimePath(Context(), u"app", 1);
  ASSERT_NE(nullptr, runtime);
  EXPECT_NE(Context(), runtime);
  EXPECT_NE(nullptr, runtime->pool);
  EXPECT_EQ(Context()->application, runtime->application);
  EXPECT_EQ(Context()->serviceProvider, runtime->serviceProvider);
  ASSERT_NE(nullptr, runtime->vm);
  // A session over the machine's own library, which answers its default application.
  LONG count = 0;
  LPWSTR* list = VmGetLibraryList(runtime->vm, &count);
  ASSERT_EQ(1, count);
  // Copied, because the text is still needed after the list has been freed.
  std::u16string machine = list[0];
  VmFree(runtime->vm, list);
  EXPECT_TRUE(machine.ends_with(u"\\qxvm190.dll")) << text::ToUtf8(machine);
  // Asked again, the same record keeps its running session.
  void* session = runtime->vm;
  EXPECT_EQ(runtime, PL_UtilGetRuntimePath(Context(), nullptr, 1));
  EXPECT_EQ(session, runtime->vm);
}

TEST_F(EntryMessagesTest, AnObjectWithoutServicesHasNoRecord) {
  EXPECT_EQ(nullptr, PL_UtilGetInterface(nullptr));
  OpenWorkspace({u"app"});
  IQX_Workspace* workspace = nullptr;
  ASSERT_EQ(S_OK, m_host->Services()->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&workspace)));
  IQX_Target* target = nullptr;
  ASSERT_EQ(S_OK, workspace->FindTarget(u"app", &target));
  // Both ways must lead to the same record: through the target's services, as TargetRecord goes,
  // and directly from the target object. The reference taken by the lookup above keeps the target
  // alive during the call.
  EXPECT_EQ(TargetRecord(u"app"), PL_UtilGetInterface(target));
  target->Release();
  workspace->Release();
}

}  // namespace

namespace {

// What the painter, the dialogs, the browsers and the engine find in the module by name.
TEST(EntryServiceExports, TheModuleExportsTheEntryServices) {
  // Loads the library by its file name and looks the functions up at run time, so a name missing
  // from the exports shows here even though the tests above link and pass.
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  ASSERT_NE(nullptr, module);
  // The loop uses EXPECT, so one run reports every missing name. The names must match exactly,
  // including the leading underscore of _PL_UtilLogMsgBox, since GetProcAddress compares case and
  // decoration.
  for (const char* name :
       {"PL_SetName", "PL_UtilEntryAdd", "PL_UtilEntryDelete", "PL_UtilDeleteImpList", "PL_UtilLibEntryListExt",
        "PL_UtilMessageBoxId", "PL_UtilRunDialog", "PL_UtilShowEntryStatus", "PL_UtilGetInterface",
        "PL_UtilGetRuntimePath", "PL_UtilWriteSmsLog", "_PL_UtilLogMsgBox", "PL_UtilFormatDateTime",
        "PL_ValidateObjectName", "PL_BrowseObjectList", "PL_UtilFillEntryList", "PL_UtilEntryListNotify",
        "PL_UtilRestoreLibrarySelection", "PL_UtilSaveLibrarySelection", "PL_UtilChangeApplication",
        "PL_SccCheckBeforeOpen", "PL_EntryExists", "PL_UtilGetLibraryList", "PL_UtilLibraryListContains",
        "PL_UtilCheckOverwrite", "PL_SccGetCurrentUser", "PL_UtilFormatFunction", "PL_UtilFormatFunctionEx",
        "PL_UtilGetThrowsInfo", "PL_UtilValidateVersionInfo", "PL_UtilGetExeFile", "PL_UtilGetExeFileProc",
        "PL_UtilEditSubClass", "PL_UtilIsLibraryInList", "PL_GetResourceNameSubProc2"})
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(module, name))) << name;
  FreeLibrary(module);
}

}  // namespace
