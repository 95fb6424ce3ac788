// The listing line of an entry, written into a sorted list box as the kind nodes make it, and the fields
// its readers take out of it.
#include <ctime>

#include "library_fixture.h"

namespace {

// A hidden sorted list box under the desktop, and the context the collector gets.
class ListWindow {
 public:
  ListWindow() {
    m_list = CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(10059)), nullptr, nullptr);
    m_context = {m_date, m_time, m_list};
  }
  ~ListWindow() { DestroyWindow(m_list); }
  EntryListContext* Context() { return &m_context; }
  HWND Window() const { return m_list; }
  std::vector<std::u16string> Lines() const { return testkit::ListBoxLines(m_list); }
  // One line for one record.
  std::u16string LineOf(const ShrEntryListRecordEx& record) {
    SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(1, ShrCollectEntry(&record, &m_context));
    auto lines = Lines();
    return lines.size() == 1 ? lines[0] : u"<none>";
  }

 private:
  WCHAR m_date[64] = u"yyyy-mm-dd";
  WCHAR m_time[64] = u"hh:mm:ss";
  HWND m_list;
  EntryListContext m_context;
};

ShrEntryListRecordEx Record(const char16_t* name, DWORD size, LONG time, WCHAR mark, const char16_t* comment) {
  ShrEntryListRecordEx record{};
  lstrcpyW(record.comment, comment);
  record.modifiedTime = time;
  record.size = size;
  record.name = name;
  record.mark = mark;
  return record;
}

// The seconds of a local time.
LONG Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<LONG>(std::mktime(&t));
}

}  // namespace

TEST(ListingLine, MarkerByKind) {
  ListWindow list;
  struct Case {
    const char16_t* name;
    char16_t marker;
  };
  const Case cases[] = {{u"w_main.win", u'w'}, {u"d_emp.gto", u'd'},  {u"w_main.srw", u's'},
                        {u"S_DATA.STR", u's'}, {u"d_emp.SRQ", u's'},  {u"p.jjj", u'j'},
                        {u"x.xxy", u'x'},      {u"w_main.bin", u'b'}, {u"noext", u'n'}};
  for (const auto& c : cases)
    EXPECT_EQ(c.marker, list.LineOf(Record(c.name, 1, 1, u'x', u""))[0]) << text::ToUtf8(c.name);
}

// The fields an entry item takes out of its listing line (a compiled entry's line followed directly by its
// source entry's line), by blanks and parentheses as the item does.
struct Fields {
  std::u16string size, date, time, sourceDate, sourceTime, comment;
};
Fields Split(const std::u16string& line, bool compiled) {
  Fields f;
  std::u16string rest = line.substr(line.find(u' ', line.find(u'.')) + 1);
  size_t open = rest.find(u'(', rest.find(u' '));
  size_t close = rest.find(u')', open);
  f.size = rest.substr(open + 1, close - open - 1);
  size_t date = rest.find(u' ', close) + 1;
  size_t time = rest.find(u' ', date) + 1;
  f.date = rest.substr(date, time - 1 - date);
  f.time = rest.substr(time, rest.find(u' ', time) - time);
  rest = rest.substr(time);
  if (compiled) {
    size_t second = rest.find(u')', rest.find(u')') + 1) + 2;
    size_t secondTime = rest.find(u' ', second) + 1;
    f.sourceDate = rest.substr(second, secondTime - 1 - second);
    f.sourceTime = rest.substr(secondTime, rest.find(u' ', secondTime) - secondTime);
    rest = rest.substr(secondTime);
  }
  size_t blank = rest.find(u' ');
  f.comment = blank == std::u16string::npos ? u"" : rest.substr(blank + 1);
  return f;
}

TEST(ListingLine, LayoutTheReadersSplit) {
  ListWindow list;
  auto line = list.LineOf(Record(u"w_main.win", 1234, Local(2024, 1, 5, 9, 7, 3), u'x', u"compiled"));
  EXPECT_EQ(u"ww_main.win (x) (1234) 2024-01-05 09:07:03 compiled", line);
  auto source = list.LineOf(Record(u"w_main.srw", 99, Local(2024, 2, 1, 10, 0, 0), u'r', u"Main window"));
  Fields f = Split(line + source, true);
  EXPECT_EQ(u"1234", f.size);
  EXPECT_EQ(u"2024-01-05", f.date);
  EXPECT_EQ(u"09:07:03", f.time);
  EXPECT_EQ(u"2024-02-01", f.sourceDate);
  EXPECT_EQ(u"10:00:00", f.sourceTime);
  EXPECT_EQ(u"Main window", f.comment);

  Fields query = Split(list.LineOf(Record(u"d_emp.qry", 7, Local(2023, 12, 31, 23, 59, 58), u'x', u"Emp list")), false);
  EXPECT_EQ(u"7", query.size);
  EXPECT_EQ(u"2023-12-31", query.date);
  EXPECT_EQ(u"23:59:58", query.time);
  EXPECT_EQ(u"Emp list", query.comment);
}

TEST(ListingLine, NoTimeMeansNowAndEmptyCommentLeavesTheBlank) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  ListWindow list;
  lstrcpyW(list.Context()->dateFormat, u"yyyy");
  lstrcpyW(list.Context()->timeFormat, u"hh");
  auto line = list.LineOf(Record(u"a.srw", 0, 0, u'x', u""));
  EXPECT_EQ(u"sa.srw (x) (0) " + text::FromUtf8(std::to_string(local.tm_year + 1900)), line.substr(0, 19));
  EXPECT_EQ(u' ', line.back());
}

class CollectTest : public shrtest::LibraryFixture {};

// What a window node does: both patterns of its kind collected into one sorted list.
TEST_F(CollectTest, KindNodeListingOfALibrary) {
  std::u16string path = NewLibrary("demo.qxl");
  for (auto name : {u"w_main.win", u"w_main.srw", u"w_about.win", u"d_emp.srq", u"w_old.srw"})
    ASSERT_TRUE(Write(path, name, "x", u"note"));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ListWindow list;
  EXPECT_EQ(2, ShrLibraryListEntriesEx(library, u".*win$", ShrCollectEntry, list.Context()));
  EXPECT_EQ(2, ShrLibraryListEntriesEx(library, u".*srw$", ShrCollectEntry, list.Context()));
  ShrLibraryClose(library);
  std::vector<std::u16string> starts;
  for (const auto& line : list.Lines()) starts.push_back(line.substr(0, line.find(u" (")));
  EXPECT_EQ((std::vector<std::u16string>{u"sw_main.srw", u"sw_old.srw", u"ww_about.win", u"ww_main.win"}), starts);
  // The source line of an entry is found by the list's prefix search, as the kind node finds it.
  EXPECT_EQ(
      0, SendMessageW(list.Window(), LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"sw_main.srw")));
}
