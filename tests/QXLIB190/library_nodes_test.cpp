// Entry lines by the painter's list flags, name filters, and library nodes expanded by include flags and
// refreshed with their selection and caret.
#include <automation.h>
#include <win/text.h>

#include <regex>
#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/entrylists/library_nodes.h"
#include "entrydialogs/records/entry_records.h"

namespace {

// Drives the list code against two real list boxes: scratchList takes plain text lines, nodeList
// takes rows whose item data are entry records. AddRoot puts a library node in as the first row,
// Include and nameFilter choose what it shows, and PL_LibExpandNode fills in the rows below it.
// Rows and RowOf read the list back through those records, so the records must live as long as
// their rows. The remaining tests check the filter translation, bitmap drawing and source suffixes
// on their own.
class LibraryNodesTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    m_window = CreateWindowExW(0, u"static", u"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr, nullptr, nullptr,
                               nullptr);
    m_painter.context = &m_context;
    m_painter.pool = m_context.pool;
    // LBS_HASSTRINGS makes the box keep the text itself, so lines can be read back after the call
    // that added them.
    m_painter.scratchList = CreateWindowExW(0, u"listbox", u"", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100,
                                            m_window, nullptr, nullptr, nullptr);
    // Owner-drawn, as the dialogs have it: rows are their records.
    m_painter.nodeList =
        CreateWindowExW(0, u"listbox", u"", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_OWNERDRAWFIXED, 0, 0, 300,
                        300, m_window, nullptr, nullptr, nullptr);
    // The formats are literals behind a cast, so they must be neither written to nor freed through
    // the record.
    m_painter.dateFormat = const_cast<LPWSTR>(u"yyyy-mm-dd");
    m_painter.timeFormat = const_cast<LPWSTR>(u"hh:mm");
  }
  void TearDown() override {
    // The tree goes first, while the list that shows it still exists; destroying the window then
    // takes both child lists with it.
    if (m_root) PL_UtilFreeEntryTree(m_painter.nodeList, &m_context, m_root, 0);
    DestroyWindow(m_window);
    EntryFixture::TearDown();
  }

  // A library node for the path as the list's only row.
  LibEntryRecord* AddRoot(const std::u16string& library) {
    // 5 is the kind code of a library node that is not expanded; a successful expansion changes it
    // to kNodeExpanded.
    m_root = PL_UtilEntryAdd(&m_context, nullptr, 5, library.c_str(), library.c_str(), u"", u"", u"", 0, u"");
    SendMessageW(m_painter.nodeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_root));
    m_painter.rootNode = m_root;
    return m_root;
  }

  // Sets every flag anew, on or off, by the letter's place in the order string: "ws" turns on
  // flags 9 and 7 and clears the rest.
  void Include(std::u16string_view letters) {
    const std::u16string_view order = u"adfmpjqsuwx";
    for (size_t i = 0; i < order.size(); ++i) m_painter.includeFlags[i] = letters.find(order[i]) != std::u16string_view::npos;
  }

  // The names of the rows' records.
  std::vector<std::u16string> Rows() const {
    std::vector<std::u16string> rows;
    LRESULT count = SendMessageW(m_painter.nodeList, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
      // Without LBS_HASSTRINGS the value given to LB_ADDSTRING is kept as the item data, so it
      // comes back as the record pointer.
      auto* record = reinterpret_cast<LibEntryRecord*>(SendMessageW(m_painter.nodeList, LB_GETITEMDATA, row, 0));
      rows.push_back(record && record->name ? record->name : u"?");
    }
    return rows;
  }

  // Gives -1 for an absent name. Passed on to LB_SETSEL, -1 means all rows, so check that a name
  // is listed before using its row.
  LRESULT RowOf(std::u16string_view name) const {
    auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == name) return static_cast<LRESULT>(i);
    return -1;
  }

  HWND m_window = nullptr;
  PainterRecord m_painter{};
  // TearDown frees this tree, so a test that frees it earlier must set a new root at once, as
  // AddRoot does.
  LibEntryRecord* m_root = nullptr;
};

