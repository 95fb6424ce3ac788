// entry_records_test.cpp - entry records take and give back exactly their blocks, also when the pool runs
// dry half-way; freeing a tree clears its rows from an owner-drawn list; the listing line of each entry.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "entrydialogs/records/entry_records.h"
#include "testkit/testkit.h"

namespace {

// Counts the blocks records hold and fails the allocation of a chosen number.
class CountingPool {
 public:
  CountingPool() {
    // The allocator functions are static and reach their counters through s_current, so only one
    // CountingPool may exist at a time. Records taken under it must be freed before it goes, as
    // the destructor switches the record memory back.
    s_current = this;
    qxlib::SetEntryRecordMemory(&kMemory);
  }
  ~CountingPool() {
    qxlib::SetEntryRecordMemory(nullptr);
    s_current = nullptr;
  }
  CountingPool(const CountingPool&) = delete;
  CountingPool& operator=(const CountingPool&) = delete;

  // Counts from the present moment: with 3 allocations made, FailAllocation(1) makes the fourth
  // fail. The default of 0 never matches, because the counter is raised before it is compared.
  void FailAllocation(int number) { m_failAt = m_allocations + number; }
  size_t Live() const { return m_live.size(); }
  int Allocations() const { return m_allocations; }
  int StrayReleases() const { return m_strayReleases; }
  // A block counted like the records' own.
  void* Take(ShrPool* pool, SIZE_T size) { return Allocate(pool, size); }

 private:
  static void* Allocate(ShrPool* pool, SIZE_T size) {
    CountingPool& self = *s_current;
    // Just the one chosen allocation fails and later ones succeed again, so code that carries on
    // after a failure is caught by the blocks still live.
    if (++self.m_allocations == self.m_failAt) return nullptr;
    void* block = ShrHeapAlloc(pool, size, 0);
    if (block) self.m_live.insert(block);
    return block;
  }
  static void Release(ShrPool* pool, void* block) {
    CountingPool& self = *s_current;
    if (!block) return;
    // A block that was not counted is noted as stray but still given back to the heap, so a test
    // may hang a foreign block on a record without losing it.
    if (self.m_live.erase(block) == 0) ++self.m_strayReleases;
    ShrHeapFree(pool, block);
  }

  static inline CountingPool* s_current = nullptr;
  static constexpr qxlib::EntryRecordMemory kMemory = {Allocate, Release};
  std::set<void*> m_live;
  int m_allocations = 0;
  int m_failAt = 0;
  int m_strayReleases = 0;
};

class EntryRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_context.pool = ShrHeapCreate(0);
    ASSERT_NE(nullptr, m_context.pool);
  }
  void TearDown() override { ShrHeapDestroy(m_context.pool); }

  // Uses the name for both name and key and gives no columns or comment. Such a record holds four
  // blocks: itself, its name, its key and its empty entry text.
  LibEntryRecord* Add(LibEntryRecord* link, LPCWSTR name, LONG depth = 0) {
    return PL_UtilEntryAdd(&m_context, link, 16, name, name, nullptr, nullptr, nullptr, depth, nullptr);
  }
  LibEntryRecord* AddChild(LibEntryRecord* parent, LPCWSTR name) {
    LibEntryRecord* child = Add(parent, name, parent->depth + 1);
    // The list of children is created with the first child. It comes straight from the heap and is
    // not among the counted blocks, so the totals in the tests cover records and their texts
    // alone.
    if (!parent->children) parent->children = ShrListCreate(m_context.pool, 0);
    ShrListAppend(parent->children, child);
    return child;
  }

  IdeContext m_context = {};
};

