// The library search over real libraries and its list of matches (dialog 8119): the sources read per kind,
// the rows and headings, going to a match's painter, and the list printed or copied to a file.
#include <automation.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "entrydialogs/opening/open_entry.h"
#include "framework/module_instance.h"
#include "search_fixture.h"
#include "testkit/printed_jobs.h"

namespace {

using objectdialogtest::Click;
using searchtest::FoundScript;

// Runs the library search over two small libraries and checks its results, then drives the dialog
// that lists them. The selection and pattern in m_state go into PL_UtilSearchLibraries, which
// leaves the results in the same record; RunMatches hands that record to the dialog, and a test's
// callback clicks and reads while it is open. Closing the dialog frees the results, so whatever
// needs them must be read inside the callback. IDE calls are checked through recorded events,
// which each TakeIdeEvents call empties, so tests drain them before the step they want to watch.
constexpr char16_t kEmployeesGridlet[] = u"select emp_name,\r\n\temp_id\r\nfrom employee\r\n";
// emp_id stands twice on this one line, but a line counts once: a search for "emp_" finds 3
// matches, two lines of the gridlet and this one.
constexpr char16_t kEmployeesQuery[] = u"select emp_id from employee where emp_id > 0";

// Adds two libraries to the search fixture, one with a window, a gridlet and a query, the other
// with a single gridlet, plus the helpers that search the window and run the dialog.
class SearchListTest : public searchtest::SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    // The compiled entries hold only the word "compiled", so a search that read them instead of
    // the sources would miss the expected lines. The query has no compiled entry at all.
    m_app = MakeSourceLibrary(u"app.qxl", {{u"w_orders.srw", searchtest::kOrdersWindow},
                                           {u"w_orders.win", u"compiled"},
                                           {u"d_emp.srd", kEmployeesGridlet},
                                           {u"d_emp.gto", u"compiled"},
                                           {u"q_emp.srq", kEmployeesQuery}});
    m_other = MakeSourceLibrary(u"other.qxl", {{u"d_dept.srd", u"select dept_id from dept\r\n"}});
    m_context.ContextFlags = kContextWorkspace;
    // Drops the events recorded so far, so that a test counting status messages sees only those of
    // its own search.
    qxsys::TakeIdeEvents();
  }

  // Searches the window of the application's library for the pattern.
  void SearchOrders(std::u16string_view pattern) {
    // The URL is the base from which each script match's own URL is made; going to a match needs
    // it.
    Select(m_app, u"w_orders.win", 16, u"qxl://?path=" + m_app + u"&object=w_orders&type=Window");
    SetPattern(pattern);
    PL_UtilSearchLibraries(&m_state);
  }

  // Runs dialog 8119 over the search; act answers it.
  void RunMatches(const std::function<void(HWND)>& act) {
    // The handler is set before the dialog opens because the modal call returns only when the
    // dialog ends. For the same reason act has to close it, which the tests do with IDCANCEL, and
    // the record can live on the stack.
    bool shown = false;
    m_guard.OnDialog(u"Matching Library Entries", [&](const automation::Modal& modal) {
      shown = true;
      act(modal.window);
    });
    SearchMatchesRecord record{&m_context, &m_state};
    ShrDialogBoxModal(qxlib::ModuleInstance(), qxlib::kSearchMatchesDialog, nullptr, &PL_UtilBListBoxProc,
                      reinterpret_cast<LPARAM>(&record));
    // Without this check a dialog that never opened would skip every expectation inside act and
    // the test would still pass.
    EXPECT_TRUE(shown);
  }

  std::vector<std::u16string> Rows(HWND dialog) { return testkit::ListBoxLines(automation::FindControl(dialog, 10058)); }

  std::u16string m_app, m_other;
};

