// list_columns_test.cpp - a list browser's columns: the default set, the plain list, and the column
// properties the hosting view saves and restores.
#include <algorithm>

#include "list_fixture.h"

namespace listtest {
namespace {

// Checks a list browser's columns from two sides: the header as the list control reports it, and
// the text properties through which a hosting view reads and writes widths, sorting and layout. A
// test makes its browser first, because the helpers send their messages to that browser's list.
// The tests that run through a table of property texts make and close a browser for each entry, so
// an entry starts from the default columns. Rows, cell texts and property access come from the
// base fixture.
class ListColumnsTest : public ListTest {
 protected:
  std::vector<std::u16string> Titles() {
    std::vector<std::u16string> titles;
    // The control ends the loop itself: LVM_GETCOLUMNW answers FALSE for an index behind the last
    // column. A column with an empty title still counts and adds an empty string.
    for (int column = 0;; ++column) {
      WCHAR text[64] = {};
      LVCOLUMNW read = {};
      read.mask = LVCF_TEXT;
      read.pszText = text;
      read.cchTextMax = 64;
      if (!SendMessageW(List(), LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&read))) break;
      titles.push_back(text);
    }
    return titles;
  }
  int Format(int column) {
    LVCOLUMNW read = {};
    read.mask = LVCF_FMT;
    SendMessageW(List(), LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&read));
    // The mask drops other format bits, such as those for images. LVCFMT_LEFT is 0, so a column
    // that does not exist also reads as left.
    return read.fmt & LVCFMT_JUSTIFYMASK;
  }
};

TEST_F(ListColumnsTest, AFreshBrowserHasTheDefaultColumns) {
  MakeBrowser();
  EXPECT_EQ((std::vector<std::u16string>{u"Name", u"Size", u"Type", u"Modification Date", u"Attributes"}), Titles());
  EXPECT_EQ(u"250,100,150,150,100,", Property(u"ColumnWidths"));
  EXPECT_EQ(u"0,a,", Property(u"ColumnSortingInfo"));
  EXPECT_EQ(u"List", Property(u"BrowserType"));
  EXPECT_EQ(LVCFMT_RIGHT, Format(1)) << "sizes line up on the right";
  EXPECT_EQ(LVCFMT_LEFT, Format(0));
  EXPECT_EQ(LVCFMT_LEFT, Format(2));
}

TEST_F(ListColumnsTest, RowsShowEachColumnsProperty) {
  MakeBrowser();
  auto file = File(u"a.txt");
  file->Set(u"Size", u"12").Set(u"Modification Date", u"2024-01-05 09:07:03").Set(u"Attributes", u"R");
  auto bare = File(u"b.txt");
  bare->Drop(u"Size");
  auto folder = MakeFolder({file, bare});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  // The test sets no type, so the "File" in the third cell is what the item came with.
  EXPECT_EQ((std::vector<std::u16string>{u"a.txt", u"12", u"File", u"2024-01-05 09:07:03", u"R"}),
            (std::vector<std::u16string>{Cell(0, 0), Cell(0, 1), Cell(0, 2), Cell(0, 3), Cell(0, 4)}));
  EXPECT_EQ(u"", Cell(1, 1)) << "a property the item does not answer leaves its cell empty";
}