TEST_F(EntryRecordsTest, TextsAreStoredAsTheListsShowThem) {
  LibEntryRecord parent{};
  LibEntryRecord* record = PL_UtilEntryAdd(&m_context, &parent, 16, u"W_Main.win", u"W_Main.win", u"abc", u"abc",
                                           u"the main window", 2, u"xyz");
  ASSERT_NE(nullptr, record);
  // The stored texts differ from those passed in: the first and third columns gain two blanks and
  // the second gains one. The key is put in lower case while the name keeps its spelling, and the
  // entry text starts empty rather than null.
  EXPECT_EQ(std::u16string(u"abc  "), record->column1);
  EXPECT_EQ(std::u16string(u"abc "), record->column2);
  EXPECT_EQ(std::u16string(u"xyz  "), record->column3);
  EXPECT_EQ(std::u16string(u"W_Main.win"), record->name);
  EXPECT_EQ(std::u16string(u"w_main.win"), record->key);
  EXPECT_EQ(std::u16string(u"the main window"), record->comment);
  EXPECT_EQ(std::u16string(u""), record->entryText);
  EXPECT_EQ(&parent, record->link);
  EXPECT_EQ(16, record->kindCode);
  EXPECT_EQ(2, record->depth);
  EXPECT_EQ(0, record->siblingFlag);
  EXPECT_EQ(nullptr, record->children);
  PL_UtilFreeEntryTree(nullptr, &m_context, record, 0);
}

TEST_F(EntryRecordsTest, RecordsFreeExactlyWhatTheyTook) {
  CountingPool pool;
  LibEntryRecord* bare = PL_UtilEntryAdd(&m_context, nullptr, 8, u"f_sum.fun", nullptr, nullptr, nullptr, nullptr,
                                         0, nullptr);
  ASSERT_NE(nullptr, bare);
  EXPECT_EQ(3u, pool.Live()) << "the record, its name and its empty entry text";
  EXPECT_EQ(nullptr, bare->column1);
  EXPECT_EQ(nullptr, bare->comment);
  EXPECT_EQ(nullptr, bare->key);
  PL_UtilFreeEntryTree(nullptr, &m_context, bare, 0);
  EXPECT_EQ(0u, pool.Live());

  LibEntryRecord* full = PL_UtilEntryAdd(&m_context, nullptr, 16, u"w.win", u"w.win", u"1", u"2", u"c", 0, u"3");
  ASSERT_NE(nullptr, full);
  // The eight are the record, its name, key and entry text, the three columns and the comment.
  EXPECT_EQ(8u, pool.Live());
  // An extra text and children that other code hangs on the record go with it.
  full->extraText = static_cast<LPWSTR>(ShrHeapAlloc(m_context.pool, 8, 0));
  AddChild(full, u"a.win");
  // Three descendants on two levels add 3 times 4 blocks, so 20 counted blocks must go in a single
  // call, together with the extra text.
  AddChild(AddChild(full, u"b.win"), u"c.win");
  PL_UtilFreeEntryTree(nullptr, &m_context, full, 0);
  EXPECT_EQ(0u, pool.Live());
  EXPECT_EQ(1, pool.StrayReleases()) << "only the extra text came from elsewhere";
}

TEST_F(EntryRecordsTest, AFailedAllocationGivesBackWhatWasTaken) {
  int needed = 0;
  {
    // A first run without failures finds out how many allocations a full record needs. The inner
    // scope ends this pool before the loop sets up its own.
    CountingPool pool;
    LibEntryRecord* record =
        PL_UtilEntryAdd(&m_context, nullptr, 16, u"w.win", u"w.win", u"1", u"2", u"c", 0, u"3");
    needed = pool.Allocations();
    PL_UtilFreeEntryTree(nullptr, &m_context, record, 0);
  }
  ASSERT_EQ(8, needed);
  // Fails each allocation in turn. With the fifth failing, for example, four blocks have been
  // taken and all four must be back by the time null is returned.
  for (int failing = 1; failing <= needed; ++failing) {
    SCOPED_TRACE(testing::Message() << "allocation " << failing << " fails");
    CountingPool pool;
    pool.FailAllocation(failing);
    EXPECT_EQ(nullptr, PL_UtilEntryAdd(&m_context, nullptr, 16, u"w.win", u"w.win", u"1", u"2", u"c", 0, u"3"));
    EXPECT_EQ(0u, pool.Live());
    EXPECT_EQ(0, pool.StrayReleases());
  }
}