TEST_F(SearchListTest, EachKindIsReadFromItsSource) {
  Select(m_app, u"w_orders.win", 16);
  Select(m_app, u"d_emp.gto", 7);  // a Gridlet's source is "srd"
  Select(m_app, u"q_emp.qry", 13);
  // A missing entry and, below, a missing library give no result and do not stop the search: their
  // status messages are still counted.
  Select(m_app, u"w_gone.win", 16);
  Select(Path(u"none.qxl"), u"w_none.win", 16);
  Select(m_other, u"d_dept.gto", 7);
  SetPattern(u"EMP_");
  PL_UtilSearchLibraries(&m_state);
  std::vector<FoundScript> expected = {
      {u"d_emp", u"d_emp", u"", kScriptText, {u"1|select emp_name,", u"2| emp_id"}},
      {u"q_emp", u"q_emp", u"", kScriptText, {u"1|select emp_id from employee where emp_id > 0"}},
  };
  EXPECT_EQ(expected, Found());
  // Two lines of d_emp and one of q_emp.
  EXPECT_EQ(3, m_state.matchCount);
  EXPECT_EQ(u"emp_", text::View(m_state.pattern));
  // The selection list is the search's to end; its records stay with the caller.
  EXPECT_EQ(nullptr, m_state.selection);
  EXPECT_EQ(nullptr, m_state.shiftTable);
  std::vector<std::u16string> statuses;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    if (event.call == "SysShowStatus") statuses.push_back(text::Format(u"%u:", event.message) + event.text);
  // Six selected entries give one status each and the end of the search gives the seventh. ASSERT
  // protects the indexing that follows.
  ASSERT_EQ(7u, statuses.size());
  EXPECT_EQ(u"30109:Searching " + m_app + u"(w_orders)", statuses[0]);
  // Only the message number is compared, the first four characters being "150:".
  EXPECT_EQ(u"150:", statuses.back().substr(0, 4));
}

// Alternates between libraries, with a missing library and a missing entry among them, so that a
// library kept open from the entry before would show up as a wrong or lost source. Results come in
// the order of selection: d_emp follows d_dept although its library was used first.
TEST_F(SearchListTest, EntriesOfLibrariesTakenInTurnAreEachReadFromTheirOwn) {
  Select(m_app, u"q_emp.qry", 13);
  Select(m_other, u"d_dept.gto", 7);
  Select(Path(u"none.qxl"), u"w_none.win", 16);
  Select(m_app, u"d_emp.gto", 7);
  Select(m_other, u"d_gone.gto", 7);
  SetPattern(u"SELECT ");
  PL_UtilSearchLibraries(&m_state);
  std::vector<FoundScript> expected = {
      {u"q_emp", u"q_emp", u"", kScriptText, {u"1|select emp_id from employee where emp_id > 0"}},
      {u"d_dept", u"d_dept", u"", kScriptText, {u"1|select dept_id from dept"}},
      {u"d_emp", u"d_emp", u"", kScriptText, {u"1|select emp_name,"}},
  };
  EXPECT_EQ(expected, Found());
  EXPECT_EQ(3, m_state.matchCount);
}

TEST_F(SearchListTest, ANewSearchReplacesTheResults) {
  SearchOrders(u"il_count");
  EXPECT_EQ(4, m_state.matchCount);
  SearchOrders(u"close(");
  // The four il_count matches of the first search are gone and the count starts again: 1, not 5.
  ASSERT_EQ(1u, Found().size());
  EXPECT_EQ(u"cb_ok", Found()[0].owner);
  EXPECT_EQ(1, m_state.matchCount);
}

