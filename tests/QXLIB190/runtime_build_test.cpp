// Runtime libraries built from a library: the "Build Runtime Library" dialog with its options reaching the
// build, an existing output kept or replaced, compile errors and a cancelled build; the calls other painters
// make with their options, and the resource files whose files go into the runtime library.
#include <automation.h>
#include <qxapl190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "export_import_fixture.h"

namespace {

// Sources the tests store in a library. A build of the first two yields entries with another
// suffix, w_main.win and w_orders.win, and the expected lists below name them in that order.
constexpr char16_t kMain[] = u"global type w_main from window\r\nend type\r\n";
constexpr char16_t kOrders[] = u"global type w_orders from window\r\nend type\r\n";
// Declares the variable a twice, which is the compile error the failing build has to report under
// the name w_bad.
constexpr char16_t kBroken[] = u"global type w_bad from window\r\nlong a\r\nlong a\r\nend type\r\n";

// Clicks Cancel in the IDE's "Building" window once the build has opened it: a timer of a millisecond, which
// fires from the messages the build lets through while it runs and waits until the window is there.
class BuildingCanceller {
 public:
  // The window class is registered once per process through the static local, because a second
  // registration under the same name would fail. The window is never shown; it exists to receive
  // the timer's messages.
  BuildingCanceller() {
    static const ATOM registered = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = Procedure;
      windowClass.lpszClassName = u"BuildingCanceller";
      return RegisterClassW(&windowClass);
    }();
    (void)registered;
    // The flag is static and outlives each object, so a result left by an earlier canceller is
    // cleared here.
    s_cancelled = false;
    m_window = CreateWindowExW(0, u"BuildingCanceller", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  // Destroying the window also ends its timer, so a canceller that never met the "Building" window
  // leaves nothing ticking.
  ~BuildingCanceller() { DestroyWindow(m_window); }
  BuildingCanceller(const BuildingCanceller&) = delete;
  BuildingCanceller& operator=(const BuildingCanceller&) = delete;

  // Call this right before the click that starts the build. The timer repeats until the procedure
  // stops it, so ticks that come before the window exists do no harm.
  void Arm() { SetTimer(m_window, kTimer, 1, nullptr); }
  static bool Cancelled() { return s_cancelled; }

 private:
  static constexpr UINT_PTR kTimer = 7;
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || wParam != kTimer) return DefWindowProcW(window, message, wParam, lParam);
    // A tick that finds no window changes nothing and the next one looks again. The tick that
    // finds it stops the timer before clicking, so that Cancel is not asked for a second time.
    if (HWND building = automation::FindTopLevel(u"Building")) {
      KillTimer(window, kTimer);
      s_cancelled = automation::ClickButton(building, u"Cancel");
    }
    return 0;
  }
  // Static because the window procedure has no pointer to its object. Two cancellers alive at once
  // would share this result.
  static inline bool s_cancelled = false;
  HWND m_window = nullptr;
};

// Gives each test the library m_app with two windows in it and a painter that points to it. Dialog
// tests register their handlers first and then call RunDialog, as the handlers act while that call
// is still running.
class RuntimeBuildTest : public exportimport::ExportImportTest {
 protected:
  // The base set-up goes first because the lines after it work with inherited members such as
  // m_app, m_pool and m_host.
  void SetUp() override {
    ExportImportTest::SetUp();
    Store(m_app, u"w_main.srw", kMain);
    Store(m_app, u"w_orders.srw", kOrders);
    m_painter.libraryPath = ShrHeapStrDup(m_pool, m_app.c_str(), 0);
    m_painter.owner = m_host->Frame();
    // The result is dropped on purpose: events from storing the two objects must not count among
    // the failures a test looks at later.
    qxsys::TakeIdeEvents();
  }

  std::vector<std::u16string> EntriesOf(const std::u16string& library) { return entrytest::EntryNames(library); }

  bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  // The build failures the IDE was asked to report since the last look.
  std::vector<std::u16string> ReportedFailures() {
    std::vector<std::u16string> texts;
    // Taking the events empties the list, including events of other calls, which are skipped here.
    // A second call therefore gives only newer failures; a test that needs the texts more than
    // once keeps the returned vector.
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
      if (event.call == "SysReportBuildFailure") texts.push_back(event.text);
    return texts;
  }
  // Returns the dialog's result: the tests expect 1 after a completed build and 2 after Cancel,
  // also when a failed or cancelled build came before it.
  INT_PTR RunDialog() {
    return PL_UtilRunDialog(reinterpret_cast<LPARAM>(&m_painter), m_host->Frame(), qxlib::kRuntimeBuildDialog,
                            PL_LibDynBoxProc);
  }
  // The resource file names the picture relative to its own folder, res. In the built library the
  // entry is plain logo.bmp, without the folder.
  void WriteResourceFile() {
    MakeFile("res/logo.bmp", "BM picture");
    MakeFile("res/app.qxr", "logo.bmp\r\n");
  }

  static std::u16string Text(HWND dialog, int id) { return entrytest::ControlText(dialog, id); }
  static bool Checked(HWND dialog, int id) {
    return SendMessageW(automation::FindControl(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(automation::FindControl(dialog, id)) != FALSE; }
};

// The output shows which options arrived: the defaults give app.qxd, while machine code gives
// app.dll. As the two names differ, the second case meets no existing output and no question about
// replacing one.
TEST_F(RuntimeBuildTest, TheDialogsOptionsReachTheBuild) {
  WriteResourceFile();
  struct Case {
    const char* name;
    bool machineCode;
    const char16_t* buildType;
    const char16_t* resourceFile;  // relative to the drive, or null
    const char16_t* output;
  };
  const Case kCases[] = {
      {"the defaults", false, u"Incremental", nullptr, u"app.qxd"},
      {"machine code, full, with resources", true, u"Full", u"res\\app.qxr", u"app.dll"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Build Runtime Library", [&](const automation::Modal& modal) {
      HWND dialog = modal.window;
      EXPECT_EQ(m_app, Text(dialog, qxlib::kRuntimeLibraryName));
      EXPECT_EQ(u"Incremental", Text(dialog, qxlib::kRuntimeBuildType));
      EXPECT_EQ(u"Speed", Text(dialog, qxlib::kRuntimeOptimization));
      EXPECT_EQ(u"Native", Text(dialog, qxlib::kRuntimeFormat));
      // Machine code is ticked first because the trace and optimization controls are disabled
      // until it is on.
      if (c.machineCode) {
        EXPECT_TRUE(automation::Click(automation::FindControl(dialog, qxlib::kRuntimeMachineCode)));
        EXPECT_TRUE(automation::Click(automation::FindControl(dialog, qxlib::kRuntimeTrace)));
        EXPECT_TRUE(automation::SelectRowByText(automation::FindControl(dialog, qxlib::kRuntimeOptimization),
                                                u"Space"));
      }
      EXPECT_TRUE(automation::SelectRowByText(automation::FindControl(dialog, qxlib::kRuntimeBuildType), c.buildType));
      // The blanks around the path check that the dialog's text is trimmed before it is used as a
      // file name.
      if (c.resourceFile) {
        EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, qxlib::kRuntimeResourceFile),
                                            u"  " + Path(c.resourceFile) + u" "));
      }
      EXPECT_TRUE(automation::ClickButton(dialog, u"OK"));
    });
    EXPECT_EQ(1, RunDialog());
    std::vector<std::u16string> expected = {u"w_main.win", u"w_orders.win"};
    // The picture is listed ahead of the windows, so the second case expects logo.bmp, w_main.win,
    // w_orders.win.
    if (c.resourceFile) expected.insert(expected.begin(), u"logo.bmp");
    EXPECT_EQ(expected, EntriesOf(Path(c.output)));
    EXPECT_TRUE(ReportedFailures().empty());
  }
  // Only the second case puts a picture into its output, so app.dll is read here. The bytes must
  // equal what WriteResourceFile wrote, which shows that the file's content went in and not just
  // its name.
  exportimport::Bytes picture = Load(Path(u"app.dll"), u"logo.bmp");
  EXPECT_EQ("BM picture", std::string(picture.begin(), picture.end()));
}

