// List boxes and combo boxes: sorted order, selection, notifications, item data and owner-drawn rows.
#include <windows.h>
#include <automation.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "controls/indexed_list.h"
#include "message_recorder.h"

namespace {

using Seq = std::vector<std::string>;

// Every control a test makes is a child of the popup created in SetUp, so that popup receives the
// notifications, the measure, draw, compare and delete messages. Tests read them back from the
// recorder's log or catch them with a hook.
class ListTest : public recorder::Recorder {
 protected:
  void SetUp() override {
    Recorder::SetUp();
    m_parent = Create(WS_POPUP | WS_VISIBLE);
    Pump();
  }

  // A child window takes its control id through the menu parameter, hence the double cast. Lists
  // may share the default id, because Notifications tells controls apart by handle. The height of
  // 80 matters: the drawing test counts on exactly four 20-pixel rows.
  HWND MakeList(DWORD style, int id = 7) {
    return CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 80, m_parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }

  HWND MakeCombo(DWORD style, int id = 8) {
    return CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 20, m_parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }

  // The wParam is fixed at 0 and results are dropped, so this suits the add messages. Pass
  // CB_ADDSTRING for a combo box, and send the message directly when the returned index matters.
  static void Add(HWND list, std::initializer_list<const char16_t*> rows, UINT message = LB_ADDSTRING) {
    for (auto* row : rows) SendMessageW(list, message, 0, reinterpret_cast<LPARAM>(row));
  }

  static Seq Rows(HWND list, bool combo = false) {
    Seq rows;
    auto count = static_cast<int>(SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXT and CB_GETLBTEXT take no buffer size, so a row read here may have at most 63
      // characters plus its terminator. Tests with longer rows ask for the length first.
      WCHAR text[64];
      SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      rows.push_back(text::ToUtf8(text));
    }
    return rows;
  }

  // The notification codes the parent got from a control, in order.
  Seq Notifications(HWND control) const {
    // WM_COMMAND carries the code in the high word of wParam and the control's handle in lParam.
    // Codes become decimal strings so they compare directly with a Seq. The log is left as it is,
    // so a test calls Clear() before the step it wants to observe.
    Seq codes;
    for (auto& r : Log())
      if (r.hwnd == m_parent && r.message == WM_COMMAND && reinterpret_cast<HWND>(r.lParam) == control)
        codes.push_back(std::to_string(HIWORD(r.wParam)));
    return codes;
  }

  HWND m_parent = nullptr;
};

TEST_F(ListTest, SortedListsOrderLikeWindowsIgnoringCase) {
  HWND list = MakeList(LBS_SORT);
  Add(list, {u"beta", u"Alpha", u"_under", u"10", u"1", u"alpha2", u"Zed", u"~x", u"ALPHA", u"b"});
  // Punctuation sorts before digits and digits before letters. "Alpha" and "ALPHA" compare equal,
  // and the one added later goes in front of its equal.
  EXPECT_EQ((Seq{"_under", "~x", "1", "10", "ALPHA", "Alpha", "alpha2", "b", "beta", "Zed"}), Rows(list));
  // An insertion at a position ignores the sort order.
  EXPECT_EQ(0, SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zzz")));
  EXPECT_EQ("zzz", Rows(list).front());
  // Position -1 means the end: ten sorted rows and "zzz" occupy 0 to 10, so "aaa" lands at 11
  // although it would sort near the front.
  EXPECT_EQ(11, SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"aaa")));
  HWND plain = MakeList(0, 8);
  Add(plain, {u"b", u"a"});
  EXPECT_EQ((Seq{"b", "a"}), Rows(plain));
}

TEST_F(ListTest, SortedPlacementUsesBinarySearch) {
  // Owner-drawn without LBS_HASSTRINGS, the list holds only item data and can't order it itself,
  // so it asks the parent with WM_COMPAREITEM for each comparison. Counting those messages counts
  // the search steps.
  HWND list = MakeList(LBS_SORT | LBS_OWNERDRAWFIXED);
  int comparisons = 0;
  SetHook([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m != WM_COMPAREITEM) return false;
    ++comparisons;
    auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
    EXPECT_EQ(static_cast<UINT>(ODT_LISTBOX), c->CtlType);
    // The second item is the one being placed. It has no row yet, so its id is -1 and only
    // itemData2 identifies it.
    EXPECT_EQ(static_cast<UINT>(-1), c->itemID2);
    *r = c->itemData1 < c->itemData2 ? -1 : (c->itemData1 > c->itemData2 ? 1 : 0);
    return true;
  });
  std::mt19937 random(7);
  const int count = 1024;
  int worst = 0;
  for (int i = 0; i < count; ++i) {
    comparisons = 0;
    SendMessageW(list, LB_ADDSTRING, 0, static_cast<LPARAM>(random() % 100000));
    worst = std::max(worst, comparisons);
  }
  // The longest search is the last one, among 1023 rows. Halving 1023, 511, 255 and so on down to
  // 1 takes 10 comparisons, so the bound leaves one to spare; a linear scan would exceed it at
  // once.
  EXPECT_LE(worst, 11) << "log2(1024) + 1 comparisons at most";
  // Equal neighbours are allowed because the random values may repeat.
  for (int i = 1; i < count; ++i)
    ASSERT_LE(SendMessageW(list, LB_GETITEMDATA, i - 1, 0), SendMessageW(list, LB_GETITEMDATA, i, 0));
}

