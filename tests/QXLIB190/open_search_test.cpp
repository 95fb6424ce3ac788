// The open dialog's search of the libraries ("Browse..."): when Search may run, the case option, queries
// listed under their source suffix, the chosen object handed back without its suffix, and Cancel.
#include <automation.h>
#include <qxdev190.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <functional>
#include <string>
#include <vector>

#include "entrydialogs/objectdialogs/open_dialog.h"
#include "search_fixture.h"

namespace {

using objectdialogtest::Click;

// These ids belong to the search dialog; the open dialog is driven through kBrowseButton and
// IDCANCEL.
constexpr int kSearchText = 10056;
constexpr int kMatchCase = 10085;
constexpr int kLibraries = 10058;
constexpr int kMatches = 10070;
constexpr int kSearch = 10021;

// The expected counts below rest on these two libraries: lower-case "needle" stands in w_main and
// q_needle of m_app, and capitalized "Needle" in w_base of m_common. Adding the word to another
// window source changes the match totals.
class OpenSearchTest : public searchtest::SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    m_app = MakeSourceLibrary(u"app.qxl",
                              {{u"w_main.srw", u"global type w_main from window\r\nend type\r\non w_main.open\r\n"
                                               u"needle = 1\r\nend on\r\n"},
                               {u"w_main.win", u"compiled"},
                               {u"q_needle.srq", u"select needle from t"}});
    m_common = MakeSourceLibrary(u"common.qxl",
                                 {{u"w_base.srw", u"global type w_base from window\r\nstring tag = \"Needle\"\r\nend type\r\n"},
                                  {u"w_base.win", u"compiled"}});
    OpenSession({m_app, m_common});
    m_context.ContextFlags = kContextWorkspace;
    // The session holds both libraries, but the context points at m_app, and the first test
    // expects just that one to be selected when the search opens.
    DevSetObjectLibrary(&m_context, m_app.c_str());
  }

  // Runs the open dialog of the kind, presses its Browse and lets act answer the search.
  OpenObjectResult Browse(LONG kind, std::u16string caption, const std::function<void(HWND search, HWND open)>& act) {
    // Records that the search came up. The expectations inside act would be skipped without a
    // sound if the callback never ran.
    bool searched = false;
    OpenObjectResult result = RunDialog(
        [&](OpenObjectResult* room) { PL_OpenObjectDlg(room, &m_context, kind, nullptr); },
        [&](HWND open) {
          // Registered before the command is sent, because SendMessageW does not return until the
          // open dialog has handled Browse, and the search is answered within that call.
          m_guard.OnDialog(caption, [&](const automation::Modal& modal) {
            searched = true;
            act(modal.window, open);
          });
          // The open dialog keeps its Browse button hidden; its command still runs the search.
          SendMessageW(open, WM_COMMAND, MAKEWPARAM(kBrowseButton, BN_CLICKED), 0);
          // After a cancelled search the open dialog is visible again and has to be ended here, or
          // RunDialog would keep waiting. After a chosen object it is gone or hidden, so the click
          // is skipped and the outcome stays as the search left it.
          if (IsWindow(open) && IsWindowVisible(open)) Click(open, IDCANCEL);
        });
    EXPECT_TRUE(searched);
    return result;
  }

  // Replaces the whole text, so searches can follow one another in the same dialog without the
  // earlier text mixing in.
  static void Search(HWND search, std::u16string_view text) {
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(search, kSearchText), text));
    Click(search, kSearch);
  }
  static std::vector<std::u16string> Matches(HWND search) {
    return testkit::ListBoxLines(automation::FindControl(search, kMatches));
  }
  static bool Enabled(HWND search, int id) { return IsWindowEnabled(automation::FindControl(search, id)) != FALSE; }

  // Kept as MakeSourceLibrary returned them, since the match headings and result.library are
  // compared with these exact strings.
  std::u16string m_app, m_common;
};

