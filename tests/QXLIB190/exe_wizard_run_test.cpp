// The Create Executable wizard run as a person runs it: an application library and the style libraries on
// the test's drive, the three pages driven through automation, and the executable, its ".ini" and the project
// entry that Finish leaves.
#include <automation.h>
#include <qxapl190.h>
#include <qxcmp190.h>
#include <qxdev190.h>
#include <ide_config_registry.h>
#include <qxhost/host.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "providers/library_provider.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

// Drives the Create Executable wizard from start to Finish or Cancel against a real library, host
// and VM session. SetUp builds that world for each test; a test then registers its answers and
// page steps with an AutomationGuard before it starts the wizard, because the call does not return
// until the wizard is closed and the steps run inside it. Results come back through captured
// locals, the entries of the library and the executable, and the IDE's event queue, which is
// emptied by reading. Two derived fixtures add helpers for the pages and for running through to
// Finish.
std::string RunUtf8(std::u16string_view value) { return text::ToUtf8(value); }

struct Source {
  std::u16string name;
  std::u16string comment;
  std::u16string text;
};

// The last line is ended with CR LF too: {"a", "b"} gives "a\r\nb\r\n". Sources built here
// therefore need no line end of their own.
std::u16string CrLf(std::initializer_list<std::u16string_view> lines) {
  std::u16string value;
  for (auto line : lines) (value += line) += u"\r\n";
  return value;
}

const std::u16string kGridlet = CrLf({u"gridlet(units=0 color=16777215 processing=0)",
                                      u"column(name=id type=long dbname=\"orders.id\" key=yes)"});