// Rows placed by sort, by position and removed anywhere keep the order a plain sequence would have.
TEST_F(ListTest, RowsInsertedAndDeletedAnywhereKeepTheirOrder) {
  HWND list = MakeList(0);
  HWND sorted = MakeList(LBS_SORT, 9);
  std::vector<std::string> expected;
  std::vector<std::string> expectedSorted;
  std::mt19937 random(11);
  // About two steps in three insert and one deletes, so both lists grow by roughly a row every
  // three steps, to around a thousand at the end. The fixed seed repeats the same steps on each
  // run.
  for (int step = 0; step < 3000; ++step) {
    std::string word = "w" + std::to_string(random() % 5000);
    std::u16string wide = text::FromUtf8(word);
    // The emptiness test must come first: it also keeps the modulo below from dividing by zero.
    // One check serves both models, since each step adds a row to both or removes one from both.
    if (!expected.empty() && random() % 3 == 0) {
      int at = static_cast<int>(random() % expected.size());
      // LB_DELETESTRING answers the number of rows left, so the model's size minus one is compared
      // before the model itself is shortened.
      ASSERT_EQ(static_cast<LRESULT>(expected.size() - 1), SendMessageW(list, LB_DELETESTRING, at, 0));
      expected.erase(expected.begin() + at);
      int sortedAt = static_cast<int>(random() % expectedSorted.size());
      SendMessageW(sorted, LB_DELETESTRING, sortedAt, 0);
      expectedSorted.erase(expectedSorted.begin() + sortedAt);
    } else {
      // The extra one lets the position equal the row count, which inserts after the last row.
      int at = static_cast<int>(random() % (expected.size() + 1));
      ASSERT_EQ(at, SendMessageW(list, LB_INSERTSTRING, at, reinterpret_cast<LPARAM>(wide.c_str())));
      expected.insert(expected.begin() + at, word);
      // A letter and digits: the linguistic order is the plain one here; equal words go before their likes.
      auto place = std::lower_bound(expectedSorted.begin(), expectedSorted.end(), word);
      // lower_bound gives the first place not less than the word, which is where the list puts a
      // new row in front of its equals. Text order applies, not numeric: "w10" goes before "w5".
      ASSERT_EQ(place - expectedSorted.begin(),
                SendMessageW(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
      expectedSorted.insert(place, word);
    }
  }
  EXPECT_EQ(expected, Rows(list));
  EXPECT_EQ(expectedSorted, Rows(sorted));
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(0, SendMessageW(list, LB_GETCOUNT, 0, 0));
  // After a reset the end is position 0, so appending with -1 must answer 0.
  EXPECT_EQ(0, SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"again")));
}