TEST_F(SearchListTest, MatchesAreListedByEntryAndScript) {
  SearchOrders(u"il_count");
  RunMatches([&](HWND dialog) {
    EXPECT_EQ(u"4 Matches Found On \"il_count\":", entrytest::ControlText(dialog, qxlib::kMatchesHeading));
    // The entry's name row stands only before its first script, and a row with one blank closes
    // each script. A line kept with number 0 shows no number; the function's second line shows as
    // "0002: ". The clicked line has five leading blanks, four of indent and one from its TAB.
    std::vector<std::u16string> expected = {
        u"Entry Name: " + m_app + u"(w_orders)",
        u"  Properties For: w_orders",
        u"    protected long il_count = 0",
        u" ",
        u"  Event Name: open",
        u"    il_count = 0",
        u" ",
        u"  Control/Function: cb_ok",
        u"  Event Name: clicked",
        u"     il_count = il_count + 1",
        u" ",
        u"  Control/Function: of_count",
        u"  Event Name: of_count",
        u"    0002: return il_count",
        u" ",
    };
    EXPECT_EQ(expected, Rows(dialog));
    EXPECT_EQ(0, SendMessageW(automation::FindControl(dialog, 10058), LB_GETCURSEL, 0, 0));
    Click(dialog, qxlib::kSearchHelpButton);
    Click(dialog, IDCANCEL);
  });
  // Each script's rows, the entry's name row with the first.
  EXPECT_EQ(nullptr, m_state.results);
  // The events can be taken only once, so a single pass looks for all three calls.
  bool init = false, notify = false, help = false;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents()) {
    init = init || event.call == "SysListBoxInit";
    notify = notify || event.call == "SysListBoxNotify";
    help = help || (event.call == "SysShowDialogHelp" && event.message == 89);
  }
  EXPECT_TRUE(init);
  EXPECT_TRUE(notify);
  EXPECT_TRUE(help);
  EXPECT_EQ(&m_context, m_state.context);
}

TEST_F(SearchListTest, RowsOfEachScriptAreRemembered) {
  SearchOrders(u"il_count");
  RunMatches([&](HWND dialog) {
    std::vector<std::pair<LONG, LONG>> spans;
    auto* result = static_cast<ResultListRecord*>(m_state.results->first->data);
    for (ShrListNode* at = result->matches->first; at; at = at->next) {
      auto* match = static_cast<ScriptMatchRecord*>(at->data);
      spans.emplace_back(match->firstLine, match->lastLine);
    }
    // Rows count from 0 and both ends are included. The first span takes the entry's name row, the
    // heading, the line and the blank row, 0 to 3; the four spans together cover all 15 rows
    // without a gap. The spans are what leads from a selected row back to its script.
    EXPECT_EQ((std::vector<std::pair<LONG, LONG>>{{0, 3}, {4, 6}, {7, 10}, {11, 14}}), spans);
    Click(dialog, IDCANCEL);
  });
}

