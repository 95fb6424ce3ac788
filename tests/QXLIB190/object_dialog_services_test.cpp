// The services the object dialogs share: the library that holds the chosen object, display settings by
// string id, the drawing resources of their lists, and the two small helpers of the painter and the import.
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/objectdialogs/object_dialogs.h"
#include "entrydialogs/painter/painter_record.h"

namespace {

// A window with the controls the chosen-library search reads: the name edit, the libraries (several
// selectable, in the order added) and the object types with their kind codes.
class ChooserWindow {
 public:
  ChooserWindow(const std::vector<std::u16string>& libraries, DWORD listStyle) {
    // The window is created without WS_VISIBLE and stays hidden; its controls answer messages all
    // the same.
    m_window = CreateWindowExW(0, u"Static", u"chooser", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control id, by which SetDlgItemTextW in
    // Choose finds the edit.
    CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 100, 20, m_window, reinterpret_cast<HMENU>(kEntryNameEdit),
                    nullptr, nullptr);
    m_list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | listStyle, 0, 30, 200, 100, m_window,
                             reinterpret_cast<HMENU>(kLibraryList), nullptr, nullptr);
    m_kinds = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 140, 200, 100, m_window,
                              reinterpret_cast<HMENU>(kKindList), nullptr, nullptr);
    for (const auto& library : libraries)
      SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(library.c_str()));
  }
  // Destroying the parent destroys the three child controls with it.
  ~ChooserWindow() { DestroyWindow(m_window); }

  HWND Window() const { return m_window; }
  // Puts the window into the state of one case: the name, a single kind row whose item data is the
  // kind code, and the selected library rows by index. The row's text plays no part in the test,
  // so it is the same for all kinds.
  void Choose(std::u16string_view name, LONG kind, const std::vector<int>& libraries) {
    SetDlgItemTextW(m_window, kEntryNameEdit, std::u16string(name).c_str());
    SendMessageW(m_kinds, CB_RESETCONTENT, 0, 0);
    SendMessageW(m_kinds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"kind"));
    SendMessageW(m_kinds, CB_SETITEMDATA, 0, kind);
    SendMessageW(m_kinds, CB_SETCURSEL, 0, 0);
    // The list's own style decides which message selects: LB_SETSEL works only on lists with
    // several selections, LB_SETCURSEL only on those with one.
    bool multiple = (GetWindowLongW(m_list, GWL_STYLE) & LBS_EXTENDEDSEL) != 0;
    // Index -1 addresses all rows, so the selection of the case before is cleared and an empty
    // index list really means nothing selected.
    if (multiple) SendMessageW(m_list, LB_SETSEL, FALSE, -1);
    for (int index : libraries)
      if (multiple)
        SendMessageW(m_list, LB_SETSEL, TRUE, index);
      else
        SendMessageW(m_list, LB_SETCURSEL, index, 0);
  }

 private:
  HWND m_window = nullptr;
  HWND m_list = nullptr;
  HWND m_kinds = nullptr;
};

class ObjectDialogServicesTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    // The contents are laid out for the cases below: w_main and d_list are in both the first and
    // the second library, f_calc only in the second and m_frame only in the third.
    m_first = MakeLibrary(u"first.qxl", {{u"w_main.win", u""}, {u"d_list.srd", u""}});
    m_second = MakeLibrary(u"second.qxl", {{u"w_main.win", u""}, {u"f_calc.fun", u""}, {u"d_list.srd", u""}});
    m_third = MakeLibrary(u"third.qxl", {{u"m_frame.men", u""}});
    // This is the session's order, first, second, third, which decides in the cases run with
    // kContextWorkspace.
    const LPCWSTR paths[] = {m_first.c_str(), m_second.c_str(), m_third.c_str()};
    LONG error = 0;
    m_context.vm = VmOpenSession(nullptr, 0, paths, 3, m_context.pool, 0, nullptr, &error);
    ASSERT_NE(nullptr, m_context.vm);
    // The dialog record works on the test's own context and pool; Chosen frees the returned name
    // from that same pool.
    m_dialog.record.context = &m_context;
    m_dialog.record.heap = m_context.pool;
  }
  void TearDown() override {
    if (m_context.vm) ShrHeapFree(m_context.pool, m_context.vm);
    EntryFixture::TearDown();
  }

  std::u16string Chosen(HWND window) {
    LPWSTR library = PL_DlgGetChosenLibrary(&m_dialog, window);
    std::u16string text = library ? library : u"<none>";
    ShrHeapFree(m_context.pool, library);
    return text;
  }

  std::u16string m_first, m_second, m_third;
  OpenObjectDialogContext m_dialog{};
};