TEST_F(ListTest, UserSelectionNotifiesProgrammaticDoesNot) {
  struct Case {
    const char* name;
    DWORD style;
    Seq expected;
  };
  // Without LBS_NOTIFY the parent still hears of the focus but not of the selection change or the
  // double click.
  const Case cases[] = {{"notify", LBS_NOTIFY, {"4", "1", "2"}},  // set focus, selection change, double click
                        {"quiet", 0, {"4"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND list = MakeList(c.style);
    Add(list, {u"one", u"two", u"three"});
    // Codes logged while the list was made and filled are dropped here, so the next check sees
    // only what LB_SETCURSEL causes.
    Clear();
    SendMessageW(list, LB_SETCURSEL, 2, 0);
    EXPECT_TRUE(Notifications(list).empty());
    EXPECT_TRUE(automation::DoubleClickRow(list, 1));
    EXPECT_EQ(1, SendMessageW(list, LB_GETCURSEL, 0, 0));
    EXPECT_EQ(c.expected, Notifications(list));
    DestroyWindow(list);
  }
  HWND list = MakeList(LBS_NOTIFY);
  Add(list, {u"one", u"two", u"three"});
  // Focus is taken before Clear(), otherwise its code 4 would appear ahead of the two selection
  // changes expected below.
  SetFocus(list);
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  Clear();
  // Down moves the selection from row 0 to 1 and End from 1 to 2. Each key really changes the
  // selection, so each sends one code.
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(list, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ((Seq{"1", "1"}), Notifications(list));
  EXPECT_EQ(2, SendMessageW(list, LB_GETCURSEL, 0, 0));
  // The selection is on row 2, the last, so the search for "o" wraps round to "one" at row 0.
  SendMessageW(list, WM_CHAR, u'o', 0);
  EXPECT_EQ(0, SendMessageW(list, LB_GETCURSEL, 0, 0)) << "typing a letter goes to the next row starting with it";
}

TEST_F(ListTest, MultipleAndExtendedSelection) {
  HWND multiple = MakeList(LBS_MULTIPLESEL);
  Add(multiple, {u"a", u"b", u"c", u"d"});
  automation::SelectRow(multiple, 1);
  automation::SelectRow(multiple, 3);
  automation::SelectRow(multiple, 1);  // a second click deselects
  // After the three clicks only row 3 is still selected, so one entry is filled in.
  int selected[4] = {};
  EXPECT_EQ(1, SendMessageW(multiple, LB_GETSELCOUNT, 0, 0));
  EXPECT_EQ(1, SendMessageW(multiple, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)));
  EXPECT_EQ(3, selected[0]);
  EXPECT_EQ(LB_ERR, SendMessageW(multiple, LB_SETCURSEL, 0, 0));
  // An index of -1 in lParam applies the state to every row.
  SendMessageW(multiple, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(4, SendMessageW(multiple, LB_GETSELCOUNT, 0, 0));

  HWND extended = MakeList(LBS_EXTENDEDSEL, 9);
  Add(extended, {u"a", u"b", u"c", u"d", u"e"});
  automation::SelectRow(extended, 1);
  // The plain click set the anchor at row 1, so Shift selects rows 1 to 3. The Ctrl click then
  // adds row 0 without clearing them, which makes four.
  automation::SelectRow(extended, 3, MK_SHIFT);  // a range from the anchor
  automation::SelectRow(extended, 0, MK_CONTROL);  // and one more
  EXPECT_EQ(4, SendMessageW(extended, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(selected)));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), std::vector<int>(selected, selected + 4));
  automation::SelectRow(extended, 4);  // a plain click starts over
  EXPECT_EQ(1, SendMessageW(extended, LB_GETSELCOUNT, 0, 0));
  EXPECT_EQ(4, SendMessageW(extended, LB_GETANCHORINDEX, 0, 0));

  // A single-selection list refuses the messages meant for multiple selection. LB_GETCURSEL also
  // answers LB_ERR here, but because the list is empty and nothing is selected.
  HWND single = MakeList(0, 10);
  EXPECT_EQ(LB_ERR, SendMessageW(single, LB_GETSELCOUNT, 0, 0));
  EXPECT_EQ(LB_ERR, SendMessageW(single, LB_SETSEL, TRUE, 0));
  EXPECT_EQ(LB_ERR, SendMessageW(single, LB_GETCURSEL, 0, 0));
}

TEST_F(ListTest, FindingRows) {
  HWND list = MakeList(LBS_SORT);
  Add(list, {u"Commit", u"compare", u"Checkout", u"commit log"});
  struct Case {
    UINT message;
    // The search begins on the row after this one and wraps round. With rows Checkout, Commit,
    // commit log, compare, a start of 1 finds row 2 first, and a start of 3 goes through row 0 to
    // row 1.
    int start;
    const char16_t* text;
    LRESULT expected;
  };
  const Case cases[] = {
      {LB_FINDSTRING, -1, u"COM", 1},          // "Commit", prefix and case do not matter
      {LB_FINDSTRING, 1, u"com", 2},           // after the start row
      {LB_FINDSTRING, 3, u"com", 1},           // wraps around
      {LB_FINDSTRINGEXACT, -1, u"commit", 1},  // whole text only
      {LB_FINDSTRINGEXACT, -1, u"comm", LB_ERR},
      {LB_FINDSTRING, -1, u"x", LB_ERR},
      {LB_FINDSTRING, 99, u"check", 0},  // a start out of range searches everything
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    EXPECT_EQ(c.expected, SendMessageW(list, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)));
  }
  // Rows: Checkout, Commit, commit log, compare.
  EXPECT_EQ(2, SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"commit ")));
  // The trailing space in the text rules out "Commit" at row 1, so the selection lands on "commit
  // log".
  EXPECT_EQ(2, SendMessageW(list, LB_GETCURSEL, 0, 0));
}

// Reads a row of any length by asking for its length first. For an index out of range the length
// is LB_ERR, -1, which max turns into 0; cast straight to size_t it would ask for an enormous
// string.
std::u16string RowText(HWND list, LRESULT index) {
  std::u16string text(static_cast<size_t>(std::max<LRESULT>(0, SendMessageW(list, LB_GETTEXTLEN, index, 0))), u'\0');
  // The copy includes the terminating null, which falls on the string's own terminator just past
  // its last character.
  SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  return text;
}

TEST_F(ListTest, SortedFindsLookOnlyWhereTheTextSorts) {
  // Listing lines of a library: each source line is found by its prefix among many others.
  HWND list = MakeList(LBS_SORT);
  std::vector<std::u16string> lines;
  // This makes 400 lines starting with "ww_" and 134 starting with "sw_", one of the latter for
  // each multiple of 3.
  for (int i = 0; i < 400; ++i) {
    std::u16string name = u"w_" + text::FromUtf8(std::to_string(i));
    lines.push_back(u"w" + name + u".win (x) (4) 2026-01-01 10:00:00 ");
    if (i % 3 == 0) lines.push_back(u"s" + name + u".srw (x) (9) 2026-01-01 10:00:00 source of " + name);
  }
  for (const auto& line : lines) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  for (int i : {0, 3, 7, 99, 300, 399}) {
    // The ".srw" ending is part of the key so that "sw_3" can't match "sw_30" or "sw_300". Of the
    // numbers tried only 7 is no multiple of 3, so it is the one that must not be found.
    std::u16string key = u"sw_" + text::FromUtf8(std::to_string(i)) + u".srw";
    LRESULT found = SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(key.c_str()));
    if (i % 3 != 0) {
      EXPECT_EQ(LB_ERR, found) << i;
      continue;
    }
    ASSERT_NE(LB_ERR, found) << i;
    // The text is compared, not the index, since the place depends on how the other lines sort.
    EXPECT_EQ(key, RowText(list, found).substr(0, key.size()));
  }
  // Words that differ in characters the order ignores, and exact finds.
  HWND words = MakeList(LBS_SORT);
  // The hyphen hardly counts in the sort order, so "ab" and "a-b" lie close together. A find still
  // has to tell them apart by their characters and answer only the row that really matches.
  Add(words, {u"a-z", u"ab", u"a-b", u"az", u"A"});
  EXPECT_EQ(u"a-b", RowText(words, SendMessageW(words, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(u"A-B"))));
  // Both "a-b" and "a-z" start with this prefix. Which comes first isn't the point, so any hit
  // will do.
  EXPECT_NE(LB_ERR, SendMessageW(words, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"a-")));
  // A row placed by hand out of order is still found.
  SendMessageW(words, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zz top"));
  EXPECT_EQ(0, SendMessageW(words, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"ZZ")));
}

