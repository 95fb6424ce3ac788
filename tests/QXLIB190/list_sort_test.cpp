// list_sort_test.cpp - the order of a list browser's rows: the compare callback case by case, and sorting by
// header clicks on text, number and date columns.
#include "framework/list/list_sort_key.h"
#include "list_fixture.h"

namespace listtest {
namespace {

using Labels = std::vector<std::u16string>;

// Checks the order of rows in two ways: by calling the compare callback on two records, and by
// sorting the whole list through its properties or header clicks and reading the labels back. Row
// makes items whose value sits in "Key", and Show opens them in a new folder. A browser must exist
// before Show, and Show must run before Compare, which looks up the records of the listed items.
// One counter numbers both rows and folders, so names stay unique within a test.
class ListSortTest : public ListTest {
 protected:
  // A row of the given type whose "Key" (and "Label") is the text.
  InterfacePtr<Item> Row(const std::u16string& type, const std::u16string& key, const std::u16string& sortOn = {}) {
    // The number keeps rows of equal type and key apart: the fourth row made, of type File with
    // key Quarterl, is labelled "File-Quarterl-4". Expected orders rely on these labels.
    std::u16string name = type + u"-" + key + u"-" + Count();
    auto item = MakeItem(Services(), u"file://T:\\data\\" + name + u"?type=" + type, name, type);
    item->Set(u"Key", key);
    // Without a text the property is not set at all, so the item answers for "SortOn" as its base
    // does.
    if (!sortOn.empty()) item->Set(u"SortOn", sortOn);
    return item;
  }
  // Opens a folder of the type holding the rows, so that their records exist.
  void Show(const std::vector<InterfacePtr<Item>>& rows, const std::u16string& folderType = u"Folders") {
    // Each folder is another item, so that opening it lists it afresh.
    m_folder = MakeFolder(rows, nullptr, u"T:\\data" + Count(), folderType);
    ASSERT_EQ(S_OK, Browser()->OpenRoot(m_folder.Get()));
  }
  CUB_ListBrowserItem* RecordOf(IUB_ProviderItem* item) {
    return static_cast<CUB_ListBrowserItem*>(Browser()->RecordOf(item));
  }
  int Compare(IUB_ProviderItem* a, IUB_ProviderItem* b, const CUB_ListBrowserColumn& column) {
    int order = UBListViewCompareFunction(reinterpret_cast<LPARAM>(RecordOf(a)), reinterpret_cast<LPARAM>(RecordOf(b)),
                                          reinterpret_cast<LPARAM>(&column));
    // Only the sign of a compare result has a meaning, so it is cut down to -1, 0 or 1 for the
    // cases to state exactly.
    return (order > 0) - (order < 0);
  }
  // The caller owns the column. It is not one of the browser's own, so a sort type and state can
  // be tried without sorting the list.
  static CUB_ListBrowserColumn* NewColumn(LONG sortType, LONG sortState, LPCWSTR property = u"Key") {
    return new CUB_ListBrowserColumn(0, StringObjectPtr(u"Key"), sortType, sortState, StringObjectPtr(property));
  }

  void TearDown() override {
    m_folder.Reset();
    ListTest::TearDown();
  }
  // Counts up on each call, also when Show names a folder, so a row's number is its place among
  // all the calls and not among the rows alone.
  std::u16string Count() { return std::u16string(text::Format(u"%d", ++m_count)); }