TEST_F(EntryRecordsTest, FreeingATreeRemovesTheRowsOfAllDescendants) {
  // An owner-drawn list box without LBS_HASSTRINGS keeps the pointer given to LB_ADDSTRING as the
  // item's data. That is how a row can be matched to its record here, and why a row must not
  // outlive its record.
  HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, 0, 0, 200, 200,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, list);
  LibEntryRecord* library = Add(nullptr, u"app.qxl");
  LibEntryRecord* other = Add(nullptr, u"other.qxl");
  LibEntryRecord* window = AddChild(library, u"w_main.win");
  LibEntryRecord* nested = AddChild(window, u"w_child.win");
  LibEntryRecord* menu = AddChild(library, u"m_main.men");
  // The row of the other library lies between the descendants of the first, so removing one
  // unbroken range of rows would not do. Of the rows library, window, nested, other and menu, the
  // first and the fourth must remain.
  for (LibEntryRecord* record : {library, window, nested, other, menu})
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record));
  ASSERT_EQ(5, SendMessageW(list, LB_GETCOUNT, 0, 0));

  // Frees what hangs below the record but not the record itself, which keeps its row and is freed
  // later on. The last argument of 1 asks for the rows to be removed too.
  PL_UtilFreeEntryChildren(list, &m_context, library, 1);
  EXPECT_EQ(nullptr, library->children);
  ASSERT_EQ(2, SendMessageW(list, LB_GETCOUNT, 0, 0)) << "the children and their child are gone";
  EXPECT_EQ(reinterpret_cast<LRESULT>(library), SendMessageW(list, LB_GETITEMDATA, 0, 0));
  EXPECT_EQ(reinterpret_cast<LRESULT>(other), SendMessageW(list, LB_GETITEMDATA, 1, 0));

  LibEntryRecord* kept = AddChild(other, u"f_sum.fun");
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kept));
  PL_UtilFreeEntryTree(list, &m_context, other, 0);
  EXPECT_EQ(3, SendMessageW(list, LB_GETCOUNT, 0, 0)) << "without the flag no row is touched";
  // With the flag at 0 the rows of the freed records are still in the list, so the test removes
  // them itself. It goes from the bottom up because deleting row 1 first would shift the other
  // one.
  SendMessageW(list, LB_DELETESTRING, 2, 0);
  SendMessageW(list, LB_DELETESTRING, 1, 0);
  PL_UtilFreeEntryTree(list, &m_context, library, 1);
  PL_UtilFreeEntryTree(list, &m_context, nullptr, 1);
  DestroyWindow(list);
}

// The painter's lists of import items, five-word records and single blocks: every owned block goes back,
// null words are passed over, and a null list is fine.
TEST_F(EntryRecordsTest, HandedOverListsFreeEveryBlockTheyOwn) {
  CountingPool pool;
  ShrPool* heap = m_context.pool;
  // Builds an item of the given number of pointer words and gives a block of its own to each word
  // listed in owned. The remaining words are null and must be skipped when the item is freed.
  auto item = [&](size_t words, std::vector<size_t> owned) {
    auto* block = static_cast<void**>(pool.Take(heap, words * sizeof(void*)));
    for (size_t i = 0; i < words; ++i) block[i] = nullptr;
    for (size_t word : owned) block[word] = pool.Take(heap, 8);
    return block;
  };

  ShrList* imports = ShrListCreate(heap, 0);
  ShrListAppend(imports, item(2, {0, 1}));
  ShrListAppend(imports, item(2, {1}));
  ShrList* records = ShrListCreate(heap, 0);
  ShrListAppend(records, item(5, {0, 1, 2, 3, 4}));
  ShrListAppend(records, item(5, {0, 4}));
  ShrList* blocks = ShrListCreate(heap, 0);
  ShrListAppend(blocks, pool.Take(heap, 16));
  ShrListAppend(blocks, pool.Take(heap, 16));
  // The two import items hold 3 and 2 blocks, the two records 6 and 3, and the single blocks add
  // 2, which makes 16.
  ASSERT_EQ(16u, pool.Live());

  ShrListNext(records);  // a walk left half-way does not hide the items before it
  PL_UtilDeleteImpList(&m_context, imports);
  PL_UtilFreeRecordList(heap, records);
  PL_UtilFreeBlockList(heap, blocks);
  EXPECT_EQ(0u, pool.Live());
  EXPECT_EQ(0, pool.StrayReleases());

  PL_UtilDeleteImpList(&m_context, nullptr);
  PL_UtilFreeRecordList(heap, nullptr);
  PL_UtilFreeBlockList(heap, nullptr);
}