// A listing adds its names in its own order, each once: what sorts after the last row and what goes back into
// the middle end where a fill in any other order puts them, and the finds before each addition still answer.
TEST_F(ListTest, RowsArrivingInListingOrderSortAsAnyOther) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 300; ++i) names.push_back(u"o" + text::FromUtf8(std::to_string(1000 + i)));
  // The listing's order is not the list's: these sort before, between and after the others.
  names.insert(names.begin() + 100, {u"w_main", u"wa", u"w-b", u"_x", u"Alpha", u"o1200a"});
  // Each name must be absent before it is added and be found afterwards at the index LB_ADDSTRING
  // answered. Names therefore have to be distinct even when letter case is ignored. A failed
  // ASSERT leaves only this lambda, not the test.
  auto fill = [&](HWND list, const std::vector<std::u16string>& order) {
    for (const auto& name : order) {
      auto text = reinterpret_cast<LPARAM>(name.c_str());
      ASSERT_EQ(LB_ERR, SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text)) << text::ToUtf8(name);
      LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, text);
      ASSERT_EQ(at, SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text)) << text::ToUtf8(name);
    }
  };
  HWND inOrder = MakeList(LBS_SORT, 9);
  fill(inOrder, names);
  std::vector<std::u16string> shuffledNames = names;
  // The exact shuffle may differ between standard libraries. Nothing below depends on it, only on
  // the order differing from the listing's.
  std::shuffle(shuffledNames.begin(), shuffledNames.end(), std::mt19937(5));
  HWND shuffled = MakeList(LBS_SORT, 10);
  fill(shuffled, shuffledNames);
  Seq rows = Rows(inOrder);
  // The two lists can agree only because no two names compare equal; equal rows would stand in
  // reverse order of arrival.
  EXPECT_EQ(Rows(shuffled), rows);
  EXPECT_EQ("_x", rows.front());
  EXPECT_EQ("Alpha", rows[1]);
  EXPECT_EQ("o1000", rows[2]);
  // Row 2 holds "o1000", so "o1200" is at 2 + 200 and "o1200a" comes right after it, at 203.
  EXPECT_EQ("o1200a", rows[2 + 201]);
  // Past the last row nothing is found; the last row is found in any letter case.
  auto find = [&](UINT message, const char16_t* text) {
    return SendMessageW(inOrder, message, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  };
  EXPECT_EQ(LB_ERR, find(LB_FINDSTRINGEXACT, u"zz"));
  EXPECT_EQ(LB_ERR, find(LB_FINDSTRING, u"zz"));
  LRESULT last = static_cast<LRESULT>(rows.size()) - 1;
  std::u16string lastUpper = text::ToUpper(text::FromUtf8(rows.back()));
  EXPECT_EQ(last, find(LB_FINDSTRINGEXACT, lastUpper.c_str()));
  EXPECT_EQ(last, find(LB_FINDSTRING, lastUpper.c_str()));

  // A text looked for in vain and added only after other rows came or went still goes where it sorts.
  HWND few = MakeList(LBS_SORT, 11);
  Add(few, {u"b", u"d"});
  // Looks for one text, which must be missing, then adds another and answers the index it got. The
  // two may differ, so a place worked out for the first must not be used for the second.
  auto lookThenAdd = [&](const char16_t* looked, const char16_t* added) {
    EXPECT_EQ(LB_ERR, SendMessageW(few, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(looked)));
    return SendMessageW(few, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(added));
  };
  // "c" would belong at 1, between "b" and "d", but "a" is what gets added, and it belongs at 0.
  EXPECT_EQ(0, lookThenAdd(u"c", u"a"));
  // The rows are now a, b, d, so "c" goes to 2 and not to 1, where it belonged when it was looked
  // for.
  EXPECT_EQ(2, SendMessageW(few, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"c")));
  // With a, b, c, d in the list "e" would go to 4. Deleting row 0 next moves its place to 3, which
  // is where the addition must put it.
  EXPECT_EQ(LB_ERR, SendMessageW(few, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"e")));
  SendMessageW(few, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(3, SendMessageW(few, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"e")));
  EXPECT_EQ(1, lookThenAdd(u"bb", u"bb"));
  EXPECT_EQ((Seq{"b", "bb", "c", "d", "e"}), Rows(few));
}