// Goes through three states in one dialog: the four dependent controls disabled at the start,
// enabled once machine code is ticked, and reset when it is unticked.
TEST_F(RuntimeBuildTest, MachineCodeOffUnchecksTraceAndErrorContextAndSelectsNative) {
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Build Runtime Library", [&](const automation::Modal& modal) {
    HWND dialog = modal.window;
    for (int id : {qxlib::kRuntimeTrace, qxlib::kRuntimeErrorContext, qxlib::kRuntimeFormat,
                   qxlib::kRuntimeOptimization})
      EXPECT_FALSE(Enabled(dialog, id)) << id;
    ASSERT_TRUE(automation::Click(automation::FindControl(dialog, qxlib::kRuntimeMachineCode)));
    for (int id : {qxlib::kRuntimeTrace, qxlib::kRuntimeErrorContext, qxlib::kRuntimeFormat,
                   qxlib::kRuntimeOptimization})
      EXPECT_TRUE(Enabled(dialog, id)) << id;
    ASSERT_TRUE(automation::Click(automation::FindControl(dialog, qxlib::kRuntimeTrace)));
    ASSERT_TRUE(automation::Click(automation::FindControl(dialog, qxlib::kRuntimeErrorContext)));
    HWND format = automation::FindControl(dialog, qxlib::kRuntimeFormat);
    // Clears the selection, so that "Native" showing up later must come from unticking machine
    // code and not from the initial state.
    SendMessageW(format, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Both boxes have to be ticked at this point; otherwise finding them unticked after the next
    // click would prove nothing.
    ASSERT_TRUE(Checked(dialog, qxlib::kRuntimeTrace) && Checked(dialog, qxlib::kRuntimeErrorContext));

    ASSERT_TRUE(automation::Click(automation::FindControl(dialog, qxlib::kRuntimeMachineCode)));
    EXPECT_FALSE(Checked(dialog, qxlib::kRuntimeTrace));
    EXPECT_FALSE(Checked(dialog, qxlib::kRuntimeErrorContext));
    EXPECT_FALSE(Enabled(dialog, qxlib::kRuntimeTrace));
    EXPECT_EQ(u"Native", Text(dialog, qxlib::kRuntimeFormat));
    EXPECT_EQ(1, SendMessageW(format, CB_GETCOUNT, 0, 0)) << "\"Native\" is there once";
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  EXPECT_EQ(2, RunDialog());
  EXPECT_FALSE(Exists(Path(u"app.qxd"))) << "Cancel builds nothing";
}

// OK is clicked twice and the question comes each time. The first handler answers No and the
// second Yes, so their order matters. The first also checks the full wording, with the path in
// lower case.
TEST_F(RuntimeBuildTest, NoToReplacingKeepsTheFileAndTheDialogOpen) {
  MakeFile("app.qxd", "someone's file");
  testkit::AutomationGuard guard;
  guard
      .OnDialog(u"Build Runtime Library",
                [&](const automation::Modal& modal) {
                  EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
                  // Looked at between the two clicks, when the declined build must have left the
                  // file's content alone.
                  EXPECT_EQ("someone's file", HostContents("app.qxd"));
                  EXPECT_TRUE(IsWindow(modal.window)) << "the dialog stays";
                  EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
                })
      .OnMessageBox(text::Format(u"Replace existing %s?", text::ToLower(Path(u"app.qxd")).c_str()), IDNO)
      .OnMessageBox(u"Replace existing", IDYES);
  EXPECT_EQ(1, RunDialog());
  EXPECT_EQ((std::vector<std::u16string>{u"w_main.win", u"w_orders.win"}), EntriesOf(Path(u"app.qxd")));
}

TEST_F(RuntimeBuildTest, ACompileErrorIsReportedAndTheDialogStays) {
  std::u16string extra = Path(u"extra.qxl");
  ASSERT_EQ(0, ShrLibraryCreate(m_pool, extra.c_str(), u"extra"));
  Store(extra, u"w_bad.srw", kBroken);
  // Points the painter at the library holding only the broken object, in place of the m_app path
  // from SetUp. It must happen before RunDialog hands the painter to the dialog.
  m_painter.libraryPath = ShrHeapStrDup(m_pool, extra.c_str(), 0);
  testkit::AutomationGuard guard;
  std::u16string shown;
  guard
      .OnDialog(u"Build Runtime Library",
                [&](const automation::Modal& modal) {
                  EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
                  EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
                })
      .On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
        // Kept for the checks after the dialog has closed, since the message box is gone by then.
        shown = modal.text;
        automation::ClickButton(modal.window, u"OK");
      });
  EXPECT_EQ(2, RunDialog());
  EXPECT_FALSE(Exists(Path(u"extra.qxd")));
  auto failures = ReportedFailures();
  // The failure is told in two ways: one IDE report that names the object, and a message box with
  // the general sentence.
  ASSERT_EQ(1u, failures.size());
  EXPECT_NE(std::u16string::npos, failures[0].find(u"w_bad")) << text::ToUtf8(failures[0]);
  EXPECT_NE(std::u16string::npos, shown.find(u"The build failed.")) << text::ToUtf8(shown);
}