// The host's own VM session and compiler are put aside while a test runs and handed back before
// the host goes. The context points at m_settings, a member of the fixture, so that pointer has to
// be cleared as well.
class ExeWizardRunTest : public testkit::DriveSandbox {
 protected:
  // The order matters: the libraries must exist before the session opens them, the session before
  // the compiler that is created on it, and both must be in the context before the sources are
  // imported.
  void SetUp() override {
    DriveSandbox::SetUp();
    // The style libraries come from the sample the program writes.
    std::filesystem::create_directories(HostPath() / "logs");
    // The program runs as a separate process and writes its files into the "style" folder, where
    // m_style points further down. A nonzero exit code ends the setup here, before a missing
    // library could show up as a puzzling wizard failure.
    ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "style").string()},
                                                HostPath() / "logs" / "out.txt", HostPath() / "logs" / "err.txt"));
    // WriteLibrary takes its path from this member, so it is set first.
    m_library = Path(u"app.qxl");
    // Of these eight entries the wizard offers five. The query, the function and d_x@1 are there
    // to be left out of its item list. The comments with a line break and with quotes give the
    // wizard awkward text to carry.
    WriteLibrary({{u"w_emp.srw", u"Employees", u"global type w_emp from window\r\nend type\r\n"},
                  {u"w_dept.srw", u"two\r\nlines", u"global type w_dept from window\r\nend type\r\n"},
                  {u"d_sales.srd", u"say \"hi\"", kGridlet},
                  {u"d_hidden.srd", u"", kGridlet},
                  {u"d_x@1.srd", u"", kGridlet},
                  {u"p_copy.srp", u"copies",
                   CrLf({u"PIPELINE(source_connect=demo,destination_connect=archive,type=append,commit=100,errors=10)",
                         u"SOURCE(name=\"orders\")"})},
                  {u"q_open.srq", u"", CrLf({u"SELECT id FROM orders"})},
                  {u"f_calc.srf", u"", CrLf({u"global type f_calc from globalfunction", u"end type"})}});
    qxhost::HostOptions options;
    options.entryListing = false;
    m_host = qxhost::IdeHost::Create(options);
    ASSERT_TRUE(m_host);
    InterfacePtr<IQX_ConfigurationRegistry> registry;
    ASSERT_EQ(S_OK, m_host->Services()->QueryService(IID_IQX_ConfigurationRegistry,
                                                     reinterpret_cast<void**>(registry.Out())));
    // The factory is registered by its address in this process. Going through void (*)() avoids
    // the compiler warning about a cast between unlike function types.
    registry->SetFunctionValue(kLibraryProviderService, u"CreateFunc",
                               reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
    // The host offers the IDE's database profiles.
    IQX_DBProfileService* profiles = nullptr;
    ASSERT_EQ(S_OK, m_host->Services()->QueryService(IID_IQX_DBProfileService, reinterpret_cast<void**>(&profiles)));
    IQX_DBProfiles* set = nullptr;
    ASSERT_EQ(S_OK, profiles->GetProfiles(&set));
    // These are the two profiles that p_copy names as its source and destination. Since demo is
    // made current, its DBMS is expected under [database] in the ".ini", while archive gets a
    // section of its own.
    set->SetValue(u"demo", u"DBMS", u"ODBC");
    set->SetValue(u"demo", u"DBParm", u"ConnectString='DSN=demo'");
    set->SetValue(u"archive", u"DBMS", u"SQLite");
    set->SetCurrent(u"demo");
    set->Release();
    profiles->Release();

    IdeContext* ide = m_host->Context();
    m_savedVm = ide->vm;
    m_savedCompiler = ide->compiler;
    m_style = Path(u"style\\dxstyletradition190.qxl");
    // The application library comes first and the traditional style library second; a build in the
    // contemporary style has to exchange that second entry for its own run.
    LPCWSTR list[] = {m_library.c_str(), m_style.c_str()};
    m_session = VmOpenSession(nullptr, 0, list, 2, ide->pool, 0, nullptr, nullptr);
    ASSERT_NE(nullptr, m_session);
    ide->vm = m_session;
    ide->compiler = CmpCreateCompiler(ide->pool, m_session);
    // The names are those of the compiled entries: w_emp.win is made from w_emp.srw, d_sales.gto
    // from d_sales.srd. The pipeline is not imported here and goes into the executable as its
    // source, p_copy.srp.
    for (auto entry : {u"w_emp.win", u"w_dept.win", u"d_sales.gto", u"d_hidden.gto", u"d_x@1.gto"})
      ASSERT_NE(0, VmImportEntry(m_session, m_library.c_str(), entry, 1)) << RunUtf8(entry);
    std::u16string name = m_library;
    // Only the characters are copied. The terminator comes from m_settings being zeroed when the
    // fixture is made.
    std::copy(name.begin(), name.end(), m_settings.libraryPath);
    ide->applicationSettings = &m_settings;
    ASSERT_EQ(1, DevSetObjectLibrary(ide, m_library.c_str()));
    // An icon file: a directory of one 32 x 32 image.
    MakeFile("sales.ico", std::string("\0\0\1\0\1\0\x20\x20\0\0\1\0\x20\0\0\0\0\0\x16\0\0\0", 22));
    // The build's progress goes to the IDE library's callback, as in the IDE.
    m_ideLibrary = LoadLibraryW(u"QXLIB190.dll");
    ASSERT_NE(nullptr, m_ideLibrary);
    // Drops the events the setup itself caused, so that a test sees those of its own run.
    qxsys::TakeIdeEvents();
  }
  void TearDown() override {
    // When SetUp stops before the host exists there is no context to restore, but the sandbox
    // still has to be taken down.
    if (m_host) {
      IdeContext* ide = m_host->Context();
      ide->applicationSettings = nullptr;
      ide->vm = m_savedVm;
      ide->compiler = m_savedCompiler;
      m_host.reset();
    }
    if (m_ideLibrary) FreeLibrary(m_ideLibrary);
    AplGetExecutableState();
    DriveSandbox::TearDown();
  }
  // Writes the source alone and does not compile it, which lets a test plant a source that cannot
  // be compiled. The text must not be empty, as the write has to report more than 0 bytes. A
  // failed ASSERT leaves this helper only; the calling test goes on.
  void WriteSource(const std::u16string& name, const std::u16string& value) {
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
    ASSERT_GT(ShrEntryWrite(library, value.data(), static_cast<DWORD>(value.size() * sizeof(char16_t))), 0);
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
  }
  void WriteLibrary(const std::vector<Source>& sources) {
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, m_library.c_str(), u"application"));
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (const auto& source : sources) {
      ASSERT_EQ(0, ShrEntryOpen(library, source.name.c_str(), SHR_ENTRY_WRITE, source.comment.c_str()));
      auto bytes = static_cast<DWORD>(source.text.size() * sizeof(char16_t));
      // The write answers a count of bytes, not characters: a text of 10 characters must give 20,
      // so a short write is caught here.
      ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, source.text.data(), bytes));
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
  }
  // Answers false both when the entry is missing and when the library does not open. A check that
  // an executable lacks an entry therefore also passes when there is no such file, or when
  // something else stands at that path.
  static bool Has(const std::u16string& path, const std::u16string& name) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    bool found = library && ShrEntryFind(library, name.c_str()) == 0;
    ShrLibraryClose(library);
    return found;
  }
  // A library or entry that does not open gives an empty text, the same as an empty entry.
  static std::u16string EntryText(const std::u16string& path, const std::u16string& entry) {
    std::u16string value;
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    if (library && ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
      char16_t chunk[512];
      // The reader counts bytes: a full chunk is 1024 bytes and adds 512 characters, hence the
      // division by 2. Both 0 and an error value end the loop.
      for (int read; (read = ShrEntryRead(library, chunk, sizeof(chunk))) > 0;) value.append(chunk, read / 2);
      ShrEntryClose(library);
    }
    ShrLibraryClose(library);
    return value;
  }
  // Fills the first page with the icon and "sales.exe", checks every item and goes to the last page.
  void GoToItemsPage(HWND sheet) {
    HWND page = automation::CurrentPropertyPage(sheet);
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdIconPath), Path(u"sales.ico")));
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdExeName), Path(u"sales.exe")));
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();
    // The current page is asked for again after each Next, because the handle taken before belongs
    // to the page that was left.
    ASSERT_TRUE(automation::Click(GetDlgItem(automation::CurrentPropertyPage(sheet), kIdSelectAll)));
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();
  }
  static bool NextEnabled(HWND sheet) { return IsWindowEnabled(GetDlgItem(sheet, IDC_NEXT)); }

  std::unique_ptr<qxhost::IdeHost> m_host;
  std::u16string m_library, m_style;
  void* m_session = nullptr;
  void* m_savedVm = nullptr;
  void* m_savedCompiler = nullptr;
  IdeApplicationSettings m_settings{};
  HMODULE m_ideLibrary = nullptr;
};