// An item whose node lies in its own block (PL_UtilAppendWithNode) takes the node with it: both kinds of item list
// free every such item and its owned words, and read no node after its item went.
TEST_F(EntryRecordsTest, NodesInTheirItemsBlocksGoWithTheirItems) {
  struct Case {
    const char* name;
    size_t words;
    // The two freeing functions take different first arguments, so small lambdas bring them to one
    // signature. They capture nothing and can therefore be stored as plain function pointers.
    void (*free)(IdeContext* context, ShrList* list);
  };
  const Case cases[] = {
      {"records", 5, [](IdeContext* context, ShrList* list) { PL_UtilFreeRecordList(context->pool, list); }},
      {"imports", 2, [](IdeContext* context, ShrList* list) { PL_UtilDeleteImpList(context, list); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingPool pool;
    ShrPool* heap = m_context.pool;
    ShrList* list = ShrListCreate(heap, 0);
    std::vector<void**> items;
    for (int i = 0; i < 3; ++i) {
      // One block holds the item's words and, directly behind them, its list node. The node's
      // address is thus block + words, and freeing the item frees the node too.
      auto* block = static_cast<void**>(pool.Take(heap, c.words * sizeof(void*) + sizeof(ShrListNode)));
      ASSERT_NE(nullptr, block);
      for (size_t word = 0; word < c.words; ++word) block[word] = nullptr;
      // Only the last word owns a block. With the item itself that makes two counted blocks for
      // each of the three items, the 6 checked below.
      block[c.words - 1] = pool.Take(heap, 8);
      PL_UtilAppendWithNode(list, block, reinterpret_cast<ShrListNode*>(block + c.words));
      items.push_back(block);
    }
    ASSERT_EQ(3u, ShrListCount(list));
    for (void** item : items) EXPECT_EQ(item, ShrListNext(list)) << "listed in the order appended";
    ASSERT_EQ(6u, pool.Live());
    c.free(&m_context, list);
    EXPECT_EQ(0u, pool.Live());
    EXPECT_EQ(0, pool.StrayReleases());
  }
}

TEST_F(EntryRecordsTest, DeletingARecordNeverFollowsItsLink) {
  CountingPool pool;
  LibEntryRecord* library = Add(nullptr, u"T:\\app.qxl");
  LibEntryRecord* entry = AddChild(library, u"w_main.win");
  // This record points to the entry through its link but is in no list of children. Deleting it
  // must take its own 4 blocks out of 12 and leave the entry alone, or the later deletion of the
  // library would release the entry twice.
  LibEntryRecord* chained = Add(entry, u"w_next.win");
  size_t before = pool.Live();
  PL_UtilEntryDelete(&m_context, chained, 0);
  EXPECT_EQ(before - 4, pool.Live()) << "its name, key and entry text, and the record";
  // Unlike the link, the children are followed: the remaining 8 blocks are those of the library
  // and of the entry below it.
  PL_UtilEntryDelete(&m_context, library, 0);
  EXPECT_EQ(0u, pool.Live());
  EXPECT_EQ(0, pool.StrayReleases());
  PL_UtilEntryDelete(&m_context, nullptr, 0);
}

class EntryListingLineTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    // Without LBS_SORT the list box keeps the order in which lines were added, which lets the
    // tests address them by index.
    m_list = CreateWindowExW(0, u"LISTBOX", u"", WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, m_list);
    // The context refers to the fixture's format buffers, so a test can change m_date in place and
    // the next line follows the new format.
    m_context = {m_date, m_time, m_list};
  }
  void TearDown() override {
    DestroyWindow(m_list);
    DriveSandbox::TearDown();
  }
  std::vector<std::u16string> Lines() const { return testkit::ListBoxLines(m_list); }

  WCHAR m_date[16] = u"yyyy-mm-dd";
  WCHAR m_time[16] = u"hh:mm:ss";
  HWND m_list = nullptr;
  EntryListContext m_context = {};
};