TEST_F(SearchListTest, DisplayOptionsChooseTheRows) {
  struct Case {
    const char* name;
    LONG entries, controls, events, numbers, lines;
    std::vector<std::u16string> rows;
  };
  // The first three cases switch the entry row off. "Text For:" and the closing blank row stay in
  // every case, even when neither the number nor the line is shown.
  const Case kCases[] = {
      {"line numbers alone", 0, 0, 0, 1, 0, {u"  Text For: q_x", u"    0007: ", u" "}},
      {"matching lines alone", 0, 0, 0, 0, 1, {u"  Text For: q_x", u"    seventh", u" "}},
      {"both", 0, 0, 0, 1, 1, {u"  Text For: q_x", u"    0007: seventh", u" "}},
      {"neither", 1, 0, 0, 0, 0, {u"Entry Name: T:\\x.qxl(q_x)", u"  Text For: q_x", u" "}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PL_UtilFreeSearchResults(&m_state);
    // Freeing the results does not reset the count, so it is cleared by hand; otherwise the
    // heading could name the matches of earlier cases too.
    m_state.matchCount = 0;
    SetPattern(u"seventh");
    // The text goes straight to the scan, so no library T:\x.qxl has to exist. "seventh" is the
    // seventh line, shown as 0007.
    SearchPlainText(&m_state, u"T:\\x.qxl", u"q_x", u"1\n2\n3\n4\n5\n6\nseventh", 13, u"");
    m_state.showEntryNames = c.entries;
    m_state.showControlNames = c.controls;
    m_state.showEventNames = c.events;
    m_state.showLineNumbers = c.numbers;
    m_state.showMatchingLines = c.lines;
    RunMatches([&](HWND dialog) {
      EXPECT_EQ(u"1 Match Found On \"seventh\":", entrytest::ControlText(dialog, qxlib::kMatchesHeading));
      EXPECT_EQ(c.rows, Rows(dialog));
      Click(dialog, IDCANCEL);
    });
  }
}

TEST_F(SearchListTest, AMenuHasItemsAndLongLinesAreCut) {
  SetPattern(u"x");
  // Result and match are built by hand, so the count is set by hand as well. Kind 9 is what turns
  // the heading "Control/Function:" into "Item/Function:".
  ResultListRecord* result = PL_UtilAddSearchResult(&m_state, u"T:\\m.qxl", u"m_main", 9);
  ScriptMatchRecord* match = AddScriptMatch(&m_state, result, u"m_file", u"clicked", 0, nullptr, nullptr, u"", 4, 1);
  std::u16string longLine(qxlib::kMatchLineChars + 100, u'x');
  PL_UtilAddMatchText(&m_state, match, longLine.data(), 0);
  m_state.matchCount = 1;
  RunMatches([&](HWND dialog) {
    std::vector<std::u16string> rows = Rows(dialog);
    ASSERT_EQ(5u, rows.size());
    // The last place of the row's buffer is left for the final NUL.
    EXPECT_EQ(u"  Item/Function: m_file", rows[1]);
    // Cut with its prefix into the row's room.
    EXPECT_EQ(qxlib::kMatchRowChars - 1, rows[3].size());
    EXPECT_EQ(u"    xxxx", rows[3].substr(0, 8));
    Click(dialog, IDCANCEL);
  });
  // The kept line is whole.
  EXPECT_EQ(nullptr, m_state.results);
}

TEST_F(SearchListTest, CopyToWritesTheListAsUtf16) {
  SearchOrders(u"close(");
  std::u16string path = Path(u"matches.txt");
  RunMatches([&](HWND dialog) {
    // The answer to the file chooser is queued before the click, since the click opens the chooser
    // and waits for it.
    m_guard.OnFileDialog(u"", {path});
    Click(dialog, qxlib::kCopyMatchesButton);
    Click(dialog, IDCANCEL);
  });
  std::u16string expected = u"1 Matches Found On \"close(\":";
  expected = u"1 Match Found On \"close(\":\r\n\r\nEntry Name: " + m_app +
             u"(w_orders)\r\n  Control/Function: cb_ok\r\n  Event Name: clicked\r\n    close(parent)\r\n \r\n";
  // The painter's path is on the test drive; its last part is looked up in the host folder behind
  // that drive.
  std::ifstream file(HostPath() / std::filesystem::path(text::ToUtf8(path.substr(path.rfind(u'\\') + 1))), std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration. Binary mode keeps
  // the CR LF pairs for the byte comparison.
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The bytes must equal the text exactly, so the file starts with the heading and has no
  // byte-order mark.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2), bytes);
}

TEST_F(SearchListTest, CopyToOfAnEmptyListAndOfAnExistingFile) {
  // No search runs, so the dialog opens over a record without results and the heading counts 0, in
  // the plural form.
  SetPattern(u"none");
  std::u16string path = Path(u"empty.txt");
  {
    std::ofstream old(HostPath() / "empty.txt", std::ios::binary);
    old << "old";
  }
  RunMatches([&](HWND dialog) {
    // No keeps the old file; the chooser cancelled does nothing.
    m_guard.OnFileDialog(u"", {path}).OnMessageBox(u"Replace existing file?", IDNO);
    Click(dialog, qxlib::kCopyMatchesButton);
    m_guard.OnFileDialog(u"", {});
    Click(dialog, qxlib::kCopyMatchesButton);
    // After a cancelled chooser the focus is back on the button that opened it.
    EXPECT_EQ(automation::FindControl(dialog, qxlib::kCopyMatchesButton), GetFocus());
    m_guard.OnFileDialog(u"", {path}).OnMessageBox(u"Replace existing file?", IDYES);
    Click(dialog, qxlib::kCopyMatchesButton);
    Click(dialog, IDCANCEL);
  });
  // Only the heading and an empty line remain; the earlier "old" is replaced, not appended to.
  std::u16string expected = u"0 Matches Found On \"none\":\r\n\r\n";
  std::ifstream file(HostPath() / std::filesystem::path(text::ToUtf8(path.substr(path.rfind(u'\\') + 1))), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2), bytes);
}

TEST_F(SearchListTest, PrintSendsEveryRowToTheSpool) {
  SearchOrders(u"close(");
  // The spool may already hold jobs of earlier tests, so the new job is recognized by the count
  // growing by one.
  size_t jobs = testkit::PrintedJobs().size();
  RunMatches([&](HWND dialog) {
    Click(dialog, qxlib::kPrintMatchesButton);
    Click(dialog, IDCANCEL);
  });
  std::vector<std::string> printed = testkit::PrintedJobs();
  ASSERT_EQ(jobs + 1, printed.size());
  std::string job = printed.back();
  // Carriage returns are taken out so that the expected text can be written with plain line feeds.
  // The list is then looked for inside the job, which may hold more around it.
  job.erase(std::remove(job.begin(), job.end(), '\r'), job.end());
  std::string expected = "\n1 Match Found On \"close(\":\n\nEntry Name: " + text::ToUtf8(m_app) +
                         "(w_orders)\n  Control/Function: cb_ok\n  Event Name: clicked\n    close(parent)\n \n";
  EXPECT_NE(std::string::npos, job.find(expected)) << job;
  bool printing = false;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    printing = printing || (event.call == "SysShowStatus" && event.message == 30116);
  EXPECT_TRUE(printing);
}

// A list that takes only so many rows, as a full list box does.
LRESULT CALLBACK FullListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The list box's own procedure is kept in a window property. The fourth LB_ADDSTRING gets
  // LB_ERRSPACE, the answer of a list box out of memory; other messages pass through.
  auto old = reinterpret_cast<WNDPROC>(GetPropW(window, u"old"));
  if (message == LB_ADDSTRING && CallWindowProcW(old, window, LB_GETCOUNT, 0, 0) >= 3) return LB_ERRSPACE;
  return CallWindowProcW(old, window, message, wParam, lParam);
}

