// The open-object dialog through its window: the kind's set-up, the kind lists and their remembered rows,
// the libraries and their entries, the last name, OK's checks in their order, the application chooser of
// kind 0, and the dialog's size.
#include <automation.h>
#include <qxhost/host.h>
#include <qxhost/workspace_files.h>
#include <qxdev190.h>
#include <qxsys190.h>
#include <qxsys190/last_names.h>
#include <qxvm190.h>
#include <win/text.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entry_test_support.h"
#include "fakes/scc_fakes.h"
#include "entrydialogs/objectdialogs/open_dialog.h"
#include "object_dialog_fixture.h"
#include "testkit/automation_guard.h"

namespace {

using objectdialogtest::Act;
using objectdialogtest::Click;
using objectdialogtest::SelectedLines;

// Returns the rows in the combo's own order, since the callers compare positions as well as texts.
// CB_GETLBTEXT copies without a length limit, so a row has to stay under 128 characters to fit the
// buffer. A count of 0, or CB_ERR (-1), skips the loop and gives an empty list.
std::vector<std::u16string> ComboLines(HWND combo) {
  std::vector<std::u16string> lines;
  LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char16_t text[128] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    lines.emplace_back(text);
  }
  return lines;
}

// Base of the tests: two libraries on disk, a session that lists them, and Run to open the dialog
// and answer it. Tests vary m_context.ContextFlags and the current library before calling Run,
// because the dialog is set up from them when it opens.
class OpenDialogTest : public objectdialogtest::ObjectDialogFixture {
 protected:
  // The contents are chosen for the lists the tests expect. w_main is in both libraries, and as
  // source and compiled entry, yet has to appear as one row; w_about is there as source alone and
  // still has to be listed; w_base is in the common library alone, so its row shows whether that
  // library is selected. One entry each of menu, function and query serves the tests that use
  // other kinds.
  void SetUp() override {
    ObjectDialogFixture::SetUp();
    m_app = MakeLibrary(u"app.qxl", {{u"w_main.srw", u"main window"},
                                     {u"w_main.win", u""},
                                     {u"w_about.srw", u""},
                                     {u"m_frame.srm", u""},
                                     {u"f_calc.srf", u""},
                                     {u"q_all.srq", u""}});
    m_common = MakeLibrary(u"common.qxl", {{u"w_base.srw", u"ancestor"}, {u"w_main.srw", u""}, {u"w_main.win", u""}});
    // The application library is listed twice on purpose:
    // LibrariesInSessionOrderWithTheOtherLibraryAdded expects it as a single row.
    OpenSession({m_app, m_common, m_app});
    // Another test's open may have left the IDE a last window name.
    qxsys::SetLastOpenedName(1002, u"");
  }
  // The last name is kept outside the fixture and would preselect an entry in a later test's
  // dialog, so it is cleared here as well as in SetUp.
  void TearDown() override {
    qxsys::SetLastOpenedName(1002, u"");
    ObjectDialogFixture::TearDown();
  }

  // Runs the dialog for the kind; act answers it. The result, with outcome -1 when no dialog came.
  OpenObjectResult Run(LONG kind, Act act, std::u16string caption = u"") {
    // The call has to hand back the same result pointer it was given, which is checked on each
    // run. The act must end the dialog itself, with Cancel or an accepted OK, or the modal call
    // does not return.
    return RunDialog(
        [&](OpenObjectResult* result) { EXPECT_EQ(result, PL_OpenObjectDlg(result, &m_context, kind, nullptr)); }, act,
        caption);
  }

  std::u16string m_app, m_common;
};