TEST_F(OpenSearchTest, SearchNeedsATextAndALibrary) {
  OpenObjectResult result = Browse(16, u"Browse Windows", [&](HWND search, HWND open) {
    EXPECT_FALSE(IsWindowVisible(open));
    HWND libraries = automation::FindControl(search, kLibraries);
    EXPECT_EQ(std::vector<std::u16string>{m_app}, objectdialogtest::SelectedLines(libraries));
    EXPECT_FALSE(Enabled(search, kSearch));
    EXPECT_FALSE(Enabled(search, IDOK));
    EXPECT_FALSE(Enabled(search, kMatches));
    // A library is already selected at this point, so the text alone is what turns Search on.
    EXPECT_TRUE(automation::Type(automation::FindControl(search, kSearchText), u"x"));
    EXPECT_TRUE(Enabled(search, kSearch));
    // An index of -1 applies LB_SETSEL to every line of a multiple-selection list, so this clears
    // the whole selection.
    SendMessageW(libraries, LB_SETSEL, FALSE, -1);
    // LB_SETSEL sends the parent no notification, so the dialog would not learn of the empty
    // selection. The message is built as the list box would send it, with the control's handle in
    // lParam.
    SendMessageW(search, WM_COMMAND, MAKEWPARAM(kLibraries, LBN_SELCHANGE), reinterpret_cast<LPARAM>(libraries));
    EXPECT_FALSE(Enabled(search, kSearch));
    EXPECT_TRUE(automation::SelectRowByText(libraries, m_common));
    EXPECT_TRUE(Enabled(search, kSearch));
    // m_common is still selected here, so the empty text by itself must turn Search off again.
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(search, kSearchText), u""));
    EXPECT_FALSE(Enabled(search, kSearch));
    Click(search, IDCANCEL);
    // Cancel shows the open dialog again.
    EXPECT_TRUE(IsWindowVisible(open));
  });
  EXPECT_EQ(kOutcomeCancelled, result.outcome);
}

TEST_F(OpenSearchTest, CaseOptionAndNoMatch) {
  Browse(16, u"Browse Windows", [&](HWND search, HWND) {
    HWND libraries = automation::FindControl(search, kLibraries);
    // Selects both libraries. No selection notice follows: m_app was selected from the start, so
    // entering a text is enough to enable Search.
    SendMessageW(libraries, LB_SETSEL, TRUE, -1);
    Search(search, u"NEEDLE");
    std::vector<std::u16string> rows = Matches(search);
    ASSERT_FALSE(rows.empty());
    // Without the case option "NEEDLE" matches "needle" in w_main and "Needle" in w_base, which
    // makes 2; q_needle also holds the word but is no window. The caption quotes the text in lower
    // case, not as it was typed.
    EXPECT_EQ(u"2 Matches Found On \"needle\":", entrytest::ControlText(search, 10088));
    EXPECT_TRUE(Enabled(search, IDOK));
    EXPECT_TRUE(Enabled(search, kMatches));

    EXPECT_TRUE(automation::SetCheck(automation::FindControl(search, kMatchCase), BST_CHECKED));
    Search(search, u"Needle");
    // With the case option on, w_main's "needle" no longer counts, leaving w_base's "Needle" as
    // the single match, and the caption keeps the typed case.
    EXPECT_EQ(u"1 Match Found On \"Needle\":", entrytest::ControlText(search, 10088));
    EXPECT_EQ(u"Entry Name: " + m_common + u"(w_base)", Matches(search)[0]);

    // The answer is set up before the search, because the message box appears while the Search
    // click is still being handled. The case option is still on, and no source holds the word in
    // capitals.
    m_guard.OnMessageBox(u"Match not found on \"NEEDLE\" in selected libraries.", IDOK);
    Search(search, u"NEEDLE");
    // The rows of the search before stay, but their results are gone: Open finds nothing to open.
    EXPECT_FALSE(Matches(search).empty());
    EXPECT_TRUE(automation::SelectRow(automation::FindControl(search, kMatches), 1));
    Click(search, IDOK);
    EXPECT_TRUE(IsWindow(search));
    // The click on Open left the search standing, so it has to be cancelled for Browse to return.
    Click(search, IDCANCEL);
  });
  EXPECT_NE(std::string::npos, m_guard.Seen().back().find("Browse Windows"));
}