TEST_F(ExeWizardRunTest, FinishBuildsTheExecutableItsIniAndTheProject) {
  testkit::AutomationGuard guard;
  std::vector<std::u16string> offered, rows;
  // Each flag starts at the opposite of what is expected, so the test also fails if the dialog
  // handler never runs or leaves early.
  bool nextAtStart = true, nextFilled = false, nextBadFolder = false, stayedOnBadFolder = false;
  guard.OnMessageBox(u"missing\\ does not exist", IDOK);
  guard.OnDialog(u"", [&](const automation::Modal& modal) {
    HWND sheet = modal.window;
    HWND page = automation::CurrentPropertyPage(sheet);
    automation::PumpMessages();
    nextAtStart = NextEnabled(sheet);
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdIconPath), Path(u"sales.ico")));
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdExeName), Path(u"missing\\sales.exe")));
    automation::PumpMessages();
    nextBadFolder = NextEnabled(sheet);
    // Next says why it cannot go on, and stays on the page.
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();
    // Staying is told by the page window being the same one as before the click.
    stayedOnBadFolder = automation::CurrentPropertyPage(sheet) == page;
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdExeName), Path(u"sales.exe")));
    // The comma and the quotes are deliberate: the title has to reach the project line unchanged,
    // although commas also separate the fields there.
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdTitle), u"Sales, \"2026\""));
    automation::PumpMessages();
    nextFilled = NextEnabled(sheet);
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();

    page = automation::CurrentPropertyPage(sheet);
    HWND list = GetDlgItem(page, kIdItemList);
    for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i) {
      WCHAR label[64] = {};
      ListView_GetItemText(list, i, 0, label, 64);
      offered.push_back(label);
    }
    ASSERT_TRUE(automation::Click(GetDlgItem(page, kIdSelectAll)));
    automation::PumpMessages();
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();

    page = automation::CurrentPropertyPage(sheet);
    HWND rowList = GetDlgItem(page, kIdLaunchList);
    rows = testkit::ListBoxLines(rowList);
    // The two rows get different treatment so that the results can be told apart: d_hidden must
    // stay out of the generated menu, and w_emp must appear there with its text.
    ASSERT_TRUE(automation::SelectRowByText(rowList, u"d_hidden"));
    ASSERT_TRUE(automation::Click(GetDlgItem(page, kIdHideReport)));
    ASSERT_TRUE(automation::SelectRowByText(rowList, u"w_emp"));
    ASSERT_TRUE(automation::Type(GetDlgItem(page, kIdToolbarText), u"Emp \"Q\""));
    ASSERT_TRUE(automation::Type(GetDlgItem(page, kIdMicroHelp), u"Staff, all"));
    automation::PumpMessages();
    ASSERT_TRUE(automation::ClickButton(sheet, u"Finish"));
  });
  // Returns once the handler has pressed Finish and the build is over. What the handler captured
  // can be read from here on.
  PL_RunCreateExecutableWizard(m_host->Context());

  EXPECT_FALSE(nextAtStart) << "no file name yet";
  EXPECT_TRUE(nextBadFolder) << "a folder that is not there is explained by Next";
  EXPECT_TRUE(stayedOnBadFolder);
  EXPECT_TRUE(nextFilled);
  // A sorted copy is compared, because the order of rows on the Select Items page is not what is
  // checked here.
  EXPECT_EQ((std::vector<std::u16string>{u"d_hidden", u"d_sales", u"p_copy", u"w_dept", u"w_emp"}),
            [&] {
              auto sorted = offered;
              std::sort(sorted.begin(), sorted.end());
              return sorted;
            }());
  EXPECT_EQ(5u, rows.size());

  std::u16string exe = Path(u"sales.exe");
  // The executable is opened like a library. It must hold the chosen objects, the application, the
  // frame and menu generated for this build, and the ancestors that come from the style library.
  for (auto name : {u"w_emp.win", u"w_dept.win", u"d_sales.gto", u"d_hidden.gto", u"p_copy.srp", u"default.apl",
                    u"m_qxstyle_frame.men", u"w_qxstyle_frame.win", u"w_qxstyle_frame_ancestor.win",
                    u"m_qxstyle_menu_ancestor.men", u"w_qxstyle_logon.win"})
    EXPECT_TRUE(Has(exe, name)) << RunUtf8(name);
  // The generated frame and menu belong to the executable alone; neither their source nor their
  // compiled form may stay behind in the person's library.
  for (auto name : {u"m_qxstyle_frame.men", u"m_qxstyle_frame.srm", u"w_qxstyle_frame.win", u"w_qxstyle_frame.srw"})
    EXPECT_FALSE(Has(m_library, name)) << RunUtf8(name);

  std::u16string menu = EntryText(exe, u"m_qxstyle_frame.srm");
  // Inside a quoted string of the source a quote is written as ~\", so the text Emp \"Q\" appears
  // as \"Emp ~\"Q~\"\".
  EXPECT_NE(std::u16string::npos, menu.find(u"this.Text=\"Emp ~\"Q~\"\"")) << RunUtf8(menu);
  EXPECT_EQ(std::u16string::npos, menu.find(u"d_hidden")) << "a hidden report has no menu item";

  std::u16string project = EntryText(m_library, u"default.srj");
  // UTF-16 without a byte-order mark or a final 0; the items in the list's order.
  EXPECT_EQ(RunUtf8(u"\r\nEXE:" + exe + u"," + Path(u"sales.ico") +
                    u",Sales, \"2026\",1\r\nPVS:1,0,0,1\r\nPVN:1,0,0,1\r\nFVS:1,0,0,1\r\nFVN:1,0,0,1\r\n"
                    u"OBJ:d_hidden,r,,,,1\r\nOBJ:d_sales,r,,,,0\r\nOBJ:p_copy,p,,,,0\r\nOBJ:w_dept,f,,,,0\r\n"
                    u"OBJ:w_emp,f,Emp \"Q\",Staff, all,Close,0\r\n"),
            RunUtf8(project));
  std::string ini = HostContents("sales.ini");
  EXPECT_NE(std::string::npos, ini.find("[database]\r\nDBMS=ODBC\r\n")) << ini;
  EXPECT_NE(std::string::npos, ini.find("[archive]")) << ini;

  std::vector<std::string> phases;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "AplReportStatus") phases.push_back(std::to_string(event.message));
  // Creating, inspecting, one line per object written, linking; in that order.
  ASSERT_GE(phases.size(), 4u);
  // The object phase can repeat, once for each object written, so the linking phase is looked for
  // at the end and not at a fixed index.
  EXPECT_EQ("30012", phases[0]);
  EXPECT_EQ("30058", phases[1]);
  EXPECT_EQ("30059", phases[2]);
  EXPECT_EQ("30062", phases.back());
}

}  // namespace

