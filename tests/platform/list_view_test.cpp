// List view and header: columns and their header, items and sub-items, state changes and their notifications,
// GETNEXTITEM and FINDITEM, sorting, hit tests, clicks, label editing and deletion.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

#include "notify_log.h"
#include "win/list_view_params.h"

namespace {

using Seq = std::vector<std::string>;

// Drives a list view and its header with the messages a program would send and checks both the
// answers and the notifications the parent gets. Row, Column and HitAt fill the structures those
// messages take; they store the caller's text pointer, so the text must outlive the call. The
// fixture keeps the current list in m_list, which its helpers act on, and turns each notification
// into a short string. Tests usually narrow the log with Only, empty it with ClearSeen, act, and
// then compare Seen; Answer sets what the parent returns.
LVITEMW Row(int index, const char16_t* label, LPARAM param = 0) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = index;
  item.pszText = const_cast<LPWSTR>(label);
  item.lParam = param;
  return item;
}

// The const_cast is needed because the same structure also serves for reading, where pszText is an
// output buffer. Inserting a column just reads the title.
LVCOLUMNW Column(const char16_t* title, int width) {
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<LPWSTR>(title);
  column.cx = width;
  return column;
}

// The flags, item and sub-item start at zero and are filled in by the hit test message.
LVHITTESTINFO HitAt(POINT at) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  return hit;
}