const std::vector<entrytest::EntrySpec> kEntries = {
    {u"w_main.win", u""},     {u"w_main.srw", u"main window"}, {u"w_main.bin", u""}, {u"f_x.fun", u""},
    {u"f_x.srf", u"a function"}, {u"s_st.str", u""},           {u"s_st.srs", u"st"}, {u"readme.txt", u"notes"},
};

TEST_F(LibraryNodesTest, EntryLinesFollowTheThreeListFlags) {
  struct Case {
    LONG prefix, sizes, dates;
    std::u16string start;
    bool dated;
  };
  // The flags build on one another: w_main.win gets a "w" in front for its kind, then " (42)" for
  // its size, then the date and time.
  const Case kCases[] = {
      {0, 0, 0, u"w_main.win", false},      {1, 0, 0, u"ww_main.win", false},
      {0, 1, 0, u"w_main.win (42)", false}, {1, 1, 0, u"ww_main.win (42)", false},
      {1, 1, 1, u"ww_main.win (42) ", true},
  };
  ShrEntryListRecord entry{1700000000, 42, u"w_main.win"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.start));
    m_painter.listKindPrefix = c.prefix;
    m_painter.listSizes = c.sizes;
    m_painter.listDates = c.dates;
    // The call adds to the list, so an earlier case's line would break the count of one.
    SendMessageW(m_painter.scratchList, LB_RESETCONTENT, 0, 0);
    PL_LibEntryList(&entry, &m_painter);
    auto lines = testkit::ListBoxLines(m_painter.scratchList);
    ASSERT_EQ(1u, lines.size());
    if (!c.dated) {
      EXPECT_EQ(c.start, lines[0]);
    } else {
      // Only the shape of date and time is matched, so the test does not depend on the time zone.
      EXPECT_TRUE(lines[0].starts_with(c.start));
      std::string rest = text::ToUtf8(lines[0].substr(c.start.size()));
      EXPECT_TRUE(std::regex_match(rest, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)"))) << rest;
    }
  }
}

TEST_F(LibraryNodesTest, NameFiltersTakeOnlyStarAndQuestionMarkAsWildcards) {
  struct Case {
    std::u16string filter;
    std::u16string name;
    bool matches;
  };
  // Characters with a meaning in patterns, such as the dot, brackets, plus and bar, must match
  // only themselves: "a.b*" does not take axb.win, and "[x]*" wants the brackets in the name. An
  // empty filter takes every name.
  const Case kCases[] = {
      {u"w*", u"w_main.win", true},        {u"w*", u"f_w.fun", false},
      {u"w_?.win", u"w_1.win", true},      {u"w_?.win", u"w_12.win", false},
      {u"a.b*", u"a.b.win", true},         {u"a.b*", u"axb.win", false},
      {u"[x]*", u"[x]y.win", true},        {u"[x]*", u"x.win", false},
      {u"a+b(c)|d^$\\*", u"a+b(c)|d^$\\.w", true}, {u"", u"anything.win", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.filter + u" " + c.name));
    std::u16string pattern = qxlib::NameFilterPattern(c.filter);
    // Room for the compiled form is three times the pattern plus two: a pattern of 10 characters
    // gets 32. The size is passed along as the limit.
    std::vector<WCHAR> compiled(pattern.size() * 3 + 2);
    ASSERT_EQ(0, ShrRegexCompile(compiled.data(), pattern.c_str(), static_cast<int>(compiled.size())));
    EXPECT_EQ(c.matches, ShrMatchPattern(c.name.c_str(), compiled.data()) != 0);
  }
  // Each plain character gets a backslash, letters included, while * becomes .* and ? becomes a
  // dot between the two anchors. In this matcher \w is the letter w and not a class of word
  // characters; otherwise "w*" would take f_w.fun above.
  EXPECT_EQ(u"^\\w.*.\\[$", qxlib::NameFilterPattern(u"w*?["));
}