// Long rows come and go in a sorted list: those left keep their texts and their places, and new rows still go
// where they sort.
TEST_F(ListTest, RowsLeftAfterManyRemovalsKeepTheirTexts) {
  HWND list = MakeList(LBS_SORT);
  std::vector<std::string> expected;
  std::mt19937 random(23);
  auto add = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // Rows have 22 to 325 characters, so memory for their texts is taken and given up in many
      // different sizes. The plain byte order used by lower_bound holds for the list too, because
      // digits sort before "x" in both.
      std::string row = "r" + std::to_string(random() % 100000) + std::string(20 + random() % 300, 'x');
      std::u16string wide = text::FromUtf8(row);
      auto place = std::lower_bound(expected.begin(), expected.end(), row);
      ASSERT_EQ(place - expected.begin(), SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
      expected.insert(place, row);
    }
  };
  // Rows() can't be used here, since its 64-character buffer is too small for these texts.
  auto rows = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
      std::u16string row(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), u'\0');
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()));
      out.push_back(text::ToUtf8(row));
    }
    return out;
  };
  // Each round adds 400 rows and removes random ones until 20 are left. Those 20 stay for the next
  // round, so old texts have to survive the removals around them more than once.
  for (int round = 0; round < 3; ++round) {
    add(400);
    while (expected.size() > 20) {
      int at = static_cast<int>(random() % expected.size());
      SendMessageW(list, LB_DELETESTRING, at, 0);
      expected.erase(expected.begin() + at);
    }
    ASSERT_EQ(expected, rows()) << "round " << round;
    std::u16string last = text::FromUtf8(expected.back());
    EXPECT_EQ(static_cast<LRESULT>(expected.size() - 1),
              SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(last.c_str())));
  }
  // A list emptied in one go must accept new rows just as one emptied row by row does.
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  expected.clear();
  add(50);
  EXPECT_EQ(expected, rows());
}

// A new row asks for a paint of the whole list and its background, whatever was due before; with redraw off it
// asks for none.
TEST_F(ListTest, AddingARowLeavesTheWholeListToRepaint) {
  // These are static because the window procedure below must be a lambda without captures to
  // convert to WNDPROC, and such a lambda can still use static locals.
  static int erased = 0;
  static WNDPROC listProc = nullptr;
  auto counting = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_ERASEBKGND) ++erased;
    return CallWindowProcW(listProc, w, m, wp, lp);
  };
  struct Case {
    const char* name;
    std::function<void(HWND)> before;
    bool due;  // a paint is due after the row came
  };
  RECT part{2, 2, 10, 10};
  // Each step runs after the list has been validated and before the second row is added, so it
  // sets exactly what is already due when that row arrives.
  const Case cases[] = {
      {"nothing due", [](HWND) {}, true},
      {"a part due", [&](HWND list) { InvalidateRect(list, &part, TRUE); }, true},
      {"all due without background", [](HWND list) { InvalidateRect(list, nullptr, FALSE); }, true},
      {"all due with background", [](HWND list) { InvalidateRect(list, nullptr, TRUE); }, true},
      {"redraw off", [](HWND list) { SendMessageW(list, WM_SETREDRAW, FALSE, 0); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND list = MakeList(LBS_SORT);
    // The previous procedure has to be kept, since the counting one passes every message on to it.
    // It stays in place until the list is destroyed at the end of the case.
    listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(counting))));
    Add(list, {u"a"});
    // This cancels the paint due from creating the list and adding the first row; otherwise
    // "nothing due" would not hold.
    ValidateRect(list, nullptr);
    c.before(list);
    Add(list, {u"b"});
    RECT client, update{};
    GetClientRect(list, &client);
    // GetUpdateRect with TRUE sends WM_ERASEBKGND when a background erase is due. Resetting the
    // count just before it makes the count show whether the added row asked for the erase, which
    // matters most where the earlier request left the background out.
    erased = 0;
    EXPECT_EQ(c.due, GetUpdateRect(list, &update, TRUE) != FALSE);
    if (c.due) {
      EXPECT_TRUE(EqualRect(&client, &update));
      EXPECT_EQ(1, erased) << "the background is due too";
    }
    DestroyWindow(list);
  }
}

TEST_F(ListTest, ItemDataAndDeleteNotifications) {
  HWND list = MakeList(0);
  Add(list, {u"a", u"b", u"c"});
  SendMessageW(list, LB_SETITEMDATA, 1, 0xB0B);
  Tag(m_parent, "P");
  Clear();
  // Row 0 has no item data, so the parent gets no message. The row with 0xB0B moves up from index
  // 1 to 0.
  EXPECT_EQ(2, SendMessageW(list, LB_DELETESTRING, 0, 0)) << "answers the rows left";
  EXPECT_TRUE(Names(m_parent).empty()) << "a row without data goes silently";
  EXPECT_EQ(0xB0B, SendMessageW(list, LB_GETITEMDATA, 0, 0));
  std::vector<ULONG_PTR> deleted;
  // The hook only takes notes and returns false, leaving the message unanswered by it.
  SetHook([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_DELETEITEM) deleted.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(l)->itemData);
    return false;
  });
  // Two rows are left, but only the one with item data is announced.
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(std::vector<ULONG_PTR>{0xB0B}, deleted);

  // Here the rows are announced because the list is owner-drawn, and from the last to the first,
  // so 6 comes before 5. The hook set above is still collecting.
  HWND drawn = MakeList(LBS_OWNERDRAWFIXED, 11);
  for (LPARAM data : {5, 6}) SendMessageW(drawn, LB_ADDSTRING, 0, data);
  deleted.clear();
  DestroyWindow(drawn);
  EXPECT_EQ((std::vector<ULONG_PTR>{6, 5}), deleted) << "owner-drawn rows are announced when the list goes";

  struct Bad {
    UINT message;
    WPARAM wParam;
  };
  // The list was emptied above, so index 9 is out of range for each message. LB_GETITEMRECT must
  // refuse it before touching the rectangle, since lParam is null here.
  for (auto bad : {Bad{LB_GETTEXTLEN, 9}, Bad{LB_GETITEMDATA, 9}, Bad{LB_SETITEMDATA, 9}, Bad{LB_DELETESTRING, 9},
                   Bad{LB_SETCURSEL, 9}, Bad{LB_GETSEL, 9}, Bad{LB_SETTOPINDEX, 9}, Bad{LB_GETITEMRECT, 9}}) {
    SCOPED_TRACE(bad.message);
    EXPECT_EQ(LB_ERR, SendMessageW(list, bad.message, bad.wParam, 0));
  }
}