TEST_F(ObjectDialogServicesTest, ChosenLibraryIsTheFirstSelectedOneThatHoldsTheObject) {
  // The list shows the libraries in reverse of the session's order, so the two orders can be told apart.
  ChooserWindow chooser({m_third, m_second, m_first}, LBS_EXTENDEDSEL);
  struct Case {
    const char* name;
    DWORD flags;
    std::u16string object;
    LONG kind;
    std::vector<int> selected;
    std::u16string expected;
  };
  // Rows here are 0 for the third library, 1 for the second and 2 for the first. With rows 1 and 2
  // selected, w_main gives the first library, because the session's order decides, while d_list
  // under flag 0x2 gives the second, whose row comes first in the list.
  const std::u16string none = u"<none>";
  const Case kCases[] = {
      {"one selected library is taken without looking into it", kContextWorkspace, u"nothing", 16, {0}, m_third},
      {"nothing selected", kContextWorkspace, u"w_main", 16, {}, none},
      {"both hold it: the target's order decides", kContextWorkspace, u"w_main", 16, {1, 2}, m_first},
      {"only one of the selected holds it", kContextWorkspace, u"f_calc", 2, {0, 1, 2}, m_second},
      {"none of the selected holds it", kContextWorkspace, u"m_frame", 7, {1, 2}, none},
      {"a kind without a suffix finds nothing", kContextWorkspace, u"w_main", 38, {1, 2}, none},
      {"report tool: the list's order decides", 0x2, u"d_list", 25, {1, 2}, m_second},
      {"report tool: source entries only", 0x4, u"w_main", 23, {1, 2}, none},
      {"report tool: a kind outside its four", 0x4, u"m_frame", 7, {0, 1}, none},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The context and the window serve all cases, so the flags, like the window's state in Choose,
    // are set anew for each.
    m_context.ContextFlags = c.flags;
    chooser.Choose(c.object, c.kind, c.selected);
    EXPECT_EQ(c.expected, Chosen(chooser.Window()));
  }
}

TEST_F(ObjectDialogServicesTest, ChosenLibraryOfASingleSelectionList) {
  ChooserWindow chooser({m_first, m_second}, LBS_NOTIFY);
  // Only the second library holds f_calc, yet row 0 is the answer: a single selected library is
  // taken without a look inside. A null dialog context gives null.
  chooser.Choose(u"f_calc", 2, {0});
  EXPECT_EQ(m_first, Chosen(chooser.Window()));
  EXPECT_EQ(nullptr, PL_DlgGetChosenLibrary(nullptr, chooser.Window()));
}

TEST_F(ObjectDialogServicesTest, ProfileFlagReadsTheKeyOfItsStringInItsSection) {
  ASSERT_TRUE(SysWriteProfileString(&m_context, u"qx", u"InformationMessages", u"0"));
  ASSERT_TRUE(SysWriteProfileString(&m_context, u"Library", u"ObsoleteMessages", u"0"));
  // A decoy: 5 stands under [qx], so the later check of id 30079 gets its 4 only by reading the
  // key in [Library].
  ASSERT_TRUE(SysWriteProfileString(&m_context, u"qx", u"Library", u"5"));
  // A stored 0 must come back as 0, apart from the 1 that an unset key gives in the checks below.
  EXPECT_EQ(0, PL_GetProfileFlag(&m_context, 10127));
  EXPECT_EQ(1, PL_GetProfileFlag(&m_context, 10128));  // [qx], not [Library]
  ASSERT_TRUE(SysWriteProfileString(&m_context, u"qx", u"ObsoleteMessages", u"3"));
  EXPECT_EQ(3, PL_GetProfileFlag(&m_context, 10128));
  // Any other id keys [Library] by its own text.
  ASSERT_TRUE(SysWriteProfileString(&m_context, u"Library", u"Library", u"4"));
  EXPECT_EQ(4, PL_GetProfileFlag(&m_context, 30079));
  EXPECT_EQ(1, PL_GetProfileFlag(&m_context, 30097));  // "qx" under [Library]: not set
  ASSERT_TRUE(SysWriteProfileString(&m_context, u"Library", u"qx", u"0"));
  EXPECT_EQ(0, PL_GetProfileFlag(&m_context, 30097));
  EXPECT_EQ(1, PL_GetProfileFlag(&m_context, 1));  // no such string
}