TEST_F(LibraryNodesTest, ExpandingListsTheIncludedKindsWithTheirSourcesColumns) {
  std::u16string library = MakeLibrary(u"app.qxl", kEntries);
  struct Case {
    const char* name;
    std::u16string include;
    std::u16string filter;
    std::vector<std::u16string> rows;
  };
  // Kinds are chosen by letter, but readme.txt has no such kind and is listed whatever the letters
  // are, unless the name filter drops it. "?_?.*" takes f_x.fun and not s_st.str, which has two
  // characters after the underscore.
  const Case kCases[] = {
      {"windows and structures", u"ws", u"", {library, u"s_st.str", u"readme.txt", u"w_main.win"}},
      {"functions only", u"f", u"", {library, u"f_x.fun", u"readme.txt"}},
      {"filtered", u"wsf", u"w*", {library, u"w_main.win"}},
      {"filter with a dot", u"", u"readme.txt", {library, u"readme.txt"}},
      {"a dot is itself", u"wsf", u"w_main.wi.", {library}},
      {"a question mark is any one character", u"wsf", u"?_?.*", {library, u"f_x.fun"}},
      {"two question marks", u"wsf", u"?_??.*", {library, u"s_st.str"}},
      {"bracket taken as itself", u"wsf", u"[wf]*", {library}},
      {"nothing matches", u"wsf", u"z*", {library}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The rows point at the records, so they are removed before the tree is freed; with the rows
    // gone, no list is passed to the freeing call.
    SendMessageW(m_painter.nodeList, LB_RESETCONTENT, 0, 0);
    if (m_root) PL_UtilFreeEntryTree(nullptr, &m_context, m_root, 0);
    LibEntryRecord* root = AddRoot(library);
    Include(c.include);
    // Borrows the text of the case, so it is valid only as long as the table is; the filter is set
    // to null after the loop.
    m_painter.nameFilter = const_cast<LPWSTR>(c.filter.c_str());
    ASSERT_EQ(1, PL_LibExpandNode(&m_painter, root));
    EXPECT_EQ(kNodeExpanded, root->kindCode);
    EXPECT_EQ(c.rows, Rows());
  }
  // The window's columns come from its source.
  m_painter.nameFilter = nullptr;
  SendMessageW(m_painter.nodeList, LB_RESETCONTENT, 0, 0);
  PL_UtilFreeEntryTree(nullptr, &m_context, m_root, 0);
  LibEntryRecord* root = AddRoot(library);
  Include(u"w");
  ASSERT_EQ(1, PL_LibExpandNode(&m_painter, root));
  auto* window = reinterpret_cast<LibEntryRecord*>(SendMessageW(m_painter.nodeList, LB_GETITEMDATA, RowOf(u"w_main.win"), 0));
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(16, window->kindCode);
  EXPECT_EQ(u'w', window->markCharacter);
  // w_main.win has an empty comment of its own, so this text can only come from w_main.srw.
  EXPECT_EQ(u"main window", std::u16string(window->comment));
  EXPECT_EQ(1, window->depth);
  // The count is 1 although readme.txt, which needs no include letter, is listed beside the
  // window.
  EXPECT_EQ(1, root->markedChildren);
  EXPECT_GT(root->widestChild, 0);
}

TEST_F(LibraryNodesTest, ALibraryThatDoesNotOpenListsNothing) {
  LibEntryRecord* root = AddRoot(Path(u"missing.qxl"));
  // A failed expansion returns 0 and leaves the node as it was, still with kind 5 and without
  // children.
  EXPECT_EQ(0, PL_LibExpandNode(&m_painter, root));
  EXPECT_EQ(5, root->kindCode);
  EXPECT_EQ(nullptr, root->children);
}

TEST_F(LibraryNodesTest, RefreshKeepsSelectionAndCaretOnTheSameEntries) {
  std::u16string library = MakeLibrary(u"app.qxl", kEntries);
  LibEntryRecord* root = AddRoot(library);
  Include(u"wsa");
  ASSERT_EQ(1, PL_LibExpandNode(&m_painter, root));
  SendMessageW(m_painter.nodeList, LB_SETSEL, TRUE, RowOf(u"w_main.win"));
  SendMessageW(m_painter.nodeList, LB_SETSEL, TRUE, RowOf(u"s_st.str"));
  // The caret and one selection sit on row 3, the other selection on row 1. The entry added below
  // takes row 1 and moves these to rows 4 and 2, so a refresh that kept row numbers would end up
  // on readme.txt and a_app.apl.
  SendMessageW(m_painter.nodeList, LB_SETCARETINDEX, RowOf(u"w_main.win"), FALSE);

  HLIBRARY handle = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  // Opening for writing and closing again is enough to create an empty entry; "a" is among the
  // included letters, so a refresh will list it.
  ASSERT_EQ(0, ShrEntryOpen(handle, u"a_app.apl", SHR_ENTRY_WRITE, u""));
  ASSERT_EQ(0, ShrEntryClose(handle));
  ShrLibraryClose(handle);

  // A filter without this library changes nothing.
  ShrTable* other = ShrTableCreate(0, nullptr, 0, 0, m_context.pool, 0);
  ShrTableInsert(other, u"t:\\other.qxl");
  PL_LibRefresh(&m_painter, other, 1);
  // The new entry is already in the file, so unchanged rows prove that the library was skipped and
  // not just found unchanged.
  EXPECT_EQ((std::vector<std::u16string>{library, u"s_st.str", u"readme.txt", u"w_main.win"}), Rows());

  ShrTable* touched = ShrTableCreate(0, nullptr, 0, 0, m_context.pool, 0);
  // The paths in the table are in lower case, like the one in the other table, while the node
  // keeps the path as given.
  std::u16string lower = library;
  CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  ShrTableInsert(touched, lower.c_str());
  PL_LibRefresh(&m_painter, touched, 1);
  EXPECT_EQ((std::vector<std::u16string>{library, u"a_app.apl", u"s_st.str", u"readme.txt", u"w_main.win"}), Rows());
  EXPECT_EQ(RowOf(u"w_main.win"), SendMessageW(m_painter.nodeList, LB_GETCARETINDEX, 0, 0));
  std::vector<int> selected(8);
  LRESULT count = SendMessageW(m_painter.nodeList, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(selected.data()));
  // An error comes back as -1; raising it to 0 keeps the cast from turning it into a huge size.
  selected.resize(static_cast<size_t>(std::max<LRESULT>(count, 0)));
  // Selected rows are reported from the top down, so s_st.str comes before w_main.win.
  EXPECT_EQ((std::vector<int>{static_cast<int>(RowOf(u"s_st.str")), static_cast<int>(RowOf(u"w_main.win"))}), selected);
  // Five rows less the library's own.
  EXPECT_EQ(4u, ShrListCount(root->children));
  ShrTableDestroy(other);
  ShrTableDestroy(touched);
}

TEST_F(LibraryNodesTest, ListBitmapsAreDrawnOnlyWithABitmapAndADeviceContext) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Registers a 16 by 16 bitmap under this number so that LoadBitmapW can find it.
  platform::RegisterBitmap(instance, 61035, {16, 16});
  HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(61035));
  ASSERT_NE(nullptr, bitmap);
  HDC dc = CreateCompatibleDC(nullptr);
  // The first two arguments may be null; only a missing bitmap or device context makes the call
  // return false.
  EXPECT_TRUE(PL_LibDrawBitmap(nullptr, nullptr, bitmap, dc, 4, 2));
  EXPECT_FALSE(PL_LibDrawBitmap(nullptr, nullptr, nullptr, dc, 4, 2));
  EXPECT_FALSE(PL_LibDrawBitmap(nullptr, nullptr, bitmap, nullptr, 4, 2));
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(LibraryNodesTest, SourceSuffixesByEntryRecordKind) {
  // The kinds here are those of entry records, where 16 is a window and gets .srw. Kinds 10 and 5
  // have no source suffix and leave the name as it is.
  const std::pair<LONG, std::u16string> kCases[] = {{6, u"o.sra"},  {7, u"o.srd"},  {8, u"o.srf"},  {9, u"o.srm"},
                                                    {11, u"o.srp"}, {12, u"o.srj"}, {13, u"o.srq"}, {14, u"o.srs"},
                                                    {15, u"o.sru"}, {16, u"o.srw"}, {23, u"o.srx"}, {10, u"o"},
                                                    {5, u"o"}};
  for (const auto& [kind, expected] : kCases) {
    // The suffix is appended in place, so the buffer needs room beyond the name.
    WCHAR name[MAX_PATH] = u"o";
    PL_AppendSourceSuffix(name, kind);
    EXPECT_EQ(expected, std::u16string(name)) << kind;
  }
}

}  // namespace
