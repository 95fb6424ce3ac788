// The provider's report in the report box: its title, label and text (at most 64,000 bytes), the file deleted
// once shown, printing line by line, and no box without a connected provider.
#include <automation.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <algorithm>
#include <functional>
#include <string>

#include "entry_test_support.h"
#include "entrydialogs/regenerate/regenerate.h"
#include "fakes/scc_fakes.h"
#include "testkit/automation_guard.h"
#include "testkit/printed_jobs.h"

namespace {

// Fixture that describes a report to the provider fake by title, label and file, and lets RunBox
// open the box and hand its window to the test. The box is recognised by its caption, so
// reportTitle in SetUp and the caption in RunBox have to stay the same.
class ReportBoxTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    m_painter.context = &m_context;
    m_painter.pool = m_context.pool;
    fakes::Scc().workspaceHasClient = true;
    fakes::Scc().reportTitle = u"Check In Report";
    fakes::Scc().reportLabel = u"Files checked in:";
    fakes::Scc().reportFile = Path(u"report.txt");
  }

  // Writes the report file as UTF-16 text.
  void WriteReport(const std::u16string& text) {
    // Two bytes per character and no byte-order mark, so 32000 characters make the 64,000 bytes at
    // which the box stops reading.
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    MakeFile("report.txt", bytes);
  }
  bool ReportExists() { return GetFileAttributesW(Path(u"report.txt").c_str()) != INVALID_FILE_ATTRIBUTES; }

  // Runs the box; the answer acts on it. False when no box came.
  bool RunBox(LONG helpId, std::function<void(HWND box)> answer) {
    // Declared before the guard because the handler writes to it by reference. It turns true only
    // if the handler ran, which is how a missing box is told from an answered one.
    bool answered = false;
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Check In Report", [&](const automation::Modal& modal) {
      answered = true;
      answer(modal.window);
    });
    // The handler runs while this call is showing the box, so each answer has to end with a button
    // that closes it.
    PL_DlgRptBox(&m_painter, nullptr, helpId);
    return answered;
  }

  PainterRecord m_painter{};
};

TEST_F(ReportBoxTest, ShowsTheReportAndDeletesIt) {
  struct Case {
    const char* name;
    size_t characters;  // of the report file; 0: no file
    size_t shown;
  };
  // 35000 characters are 70,000 bytes, of which the first 64,000 are shown, that is 32000
  // characters. With no file the box still comes, with an empty text.
  const Case kCases[] = {{"short", 40, 40}, {"exactly the limit", 32000, 32000}, {"longer", 35000, 32000},
                         {"no file", 0, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::u16string report;
    // The letters run from a to z and round again, so text that is shifted or has a piece missing
    // does not compare equal.
    for (size_t i = 0; i < c.characters; ++i) report.push_back(static_cast<char16_t>(u'a' + i % 26));
    if (c.characters) WriteReport(report);
    std::u16string text;
    ASSERT_TRUE(RunBox(0, [&](HWND box) {
      EXPECT_EQ(u"Files checked in:", entrytest::ControlText(box, qxlib::kReportLabel));
      HWND edit = automation::FindControl(box, qxlib::kReportText);
      // One character more than the length makes room for the terminator GetWindowTextW writes; it
      // is cut off again after the call.
      text.resize(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1);
      GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
      text.resize(text.size() - 1);
      EXPECT_FALSE(IsWindowVisible(automation::FindControl(box, qxlib::kReportHelp))) << "no help id";
      EXPECT_EQ(automation::FindControl(box, IDOK), GetFocus());
      EXPECT_TRUE(automation::ClickButton(box, u"OK"));
    }));
    // For the short report substr stops at the end of the string, so all 40 characters are
    // expected.
    EXPECT_EQ(report.substr(0, c.shown), text);
    EXPECT_FALSE(ReportExists()) << "a report is shown once";
  }
}

TEST_F(ReportBoxTest, PrintsEachLineAndShowsHelp) {
  // Mixes three kinds of line break: "\r\n", a lone "\n" and a lone "\r". The two "\r" in a row
  // stand for an empty line between "third" and "last".
  WriteReport(u"first\r\nsecond\nthird\r\rlast");
  qxsys::TakeIdeEvents();
  // The list of printed jobs may already hold earlier ones, so the test counts from here and
  // expects exactly one more.
  size_t jobs = testkit::PrintedJobs().size();
  ASSERT_TRUE(RunBox(4711, [&](HWND box) {
    EXPECT_TRUE(IsWindowVisible(automation::FindControl(box, qxlib::kReportHelp)));
    // Print and Help must leave the box open, since the Cancel click after them has to find its
    // button.
    EXPECT_TRUE(automation::ClickButton(box, u"Print"));
    EXPECT_TRUE(automation::ClickButton(box, u"Help"));
    EXPECT_TRUE(automation::ClickButton(box, u"Cancel"));
  }));
  std::vector<std::string> printed = testkit::PrintedJobs();
  ASSERT_EQ(jobs + 1, printed.size());
  std::string job = printed.back();
  // Carriage returns are dropped so that the lines can be compared with bare "\n". The "\n" in
  // front of "first" in the pattern means the report starts on a line of its own.
  job.erase(std::remove(job.begin(), job.end(), '\r'), job.end());
  EXPECT_NE(std::string::npos, job.find("\nfirst\nsecond\nthird\n\nlast\n")) << job;
  bool printing = false, ready = false, help = false;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents()) {
    // The flags collect whether each event came at all; their order and number are not checked.
    // Help has to carry 4711, the help id given to RunBox.
    printing = printing || (event.call == "SysShowStatus" && event.message == 30116);
    ready = ready || (event.call == "SysShowStatus" && event.message == 150);
    help = help || (event.call == "SysShowDialogHelp" && event.message == 4711);
  }
  EXPECT_TRUE(printing);
  EXPECT_TRUE(ready);
  EXPECT_TRUE(help);
}

TEST_F(ReportBoxTest, NoConnectedProviderNoBox) {
  WriteReport(u"kept");
  struct Case {
    const char* name;
    bool client;
    LONG connected;
  };
  // Each row breaks one condition and keeps the other: no client though the connection value is 1,
  // then a client whose connection value is 2.
  const Case kCases[] = {{"no provider", false, 1}, {"not connected", true, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakes::Scc().workspaceHasClient = c.client;
    fakes::Scc().connected = c.connected;
    testkit::AutomationGuard guard;
    PL_DlgRptBox(&m_painter, nullptr, 0);
    // No handler is set on the guard, so a box that did come would show up in its list.
    EXPECT_TRUE(guard.Seen().empty());
    // A report that was not shown must not be deleted. The second row also relies on the file
    // having outlived the first.
    EXPECT_TRUE(ReportExists());
  }
}

}  // namespace