namespace {

// Adds a stored project and access to the item list behind the pages. Its tests mostly end with
// Cancel, as the state of the pages is what they check.
class ExeWizardPagesTest : public ExeWizardRunTest {
 protected:
  // Must run before the wizard is started: finding default.srj is what makes it ask whether to
  // reuse the last project.
  void WriteProject(const std::u16string& value) {
    HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryOpen(library, u"default.srj", SHR_ENTRY_WRITE, u""));
    auto bytes = static_cast<DWORD>(value.size() * sizeof(char16_t));
    ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, value.data(), bytes));
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
  }
  // The records of the Select Items list, by row.
  static std::vector<ExeItemRecord*> Records(HWND sheet) {
    // These pointers lead to the wizard's own records, so their contents should be read while the
    // wizard is still open.
    std::vector<ExeItemRecord*> records;
    HWND list = automation::FindControl(sheet, kIdItemList);
    for (int i = 0, n = qxlib::exe::ItemCount(list); i < n; ++i) records.push_back(qxlib::exe::ItemRecord(list, i));
    return records;
  }
  // Uses the same row order as Records, so index i means the same item in both.
  static std::vector<bool> Checks(HWND sheet) {
    std::vector<bool> checks;
    HWND list = automation::FindControl(sheet, kIdItemList);
    for (int i = 0, n = qxlib::exe::ItemCount(list); i < n; ++i) checks.push_back(qxlib::exe::IsItemChecked(list, i));
    return checks;
  }
};

TEST_F(ExeWizardPagesTest, ReusedProjectFillsThePagesCommasIncluded) {
  // Four objects are listed but two can be checked. f_calc has the kind \"?\", which matches no
  // item, and w_gone is not in the library. The microhelp of w_emp has two commas and must come
  // back as one text.
  WriteProject(u"\r\nEXE:T:\\old.exe,T:\\sales.ico,Sales, Inc.,0\r\nPVS:Product\r\nPVN:2,0,0,1\r\nFVS:File\r\n"
               u"FVN:2,0,0,2\r\nOBJ:w_emp,f,Emp,Staff, all, here,Save!,0\r\nOBJ:d_hidden,r,,,,1\r\n"
               u"OBJ:f_calc,?,,,,0\r\nOBJ:w_gone,f,,,,0\r\n");
  testkit::AutomationGuard guard;
  std::u16string title, exeName, help;
  std::vector<bool> checks;
  // After the wizard has closed this is only compared with null; the record it points to is not
  // read again.
  ExeItemRecord* hidden = nullptr;
  bool visual = true;
  guard.OnMessageBox(u"reuse", IDYES);
  guard.OnDialog(u"", [&](const automation::Modal& modal) {
    HWND sheet = modal.window;
    HWND page = automation::CurrentPropertyPage(sheet);
    title = qxlib::exe::ControlText(page, kIdTitle);
    exeName = qxlib::exe::ControlText(page, kIdExeName);
    visual = IsDlgButtonChecked(page, kIdVisualStyle) == BST_CHECKED;
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();
    checks = Checks(sheet);
    for (ExeItemRecord* record : Records(sheet))
      if (std::u16string(record->name) == u"d_hidden") hidden = record;
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();
    page = automation::CurrentPropertyPage(sheet);
    ASSERT_TRUE(automation::SelectRowByText(GetDlgItem(page, kIdLaunchList), u"w_emp"));
    help = qxlib::exe::ControlText(page, kIdMicroHelp);
    // A hidden report's toolbar settings cannot be edited.
    ASSERT_TRUE(automation::SelectRowByText(GetDlgItem(page, kIdLaunchList), u"d_hidden"));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kIdHideReport)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kIdToolbarText)));
    ASSERT_TRUE(automation::ClickButton(sheet, u"Cancel"));
  });
  PL_RunCreateExecutableWizard(m_host->Context());
  EXPECT_EQ(u"Sales, Inc.", title);
  EXPECT_EQ(u"T:\\old.exe", exeName);
  EXPECT_FALSE(visual);
  EXPECT_EQ(u"Staff, all, here", help);
  ASSERT_NE(nullptr, hidden);
  EXPECT_EQ(2, std::count(checks.begin(), checks.end(), true)) << "w_emp and d_hidden; \"?\" and gone objects match nothing";
  EXPECT_FALSE(Has(Path(u"old.exe"), u"default.apl")) << "nothing is built on Cancel";
}

TEST_F(ExeWizardPagesTest, CancelToReuseShowsNoWizardAndNoShowsDefaults) {
  WriteProject(u"\r\nEXE:T:\\old.exe,,Old,1\r\n");
  {
    // The inner scope ends this guard before the second run, so its Cancel answer cannot serve
    // there.
    testkit::AutomationGuard guard;
    guard.OnMessageBox(u"reuse", IDCANCEL);
    PL_RunCreateExecutableWizard(m_host->Context());
    // One modal seen means that the question was the last thing shown: no wizard page followed it.
    EXPECT_EQ((std::vector<std::string>{"message box: \"Environment\""}), guard.Seen());
  }
  testkit::AutomationGuard guard;
  std::u16string title;
  guard.OnMessageBox(u"reuse", IDNO);
  guard.OnDialog(u"", [&](const automation::Modal& modal) {
    title = qxlib::exe::ControlText(automation::CurrentPropertyPage(modal.window), kIdTitle);
    ASSERT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
  });
  PL_RunCreateExecutableWizard(m_host->Context());
  EXPECT_EQ(u"Runvane", title);
}