// Opens the dialog once per row and cancels it. The caption depends on kind and flags together:
// kind 16 gives "Select Object" with kContextWorkspace but "Open" with no flags, while kind 38
// gives "Open" in both of its modes. The kind list can be used for 38 and 40, where the caller has
// not fixed a kind.
TEST_F(OpenDialogTest, KindSetsPromptCaptionAndButtons) {
  struct Case {
    const char* name;
    DWORD flags;
    LONG kind;
    std::u16string caption, prompt, ok;
    bool kindsEnabled, browseEnabled;
  };
  const Case kCases[] = {
      {"window, full environment", kContextWorkspace, 16, u"Select Object", u"&Windows:", u"OK", false, false},
      {"window, no flags", 0, 16, u"Open", u"&Windows:", u"OK", false, false},
      {"select mode", kContextNoLibraryListTest, 2, u"Select Object", u"&Functions:", u"OK", false, false},
      {"any kind, full environment", kContextWorkspace, 38, u"Open", u"&Object:", u"OK", true, false},
      {"any kind, select mode", kContextNoLibraryListTest, 38, u"Open", u"&Object:", u"OK", true, false},
      {"run", kContextWorkspace, 40, u"Run/Preview", u"&Object:", u"OK", true, false},
      {"report preview", 0, 33, u"Open", u"&Reports:", u"&Preview", false, false},
      {"queries", kContextWorkspace, 27, u"Select Object", u"&Queries:", u"OK", false, false},
      {"user object", 0, 22, u"Open", u"&User Objects:", u"OK", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Has to be set before Run, as the flags shape the dialog while it is being created.
    m_context.ContextFlags = c.flags;
    OpenObjectResult result = Run(c.kind, [&](HWND dialog) {
      char16_t caption[64] = {};
      GetWindowTextW(dialog, caption, 64);
      EXPECT_EQ(c.caption, std::u16string(caption));
      EXPECT_EQ(c.prompt, entrytest::ControlText(dialog, kObjectPrompt));
      EXPECT_EQ(c.ok, entrytest::ControlText(dialog, IDOK));
      EXPECT_EQ(c.kindsEnabled, IsWindowEnabled(automation::FindControl(dialog, kKindList)) != FALSE);
      EXPECT_EQ(c.browseEnabled, IsWindowEnabled(automation::FindControl(dialog, kBrowseButton)) != FALSE);
      // Both buttons exist in the template, so FindControl finds them; what is checked is that
      // they stay hidden for these kinds.
      EXPECT_FALSE(IsWindowVisible(automation::FindControl(dialog, kInheritButton)));
      EXPECT_FALSE(IsWindowVisible(automation::FindControl(dialog, 10118)));
      Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(kOutcomeCancelled, result.outcome);
    // Cancel has to leave the name empty even if the dialog had an entry in its name box, so a
    // caller cannot take a cancelled choice for a real one.
    EXPECT_EQ(u"", std::u16string(result.name));
  }
}

// Each row stores a remembered index, opens the dialog, and checks the kinds offered, the row
// selected and what is stored after Cancel. An index is valid only within the list of its own
// mode: "3" is Menus in the full list and Reports in the wide report list, while "2" lies past the
// end of the two-row report list and falls back to row 0, Queries.
TEST_F(OpenDialogTest, KindListsByModeAndRememberedRows) {
  struct Case {
    const char* name;
    DWORD flags;
    LONG kind;
    const char16_t* remembered;  // "OpenSelection" or "RunSelection" value, null for none
    std::vector<std::u16string> rows;
    std::u16string selected;
  };
  // Alphabetical, and the remembered values are indexes into this order: 3 is Menus, 6 is Queries,
  // 9 is Windows, and 10 is the first index past the end.
  const std::vector<std::u16string> full = {u"Applications", u"Gridlets", u"Functions",   u"Menus",
                                            u"Pipelines",    u"Projects", u"Queries",     u"Structures",
                                            u"User Objects", u"Windows"};
  const Case kCases[] = {
      {"full list, nothing remembered", kContextWorkspace, 38, nullptr, full, u"Applications"},
      {"full list, a remembered row", kContextWorkspace, 38, u"3", full, u"Menus"},
      {"full list, -1", kContextWorkspace, 38, u"-1", full, u"Applications"},
      {"full list, a row past its end", kContextWorkspace, 38, u"10", full, u"Applications"},
      {"run list", kContextWorkspace, 40, u"1", {u"Gridlets", u"Windows"}, u"Windows"},
      {"run list, a row past its end", kContextWorkspace, 40, u"5", {u"Gridlets", u"Windows"}, u"Gridlets"},
      {"report tool, wide", 0x2 | 0x200, 38, u"3", {u"Forms", u"Pipelines", u"Queries", u"Reports"}, u"Reports"},
      {"report tool, wide, run", 0x4 | 0x200, 40, nullptr, {u"Forms", u"Reports"}, u"Forms"},
      {"report tool, a row above its two", 0x2, 38, u"2", {u"Queries", u"Reports"}, u"Queries"},
      {"report tool, run", 0x4, 40, nullptr, {u"Reports"}, u"Reports"},
      {"gridlet tool", 0x8, 38, u"1", {u"Gridlets", u"Queries"}, u"Queries"},
      {"gridlet tool, run", 0x8, 40, nullptr, {u"Gridlets"}, u"Gridlets"},
      {"queries start on their row whatever is remembered", kContextWorkspace, 26, u"0", full, u"Queries"},
      {"a fixed kind shows its own row whatever is remembered", kContextWorkspace, 16, u"2", full, u"Windows"},
      {"report tool, queries", 0x2, 27, u"1", {u"Queries", u"Reports"}, u"Queries"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_context.ContextFlags = c.flags;
    // Kind 40 keeps its row under a key of its own, as its shorter list would give the same index
    // another meaning: row 1 is Windows in the run list and Gridlets in the full one.
    LPCWSTR key = c.kind == 40 ? u"RunSelection" : u"OpenSelection";
    // Written for every case, including those with null, so that the row stored by the case before
    // does not decide this one.
    SysWriteProfileString(&m_context, u"qx", key, c.remembered);
    Run(c.kind, [&](HWND dialog) {
      HWND kinds = automation::FindControl(dialog, kKindList);
      EXPECT_EQ(c.rows, ComboLines(kinds));
      LRESULT row = SendMessageW(kinds, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL gives -1 when no row is selected; cast to size_t below, that would index far
      // outside the vector.
      ASSERT_GE(row, 0);
      EXPECT_EQ(c.selected, ComboLines(kinds)[static_cast<size_t>(row)]);
      Click(dialog, IDCANCEL);
    });
    // A row the user could choose is remembered for the next run; a fixed kind's leaves the memory alone.
    char16_t stored[16] = {};
    SysReadProfileString(&m_context, u"qx", key, u"", stored, 16);
    // The rows of a list are distinct, so the first match is the index of the expected selection.
    auto rowOf = std::find(c.rows.begin(), c.rows.end(), c.selected) - c.rows.begin();
    bool chosen = c.kind == 38 || c.kind == 40;
    // For kinds 38 and 40 the row shown is written back even though the dialog was cancelled: a
    // stored "10" falls back to Applications and reads "0" afterwards. For a fixed kind the stored
    // text must be unchanged: kind 16 shows Windows, row 9, and "2" stays "2". The u16string is
    // built from remembered only in that second case, so a new row with a fixed kind needs a value
    // other than null.
    EXPECT_EQ(chosen ? text::Format(u"%d", static_cast<int>(rowOf)) : std::u16string(c.remembered), std::u16string(stored));
  }
}

// Follows a change of kind through the dialog: the entry list is refilled, its first entry goes to
// the name box, and the new row is stored.
TEST_F(OpenDialogTest, ChoosingAKindRemembersItsRowAndListsItsEntries) {
  SysWriteProfileString(&m_context, u"qx", u"OpenSelection", u"9");  // Windows
  // Makes the application library the one selected at the start. The common library is not
  // selected, so w_base is missing from the windows expected below.
  DevSetObjectLibrary(&m_context, m_app.c_str());
  Run(38, [&](HWND dialog) {
    HWND entries = automation::FindControl(dialog, kEntryList);
    EXPECT_EQ((std::vector<std::u16string>{u"w_about", u"w_main"}), testkit::ListBoxLines(entries));
    // SelectRowByText has to act as a user's choice would, with the combo's notification, because
    // the refill and the stored row both hang on it.
    EXPECT_TRUE(automation::SelectRowByText(automation::FindControl(dialog, kKindList), u"Menus"));
    EXPECT_EQ((std::vector<std::u16string>{u"m_frame"}), testkit::ListBoxLines(entries));
    EXPECT_EQ(u"m_frame", entrytest::ControlText(dialog, kEntryNameEdit));
    Click(dialog, IDCANCEL);
  });
  // The new row, 3 for Menus, has replaced the 9 although the dialog ended with Cancel.
  char16_t stored[16] = {};
  SysReadProfileString(&m_context, u"qx", u"OpenSelection", u"", stored, 16);
  EXPECT_EQ(u"3", std::u16string(stored));
}

TEST_F(OpenDialogTest, LibrariesInSessionOrderWithTheOtherLibraryAdded) {
  // The folder has to exist before MakeLibrary can put a file in it.
  ASSERT_TRUE(CreateDirectoryW(Path(u"elsewhere").c_str(), nullptr));
  std::u16string other = MakeLibrary(u"elsewhere\\other.qxl", {{u"w_other.srw", u""}});
  // This library is not in the session, so the dialog has to add it after the session's own.
  DevSetObjectLibrary(&m_context, other.c_str());
  Run(16, [&](HWND dialog) {
    HWND libraries = automation::FindControl(dialog, kLibraryList);
    // The session lists the application library twice; it is offered once.
    EXPECT_EQ((std::vector<std::u16string>{m_app, m_common, other}), testkit::ListBoxLines(libraries));
    // Not on the current library list: the added library is where the dialog starts.
    EXPECT_EQ(std::vector<std::u16string>{other}, SelectedLines(libraries));
    EXPECT_EQ(std::vector<std::u16string>{u"w_other"}, testkit::ListBoxLines(automation::FindControl(dialog, kEntryList)));
    auto* context = static_cast<OpenObjectDialogContext*>(ShrDialogGetContext(dialog));
    ASSERT_NE(nullptr, context);
    // Asked for in upper case, while the list holds the path as it was made: the comparison with
    // the other library has to ignore case.
    EXPECT_EQ(context->drawing.otherBitmap, qxlib::LibraryItemBitmap(context, text::ToUpper(other), false));
    EXPECT_EQ(context->drawing.libraryBitmap, qxlib::LibraryItemBitmap(context, m_app, false));
    // The selected state wins over the kind of library: the same path that gave otherBitmap above
    // gives selectedBitmap here.
    EXPECT_EQ(context->drawing.selectedBitmap, qxlib::LibraryItemBitmap(context, other, true));
    Click(dialog, IDCANCEL);
  });
}

// Runs the same session in two modes. With 0x2 the style library drops out and the remaining two
// keep their session order; the label above the list changes as well. The library is created
// without entries, so its contents play no part in hiding it.
TEST_F(OpenDialogTest, ReportToolHidesStyleAndApplicationLibraries) {
  std::u16string style = MakeLibrary(u"dxstylecontemp190.qxl", {});
  OpenSession({m_app, style, m_common});
  // Both values are spelled as DWORD because a braced list in a range-for needs a single element
  // type.
  for (DWORD flags : {DWORD{kContextWorkspace}, DWORD{0x2}}) {
    SCOPED_TRACE(flags);
    m_context.ContextFlags = flags;
    Run(25, [&](HWND dialog) {
      std::vector<std::u16string> expected =
          flags == 0x2 ? std::vector<std::u16string>{m_app, m_common} : std::vector<std::u16string>{m_app, style, m_common};
      EXPECT_EQ(expected, testkit::ListBoxLines(automation::FindControl(dialog, kLibraryList)));
      EXPECT_EQ(flags == 0x2 ? u"&Library:" : u"&Application Libraries:", entrytest::ControlText(dialog, 10157));
      Click(dialog, IDCANCEL);
    });
  }
}

// The report tool lists neither the application's library nor the others of its target, unless a query is
// opened: then every library of the session is there. The IDE's current library (here the application's)
// still comes as the one from outside the list.
TEST_F(OpenDialogTest, ReportToolHidesTheApplicationsLibraries) {
  std::unique_ptr<qxhost::IdeHost> host = qxhost::IdeHost::Create({kContextWorkspace});
  ASSERT_NE(nullptr, host);
  std::u16string own = MakeLibrary(u"own.qxl", {});
  std::u16string style = MakeLibrary(u"dxstyletradition190.qxl", {});
  std::filesystem::create_directories(HostPath() / "work");
  std::u16string target = Path(u"work\\app.qxt");
  // The target lists the application's library and own.qxl. The common and style libraries are in
  // the session alone, which is what lets the cases tell a target's library from the others.
  ASSERT_TRUE(qxhost::WriteTargetFile({target, u"app", m_app, {m_app, own}}));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"work\\demo.qxw"), {target}, {}}));
  ASSERT_EQ(u"", host->OpenWorkspace(Path(u"work\\demo.qxw")));
  // This context works for the host's current target, with a session of its own.
  IdeContext context = *host->Context();
  // The context is a copy, so the changes here and the flags set per case leave the host's own
  // context as it was. The pool is the fixture's, and vm is cleared so that OpenSession gives the
  // copy a session that this test owns and frees at its end.
  context.pool = m_context.pool;
  context.vm = nullptr;
  OpenSession({m_app, own, m_common, style}, &context);
  struct Case {
    const char* name;
    DWORD flags;
    LONG kind;
    std::vector<std::u16string> libraries;
  };
  // In the second case the session's app, own and style libraries are dropped, which leaves
  // common; app then returns at the end as the current library, giving {common, app}. In the
  // third, all four come from the session, but in an order that differs from the session's.
  const Case kCases[] = {
      {"full environment", kContextWorkspace, 25, {m_app, own, m_common, style}},
      {"report tool", 0x2, 25, {m_common, m_app}},
      {"report tool, queries", 0x4, 26, {m_common, m_app, own, style}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    context.ContextFlags = c.flags;
    // Run passes m_context, so RunDialog is called directly with the copied context.
    RunDialog([&](OpenObjectResult* result) { PL_OpenObjectDlg(result, &context, c.kind, nullptr); },
              [&](HWND dialog) {
                EXPECT_EQ(c.libraries, testkit::ListBoxLines(automation::FindControl(dialog, kLibraryList)));
                auto* state = static_cast<OpenObjectDialogContext*>(ShrDialogGetContext(dialog));
                ASSERT_NE(nullptr, state);
                // Tells how the application's library came to be in the list. With 0x2 it was
                // filtered out and added again as otherLibrary; in the other two cases it is there
                // as a session library, and otherLibrary stays null.
                EXPECT_EQ(c.flags == 0x2, state->otherLibrary != nullptr);
                Click(dialog, IDCANCEL);
              });
  }
  // The session belongs to the copied context, so it is freed here, from the pool that the copy
  // shares with m_context.
  ShrHeapFree(context.pool, context.vm);
}

TEST_F(OpenDialogTest, EntriesOfSeveralLibrariesInOneSortedListAndTheLastName) {
  DevSetObjectLibrary(&m_context, m_app.c_str());
  // The last name is stored with its extension; the dialog has to strip it to find the row w_main
  // and to fill the name box.
  qxsys::SetLastOpenedName(1002, u"w_main.win");
  Run(16, [&](HWND dialog) {
    HWND libraries = automation::FindControl(dialog, kLibraryList);
    HWND entries = automation::FindControl(dialog, kEntryList);
    EXPECT_EQ(std::vector<std::u16string>{m_app}, SelectedLines(libraries));
    EXPECT_EQ((std::vector<std::u16string>{u"w_about", u"w_main"}), testkit::ListBoxLines(entries));
    EXPECT_EQ(u"w_main", entrytest::ControlText(dialog, kEntryNameEdit));
    EXPECT_EQ(1, SendMessageW(entries, LB_GETCURSEL, 0, 0));
    // With Ctrl held the row is added to the selection. The entries of both libraries are then
    // merged and sorted: w_base goes between w_about and w_main, and w_main, which both hold,
    // stays one row.
    EXPECT_TRUE(automation::SelectRow(libraries, 1, MK_CONTROL));
    EXPECT_EQ((std::vector<std::u16string>{u"w_about", u"w_base", u"w_main"}), testkit::ListBoxLines(entries));
    EXPECT_TRUE(automation::SelectRow(entries, 1));
    EXPECT_EQ(u"w_base", entrytest::ControlText(dialog, kEntryNameEdit));
    // The comment comes from the first selected library that is asked: the application's holds none.
    EXPECT_EQ(u"", entrytest::ControlText(dialog, kCommentEdit));
    EXPECT_TRUE(automation::SelectRow(entries, 2));
    // Both libraries hold w_main, and the application's comes first with the comment "main
    // window"; the common library's copy has an empty one.
    EXPECT_EQ(u"main window", entrytest::ControlText(dialog, kCommentEdit));
    Click(dialog, IDCANCEL);
  });
}

// Presses OK twice in one dialog. The first press fails on the name, so the dialog stays open for
// a correction; the second goes through and fills the result.
TEST_F(OpenDialogTest, OkChecksNameThenLibraryThenOpens) {
  DevSetObjectLibrary(&m_context, m_common.c_str());
  m_guard.OnMessageBox(u"'1bad' is an invalid name.", IDOK);
  OpenObjectResult result = Run(16, [&](HWND dialog) {
    HWND name = automation::FindControl(dialog, kEntryNameEdit);
    EXPECT_TRUE(automation::ReplaceText(name, u"1bad"));
    Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(name, GetFocus());
    // Start values that cannot pass by themselves: if the message did not fill them, 1 and 0 would
    // fail both checks. The expected range 0 to 4 is the whole of "1bad", ready to be typed over.
    DWORD start = 1, end = 0;
    SendMessageW(name, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    EXPECT_EQ(4u, end);
    EXPECT_TRUE(automation::ReplaceText(name, u"w_base"));
    Click(dialog, IDOK);
  });
  EXPECT_EQ(kOutcomeOpen, result.outcome);
  EXPECT_EQ(u"w_base", std::u16string(result.name));
  EXPECT_EQ(m_common, std::u16string(result.library));
  EXPECT_EQ(16, result.kind);
  EXPECT_EQ(m_common, CurrentLibrary());
  // The message is captioned as the dialog is.
  EXPECT_EQ((std::vector<std::string>{"dialog: \"Select Object\"", "message box: \"Select Object\""}), m_guard.Seen());
}

// Two ways for the library check to stop OK after a name that is acceptable: no library selected,
// and a selected library whose file is gone. Both leave the dialog open, so each act has to cancel
// it.
TEST_F(OpenDialogTest, OkWithoutAUsableLibrary) {
  DevSetObjectLibrary(&m_context, m_app.c_str());
  m_guard.OnMessageBox(u"Library Error: Possible cause is that the library is in the style library list.", IDOK);
  OpenObjectResult result = Run(16, [&](HWND dialog) {
    HWND libraries = automation::FindControl(dialog, kLibraryList);
    // An index of -1 clears every row of a multiple-selection list box.
    SendMessageW(libraries, LB_SETSEL, FALSE, -1);
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), u"w_main"));
    Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(libraries, GetFocus());
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(kOutcomeCancelled, result.outcome);

  // A listed library that is gone by the time OK is pressed.
  std::u16string doomed = MakeLibrary(u"doomed.qxl", {{u"w_gone.srw", u""}});
  DevSetObjectLibrary(&m_context, doomed.c_str());
  m_guard.OnMessageBox(u"'" + doomed + u"' is an invalid library name. Library may be read only.", IDOK);
  result = Run(16, [&](HWND dialog) {
    EXPECT_TRUE(DeleteFileW(doomed.c_str()));
    Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(kOutcomeCancelled, result.outcome);
}

// A name that no selected library holds is still accepted: the dialog does not require the entry
// to exist. With both libraries selected, the result takes the one higher in the list, here the
// application's.
TEST_F(OpenDialogTest, SeveralSelectedLibrariesAndNoneHoldingTheNameTakesTheFirst) {
  DevSetObjectLibrary(&m_context, m_app.c_str());
  OpenObjectResult result = Run(16, [&](HWND dialog) {
    HWND libraries = automation::FindControl(dialog, kLibraryList);
    EXPECT_TRUE(automation::SelectRow(libraries, 1, MK_CONTROL));
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), u"w_new"));
    Click(dialog, IDOK);
  });
  EXPECT_EQ(kOutcomeOpen, result.outcome);
  EXPECT_EQ(m_app, std::u16string(result.library));
}

// Kind 29 comes back as 26 in the result. The chosen library is reported in the result alone: the
// common library is returned while the current library is still the application's.
TEST_F(OpenDialogTest, QueryModeLeavesTheCurrentLibrary) {
  DevSetObjectLibrary(&m_context, m_app.c_str());
  OpenObjectResult result = Run(29, [&](HWND dialog) {
    EXPECT_EQ(u"q_all", entrytest::ControlText(dialog, kEntryNameEdit));
    HWND libraries = automation::FindControl(dialog, kLibraryList);
    // Clears the starting selection so that row 1 is the sole library chosen; otherwise the
    // application's library could be the one returned.
    SendMessageW(libraries, LB_SETSEL, FALSE, -1);
    EXPECT_TRUE(automation::SelectRow(libraries, 1));
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), u"q_new"));
    Click(dialog, IDOK);
  });
  EXPECT_EQ(kOutcomeOpen, result.outcome);
  EXPECT_EQ(26, result.kind);
  EXPECT_EQ(m_common, std::u16string(result.library));
  EXPECT_EQ(m_app, CurrentLibrary());
}

