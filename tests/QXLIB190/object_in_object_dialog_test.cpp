// The object-in-object chooser through its window: its kinds mapped by the IDE's flags, a preset name that
// picks its library, OK taking the name as typed, Browse through the library search, its size and help; and
// the object dialogs that cannot be shown.
#include <automation.h>
#include <qxdev190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "entrydialogs/itemdialogs/item_dialogs.h"
#include "entrydialogs/objectdialogs/object_in_object_dialog.h"
#include "entrydialogs/objectdialogs/open_dialog.h"
#include "object_dialog_fixture.h"

namespace {

using objectdialogtest::Act;
using objectdialogtest::Click;
using objectdialogtest::SelectedLines;

class ObjectInObjectTest : public objectdialogtest::ObjectDialogFixture {
 protected:
  // The base class prepares the test first, then the two libraries are made and opened. Both hold
  // u_bar, so a list over both must show it once, and q_orders and q_stock are split between them,
  // so a name can tell which library was found.
  void SetUp() override {
    ObjectDialogFixture::SetUp();
    // The application's library has a near namesake of the common library's window.
    m_app = MakeLibrary(u"app.qxl", {{u"q_orders.srq", u"all orders"},
                                     {u"d_orders.srd", u""},
                                     {u"d_orders@part.srd", u""},
                                     {u"u_bar.udo", u""},
                                     {u"w_main.win", u""},
                                     {u"w_base2.win", u""}});
    m_common = MakeLibrary(u"common.qxl", {{u"w_base.win", u""}, {u"q_stock.srq", u""}, {u"u_bar.udo", u""}});
    // The session's order is also the order of the rows in the dialog: 0 is the application's
    // library, 1 the common one.
    OpenSession({m_app, m_common});
  }

  // Runs the chooser without an owner and checks that the function returns the very record it was
  // given. The caption is left at its empty default, so the tests that care about it read it from
  // the window.
  OpenObjectResult Run(LONG kind, Act act, LPCWSTR preset = nullptr, LONG callerValue = 0) {
    return RunDialog(
        [&](OpenObjectResult* result) {
          EXPECT_EQ(result, PL_OpenObjectInObjectDlg(result, &m_context, kind, nullptr, preset, callerValue, 7));
        },
        act);
  }

  HWND Libraries(HWND dialog) { return automation::FindControl(dialog, kLibraryList); }
  HWND Entries(HWND dialog) { return automation::FindControl(dialog, kEntryList); }