TEST_F(SearchListTest, AListThatRefusesRowsIsTruncatedOnce) {
  SetPattern(u"emp");
  Select(m_app, u"d_emp.gto", 7);
  Select(m_app, u"q_emp.qry", 13);
  PL_UtilSearchLibraries(&m_state);
  // A hand-made window stands in for the dialog, because the list has to be subclassed before the
  // first row is added.
  HWND dialog = CreateWindowExW(0, u"static", u"Search", WS_OVERLAPPED, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"static", u"", WS_CHILD, 0, 0, 10, 10, dialog, reinterpret_cast<HMENU>(10088), nullptr, nullptr);
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_HASSTRINGS, 0, 0, 100, 100, dialog,
                              reinterpret_cast<HMENU>(10058), nullptr, nullptr);
  // The property goes on before the procedure is replaced, since the new procedure reads it on
  // every message.
  SetPropW(list, u"old", reinterpret_cast<HANDLE>(GetWindowLongPtrW(list, GWLP_WNDPROC)));
  SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FullListProc));
  m_guard.OnMessageBox(u"Too many matches. Match list will be truncated.", IDOK);
  PL_UtilShowSearchMatches(&m_state, dialog, 10058, 0);
  EXPECT_EQ(3, SendMessageW(list, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, m_state.stopFlag);
  // The message appears once although the search left more than one further row to add, and the
  // stop flag is set.
  ASSERT_EQ(1u, m_guard.Seen().size());
  DestroyWindow(dialog);
}