TEST_F(OpenDialogTest, ApplicationChooserOfKindZero) {
  std::u16string notLibrary = Path(u"notes.qxl");
  // Has the library extension but plain text inside, so it gets past the file chooser and fails
  // when it is loaded.
  MakeFile("notes.qxl", "plain text");
  struct Case {
    const char* name;
    std::vector<std::u16string> files;  // empty: the chooser is cancelled
    const char16_t* message;
    int button;
    bool dialogStays;
  };
  // Two cases name the same new.qxl, so the one answered No has to come first and leave the path
  // missing for the one answered Yes. After Yes the dialog does open, with an empty library list.
  const Case kCases[] = {
      {"cancelled", {}, nullptr, 0, false},
      {"a missing file, not created", {Path(u"new.qxl")}, u"Library '", IDNO, false},
      {"a file that is no library", {notLibrary}, u"Unable to load the file:", IDOK, false},
      {"a missing file, created", {Path(u"new.qxl")}, u"Applications can be accessed only in existing", IDYES, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A guard for each case, so that an answer set up for one case cannot be used up by the next.
    testkit::AutomationGuard guard;
    guard.OnFileDialog(u"Select Application Library", c.files);
    if (c.message) guard.OnMessageBox(c.message, c.button);
    bool shown = false;
    // The handler is set up only where a dialog is expected; shown then proves that it came.
    if (c.dialogStays)
      guard.OnDialog(u"", [&](const automation::Modal& modal) {
        shown = true;
        EXPECT_EQ(std::vector<std::u16string>{},
                  testkit::ListBoxLines(automation::FindControl(modal.window, kLibraryList)));
        Click(modal.window, IDCANCEL);
      });
    OpenObjectResult result{};
    // Called directly and not through Run, which gives -1 when no dialog came. Here the outcome
    // has to be the one the function itself reports when it returns without a dialog.
    PL_OpenObjectDlg(&result, &m_context, 0, nullptr);
    EXPECT_EQ(kOutcomeCancelled, result.outcome);
    EXPECT_EQ(c.dialogStays, shown);
  }
}

// With kind 0 the list holds the library picked in the file chooser and none of the session's. The
// name "demo" is in no library, and the open still succeeds.
TEST_F(OpenDialogTest, KindZeroOpensAnApplicationOfTheChosenLibrary) {
  m_guard.OnFileDialog(u"Select Application Library", {m_app});
  OpenObjectResult result = Run(0, [&](HWND dialog) {
    EXPECT_EQ(std::vector<std::u16string>{m_app}, testkit::ListBoxLines(automation::FindControl(dialog, kLibraryList)));
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), u"demo"));
    Click(dialog, IDOK);
  });
  EXPECT_EQ(kOutcomeOpen, result.outcome);
  EXPECT_EQ(0, result.kind);
  EXPECT_EQ(m_app, std::u16string(result.library));
  EXPECT_EQ(m_app, CurrentLibrary());
}