TEST_F(RuntimeBuildTest, CancelInTheBuildingWindowStopsTheBuildQuietly) {
  // Enough objects that the build still runs when the canceller's timer first finds the window.
  for (int i = 0; i < 400; ++i) {
    // Each object needs its own name in both the entry and the source, from w_more000 to
    // w_more399.
    std::u16string object = text::Format(u"w_more%03d", i);
    Store(m_app, object + u".srw", u"global type " + object + u" from window\r\nend type\r\n");
  }
  BuildingCanceller canceller;
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Build Runtime Library", [&](const automation::Modal& modal) {
    // Armed before OK because that click returns only when the build is over; the timer has to
    // fire during it.
    canceller.Arm();
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
    EXPECT_TRUE(BuildingCanceller::Cancelled());
    EXPECT_TRUE(IsWindow(modal.window)) << "the dialog stays";
    EXPECT_EQ(0, AplIsBuildWindowOpen()) << "the build bracket is closed";
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
  });
  // The 2 comes from the Cancel button of the dialog itself, clicked after the cancelled build had
  // returned to it.
  EXPECT_EQ(2, RunDialog());
  EXPECT_FALSE(Exists(Path(u"app.qxd")));
  EXPECT_TRUE(ReportedFailures().empty()) << "a cancel is not a failure";
}