TEST_F(ListColumnsTest, ABrowserWithoutColumnsShowsOnlyNamesAndIgnoresSorting) {
  MakeBrowser(0);
  EXPECT_EQ((std::vector<std::u16string>{u"Name"}), Titles());
  EXPECT_EQ(100, ColumnWidth(0));
  // The names are out of order on purpose: any sorting would turn b, c, a into a, b, c.
  auto folder = MakeFolder({File(u"b.txt"), File(u"c.txt"), File(u"a.txt")});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  EXPECT_EQ((std::vector<std::u16string>{u"b.txt", u"c.txt", u"a.txt"}), Column());
  EXPECT_TRUE(automation::ClickColumn(List(), 0));
  EXPECT_EQ((std::vector<std::u16string>{u"b.txt", u"c.txt", u"a.txt"}), Column());
  // Sorting info fails outright without columns, while the widths further down are read
  // successfully as an empty text.
  EXPECT_EQ(u"<E_FAIL>", Property(u"ColumnSortingInfo"));
  EXPECT_EQ(E_FAIL, SetProperty(u"ColumnSortingInfo", u"0,a,"));
  EXPECT_EQ(E_FAIL, SetLong(u"AutoFitColumnWidth", 0));
  EXPECT_EQ(u"", Property(u"ColumnWidths"));
}

TEST_F(ListColumnsTest, WidthsAreAppliedAsFarAsTheTextGoes) {
  struct Case {
    const char* name;
    const char16_t* text;
    HRESULT result;
    const char16_t* after;
  };
  // Fields are applied from the left and the text is accepted in all these cases. "70,80" sets two
  // columns and leaves 150,150,100 as they were. An empty field uses up no column, so "9,,8,"
  // gives 9 and 8. A field counts by its leading digits: "60px" is 60 and "x" is 0.
  const Case cases[] = {
      {"all five", u"10,20,30,40,50,", S_OK, u"10,20,30,40,50,"},
      {"line feeds", u"11\n21\n31\n41\n51\n", S_OK, u"11,21,31,41,51,"},
      {"runs out", u"70,80", S_OK, u"70,80,150,150,100,"},
      {"empty", u"", S_OK, u"250,100,150,150,100,"},
      {"extra fields", u"1,2,3,4,5,6,7,", S_OK, u"1,2,3,4,5,"},
      {"empty fields skipped", u"9,,8,", S_OK, u"9,8,150,150,100,"},
      {"leading digits", u"60px,x,", S_OK, u"60,0,150,150,100,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Widths a text does not reach stay as they are, so with a shared browser "runs out" would end
    // as 70,80,31,41,51 after the case before it.
    MakeBrowser();
    EXPECT_EQ(c.result, SetProperty(u"ColumnWidths", c.text));
    EXPECT_EQ(c.after, Property(u"ColumnWidths"));
    CloseBrowser();
  }
}

TEST_F(ListColumnsTest, SortingInfoNamesAColumnAndAState) {
  struct Case {
    const char16_t* text;
    HRESULT result;
    const char16_t* after;
  };
  // The text needs a column index that exists and a known state, in lower case. With five columns
  // 7 is refused, as is "1," for its lack of a state. A refused text leaves the sorting at "0,a,".
  const Case cases[] = {
      {u"2,d,", S_OK, u"2,d,"},    {u"0,tna,", S_OK, u"0,tna,"}, {u"4\ntnd\n", S_OK, u"4,tnd,"},
      {u"7,a,", E_FAIL, u"0,a,"},  {u"1,x,", E_FAIL, u"0,a,"},   {u"1,", E_FAIL, u"0,a,"},
      {u"", E_FAIL, u"0,a,"},      {u"1,A,", E_FAIL, u"0,a,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    MakeBrowser();
    EXPECT_EQ(c.result, SetProperty(u"ColumnSortingInfo", c.text));
    EXPECT_EQ(c.after, Property(u"ColumnSortingInfo"));
    CloseBrowser();
  }
}

TEST_F(ListColumnsTest, ALayoutReplacesTheColumns) {
  MakeBrowser();
  auto small = File(u"small.txt");
  small->Set(u"Size", u"9").Set(u"Comment", u"tiny");
  auto large = File(u"large.txt");
  large->Set(u"Size", u"10").Set(u"Comment", u"big");
  auto folder = MakeFolder({large, small});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));

  // Four fields make a column: title, kind, sort state and the property shown. The title is free,
  // so "Bytes" shows Size.
  ASSERT_EQ(S_OK, SetProperty(u"ColumnLayout", u"Object,string,d,Label,Bytes,numeric,a,Size,Note,string,a,Comment,"));
  // The header keeps an empty column behind the layout's.
  EXPECT_EQ((std::vector<std::u16string>{u"Object", u"Bytes", u"Note", u""}), Titles());
  std::u16string widths = Property(u"ColumnWidths");
  // Three commas for four header columns: the empty one at the end has no width in the text.
  EXPECT_EQ(3, std::count(widths.begin(), widths.end(), u',')) << text::ToUtf8(widths);
  EXPECT_EQ(u"0,d,", Property(u"ColumnSortingInfo")) << "the layout's first column sorts the rows";
  // The folder was filled with large before small, so this order comes from sorting the labels
  // downwards.
  EXPECT_EQ((std::vector<std::u16string>{u"small.txt", u"large.txt"}), Column(0));
  EXPECT_EQ((std::vector<std::u16string>{u"9", u"10"}), Column(1));
  EXPECT_EQ((std::vector<std::u16string>{u"tiny", u"big"}), Column(2));
  EXPECT_EQ(E_FAIL, SetProperty(u"ColumnLayout", u"")) << "a layout without columns";
  EXPECT_EQ(E_FAIL, SetProperty(u"ColumnLayout", u"Object,text,a,Label,"));
  EXPECT_EQ(E_FAIL, SetProperty(u"ColumnLayout", u"Object,string,a,Label,Bytes,numeric,up,Size,"));
  // The refused text had a good first column and a second with the unknown state "up". A failure
  // therefore does not bring the former columns back.
  EXPECT_EQ((std::vector<std::u16string>{u"Object", u""}), Titles()) << "the columns before a bad one stay";
  EXPECT_EQ(S_OK, SetProperty(u"ColumnLayout", u"Object,string,a,Label,Bytes,numeric"))
      << "a column without all four fields ends the layout";
  EXPECT_EQ(u"0,a,", Property(u"ColumnSortingInfo"));
  EXPECT_EQ(u"<E_FAIL>", Property(u"ColumnLayout")) << "the layout is written only";
}