TEST_F(ExeWizardPagesTest, VersionNumbersAreCorrectedAndObjectsNamedAlikeKeepTheirOwnSettings) {
  // A form and a report of one name.
  HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  ASSERT_EQ(0, ShrEntryOpen(library, u"w_emp.srd", SHR_ENTRY_WRITE, u"report named as the form"));
  ASSERT_GT(ShrEntryWrite(library, kGridlet.data(), static_cast<DWORD>(kGridlet.size() * 2)), 0);
  ASSERT_EQ(0, ShrEntryClose(library));
  ShrLibraryClose(library);
  // The compiled report gets its own suffix, .gto beside the form's .win, so the two objects of
  // one name can live in the same library.
  ASSERT_NE(0, VmImportEntry(m_session, m_library.c_str(), u"w_emp.gto", 1));
  testkit::AutomationGuard guard;
  std::u16string corrected;
  bool focused = false, stayed = false;
  std::vector<std::u16string> texts;
  bool onlyBack = false, nextAfterAll = false;
  guard.OnDialog(u"", [&](const automation::Modal& modal) {
    HWND sheet = modal.window;
    HWND page = automation::CurrentPropertyPage(sheet);
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdExeName), Path(u"sales.exe")));
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdIconPath), Path(u"sales.ico")));
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdProductVersionNumber), u"1,2,3"));
    // The first Next does not leave the page. It completes \"1,2,3\" to \"1,2,3,0\" and puts the
    // focus into that field, so that the person sees what was changed.
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();
    stayed = automation::CurrentPropertyPage(sheet) == page;
    corrected = qxlib::exe::ControlText(page, kIdProductVersionNumber);
    focused = GetFocus() == GetDlgItem(page, kIdProductVersionNumber);
    // The corrected number is now accepted as it stands, and the second Next moves on.
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();
    page = automation::CurrentPropertyPage(sheet);
    onlyBack = !IsWindowEnabled(GetDlgItem(sheet, IDC_NEXT)) && IsWindowEnabled(GetDlgItem(sheet, IDC_BACK));
    ASSERT_TRUE(automation::Click(GetDlgItem(page, kIdSelectAll)));
    automation::PumpMessages();
    nextAfterAll = IsWindowEnabled(GetDlgItem(sheet, IDC_NEXT));
    ASSERT_TRUE(automation::Click(GetDlgItem(page, kIdDeselectAll)));
    automation::PumpMessages();
    // Combined with the earlier result, so the flag holds only if Next was disabled both on
    // arrival and after Deselect All.
    onlyBack = onlyBack && !IsWindowEnabled(GetDlgItem(sheet, IDC_NEXT));
    HWND list = GetDlgItem(page, kIdItemList);
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
      WCHAR label[32] = {};
      ListView_GetItemText(list, row, 0, label, 32);
      // There is no break after a match: the form and the report are both labelled w_emp and both
      // rows must be checked, which the count of 2 on the next page confirms.
      if (std::u16string(label) == u"w_emp") {
        ASSERT_TRUE(automation::CheckListRow(list, row, true));
      }
    }
    automation::PumpMessages();
    ASSERT_TRUE(automation::ClickButton(sheet, u"Next >"));
    automation::PumpMessages();
    page = automation::CurrentPropertyPage(sheet);
    HWND rows = GetDlgItem(page, kIdLaunchList);
    ASSERT_EQ(2, SendMessageW(rows, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < 2; ++row) {
      ASSERT_TRUE(automation::SelectRow(rows, row));
      // The row number decides the text. If settings were kept by name, the second text would
      // overwrite the first and the records would not hold one of each.
      ASSERT_TRUE(automation::ReplaceText(GetDlgItem(page, kIdToolbarText), row == 0 ? u"first" : u"second"));
    }
    for (ExeItemRecord* record : Records(sheet))
      if (std::u16string(record->name) == u"w_emp") texts.push_back(record->toolbarText ? record->toolbarText : u"");
    ASSERT_TRUE(automation::ClickButton(sheet, u"Cancel"));
  });
  PL_RunCreateExecutableWizard(m_host->Context());
  EXPECT_TRUE(stayed);
  EXPECT_EQ(u"1,2,3,0", corrected);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(onlyBack) << "none checked: Back only";
  EXPECT_TRUE(nextAfterAll);
  // The records come in the order of the item list, which need not be that of the launch rows, so
  // the texts are sorted before comparing.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ((std::vector<std::u16string>{u"first", u"second"}), texts);
}

TEST_F(ExeWizardPagesTest, AnotherPainterOpenStopsTheWizardBeforeItStarts) {
  EXPECT_EQ(1, PL_CheckAndReport(m_host->Context(), 30025));
}

}  // namespace