TEST_F(EntryListingLineTest, LinesOfARealLibrary) {
  struct Case {
    LPCWSTR entry;
    std::u16string_view prefix;
  };
  // A line starts with a letter for the sort of entry, followed directly by the name, whose suffix
  // may be replaced: d_emp.srq becomes "q" and "d_emp.qry", whereas w_main.srw keeps its suffix
  // behind an "s".
  const Case kCases[] = {{u"d_emp.srq", u"qd_emp.qry ("}, {u"m_main.men", u"mm_main.men ("},
                         {u"p_copy.srp", u"pp_copy.pip ("}, {u"w_main.srw", u"sw_main.srw ("},
                         {u"x.srj", u"jx.jjj ("},           {u"d_emp.gto", u"gd_emp.gto ("}};
  std::u16string path = Path(u"app.qxl");
  ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"test"));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  for (const Case& c : kCases) {
    // Each entry's comment is its own name, so its line can be told from its companions'.
    ASSERT_EQ(0, ShrEntryOpen(library, c.entry, SHR_ENTRY_WRITE, c.entry));
    ASSERT_EQ(4, ShrEntryWrite(library, "abcd", 4));
    ASSERT_EQ(0, ShrEntryClose(library));
  }
  // The pattern matches any name, and the library may list companions besides the six entries
  // written. The count returned is therefore compared with the number of lines, and the six are
  // then looked for among them.
  int listed = ShrLibraryListEntriesEx(library, u"^.*$", PL_UtilLibEntryListExt, &m_context);
  ShrLibraryClose(library);

  std::vector<std::u16string> lines = Lines();
  EXPECT_EQ(static_cast<size_t>(listed), lines.size()) << "one line per entry";
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.entry));
    // The number is the entry's size, the four bytes written above.
    std::u16string ending = u") (4) ";
    bool found = false;
    for (const std::u16string& line : lines)
      found = found || (line.starts_with(c.prefix) && line.ends_with(u" " + std::u16string(c.entry)) &&
                        line.find(ending) != std::u16string::npos);
    EXPECT_TRUE(found);
  }
}