// A compiled entry of a given format version: the tag and the version are what the machine reads.
void WriteCompiledEntry(HLIBRARY library, LPCWSTR name, DWORD version) {
  // Seven letters and the terminating zero make the eight bytes of the tag. With the four-byte
  // version in the machine's byte order and 16 zero bytes, the entry is 28 bytes long.
  std::string bytes("QXVMCMP", 8);
  bytes.append(reinterpret_cast<const char*>(&version), 4);
  bytes.append(16, '\0');
  // The assertions return from this helper alone; the calling test goes on after a failure here.
  ASSERT_EQ(0, ShrEntryOpen(library, name, SHR_ENTRY_WRITE, u""));
  ASSERT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(library, bytes.data(), static_cast<DWORD>(bytes.size())));
  ASSERT_EQ(0, ShrEntryClose(library));
}

// Three applications in one library: version 1 ends in kOutcomeMigrate, version 100000 in a
// message and kOutcomeCancelled, and "current", made by MakeLibrary from source, opens normally.
TEST_F(OpenDialogTest, KindZeroTellsOlderAndNewerApplications) {
  std::u16string apps = MakeLibrary(u"apps.qxl", {{u"current.sra", u""}});
  HLIBRARY library = ShrLibraryOpen(m_context.pool, apps.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  WriteCompiledEntry(library, u"older.apl", 1);
  WriteCompiledEntry(library, u"newer.apl", 100000);
  // Closed before the dialog opens the same file, so the entries are written and the read-write
  // handle is out of the way.
  ShrLibraryClose(library);
  struct Case {
    const char16_t* name;
    LONG outcome;
    bool message;
  };
  const Case kCases[] = {{u"older", kOutcomeMigrate, false}, {u"newer", kOutcomeCancelled, true},
                         {u"current", kOutcomeOpen, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    testkit::AutomationGuard guard;
    guard.OnFileDialog(u"Select Application Library", {apps});
    if (c.message)
      guard.OnMessageBox(std::u16string(u"Open of Application ") + c.name +
                             u" failed. \nThe object was created in a newer version of Orvanta.",
                         IDOK);
    OpenObjectResult result = Run(0, [&](HWND dialog) {
      EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), c.name));
      Click(dialog, IDOK);
    });
    // The newer application ends the dialog on its own: the act presses OK once and does not
    // cancel. Its name is still in the result, unlike after the Cancel button, which leaves it
    // empty.
    EXPECT_EQ(c.outcome, result.outcome);
    EXPECT_EQ(0, result.kind);
    EXPECT_EQ(c.name, std::u16string(result.name));
  }
}