namespace {

class ExeWizardFinishTest : public ExeWizardRunTest {
 protected:
  // Runs the wizard with every item checked and the style given, calling beforeFinish just before Finish.
  void RunToFinish(bool contemporary, const std::function<void(HWND sheet)>& beforeFinish, testkit::AutomationGuard& guard) {
    // The wizard starts within this call, so a test must have registered its answers to message
    // boxes on the same guard beforehand.
    guard.OnDialog(u"", [&](const automation::Modal& modal) {
      HWND sheet = modal.window;
      // A failed ASSERT inside GoToItemsPage leaves only that helper; this wrapper stops the
      // handler too.
      ASSERT_NO_FATAL_FAILURE(GoToItemsPage(sheet));
      if (contemporary) {
        ASSERT_TRUE(automation::Click(GetDlgItem(automation::CurrentPropertyPage(sheet), kIdContemporary)));
      }
      beforeFinish(sheet);
      ASSERT_TRUE(automation::ClickButton(sheet, u"Finish"));
    });
    PL_RunCreateExecutableWizard(m_host->Context());
  }
  std::vector<std::u16string> SessionList() {
    LONG count = 0;
    LPWSTR* list = VmGetLibraryList(m_session, &count);
    // The paths are copied into strings of their own before the list goes back to the session.
    std::vector<std::u16string> paths(list, list + count);
    VmFree(m_session, list);
    return paths;
  }
  static std::vector<std::string> Statuses() {
    // Reading takes the events out of the queue, so a test calls this once after a run and keeps
    // the result. Each event becomes its call name and number, such as \"AplReportStatus 30012\",
    // in the order in which they came.
    std::vector<std::string> shown;
    for (const auto& event : qxsys::TakeIdeEvents())
      if (event.call == "AplReportStatus" || event.call == "SysShowStatus" || event.call == "SysBuildDynamicLibrary" ||
          event.call == "SysObjectBeginEdit")
        shown.push_back(event.call + " " + std::to_string(event.message));
    return shown;
  }
};

TEST_F(ExeWizardFinishTest, NoToReplaceBuildsNothing) {
  // A plain text file is enough to raise the question, and its four letters show afterwards
  // whether anything was written over it.
  MakeFile("sales.exe", "mine");
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Replace existing", IDNO);
  RunToFinish(false, [](HWND) {}, guard);
  EXPECT_EQ("mine", HostContents("sales.exe"));
  // 30012 is the first phase a build reports, so its absence shows that the build never began.
  for (const auto& shown : Statuses()) EXPECT_NE("AplReportStatus 30012", shown);
  EXPECT_FALSE(Has(m_library, u"default.srj"));
}

TEST_F(ExeWizardFinishTest, AFailedBuildIsShownAndTheLibraryListComesBack) {
  // Taken before the run, because a contemporary build replaces the traditional style library in
  // the session's list; after the failure the list must equal this one again.
  std::vector<std::u16string> before = SessionList();
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"build failed", IDOK);
  // A folder where the executable should go: it cannot be written.
  RunToFinish(true, [&](HWND) { ASSERT_TRUE(CreateDirectoryW(Path(u"sales.exe").c_str(), nullptr)); }, guard);
  EXPECT_EQ(before, SessionList()) << "the style library chosen for the build is not kept";
  std::vector<std::string> shown = Statuses();
  // This event stands for the failure being shown, so the test fails if the build stops silently.
  EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "SysBuildDynamicLibrary 0"));
  EXPECT_FALSE(Has(m_library, u"default.srj"));
  EXPECT_FALSE(Has(m_library, u"m_qxstyle_frame.srm")) << "nothing is generated";
}

TEST_F(ExeWizardFinishTest, AFailedBuildKeepsTheExecutableItWouldReplaceAndSaysWhy) {
  {
    // A normal build comes first. It provides the executable whose bytes must survive the failures
    // below, and also leaves the project that makes the later runs ask about reuse.
    testkit::AutomationGuard guard;
    RunToFinish(false, [](HWND) {}, guard);
  }
  const std::u16string exe = Path(u"sales.exe");
  const std::string built = HostContents("sales.exe");
  ASSERT_TRUE(Has(exe, u"default.apl")) << "the first build made the executable";
  struct Case {
    const char* name;
    bool readOnly;
    std::u16string cause;
  };
  const Case kCases[] = {
      {"a read-only executable", true, u"read-only"},
      {"an ancestor gone from the style library once the build began", false, u"w_qxstyle_frame_ancestor"},
  };
  // The ancestor goes when the build shows its first phase, after the compile check and the question.
  HWND frame = m_host->Frame();
  // A window procedure is a plain function pointer and its lambda can capture nothing, so what it
  // needs is passed through statics.
  static WNDPROC s_frameProc = nullptr;
  static std::u16string* s_style = nullptr;
  static bool s_removeAncestor = false;
  s_style = &m_style;
  s_frameProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // The frame's text is set to each phase, which gives the test a point inside the running
        // build to act from.
        if (message == WM_SETTEXT && s_removeAncestor &&
            std::u16string_view(reinterpret_cast<LPCWSTR>(lParam)).starts_with(u"Inspecting")) {
          // Cleared before the deletion, so that a second \"Inspecting\" text does not try to
          // delete the same entry again.
          s_removeAncestor = false;
          HLIBRARY style = ShrLibraryOpen(nullptr, s_style->c_str(), SHR_LIBRARY_READWRITE, 0);
          EXPECT_EQ(0, ShrEntryDelete(style, u"w_qxstyle_frame_ancestor.win"));
          ShrLibraryClose(style);
        }
        return CallWindowProcW(s_frameProc, window, message, wParam, lParam);
      })));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.readOnly) ASSERT_TRUE(SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_READONLY));
    // Armed for the second case alone; in the first the style library must stay whole, so that the
    // read-only file is the one cause.
    s_removeAncestor = !c.readOnly;
    std::u16string failure;
    testkit::AutomationGuard guard;
    // The earlier build left both a project and an executable, so two questions precede the build.
    // The last handler keeps the text of the failure message, which must name the cause, and
    // closes it.
    guard.OnMessageBox(u"Do you want to reuse", IDNO)
        .OnMessageBox(u"Replace existing", IDYES)
        .On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
          failure = modal.text;
          EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
        });
    RunToFinish(false, [](HWND) {}, guard);
    // Compared with == inside EXPECT_TRUE, so that a failure does not print two whole executables.
    EXPECT_TRUE(HostContents("sales.exe") == built) << "the old executable is there as it was";
    EXPECT_NE(std::u16string::npos, failure.find(u"The build failed.")) << RunUtf8(failure);
    EXPECT_NE(std::u16string::npos, failure.find(c.cause)) << RunUtf8(failure);
    // Takes the read-only mark off again; otherwise the next case would fail for the first case's
    // reason.
    SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // The frame gets its own procedure back while the host still exists, and before s_style points
  // to a fixture that is gone.
  SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_frameProc));
  for (const auto& file : std::filesystem::directory_iterator(HostPath()))
    EXPECT_FALSE(file.path().filename().string().starts_with("~")) << "no build file is left aside";
}