TEST_F(EntryListingLineTest, DateAndTimeFollowTheListsFormats) {
  std::tm when{};
  when.tm_year = 126;
  when.tm_mon = 0;
  when.tm_mday = 2;
  when.tm_hour = 3;
  when.tm_min = 4;
  when.tm_sec = 5;
  // With -1, mktime works out itself whether summer time applies. It takes local time, and the
  // line shows local time as well, so the expected text does not depend on the time zone. Year 126
  // and month 0 stand for January 2026.
  when.tm_isdst = -1;
  ShrEntryListRecordEx entry{};
  entry.modifiedTime = static_cast<LONG>(std::mktime(&when));
  entry.size = 1234;
  entry.name = u"w_main.win";
  entry.mark = u'r';
  std::u16string_view(u"main window").copy(entry.comment, 11);
  EXPECT_EQ(1, PL_UtilLibEntryListExt(&entry, &m_context));

  std::u16string_view(u"dd.mm.yyyy").copy(m_date, 11);
  // The view has 10 characters, so copy writes no more than those and never a closing null; it is
  // set here.
  m_date[10] = 0;
  EXPECT_EQ(1, PL_UtilLibEntryListExt(&entry, &m_context));

  entry.modifiedTime = 0;
  EXPECT_EQ(1, PL_UtilLibEntryListExt(&entry, &m_context));
  ShrTime now{};
  ShrGetLocalTime(&now);
  // ShrTime counts months from 0 and years from 1900, hence the additions.
  std::u16string today = text::Format(u"%02d.%02d.%04d", now.day, now.month + 1, now.year + 1900);

  std::vector<std::u16string> lines = Lines();
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(u"ww_main.win (r) (1234) 2026-01-02 03:04:05 main window", lines[0]);
  EXPECT_EQ(u"ww_main.win (r) (1234) 02.01.2026 03:04:05 main window", lines[1]);
  // The text before the date, "ww_main.win (r) (1234) ", is 23 characters long. The comparison
  // stops after the date because the clock may move on between the two readings.
  EXPECT_EQ(u"ww_main.win (r) (1234) " + today, lines[2].substr(0, 23 + today.size())) << "no time stands for now";
}

TEST_F(EntryListingLineTest, EachEntryShowsItsOwnTimeWhenTimesAlternate) {
  const auto at = [](int day, int second) {
    std::tm when{};
    when.tm_year = 125;
    when.tm_mon = 11;
    when.tm_mday = day;
    when.tm_hour = 23;
    when.tm_min = 59;
    when.tm_sec = second;
    when.tm_isdst = -1;
    return static_cast<LONG>(std::mktime(&when));
  };
  ShrEntryListRecordEx entry{};
  entry.name = u"f_one.fun";
  entry.mark = u'x';
  // The same time twice, then another, then the first again. A line that reused the date or time
  // text of an earlier entry without comparing the times would fail at the third or fourth.
  for (LONG modified : {at(30, 58), at(30, 58), at(31, 59), at(30, 58)}) {
    entry.modifiedTime = modified;
    EXPECT_EQ(1, PL_UtilLibEntryListExt(&entry, &m_context));
  }
  std::vector<std::u16string> lines = Lines();
  ASSERT_EQ(4u, lines.size());
  // The record's comment is empty, so the line ends with the blank that would separate it from the
  // time.
  EXPECT_EQ(u"ff_one.fun (x) (0) 2025-12-30 23:59:58 ", lines[0]);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(u"ff_one.fun (x) (0) 2025-12-31 23:59:59 ", lines[2]);
  EXPECT_EQ(lines[0], lines[3]);
}

TEST_F(EntryListingLineTest, LongNamesAndCommentsAreNotCut) {
  std::u16string name = std::u16string(250, u'n') + u".win";
  std::u16string comment(SHR_COMMENT_MAX, u'c');
  ShrEntryListRecordEx entry{};
  comment.copy(entry.comment, comment.size());
  // Any value but 0 will do, since 0 would stand for the present time. The date is not checked
  // here.
  entry.modifiedTime = 1;
  entry.name = name.c_str();
  entry.mark = u'x';
  EXPECT_EQ(1, PL_UtilLibEntryListExt(&entry, &m_context));
  std::vector<std::u16string> lines = Lines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_GT(lines[0].size(), 500u);
  // The name is 254 characters long. The "w" before it and the 9 characters of " (x) (0) " behind
  // it make up the 10 added to its length.
  EXPECT_EQ(u"w" + name + u" (x) (0) ", lines[0].substr(0, name.size() + 10));
  EXPECT_TRUE(lines[0].ends_with(u" " + comment));
}

}  // namespace