// Adds to the list tests a reader of the open requests, so a test can check which entry and URL a
// chosen row sends to the IDE.
class SearchGoToTest : public SearchListTest {
 protected:
  // The open requests the IDE was sent, freed as the IDE frees them.
  std::vector<std::u16string> TakeOpenedUrls() {
    std::vector<std::u16string> urls;
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents()) {
      if (event.call != "SysSendIdeMessage" || !SysIsOpenEntryMessage(event.message, event.wParam)) continue;
      auto* request = reinterpret_cast<OpenEntryRequest*>(event.lParam);
      urls.push_back(std::u16string(request->entryName) + u"|" + std::u16string(text::View(request->extraText)));
      // The text goes first, because its pointer is held in the request freed next.
      ShrHeapFree(m_context.pool, request->extraText);
      ShrHeapFree(m_context.pool, request);
    }
    return urls;
  }
};

TEST_F(SearchGoToTest, DoubleClickOpensTheMatchInItsPainter) {
  OpenSession({m_app});
  SearchOrders(u"close(");
  qxsys::TakeIdeEvents();
  RunMatches([&](HWND dialog) {
    // Row 3 is the line itself, after the rows for entry, control and event.
    EXPECT_TRUE(automation::DoubleClickRow(automation::FindControl(dialog, 10058), 3));
    Click(dialog, IDCANCEL);
  });
  std::vector<std::u16string> opened = TakeOpenedUrls();
  ASSERT_EQ(1u, opened.size());
  EXPECT_NE(std::u16string::npos, opened[0].find(u"w_orders|userobject://")) << text::ToUtf8(opened[0]);
  EXPECT_NE(std::u16string::npos, opened[0].find(u"control=cb_ok")) << text::ToUtf8(opened[0]);
  EXPECT_NE(std::u16string::npos, opened[0].find(u"event=clicked")) << text::ToUtf8(opened[0]);
  // close(parent) is the second line of the clicked script. The URL carries that number even
  // though the list shows none for an event's line.
  EXPECT_NE(std::u16string::npos, opened[0].find(u"line=2")) << text::ToUtf8(opened[0]);
}

TEST_F(SearchGoToTest, OnlyTheSelectedEntryIsCheckedAgainstTheLibraryList) {
  OpenSession({m_app});
  Select(m_other, u"d_dept.gto", 7);
  Select(m_app, u"d_emp.gto", 7);
  SetPattern(u"select");
  PL_UtilSearchLibraries(&m_state);
  qxsys::TakeIdeEvents();
  RunMatches([&](HWND dialog) {
    HWND list = automation::FindControl(dialog, 10058);
    std::vector<std::u16string> rows = Rows(dialog);
    // The second entry is on the list: no message for the first one walked past.
    int second = static_cast<int>(std::find(rows.begin(), rows.end(), u"Entry Name: " + m_app + u"(d_emp)") - rows.begin());
    // Two rows below the entry's name, past "Text For:", is its first matching line. d_dept fills
    // rows 0 to 3, so d_emp starts at 4 and row 6 is selected.
    EXPECT_TRUE(automation::SelectRow(list, second + 2));
    Click(dialog, IDOK);
    // Taking the requests here also empties the events, so the check after the second click sees
    // only what that click sent. IDOK leaves the dialog open for it.
    EXPECT_EQ(1u, TakeOpenedUrls().size());
    // The first is not.
    m_guard.OnMessageBox(u"d_dept is not in your current library list.", IDOK);
    // Row 1 is a heading, not a matching line, and still leads to its entry: d_dept, whose library
    // is not in the session.
    EXPECT_TRUE(automation::SelectRow(list, 1));
    Click(dialog, IDOK);
    EXPECT_TRUE(TakeOpenedUrls().empty());
    Click(dialog, IDCANCEL);
  });
}

}  // namespace