TEST_F(ExeWizardFinishTest, AFailingCompileCheckShowsTheErrorsAndBuildsNothing) {
  // The ancestor w_nowhere does not exist, so this source cannot compile. It is written without an
  // import, which leaves the wizard's own check as the first to meet it.
  WriteSource(u"w_bad.srw", CrLf({u"global type w_bad from w_nowhere", u"end type"}));
  testkit::AutomationGuard guard;
  RunToFinish(false, [](HWND) {}, guard);
  std::vector<std::string> shown = Statuses();
  EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "SysObjectBeginEdit 0"));
  for (const auto& line : shown) EXPECT_NE("AplReportStatus 30012", line);
  EXPECT_FALSE(Has(Path(u"sales.exe"), u"default.apl"));
}

TEST_F(ExeWizardFinishTest, EscapeInTheBuildStopsIt) {
  testkit::AutomationGuard guard;
  // The person presses Escape once the build shows its first phase in the frame's status.
  HWND frame = m_host->Frame();
  static WNDPROC s_frameProc = nullptr;
  static bool s_pressed = false;
  // Statics outlive a run of the test; without this reset a repeated run in the same process would
  // not press Escape.
  s_pressed = false;
  s_frameProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_SETTEXT && !s_pressed &&
            std::u16string_view(reinterpret_cast<LPCWSTR>(lParam)).starts_with(u"Inspecting")) {
          s_pressed = true;
          // Posted and not sent: the key waits in the queue until the build looks at its messages,
          // instead of being handled in the middle of setting the text.
          PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        return CallWindowProcW(s_frameProc, window, message, wParam, lParam);
      })));
  RunToFinish(false, [](HWND) {}, guard);
  SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_frameProc));
  EXPECT_TRUE(s_pressed);
  std::vector<std::string> shown = Statuses();
  // 30068 is the status shown for the cancelled build. The loop below starts right after it, so
  // phases reported before the key was noticed are allowed.
  auto aborted = std::find(shown.begin(), shown.end(), "SysShowStatus 30068");
  ASSERT_NE(shown.end(), aborted);
  for (auto after = aborted + 1; after != shown.end(); ++after)
    EXPECT_EQ(std::string::npos, after->find("AplReportStatus")) << "nothing after the cancel: " << *after;
  EXPECT_FALSE(Has(Path(u"sales.exe"), u"default.apl"));
  EXPECT_FALSE(Has(m_library, u"default.srj"));
}

}  // namespace

namespace {

TEST_F(ExeWizardPagesTest, PipelineProfilesAreReadByTheWholeName) {
  // Two pipelines whose names share their first 44 characters: each is read by its own name.
  const std::u16string shared(44, u'p');
  // A name cut to 44 characters would find the second entry, whose profiles are both \"wrong\".
  // The full name has 48 characters and must give \"first\" and \"archive\".
  WriteSource(shared + u"_one.srp", CrLf({u"PIPELINE(source_connect=first,destination_connect=archive,type=append)"}));
  WriteSource(shared + u".srp", CrLf({u"PIPELINE(source_connect=wrong,destination_connect=wrong,type=append)"}));
  WriteSource(u"p_half.srp", CrLf({u"PIPELINE(source_connect=only)"}));
  // Pool and context are all that is filled in; the call is made without any wizard window.
  ExeWizardState state{};
  state.pool = m_host->Context()->pool;
  state.ide = m_host->Context();
  WCHAR from[256] = {}, to[256] = {};
  ASSERT_EQ(1, PL_GetPipelineProfiles(&state, (shared + u"_one").c_str(), m_library.c_str(), from, to));
  EXPECT_EQ(u"first", std::u16string(from));
  EXPECT_EQ(u"archive", std::u16string(to));
  // Both profiles are needed for success: p_half names a source but no destination and gives 0, as
  // does a pipeline that is not in the library.
  EXPECT_EQ(0, PL_GetPipelineProfiles(&state, u"p_half", m_library.c_str(), from, to)) << "no destination";
  EXPECT_EQ(0, PL_GetPipelineProfiles(&state, u"p_none", m_library.c_str(), from, to));
}

TEST_F(ExeWizardPagesTest, PicturesFollowTheToolbarTextAndNoneClearsIt) {
  testkit::AutomationGuard guard;
  std::u16string picked, textAfterNone, helpAfterNone;
  bool hideForForm = true, hideForReport = false;
  guard.OnDialog(u"", [&](const automation::Modal& modal) {
    HWND sheet = modal.window;
    ASSERT_NO_FATAL_FAILURE(GoToItemsPage(sheet));
    HWND page = automation::CurrentPropertyPage(sheet);
    HWND rows = GetDlgItem(page, kIdLaunchList);
    ASSERT_TRUE(automation::SelectRowByText(rows, u"w_dept"));
    hideForForm = IsWindowEnabled(GetDlgItem(page, kIdHideReport));
    // The text is typed before the picture is read, since it is the typing that selects one.
    ASSERT_TRUE(automation::Type(GetDlgItem(page, kIdToolbarText), u"Dept"));
    ASSERT_TRUE(automation::Type(GetDlgItem(page, kIdMicroHelp), u"Departments"));
    picked = qxlib::exe::ControlText(page, kIdPicture);
    // Choosing (None) must empty the toolbar text and the microhelp as well, both in the controls
    // and in the record behind the row.
    ASSERT_TRUE(automation::SelectRowByText(GetDlgItem(page, kIdPicture), u"(None)"));
    textAfterNone = qxlib::exe::ControlText(page, kIdToolbarText);
    helpAfterNone = qxlib::exe::ControlText(page, kIdMicroHelp);
    ASSERT_TRUE(automation::SelectRowByText(rows, u"d_sales"));
    hideForReport = IsWindowEnabled(GetDlgItem(page, kIdHideReport));
    for (ExeItemRecord* record : Records(sheet))
      if (std::u16string(record->name) == u"w_dept") {
        EXPECT_EQ(nullptr, record->picture);
        EXPECT_EQ(u"", std::u16string(text::View(record->toolbarText)));
      }
    ASSERT_TRUE(automation::ClickButton(sheet, u"Cancel"));
  });
  PL_RunCreateExecutableWizard(m_host->Context());
  EXPECT_EQ(u"Close", picked) << "typing a text picks the first picture";
  EXPECT_EQ(u"", textAfterNone);
  EXPECT_EQ(u"", helpAfterNone);
  EXPECT_FALSE(hideForForm);
  EXPECT_TRUE(hideForReport);
}

}  // namespace

