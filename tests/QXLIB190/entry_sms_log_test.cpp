// entry_sms_log_test.cpp - the source-management log: the bytes of its file and the lines of the output
// window's "Source Control" tab by level, mode and configured level, its front ends, and writers on several
// threads.
#include <module_export.h>
#include <qxcmp190.h>
#include <qxhost/host.h>
#include <ide_services.h>
#include <qxshr190/date_time_text.h>

#include <sourcecontrol_interfaces.h>

#include <chrono>
#include <thread>

#include "entrydialogs/log/sms_log.h"
#include "fakes/scc_properties_fakes.h"
#include "framework/module_instance.h"
#include "framework/holders/interface_ptr.h"
#include "framework/utilities/service_query.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

constexpr char16_t kTab[] = u"Source Control";
constexpr UINT kCheckedIn = 39990;   // a string of the test's own
// Left unregistered on purpose, so that messages with this id take the path for a missing string.
constexpr UINT kNoString = 39989;

// Writes each character as its low byte followed by its high byte, so 'a' becomes 61 00. Spelling
// the order out makes the expected file bytes independent of how the test machine stores char16_t.
std::string Utf16(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The bytes one report leaves in the file.
std::string Report(std::u16string_view text) { return Utf16(text) + Utf16(u"\r\n"); }

// Fixture with a sandboxed log file, a fake for the source-control properties and an IDE host that
// owns the output window. A test writes through the log's functions and then compares FileBytes
// with the exact file and PaneLines with the "Source Control" tab.
class SmsLogTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    platform::RegisterStrings(qxlib::ModuleInstance(), {{kCheckedIn, u"Checked in %s (%d)."}});
    fakes::ResetSccPropertiesFakes();
    // The log does not create folders: a path in a missing one makes the write fail, as
    // FileStepFailuresAreSilent shows.
    std::filesystem::create_directories(HostPath() / "work");
    m_logPath = Path(u"work\\qxsms.log");
    fakes::SccProperties().available = true;
    fakes::SccProperties().logFile = m_logPath;
    // Level 1 is the starting point of the tests; those about other levels set their own.
    fakes::SccProperties().logLevel = 1;
    NewHost();
  }
  void TearDown() override {
    // A finish closes the tab the log added, so no test leaves the flag set.
    PL_UtilWriteSmsLog(nullptr, 4, 2);
    // Runs pane work that is still queued while the host exists; only then is the host destroyed.
    automation::PumpMessages();
    m_host.reset();
    fakes::ResetSccPropertiesFakes();
    DriveSandbox::TearDown();
  }
  void NewHost() {
    // Destroys the old host before the new one is made. Assigning directly would let both exist
    // for a moment.
    m_host.reset();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
  }
  std::string FileBytes() const {
    std::error_code error;
    // A missing file gets a text of its own, which keeps it apart from a file that exists but is
    // empty.
    if (!std::filesystem::exists(HostPath() / "work" / "qxsms.log", error)) return "<no file>";
    return HostContents("work/qxsms.log");
  }
  void RemoveFile() const { std::filesystem::remove(HostPath() / "work" / "qxsms.log"); }
  // The lines are held by the host, so lines written before a NewHost are gone after it.
  std::vector<std::u16string> PaneLines() const { return m_host->OutputLines(u"Default", kTab); }
  bool HasTab() const {
    for (const auto& tab : m_host->OutputTabs(u"Default"))
      if (tab == kTab) return true;
    return false;
  }

  // A tab the log did not add, so that its finish keeps the "Source Control" lines to look at.
  void OpenOtherTab() {
    auto service = qxlib::QueryServiceAs<IQX_OutputService>(m_host->Context()->serviceProvider, IID_IQX_OutputService);
    ASSERT_TRUE(service);
    IQX_OutputWindow* window = nullptr;
    ASSERT_EQ(S_OK, service->GetWindow(u"Default", 0, &window));
    window->AddTab(u"Build", 0);
    // GetWindow hands out a reference in a plain pointer, so it is released by hand here.
    window->Release();
  }

  std::u16string m_logPath;
  std::unique_ptr<qxhost::IdeHost> m_host;
};