TEST_F(OpenSearchTest, OpenHandsBackTheNameWithoutItsSuffix) {
  OpenObjectResult result = Browse(16, u"Browse Windows", [&](HWND search, HWND) {
    Search(search, u"needle");
    std::vector<std::u16string> rows = Matches(search);
    // The selection is left as it opened, on m_app alone, so the first heading names that library.
    // at() throws on an empty list where indexing would read past its end.
    ASSERT_EQ(u"Entry Name: " + m_app + u"(w_main)", rows.at(0));
    // Any row of the match block opens the entry.
    EXPECT_TRUE(automation::DoubleClickRow(automation::FindControl(search, kMatches), 2));
  });
  EXPECT_EQ(kOutcomeOpen, result.outcome);
  // The match was found in w_main.srw, yet the caller receives the bare name.
  EXPECT_EQ(u"w_main", std::u16string(result.name));
  EXPECT_EQ(m_app, std::u16string(result.library));
}

TEST_F(OpenSearchTest, QueriesAreFoundUnderTheirSourceSuffix) {
  OpenObjectResult result = Browse(27, u"Browse Queries", [&](HWND search, HWND) {
    Search(search, u"needle");
    std::vector<std::u16string> rows = Matches(search);
    // w_main in the same library contains "needle" too; kind 27 keeps it out, so the query's
    // heading comes first.
    ASSERT_EQ(u"Entry Name: " + m_app + u"(q_needle)", rows.at(0));
    EXPECT_TRUE(automation::SelectRow(automation::FindControl(search, kMatches), 1));
    Click(search, IDOK);
  });
  EXPECT_EQ(kOutcomeOpen, result.outcome);
  EXPECT_EQ(u"q_needle", std::u16string(result.name));
}

TEST_F(OpenSearchTest, TheOpenDialogKeepsItsOwnRecord) {
  EntryDialogRecord record{};
  record.objectType = 27;
  record.context = &m_context;
  record.heap = m_context.pool;
  OpenObjectResult openResult{};
  // The record gets a result of its own, distinct from the room passed to the call, so that the
  // checks below can tell the two apart.
  record.result = &openResult;
  // Four characters are copied: the three letters and the terminating null.
  std::char_traits<char16_t>::copy(record.listSuffix, u"qry", 4);
  std::char_traits<char16_t>::copy(record.sourceSuffix, u"srq", 4);
  // Empties the event list first, so that the help call found at the end can only come from this
  // run.
  qxsys::TakeIdeEvents();
  bool shown = false;
  m_guard.OnDialog(u"Browse Queries", [&](const automation::Modal& modal) {
    shown = true;
    // This button is expected to cause the SysShowDialogHelp event looked for below, and the
    // dialog must still be there for Cancel afterwards.
    Click(modal.window, 10116);
    Click(modal.window, IDCANCEL);
  });
  OpenObjectResult room{};
  // Starts from the opposite outcome, so kOutcomeCancelled below proves that the dialog wrote to
  // the room.
  room.outcome = kOutcomeOpen;
  EXPECT_EQ(&room, PL_RunOpenDialog(&room, &record, nullptr));
  EXPECT_TRUE(shown);
  EXPECT_EQ(kOutcomeCancelled, room.outcome);
  // The caller's record comes back with its own result pointer and list suffix, and with no search
  // state left in it.
  EXPECT_EQ(&openResult, record.result);
  EXPECT_EQ(nullptr, record.searchState);
  EXPECT_EQ(u"qry", text::View(record.listSuffix));
  bool help = false;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    help = help || (event.call == "SysShowDialogHelp" && event.message == 57);
  EXPECT_TRUE(help);
}

}  // namespace
