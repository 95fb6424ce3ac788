// painter_print_test.cpp - the painter's Print commands on the sample: the jobs that reach the printer's
// folder with the arguments the IDE's printers were given, and what stops a print before it starts.
#include <qxshr190.h>
#include <win/text.h>

#include "librarypainter/view.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"
#include "testkit/printed_jobs.h"

namespace paintertest {
namespace {

// Drives the painter's print commands on the sample library and reads back the jobs they leave as
// text. A test selects entries, a library or a folder, queues answers on an AutomationGuard for
// the windows it expects, sends command 20016 or 1438 and then looks at PrintedJobs. The answers
// have to be queued before the command, because the windows are met while it runs. Tests of a
// print that must not happen check that the job list stays empty.
class PainterPrintTest : public PainterTest {
 protected:
  void OpenOnSample(DWORD flags = kContextWorkspace, bool workspace = true) {
    StartHost(flags, workspace);
    OpenPainter();
    SelectSampleLibrary();
  }
  // A failed ASSERT in here only leaves this helper: it is reported, but the calling test goes on.
  static void RemovePrintingPrinter() {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
                                             0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2));
    RegCloseKey(key);
  }
  // Answers "Print Options" with the copies and OK, or with Cancel.
  static void AnswerPrintOptions(testkit::AutomationGuard& guard, const char16_t* copies) {
    // The pointer is captured by value because the handler runs after this helper has returned;
    // the text it points to must last until then, as the literals passed by the tests do.
    guard.OnDialog(u"Print Options", [copies](const automation::Modal& dialog) {
      if (!copies) {
        automation::ClickButton(dialog.window, u"Cancel");
        return;
      }
      automation::ReplaceText(GetDlgItem(dialog.window, 10056), copies);
      automation::Click(GetDlgItem(dialog.window, IDOK));
    });
  }
  // Answers the next message box with OK, keeping "caption: text".
  static void AnswerMessageBox(testkit::AutomationGuard& guard, std::u16string& shown) {
    // The caller's string is held by reference and written when the box appears, so it has to
    // outlive the command that raises the box.
    guard.On(automation::ModalKind::MessageBox, u"", [&shown](const automation::Modal& box) {
      shown = box.caption + u": " + box.text;
      automation::Click(GetDlgItem(box.window, IDOK));
    });
  }
  std::string FrameCaption() const {
    WCHAR caption[256] = {};
    GetWindowTextW(m_host->Frame(), caption, 256);
    return text::ToUtf8(text::View(caption));
  }
  static size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

TEST_F(PainterPrintTest, SelectedEntriesPrintAsOneJobWithTheCopiesChosen) {
  OpenOnSample();
  SelectEntries({u"w_main", u"f_total"});
  testkit::AutomationGuard guard;
  AnswerPrintOptions(guard, u"2");
  Command(20016);
  const std::vector<std::string> jobs = testkit::PrintedJobs();
  ASSERT_EQ(1u, jobs.size());
  const std::string& job = jobs[0];
  // Position 0 pins the header to the very start of the job, blank line included; a find that
  // merely succeeded would let other text stand before it.
  EXPECT_EQ(0u, job.find("Title: " + FrameCaption() + "\nPrinter: Orvanta Text Printer\nCopies: 2\n\n")) << job;
  EXPECT_EQ(1u, Occurrences(job, "Object: w_main\nKind: Window\nLibrary: " + text::ToUtf8(Path(u"sample\\app.qxl"))))
      << job;
  EXPECT_EQ(1u, Occurrences(job, "Object: f_total\nKind: Function\n")) << job;
  // The bare prefix is counted as well: 2 in all means the job holds w_main and f_total and no
  // third entry.
  EXPECT_EQ(2u, Occurrences(job, "Object: ")) << job;
  // The choices were handed over and given back.
  EXPECT_EQ(nullptr, m_context->printOptions);
}

// What "Print Options" leaves checked is what the job holds: with Controls cleared a window prints no controls,
// and the next print, the dialog showing the kept choice, prints none either.
TEST_F(PainterPrintTest, TheChosenPrintOptionsShapeTheJob) {
  OpenOnSample();
  SelectEntries({u"w_main"});
  testkit::AutomationGuard guard;
  AnswerPrintOptions(guard, u"1");
  Command(20016);
  ASSERT_EQ(1u, testkit::PrintedJobs().size());
  EXPECT_NE(std::string::npos, testkit::PrintedJobs()[0].find("Controls:\n    cb_ok (pushbutton)\n"))
      << testkit::PrintedJobs()[0];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // Run 0 finds the box checked and clears it; run 1 finds it cleared and presses only OK, so
    // its job depends on the choice having been kept.
    guard.OnDialog(u"Print Options", [run](const automation::Modal& dialog) {
      HWND controls = GetDlgItem(dialog.window, 10096);
      EXPECT_EQ(run == 0 ? BST_CHECKED : BST_UNCHECKED, SendMessageW(controls, BM_GETCHECK, 0, 0));
      if (run == 0) automation::Click(controls);
      automation::Click(GetDlgItem(dialog.window, IDOK));
    });
    Command(20016);
    const std::vector<std::string> jobs = testkit::PrintedJobs();
    // Jobs add up over the test: one from the first print, so 2 after run 0 and 3 after run 1.
    ASSERT_EQ(static_cast<size_t>(run + 2), jobs.size());
    EXPECT_EQ(std::string::npos, jobs.back().find("Controls:")) << jobs.back();
    // The scripts must still be there, so a job that came out empty cannot pass for one without
    // controls.
    EXPECT_NE(std::string::npos, jobs.back().find("Scripts:\n")) << jobs.back();
  }
}