namespace {

TEST_F(ExeWizardPagesTest, BothBrowseButtonsFillTheirFields) {
  MakeFile("chosen.exe", "x");
  MakeFile("other.ico", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\0\0\0\0\x16\0\0\0", 22));
  testkit::AutomationGuard guard;
  std::u16string exeName, iconPath;
  bool nextEnabled = false;
  guard.OnDialog(u"", [&](const automation::Modal& modal) {
    HWND sheet = modal.window;
    HWND page = automation::CurrentPropertyPage(sheet);
    ASSERT_TRUE(automation::Click(GetDlgItem(page, kIdBrowseExe)));
    automation::PumpMessages();
    ASSERT_TRUE(automation::Click(GetDlgItem(page, kIdBrowseIcon)));
    automation::PumpMessages();
    exeName = qxlib::exe::ControlText(page, kIdExeName);
    iconPath = qxlib::exe::ControlText(page, kIdIconPath);
    nextEnabled = NextEnabled(sheet);
    ASSERT_TRUE(automation::ClickButton(sheet, u"Cancel"));
  });
  // The answers to both file dialogs are registered before the run, because those dialogs open
  // while the wizard's handler is still clicking.
  guard.OnFileDialog(u"", {Path(u"chosen.exe")});
  guard.OnFileDialog(u"Select Icon", {Path(u"other.ico")});
  PL_RunCreateExecutableWizard(m_host->Context());
  // Paths are compared without regard to case, as a file dialog may give back another spelling of
  // the same path.
  EXPECT_TRUE(text::EqualNoCase(Path(u"chosen.exe"), exeName)) << RunUtf8(exeName);
  EXPECT_TRUE(text::EqualNoCase(Path(u"other.ico"), iconPath)) << RunUtf8(iconPath);
  // The icon path is stored in the settings although this run ends with Cancel.
  EXPECT_TRUE(text::EqualNoCase(Path(u"other.ico"), m_settings.iconPath)) << "kept for the next build";
  EXPECT_TRUE(nextEnabled) << "all seven fields and an icon in the preview";
}

}  // namespace

namespace {

TEST_F(ExeWizardPagesTest, UpdateApplicationRegeneratesDefaultWithTheGlobals) {
  m_settings.richTextEditType = 4;
  IdePdfSettings pdf{};
  pdf.valid = 1;
  // The context now points to a local variable, so the pointer is cleared again right after the
  // call.
  m_host->Context()->pdfSettings = &pdf;
  EXPECT_EQ(1, PL_UpdateAPPSra());
  m_host->Context()->pdfSettings = nullptr;
  std::u16string source = EntryText(m_library, u"default.sra");
  // The stored entry is compared with what the generator gives for the same settings, which shows
  // that the text was written whole; the checks after it look at the content itself.
  EXPECT_EQ(RunUtf8(qxlib::exe::UpdateApplicationText(&m_settings, &pdf)), RunUtf8(source));
  EXPECT_NE(std::u16string::npos, source.find(u"long richtextedittype = 4\r\n"));
  EXPECT_NE(std::u16string::npos, source.find(u"boolean nativepdfvalid = true\r\n"));
  // The globals are properties of the application type; the creation and destruction blocks close the text.
  const size_t type = source.find(u"global type default from application\r\n");
  const size_t globals = source.find(u"long richtextedittype = 4\r\n");
  const size_t endType = source.find(u"end type\r\nglobal default default\r\n");
  EXPECT_TRUE(source.starts_with(u"forward\r\nglobal transaction sqlca\r\n")) << RunUtf8(source);
  // find answers the largest value when nothing is found. With endType known to be found, the
  // rising order proves that the other two were found as well.
  EXPECT_TRUE(type < globals && globals < endType && endType != std::u16string::npos) << RunUtf8(source);
  EXPECT_TRUE(source.ends_with(u"destroy(message)\r\nend on\r\n")) << RunUtf8(source);
  EXPECT_TRUE(Has(m_library, u"default.apl")) << "imported and compiled";
  // Without the application's settings there is nothing to write.
  m_host->Context()->applicationSettings = nullptr;
  EXPECT_EQ(0, PL_UpdateAPPSra());
}

}  // namespace