// Emptying a list whose rows hold far more text than one block: each row is announced from the last, and the
// rows still there keep their texts while the owner is told, in a list that is refilled afterwards as well.
TEST_F(ListTest, EmptyingALongListKeepsTheRowsLeftReadable) {
  constexpr int kRows = 3000;
  // The fill picks the letter: row 5 reads "5" and twelve "a" in the first fill, "5" and twelve
  // "b" in the second. A text left over from before the reset would show up by its letter.
  auto rowText = [](int row, int fill) { return text::FromUtf8(std::to_string(row) + std::string(12, 'a' + fill)); };
  for (DWORD style : {DWORD{LBS_OWNERDRAWFIXED | LBS_HASSTRINGS}, DWORD{LBS_SORT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS}}) {
    SCOPED_TRACE(style);
    HWND list = MakeList(style);
    for (int fill : {0, 1}) {
      for (int row = 0; row < kRows; ++row)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rowText(row, fill).c_str()));
      std::vector<std::u16string> firstRows;  // the first row's text, as each announcement finds it
      std::vector<UINT> announced;
      // The owner calls back into the list while it is being emptied, which is the point of the
      // test: the count and row 0 must be usable in the middle of the reset.
      SetHook([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m != WM_DELETEITEM) return false;
        announced.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(l)->itemID);
        WCHAR text[64] = {};
        // At the last announcement the list may already report no rows; the text then stays empty.
        if (SendMessageW(list, LB_GETCOUNT, 0, 0) > 0) SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        firstRows.push_back(text);
        return false;
      });
      // Read before the reset, as the value each announcement should still find. Asking the list
      // itself works for the sorted style as well as the unsorted one.
      const std::u16string first = [&] {
        WCHAR text[64] = {};
        SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        return std::u16string(text);
      }();
      SendMessageW(list, LB_RESETCONTENT, 0, 0);
      // The hook refers to vectors that end with this pass of the loop, so it must be removed
      // before they go and before the list is destroyed.
      SetHook(nullptr);
      ASSERT_EQ(static_cast<size_t>(kRows), announced.size());
      for (int i = 0; i < kRows; ++i) ASSERT_EQ(static_cast<UINT>(kRows - 1 - i), announced[i]);
      // The final announcement is left out, because it concerns row 0 itself and its text need not
      // be readable any more.
      for (size_t i = 0; i + 1 < firstRows.size(); ++i) ASSERT_EQ(first, firstRows[i]) << "announcement " << i;
      EXPECT_EQ(0, SendMessageW(list, LB_GETCOUNT, 0, 0));
    }
    DestroyWindow(list);
  }
}