// Adds list view details to the notification log of the base class. The base SetUp runs first
// because Parent and Describe come from there.
class ListViewTest : public notifylog::NotifyTest {
 protected:
  void SetUp() override {
    NotifyTest::SetUp();
    // Produces the part of a log entry after the notification's name. The code in the header tells
    // which larger structure was sent, and the casts hold because each of those structures begins
    // with an NMHDR. A code not listed here is logged by its name alone.
    Describe([](NMHDR* header) -> std::string {
      switch (header->code) {
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED: {
          // States are written as old>new. LVIS_FOCUSED is 1 and LVIS_SELECTED is 2, so "0 0>3"
          // means that item 0 became selected and focused.
          auto* lv = reinterpret_cast<NMLISTVIEW*>(header);
          return std::to_string(lv->iItem) + " " + std::to_string(lv->uOldState) + ">" + std::to_string(lv->uNewState);
        }
        case LVN_INSERTITEM:
        case LVN_DELETEITEM:
        case LVN_BEGINDRAG:
        case LVN_BEGINRDRAG:
          return std::to_string(reinterpret_cast<NMLISTVIEW*>(header)->iItem);
        case LVN_COLUMNCLICK: return std::to_string(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        case NM_CLICK:
        case NM_DBLCLK:
        case NM_RCLICK:
        case LVN_ITEMACTIVATE: return std::to_string(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
        case LVN_BEGINLABELEDITW:
        case LVN_ENDLABELEDITW: {
          auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
          // A cancelled edit sends a null text, which has to be told apart from an empty label.
          return std::to_string(info->item.iItem) + " " +
                 (info->item.pszText ? text::ToUtf8(info->item.pszText) : std::string("(null)"));
        }
        case LVN_KEYDOWN: return std::to_string(reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey);
        case HDN_ITEMCLICKW:
        case HDN_DIVIDERDBLCLICKW:
        case HDN_BEGINTRACKW:
        case HDN_ENDTRACKW: return std::to_string(reinterpret_cast<NMHEADERW*>(header)->iItem);
        default: return "";
      }
    });
  }

  // Puts a new list into m_list without destroying the one before, so a test that wants the old
  // list gone, or wants its destruction logged, calls DestroyWindow itself. The default size
  // leaves room for several rows of 18 pixels.
  HWND MakeList(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS, int width = 400, int height = 200) {
    m_list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, Parent(),
                             reinterpret_cast<HMENU>(200), nullptr, nullptr);
    return m_list;
  }

  // A negative index means append, and the item count supplies the position. The return value is
  // where the list really put the row, which can differ from the index asked for in a sorted list.
  int Add(const char16_t* label, LPARAM param = 0, int index = -1) {
    LVITEMW item = Row(index < 0 ? ListView_GetItemCount(m_list) : index, label, param);
    return ListView_InsertItem(m_list, &item);
  }

  // Reads at most 63 characters, enough for the labels used here; the test with texts of 300
  // characters has a larger buffer of its own.
  std::string Text(int index, int sub = 0) {
    WCHAR buffer[64] = {};
    ListView_GetItemText(m_list, index, sub, buffer, 64);
    return text::ToUtf8(buffer);
  }

  Seq Labels() {
    Seq labels;
    for (int i = 0; i < ListView_GetItemCount(m_list); ++i) labels.push_back(Text(i));
    return labels;
  }

  // Returns the middle of the label in client coordinates, as the mouse messages want them. It
  // asks the list each time, so the point stays right after scrolling or a change of columns.
  POINT LabelPoint(int index) {
    RECT rect{};
    EXPECT_TRUE(ListView_GetItemRect(m_list, index, &rect, LVIR_LABEL));
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  // Sends the message straight to the list, so the real cursor and the message queue play no part.
  void Mouse(UINT message, POINT at, WPARAM keys = 0) { SendMessageW(m_list, message, keys, MAKELPARAM(at.x, at.y)); }

  // The press carries MK_LBUTTON and the release does not, because the key state describes the
  // buttons still down. Extra keys such as MK_SHIFT go with both.
  void Click(int index, WPARAM keys = 0) {
    POINT at = LabelPoint(index);
    Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON | keys);
    Mouse(WM_LBUTTONUP, at, keys);
  }

  std::vector<int> Selected() {
    std::vector<int> selected;
    // The search leaves out the row it starts from: -1 begins before the first row, and passing
    // the last hit moves on to the next one.
    for (int i = ListView_GetNextItem(m_list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(m_list, i, LVNI_SELECTED))
      selected.push_back(i);
    return selected;
  }

  HWND m_list = nullptr;
};

TEST_F(ListViewTest, ColumnsKeepTheirHeaderAndSubItemsInStep) {
  MakeList();
  HWND header = ListView_GetHeader(m_list);
  ASSERT_NE(nullptr, header);
  for (auto [title, width] : std::vector<std::pair<const char16_t*, int>>{{u"Name", 250}, {u"Size", 100}, {u"Type", 150}}) {
    LVCOLUMNW column = Column(title, width);
    // Using the header's current count as the index appends each column.
    ListView_InsertColumn(m_list, Header_GetItemCount(header), &column);
  }
  EXPECT_EQ(3, Header_GetItemCount(header));
  Add(u"w_main");
  ListView_SetItemText(m_list, 0, 1, const_cast<LPWSTR>(u"12"));
  ListView_SetItemText(m_list, 0, 2, const_cast<LPWSTR>(u"Window"));
  // Clearing the columns the way a browser does: a zero-width column first, then the others one by one.
  LVCOLUMNW placeholder = Column(u"", 0);
  // The empty column goes in at 0 and pushes the three real ones to 1, 2 and 3.
  EXPECT_EQ(0, ListView_InsertColumn(m_list, 0, &placeholder));
  // Deleting column 1 moves the next one into its place, so the same index serves until just the
  // placeholder at 0 is left and the call fails.
  int removed = 0;
  while (ListView_DeleteColumn(m_list, 1)) ++removed;
  EXPECT_EQ(3, removed);
  EXPECT_EQ(1, Header_GetItemCount(header));
  for (auto [title, index] : std::vector<std::pair<const char16_t*, int>>{{u"Name", 0}, {u"Version", 1}}) {
    LVCOLUMNW column = Column(title, 80);
    // "Name" goes in at 0 and "Version" at 1, so the placeholder is pushed to 1 and then to 2,
    // where the checks below look for it.
    EXPECT_EQ(index, ListView_InsertColumn(m_list, index, &column));
  }
  ListView_SetItemText(m_list, 0, 1, const_cast<LPWSTR>(u"1.0"));
  EXPECT_EQ("w_main", Text(0)) << "the label is sub-item 0 whatever happened to the columns";
  EXPECT_EQ("1.0", Text(0, 1));
  WCHAR title[32] = {};
  LVCOLUMNW read{};
  read.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  read.pszText = title;
  read.cchTextMax = 32;
  // The mask says which fields to fill, and cchTextMax bounds what is written into the title
  // buffer.
  ASSERT_TRUE(ListView_GetColumn(m_list, 2, &read));
  EXPECT_EQ(std::u16string(u""), title) << "the placeholder went to the end";
  EXPECT_EQ(0, read.cx);
  EXPECT_EQ(2, read.iSubItem);
  EXPECT_FALSE(ListView_GetColumn(m_list, 3, &read));
  EXPECT_FALSE(ListView_DeleteColumn(m_list, 7));
  EXPECT_FALSE(ListView_SetColumnWidth(m_list, 9, 10));
}

// Texts short enough to live in the cell and texts that need room of their own, set over one another, on the
// label and on a sub-item, and carried along when a column is put in front of the sub-item and taken away again.
TEST_F(ListViewTest, CellTextsOfEveryLengthSurviveResettingAndColumnMoves) {
  MakeList();
  for (int index = 0; index < 2; ++index) {
    LVCOLUMNW column = Column(index == 0 ? u"Name" : u"Value", 100);
    ListView_InsertColumn(m_list, index, &column);
  }
  Add(u"start");
  // A reader with 512 characters of room, since the fixture's Text would cut the 300 character
  // case.
  auto read = [&](int sub) {
    WCHAR buffer[512] = {};
    ListView_GetItemText(m_list, 0, sub, buffer, 512);
    return std::u16string(buffer);
  };
  // The lengths go up and down so that long texts replace short ones and the other way round. The
  // sub-item gets two characters more than the label, so the two cells differ in length as well as
  // in content.
  const std::u16string texts[] = {u"",
                                  u"a",
                                  u"2012-03-04 05:06:07",
                                  std::u16string(20, u'x'),
                                  std::u16string(21, u'y'),
                                  std::u16string(300, u'z'),
                                  u"short again",
                                  std::u16string(40, u'w'),
                                  u"b"};
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(text::ToUtf8(text));
    // The item and sub-item stay zero, which addresses the label of row 0.
    LVITEMW label{};
    label.mask = LVIF_TEXT;
    label.pszText = const_cast<LPWSTR>(text.c_str());
    ASSERT_TRUE(ListView_SetItem(m_list, &label));
    std::u16string value = u"v:" + text;
    ListView_SetItemText(m_list, 0, 1, const_cast<LPWSTR>(value.c_str()));
    EXPECT_EQ(text, read(0));
    EXPECT_EQ(value, read(1));
    // The new column 1 starts empty and the old one becomes 2; deleting it must bring the same
    // text back to 1.
    LVCOLUMNW between = Column(u"Between", 50);
    ASSERT_EQ(1, ListView_InsertColumn(m_list, 1, &between));
    EXPECT_EQ(value, read(2)) << "the sub-item moved up with its column";
    EXPECT_EQ(u"", read(1));
    ASSERT_TRUE(ListView_DeleteColumn(m_list, 1));
    EXPECT_EQ(value, read(1));
    EXPECT_EQ(text, read(0));
  }
}

// A row keeps its first few cells in itself and the rest in room of its own: cells set out of order, past that
// room and back, keep their texts when a column is put in front of them or taken away, for a row with many
// cells and a row with few.
TEST_F(ListViewTest, CellsBeyondTheRowsOwnRoomKeepTheirTexts) {
  MakeList(LVS_REPORT);
  constexpr int kColumns = 8;
  for (int index = 0; index < kColumns; ++index) {
    LVCOLUMNW column = Column(index == 0 ? u"Name" : u"Value", 60);
    ListView_InsertColumn(m_list, index, &column);
  }
  Add(u"many");
  Add(u"few");
  // Odd columns get a short text such as "cell 3" and even ones thirty equal letters, column 2
  // getting thirty times "c". Neighbouring cells therefore differ in length, and a cell that lands
  // in the wrong column is noticed.
  auto value = [](int sub) { return sub % 2 ? "cell " + std::to_string(sub) : std::string(30, static_cast<char>('a' + sub)); };
  // From the last column down: each cell goes in front of those set before it.
  for (int sub = kColumns - 1; sub >= 1; --sub) {
    const std::u16string text = text::FromUtf8(value(sub));
    ListView_SetItemText(m_list, 0, sub, const_cast<LPWSTR>(text.c_str()));
  }
  // The second row gets a single cell and leaves the one before it unset, so moving columns must
  // cope with gaps.
  ListView_SetItemText(m_list, 1, 2, const_cast<LPWSTR>(u"two"));
  for (int sub = 1; sub < kColumns; ++sub) EXPECT_EQ(value(sub), Text(0, sub)) << "column " << sub;

  LVCOLUMNW front = Column(u"Front", 40);
  // Everything from column 1 on moves up by one: cell n is now read at n + 1, and "two" goes from
  // 2 to 3.
  ASSERT_EQ(1, ListView_InsertColumn(m_list, 1, &front));
  EXPECT_EQ("", Text(0, 1));
  for (int sub = 1; sub < kColumns; ++sub) EXPECT_EQ(value(sub), Text(0, sub + 1)) << "column " << sub << " moved up";
  EXPECT_EQ("two", Text(1, 3));
  // Column 4 now holds what was cell 3, and that text goes with it. Cells 1 and 2 stay at 2 and 3,
  // while cells 4 to 7 come back from 5 to 8 to their first places. The short row's text at 3 lies
  // in front of the deleted column and does not move.
  ASSERT_TRUE(ListView_DeleteColumn(m_list, 4));
  for (int sub = 1; sub < 3; ++sub) EXPECT_EQ(value(sub), Text(0, sub + 1)) << "column " << sub << " kept";
  for (int sub = 4; sub < kColumns; ++sub) EXPECT_EQ(value(sub), Text(0, sub)) << "column " << sub << " moved down";
  EXPECT_EQ("two", Text(1, 3));
  EXPECT_EQ("many", Text(0));
  EXPECT_EQ("few", Text(1));
}

TEST_F(ListViewTest, ColumnsSizeToTheirContents) {
  MakeList();  // no font: 7-pixel characters
  LVCOLUMNW name = Column(u"Name", 50), size = Column(u"Modification Date", 20);
  ListView_InsertColumn(m_list, 0, &name);
  ListView_InsertColumn(m_list, 1, &size);
  Add(u"abc");
  Add(u"a longer name");
  ListView_SetItemText(m_list, 0, 1, const_cast<LPWSTR>(u"1"));
  EXPECT_EQ(4 * 7, ListView_GetStringWidth(m_list, u"Name"));
  EXPECT_TRUE(ListView_SetColumnWidth(m_list, 0, LVSCW_AUTOSIZE));
  // "a longer name" has 13 characters, so the width is 13 * 7 + 12 = 103.
  EXPECT_EQ(13 * 7 + 12, ListView_GetColumnWidth(m_list, 0)) << "the widest label and some room";
  EXPECT_TRUE(ListView_SetColumnWidth(m_list, 1, LVSCW_AUTOSIZE));
  // The long title is left out of this measure: the widest cell is "1", which gives 7 + 12 = 19.
  EXPECT_EQ(7 + 12, ListView_GetColumnWidth(m_list, 1));
  EXPECT_TRUE(ListView_SetColumnWidth(m_list, 1, LVSCW_AUTOSIZE_USEHEADER));
  // The title's 17 characters need at least 131 pixels. The check is a lower bound, so the header
  // may add room of its own.
  EXPECT_GE(ListView_GetColumnWidth(m_list, 1), 17 * 7 + 12) << "the header text counts too";
  // A "fit column" command sends the list a divider double click of its own.
  ListView_SetColumnWidth(m_list, 0, 10);
  // The list acts on the code and the item number in this message; it was first narrowed to 10 so
  // that the fit shows.
  NMHEADERW fit{};
  fit.hdr = {Parent(), 1003, HDN_DIVIDERDBLCLICKW};
  fit.iItem = 0;
  SendMessageW(m_list, WM_NOTIFY, 1003, reinterpret_cast<LPARAM>(&fit));
  EXPECT_EQ(13 * 7 + 12, ListView_GetColumnWidth(m_list, 0));
  // The header is a window with widths of its own, so it is asked separately whether it took over
  // the new width.
  RECT headerItem{};
  ASSERT_TRUE(Header_GetItemRect(ListView_GetHeader(m_list), 0, &headerItem));
  EXPECT_EQ(13 * 7 + 12, headerItem.right - headerItem.left) << "the header follows";
}

TEST_F(ListViewTest, TheHeaderReportsClicksAndDividerDrags) {
  MakeList();
  LVCOLUMNW name = Column(u"Name", 100), size = Column(u"Size", 60);
  ListView_InsertColumn(m_list, 0, &name);
  ListView_InsertColumn(m_list, 1, &size);
  Add(u"entry");
  HWND header = ListView_GetHeader(m_list);
  Only({LVN_COLUMNCLICK, HDN_ITEMCLICKW, HDN_DIVIDERDBLCLICKW, HDN_BEGINTRACKW, HDN_ENDTRACKW, HDN_ITEMCHANGINGW,
        HDN_ITEMCHANGEDW});
  ClearSeen();
  // The mouse goes to the header and not to the list; y = 5 lies inside its single row.
  auto mouse = [&](UINT message, int x) { SendMessageW(header, message, 0, MAKELPARAM(x, 5)); };
  // "Name" covers 0 to 100 and "Size" 100 to 160, so x = 130 is a click on column 1. The header's
  // own notification arrives first, followed by the one the list derives from it.
  mouse(WM_LBUTTONDOWN, 130);
  mouse(WM_LBUTTONUP, 130);
  EXPECT_EQ((Seq{"HDN_ITEMCLICK 1", "LVN_COLUMNCLICK 1"}), Seen());
  ClearSeen();
  mouse(WM_LBUTTONDOWN, 100);  // the divider after "Name"
  // Dragging the divider from 100 to 140 widens column 0 by 40. The width is applied after the
  // tracking ends, with a changing and changed pair.
  mouse(WM_MOUSEMOVE, 140);
  mouse(WM_LBUTTONUP, 140);
  EXPECT_EQ((Seq{"HDN_BEGINTRACK 0", "HDN_ENDTRACK 0", "HDN_ITEMCHANGING", "HDN_ITEMCHANGED"}), Seen());
  EXPECT_EQ(140, ListView_GetColumnWidth(m_list, 0));
  ClearSeen();
  // A nonzero answer refuses the change, so the drag to 90 leaves the width at 140 and the divider
  // where the next press expects it.
  Answer(HDN_ITEMCHANGINGW, [](NMHDR*) { return 1; });
  mouse(WM_LBUTTONDOWN, 140);
  mouse(WM_LBUTTONUP, 90);
  EXPECT_EQ(140, ListView_GetColumnWidth(m_list, 0)) << "the parent vetoed the change";
  // The answer stays in force until it is replaced, and the refusal would also block the fitting
  // below.
  Answer(HDN_ITEMCHANGINGW, [](NMHDR*) { return 0; });
  ClearSeen();
  mouse(WM_LBUTTONDBLCLK, 140);
  EXPECT_EQ("HDN_DIVIDERDBLCLICK 0", Seen().front());
  // The longest label in the column is "entry", which gives 5 * 7 + 12 = 47.
  EXPECT_EQ(5 * 7 + 12, ListView_GetColumnWidth(m_list, 0)) << "a divider double click fits the column";
}

TEST_F(ListViewTest, InsertionByPositionAndBySortedStyle) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<std::pair<const char16_t*, int>> inserts;  // label and index
    Seq expected;
  };
  // An index past the end appends: with "b" in the list, "c" at 5 lands at 1, and "a" at 0 then
  // pushes both down. With a sort style the position comes from the label, compared without regard
  // to case, and a label equal to an earlier one goes behind it.
  const Case cases[] = {
      {"at the end and in front", 0, {{u"b", 0}, {u"c", 5}, {u"a", 0}}, {"a", "b", "c"}},
      {"ascending ignores the index", LVS_SORTASCENDING, {{u"delta", 0}, {u"Alpha", 0}, {u"charlie", 9}, {u"bravo", 0}},
       {"Alpha", "bravo", "charlie", "delta"}},
      {"descending", LVS_SORTDESCENDING, {{u"b", 0}, {u"c", 0}, {u"a", 0}}, {"c", "b", "a"}},
      {"equal labels keep their order", LVS_SORTASCENDING, {{u"x", 0}, {u"X", 0}}, {"x", "X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeList(LVS_REPORT | c.style);
    // The log is emptied and narrowed after the list is created, so its size equals the number of
    // insertions.
    ClearSeen();
    Only({LVN_INSERTITEM});
    for (auto [label, index] : c.inserts) {
      LVITEMW item = Row(index, label);
      EXPECT_GE(ListView_InsertItem(m_list, &item), 0);
    }
    EXPECT_EQ(c.expected, Labels());
    EXPECT_EQ(c.inserts.size(), Seen().size()) << "one LVN_INSERTITEM each";
    DestroyWindow(m_list);
  }
  MakeList();
  LVITEMW bad = Row(-1, u"x");
  EXPECT_EQ(-1, ListView_InsertItem(m_list, &bad));
  // The index is valid this time, so the refusal comes from the sub-item alone.
  bad = Row(0, u"x");
  bad.iSubItem = 1;
  EXPECT_EQ(-1, ListView_InsertItem(m_list, &bad)) << "sub-items are set, not inserted";
}

TEST_F(ListViewTest, StateChangesNotifyAndKeepOneFocus) {
  MakeList(LVS_REPORT);
  for (auto label : {u"a", u"b", u"c"}) Add(label);
  Only({LVN_ITEMCHANGING, LVN_ITEMCHANGED});
  ClearSeen();
  // The state and the mask are both 3, selected and focused, and a single pair of notifications
  // reports the two bits together.
  ListView_SetItemState(m_list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ((Seq{"LVN_ITEMCHANGING 0 0>3", "LVN_ITEMCHANGED 0 0>3"}), Seen());
  ClearSeen();
  ListView_SetItemState(m_list, 0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Seq{}, Seen()) << "no change, no notification";
  // Item 0 keeps its selection and loses the focus, 3>2; then item 2 gains the focus without being
  // selected, 0>1.
  ListView_SetItemState(m_list, 2, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_EQ((Seq{"LVN_ITEMCHANGING 0 3>2", "LVN_ITEMCHANGED 0 3>2", "LVN_ITEMCHANGING 2 0>1",
                 "LVN_ITEMCHANGED 2 0>1"}),
            Seen())
      << "the focus leaves its old item first";
  ClearSeen();
  ListView_SetItemState(m_list, -1, 0, LVIS_SELECTED);
  EXPECT_EQ((Seq{"LVN_ITEMCHANGING -1 0>0", "LVN_ITEMCHANGED -1 0>0"}), Seen()) << "all items: one pair for -1";
  EXPECT_EQ(0u, ListView_GetSelectedCount(m_list));
  ClearSeen();
  // A nonzero answer to LVN_ITEMCHANGING is a veto: no LVN_ITEMCHANGED follows and the state stays
  // as it was.
  Answer(LVN_ITEMCHANGING, [](NMHDR*) { return 1; });
  ListView_SetItemState(m_list, 1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ((Seq{"LVN_ITEMCHANGING 1 0>2"}), Seen());
  EXPECT_EQ(0u, ListView_GetItemState(m_list, 1, LVIS_SELECTED)) << "vetoed";
  EXPECT_EQ(0u, ListView_GetItemState(m_list, 7, LVIS_SELECTED));
  // The message is sent directly because the ListView_SetItemState macro gives no result to check.
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  EXPECT_FALSE(SendMessageW(m_list, LVM_SETITEMSTATE, 7, reinterpret_cast<LPARAM>(&state)));

  // A single-selection list lets go of the old selection when another item is selected.
  MakeList(LVS_REPORT | LVS_SINGLESEL);
  Add(u"a");
  Add(u"b");
  // Lifts the veto set above, which would otherwise also refuse the selections in the new list.
  Answer(LVN_ITEMCHANGING, [](NMHDR*) { return 0; });
  ListView_SetItemState(m_list, 0, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(m_list, 1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ((std::vector<int>{1}), Selected());
}

TEST_F(ListViewTest, GetNextItemFollowsFlagsAndDirections) {
  MakeList(LVS_REPORT);
  for (int i = 0; i < 6; ++i) Add(text::Format(u"row %d", i).c_str());
  // Rows 1, 3 and 4 are selected, 3 also has the focus and 5 is cut; the expected numbers below
  // follow from this.
  for (int i : {1, 3, 4}) ListView_SetItemState(m_list, i, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(m_list, 3, LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_SetItemState(m_list, 5, LVIS_CUT, LVIS_CUT);
  struct Case {
    int start;
    UINT flags;
    int expected;
  };
  // The starting row is left out of the search, so the focused row 3 is not found from 3. Flags
  // combine: above 3 the nearest selected row is 1, because row 2 is not selected. Left and right
  // lead nowhere in report view. A start past the end finds nothing, while -7 acts like -1 and
  // begins at the top.
  const Case cases[] = {
      {-1, LVNI_ALL, 0},       {0, LVNI_ALL, 1},         {5, LVNI_ALL, -1},
      {-1, LVNI_SELECTED, 1},  {1, LVNI_SELECTED, 3},    {4, LVNI_SELECTED, -1},
      {-1, LVNI_FOCUSED, 3},   {3, LVNI_FOCUSED, -1},    {-1, LVNI_SELECTED | LVNI_FOCUSED, 3},
      {-1, LVNI_CUT, 5},       {4, LVNI_SELECTED | LVNI_PREVIOUS, 3},
      {3, LVNI_ABOVE, 2},      {3, LVNI_BELOW, 4},       {0, LVNI_ABOVE, -1},
      {3, LVNI_ABOVE | LVNI_SELECTED, 1},                {3, LVNI_TORIGHT, -1},
      {-1, LVNI_BELOW, -1},    {42, LVNI_ALL, -1},       {-7, LVNI_ALL, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ListView_GetNextItem(m_list, c.start, c.flags)) << "from " << c.start << " flags " << c.flags;
  // In the list view's columns, left and right move by a column of rows.
  SendMessageW(m_list, LVM_SETVIEW, LV_VIEW_LIST, 0);
  int perColumn = static_cast<int>(SendMessageW(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
  // Row 0's neighbour to the right is the first row of the next column. If a column holds more
  // than 5 of the 6 rows there is no second column, and the answer is -1.
  EXPECT_EQ(perColumn > 5 ? -1 : perColumn, ListView_GetNextItem(m_list, 0, LVNI_TORIGHT));
}

// However an item's state was set, the searches for it find it, also in a list emptied and filled again
// (a list just filled holds no selection or focus, and is not walked to learn so).
TEST_F(ListViewTest, StatesAreFoundHoweverTheyWereSetAfterTheListEmptied) {
  constexpr UINT kBoth = LVIS_SELECTED | LVIS_FOCUSED;
  struct Way {
    const char* name;
    std::function<void()> set;  // selects and focuses row 2, or selects every row and focuses row 2
    // How many rows are selected afterwards: 1 where row 2 alone is selected, 4 where every row of
    // the refilled list is.
    UINT selected;
  };
  // Each way reaches the state by another call, and all of them must leave the focus on row 2.
  const Way ways[] = {
      {"inserted with its state",
       [this] {
         LVITEMW item = Row(2, u"new");
         item.mask |= LVIF_STATE;
         item.state = item.stateMask = kBoth;
         ListView_InsertItem(m_list, &item);
       },
       1},
      {"one item's state", [this] { ListView_SetItemState(m_list, 2, kBoth, kBoth); }, 1},
      {"by LVM_SETITEM",
       [this] {
         LVITEMW item{};
         item.mask = LVIF_STATE;
         item.iItem = 2;
         item.state = item.stateMask = kBoth;
         ListView_SetItem(m_list, &item);
       },
       1},
      {"every item's selection, then one focus",
       [this] {
         ListView_SetItemState(m_list, -1, LVIS_SELECTED, LVIS_SELECTED);
         ListView_SetItemState(m_list, 2, LVIS_FOCUSED, LVIS_FOCUSED);
       },
       4},
  };
  // Emptying at once and row by row are different calls, so each way of setting the state is tried
  // after both.
  const std::pair<const char*, std::function<void()>> empties[] = {
      {"all at once", [this] { ListView_DeleteAllItems(m_list); }},
      {"one by one",
       [this] {
         while (ListView_GetItemCount(m_list) > 0) ListView_DeleteItem(m_list, 0);
       }},
  };
  for (const auto& [emptyName, empty] : empties) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.name) + ", emptied " + emptyName);
      MakeList(LVS_REPORT);
      for (auto label : {u"a", u"b", u"c"}) Add(label);
      // Gives the old list a selection and a focus, which must not show up at row 1 of the
      // refilled list.
      ListView_SetItemState(m_list, 1, kBoth, kBoth);
      empty();
      for (auto label : {u"d", u"e", u"f", u"g"}) Add(label);
      // The refilled list must report neither focus nor selection before the way under test runs;
      // otherwise the later finds would prove nothing.
      EXPECT_EQ(-1, ListView_GetNextItem(m_list, -1, LVNI_FOCUSED));
      EXPECT_EQ(-1, ListView_GetNextItem(m_list, -1, LVNI_SELECTED));
      EXPECT_EQ(0u, ListView_GetSelectedCount(m_list));
      way.set();
      EXPECT_EQ(2, ListView_GetNextItem(m_list, -1, LVNI_FOCUSED));
      // With two flags a row must have both states, so in the case where all rows are selected the
      // focus decides.
      EXPECT_EQ(2, ListView_GetNextItem(m_list, 1, LVNI_SELECTED | LVNI_FOCUSED));
      // Where nothing was inserted the list has four rows, so 4 is one past the last. A backward
      // search may begin there.
      EXPECT_EQ(2, ListView_GetNextItem(m_list, 4, LVNI_FOCUSED | LVNI_PREVIOUS));
      EXPECT_EQ(way.selected, ListView_GetSelectedCount(m_list));
      // The focus moves on to another row: the old one loses it.
      ListView_SetItemState(m_list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
      EXPECT_EQ(0, ListView_GetNextItem(m_list, -1, LVNI_FOCUSED));
      EXPECT_EQ(-1, ListView_GetNextItem(m_list, 0, LVNI_FOCUSED));
      DestroyWindow(m_list);
    }
  }
}

TEST_F(ListViewTest, FindItemByDataTextPrefixAndWrapping) {
  MakeList(LVS_REPORT);
  int i = 0;
  // The data are 100 plus the row, so a search for 102 must give row 2.
  for (auto label : {u"Library", u"libs", u"Workspace", u"library"}) Add(label, 100 + i++);
  struct Case {
    const char* name;
    UINT flags;
    const char16_t* text;
    LPARAM param;
    int start;
    int expected;
  };
  // Text is compared without case, and the row given as the start is left out: "library" from 0
  // skips "Library" and finds row 3. From row 3 the same text is found just with LVFI_WRAP, which
  // continues at the top. A wrapped search for an absent text must still come to an end with -1.
  const Case cases[] = {
      {"data", LVFI_PARAM, nullptr, 102, -1, 2},
      {"text ignores case", LVFI_STRING, u"LIBRARY", 0, -1, 0},
      {"text after the start", LVFI_STRING, u"library", 0, 0, 3},
      {"prefix", LVFI_STRING | LVFI_PARTIAL, u"lib", 0, 0, 1},
      {"no wrap", LVFI_STRING, u"Library", 0, 3, -1},
      {"wrap", LVFI_STRING | LVFI_WRAP, u"Library", 0, 3, 0},
      {"absent", LVFI_STRING | LVFI_WRAP, u"Target", 0, -1, -1},
      {"absent data", LVFI_PARAM, nullptr, 7, -1, -1},
  };
  for (const auto& c : cases) {
    LVFINDINFOW find{};
    find.flags = c.flags;
    find.psz = c.text;
    find.lParam = c.param;
    EXPECT_EQ(c.expected, ListView_FindItem(m_list, c.start, &find)) << c.name;
  }
}

// Sort callbacks see the list through a global: the callback has no other way to reach it.
HWND g_sorted = nullptr;
std::vector<std::string> g_seenInCallback;

TEST_F(ListViewTest, SortingIsStableUsesOriginalIndexesAndSurvivesBadComparators) {
  MakeList(LVS_REPORT);
  // Keys in the data: 2, 1, 2, 1, 0: equal keys must keep their order.
  const std::vector<std::pair<const char16_t*, LPARAM>> rows = {{u"b1", 2}, {u"a1", 1}, {u"b2", 2}, {u"a2", 1}, {u"z", 0}};
  for (auto [label, key] : rows) Add(label, key);
  // Marks "b2" with selection and focus, so that its state can be followed through the sort.
  ListView_SetItemState(m_list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // LVM_SORTITEMS hands the comparator the items' data. Keys 0, 1, 1, 2, 2 give z, then a1 before
  // a2 and b1 before b2, as they were inserted.
  ListView_SortItems(m_list, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }, 0);
  EXPECT_EQ((Seq{"z", "a1", "a2", "b1", "b2"}), Labels());
  EXPECT_EQ(4, ListView_GetNextItem(m_list, -1, LVNI_FOCUSED)) << "the state goes with its item";
  EXPECT_EQ("b2", Text(ListView_GetNextItem(m_list, -1, LVNI_SELECTED)));

  // The comparators are passed as plain function pointers, so the lambdas cannot capture and the
  // list has to be reachable from outside them.
  g_sorted = m_list;
  g_seenInCallback.clear();
  // By index: the callback reads the labels of the indexes it is given; they must still name those items.
  ListView_SortItemsEx(
      m_list,
      [](LPARAM a, LPARAM b, LPARAM) {
        // LVM_SORTITEMSEX passes row indexes instead of data. The labels read here stay right just
        // as long as the rows are not rearranged while the sort is still comparing.
        WCHAR first[16], second[16];
        ListView_GetItemText(g_sorted, static_cast<int>(a), 0, first, 16);
        ListView_GetItemText(g_sorted, static_cast<int>(b), 0, second, 16);
        return -lstrcmpW(first, second);
      },
      0);
  EXPECT_EQ((Seq{"z", "b2", "b1", "a2", "a1"}), Labels());
  // The selection mark stays with its item through both kinds of sort.
  SendMessageW(m_list, LVM_SETSELECTIONMARK, 0, 1);
  // The mark was set on row 1, which is "b2" at that moment. Sorting by falling data moves it to
  // row 0, and the mark must go along.
  ListView_SortItems(m_list, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
  EXPECT_EQ((Seq{"b2", "b1", "a2", "a1", "z"}), Labels());
  EXPECT_EQ("b2", Text(static_cast<int>(SendMessageW(m_list, LVM_GETSELECTIONMARK, 0, 0))));
  // The arguments are indexes here, so b - a simply reverses the present order.
  ListView_SortItemsEx(m_list, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
  EXPECT_EQ((Seq{"z", "a1", "a2", "b1", "b2"}), Labels());
  EXPECT_EQ("b2", Text(static_cast<int>(SendMessageW(m_list, LVM_GETSELECTIONMARK, 0, 0))));

  // The fixed seed makes the sequence of answers the same on each run. The static pointer brings
  // the generator into a lambda that cannot capture.
  std::mt19937 random(3);
  static std::mt19937* s_random;
  s_random = &random;
  for (int round = 0; round < 20; ++round) {
    ListView_SortItems(
        m_list,
        [](LPARAM, LPARAM, LPARAM) {
          ListView_DeleteItem(g_sorted, 0);  // refused while sorting
          // Answers from -2 to 2 without any consistent order: the sort must still finish, and
          // neither lose nor double an item.
          return static_cast<int>((*s_random)() % 5) - 2;
        },
        0);
  }
  Seq labels = Labels();
  // The order after such sorts means nothing, so the labels are sorted before they are compared.
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ((Seq{"a1", "a2", "b1", "b2", "z"}), labels) << "still the same five items";
  EXPECT_FALSE(ListView_SortItems(m_list, nullptr, 0));
}

TEST_F(ListViewTest, HitTestsInReportViewWithImages) {
  MakeList(LVS_REPORT);  // no font: 18-pixel rows
  HIMAGELIST states = ImageList_Create(7, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
  ImageList_SetImageCount(states, 3);
  HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 2, 2);
  ImageList_SetImageCount(small, 1);
  ListView_SetImageList(m_list, states, LVSIL_STATE);
  ListView_SetImageList(m_list, small, LVSIL_SMALL);
  LVCOLUMNW name = Column(u"Name", 100), size = Column(u"Size", 50);
  ListView_InsertColumn(m_list, 0, &name);
  ListView_InsertColumn(m_list, 1, &size);
  Add(u"first");
  Add(u"second");
  // Row 1 gets a state image so that there is something to hit at the far left of the row.
  ListView_SetItemState(m_list, 1, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
  RECT headerRect{};
  GetWindowRect(ListView_GetHeader(m_list), &headerRect);
  // The rows start below the header, so its height is measured and added to each y; rows are 18
  // high and + 9 is the middle of one.
  int header = headerRect.bottom - headerRect.top;
  EXPECT_GT(header, 0);
  struct Case {
    POINT at;
    UINT flags;
    int item;
  };
  // From the left, row 1 has the state image in x 0 to 6, the small image in 7 to 22 and then the
  // label, so 3, 10 and 40 hit one each. x = 120 lies in the second column, which does not count
  // as the item here. Two rows end at header + 36, so header + 54 is empty space, and y = 500 is
  // below the 200 pixel window.
  const Case cases[] = {
      {{3, header + 18 + 9}, LVHT_ONITEMSTATEICON, 1}, {{10, header + 18 + 9}, LVHT_ONITEMICON, 1},
      {{40, header + 18 + 9}, LVHT_ONITEMLABEL, 1},    {{10, header + 9}, LVHT_ONITEMICON, 0},
      {{120, header + 9}, LVHT_NOWHERE, -1},           {{300, header + 9}, LVHT_NOWHERE, -1},
      {{40, header + 3 * 18}, LVHT_NOWHERE, -1},       {{40, 500}, LVHT_BELOW, -1},
  };
  for (const auto& c : cases) {
    LVHITTESTINFO hit = HitAt(c.at);
    EXPECT_EQ(c.item, ListView_HitTest(m_list, &hit)) << c.at.x << "," << c.at.y;
    EXPECT_EQ(c.flags, hit.flags) << c.at.x << "," << c.at.y;
  }
  // The sub-item test accepts the same point the plain test refused: 120 falls into column 1,
  // which spans 100 to 150.
  LVHITTESTINFO sub = HitAt({120, header + 9});
  EXPECT_EQ(0, ListView_SubItemHitTest(m_list, &sub));
  EXPECT_EQ(1, sub.iSubItem);
  ListView_SetExtendedListViewStyle(m_list, LVS_EX_FULLROWSELECT);
  LVHITTESTINFO full = HitAt({120, header + 9});
  EXPECT_EQ(0, ListView_HitTest(m_list, &full)) << "a full-row list selects from any column";
  // LVM_GETSUBITEMRECT takes its input in the rectangle itself, the column in top and the part
  // wanted in left, and then overwrites it with the result.
  RECT subRect{};
  subRect.top = 1;
  subRect.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageW(m_list, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&subRect)));
  EXPECT_EQ(100, subRect.left);
  EXPECT_EQ(150, subRect.right);
  RECT bad{};
  EXPECT_FALSE(ListView_GetItemRect(m_list, 2, &bad, LVIR_BOUNDS));
  // The list was made without LVS_SHAREIMAGELISTS, so it owns both image lists and destroys them
  // with itself. The test must not free them.
  DestroyWindow(m_list);
  EXPECT_EQ(0, ImageList_GetImageCount(small)) << "an unshared image list goes with its list";
  EXPECT_FALSE(ImageList_Destroy(states));
}

TEST_F(ListViewTest, ClicksSelectOnPressAndTellTheParentOnRelease) {
  MakeList(LVS_REPORT);
  LVCOLUMNW name = Column(u"Name", 120);
  ListView_InsertColumn(m_list, 0, &name);
  for (auto label : {u"a", u"b", u"c", u"d"}) Add(label);
  Only({LVN_ITEMCHANGED, NM_CLICK, NM_DBLCLK, LVN_ITEMACTIVATE, NM_RCLICK, LVN_BEGINDRAG});
  ClearSeen();
  Click(1);
  // The state changes on the press and NM_CLICK comes with the release; one change covers
  // selection and focus.
  EXPECT_EQ((Seq{"LVN_ITEMCHANGED 1 0>3", "NM_CLICK 1"}), Seen());
  // The earlier click on row 1 set the mark, so the range runs from 1 to 3.
  Click(3, MK_SHIFT);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), Selected()) << "shift selects the range from the mark";
  Click(2, MK_CONTROL);
  EXPECT_EQ((std::vector<int>{1, 3}), Selected()) << "control toggles";
  Click(0);
  EXPECT_EQ((std::vector<int>{0}), Selected());
  ClearSeen();
  POINT at = LabelPoint(0);
  SendMessageW(m_list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  EXPECT_EQ((Seq{"NM_DBLCLK 0", "LVN_ITEMACTIVATE 0"}), Seen());
  ClearSeen();
  // A point 100 pixels below the last row is still inside the list but on no item, so the
  // notifications carry -1.
  POINT nowhere = LabelPoint(3);
  nowhere.y += 100;
  Mouse(WM_LBUTTONDOWN, nowhere, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, nowhere);
  EXPECT_EQ((Seq{"LVN_ITEMCHANGED -1 0>0", "NM_CLICK -1"}), Seen()) << "empty space lets go of the selection";
  ClearSeen();
  // Row 0 lost its selection to the click on empty space but kept the focus, hence 1>0 when row 2
  // takes over. Moving 30 pixels with the button down turns the press into a drag, and the release
  // then sends no NM_CLICK.
  Mouse(WM_LBUTTONDOWN, LabelPoint(2), MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, {LabelPoint(2).x + 30, LabelPoint(2).y + 30}, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, {LabelPoint(2).x + 30, LabelPoint(2).y + 30});
  EXPECT_EQ((Seq{"LVN_ITEMCHANGED 0 1>0", "LVN_ITEMCHANGED 2 0>3", "LVN_BEGINDRAG 2"}), Seen())
      << "the focus moves with the selection; a drag is no click";
  ClearSeen();
  Mouse(WM_RBUTTONDOWN, LabelPoint(1), MK_RBUTTON);
  Mouse(WM_RBUTTONUP, LabelPoint(1));
  // Just the last entry is compared, since the press may also have changed the selection.
  EXPECT_EQ("NM_RCLICK 1", Seen().back());
  EXPECT_EQ(1, ContextMenus());
}

TEST_F(ListViewTest, StateImageClicksReachTheParentWithTheirHit) {
  // A page that keeps its own check marks as state images 1 and 2 and toggles them on NM_CLICK.
  MakeList(LVS_REPORT);
  HIMAGELIST marks = ImageList_Create(16, 16, ILC_COLOR24, 2, 0);
  ImageList_SetImageCount(marks, 2);
  ListView_SetImageList(m_list, marks, LVSIL_STATE);
  LVCOLUMNW name = Column(u"Name", 120);
  ListView_InsertColumn(m_list, 0, &name);
  Add(u"w_main");
  // INDEXTOSTATEIMAGEMASK puts the one-based image number into bits 12 and up, so image 1 is
  // 0x1000; shifting right by 12 gives it back.
  ListView_SetItemState(m_list, 0, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
  UINT hitFlags = 0;
  // Acts as the page would: it tests the click point again to learn whether the state image was
  // hit, and switches between images 1 and 2. This runs inside the list's own mouse handling, so
  // the list must accept a state change at that time.
  Answer(NM_CLICK, [&](NMHDR* header) -> LRESULT {
    auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
    LVHITTESTINFO hit = HitAt(click->ptAction);
    ListView_HitTest(m_list, &hit);
    hitFlags = hit.flags;
    if (hit.flags & LVHT_ONITEMSTATEICON) {
      UINT image = ListView_GetItemState(m_list, hit.iItem, LVIS_STATEIMAGEMASK) >> 12;
      ListView_SetItemState(m_list, hit.iItem, INDEXTOSTATEIMAGEMASK(image == 1 ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    return 0;
  });
  RECT icon{};
  ListView_GetItemRect(m_list, 0, &icon, LVIR_ICON);
  // The state image sits directly left of the icon rectangle, so four pixels to the left lands in
  // it.
  POINT box{icon.left - 4, (icon.top + icon.bottom) / 2};
  Mouse(WM_LBUTTONDOWN, box, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, box);
  EXPECT_EQ(static_cast<UINT>(LVHT_ONITEMSTATEICON), hitFlags);
  EXPECT_EQ(2u, ListView_GetItemState(m_list, 0, LVIS_STATEIMAGEMASK) >> 12);
  // The list would destroy a state image list it still holds when it goes, so the marks are
  // detached before the test destroys them.
  ListView_SetImageList(m_list, nullptr, LVSIL_STATE);
  ImageList_Destroy(marks);

  // With LVS_EX_CHECKBOXES the list keeps the marks itself.
  MakeList(LVS_REPORT);
  ListView_SetExtendedListViewStyle(m_list, LVS_EX_CHECKBOXES);
  ListView_InsertColumn(m_list, 0, &name);
  Add(u"d_orders");
  EXPECT_FALSE(ListView_GetCheckState(m_list, 0));
  ListView_GetItemRect(m_list, 0, &icon, LVIR_ICON);
  // Just the press is sent. NM_CLICK comes with a release, so the handler above takes no part and
  // the check mark must come from the list.
  Mouse(WM_LBUTTONDOWN, {icon.left - 4, (icon.top + icon.bottom) / 2}, MK_LBUTTON);
  EXPECT_TRUE(ListView_GetCheckState(m_list, 0));
  ListView_SetCheckState(m_list, 0, FALSE);
  EXPECT_FALSE(ListView_GetCheckState(m_list, 0));
}

TEST_F(ListViewTest, LabelEditingOffersTheEditToTheParent) {
  MakeList();
  LVCOLUMNW name = Column(u"Name", 120);
  ListView_InsertColumn(m_list, 0, &name);
  Add(u"old.srw");
  std::u16string savedLabel;
  // Reads the edit control from inside the notification, which proves that the control already
  // exists and holds the label when the parent is asked. Returning 0 lets the edit go on.
  Answer(LVN_BEGINLABELEDITW, [&](NMHDR*) -> LRESULT {
    WCHAR buffer[81] = {};
    if (HWND edit = ListView_GetEditControl(m_list)) GetWindowTextW(edit, buffer, 81);
    savedLabel = buffer;
    return 0;
  });
  // A nonzero answer accepts the new text; without it the label would stay "old.srw" after the
  // edit.
  Answer(LVN_ENDLABELEDITW, [](NMHDR*) { return 1; });
  Only({LVN_BEGINLABELEDITW, LVN_ENDLABELEDITW});
  ClearSeen();
  // Win32 requires the list to have the focus before a label edit can start.
  SetFocus(m_list);
  HWND edit = ListView_EditLabel(m_list, 0);
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(u"old.srw", savedLabel);
  SetWindowTextW(edit, u"new.srw");
  // Enter ends the edit and offers its text to the parent, which the pair of entries below shows.
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ((Seq{"LVN_BEGINLABELEDIT 0 old.srw", "LVN_ENDLABELEDIT 0 new.srw"}), Seen());
  EXPECT_EQ("new.srw", Text(0));
  ClearSeen();
  edit = ListView_EditLabel(m_list, 0);
  // The edit control is destroyed along with the loss of focus, so its handle must be invalid
  // right afterwards.
  SetFocus(Parent());  // losing the focus ends the edit with its text
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ("LVN_ENDLABELEDIT 0 new.srw", Seen().back());
  ClearSeen();
  edit = ListView_EditLabel(m_list, 0);
  // Row -1 starts no edit and ends the running one, and the parent is told with a null text.
  EXPECT_EQ(nullptr, ListView_EditLabel(m_list, -1)) << "-1 cancels";
  EXPECT_EQ("LVN_ENDLABELEDIT 0 (null)", Seen().back());
  EXPECT_EQ(nullptr, ListView_EditLabel(m_list, 5));
}

TEST_F(ListViewTest, DeletionTellsTheParentUnlessItAsksNotTo) {
  struct Case {
    const char* name;
    LRESULT allAnswer;
    Seq expected;
  };
  // The answer to LVN_DELETEALLITEMS decides: 0 has every row reported, from the last to the
  // first, and 1 suppresses the single reports. The rows go in both cases.
  const Case cases[] = {
      {"each item", 0, {"LVN_DELETEALLITEMS", "LVN_DELETEITEM 2", "LVN_DELETEITEM 1", "LVN_DELETEITEM 0"}},
      {"all at once", 1, {"LVN_DELETEALLITEMS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeList();
    for (auto label : {u"a", u"b", u"c"}) Add(label);
    Answer(LVN_DELETEALLITEMS, [&](NMHDR*) { return c.allAnswer; });
    Only({LVN_DELETEALLITEMS, LVN_DELETEITEM});
    ClearSeen();
    EXPECT_TRUE(ListView_DeleteAllItems(m_list));
    EXPECT_EQ(c.expected, Seen());
    EXPECT_EQ(0, ListView_GetItemCount(m_list));
    DestroyWindow(m_list);
  }
  MakeList();
  Add(u"a");
  Add(u"b");
  // The last case left an answer of 1 behind; 0 brings the single reports back for the checks
  // below.
  Answer(LVN_DELETEALLITEMS, [](NMHDR*) { return 0; });
  ClearSeen();
  EXPECT_TRUE(ListView_DeleteItem(m_list, 0));
  // The former row 1 is row 0 now, so this index is past the end. The refused call must not add an
  // entry to the log.
  EXPECT_FALSE(ListView_DeleteItem(m_list, 1)) << "only one is left";
  EXPECT_EQ((Seq{"LVN_DELETEITEM 0"}), Seen());
  ClearSeen();
  // Destroying the window empties the list the same way, so a parent that frees data on these
  // notifications gets its chance for the remaining row.
  DestroyWindow(m_list);
  EXPECT_EQ((Seq{"LVN_DELETEALLITEMS", "LVN_DELETEITEM 0"}), Seen()) << "a destroyed list lets go of its items";
}

TEST_F(ListViewTest, CallbackTextsAndEnsureVisible) {
  MakeList(LVS_REPORT, 300, 100);
  LVCOLUMNW name = Column(u"Name", 120), size = Column(u"Size", 60);
  ListView_InsertColumn(m_list, 0, &name);
  ListView_InsertColumn(m_list, 1, &size);
  // Supplies texts on demand, writing into the buffer the list provides. lstrcpynW cuts the text
  // to cchTextMax and terminates it, so a short buffer is not overrun.
  Answer(LVN_GETDISPINFOW, [](NMHDR* header) -> LRESULT {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    if (info->item.mask & LVIF_TEXT)
      lstrcpynW(info->item.pszText, text::Format(u"row %d col %d", info->item.iItem, info->item.iSubItem).c_str(),
                info->item.cchTextMax);
    return 0;
  });
  // LPSTR_TEXTCALLBACKW is a marker and not a pointer to text: the list stores it as such and asks
  // the parent whenever the text is wanted.
  for (int i = 0; i < 30; ++i) Add(LPSTR_TEXTCALLBACKW);
  ListView_SetItemText(m_list, 4, 1, LPSTR_TEXTCALLBACKW);
  EXPECT_EQ("row 4 col 0", Text(4));
  EXPECT_EQ("row 4 col 1", Text(4, 1));
  int page = static_cast<int>(SendMessageW(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_GT(page, 0);
  EXPECT_EQ(0, SendMessageW(m_list, LVM_GETTOPINDEX, 0, 0));
  EXPECT_TRUE(ListView_EnsureVisible(m_list, 20, FALSE));
  // Scrolling goes just far enough to make row 20 the last full one: with a page of 5 rows, the
  // top would be 16.
  EXPECT_EQ(20 - page + 1, SendMessageW(m_list, LVM_GETTOPINDEX, 0, 0));
  // A hit at the label's middle must give the same row back, so drawing positions and hit testing
  // agree on the scroll offset.
  LVHITTESTINFO hit = HitAt(LabelPoint(20));
  EXPECT_EQ(20, ListView_HitTest(m_list, &hit));
  EXPECT_FALSE(ListView_EnsureVisible(m_list, 30, FALSE));
}

TEST_F(ListViewTest, TheClassCanBeSuperclassed) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x5600);
  notifylog::Superclass superclass(WC_LISTVIEWW, u"QXListView32_100", instance);
  // Without the registered class the window below could not be created, so the test stops here if
  // that failed.
  ASSERT_TRUE(superclass.Registered());
  m_list = CreateWindowExW(0, u"QXListView32_100", u"", WS_CHILD | WS_VISIBLE | 0x209, 0, 0, 300, 200, Parent(),
                           reinterpret_cast<HMENU>(200), instance, nullptr);
  ASSERT_NE(nullptr, m_list);
  // The header is made while the list handles its own creation, so finding it shows that the
  // creation messages reached the original list view class.
  EXPECT_NE(nullptr, ListView_GetHeader(m_list));
  LVCOLUMNW name = Column(u"Name", 100);
  EXPECT_EQ(0, ListView_InsertColumn(m_list, 0, &name));
  EXPECT_EQ(0, Add(u"entry"));
  EXPECT_GT(notifylog::Superclass::Messages(), 2);
  DestroyWindow(m_list);
}

// The rows' item data read in one go are what the list answers row by row, whatever inserts, deletes, sorts
// and selections came before; and so are those of the selected rows alone.
TEST_F(ListViewTest, ItemDataReadInOneGoMatchTheRows) {
  MakeList(LVS_REPORT);
  // A fixed seed gives the same 600 steps on each run, so a failing step can be found again by its
  // number.
  std::mt19937 random(11);
  // Row by row, the rows asked for in a scrambled order (as a caller walking its own records does), so that
  // the list answers them from its table of rows as well as from its tree.
  auto rowByRow = [&] {
    std::vector<int> rows(static_cast<size_t>(ListView_GetItemCount(m_list)));
    std::iota(rows.begin(), rows.end(), 0);
    std::shuffle(rows.begin(), rows.end(), random);
    std::vector<LPARAM> params(rows.size());
    for (int row : rows) {
      LVITEMW read{};
      read.mask = LVIF_PARAM;
      read.iItem = row;
      EXPECT_TRUE(ListView_GetItem(m_list, &read));
      // Stored by row and not by the order of asking, so the result is in row order however the
      // rows were shuffled.
      params[static_cast<size_t>(row)] = read.lParam;
    }
    return params;
  };
  // Asks for the state of each row from the top, so the selected rows' data come out in list
  // order, as the read in one go must give them.
  auto selectedRowByRow = [&] {
    std::vector<LPARAM> params;
    for (int row = 0; row < ListView_GetItemCount(m_list); ++row) {
      if (!(ListView_GetItemState(m_list, row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
      LVITEMW read{};
      read.mask = LVIF_PARAM;
      read.iItem = row;
      EXPECT_TRUE(ListView_GetItem(m_list, &read));
      params.push_back(read.lParam);
    }
    return params;
  };
  std::vector<LPARAM> params;
  // An empty list is a success with no data, unlike a window that is no list view, which fails at
  // the end of the test.
  EXPECT_TRUE(platform::ReadListItemParams(m_list, &params));
  EXPECT_TRUE(params.empty());
  EXPECT_TRUE(platform::ReadListItemParamsInState(m_list, LVIS_SELECTED, &params));
  EXPECT_TRUE(params.empty());
  // Each insertion or change uses a fresh number, so two rows cannot hold the same data and a
  // mix-up of rows shows.
  LPARAM next = 1;
  for (int step = 0; step < 600; ++step) {
    const int rows = ListView_GetItemCount(m_list);
    // Four of the nine outcomes insert and one deletes, so the list grows by about a third of a
    // row a step, to some 200 rows after 600 steps. The check for more than 100 at the end depends
    // on this mix.
    switch (random() % 9) {
      case 0:
        // An empty list has no row to pick, and the remainder by zero would be undefined.
        if (rows) ListView_DeleteItem(m_list, static_cast<int>(random() % rows));
        break;
      case 1:
        // Ordering by the data modulo 7 leaves many rows equal, so the sort moves whole groups and
        // not just single rows.
        ListView_SortItems(m_list, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b % 7 - a % 7); }, 0);
        break;
      case 2:
        if (rows) {
          LVITEMW item{};
          item.mask = LVIF_PARAM;
          item.iItem = static_cast<int>(random() % rows);
          item.lParam = next++;
          EXPECT_TRUE(ListView_SetItem(m_list, &item));
        }
        break;
      case 3:
      case 4:
        if (rows) {
          const int row = static_cast<int>(random() % rows);
          // The exclusive or flips the selection bit, so a row chosen twice is deselected again
          // and the selection stays partial.
          const UINT state = ListView_GetItemState(m_list, row, LVIS_SELECTED) ^ LVIS_SELECTED;
          ListView_SetItemState(m_list, row, state, LVIS_SELECTED);
        }
        break;
      // The index may equal the row count, so rows are also added behind the last one.
      default: Add(u"row", next++, static_cast<int>(random() % (rows + 1)));
    }
    // Comparing everything costs a message or more per row, so it is done at every 25th step and
    // after the last.
    if (step % 25 == 0 || step == 599) {
      ASSERT_TRUE(platform::ReadListItemParamsInState(m_list, LVIS_SELECTED, &params));
      ASSERT_EQ(selectedRowByRow(), params) << "after step " << step;
      // All rows are read after the selected ones, so params ends the loop holding every row's
      // data; the size check below relies on that.
      ASSERT_TRUE(platform::ReadListItemParams(m_list, &params));
      ASSERT_EQ(rowByRow(), params) << "after step " << step;
    }
  }
  EXPECT_GT(params.size(), 100u);
  ASSERT_TRUE(platform::ReadListItemParamsInState(m_list, LVIS_SELECTED, &params));
  EXPECT_FALSE(params.empty());
  EXPECT_LT(params.size(), static_cast<size_t>(ListView_GetItemCount(m_list)));
  EXPECT_FALSE(platform::ReadListItemParams(Parent(), &params)) << "not a list view";
  // The failed call also empties the vector, which still held the selected rows' data.
  EXPECT_TRUE(params.empty());
  EXPECT_FALSE(platform::ReadListItemParamsInState(Parent(), LVIS_SELECTED, &params)) << "not a list view";
  EXPECT_TRUE(params.empty());
}

// A row's cells written in one go read back as the same cells written one message each; a label among them
// changes as LVM_SETITEMTEXTW changes it. Nothing is written to a window that is no list view or to a row it
// lacks.
TEST_F(ListViewTest, CellsWrittenInOneGoReadAsThoseWrittenByMessages) {
  MakeList(LVS_REPORT);
  for (int index = 0; index < 4; ++index) {
    LVCOLUMNW column = Column(index == 0 ? u"Name" : u"Value", 100);
    ListView_InsertColumn(m_list, index, &column);
  }
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::u16string>> cells;
  };
  // Where a column appears twice the later text wins, so column 3 must read "later" in both rows.
  const Case cases[] = {
      {"every cell after the first", {{1, u"10"}, {2, u"Window"}, {3, u"2012-03-04 05:06:07"}}},
      {"out of order, one twice", {{3, u"late"}, {1, u"first"}, {3, u"later"}}},
      {"the label among them", {{0, u"renamed"}, {2, std::u16string(40, u'w')}}},
      {"none", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two fresh rows for each case, so a cell left empty by this case cannot show a text from the
    // one before.
    ListView_DeleteAllItems(m_list);
    Add(u"row");  // written by messages
    Add(u"row");  // written in one go
    std::vector<LVITEMW> cells;
    for (const auto& [sub, text] : c.cells) {
      // iItem stays zero: the message names its row in wParam and SetListItemTexts as an argument.
      // pszText points into the case's own strings, which outlive the vector.
      LVITEMW cell{};
      cell.iSubItem = sub;
      cell.pszText = const_cast<LPWSTR>(text.c_str());
      cells.push_back(cell);
      SendMessageW(m_list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&cell));
    }
    // With no cells the call still succeeds, since the row exists and there is simply nothing to
    // write.
    ASSERT_TRUE(platform::SetListItemTexts(m_list, 1, cells.data(), cells.size()));
    for (int sub = 0; sub < 4; ++sub) EXPECT_EQ(Text(0, sub), Text(1, sub)) << "column " << sub;
    // Rows 0 and 1 exist, so 2 is refused, even when there are no cells to write.
    EXPECT_FALSE(platform::SetListItemTexts(m_list, 2, cells.data(), cells.size())) << "no such row";
    EXPECT_FALSE(platform::SetListItemTexts(Parent(), 0, cells.data(), cells.size())) << "not a list view";
  }
}

}  // namespace