TEST_F(RuntimeBuildTest, BrowseFillsTheResourceFileName) {
  WriteResourceFile();
  testkit::AutomationGuard guard;
  guard.OnDialog(u"Build Runtime Library", [&](const automation::Modal& modal) {
    EXPECT_TRUE(automation::ClickButton(modal.window, u"&Browse..."));
    EXPECT_EQ(Path(u"res\\app.qxr"), Text(modal.window, qxlib::kRuntimeResourceFile));
    // Help must leave the dialog open, as Cancel is still clicked after it. Which page was shown
    // is checked once the dialog has closed.
    EXPECT_TRUE(automation::ClickButton(modal.window, u"&Help"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
  });
  guard.OnFileDialog(u"Select Resource File", {Path(u"res\\app.qxr")});
  EXPECT_EQ(2, RunDialog());
  EXPECT_TRUE(entrytest::HelpPageShown(77));
}

// The call's result is not looked at; each case is judged by the file and the reported failures. A
// missing resource file counts as one failure, yet the library is still built with its two
// windows.
TEST_F(RuntimeBuildTest, BuildQxdKeepsADeclinedFileAndReportsFailures) {
  WriteResourceFile();
  struct Case {
    const char* name;
    bool existing;
    int answer;
    const char16_t* resourceFile;
    std::vector<std::u16string> entries;  // of app.qxd afterwards; empty: the file kept as it was
    size_t failures;
  };
  const Case kCases[] = {
      {"a new file", false, 0, u"res\\app.qxr", {u"logo.bmp", u"w_main.win", u"w_orders.win"}, 0},
      {"No keeps the file and builds nothing", true, IDNO, nullptr, {}, 0},
      {"Yes replaces it", true, IDYES, nullptr, {u"w_main.win", u"w_orders.win"}, 0},
      {"a resource file that is not there", false, 0, u"res\\none.qxr", {u"w_main.win", u"w_orders.win"}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Removes the output of the case before. Otherwise a case that expects no question, such as
    // the last one, would be asked about replacing it.
    DeleteFileW(Path(u"app.qxd").c_str());
    if (c.existing) MakeFile("app.qxd", "someone's file");
    testkit::AutomationGuard guard;
    if (c.existing) guard.OnMessageBox(u"Replace existing", c.answer);
    if (c.failures) guard.OnMessageBox(u"The build failed.", IDOK);
    // Held in a local so that the pointer passed below stays valid throughout the call.
    std::u16string resource = c.resourceFile ? Path(c.resourceFile) : u"";
    PL_LibraryBuildQXD(m_context, m_host->Frame(), m_app.c_str(), c.resourceFile ? resource.c_str() : nullptr);
    if (c.entries.empty())
      EXPECT_EQ("someone's file", HostContents("app.qxd"));
    else
      EXPECT_EQ(c.entries, EntriesOf(Path(u"app.qxd")));
    EXPECT_EQ(c.failures, ReportedFailures().size());
  }
}

// The results tell the outcomes apart: -3 for a library that does not open, -1 for a missing
// resource file although the output is built, and 0 otherwise, which includes a person's No.
TEST_F(RuntimeBuildTest, LibraryDynamicBuildsByTheCallersOptions) {
  WriteResourceFile();
  struct Case {
    const char* name;
    std::u16string library;
    LibraryDynamicOptions options;
    LONG ask;
    const char16_t* existing;  // an output there before, or null
    int answer;                // to replacing it
    const char16_t* resourceFile;
    LONG result;
    const char16_t* output;
    std::vector<std::u16string> entries;  // of the output afterwards; empty: a kept file as it was
    size_t failures;
  };
  // Sets machine code as well, yet app.tmp is expected and not app.dll: the temporary option
  // decides the output's name.
  LibraryDynamicOptions temporary{};
  temporary.temporary = 1;
  temporary.machineCode = 1;
  temporary.texts[0] = u"";
  LibraryDynamicOptions machineCode{};
  machineCode.machineCode = 1;
  machineCode.optimization = 7;
  const std::vector<std::u16string> built = {u"w_main.win", u"w_orders.win"};
  // An answer of 0 sets up no reply to a question, as in the case replaced without asking. The
  // first case needs a non-empty entries list, because an empty one would mean that an existing
  // file was kept.
  const Case kCases[] = {
      {"a library that does not open", Path(u"none.qxl"), {}, 0, nullptr, 0, nullptr, -3, u"none.qxd", {u"<no library>"}, 1},
      {"a temporary build", m_app, temporary, 0, nullptr, 0, nullptr, 0, u"app.tmp", built, 0},
      {"machine code", m_app, machineCode, 0, nullptr, 0, nullptr, 0, u"app.dll", built, 0},
      {"replaced without asking", m_app, {}, 0, u"app.qxd", 0, nullptr, 0, u"app.qxd", built, 0},
      {"kept when the person says No: no resources go in", m_app, {}, 1, u"app.qxd", IDNO, u"res\\app.qxr", 0,
       u"app.qxd", {}, 0},
      {"replaced when the person says Yes, with resources", m_app, {}, 1, u"app.qxd", IDYES, u"res\\app.qxr", 0,
       u"app.qxd", {u"logo.bmp", u"w_main.win", u"w_orders.win"}, 0},
      {"a resource file that is not there", m_app, {}, 0, nullptr, 0, u"res\\none.qxr", -1, u"app.qxd", built, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Clears every output name that a successful case can write, so that each case starts with
    // only the file it asks for in existing.
    for (auto name : {u"app.qxd", u"app.dll", u"app.tmp"}) DeleteFileW(Path(name).c_str());
    if (c.existing) MakeFile(text::ToUtf8(c.existing), "someone's file");
    testkit::AutomationGuard guard;
    if (c.answer) guard.OnMessageBox(text::Format(u"Replace existing %s?", text::ToLower(Path(c.output)).c_str()), c.answer);
    if (c.failures) guard.OnMessageBox(u"The build failed.", IDOK);
    std::u16string resource = c.resourceFile ? Path(c.resourceFile) : u"";
    // A case without a resource file still passes a string and not null, because null makes the
    // call take the name from its owner, as the next test checks.
    EXPECT_EQ(c.result, PL_LibraryDynamic(m_context, m_host->Frame(), c.library.c_str(),
                                          c.resourceFile ? resource.c_str() : u"", c.ask, &c.options));
    if (c.entries.empty())
      EXPECT_EQ("someone's file", HostContents(text::ToUtf8(c.output)));
    else
      EXPECT_EQ(c.entries, EntriesOf(Path(c.output)));
    EXPECT_EQ(c.failures, ReportedFailures().size());
  }
}

// With null for the resource file, the name is read from the owner's control whose id is
// kRuntimeLibraryName, blanks around it removed. Null options build like the defaults, into
// app.qxd.
TEST_F(RuntimeBuildTest, LibraryDynamicTakesTheResourceFileFromItsOwnerWithoutOne) {
  WriteResourceFile();
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // For a child window the menu argument carries the control id, hence the cast. The edit control
  // is destroyed together with its owner.
  CreateWindowExW(0, u"Edit", (u" " + Path(u"res\\app.qxr") + u" ").c_str(), WS_CHILD, 0, 0, 100, 20, owner,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(qxlib::kRuntimeLibraryName)), nullptr, nullptr);
  EXPECT_EQ(0, PL_LibraryDynamic(m_context, owner, m_app.c_str(), nullptr, 0, nullptr));
  EXPECT_EQ((std::vector<std::u16string>{u"logo.bmp", u"w_main.win", u"w_orders.win"}), EntriesOf(Path(u"app.qxd")));
  DestroyWindow(owner);
}

TEST_F(RuntimeBuildTest, MacResourceFileIsChosenOrNone) {
  MakeFile("res/app.rsr", "resources");
  {
    testkit::AutomationGuard guard;
    guard.OnFileDialog(u"Select resource file", {Path(u"res\\app.rsr")});
    LPWSTR chosen = MAC_GetResourceFile(m_context, m_host->Frame());
    ASSERT_NE(nullptr, chosen);
    EXPECT_EQ(Path(u"res\\app.rsr"), std::u16string(chosen));
    // The returned path belongs to the caller and goes back to the context's pool.
    ShrHeapFree(m_context->pool, chosen);
  }
  testkit::AutomationGuard guard;
  // No path in the list stands for a dialog left without a choice, which must give null.
  guard.OnFileDialog(u"Select resource file", {});
  EXPECT_EQ(nullptr, MAC_GetResourceFile(m_context, m_host->Frame()));
}

}  // namespace