  InterfacePtr<Item> m_folder;
  int m_count = 0;
};

TEST_F(ListSortTest, TheCompareFunctionCaseByCase) {
  using namespace qxlib;
  struct Case {
    const char* name;
    LONG sortType;
    LONG state;
    std::u16string type1, key1, type2, key2;
    int order;  // of the first against the second; the second against the first must give the opposite
    std::u16string folderType = u"Folders";
  };
  // Where categories or types should decide, the keys are chosen to sort the other way: Folders
  // "zeta" against File "alpha" gives -1 only because folders come first, and 1 below a Library,
  // where the texts decide. Likewise "10" against "9" gives 1 by value but would give -1 as text.
  // Subtracting the two 32-bit extremes would overflow and turn the sign around, so that pair
  // shows that the values are really compared.
  const Case cases[] = {
      {"text ignores case", kSortString, kSortAscending, u"File", u"apple", u"File", u"Banana", -1},
      {"text descending", kSortString, kSortDescending, u"File", u"apple", u"File", u"Banana", 1},
      {"texts differing only in case still have an order", kSortString, kSortAscending, u"File", u"abc", u"File", u"ABC", 1},
      {"equal texts", kSortString, kSortAscending, u"File", u"same", u"File", u"same", 0},
      {"folders before files", kSortString, kSortAscending, u"Folders", u"zeta", u"File", u"alpha", -1},
      {"categories reversed when descending", kSortString, kSortDescending, u"Folders", u"zeta", u"File", u"alpha", 1},
      {"workspaces before targets", kSortString, kSortAscending, u"Workspaces", u"z", u"Targets", u"a", -1},
      {"targets before libraries", kSortString, kSortAscending, u"Targets", u"z", u"Library", u"a", -1},
      {"libraries before the rest", kSortString, kSortAscending, u"Library", u"z", u"File", u"a", -1},
      {"category names ignore case", kSortString, kSortAscending, u"folders", u"z", u"File", u"a", -1},
      {"two types of one category go by their texts", kSortString, kSortAscending, u"File", u"b", u"Library List", u"a", 1},
      {"drives take part in the categories", kSortString, kSortAscending, u"Drive", u"a", u"Folders", u"z", 1},
      {"no categories below a library", kSortString, kSortAscending, u"Folders", u"zeta", u"File", u"alpha", 1, u"Library"},
      {"no categories in a number column", kSortNumeric, kSortAscending, u"Folders", u"20", u"File", u"3", 1},
      {"type then name", kSortString, kSortTypeThenAscending, u"File", u"b", u"Folders", u"a", -1},
      {"type then name descending", kSortString, kSortTypeThenDescending, u"File", u"b", u"Folders", u"a", 1},
      {"type then name within a type", kSortString, kSortTypeThenAscending, u"File", u"b", u"File", u"a", 1},
      {"numbers by value", kSortNumeric, kSortAscending, u"File", u"10", u"File", u"9", 1},
      {"numbers descending", kSortNumeric, kSortDescending, u"File", u"10", u"File", u"9", -1},
      {"no digits count as 0", kSortNumeric, kSortAscending, u"File", u"abc", u"File", u"1", -1},
      {"leading number only", kSortNumeric, kSortAscending, u"File", u"12 KB", u"File", u"9 KB", 1},
      {"negative numbers", kSortNumeric, kSortAscending, u"File", u"-5", u"File", u"3", -1},
      {"extremes do not overflow", kSortNumeric, kSortAscending, u"File", u"2147483647", u"File", u"-2147483648", 1},
      {"beyond 32 bits is held at the limit", kSortNumeric, kSortAscending, u"File", u"99999999999", u"File",
       u"2147483647", 0},
      {"numbers in type-then-name states are equal", kSortNumeric, kSortTypeThenAscending, u"File", u"10", u"File", u"9", 0},
      {"dates by time", kSortDate, kSortAscending, u"File", u"2024-01-05", u"File", u"2023-12-31 23:59", 1},
      {"dates descending", kSortDate, kSortDescending, u"File", u"2024-01-05", u"File", u"2023-12-31 23:59", -1},
      {"dates to the second", kSortDate, kSortAscending, u"File", u"2024-01-05 09:07:02", u"File", u"2024-01-05 09:07:03", -1},
      {"a text that is no date comes first", kSortDate, kSortAscending, u"File", u"", u"File", u"2001-01-01", -1},
      {"texts that are no dates are equal", kSortDate, kSortAscending, u"File", u"never", u"File", u"", 0},
      {"keep-order state", kSortString, kSortKeepOrder, u"File", u"a", u"File", u"b", 0},
  };
  MakeBrowser();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = Row(c.type1, c.key1);
    auto second = Row(c.type2, c.key2);
    // Both rows go into one new folder, whose type decides whether categories count.
    Show({first, second}, c.folderType);
    std::unique_ptr<CUB_ListBrowserColumn> column(NewColumn(c.sortType, c.state));
    EXPECT_EQ(c.order, Compare(first.Get(), second.Get(), *column));
    // A sort needs a compare that turns its sign when the rows change places and gives 0 for a row
    // against itself; otherwise the result would depend on which pairs the sort happens to ask
    // for.
    EXPECT_EQ(-c.order, Compare(second.Get(), first.Get(), *column));
    EXPECT_EQ(0, Compare(first.Get(), first.Get(), *column));
  }
}

TEST_F(ListSortTest, DrivesSortByTheirOwnOrderWhenTypesComeFirst) {
  MakeBrowser();
  // The "SortOn" values run against the drive letters, C: having 2 and D: having 1, so the two
  // columns below must give opposite answers: C: after D: with types first, C: before D: by the
  // plain text.
  auto c = Row(u"Drive", u"C:", u"2");
  auto d = Row(u"Drive", u"D:", u"1");
  Show({c, d});
  std::unique_ptr<CUB_ListBrowserColumn> typeFirst(NewColumn(qxlib::kSortString, qxlib::kSortTypeThenAscending));
  EXPECT_EQ(1, Compare(c.Get(), d.Get(), *typeFirst));
  std::unique_ptr<CUB_ListBrowserColumn> byName(NewColumn(qxlib::kSortString, qxlib::kSortAscending));
  EXPECT_EQ(-1, Compare(c.Get(), d.Get(), *byName));
}

TEST_F(ListSortTest, EveryStateGivesOneConsistentOrder) {
  // Rows of many types and keys: after a sort on any column and state, no row compares after one below it.
  MakeBrowser();
  std::vector<InterfacePtr<Item>> rows;
  // Seven types with thirteen keys each make 91 rows. The keys mix words, numbers, dates and an
  // empty text, so each column meets values that fit its sort type and values that do not.
  const std::u16string types[] = {u"File", u"Folders", u"Library", u"Drive", u"Targets", u"Library List", u"Workspaces"};
  const std::u16string keys[] = {u"b", u"10",         u"",   u"2024-01-05", u"B",  u"9", u"a", u"2023-02-01 10:00",
                                 u"x7", u"-3", u"1999-06-15", u"2023-12-31 23:59:59", u"2023-12-31 23:58:60"};
  int n = 0;
  for (const auto& type : types)
    for (const auto& key : keys) {
      // The letter after "#" goes only into the name and label. The next line puts the bare key
      // back, so equal values turn up under different types, which is where an inconsistent order
      // would show.
      auto row = Row(type, key + u"#" + std::u16string(1, static_cast<char16_t>(u'a' + n++ % 26)));
      row->Set(u"Key", key).Set(u"SortOn", key);
      rows.push_back(row);
    }
  Show(rows);
  // A layout has four fields per column: title, sort type, state and the property it reads. All
  // three columns read "Key", once as text, once as a number and once as a date.
  ASSERT_EQ(S_OK, SetProperty(u"ColumnLayout", u"Text,string,a,Key,Number,numeric,a,Key,When,date,a,Key,"));
  for (LONG column = 0; column < 3; ++column) {
    for (const char16_t* state : {u"a,", u"d,", u"tna,", u"tnd,"}) {
      // Builds the column number and state as the property takes them, for instance "1,tnd," for
      // the number column.
      std::u16string info = std::u16string(1, static_cast<char16_t>(u'0' + column)) + u"," + state;
      SCOPED_TRACE(text::ToUtf8(info));
      ASSERT_EQ(S_OK, SetProperty(u"ColumnSortingInfo", info));
      // The browser's own column is used here, as it carries the state the sort has just run with.
      CUB_ListBrowserColumn* sortedOn = Browser()->FindColumn(column);
      int count = static_cast<int>(rows.size());
      // Every pair is compared, not just neighbours: a compare that is not transitive can leave
      // all neighbours in order and still put a row after one further down.
      for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
          ASSERT_LE(UBListViewCompareFunction(reinterpret_cast<LPARAM>(Browser()->RecordAt(i)),
                                              reinterpret_cast<LPARAM>(Browser()->RecordAt(j)),
                                              reinterpret_cast<LPARAM>(sortedOn)),
                    0)
              << "rows " << i << " and " << j;
    }
  }
}

// Values that share their first eight characters, begin one another or differ only in case are told apart
// by their whole texts, in every state, types first or not.
TEST_F(ListSortTest, ValuesAlikeAtTheFrontOrderByTheirWholeText) {
  // With "0,a," the folder comes first, and File and Text rows mix because they share a category.
  // There "QUARTERLY" in rows 5 and 3 is equal, so 5 stays ahead of 3 in both directions and
  // "0,d," is not an exact reversal. With types first no two rows are equal, so "0,tnd," is
  // exactly "0,tna," backwards.
  struct Case {
    const char16_t* info;
    Labels order;
  };
  // Rows of equal value keep the order they had: the first sort's follows the fill's, by label.
  const Case cases[] = {
      {u"0,a,",
       {u"Folders-quarterlyz-6", u"Text-Quarter-7", u"File-Quarterl-4", u"File-QUARTERLY-5", u"Text-QUARTERLY-3",
        u"File-Quarterly-2", u"File-quarterly report-1", u"File-Quarterly!-8"}},
      {u"0,d,",
       {u"File-Quarterly!-8", u"File-quarterly report-1", u"File-Quarterly-2", u"File-QUARTERLY-5",
        u"Text-QUARTERLY-3", u"File-Quarterl-4", u"Text-Quarter-7", u"Folders-quarterlyz-6"}},
      {u"0,tna,",
       {u"File-Quarterl-4", u"File-QUARTERLY-5", u"File-Quarterly-2", u"File-quarterly report-1",
        u"File-Quarterly!-8", u"Folders-quarterlyz-6", u"Text-Quarter-7", u"Text-QUARTERLY-3"}},
      {u"0,tnd,",
       {u"Text-QUARTERLY-3", u"Text-Quarter-7", u"Folders-quarterlyz-6", u"File-Quarterly!-8",
        u"File-quarterly report-1", u"File-Quarterly-2", u"File-QUARTERLY-5", u"File-Quarterl-4"}},
  };
  MakeBrowser();
  // The order given here sets the numbers at the end of the expected labels; a row added or moved
  // changes them.
  Show({Row(u"File", u"quarterly report"), Row(u"File", u"Quarterly"), Row(u"Text", u"QUARTERLY"),
        Row(u"File", u"Quarterl"), Row(u"File", u"QUARTERLY"), Row(u"Folders", u"quarterlyz"),
        Row(u"Text", u"Quarter"), Row(u"File", u"Quarterly!")});
  ASSERT_EQ(S_OK, SetProperty(u"ColumnLayout", u"Value,string,a,Key,"));
  // The cases run one after another on the same rows, so the order one sort leaves is where the
  // next begins. That matters for the rows of equal value.
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.info));
    ASSERT_EQ(S_OK, SetProperty(u"ColumnSortingInfo", c.info));
    EXPECT_EQ(c.order, Column());
  }
}