TEST_F(ListColumnsTest, AutoFitSizesAColumnToItsContents) {
  MakeBrowser();
  auto folder = MakeFolder({File(u"a-rather-long-file-name-that-needs-room.txt"), File(u"b.txt")});
  ASSERT_EQ(S_OK, Browser()->OpenRoot(folder.Get()));
  // Starting from 20 everywhere shows both the growth of column 0 and that column 1 was left
  // alone.
  ASSERT_EQ(S_OK, SetProperty(u"ColumnWidths", u"20,20,20,20,20,"));
  EXPECT_EQ(S_OK, SetLong(u"AutoFitColumnWidth", 0));
  EXPECT_GT(ColumnWidth(0), 100);
  EXPECT_EQ(20, ColumnWidth(1)) << "only the named column";
  EXPECT_EQ(E_FAIL, SetLong(u"AutoFitColumnWidth", 9));
}

TEST_F(ListColumnsTest, OtherPropertiesAreRefusedOrLeftToTheCore) {
  MakeBrowser();
  LONG value = 0;
  // Long properties can be set but not read, and the null name makes no difference to the answer.
  EXPECT_EQ(E_NOTIMPL, static_cast<IQX_PropertySet*>(Browser())->GetLongProperty(nullptr, &value));
  EXPECT_EQ(u"<E_FAIL>", Property(u"Label"));
  EXPECT_EQ(E_FAIL, SetProperty(u"BrowserType", u"Tree"));
  EXPECT_EQ(S_OK, SetLong(u"DisplayContextMenu", 1));
  EXPECT_EQ(1, Browser()->DisplaysContextMenu());
  EXPECT_EQ(E_FAIL, SetLong(u"Unknown", 1));
}

}  // namespace
}  // namespace listtest