TEST_F(PainterPrintTest, NothingIsPrintedWithoutAPrinterOrAfterCancel) {
  OpenOnSample();
  SelectEntries({u"w_main"});
  {
    testkit::AutomationGuard guard;
    // Cancel is tried first, while the printer is still set, because without one the dialog does
    // not come up. The single check for no jobs at the end covers both attempts.
    AnswerPrintOptions(guard, nullptr);
    Command(20016);
  }
  RemovePrintingPrinter();
  std::u16string shown;
  {
    // No "Print Options" without a printer.
    testkit::AutomationGuard guard;
    AnswerMessageBox(guard, shown);
    Command(20016);
  }
  EXPECT_EQ(u"Printer Error: Windows cannot print due to a problem with the current printer setup.", shown);
  EXPECT_TRUE(testkit::PrintedJobs().empty());
}

TEST_F(PainterPrintTest, PrintOfALibraryPrintsItsDirectory) {
  OpenOnSample();
  testkit::AutomationGuard guard;  // nothing asked
  Command(1438);
  const std::vector<std::string> jobs = testkit::PrintedJobs();
  ASSERT_EQ(1u, jobs.size());
  // No answer was queued, so the single copy comes without a Print Options dialog.
  EXPECT_NE(std::string::npos, jobs[0].find("Copies: 1\n\nLibrary: " + text::ToUtf8(Path(u"sample\\app.qxl")) + "\n"))
      << jobs[0];
  EXPECT_NE(std::string::npos, jobs[0].find("w_main")) << jobs[0];
}

TEST_F(PainterPrintTest, PrintOfAnEntryAsksForPrintOptions) {
  OpenOnSample();
  SelectEntries({u"f_total"});
  testkit::AutomationGuard guard;
  AnswerPrintOptions(guard, u"1");
  // The same command that prints a library's directory goes through Print Options when an entry is
  // selected.
  Command(1438);
  const std::vector<std::string> jobs = testkit::PrintedJobs();
  ASSERT_EQ(1u, jobs.size());
  EXPECT_NE(std::string::npos, jobs[0].find("Object: f_total\n")) << jobs[0];
}

TEST_F(PainterPrintTest, AFolderAloneOrNoTargetPrintsNothing) {
  OpenOnSample();
  HTREEITEM folder = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample");
  ASSERT_NE(nullptr, folder);
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), folder));
  automation::PumpMessages();
  {
    testkit::AutomationGuard guard;  // no dialog for folders
    Command(20016);
    Command(1438);
  }
  EXPECT_TRUE(testkit::PrintedJobs().empty());
}

TEST_F(PainterPrintTest, WithoutAWorkspaceTargetEntriesAreNotPrinted) {
  // Asked first, whatever the edition's flags.
  OpenOnSample(0, false);
  SelectEntries({u"w_main"});
  std::u16string shown;
  testkit::AutomationGuard guard;
  // Only a message box answer is queued: the missing workspace has to be reported before Print
  // Options would open.
  AnswerMessageBox(guard, shown);
  Command(20016);
  EXPECT_EQ(u"Library: There must be an open workspace with Orvanta targets to complete this operation.", shown);
  EXPECT_TRUE(testkit::PrintedJobs().empty());
}

}  // namespace
}  // namespace paintertest