// Values that all begin alike are told apart after their common start: by the letters that follow whatever
// their case, then by length, then by the case of those letters as the texts are written; equal values keep
// their order both ways.
TEST_F(ListSortTest, ValuesBeginningAlikeOrderByTheirWholeText) {
  // Places count from 0. In the last case the values are "R", "", "r", "", "R": ascending gives
  // the empty ones 1 and 3, then "R" at 0 and 4, then "r" at 2. Descending turns the groups around
  // but not the equal rows within them, giving 2, 0, 4, 1, 3.
  struct Case {
    const char* name;
    std::vector<std::u16string> values;
    std::vector<int> ascending;   // places in values, first row to last
    std::vector<int> descending;
  };
  const Case cases[] = {
      {"a start written alike, short rests",
       {u"item b", u"item B", u"item a", u"item A", u"item ab", u"item aB", u"item A", u"item \u00e9"},
       {3, 6, 2, 5, 4, 1, 0, 7},
       {7, 0, 1, 4, 5, 2, 3, 6}},
      {"rests longer than the head",
       {u"item abcdefghij", u"item ABCDEFGHIJ", u"item abcdefghi", u"item abcdefghiJ"},
       {2, 1, 3, 0},
       {0, 3, 1, 2}},
      {"a start alike but for case", {u"Item b", u"item B", u"ITEM a"}, {2, 0, 1}, {1, 0, 2}},
      {"a value that is the common start", {u"abc", u"abcd", u"abc", u"abcD"}, {0, 2, 3, 1}, {1, 3, 0, 2}},
      {"the same but for case at the front", {u"abc", u"abcd", u"abc", u"ABC"}, {3, 0, 2, 1}, {1, 0, 2, 3}},
      {"empty values and one letter", {u"R", u"", u"r", u"", u"R"}, {1, 3, 0, 4, 2}, {2, 0, 4, 1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBrowser();
    std::vector<InterfacePtr<Item>> rows;
    Labels labels;
    for (const auto& value : c.values) {
      rows.push_back(Row(u"File", value));
      // Rebuilds the label that Row has just made. It has to come straight after Row, while
      // m_count still holds that row's number.
      labels.push_back(u"File-" + value + u"-" + std::u16string(text::Format(u"%d", m_count)));
    }
    Show(rows);
    ASSERT_EQ(S_OK, SetProperty(u"ColumnLayout", u"Value,string,a,Key,"));
    // Descending starts from the ascending result, so equal values that keep their places here
    // have kept them through two sorts.
    for (const auto& [info, places] : {std::pair{u"0,a,", &c.ascending}, std::pair{u"0,d,", &c.descending}}) {
      SCOPED_TRACE(text::ToUtf8(info));
      ASSERT_EQ(S_OK, SetProperty(u"ColumnSortingInfo", info));
      Labels expected;
      for (int place : *places) expected.push_back(labels[static_cast<size_t>(place)]);
      EXPECT_EQ(expected, Column());
    }
    // The next case makes a new browser and so does not start from this one's columns and sort
    // state.
    CloseBrowser();
  }
}

TEST_F(ListSortTest, HeaderClicksCycleTheStatesOfEachColumn) {
  // One header click, with the sorting property and the row order expected after it.
  struct Step {
    int column;
    const char16_t* info;
    Labels order;
  };
  struct Case {
    const char* name;
    const char16_t* layout;  // empty: the default columns
    std::vector<Step> steps;
  };
  // A click on the column already sorted on moves its state on: the name column goes from a to d,
  // tna, tnd and back to a, while the others alternate between a and d. A click on another column
  // first sorts by the state that column already has. With types first, the type names sort as
  // text: File, Folders, Library.
  const Case cases[] = {
      {"name column, sorted on from the start",
       u"",
       {{0, u"0,d,", {u"c.txt", u"a.txt", u"b.qxl", u"sub"}},
        {0, u"0,tna,", {u"a.txt", u"c.txt", u"sub", u"b.qxl"}},
        {0, u"0,tnd,", {u"b.qxl", u"sub", u"c.txt", u"a.txt"}},
        {0, u"0,a,", {u"sub", u"b.qxl", u"a.txt", u"c.txt"}}}},
      {"size as text: the first click keeps ascending, then it alternates",
       u"",
       {{1, u"1,a,", {u"sub", u"b.qxl", u"c.txt", u"a.txt"}},
        {1, u"1,d,", {u"a.txt", u"c.txt", u"b.qxl", u"sub"}},
        {1, u"1,a,", {u"sub", u"b.qxl", u"c.txt", u"a.txt"}}}},
      {"size as a number",
       u"Name,string,a,Label,Size,numeric,a,Size,Date,date,a,Modification Date,",
       {{1, u"1,a,", {u"sub", u"a.txt", u"b.qxl", u"c.txt"}},
        {1, u"1,d,", {u"c.txt", u"b.qxl", u"a.txt", u"sub"}},
        {1, u"1,a,", {u"sub", u"a.txt", u"b.qxl", u"c.txt"}}}},
      {"modification date",
       u"Name,string,a,Label,Size,numeric,a,Size,Date,date,a,Modification Date,",
       {{2, u"2,a,", {u"sub", u"c.txt", u"a.txt", u"b.qxl"}},
        {2, u"2,d,", {u"b.qxl", u"a.txt", u"c.txt", u"sub"}},
        {2, u"2,a,", {u"sub", u"c.txt", u"a.txt", u"b.qxl"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBrowser();
    auto a = File(u"a.txt");
    // Sizes 9, 10 and 100 order differently by kind of column. As numbers they give a.txt, b.qxl,
    // c.txt. As text "100" comes before "9", so c.txt precedes a.txt, and b.qxl leads both because
    // libraries come before files.
    a->Set(u"Size", u"9").Set(u"Modification Date", u"2024-03-01 08:00:00");
    auto b = MakeItem(Services(), u"file://T:\\data\\b.qxl?type=Library", u"b.qxl", u"Library");
    b->Set(u"Size", u"10").Set(u"Modification Date", u"2024-03-01 09:00:00");
    auto cfile = File(u"c.txt");
    cfile->Set(u"Size", u"100").Set(u"Modification Date", u"2023-12-24 18:30:00");
    // The folder is given no size or date. In the number column it counts as 0 and in the date
    // column as no date, so it comes first when ascending.
    auto sub = MakeItem(Services(), u"file://T:\\data\\sub?type=Folders", u"sub", u"Folders");
    // Handed over out of order, so that the first check below can only pass if the list sorted the
    // rows on filling.
    Show({cfile, a, sub, b});
    // An empty layout leaves the browser's default columns, in which size is sorted as text.
    if (*c.layout) {
      ASSERT_EQ(S_OK, SetProperty(u"ColumnLayout", c.layout));
    }
    EXPECT_EQ((Labels{u"sub", u"b.qxl", u"a.txt", u"c.txt"}), Column()) << "listed sorted on the name";
    for (const auto& step : c.steps) {
      ASSERT_TRUE(automation::ClickColumn(List(), step.column));
      EXPECT_EQ(step.info, Property(u"ColumnSortingInfo"));
      EXPECT_EQ(step.order, Column());
    }
    // Closed for each case, as the states the clicks leave behind would change what the next
    // case's first click does.
    CloseBrowser();
  }
}

TEST_F(ListSortTest, RowsOfEqualValueKeepTheirOrder) {
  MakeBrowser();
  std::vector<InterfacePtr<Item>> files;
  for (const char16_t* name : {u"d.txt", u"b.txt", u"a.txt", u"c.txt"}) {
    files.push_back(File(name));
    // One size for all files, so a sort on the size column has nothing to tell the rows apart by.
    files.back()->Set(u"Size", u"5");
  }
  Show(files);
  // Taken after the fill, so this is the order by name and not the order in which the files were
  // made.
  Labels byName = Column();
  ASSERT_TRUE(automation::ClickColumn(List(), 1));
  EXPECT_EQ(byName, Column());
  // The second click sorts descending. Simply reversing the rows would turn them around here,
  // while a sort that keeps equal rows in place leaves them.
  ASSERT_TRUE(automation::ClickColumn(List(), 1));
  EXPECT_EQ(u"1,d,", Property(u"ColumnSortingInfo"));
  EXPECT_EQ(byName, Column());
}

// A header click reads the values again: a value changed since the fill is shown and sorted on, the type too.
TEST_F(ListSortTest, ASortShowsAndOrdersByTheValuesItReads) {
  MakeBrowser();
  auto a = File(u"a.txt");
  a->Set(u"Size", u"1");
  auto b = File(u"b.txt");
  b->Set(u"Size", u"2");
  auto c = File(u"c.txt");
  c->Set(u"Size", u"3");
  Show({a, b, c});
  ASSERT_EQ(S_OK, SetProperty(u"ColumnLayout", u"Name,string,a,Label,Size,numeric,a,Size,Kind,string,a,Type,"));
  // Changed behind the list's back, after the fill. With the old sizes 1, 2, 3 the click would
  // leave a.txt first; with 30 read again it goes last.
  a->Set(u"Size", u"30");
  // Type is not the column clicked next, yet its new text is expected there too, because the sort
  // reads the values of every column again.
  b->Set(u"Type", u"Library");
  ASSERT_TRUE(automation::ClickColumn(List(), 1));
  EXPECT_EQ((Labels{u"b.txt", u"c.txt", u"a.txt"}), Column());
  EXPECT_EQ((Labels{u"2", u"3", u"30"}), Column(1));
  EXPECT_EQ((Labels{u"Library", u"File", u"File"}), Column(2));
  // By text, "File" would come before "Folders" and "Library"; the expected order needs the new
  // type to count as a category as well.
  c->Set(u"Type", u"Folders");
  ASSERT_TRUE(automation::ClickColumn(List(), 2));
  EXPECT_EQ((Labels{u"c.txt", u"b.txt", u"a.txt"}), Column()) << "folders, then libraries, then the rest";
  EXPECT_EQ((Labels{u"Folders", u"Library", u"File"}), Column(2));
}

TEST_F(ListSortTest, TargetsOfAWorkspaceKeepTheirOrder) {
  MakeBrowser();
  // The type of the folder, not of its rows, keeps the order: the files are listed as given and
  // not by name.
  Show({File(u"c.txt"), File(u"a.txt"), File(u"b.txt")}, u"Targets");
  EXPECT_EQ((Labels{u"c.txt", u"a.txt", u"b.txt"}), Column());
  ASSERT_TRUE(automation::ClickColumn(List(), 0));
  EXPECT_EQ((Labels{u"c.txt", u"a.txt", u"b.txt"}), Column());
  EXPECT_EQ(u"0,d,", Property(u"ColumnSortingInfo")) << "the state moves on all the same";
}

TEST(ListLeadingNumber, ReadsTheNumberAtTheFront) {
  struct Case {
    const char16_t* text;
    LONG value;
  };
  // Reading stops at the first character that is not part of the number, so "1,234" gives 1.
  // Values outside 32 bits are held at the nearer limit. The lowest value is written as
  // -2147483647 - 1 because 2147483648 does not fit a LONG before the minus is applied.
  const Case cases[] = {{u"10", 10},          {u"  42 KB", 42},         {u"-7", -7},     {u"+3", 3},
                        {u"abc", 0},          {u"", 0},                 {u"1,234", 1},   {u"2147483647", 2147483647},
                        {u"2147483648", 2147483647}, {u"-2147483648", -2147483647 - 1}, {u"-99999999999", -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(c.value, qxlib::LeadingNumber(c.text)) << text::ToUtf8(c.text);
}

}  // namespace
}  // namespace listtest