TEST_F(ListTest, OwnerDrawnRowsAreMeasuredAndDrawn) {
  std::vector<UINT> measured;
  std::vector<std::pair<UINT, UINT>> drawn;  // row, state
  // Measuring and drawing are answered with TRUE and a return of true; everything else returns
  // false. The hook has to be set before the list exists, because a fixed-height list asks for its
  // row height while it is being created.
  SetHook([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m == WM_MEASUREITEM) {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      measured.push_back(mi->itemID);
      mi->itemHeight = 20;
    } else if (m == WM_DRAWITEM) {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      EXPECT_EQ(static_cast<UINT>(ODT_LISTBOX), di->CtlType);
      EXPECT_NE(nullptr, di->hDC);
      // Only the selected bit is kept, so other state bits can't disturb the comparison below.
      drawn.emplace_back(di->itemID, di->itemState & ODS_SELECTED);
    } else {
      return false;
    }
    *r = TRUE;
    return true;
  });
  HWND fixed = MakeList(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
  EXPECT_EQ(std::vector<UINT>{0}, measured) << "a fixed list measures once";
  EXPECT_EQ(20, SendMessageW(fixed, LB_GETITEMHEIGHT, 0, 0));
  Add(fixed, {u"x", u"y", u"z", u"w", u"v"});
  SendMessageW(fixed, LB_SETCURSEL, 1, 0);
  // Five additions and a selection change must lead to a single round of drawing, done here;
  // anything painted earlier would add entries to the expected four.
  Pump();
  // 80 pixels of 20-pixel rows: four are drawn, the selected one as such.
  EXPECT_EQ((std::vector<std::pair<UINT, UINT>>{{0, 0}, {1, ODS_SELECTED}, {2, 0}, {3, 0}}), drawn);
  RECT row;
  SendMessageW(fixed, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  EXPECT_EQ(40, row.top);
  // A y of 65 divided by 20-pixel rows gives row 3. The high word is 0 because the point lies
  // inside the client area.
  EXPECT_EQ(MAKELONG(3, 0), SendMessageW(fixed, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 65)));

  measured.clear();
  // Nothing is measured at creation for this style: each row is asked about when it is added, with
  // its own index.
  HWND variable = MakeList(LBS_OWNERDRAWVARIABLE, 12);
  for (LPARAM data : {1, 2}) SendMessageW(variable, LB_ADDSTRING, 0, data);
  EXPECT_EQ((std::vector<UINT>{0, 1}), measured) << "a variable list measures each row";
  SendMessageW(variable, LB_SETITEMHEIGHT, 1, 33);
  EXPECT_EQ(33, SendMessageW(variable, LB_GETITEMHEIGHT, 1, 0));
  SendMessageW(variable, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(400, SendMessageW(variable, LB_GETHORIZONTALEXTENT, 0, 0));
}

TEST_F(ListTest, DropDownListChoiceSendsTheWholeSequence) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST | CBS_SORT);
  Add(combo, {u"Subversion", u"Git", u"_none"}, CB_ADDSTRING);
  EXPECT_EQ((Seq{"_none", "Git", "Subversion"}), Rows(combo, true));
  Clear();
  // Index 1 is the second row in sorted order. The window text of a drop-down list is the text of
  // its selected row, read below.
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  EXPECT_TRUE(Notifications(combo).empty()) << "CB_SETCURSEL is silent";
  WCHAR text[32];
  GetWindowTextW(combo, text, 32);
  EXPECT_EQ(std::u16string(u"Git"), text);
  EXPECT_TRUE(automation::SelectRowByText(combo, u"subversion"));
  // The focus code comes first as the combo didn't have it yet. The selection change is reported
  // while the list is still open, followed by the acceptance and then the closing.
  EXPECT_EQ((Seq{std::to_string(CBN_SETFOCUS), std::to_string(CBN_DROPDOWN), std::to_string(CBN_SELCHANGE),
                 std::to_string(CBN_SELENDOK), std::to_string(CBN_CLOSEUP)}),
            Notifications(combo));
  EXPECT_EQ(2, SendMessageW(combo, CB_GETCURSEL, 0, 0));
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  Clear();
  // Opening and closing without a choice must report a cancelled selection, and no focus code,
  // since the combo already has the focus.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ((Seq{std::to_string(CBN_DROPDOWN), std::to_string(CBN_SELENDCANCEL), std::to_string(CBN_CLOSEUP)}),
            Notifications(combo));
  // Setting the text of a drop-down list picks the row with that text. An unknown text is refused,
  // and a known one is matched in any letter case.
  EXPECT_EQ(CB_ERR, SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Mercurial")));
  EXPECT_TRUE(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"git")));
  EXPECT_EQ(1, SendMessageW(combo, CB_GETCURSEL, 0, 0));
}

TEST_F(ListTest, EditableComboReportsEditing) {
  HWND combo = MakeCombo(CBS_DROPDOWN);
  Add(combo, {u"main", u"develop"}, CB_ADDSTRING);
  HWND edit = GetDlgItem(combo, IDC_COMBOEDIT);
  ASSERT_TRUE(edit);
  Clear();
  EXPECT_EQ(1, SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"dev")));
  EXPECT_TRUE(Notifications(combo).empty()) << "the combo setting its own edit is not an edit by the user";
  WCHAR text[32];
  GetWindowTextW(combo, text, 32);
  EXPECT_EQ(std::u16string(u"develop"), text);
  // The focus code comes once, then three pairs, matching the three characters of "rel". In each
  // pair CBN_EDITUPDATE comes before CBN_EDITCHANGE.
  automation::ReplaceText(edit, u"rel");
  EXPECT_EQ((Seq{std::to_string(CBN_SETFOCUS), std::to_string(CBN_EDITUPDATE), std::to_string(CBN_EDITCHANGE),
                 std::to_string(CBN_EDITUPDATE), std::to_string(CBN_EDITCHANGE), std::to_string(CBN_EDITUPDATE),
                 std::to_string(CBN_EDITCHANGE)}),
            Notifications(combo));
  GetWindowTextW(combo, text, 32);
  EXPECT_EQ(std::u16string(u"rel"), text);
  Clear();
  SetFocus(m_parent);
  EXPECT_EQ(Seq{std::to_string(CBN_KILLFOCUS)}, Notifications(combo));
}

TEST_F(ListTest, OwnerDrawnComboMeasuresFieldAndRows) {
  std::vector<UINT> measured;
  std::vector<UINT> deletedTypes;
  // Set before the combo is made, since both measure requests checked below, -1 for the selection
  // field and 0 for the rows, arrive during creation.
  SetHook([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_MEASUREITEM) measured.push_back(reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemID);
    if (m == WM_DELETEITEM) deletedTypes.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(l)->CtlType);
    return false;
  });
  HWND combo = MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
  EXPECT_EQ((std::vector<UINT>{static_cast<UINT>(-1), 0}), measured);
  SendMessageW(combo, CB_ADDSTRING, 0, 77);
  EXPECT_EQ(77, SendMessageW(combo, CB_GETITEMDATA, 0, 0));
  EXPECT_EQ(0, SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 77)) << "no strings: data is compared";
  // The row is announced as the combo's own: the control type must be ODT_COMBOBOX although the
  // rows appear in a drop-down list.
  DestroyWindow(combo);
  EXPECT_EQ(std::vector<UINT>{ODT_COMBOBOX}, deletedTypes);
}