  std::u16string m_app, m_common;
};

TEST_F(ObjectInObjectTest, KindsAreMappedByTheIdeFlags) {
  struct Case {
    const char* name;
    DWORD flags;
    LONG kind;
    std::u16string caption, prompt;
    std::vector<std::u16string> entries;
  };
  const Case kCases[] = {
      {"queries, full environment", kContextWorkspace, 30, u"Select Object", u"&Queries:", {u"q_orders", u"q_stock"}},
      // Kind 31 stays itself, and its lists keep the parts of an object.
      {"reports, full environment", kContextWorkspaceB, 31, u"Select Object", u"&Reports:",
       {u"d_orders", u"d_orders@part"}},
      {"user objects, full environment", kContextWorkspaceC, 32, u"Select Object", u"&User Objects:", {u"u_bar"}},
      {"queries", 0, 30, u"Open", u"&Queries:", {u"q_orders", u"q_stock"}},
      {"reports", 0, 31, u"Open", u"&Reports:", {u"d_orders"}},
      {"kind 32 unmapped: windows", 0, 32, u"Open", u"&Windows:", {u"w_base", u"w_base2", u"w_main"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_context.ContextFlags = c.flags;
    OpenObjectResult result = Run(c.kind, [&](HWND dialog) {
      char16_t caption[64] = {};
      // The flags change the title as well as the kind: 30 is "Select Object" with
      // kContextWorkspace and "Open" with no flags, so both are compared for each case.
      GetWindowTextW(dialog, caption, 64);
      EXPECT_EQ(c.caption, std::u16string(caption));
      EXPECT_EQ(c.prompt, entrytest::ControlText(dialog, kObjectPrompt));
      // The caller fixes the kind, so this dialog has no list of kinds to choose from.
      EXPECT_EQ(nullptr, automation::FindControl(dialog, kKindList));
      EXPECT_TRUE(IsWindowEnabled(automation::FindControl(dialog, kBrowseButton)));
      // Both libraries shown; the entries of every selected one listed.
      EXPECT_EQ((std::vector<std::u16string>{m_app, m_common}), testkit::ListBoxLines(Libraries(dialog)));
      // Index -1 selects all rows. A selection made by message sends no LBN_SELCHANGE to the
      // parent, so the next line sends it by hand; without it the entries would not be listed for
      // the new selection.
      SendMessageW(Libraries(dialog), LB_SETSEL, TRUE, -1);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kLibraryList, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Libraries(dialog)));
      EXPECT_EQ(c.entries, testkit::ListBoxLines(Entries(dialog)));
      Click(dialog, IDCANCEL);
    });
    // Cancel must leave both the outcome and an empty name, as callers may look at either.
    EXPECT_EQ(kOutcomeCancelled, result.outcome);
    EXPECT_EQ(u"", std::u16string(result.name));
  }
}

TEST_F(ObjectInObjectTest, APresetNameSelectsTheLibraryThatHoldsIt) {
  // With no flags kind 32 lists windows, which is what the preset w_base is.
  m_context.ContextFlags = 0;
  // No current library: nothing else is selected beside the preset's library.
  OpenObjectResult result = Run(
      32,
      [&](HWND dialog) {
        // The application's "w_base2" does not count: the whole name is looked for.
        EXPECT_EQ(std::vector<std::u16string>{m_common}, SelectedLines(Libraries(dialog)));
        EXPECT_EQ(u"w_base", entrytest::ControlText(dialog, kEntryNameEdit));
        // With no row selected this is LB_ERR, which as a size_t is out of range, so at() below
        // throws and the test fails instead of reading a wrong row.
        LRESULT selected = SendMessageW(Entries(dialog), LB_GETCURSEL, 0, 0);
        EXPECT_EQ(u"w_base", testkit::ListBoxLines(Entries(dialog)).at(static_cast<size_t>(selected)));
        // Nothing is typed or picked before OK, so the result shows what the preset alone brings.
        Click(dialog, IDOK);
      },
      u"w_base");
  EXPECT_EQ(kOutcomeOpen, result.outcome);
  EXPECT_EQ(u"w_base", std::u16string(result.name));
  EXPECT_EQ(m_common, std::u16string(result.library));

  // With a caller value the preset is not looked for: the IDE's current library is where the run starts.
  DevSetObjectLibrary(&m_context, m_app.c_str());
  // The last argument is the caller value. The common library holds w_base, so seeing the
  // application's library selected proves that the current library won over the preset.
  Run(
      32,
      [&](HWND dialog) {
        EXPECT_EQ(std::vector<std::u16string>{m_app}, SelectedLines(Libraries(dialog)));
        Click(dialog, IDCANCEL);
      },
      u"w_base", 1);
  // A preset no library holds starts there too.
  Run(
      32,
      [&](HWND dialog) {
        // Here the caller value is 0, so the preset is looked for; only the failed search leads
        // back to the current library.
        EXPECT_EQ(std::vector<std::u16string>{m_app}, SelectedLines(Libraries(dialog)));
        Click(dialog, IDCANCEL);
      },
      u"w_nowhere");
}

TEST_F(ObjectInObjectTest, OkTakesTheNameAsTypedWithTheLibraryThatHoldsIt) {
  // The dialog opens with the current library selected, which is why each case clears the
  // selection before it sets its own rows.
  DevSetObjectLibrary(&m_context, m_app.c_str());
  // The library in the result follows the selected rows, not the entry list. One selected row is
  // taken as it is, even for "1bad", which no library holds. With two rows q_stock leads to the
  // common library and q_new to none. With no row the library stays empty although the
  // application's library has q_orders.
  struct Case {
    const char* name;
    std::u16string typed;
    std::vector<int> libraries;  // rows selected at OK
    std::u16string library;      // in the result
  };
  const Case kCases[] = {
      // No name check is made here, nor is the library opened.
      {"an invalid name", u"1bad", {0}, m_app},
      {"no library selected", u"q_orders", {}, u""},
      {"two selected, the second holds it", u"q_stock", {0, 1}, m_common},
      {"two selected, none holds it", u"q_new", {0, 1}, u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OpenObjectResult result = Run(30, [&](HWND dialog) {
      HWND libraries = Libraries(dialog);
      // No LBN_SELCHANGE is sent here, so the entries are not listed anew; the expected libraries
      // come from the rows as they stand when OK is clicked.
      SendMessageW(libraries, LB_SETSEL, FALSE, -1);
      for (int row : c.libraries) SendMessageW(libraries, LB_SETSEL, TRUE, row);
      EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), c.typed));
      Click(dialog, IDOK);
    });
    EXPECT_EQ(kOutcomeOpen, result.outcome);
    EXPECT_EQ(c.typed, std::u16string(result.name));
    EXPECT_EQ(c.library, std::u16string(result.library));
  }
}