// Checks one text against every combination that matters. Levels 0 to 3 go to the file when they
// do not exceed the configured level, so level 0 is written even with logging off. The pane takes
// levels 1 and 4 whatever is configured, unless the mode is 3.
TEST_F(SmsLogTest, LevelModeAndConfiguredLevelDecideFileAndPane) {
  struct Case {
    const char* name;
    LONG level, mode, configured;
    bool inFile, inPane;
    LONG result;
  };
  // The result speaks of the file, not of the pane: level 1 with logging off is shown but returns
  // 0. Level 4 never writes the file and returns 1, even in mode 3 where nothing is shown either.
  const Case cases[] = {
      {"level 0 with logging off", 0, 1, 0, true, false, 1},
      {"level 0, start mode: still no pane", 0, 0, 1, true, false, 1},
      {"level 1 with logging off", 1, 1, 0, false, true, 0},
      {"level 1 at configured 1", 1, 1, 1, true, true, 1},
      {"level 1, start", 1, 0, 1, true, true, 1},
      {"level 1, file only", 1, 3, 1, true, false, 1},
      {"level 2 at configured 1", 2, 1, 1, false, false, 0},
      {"level 2 at configured 2", 2, 1, 2, true, false, 1},
      {"level 3 at configured 2", 3, 0, 2, false, false, 0},
      {"level 3 at configured 3", 3, 1, 3, true, false, 1},
      {"level 4: pane only", 4, 1, 3, false, true, 1},
      {"level 4, start", 4, 0, 1, false, true, 1},
      {"level 4, file only: nothing", 4, 3, 3, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets an empty output window and no file, so both comparisons below are with this
    // row's text alone.
    NewHost();
    RemoveFile();
    fakes::SccProperties().logLevel = c.configured;
    EXPECT_EQ(c.result, PL_UtilWriteSmsLog(u"Get latest: w_main.srw", c.level, c.mode));
    EXPECT_EQ(c.inFile ? Report(u"Get latest: w_main.srw") : "<no file>", FileBytes());
    EXPECT_EQ(c.inPane ? std::vector<std::u16string>{u"Get latest: w_main.srw"} : std::vector<std::u16string>{},
              PaneLines());
    EXPECT_EQ(c.inPane, HasTab());
    // Ends the output and closes a tab the log added before the next row replaces the host;
    // otherwise the log would go on believing that its tab is open.
    PL_UtilWriteSmsLog(nullptr, 4, 2);
  }
}

TEST_F(SmsLogTest, ConfiguredLevelIsTheProfileValueWhenLoggingWasSwitchedOn) {
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"library", u"sccloglevel", u"2"));
  // Switching on is the moment the profile value is read: the 2 written above becomes the
  // configured level and stays so, although the profile later says 3.
  fakes::SwitchSccLogging(true);
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"detail", 2, 3));
  // A later change of the profile does not count until logging is switched on again.
  ASSERT_TRUE(SysWriteProfileString(nullptr, u"library", u"sccloglevel", u"3"));
  EXPECT_EQ(0, PL_UtilWriteSmsLog(u"trace", 3, 3));
  fakes::SwitchSccLogging(false);
  EXPECT_EQ(0, PL_UtilWriteSmsLog(u"ordinary", 1, 3));
  // Level 0 still passes after logging was switched off, which is why the file ends with "header"
  // but lacks "ordinary".
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"header", 0, 3));
  EXPECT_EQ(Report(u"detail") + Report(u"header"), FileBytes());
}

TEST_F(SmsLogTest, FileKeepsTheTextAsGivenWhileThePaneShowsItsLines) {
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"a\r\n\r\nb", 1, 1));
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"\nfirst\tsecond", 1, 1));
  // No byte-order mark, stamp or level marker; the caller's breaks and tabs stay.
  EXPECT_EQ(Report(u"a\r\n\r\nb") + Report(u"\nfirst\tsecond"), FileBytes());
  // The pane works on lines: the blank line between "a" and "b" is dropped, while the break that
  // opens the second text gives an empty line. The tab character becomes a space.
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b", u"", u"first second"}), PaneLines());
}

TEST_F(SmsLogTest, TheTabTheLogAddedIsClosedByAFinish) {
  EXPECT_FALSE(HasTab());
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"Commit started", 4, 0));
  EXPECT_TRUE(HasTab());
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"one file", 4, 1));
  EXPECT_EQ((std::vector<std::u16string>{u"Commit started", u"one file"}), PaneLines());
  // Null text: no file write (0 at level 1, 1 at level 4); the output ends and the added tab goes.
  EXPECT_EQ(0, PL_UtilWriteSmsLog(nullptr, 1, 2));
  EXPECT_FALSE(HasTab());
  // Writing in mode 1 after a finish adds the tab again, so a start in mode 0 is not required for
  // lines to appear.
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"again", 4, 1));
  EXPECT_TRUE(HasTab());
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"done", 4, 2));
  EXPECT_FALSE(HasTab());
  EXPECT_EQ("<no file>", FileBytes());
}