// The rows' sequence read in the orders its callers use (row after row, one row many times, jumps back),
// between insertions, removals and reorderings, always answers what a plain vector holds.
TEST(IndexedListTest, ReadsInAnyOrderMatchAVectorThroughEveryChange) {
  platform::controls::IndexedList<int> list;
  std::vector<int> model;
  std::mt19937 random(7);
  // The label names the change just made, so a failure tells which kind of change broke the reads.
  // A failed ASSERT leaves only this lambda, and the test goes on.
  auto readAll = [&](const char* after) {
    for (size_t at = 0; at < model.size(); ++at) {
      ASSERT_EQ(model[at], list[at]) << after << ", row " << at;
      ASSERT_EQ(model[at], list[at]) << after << ", row " << at << " read again";
    }
    // The index is unsigned, so it is tested before it is decreased: this reaches row 0 and stops,
    // and does nothing when the model is empty.
    for (size_t at = model.size(); at-- > 0;) ASSERT_EQ(model[at], list[at]) << after << ", back to row " << at;
    if (!model.empty()) {
      ASSERT_EQ(model.back(), list.back()) << after << ", the last row";
    }
    for (int jump = 0; jump < 50 && !model.empty(); ++jump) {
      size_t at = random() % model.size();
      ASSERT_EQ(model[at], list[at]) << after << ", jump to row " << at;
      // Reading the next row after a jump checks that a step forward works from any place, not
      // only in a walk from the start.
      if (at + 1 < model.size()) {
        ASSERT_EQ(model[at + 1], list[at + 1]) << after << ", step to row " << at + 1;
      }
    }
    // Every row once in a shuffled order, as a caller that walks rows in an order of its own reads them.
    std::vector<size_t> shuffled(model.size());
    for (size_t at = 0; at < shuffled.size(); ++at) shuffled[at] = at;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (size_t at : shuffled) ASSERT_EQ(model[at], list[at]) << after << ", shuffled read of row " << at;
  };
  // Each round adds 60 rows and takes 25, a gain of 35, so the sequence reaches 700 rows after the
  // last round.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 60; ++i) {
      size_t at = random() % (model.size() + 1);
      int value = static_cast<int>(random() % 1000);
      list.insert(at, value);
      model.insert(model.begin() + static_cast<long>(at), value);
      // Reading only after every seventh insertion mixes insertions that follow a read with runs
      // of insertions that have no read between them.
      if (i % 7 == 0) {
        ASSERT_EQ(model[at], list[at]);
      }
    }
    readAll("after insertions");
    for (int i = 0; i < 25 && !model.empty(); ++i) {
      size_t at = random() % model.size();
      // The row is read just before it is taken, so the removal follows a read of the very same
      // place.
      ASSERT_EQ(model[at], list[at]);
      ASSERT_EQ(model[at], list.take(at));
      model.erase(model.begin() + static_cast<long>(at));
    }
    readAll("after removals");
    std::vector<int> order(model.size());
    for (size_t at = 0; at < order.size(); ++at) order[at] = static_cast<int>(at);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<int> reordered;
    // Entry i of the order names the old row that moves to place i: with {2, 0, 1} the rows a, b,
    // c become c, a, b. Reorder must read its argument the same way.
    for (int from : order) reordered.push_back(model[static_cast<size_t>(from)]);
    list.Reorder(order);
    model = reordered;
    readAll("after a reordering");
  }
  list.clear();
  model.clear();
  // With an empty model this reads nothing, since back() and row 0 would not exist; the check of
  // empty() below does the work.
  readAll("after clearing");
  EXPECT_TRUE(list.empty());
}

// Values that own memory go when taken or cleared, and the list takes new ones after a clearing.
TEST(IndexedListTest, ValuesThatOwnMemorySurviveClearingAndReuse) {
  platform::controls::IndexedList<std::string> list;
  std::vector<std::string> model;
  std::mt19937 random(3);
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 700; ++i) {
      size_t at = random() % (model.size() + 1);
      // Forty extra characters make the value too long for the usual in-place storage of short
      // strings, so each one owns heap memory that the list must release or hand over.
      std::string value = std::to_string(random()) + std::string(40, 'v');
      list.insert(at, value);
      model.insert(model.begin() + static_cast<long>(at), value);
    }
    for (int i = 0; i < 300; ++i) {
      size_t at = random() % model.size();
      ASSERT_EQ(model[at], list.take(at));
      model.erase(model.begin() + static_cast<long>(at));
    }
    std::vector<std::string> seen;
    // ForEach must visit the rows in order, as the collected values are compared with the model as
    // a whole.
    list.ForEach([&](size_t, const std::string& value) { seen.push_back(value); });
    ASSERT_EQ(model, seen) << "round " << round;
    // Clearing only after odd rounds means rounds 1 and 3 start with the 400 rows left by the
    // round before, while round 2 starts with a list that was just cleared.
    if (round % 2) {
      list.clear();
      model.clear();
      EXPECT_TRUE(list.empty());
    }
  }
}

}  // namespace