TEST_F(ObjectInObjectTest, AnEmptyNameDisablesOkExceptForGridlets) {
  // Kind 30 stands for the ordinary rule and 19 for the exception. Typing "x" afterwards must
  // leave OK enabled for both, so the state follows the edit and is not settled once at the start.
  for (LONG kind : {30L, 19L}) {
    SCOPED_TRACE(kind);
    Run(kind, [&](HWND dialog) {
      EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), u""));
      EXPECT_EQ(kind == 19, IsWindowEnabled(automation::FindControl(dialog, IDOK)) != FALSE);
      EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), u"x"));
      EXPECT_TRUE(IsWindowEnabled(automation::FindControl(dialog, IDOK)));
      Click(dialog, IDCANCEL);
    });
  }
}

TEST_F(ObjectInObjectTest, BrowseRunsTheLibrarySearch) {
  DevSetObjectLibrary(&m_context, m_app.c_str());
  // Nothing chosen in the search: the chooser stays, shown again.
  OpenObjectResult result = Run(30, [&](HWND dialog) {
    // The answer to the search has to be in place before Browse is clicked, because the click
    // returns only after the search has closed. The caption keeps it apart from the chooser, which
    // is already open.
    m_guard.OnDialog(u"Browse Queries", [&](const automation::Modal& modal) {
      EXPECT_FALSE(IsWindowVisible(dialog));
      Click(modal.window, IDCANCEL);
    });
    Click(dialog, kBrowseButton);
    // The chooser was hidden, not closed, during the search: the same window must still exist and
    // be visible again.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(kOutcomeCancelled, result.outcome);

  result = Run(30, [&](HWND dialog) {
    m_guard.OnDialog(u"Browse Queries", [&](const automation::Modal& modal) {
      HWND search = modal.window;
      HWND libraries = automation::FindControl(search, 10058);
      EXPECT_TRUE(automation::SelectRowByText(libraries, m_common));
      // Typed in capitals on purpose: the search ignores case, and the result carries the entry's
      // name as the library has it, q_stock.
      EXPECT_TRUE(automation::Type(automation::FindControl(search, kEntryNameEdit), u"Q_STOCK"));
      Click(search, 10021);
      // In the search window this id belongs to the list of matches, while in the chooser it is
      // the list of libraries.
      HWND matches = automation::FindControl(search, kLibraryList);
      EXPECT_TRUE(automation::DoubleClickRow(matches, 1));
    });
    // No click on the chooser follows. A match picked in the search ends the chooser too, with the
    // outcome of an OK and the library the match came from, although the application's library was
    // the current one.
    Click(dialog, kBrowseButton);
  });
  EXPECT_EQ(kOutcomeOpen, result.outcome);
  EXPECT_EQ(u"q_stock", std::u16string(result.name));
  EXPECT_EQ(m_common, std::u16string(result.library));
}

TEST_F(ObjectInObjectTest, SizeHelpAndComments) {
  DevSetObjectLibrary(&m_context, m_app.c_str());
  // Takes away the events gathered so far, so that help shown earlier cannot count for this run.
  qxsys::TakeIdeEvents();
  SIZE size{};
  Run(30, [&](HWND dialog) {
    MINMAXINFO info{};
    // Asks the dialog directly for its smallest size, which Windows would otherwise request during
    // a resize.
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(250, info.ptMinTrackSize.x);
    EXPECT_EQ(300, info.ptMinTrackSize.y);
    // The comments follow the selected entry and are read-only.
    EXPECT_TRUE(automation::SelectRowByText(Entries(dialog), u"q_orders"));
    EXPECT_EQ(u"all orders", entrytest::ControlText(dialog, kCommentEdit));
    // The lists share the new height and the buttons follow the right edge.
    RECT window{}, ok{}, entries{};
    // The positions are screen coordinates, so the window is resized with SWP_NOMOVE; if it moved
    // as well, the differences below would mix the move with the layout. The layout is done when
    // SetWindowPos returns, so the controls can be measured at once.
    GetWindowRect(automation::FindControl(dialog, IDOK), &ok);
    GetWindowRect(Entries(dialog), &entries);
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 60, window.bottom - window.top + 90,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT ok2{}, entries2{};
    GetWindowRect(automation::FindControl(dialog, IDOK), &ok2);
    GetWindowRect(Entries(dialog), &entries2);
    // Of the 60 added in width, OK moves by all 60 and the entry list widens by all 60. The 90
    // added in height is shared between lists, so the entries are only checked for having grown.
    EXPECT_EQ(ok.left + 60, ok2.left);
    EXPECT_EQ(entries.right - entries.left + 60, entries2.right - entries2.left);
    EXPECT_GT(entries2.bottom - entries2.top, entries.bottom - entries.top);
    GetWindowRect(dialog, &window);
    // Measured from the window itself and kept outside the lambda, to be compared with the stored
    // settings once the dialog has closed.
    size = {window.right - window.left, window.bottom - window.top};
    Click(dialog, kHelpButton);
    Click(dialog, IDCANCEL);
  });
  EXPECT_TRUE(entrytest::HelpPageShown(359));
  // The run ended with Cancel, so the size is stored then too. The default of 0 makes a setting
  // that was not written fail the comparison.
  EXPECT_EQ(size.cx, SysReadSettingInt(SysGetContext(), u"Settings\\SelectObject", u"Width", 0));
  EXPECT_EQ(size.cy, SysReadSettingInt(SysGetContext(), u"Settings\\SelectObject", u"Height", 0));
}

// A dialog that cannot come up (its owner is gone) leaves the caller a cancelled run, never a choice of an
// empty name.
TEST_F(ObjectInObjectTest, ObjectDialogsThatCannotShowLeaveCancelled) {
  // A destroyed window's handle is not null but names no window. A null owner would not do here,
  // since the other tests show the chooser with one.
  HWND gone = CreateWindowExW(0, u"Static", u"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(DestroyWindow(gone));
  WORD group = 0;
  OpenObjectResult open;
  OpenItemResult item;
  // Fills the record with 0x5A bytes before each run. A function that returned without writing its
  // record would leave that pattern in the outcome and name, where zeroed memory could pass for an
  // empty name.
  auto cleared = [](void* record, size_t size) { std::fill_n(static_cast<char*>(record), size, '\x5a'); };
  // Each run answers the outcome and the name its record holds afterwards.
  const std::vector<std::pair<const char*, std::function<std::pair<LONG, std::u16string>()>>> kRuns = {
      {"open", [&] {
         cleared(&open, sizeof open);
         PL_OpenObjectDlg(&open, &m_context, 16, gone);
         return std::pair(open.outcome, std::u16string(open.name));
       }},
      {"object in object", [&] {
         cleared(&open, sizeof open);
         // The preset q_orders exists in the application's library, yet the name must come back
         // empty: a preset is no choice.
         PL_OpenObjectInObjectDlg(&open, &m_context, 30, gone, u"q_orders", 0, 0);
         return std::pair(open.outcome, std::u16string(open.name));
       }},
      {"inherit", [&] {
         cleared(&open, sizeof open);
         PL_InheritObjectDlg(&open, &m_context, 15, gone);
         return std::pair(open.outcome, std::u16string(open.name));
       }},
      {"item", [&] {
         cleared(&item, sizeof item);
         PL_OpenObjectItemDlg(&item, &m_context, 6, gone, &group);
         // The conversion to LONG gives this pair the type of the other runs, so that all four fit
         // one table.
         return std::pair(LONG{item.outcome}, std::u16string(item.name));
       }},
  };
  for (const auto& [name, run] : kRuns) {
    SCOPED_TRACE(name);
    auto [outcome, chosen] = run();
    EXPECT_EQ(kOutcomeCancelled, outcome);
    EXPECT_EQ(u"", chosen);
  }
}

TEST(ObjectDialogExports, TheModuleExportsTheObjectDialogs) {
  // The module is loaded by name and its functions are looked up as a program would do at run
  // time, so a function that is compiled but not exported under its plain name is noticed.
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  ASSERT_NE(nullptr, module);
  // EXPECT lets the loop go on after a miss, so one run reports all missing names, each printed
  // with its failure.
  for (const char* name :
       {"PL_OpenObjectDlg", "PL_OpenObjectDlgHomerProc", "PL_OpenDlgGetOtherLibProc", "PL_OpenObjectInObjectDlg",
        "PL_OpenObjectInObjectDlgProc", "PL_DlgSetUpDrawing", "PL_DlgFreeDrawing", "PL_DlgGetChosenLibrary",
        "PL_GetProfileFlag", "PL_InheritDlgInit"})
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(module, name))) << name;
  FreeLibrary(module);
}

}  // namespace