TEST_F(OpenDialogTest, OkStopsWhenSourceControlDeclines) {
  fakes::Scc().workspaceHasClient = true;
  fakes::Scc().status = 0x5;  // checked out by another user
  DevSetObjectLibrary(&m_context, m_app.c_str());
  // The answers go in the order the messages come: No to the first OK, which keeps the dialog open
  // with the focus on the name, then Yes to the second, which opens the object. The second text is
  // a shorter piece of the same message.
  m_guard.OnMessageBox(u"'w_main' is checked out by another user and cannot be overwritten. Open it anyway?", IDNO);
  m_guard.OnMessageBox(u"'w_main' is checked out by another user", IDYES);
  OpenObjectResult result = Run(16, [&](HWND dialog) {
    HWND name = automation::FindControl(dialog, kEntryNameEdit);
    EXPECT_TRUE(automation::ReplaceText(name, u"w_main"));
    Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(name, GetFocus());
    Click(dialog, IDOK);
  });
  EXPECT_EQ(kOutcomeOpen, result.outcome);
  EXPECT_EQ(u"w_main", std::u16string(result.name));
}

// Three runs in a row that depend on each other: the first resizes the dialog and checks its
// layout, the second has to open at the size the first was left with, and the third has to ignore
// a stored width that is too small.
TEST_F(OpenDialogTest, SizeIsRememberedAndTheListsKeepTheirShare) {
  auto listHeights = [](HWND dialog) {
    RECT entries{}, libraries{};
    GetWindowRect(automation::FindControl(dialog, kEntryList), &entries);
    GetWindowRect(automation::FindControl(dialog, kLibraryList), &libraries);
    return std::pair<int, int>(entries.bottom - entries.top, libraries.bottom - libraries.top);
  };
  SIZE first{};
  double share = 0;
  Run(16, [&](HWND dialog) {
    auto [entries, libraries] = listHeights(dialog);
    // The entry list's part of the height of both lists. Resizing has to keep this ratio, within a
    // small tolerance because heights are whole pixels.
    share = static_cast<double>(entries) / (entries + libraries);
    MINMAXINFO info{};
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(300, info.ptMinTrackSize.x);
    EXPECT_EQ(300, info.ptMinTrackSize.y);
    RECT window{};
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 120, window.bottom - window.top + 200,
                 SWP_NOMOVE | SWP_NOZORDER);
    auto [entries2, libraries2] = listHeights(dialog);
    EXPECT_NEAR(share, static_cast<double>(entries2) / (entries2 + libraries2), 0.02);
    // All 200 added pixels go to the two lists, so the controls around them keep their heights.
    EXPECT_EQ(entries + libraries + 200, entries2 + libraries2);
    // Down to the smallest size the user can drag it to, the lists still share what is left.
    SetWindowPos(dialog, nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
    auto [entries3, libraries3] = listHeights(dialog);
    EXPECT_GT(libraries3, 0);
    EXPECT_LT(entries3 + libraries3, entries + libraries);
    EXPECT_NEAR(share, static_cast<double>(entries3) / (entries3 + libraries3), 0.03);
    // The grip sits in the corner.
    HWND grip = automation::FindControlByClass(dialog, u"ScrollBar");
    ASSERT_NE(nullptr, grip);
    RECT client{}, gripRect{};
    GetClientRect(dialog, &client);
    GetWindowRect(grip, &gripRect);
    // Turns the grip's screen rectangle into client coordinates; a RECT is laid out as two POINTs,
    // hence the count of 2.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&gripRect), 2);
    EXPECT_EQ(client.right - 16, gripRect.left);
    EXPECT_EQ(client.bottom - 16, gripRect.top);
    GetWindowRect(dialog, &window);
    // Read from the window and not taken as 300 by 300, so the next run is compared with the size
    // the window really had. Closing with Cancel has to store it too.
    first = {window.right - window.left, window.bottom - window.top};
    Click(dialog, IDCANCEL);
  });
  Run(16, [&](HWND dialog) {
    RECT window{};
    GetWindowRect(dialog, &window);
    EXPECT_EQ(first.cx, window.right - window.left);
    EXPECT_EQ(first.cy, window.bottom - window.top);
    Click(dialog, IDCANCEL);
  });
  // A stored size of 10 or less leaves the template's.
  SysWriteSettingInt(&m_context, u"Settings\\SelectObject", u"Width", u"10");
  Run(16, [&](HWND dialog) {
    RECT window{};
    GetWindowRect(dialog, &window);
    EXPECT_NE(10, window.right - window.left);
    EXPECT_NE(first.cx, window.right - window.left);
    Click(dialog, IDCANCEL);
  });
}

// Kind 40 has a help page of its own, 358; kind 16 shows 80. Events left from before are taken off
// first, so the page found afterwards comes from this run's click.
TEST_F(OpenDialogTest, HelpByKind) {
  for (LONG kind : {16L, 40L}) {
    qxsys::TakeIdeEvents();
    Run(kind, [&](HWND dialog) {
      Click(dialog, kHelpButton);
      Click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(entrytest::HelpPageShown(kind == 40 ? 358 : 80));
  }
}

}  // namespace