TEST_F(ObjectDialogServicesTest, DrawingResourcesAreMadeAndFreed) {
  // The list only lends its window for the set-up; the text measures are checked for being
  // positive because they depend on the font in use.
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  PL_DlgSetUpDrawing(&m_dialog, list);
  const ObjectDialogDrawing& drawing = m_dialog.drawing;
  EXPECT_NE(nullptr, drawing.windowBrush);
  EXPECT_NE(nullptr, drawing.selectionBrush);
  EXPECT_NE(nullptr, drawing.selectedBitmap);
  EXPECT_NE(nullptr, drawing.otherBitmap);
  EXPECT_NE(nullptr, drawing.libraryBitmap);
  EXPECT_EQ(16, drawing.bitmapWidth);
  EXPECT_EQ(16, drawing.bitmapHeight);
  EXPECT_GT(drawing.textHeight, 0);
  EXPECT_GT(drawing.averageCharWidth, 0);
  EXPECT_NE(nullptr, drawing.rowBuffer);
  EXPECT_EQ(108u, drawing.scratchSize);

  // Fills the members that the set-up is not asked for, so that the release has a library list, a
  // second library's name and an import list to deal with. The test frees none of them itself; it
  // expects the members to be null and the count 0 afterwards.
  LONG count = 0;
  m_dialog.record.libraryList = VmGetLibraryList(m_context.vm, &count);
  m_dialog.record.libraryCount = count;
  m_dialog.otherLibrary = ShrHeapStrDup(m_context.pool, u"T:\\other.qxl", 0);
  m_dialog.extra = static_cast<ImportListHolder*>(ShrHeapAlloc(m_context.pool, sizeof(ImportListHolder), 0));
  m_dialog.extra->pool = m_context.pool;
  m_dialog.extra->list = ShrListCreate(m_context.pool, 0);
  PL_DlgFreeDrawing(&m_dialog);
  EXPECT_EQ(nullptr, m_dialog.drawing.windowBrush);
  EXPECT_EQ(nullptr, m_dialog.drawing.rowBuffer);
  EXPECT_EQ(nullptr, m_dialog.record.libraryList);
  EXPECT_EQ(0, m_dialog.record.libraryCount);
  EXPECT_EQ(nullptr, m_dialog.otherLibrary);
  EXPECT_EQ(nullptr, m_dialog.extra);
  PL_DlgFreeDrawing(&m_dialog);  // twice is harmless
  PL_DlgFreeDrawing(nullptr);
  DestroyWindow(list);
}

TEST_F(ObjectDialogServicesTest, FirstListedLibrarySkipsFlaggedRecordsAndRewinds) {
  PainterRecord painter{};
  painter.context = &m_context;
  painter.pool = m_context.pool;
  // Without a list, and then with an empty one, the answer is null.
  EXPECT_EQ(nullptr, qxlib::FirstListedLibrary(&painter));
  painter.entryList = ShrListCreate(m_context.pool, 0);
  EXPECT_EQ(nullptr, qxlib::FirstListedLibrary(&painter));
  // The list holds the addresses of these local records, as the comparisons with &first and
  // &flagged show, so they must outlive it.
  LibEntryRecord flagged{}, first{}, second{};
  flagged.siblingFlag = 1;
  ShrListAppend(painter.entryList, &flagged);
  ShrListAppend(painter.entryList, &first);
  ShrListAppend(painter.entryList, &second);
  // Two steps take the list's position past flagged and first. A search that went on from there
  // would find second, so getting first shows that it begins at the head.
  ShrListNext(painter.entryList);
  ShrListNext(painter.entryList);
  EXPECT_EQ(&first, qxlib::FirstListedLibrary(&painter));
  EXPECT_EQ(&flagged, ShrListNext(painter.entryList));  // the walk starts over
  ShrListDestroy(painter.entryList);
}

// The length is 2 when two line-end characters follow the marker, in whatever order or even the
// same one twice, and otherwise 1. "\nxx" gives 1 because x ends no line; an empty rest gives 1 as
// well, so callers cannot take the result as proof that a character is there.
TEST_F(ObjectDialogServicesTest, MarkerLineEndLength) {
  const std::u16string marker = SHR_BINARY_MARKER;
  struct Case {
    std::u16string after;
    int expected;
  };
  const Case kCases[] = {{u"\r\n0a", 2}, {u"\n\n", 2}, {u"\n\r", 2}, {u"\nxx", 1}, {u"\r", 1}, {u"", 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.after));
    EXPECT_EQ(c.expected, qxlib::MarkerLineEndLength(marker + c.after));
  }
}

}  // namespace
