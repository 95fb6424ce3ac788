// The entry list of the entry dialogs: filled from real libraries, followed on selection and double click,
// and the remembered library selection.
#include <automation.h>
#include <qxdev190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/entrylists/entry_lists.h"
#include "testkit/automation_guard.h"

namespace {

// The dialog's procedure passes the entry list's notifications on, as the entry dialogs do, and records the
// commands it is sent.
struct DialogState {
  // What the procedure hands to PL_UtilEntryListNotify. The tests change these between selections;
  // the record, the suffix and the entries are borrowed and must stay valid while the window can
  // send notifications.
  EntryDialogRecord* record = nullptr;
  LPCWSTR suffix = nullptr;
  LONG useLibraryList = 0;
  ShrList* entries = nullptr;
  std::vector<int> commands;
};
// A window procedure is a plain function and cannot reach the fixture, so the state goes through
// this pointer. While it is null the procedure leaves commands to DefWindowProcW.
DialogState* g_dialog = nullptr;

LRESULT CALLBACK TestDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && g_dialog) {
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (id == kEntryList) {
      // The list box sends other codes as well, such as focus changes. Only a new selection and a
      // double click are passed on.
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
        PL_UtilEntryListNotify(g_dialog->record, window, reinterpret_cast<HWND>(lParam), code, g_dialog->suffix,
                               g_dialog->useLibraryList, 0, g_dialog->entries);
      return 0;
    }
    // The notification code is not looked at, so a change in an edit is recorded here as well as a
    // pressed button. A test that checks the commands has to clear them first.
    g_dialog->commands.push_back(id);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class EntryListTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    // A window class can be registered only once under its name in a process. The static runs the
    // registration for the first test, and later ones reuse its result.
    static ATOM registered = [] {
      WNDCLASSW dialogClass{};
      dialogClass.lpfnWndProc = TestDialogProc;
      dialogClass.lpszClassName = u"EntryListTestDialog";
      return RegisterClassW(&dialogClass);
    }();
    ASSERT_NE(0, registered);
    // The dialog has to be visible itself: Windows reports a child as visible only while its
    // parents are, and the double click test depends on a button being visible or hidden.
    m_dialog = CreateWindowExW(0, u"EntryListTestDialog", u"Open", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
    Child(u"edit", kEntryNameEdit, 0);
    // LBS_NOTIFY makes the list box tell its parent of selections and double clicks; without it
    // the procedure would never be called for them. LBS_SORT gives the alphabetical order that the
    // expected rows rely on.
    m_list = Child(u"listbox", kEntryList, LBS_SORT | LBS_NOTIFY);
    Child(u"edit", kCommentEdit, 0);
    // Extended selection lets several libraries be selected at once, which LB_SETSEL and LB_GETSEL
    // need.
    m_libraries = Child(u"listbox", kLibraryList, LBS_EXTENDEDSEL);
    Child(u"button", IDOK, 0);
    m_record.context = &m_context;
    m_record.heap = m_context.pool;
    m_state.record = &m_record;
    g_dialog = &m_state;
    m_guard = std::make_unique<testkit::AutomationGuard>();
  }
  void TearDown() override {
    m_guard.reset();
    // Cleared before the window goes, so that messages sent while it is being destroyed no longer
    // reach the state or the record.
    g_dialog = nullptr;
    DestroyWindow(m_dialog);
    EntryFixture::TearDown();
  }
  HWND Child(const char16_t* className, int id, DWORD style) {
    // For a child window the menu argument carries the control's id, by which GetDlgItem finds it.
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 100, m_dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  std::u16string Text(int id) const {
    WCHAR buffer[512] = {};
    GetDlgItemTextW(m_dialog, id, buffer, 512);
    return buffer;
  }
  // Passes on to PL_UtilFillEntryList, whose parameters come in another order: there the name to
  // select stands before the pattern. Filling adds to the rows already present, so tests that fill
  // repeatedly reset the list themselves.
  LONG Fill(const std::u16string& library, LONG kind, LPCWSTR pattern, LPCWSTR select = nullptr,
            LONG selectFirst = 0, LONG skipDuplicates = 0, ImportListHolder* imports = nullptr) {
    return PL_UtilFillEntryList(&m_context, m_dialog, library.c_str(), select, pattern, selectFirst, kind, imports,
                                skipDuplicates);
  }
  std::vector<std::u16string> Lines() const { return testkit::ListBoxLines(m_list); }
  std::vector<std::u16string> SelectedLibraries() const {
    std::vector<std::u16string> selected;
    std::vector<std::u16string> all = testkit::ListBoxLines(m_libraries);
    // LB_GETSEL gives a positive value for a selected row, 0 for others and a negative one on
    // error, hence the comparison with 0.
    for (size_t i = 0; i < all.size(); ++i)
      if (SendMessageW(m_libraries, LB_GETSEL, i, 0) > 0) selected.push_back(all[i]);
    return selected;
  }
  // Reads the stored selection back through DevFindObject. The tests store one with
  // DevGetObjectKind, so the two calls form a pair in spite of their names.
  std::u16string SavedSelection() {
    WCHAR buffer[1024] = {};
    LONG size = 1024;
    DevFindObject(&m_context, buffer, &size);
    return buffer;
  }

  HWND m_dialog = nullptr;
  HWND m_list = nullptr;
  HWND m_libraries = nullptr;
  EntryDialogRecord m_record{};
  DialogState m_state;
  std::unique_ptr<testkit::AutomationGuard> m_guard;
};

// An entry such as u_base@cb_ok is a part of u_base. Kinds 25, 28 and 33 leave it out. Kind 1 does
// so only in the reduced mode, and kind 15 lists it even in a reduced one.
TEST_F(EntryListTest, PartEntriesAreLeftOutOnlyForTheUserObjectKinds) {
  std::u16string library = MakeLibrary(u"parts.qxl", {{u"u_base.udo", u""}, {u"u_base@cb_ok.udo", u""}});
  struct Case {
    const char* name;
    LONG kind;
    DWORD flags;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"kind 25", 25, kContextWorkspace, {u"u_base"}},
      {"kind 28", 28, kContextWorkspace, {u"u_base"}},
      {"kind 33", 33, kContextWorkspace, {u"u_base"}},
      {"kind 1, reduced mode", 1, kContextReducedA, {u"u_base"}},
      {"kind 1, full environment", 1, kContextWorkspace, {u"u_base", u"u_base@cb_ok"}},
      {"kind 15", 15, kContextReducedB, {u"u_base", u"u_base@cb_ok"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
    m_context.ContextFlags = c.flags;
    // The pattern picks entries by extension, and the rows show the names without it: u_base.udo
    // is listed as u_base.
    Fill(library, c.kind, u"\\.udo");
    EXPECT_EQ(c.lines, Lines());
  }
}

// Both libraries hold w_main, once in capitals. Without the flag it gets two rows, with the flag
// one, so duplicates are found without regard to case. f_calc.fun does not match the pattern in
// either run.
TEST_F(EntryListTest, AnEntryInTwoLibrariesIsListedOnceWithTheSkipFlag) {
  std::u16string first = MakeLibrary(u"one.qxl", {{u"w_main.win", u""}, {u"w_about.win", u""}, {u"f_calc.fun", u""}});
  std::u16string second = MakeLibrary(u"two.qxl", {{u"W_MAIN.win", u""}, {u"w_help.win", u""}});
  for (LONG skip : {0, 1}) {
    SCOPED_TRACE(skip);
    SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
    Fill(first, 16, u"\\.win", nullptr, 0, skip);
    Fill(second, 16, u"\\.win", nullptr, 0, skip);
    std::vector<std::u16string> expected =
        skip ? std::vector<std::u16string>{u"w_about", u"w_help", u"w_main"}
             : std::vector<std::u16string>{u"w_about", u"w_help", u"w_main", u"W_MAIN"};
    std::vector<std::u16string> lines = Lines();
    ASSERT_EQ(expected.size(), lines.size());
    // The list box sorts without regard to case, so the order of w_main and W_MAIN is not fixed.
    // The comparison ignores case to accept either.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(text::EqualNoCase(expected[i], lines[i])) << i;
  }
}

TEST_F(EntryListTest, ImportRecordsNameEachListedEntryAndItsLibrary) {
  std::u16string library = MakeLibrary(u"imp.qxl", {{u"d_emp.gto", u""}, {u"d_dept.gto", u""}, {u"w_x.win", u""}});
  ImportListHolder holder{m_context.pool, ShrListCreate(m_context.pool, 0)};
  // With a holder, the fill adds a record to its list for each row. Three entries are in the
  // library, but w_x.win does not match the pattern and gets no record.
  Fill(library, 7, u"\\.gto", nullptr, 0, 0, &holder);
  std::vector<std::u16string> listed;
  // ShrListNext moves through the list and gives null after the last record, which ends the loop.
  while (auto* record = static_cast<ImportRecord*>(ShrListNext(holder.list))) {
    listed.push_back(record->name);
    EXPECT_EQ(library, record->libraryPath);
  }
  EXPECT_EQ((std::vector<std::u16string>{u"d_dept", u"d_emp"}), listed);
  ShrListDestroy(holder.list);
}

// The result tells whether the name was found, not whether a row is selected: "zz" with
// selectFirst selects row 0 and still gives 0. In sorted order w_about is row 0 and w_main row 1,
// so "W_MA" selects row 1 by its beginning. The edit then keeps "W_MA" as it was given and is not
// completed to w_main.
TEST_F(EntryListTest, TheNameToSelectMaySelectByItsBeginning) {
  std::u16string library = MakeLibrary(u"sel.qxl", {{u"w_main.win", u""}, {u"w_about.win", u""}});
  struct Case {
    const char* name;
    LPCWSTR select;
    LONG selectFirst;
    LONG result;
    int selected;
    std::u16string edit;
  };
  const Case cases[] = {
      {"prefix", u"W_MA", 0, 1, 1, u"W_MA"},
      {"unknown name, first", u"zz", 1, 0, 0, u"w_about"},
      {"unknown name, nothing", u"zz", 0, 0, LB_ERR, u"left"},
      {"no name, first", nullptr, 1, 0, 0, u"w_about"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
    // A known text in the edit shows whether the fill wrote to it. It must survive only when
    // nothing is selected.
    SetDlgItemTextW(m_dialog, kEntryNameEdit, u"left");
    EXPECT_EQ(c.result, Fill(library, 16, u"\\.win", c.select, c.selectFirst));
    EXPECT_EQ(c.selected, SendMessageW(m_list, LB_GETCURSEL, 0, 0));
    EXPECT_EQ(c.edit, Text(kEntryNameEdit));
  }
}

TEST_F(EntryListTest, ALibraryThatDoesNotOpenListsNothing) {
  SetDlgItemTextW(m_dialog, kEntryNameEdit, u"left");
  EXPECT_EQ(0, Fill(Path(u"missing.qxl"), 16, u"\\.win", u"w_main", 1));
  EXPECT_TRUE(Lines().empty());
  // The edit is emptied here, although an unknown name in a library that opens leaves it alone.
  // Neither the name nor selectFirst is of use without rows.
  EXPECT_EQ(u"", Text(kEntryNameEdit));
}

// Double click stands for the default button. It sends kAlternateDefault if a button with that id
// exists, is enabled and is visible; otherwise it sends IDOK.
TEST_F(EntryListTest, DoubleClickRunsTheAlternateButtonOnlyWhenItIsUsable) {
  std::u16string library = MakeLibrary(u"dbl.qxl", {{u"w_main.win", u""}});
  Fill(library, 16, u"\\.win", nullptr, 1);
  struct Case {
    const char* name;
    bool alternate;
    bool enabled;
    bool visible;
    int command;
  };
  const Case cases[] = {
      {"no alternate button", false, true, true, IDOK},
      {"usable alternate button", true, true, true, kAlternateDefault},
      {"disabled alternate button", true, false, true, IDOK},
      {"hidden alternate button", true, true, false, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND alternate = c.alternate ? Child(u"button", kAlternateDefault, 0) : nullptr;
    if (alternate) {
      EnableWindow(alternate, c.enabled);
      ShowWindow(alternate, c.visible ? SW_SHOW : SW_HIDE);
    }
    // Filling the list and creating buttons may have left commands behind. Exactly one may follow
    // from the double click.
    m_state.commands.clear();
    ASSERT_TRUE(automation::DoubleClickRow(m_list, 0));
    EXPECT_EQ(std::vector<int>{c.command}, m_state.commands);
    // The button has to go before the next case, or its id would still be found there.
    if (alternate) DestroyWindow(alternate);
  }
}

// The rows come from the .gto entries, but the comment is taken from the .srd entry of the same
// name. d_emp therefore shows "Employees by department" and not "compiled part".
TEST_F(EntryListTest, SelectingAGridletShowsTheCommentOfItsSource) {
  std::u16string library = MakeLibrary(u"grid.qxl", {{u"d_emp.gto", u"compiled part"},
                                                     {u"d_emp.srd", u"Employees by department"},
                                                     {u"d_dept.gto", u""},
                                                     {u"d_dept.srd", u""}});
  SendMessageW(m_libraries, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(library.c_str()));
  // No import records are given in this test, so the library of the entry is taken from the
  // library list and one must be selected there.
  SendMessageW(m_libraries, LB_SETSEL, TRUE, 0);
  Fill(library, 7, u"\\.gto");
  m_state.suffix = u"gto";
  m_state.useLibraryList = 1;

  ASSERT_TRUE(automation::SelectRowByText(m_list, u"d_emp"));
  EXPECT_EQ(u"d_emp", Text(kEntryNameEdit));
  EXPECT_EQ(u"Employees by department", Text(kCommentEdit));

  // An entry without a comment empties the comment edit.
  ASSERT_TRUE(automation::SelectRowByText(m_list, u"d_dept"));
  EXPECT_EQ(u"d_dept", Text(kEntryNameEdit));
  EXPECT_EQ(u"", Text(kCommentEdit));
}

// The two sources of a library are set against each other: the library list has a.qxl selected,
// while the entries were filled from b.qxl. The record wins as long as there is one, and without
// records the selected library is used.
TEST_F(EntryListTest, TheLibraryOfASelectionComesFromItsImportRecordFirst) {
  std::u16string first = MakeLibrary(u"a.qxl", {{u"w_main.win", u""}, {u"w_main.srw", u"from a"}});
  std::u16string second = MakeLibrary(u"b.qxl", {{u"w_main.win", u""}, {u"w_main.srw", u"from b"}});
  SendMessageW(m_libraries, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first.c_str()));
  SendMessageW(m_libraries, LB_SETSEL, TRUE, 0);
  ImportListHolder holder{m_context.pool, ShrListCreate(m_context.pool, 0)};
  Fill(second, 16, u"\\.win", nullptr, 0, 0, &holder);
  m_state.suffix = u"win";
  m_state.useLibraryList = 1;
  m_state.entries = holder.list;
  ASSERT_TRUE(automation::SelectRowByText(m_list, u"w_main"));
  EXPECT_EQ(u"from b", Text(kCommentEdit));

  // Dropped before the list is destroyed below, since the state only borrows it.
  m_state.entries = nullptr;
  // Takes the selection away, so that choosing w_main again is a new selection and the comment is
  // looked up afresh.
  SendMessageW(m_list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ASSERT_TRUE(automation::SelectRowByText(m_list, u"w_main"));
  EXPECT_EQ(u"from a", Text(kCommentEdit));
  ShrListDestroy(holder.list);
}

TEST_F(EntryListTest, AnEmptySavedSelectionSelectsTheApplicationLibrary) {
  // Only the texts in the list matter here. No library is created or opened.
  for (const char16_t* library : {u"T:\\app.qxl", u"T:\\common.qxl", u"T:\\extra.qxl"})
    SendMessageW(m_libraries, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(library));
  ASSERT_EQ(1, DevSetObjectLibrary(&m_context, u"T:\\common.qxl"));
  // Stores an empty selection. The restore must then fall back to the library set above and also
  // save it, as the last check shows.
  DevGetObjectKind(&m_context, u"");

  PL_UtilRestoreLibrarySelection(&m_record, m_dialog);
  EXPECT_EQ(std::vector<std::u16string>{u"T:\\common.qxl"}, SelectedLibraries());
  EXPECT_EQ(u"T:\\common.qxl", SavedSelection());
}

TEST_F(EntryListTest, TheSavedSelectionIsRestoredWithoutRegardToCase) {
  for (const char16_t* library : {u"T:\\app.qxl", u"T:\\common.qxl", u"T:\\extra.qxl"})
    SendMessageW(m_libraries, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(library));
  ASSERT_EQ(1, DevSetObjectLibrary(&m_context, u"T:\\app.qxl"));
  // The saved paths differ in case from the rows and come in another order. Both are found, and
  // the result follows the order of the rows.
  DevGetObjectKind(&m_context, u"t:\\EXTRA.qxl;T:\\app.QXL;");
  PL_UtilRestoreLibrarySelection(&m_record, m_dialog);
  EXPECT_EQ((std::vector<std::u16string>{u"T:\\app.qxl", u"T:\\extra.qxl"}), SelectedLibraries());

  // A selection of libraries no longer listed falls back to the application's library, and keeps it.
  SendMessageW(m_libraries, LB_SETSEL, FALSE, -1);
  DevGetObjectKind(&m_context, u"T:\\gone.qxl;");
  PL_UtilRestoreLibrarySelection(&m_record, m_dialog);
  EXPECT_EQ(std::vector<std::u16string>{u"T:\\app.qxl"}, SelectedLibraries());
  // The path saved by the fallback has no ";" after it, unlike one written by
  // PL_UtilSaveLibrarySelection.
  EXPECT_EQ(u"T:\\app.qxl", SavedSelection());

  // Saving joins the selected items, each followed by ";".
  SendMessageW(m_libraries, LB_SETSEL, TRUE, 1);
  // Row 0 is still selected from the fallback and row 1 has just been added, so two paths are
  // saved. The third row is not selected and stays out.
  PL_UtilSaveLibrarySelection(&m_record, m_dialog);
  EXPECT_EQ(u"T:\\app.qxl;T:\\common.qxl;", SavedSelection());
}

}  // namespace