TEST_F(SmsLogTest, WithoutThePaneFlagsNothingIsShown) {
  // The host from SetUp has to go first, so that the log finds the one with the changed flags.
  m_host.reset();
  qxhost::HostOptions options;
  options.contextFlags = 0x02;
  m_host = qxhost::IdeHost::Create(options);
  ASSERT_TRUE(m_host);
  // Still 1: at level 4 the result does not tell whether anything was shown.
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"shown nowhere", 4, 0));
  EXPECT_TRUE(m_host->OutputTabs(u"Default").empty());
}

TEST_F(SmsLogTest, FileStepFailuresAreSilent) {
  // The file exists beforehand, which shows that the log appends and leaves earlier lines in
  // place.
  MakeFile("work/qxsms.log", Report(u"before"));
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"appended", 1, 3));
  EXPECT_EQ(Report(u"before") + Report(u"appended"), FileBytes());
  struct Case {
    const char* name;
    LPCWSTR text;
    bool available;
    std::u16string file;
  };
  // Each row spoils one thing and keeps the rest usable. All of them return 0, and the comparison
  // at the end of the test proves that none touched the real file.
  const Case cases[] = {
      {"empty text", u"", true, m_logPath},
      {"null text", nullptr, true, m_logPath},
      {"no properties", u"lost", false, m_logPath},
      {"no log file named", u"lost", true, u""},
      {"a folder that does not exist", u"lost", true, Path(u"gone\\qxsms.log")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::SccProperties().available = c.available;
    fakes::SccProperties().logFile = c.file;
    EXPECT_EQ(0, PL_UtilWriteSmsLog(c.text, 1, 3));
  }
  // Undoes what the last rows changed, so that the read-only attribute is the only obstacle left
  // for the next write.
  fakes::SccProperties().available = true;
  fakes::SccProperties().logFile = m_logPath;
  ASSERT_TRUE(SetFileAttributesW(m_logPath.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(0, PL_UtilWriteSmsLog(u"read-only", 1, 1));
  // The pane still shows what the file refused.
  EXPECT_EQ(std::vector<std::u16string>{u"read-only"}, PaneLines());
  // The attribute is taken off again because a read-only file could get in the way when the
  // sandbox is cleaned up.
  ASSERT_TRUE(SetFileAttributesW(m_logPath.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(Report(u"before") + Report(u"appended"), FileBytes());
}

TEST_F(SmsLogTest, MessagesByStringIdAreFormattedAndCut) {
  EXPECT_EQ(1, PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kCheckedIn, u"w_main.srw", 3));
  // A missing string is no failure: a line naming the id is logged in its place and the inserts
  // are ignored.
  EXPECT_EQ(1, PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, kNoString, u"ignored"));
  std::u16string insert(2000, u'n');
  EXPECT_EQ(1, PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 3, kCheckedIn, insert.c_str(), 4));
  // The formatted text is cut at 521 characters. "Checked in " takes 11 of them, which leaves 510
  // of the 2000 inserted letters; the " (4)." at the end is lost.
  std::u16string cut = (u"Checked in " + insert).substr(0, 521);
  EXPECT_EQ(Report(u"Checked in w_main.srw (3).") + Report(u"Message 39989 not in string table!") + Report(cut),
            FileBytes());
  // The long message is absent because it was logged in mode 3, which writes to the file only.
  EXPECT_EQ((std::vector<std::u16string>{u"Checked in w_main.srw (3).", u"Message 39989 not in string table!"}),
            PaneLines());
}

TEST_F(SmsLogTest, AMessageBoxIsAnsweredAndLogged) {
  std::vector<std::pair<std::u16string, std::u16string>> seen;
  testkit::AutomationGuard guard;
  auto answer = [&](int button) {
    // The button is captured by value because the handler outlives the call that made it; the list
    // is captured by reference and is declared before the guard.
    return [&seen, button](const automation::Modal& box) {
      seen.emplace_back(box.caption, box.text);
      automation::Click(GetDlgItem(box.window, button));
    };
  };
  guard.On(automation::ModalKind::MessageBox, u"Checked in a.srw", answer(IDNO));
  guard.On(automation::ModalKind::MessageBox, u"not in string table", answer(IDOK));
  // The box's answer is passed back as the result, and the text is logged as well. The numbers 0
  // and 1 send it to file and pane, the 0 and 3 of the second box to the file only.
  EXPECT_EQ(IDNO, _PL_UtilLogMsgBox(m_host->Context(), nullptr, u"Git", MB_YESNO, qxlib::ModuleInstance(), 0, 1,
                                    kCheckedIn, u"a.srw", 1));
  // Without a caption the IDE's title; a missing string says so.
  EXPECT_EQ(IDOK, _PL_UtilLogMsgBox(m_host->Context(), nullptr, nullptr, MB_OK, qxlib::ModuleInstance(), 0, 3,
                                    kNoString));
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(u"Git", seen[0].first);
  EXPECT_NE(std::u16string::npos, seen[0].second.find(u"Checked in a.srw (1).")) << text::ToUtf8(seen[0].second);
  EXPECT_EQ(u"Orvanta", seen[1].first);
  EXPECT_NE(std::u16string::npos, seen[1].second.find(u"Message 39989 not in string table!"));
  EXPECT_EQ(Report(u"Checked in a.srw (1).") + Report(u"Message 39989 not in string table!"), FileBytes());
  EXPECT_EQ(std::vector<std::u16string>{u"Checked in a.srw (1)."}, PaneLines());
}

TEST_F(SmsLogTest, CompileErrorsGoToTheFileOnOneLineEach) {
  // A copy of the context, so that the compiler set below is seen only by the call under test and
  // the host's own record stays as it is.
  IdeContext record = *m_host->Context();
  CmpCompiler* compiler = CmpCreateCompiler(record.pool, nullptr);
  ASSERT_NE(nullptr, compiler);
  WCHAR first[] = u"app.qxl(w_main) line 3:\r\nunknown name\tx";
  WCHAR second[] = u"app.qxl(f_go) line 1: bad\n";
  // The errors form a linked list, so the second message is built first and the first one points
  // to it.
  CmpMessage two = {nullptr, second, 0, 1};
  CmpMessage one = {&two, first, 0, 3};
  compiler->errors = &one;
  compiler->last = &two;
  compiler->messageCount = 2;
  record.compiler = compiler;
  PL_UtilLogCompileErrors(&record);
  EXPECT_EQ(Report(u"app.qxl(w_main) line 3:  unknown name\tx") + Report(u"app.qxl(f_go) line 1: bad "), FileBytes());
  EXPECT_TRUE(PaneLines().empty());
  // The messages live on this function's stack, so they are unhooked before they go out of scope
  // and the compiler is not left pointing at them.
  compiler->errors = nullptr;
  compiler->last = nullptr;
  compiler->messageCount = 0;
}

// Two workers write 1000 lines each at the same time. The file is written by the workers
// themselves, while the pane lines wait for the UI thread's message loop, so the two are checked
// at different moments.
TEST_F(SmsLogTest, WritersOnTwoThreadsLoseNoLineAndThePaneRunsOnTheUiThread) {
  EXPECT_EQ(1, PL_UtilWriteSmsLog(u"start", 1, 0));
  constexpr int kLines = 1000;
  auto writer = [](char16_t name) {
    for (int i = 0; i < kLines; ++i)
      PL_UtilWriteSmsLog(text::Format(u"%c %d", static_cast<int>(name), i).c_str(), 1, 1);
  };
  std::thread a(writer, u'a');
  std::thread b(writer, u'b');
  // Joining before any messages are pumped works only because a worker does not wait for its pane
  // call to be carried out.
  a.join();
  b.join();
  // The workers' pane calls wait for this thread.
  EXPECT_EQ(std::vector<std::u16string>{u"start"}, PaneLines());
  automation::PumpMessages();
  std::vector<std::u16string> pane = PaneLines();
  // Two writers with 1000 lines each and the "start" line make 2001.
  ASSERT_EQ(static_cast<size_t>(2 * kLines + 1), pane.size());
  int next[2] = {0, 0};
  for (size_t i = 1; i < pane.size(); ++i) {
    // The threads may interleave in any way, so only the order within each one is checked: every
    // line must carry the next number of its own writer.
    int which = pane[i][0] == u'a' ? 0 : 1;
    EXPECT_EQ(text::Format(u"%c %d", static_cast<int>(pane[i][0]), next[which]), pane[i]);
    ++next[which];
  }
  std::string bytes = FileBytes();
  EXPECT_EQ(0u, bytes.find(Report(u"start")));
  for (char16_t name : {u'a', u'b'})
    for (int i = 0; i < kLines; ++i)
      EXPECT_NE(std::string::npos, bytes.find(Report(text::Format(u"%c %d", static_cast<int>(name), i))))
          << static_cast<char>(name) << i;
  size_t lines = 0;
  // The step is 4 because "\r\n" takes four bytes in UTF-16. Counting the breaks shows that no
  // line was written twice or torn, which the search for single lines above would miss.
  for (size_t at = bytes.find(Utf16(u"\r\n")); at != std::string::npos; at = bytes.find(Utf16(u"\r\n"), at + 4)) ++lines;
  EXPECT_EQ(static_cast<size_t>(2 * kLines + 1), lines);
}

TEST_F(SmsLogTest, TheDateAndTimePrefixKeepsHoursAndMinutes) {
  WCHAR date[20] = {};
  WCHAR time[20] = {};
  ASSERT_EQ(10, ShrGetDateTimeText(date, 20, SHR_DATE_TEXT));
  ASSERT_EQ(8, ShrGetDateTimeText(time, 20, SHR_TIME_TEXT));
  WCHAR buffer[30];
  // Filled with a visible character so that the zero found at index 19 must have been written by
  // the call.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  int length = PL_UtilFormatDateTime(buffer);
  // A negative length would turn into a huge size, so it is raised to 0 here and the assertion
  // below reports it instead.
  std::u16string written(buffer, static_cast<size_t>(std::max(length, 0)));
  // "yyyy-mm-dd   hh:mm ": the seconds go.
  ASSERT_EQ(19, length) << text::ToUtf8(written);
  EXPECT_EQ(0, buffer[19]);
  // Ten characters of date and three spaces make 13, so the hour stands at 13, its colon at 15 and
  // the closing space at 18.
  EXPECT_EQ(std::u16string(date) + u"   ", written.substr(0, 13));
  EXPECT_EQ(u':', written[15]);
  EXPECT_EQ(u' ', written[18]);
  EXPECT_EQ(std::u16string_view(time).substr(0, 2), written.substr(13, 2));
}

// The module as the engine binds it: loaded by name on the UI thread, its writer found by name and called
// from a worker, whose lines reach the tab once the UI thread runs its messages.
TEST_F(SmsLogTest, TheModuleLoadedByNameTakesLinesFromAWorker) {
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  ASSERT_NE(nullptr, module) << "QXLIB190.so must lie beside the test program";
  auto write = QX_EXPORT(module, PL_UtilWriteSmsLog);
  ASSERT_NE(nullptr, write);
  // Must come before the first write: with another tab already there, the finish in mode 2 keeps
  // the "Source Control" tab and its lines can be read.
  OpenOtherTab();
  std::thread worker([write] {
    write(u"Git pull", 4, 0);
    write(u"a.srw\r\nb.srw", 4, 1);
    write(u"Git pull completed.", 4, 2);
  });
  // The worker has ended before the messages are pumped, so its three calls are carried out on
  // this thread afterwards, in the order they were made.
  worker.join();
  automation::PumpMessages();
  EXPECT_EQ((std::vector<std::u16string>{u"Git pull", u"a.srw", u"b.srw", u"Git pull completed."}), PaneLines());
  EXPECT_TRUE(HasTab()) << "a tab the log did not add stays";
  EXPECT_EQ("<no file>", FileBytes()) << "level 4 writes no file";
  // Comes last, since the worker's code and the pane work it queued both run inside the module.
  FreeLibrary(module);
}

// The engine itself, bound to the module: its Git commit task writes its lines into the tab.
TEST_F(SmsLogTest, TheEnginesTaskLogsIntoTheTab) {
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  ASSERT_NE(nullptr, module);
  HMODULE engine = LoadLibraryW(u"QXSourceControl190.dll");
  ASSERT_NE(nullptr, engine) << "QXSourceControl190.so must lie beside the test program";
  auto create = QX_EXPORT(engine, CreateSourceControlInterface);
  ASSERT_NE(nullptr, create);
  auto* helper = static_cast<SourceControlNS::IHelper*>(create(3));
  ASSERT_NE(nullptr, helper);
  // The helper is initialised before the control object is created and given a command.
  ASSERT_EQ(0, helper->Initialize(nullptr));
  OpenOtherTab();
  auto* control = static_cast<SourceControlNS::ISourceControl*>(create(0));
  ASSERT_NE(nullptr, control);
  control->ExecuteCommand(nullptr, nullptr, 1646);
  auto start = std::chrono::steady_clock::now();
  std::vector<std::u16string> lines;
  // The command's lines arrive through this thread's message loop, so the loop pumps and looks
  // again every 10 ms until the closing line shows. After ten seconds it gives up, and the
  // comparison below then fails with whatever lines there are.
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    automation::PumpMessages();
    lines = PaneLines();
    if (!lines.empty() && lines.back() == u"Git commit completed.") break;
    Sleep(10);
  }
  // No workspace is connected to Git here: the task says so between its title and its last line.
  EXPECT_EQ((std::vector<std::u16string>{u"Git commit", u"The workspace is not connected to Git.",
                                         u"Git commit completed."}),
            lines);
  // Both objects are released before the module that the engine logs through is given up.
  control->Release();
  helper->Release();
  FreeLibrary(module);
}

}  // namespace
