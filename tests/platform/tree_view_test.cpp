// Tree view: insertion order, item relations, state bits, expansion, selection, label editing, deletion,
// hit tests, sorting and the notifications a parent gets, in the order it gets them.
#include <windows.h>

#include <automation.h>
#include <win/tree_view_changes.h>
#include <win/tree_view_lines.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "notify_log.h"

namespace {

using Seq = std::vector<std::string>;

// Builds the request for getting or setting an item with all other fields zero. Callers that want
// text, an image or a child count fill in those fields afterwards.
TVITEMW Item(UINT mask, HTREEITEM item, UINT state = 0, UINT stateMask = 0) {
  TVITEMW tv{};
  tv.mask = mask;
  tv.hItem = item;
  tv.state = state;
  tv.stateMask = stateMask;
  return tv;
}

// The point is in client coordinates. The hit test writes its flags and the item into the same
// structure, so each test point needs a fresh one.
TVHITTESTINFO HitAt(POINT at) {
  TVHITTESTINFO hit{};
  hit.pt = at;
  return hit;
}

// Fixture for one tree at a time, held in m_tree. Detail is handed to the notification log, so a
// logged entry is the notification's name followed by what Detail says of it, such as
// "TVN_SELCHANGED mouse A>B". Tests compare whole sequences of these entries, so a change to
// Detail's wording changes the expected strings.
class TreeTest : public notifylog::NotifyTest {
 protected:
  void SetUp() override {
    NotifyTest::SetUp();
    Describe([this](NMHDR* header) { return Detail(header); });
  }

  // Replaces m_tree without destroying the tree before it, so tests that build one tree per case
  // destroy each themselves. The names recorded for earlier items are kept.
  HWND MakeTree(DWORD style = TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, int height = 200) {
    m_tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, height, Parent(),
                             reinterpret_cast<HMENU>(100), nullptr, nullptr);
    return m_tree;
  }

  // Inserts through the public message and records the text under the new handle. The record lets
  // a notification name an item that the tree itself would no longer answer for. Returns null when
  // the tree refuses the insertion.
  HTREEITEM Add(HTREEITEM parent, const char16_t* text, HTREEITEM after = TVI_LAST, LPARAM param = 0,
                UINT mask = TVIF_TEXT | TVIF_PARAM) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = mask;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.lParam = param;
    HTREEITEM item = TreeView_InsertItem(m_tree, &insert);
    // LPSTR_TEXTCALLBACKW is a marker and not a pointer to text, so it is compared as a pointer
    // and never converted.
    if (item && text != LPSTR_TEXTCALLBACKW) m_names[item] = text::ToUtf8(text);
    return item;
  }

  // Answers "(none)" when the tree refuses the handle. RowsFollowEveryChangeOfTheTree uses that
  // answer to find the items a deletion took along.
  std::string Text(HTREEITEM item) {
    WCHAR buffer[64] = {};
    TVITEMW tv = Item(TVIF_TEXT, item);
    tv.pszText = buffer;
    tv.cchTextMax = 64;
    return TreeView_GetItem(m_tree, &tv) ? text::ToUtf8(buffer) : "(none)";
  }

  // Walks the direct children in sibling order. TVI_ROOT gives the top level, and an item without
  // children gives an empty list.
  Seq Children(HTREEITEM parent) {
    Seq texts;
    for (HTREEITEM child = TreeView_GetChild(m_tree, parent); child; child = TreeView_GetNextSibling(m_tree, child))
      texts.push_back(Text(child));
    return texts;
  }

  UINT State(HTREEITEM item, UINT mask = 0xFFFF) { return TreeView_GetItemState(m_tree, item, mask); }

  // A null handle reads "-", so a first selection is logged as "->A". A handle that was not
  // recorded reads "?".
  std::string Name(HTREEITEM item) {
    if (!item) return "-";
    auto it = m_names.find(item);
    return it == m_names.end() ? "?" : it->second;
  }

  // Turns a notification into the text the tests compare. Each code carries its item in a
  // different place: the old item for a deletion, the new one for expansion and drags, both for a
  // selection change. Codes without a case give an empty string and are logged by name alone.
  std::string Detail(NMHDR* header) {
    switch (header->code) {
      case TVN_SELCHANGINGW:
      case TVN_SELCHANGEDW: {
        auto* tv = reinterpret_cast<NMTREEVIEWW*>(header);
        // Indexed by the action code: 0 for a call from the program, 1 for the mouse, 2 for the
        // keyboard. The remainder keeps an unexpected code inside the array.
        const char* cause[] = {"unknown", "mouse", "keyboard"};
        return std::string(cause[tv->action % 3]) + " " + Name(tv->itemOld.hItem) + ">" + Name(tv->itemNew.hItem);
      }
      case TVN_ITEMEXPANDINGW:
      case TVN_ITEMEXPANDEDW: {
        auto* tv = reinterpret_cast<NMTREEVIEWW*>(header);
        return std::string(tv->action == TVE_EXPAND ? "expand " : "collapse ") + Name(tv->itemNew.hItem);
      }
      case TVN_DELETEITEMW: return Name(reinterpret_cast<NMTREEVIEWW*>(header)->itemOld.hItem);
      case TVN_BEGINDRAGW:
      case TVN_BEGINRDRAGW: return Name(reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem);
      case TVN_BEGINLABELEDITW:
      case TVN_ENDLABELEDITW: {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
        // A cancelled edit arrives with a null text pointer, which must not be converted.
        return Name(info->item.hItem) + " " + (info->item.pszText ? text::ToUtf8(info->item.pszText) : "(null)");
      }
      case TVN_KEYDOWN: return std::to_string(reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey);
      case TVN_ITEMCHANGEDW: {
        auto* change = reinterpret_cast<NMTVITEMCHANGE*>(header);
        // Prints only the state image numbers, taken from bits 12 to 15 of each state: 0x1000 to
        // 0x2000 reads "1>2".
        return Name(change->hItem) + " " + std::to_string(STATEIMAGEMASKTOINDEX(change->uStateOld)) + ">" +
               std::to_string(STATEIMAGEMASKTOINDEX(change->uStateNew));
      }
      default: return "";
    }
  }

  // The client point at the middle of an item's label.
  POINT LabelPoint(HTREEITEM item) {
    // The final TRUE asks for the label's rectangle and not the whole row, so the middle lies on
    // the text whatever the item's depth.
    RECT rect{};
    EXPECT_TRUE(TreeView_GetItemRect(m_tree, item, &rect, TRUE));
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  // Sent and not posted, so the tree has handled the message, notifications included, when this
  // returns.
  void Mouse(UINT message, POINT at, WPARAM keys = 0) {
    SendMessageW(m_tree, message, keys, MAKELPARAM(at.x, at.y));
  }

  // Press and release fall on the same point, so the tree sees a click and not the start of a
  // drag.
  void ClickLabel(HTREEITEM item) {
    POINT at = LabelPoint(item);
    Mouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, at);
  }

  HWND m_tree = nullptr;
  // Entries stay after their items are deleted, so that late notifications can still be named.
  std::map<HTREEITEM, std::string> m_names;
};

TEST_F(TreeTest, InsertionPlacesItemsFirstLastAfterAndSorted) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char16_t*, int>> inserts;  // text and where: -1 first, -2 last, -3 sort, k after #k
    Seq expected;
  };
  // In the last case b and d are sorted in, a is put at the end, and c then goes before d, the
  // first text greater than it: b, c, d, a. The unsorted a behind them is never reached.
  const Case cases[] = {
      {"last and first", {{u"b", -2}, {u"c", -2}, {u"a", -1}}, {"a", "b", "c"}},
      {"after an item", {{u"a", -2}, {u"c", -2}, {u"b", 0}}, {"a", "b", "c"}},
      {"sorted ignores case", {{u"beta", -3}, {u"Alpha", -3}, {u"gamma", -3}, {u"alpha", -3}},
       {"Alpha", "alpha", "beta", "gamma"}},
      {"equal texts keep insertion order", {{u"x", -3}, {u"X", -3}, {u"x", -3}}, {"x", "X", "x"}},
      {"sorted among unsorted siblings goes before the first greater one",
       {{u"m", -2}, {u"b", -2}, {u"z", -2}, {u"c", -3}},
       {"c", "m", "b", "z"}},
      {"sorted after a sorted run then kept in order", {{u"b", -3}, {u"d", -3}, {u"a", -2}, {u"c", -3}},
       {"b", "c", "d", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTree();
    std::vector<HTREEITEM> added;
    for (auto [textValue, where] : c.inserts) {
      // Zero and above is an index into the items added so far. In "after an item", b has 0 and
      // follows the first item a, which puts it between a and c.
      HTREEITEM after = where == -1 ? TVI_FIRST : where == -2 ? TVI_LAST : where == -3 ? TVI_SORT : added[static_cast<size_t>(where)];
      added.push_back(Add(TVI_ROOT, textValue, after));
      ASSERT_NE(nullptr, added.back());
    }
    EXPECT_EQ(c.expected, Children(TVI_ROOT));
    DestroyWindow(m_tree);
  }
}

TEST_F(TreeTest, GetNextItemAnswersEveryRelation) {
  MakeTree();
  // The tree is A with A1 (holding A1x) and A2, then B, then C with C1. A and A1 are opened and C
  // stays closed, so the visible rows are A, A1, A1x, A2, B, C.
  HTREEITEM a = Add(TVI_ROOT, u"A"), a1 = Add(a, u"A1"), a1x = Add(a1, u"A1x"), a2 = Add(a, u"A2");
  HTREEITEM b = Add(TVI_ROOT, u"B"), c = Add(TVI_ROOT, u"C"), c1 = Add(c, u"C1");
  TreeView_Expand(m_tree, a, TVE_EXPAND);
  TreeView_Expand(m_tree, a1, TVE_EXPAND);
  TreeView_SelectItem(m_tree, a2);
  TreeView_SelectDropTarget(m_tree, b);
  // Added and deleted at once, which leaves a handle that was valid before. Every relation asked
  // from it must give null, and B must have no child again.
  HTREEITEM stale = Add(b, u"gone");
  TreeView_DeleteItem(m_tree, stale);
  struct Case {
    UINT relation;
    HTREEITEM from;
    HTREEITEM expected;
  };
  // The visible relations cross levels where the sibling ones do not: after A2 comes B, and before
  // B comes A2. C1 sits under a closed parent, so it has no visible neighbour.
  const Case cases[] = {
      {TVGN_ROOT, nullptr, a},           {TVGN_CHILD, a, a1},
      {TVGN_CHILD, nullptr, a},          {TVGN_CHILD, TVI_ROOT, a},
      {TVGN_CHILD, b, nullptr},          {TVGN_NEXT, a1, a2},
      {TVGN_NEXT, c, nullptr},           {TVGN_PREVIOUS, b, a},
      {TVGN_PREVIOUS, a, nullptr},       {TVGN_PARENT, a1x, a1},
      {TVGN_PARENT, a, nullptr},         {TVGN_CARET, nullptr, a2},
      {TVGN_DROPHILITE, nullptr, b},     {TVGN_FIRSTVISIBLE, nullptr, a},
      {TVGN_NEXTVISIBLE, a1, a1x},       {TVGN_NEXTVISIBLE, a1x, a2},
      {TVGN_NEXTVISIBLE, a2, b},         {TVGN_NEXTVISIBLE, c, nullptr},
      {TVGN_NEXTVISIBLE, c1, nullptr},   {TVGN_PREVIOUSVISIBLE, b, a2},
      {TVGN_PREVIOUSVISIBLE, a1, a},     {TVGN_PREVIOUSVISIBLE, a, nullptr},
      {TVGN_LASTVISIBLE, nullptr, c},    {TVGN_NEXT, stale, nullptr},
      {TVGN_PARENT, stale, nullptr},     {TVGN_CHILD, stale, nullptr},
  };
  for (const auto& k : cases)
    EXPECT_EQ(k.expected, TreeView_GetNextItem(m_tree, k.from, k.relation))
        << "relation " << k.relation << " from " << Name(k.from);
  // Opening C moves the last visible row from C to C1, without any change to the number of items.
  TreeView_Expand(m_tree, c, TVE_EXPAND);
  EXPECT_EQ(c1, TreeView_GetNextItem(m_tree, nullptr, TVGN_LASTVISIBLE));
  // The count includes items under closed parents.
  EXPECT_EQ(7u, TreeView_GetCount(m_tree));
}

TEST_F(TreeTest, StateBitsKeepStateImageOverlayAndFlagsApart) {
  MakeTree();
  HTREEITEM item = Add(TVI_ROOT, u"Entry");
  struct Case {
    const char* name;
    UINT state, stateMask;  // what TVM_SETITEMW is given
    UINT readMask;
    UINT expected;  // what TVM_GETITEMW answers under readMask
  };
  // The rows run in order on one item, so each builds on the state the last one left. Image 15
  // fills 0xF000, bold and overlay 3 are added, and image 2 then replaces only its own bits. The
  // fifth row clears bold through the mask and leaves 0x2300.
  const Case cases[] = {
      {"state image 15 is the largest", INDEXTOSTATEIMAGEMASK(15), TVIS_STATEIMAGEMASK, TVIS_STATEIMAGEMASK, 0xF000},
      {"bold leaves the image", TVIS_BOLD, TVIS_BOLD, 0xFFFF, 0xF000 | TVIS_BOLD},
      {"overlay 3", INDEXTOOVERLAYMASK(3), TVIS_OVERLAYMASK, TVIS_OVERLAYMASK, 0x0300},
      {"new image keeps overlay and bold", INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK, 0xFFFF,
       0x2000 | 0x0300 | TVIS_BOLD},
      {"bits outside the mask are ignored", 0, TVIS_BOLD | 0x4000, 0xFFFF, 0x2000 | 0x0300},
      {"the read mask limits the answer", TVIS_CUT, TVIS_CUT, TVIS_CUT | TVIS_BOLD, TVIS_CUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVITEMW set = Item(TVIF_STATE, item, c.state, c.stateMask);
    ASSERT_TRUE(TreeView_SetItem(m_tree, &set));
    TVITEMW get = Item(TVIF_STATE, item, 0, c.readMask);
    ASSERT_TRUE(TreeView_GetItem(m_tree, &get));
    EXPECT_EQ(c.expected, get.state);
  }
  // The whole state is read here, and the macro picks out the image number whatever other bits are
  // set.
  EXPECT_EQ(2u, STATEIMAGEMASKTOINDEX(State(item)));
}

TEST_F(TreeTest, CheckBoxesStartUncheckedAndToggleByClickAndSpace) {
  MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
  HTREEITEM item = Add(TVI_ROOT, u"Library");
  // The check state is the state image number minus one: image 1 is an empty box and gives 0,
  // image 2 is a ticked one and gives 1.
  EXPECT_EQ(0u, TreeView_GetCheckState(m_tree, item));
  HIMAGELIST boxes = TreeView_GetImageList(m_tree, TVSIL_STATE);
  EXPECT_EQ(3, ImageList_GetImageCount(boxes)) << "blank, unchecked, checked";
  RECT label{};
  TreeView_GetItemRect(m_tree, item, &label, TRUE);
  int boxWidth = 0, boxHeight = 0;
  ImageList_GetIconSize(boxes, &boxWidth, &boxHeight);
  // The tree has no item icons, so the box ends where the label begins. Half a box width to the
  // left of the label is its middle.
  POINT box{label.left - boxWidth / 2, (label.top + label.bottom) / 2};
  TVHITTESTINFO hit = HitAt(box);
  EXPECT_EQ(item, TreeView_HitTest(m_tree, &hit));
  EXPECT_EQ(static_cast<UINT>(TVHT_ONITEMSTATEICON), hit.flags);
  Only({NM_CLICK});
  // Starts with a value that is no check state, so a notification that never came would be
  // noticed.
  UINT seenWhenClicked = 99;
  // Reads the check state from inside the notification, the one moment that shows whether the
  // parent is told before or after the change.
  Answer(NM_CLICK, [&](NMHDR*) {
    seenWhenClicked = TreeView_GetCheckState(m_tree, item);
    return 0;
  });
  Mouse(WM_LBUTTONDOWN, box, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, box);
  EXPECT_EQ(0u, seenWhenClicked) << "NM_CLICK comes before the box changes";
  EXPECT_EQ(1u, TreeView_GetCheckState(m_tree, item));
  // Space toggles the item that is selected, and the key is sent to the tree as if it had the
  // keyboard.
  SetFocus(m_tree);
  SendMessageW(m_tree, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(0u, TreeView_GetCheckState(m_tree, item));
}

TEST_F(TreeTest, StateImagesOfAListOfItsOwnStepThroughItAndReportTheChange) {
  MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
  // No box, unchecked, partly checked, checked: a click steps 1, 2, 3 and back to 1.
  HIMAGELIST states = ImageList_Create(15, 15, ILC_COLOR32, 4, 4);
  ImageList_SetImageCount(states, 4);
  // This list replaces the one the check box style brings. The length of the list decides where
  // the steps wrap: with four images, 3 goes back to 1 and image 0 is skipped.
  TreeView_SetImageList(m_tree, states, TVSIL_STATE);
  HTREEITEM item = Add(TVI_ROOT, u"ws");
  TVITEMW set = Item(TVIF_STATE, item, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
  ASSERT_TRUE(TreeView_SetItem(m_tree, &set));
  Only({NM_CLICK, TVN_ITEMCHANGEDW});
  const Seq kSteps[] = {{"NM_CLICK", "TVN_ITEMCHANGED ws 1>2"},
                        {"NM_CLICK", "TVN_ITEMCHANGED ws 2>3"},
                        {"NM_CLICK", "TVN_ITEMCHANGED ws 3>1"}};
  for (const Seq& expected : kSteps) {
    // Each step is compared alone, so the entries of the click before are dropped first.
    ClearSeen();
    ASSERT_TRUE(automation::ClickTreeItemStateIcon(m_tree, item));
    EXPECT_EQ(expected, Seen());
  }
  // The parent may put its own image back when told of the change; that image stays.
  Answer(TVN_ITEMCHANGEDW, [&](NMHDR*) {
    // The item is at image 1 again, so the click alone would leave 2. The parent sets 3 during the
    // notification, and the tree must not write its own step over it afterwards.
    TVITEMW back = Item(TVIF_STATE, item, INDEXTOSTATEIMAGEMASK(3), TVIS_STATEIMAGEMASK);
    TreeView_SetItem(m_tree, &back);
    return 0;
  });
  ASSERT_TRUE(automation::ClickTreeItemStateIcon(m_tree, item));
  EXPECT_EQ(3u, STATEIMAGEMASKTOINDEX(State(item)));
  TVITEMW none = Item(TVIF_STATE, item, 0, TVIS_STATEIMAGEMASK);
  ASSERT_TRUE(TreeView_SetItem(m_tree, &none));
  EXPECT_FALSE(automation::ClickTreeItemStateIcon(m_tree, item)) << "an item without state image has no icon";
  // The list is taken away from the tree before it is destroyed, so the tree does not keep a
  // handle to a list that is gone.
  TreeView_SetImageList(m_tree, nullptr, TVSIL_STATE);
  ImageList_Destroy(states);
}

TEST_F(TreeTest, ExpansionNotifiesAsWindowsDoes) {
  struct Case {
    const char* name;
    // Performs the steps of the case on a fresh, closed folder with one child. A case that needs
    // preparation clears the log itself, so that only its last step is compared.
    std::function<void(HTREEITEM folder)> act;
    Seq expected;
    bool expanded;
  };
  const Case cases[] = {
      {"first TVM_EXPAND tells the parent",
       [&](HTREEITEM f) { TreeView_Expand(m_tree, f, TVE_EXPAND); },
       {"TVN_ITEMEXPANDING expand Folder", "TVN_ITEMEXPANDED expand Folder"},
       true},
      {"later TVM_EXPAND stays quiet",
       [&](HTREEITEM f) {
         // Opening and closing once is enough: from then on the tree treats the folder as expanded
         // before and no longer tells the parent about calls from the program.
         TreeView_Expand(m_tree, f, TVE_EXPAND);
         TreeView_Expand(m_tree, f, TVE_COLLAPSE);
         ClearSeen();
         TreeView_Expand(m_tree, f, TVE_TOGGLE);
       },
       {},
       true},
      {"a person always tells the parent",
       [&](HTREEITEM f) {
         TreeView_Expand(m_tree, f, TVE_EXPAND);
         ClearSeen();
         RECT rect{};
         TreeView_GetItemRect(m_tree, f, &rect, TRUE);
         // Five pixels left of the label lies in the 19-pixel indent that holds the button. The
         // press alone acts, so no release is sent.
         Mouse(WM_LBUTTONDOWN, {rect.left - 5, rect.top + 2}, MK_LBUTTON);  // the button
       },
       {"TVN_ITEMEXPANDING collapse Folder", "TVN_ITEMEXPANDED collapse Folder"},
       false},
      {"the parent vetoes",
       [&](HTREEITEM f) {
         // A non-zero answer stops the expansion. The second notification is then missing, and the
         // call reports failure.
         Answer(TVN_ITEMEXPANDINGW, [](NMHDR*) { return 1; });
         EXPECT_FALSE(TreeView_Expand(m_tree, f, TVE_EXPAND));
       },
       {"TVN_ITEMEXPANDING expand Folder"},
       false},
      {"collapsing moves the selection up",
       [&](HTREEITEM f) {
         TreeView_Expand(m_tree, f, TVE_EXPAND);
         // The selection is put on the child that collapsing will hide. It has to move to the
         // folder, and the log shows it moving between the two expansion notifications.
         TreeView_SelectItem(m_tree, TreeView_GetChild(m_tree, f));
         ClearSeen();
         SendMessageW(m_tree, WM_LBUTTONDBLCLK, 0, MAKELPARAM(LabelPoint(f).x, LabelPoint(f).y));
       },
       {"NM_DBLCLK", "TVN_ITEMEXPANDING collapse Folder", "TVN_SELCHANGING unknown File>Folder",
        "TVN_SELCHANGED unknown File>Folder", "TVN_ITEMEXPANDED collapse Folder"},
       false},
      {"a parent that handles the double click keeps the control out",
       [&](HTREEITEM f) {
         // A non-zero answer tells the tree that the parent has dealt with the double click, so
         // the folder stays closed.
         Answer(NM_DBLCLK, [](NMHDR*) { return 1; });
         SendMessageW(m_tree, WM_LBUTTONDBLCLK, 0, MAKELPARAM(LabelPoint(f).x, LabelPoint(f).y));
       },
       {"NM_DBLCLK"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTree();
    HTREEITEM folder = Add(TVI_ROOT, u"Folder");
    Add(folder, u"File");
    ClearSeen();
    Only({TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, TVN_SELCHANGINGW, TVN_SELCHANGEDW, NM_DBLCLK});
    c.act(folder);
    EXPECT_EQ(c.expected, Seen());
    EXPECT_EQ(c.expanded, (State(folder) & TVIS_EXPANDED) != 0);
    // Answers belong to the parent and outlive the tree, so a veto from this case would carry over
    // into the next one.
    Answer(TVN_ITEMEXPANDINGW, [](NMHDR*) { return 0; });
    Answer(NM_DBLCLK, [](NMHDR*) { return 0; });
    DestroyWindow(m_tree);
  }
}

TEST_F(TreeTest, ChildrenFilledOnFirstExpansionAsABrowserDoes) {
  MakeTree();
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  insert.item.pszText = const_cast<LPWSTR>(u"Library");
  insert.item.cChildren = 1;  // a button before any child exists
  HTREEITEM library = TreeView_InsertItem(m_tree, &insert);
  // This item is not inserted through Add, so its name is recorded by hand for the log.
  m_names[library] = "Library";
  int fills = 0;
  // The parent reads the children once, expands the item itself and stops the control's own expansion.
  Answer(TVN_ITEMEXPANDINGW, [&](NMHDR* header) -> LRESULT {
    auto* tv = reinterpret_cast<NMTREEVIEWW*>(header);
    // Answers 0, which lets the tree go on, for a collapse and for a folder that already has
    // children. The second test also lets the nested expansion below through.
    if (tv->action != TVE_EXPAND || TreeView_GetChild(m_tree, tv->itemNew.hItem)) return 0;
    ++fills;
    for (const char16_t* name : {u"w_main", u"d_orders", u"f_total"}) Add(tv->itemNew.hItem, name, TVI_LAST);
    // Expanding from inside the notification sends the same notification again. Children exist by
    // then, so the nested call goes through and returns TRUE. Returning that value stops the outer
    // expansion, which would otherwise expand the item a second time.
    LRESULT expanded = TreeView_Expand(m_tree, tv->itemNew.hItem, TVE_EXPAND);
    // The comparator calls every pair equal, so a stable sort has to leave the children in the
    // order they were added.
    TVSORTCB sort{tv->itemNew.hItem, [](LPARAM, LPARAM, LPARAM) { return 0; }, 0};
    TreeView_SortChildrenCB(m_tree, &sort, FALSE);
    return expanded;
  });
  Only({TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW});
  RECT rect{};
  TreeView_GetItemRect(m_tree, library, &rect, TRUE);
  POINT button{rect.left - 5, rect.top + 2};
  TVHITTESTINFO hit = HitAt(button);
  TreeView_HitTest(m_tree, &hit);
  ASSERT_EQ(static_cast<UINT>(TVHT_ONITEMBUTTON), hit.flags);
  Mouse(WM_LBUTTONDOWN, button, MK_LBUTTON);
  EXPECT_EQ((Seq{"TVN_ITEMEXPANDING expand Library", "TVN_ITEMEXPANDING expand Library",
                 "TVN_ITEMEXPANDED expand Library"}),
            Seen())
      << "the outer expansion is vetoed after the inner one did the work";
  EXPECT_TRUE(State(library) & TVIS_EXPANDED);
  EXPECT_EQ((Seq{"w_main", "d_orders", "f_total"}), Children(library));
  // The first press closes the folder and the second opens it again. Neither may fill it anew,
  // because the children are still there.
  Mouse(WM_LBUTTONDOWN, button, MK_LBUTTON);
  Mouse(WM_LBUTTONDOWN, button, MK_LBUTTON);
  EXPECT_EQ(1, fills) << "children are read once";
  EXPECT_TRUE(State(library) & TVIS_EXPANDED);
}

TEST_F(TreeTest, SelectionNotifiesWithItsCause) {
  MakeTree();
  HTREEITEM a = Add(TVI_ROOT, u"A"), b = Add(TVI_ROOT, u"B"), c = Add(TVI_ROOT, u"C"), c1 = Add(c, u"C1");
  Only({TVN_SELCHANGINGW, TVN_SELCHANGEDW, NM_CLICK, TVN_KEYDOWN, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW});
  // Nothing was selected before, so the old item is null and prints as "-".
  TreeView_SelectItem(m_tree, a);
  EXPECT_EQ((Seq{"TVN_SELCHANGING unknown ->A", "TVN_SELCHANGED unknown ->A"}), Seen());
  ClearSeen();
  TreeView_SelectItem(m_tree, a);
  EXPECT_EQ(Seq{}, Seen()) << "selecting the selected item says nothing";
  ClickLabel(b);
  EXPECT_EQ((Seq{"NM_CLICK", "TVN_SELCHANGING mouse A>B", "TVN_SELCHANGED mouse A>B"}), Seen());
  EXPECT_TRUE(State(b) & TVIS_SELECTED);
  EXPECT_FALSE(State(a) & TVIS_SELECTED);
  ClearSeen();
  SetFocus(m_tree);
  // The same change of selection is reported with another cause when it comes from a key. The key
  // itself is reported first; 40 is the code of the down arrow.
  SendMessageW(m_tree, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ((Seq{"TVN_KEYDOWN 40", "TVN_SELCHANGING keyboard B>C", "TVN_SELCHANGED keyboard B>C"}), Seen());
  ClearSeen();
  // C is still closed, so its expansion comes between the two selection notifications: the parent
  // can refuse the selection before anything opens.
  TreeView_SelectItem(m_tree, c1);
  EXPECT_EQ((Seq{"TVN_SELCHANGING unknown C>C1", "TVN_ITEMEXPANDING expand C", "TVN_ITEMEXPANDED expand C",
                 "TVN_SELCHANGED unknown C>C1"}),
            Seen())
      << "a hidden item's parents open for it";
  ClearSeen();
  // With this veto the selection stays on C1 and the second notification is not sent.
  Answer(TVN_SELCHANGINGW, [](NMHDR*) { return 1; });
  EXPECT_FALSE(TreeView_SelectItem(m_tree, a));
  EXPECT_EQ(c1, TreeView_GetSelection(m_tree));
  EXPECT_EQ((Seq{"TVN_SELCHANGING unknown C1>A"}), Seen());
}

TEST_F(TreeTest, LabelEditingAsksTheParentAtStartAndEnd) {
  struct Case {
    const char* name;
    // The two answers have opposite meanings: non-zero at the start refuses the edit, while
    // non-zero at the end accepts the new text.
    LRESULT beginAnswer, endAnswer;
    UINT endKey;  // VK_RETURN or VK_ESCAPE, or 0 for TVM_ENDEDITLABELNOW
    Seq expected;
    std::string finalText;
  };
  const Case cases[] = {
      {"accepted", 0, 1, VK_RETURN,
       {"TVN_BEGINLABELEDIT w_main w_main", "TVN_ENDLABELEDIT w_main w_orders"}, "w_orders"},
      {"refused at the end", 0, 0, VK_RETURN,
       {"TVN_BEGINLABELEDIT w_main w_main", "TVN_ENDLABELEDIT w_main w_orders"}, "w_main"},
      {"cancelled", 0, 1, VK_ESCAPE, {"TVN_BEGINLABELEDIT w_main w_main", "TVN_ENDLABELEDIT w_main (null)"},
       "w_main"},
      {"ended now", 0, 1, 0, {"TVN_BEGINLABELEDIT w_main w_main", "TVN_ENDLABELEDIT w_main w_orders"}, "w_orders"},
      {"refused at the start", 1, 1, VK_RETURN, {"TVN_BEGINLABELEDIT w_main w_main"}, "w_main"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTree();
    HTREEITEM item = Add(TVI_ROOT, u"w_main");
    std::u16string seenInEdit;
    // Looks at the edit control from inside the notification. It must already exist and hold the
    // old label, even when the answer then refuses the edit.
    Answer(TVN_BEGINLABELEDITW, [&](NMHDR*) {
      HWND edit = TreeView_GetEditControl(m_tree);
      WCHAR buffer[81] = {};
      if (edit) GetWindowTextW(edit, buffer, 81);
      seenInEdit = buffer;
      return c.beginAnswer;
    });
    Answer(TVN_ENDLABELEDITW, [&](NMHDR*) { return c.endAnswer; });
    Only({TVN_BEGINLABELEDITW, TVN_ENDLABELEDITW});
    SetFocus(m_tree);
    HWND edit = TreeView_EditLabel(m_tree, item);
    EXPECT_EQ(u"w_main", seenInEdit) << "the edit exists while the parent decides";
    if (c.beginAnswer) {
      EXPECT_EQ(nullptr, edit);
      EXPECT_EQ(nullptr, TreeView_GetEditControl(m_tree));
    } else {
      ASSERT_NE(nullptr, edit);
      EXPECT_EQ(edit, GetFocus());
      SetWindowTextW(edit, u"w_orders");
      // A key goes to the edit control, which has the focus, and not to the tree. The direct call
      // passes FALSE, so the text is kept and not cancelled.
      if (c.endKey)
        SendMessageW(edit, WM_KEYDOWN, c.endKey, 0);
      else
        TreeView_EndEditLabelNow(m_tree, FALSE);
      EXPECT_FALSE(IsWindow(edit));
      // Ending the edit destroys the control that had the focus, so the focus has to go back to
      // the tree.
      EXPECT_EQ(m_tree, GetFocus());
    }
    EXPECT_EQ(c.expected, Seen());
    // Read from the item and not from the notification, to see whether the answer at the end was
    // followed.
    EXPECT_EQ(c.finalText, Text(item));
    DestroyWindow(m_tree);
    ClearSeen();
  }
}

TEST_F(TreeTest, DeletionTellsChildrenFirstAndMovesTheSelection) {
  MakeTree();
  HTREEITEM a = Add(TVI_ROOT, u"A"), a1 = Add(a, u"A1"), a2 = Add(a, u"A2"), b = Add(TVI_ROOT, u"B");
  Add(a1, u"A1x");
  TreeView_SelectItem(m_tree, a1);
  ClearSeen();
  Only({TVN_DELETEITEMW, TVN_SELCHANGINGW, TVN_SELCHANGEDW});
  EXPECT_TRUE(TreeView_DeleteItem(m_tree, a1));
  // A branch is reported from the bottom up, so A1x goes before A1. The selected item is gone by
  // the time the selection moves, so the old item is null. The next sibling A2 takes over.
  EXPECT_EQ((Seq{"TVN_DELETEITEM A1x", "TVN_DELETEITEM A1", "TVN_SELCHANGING unknown ->A2",
                 "TVN_SELCHANGED unknown ->A2"}),
            Seen());
  ClearSeen();
  EXPECT_TRUE(TreeView_DeleteItem(m_tree, a));
  // A2 was selected and goes along with its parent. The selection moves once, straight to B, and
  // does not stop at A on the way.
  EXPECT_EQ((Seq{"TVN_DELETEITEM A2", "TVN_DELETEITEM A", "TVN_SELCHANGING unknown ->B", "TVN_SELCHANGED unknown ->B"}),
            Seen());
  // Every handle of the deleted branch is refused from now on, whatever the message.
  for (HTREEITEM stale : {a, a1, a2}) {
    TVITEMW tv = Item(TVIF_TEXT | TVIF_STATE, stale);
    EXPECT_FALSE(TreeView_GetItem(m_tree, &tv));
    EXPECT_FALSE(TreeView_SetItem(m_tree, &tv));
    EXPECT_FALSE(TreeView_DeleteItem(m_tree, stale));
    EXPECT_FALSE(TreeView_Expand(m_tree, stale, TVE_EXPAND));
    EXPECT_FALSE(TreeView_SelectItem(m_tree, stale));
    EXPECT_EQ(nullptr, TreeView_GetNextItem(m_tree, stale, TVGN_NEXT));
    EXPECT_EQ(nullptr, TreeView_EditLabel(m_tree, stale));
    EXPECT_FALSE(TreeView_EnsureVisible(m_tree, stale));
    RECT rect{};
    EXPECT_FALSE(TreeView_GetItemRect(m_tree, stale, &rect, TRUE));
    TVINSERTSTRUCTW insert{};
    insert.hParent = stale;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(u"x");
    EXPECT_EQ(nullptr, TreeView_InsertItem(m_tree, &insert)) << "no child under a deleted item";
  }
  EXPECT_EQ(b, TreeView_GetSelection(m_tree));
  EXPECT_EQ(1u, TreeView_GetCount(m_tree));
  // A child is added so that destroying the window shows the same bottom-up order as a single
  // deletion.
  Add(b, u"B1");
  ClearSeen();
  DestroyWindow(m_tree);
  EXPECT_EQ((Seq{"TVN_DELETEITEM B1", "TVN_DELETEITEM B"}), Seen()) << "a destroyed tree lets go of every item";
}

TEST_F(TreeTest, HandlesStayExactThroughManyDeletionsAndReuse) {
  // Items deleted singly, in runs and in branches, among many: each deleted handle is refused, every other
  // item still answers with its own text, and items made afterwards start clean with handles never seen.
  MakeTree();
  HTREEITEM folder = Add(TVI_ROOT, u"folder");
  std::vector<HTREEITEM> items;
  std::map<HTREEITEM, std::u16string> texts;
  for (int i = 0; i < 600; ++i) {
    std::u16string label = text::Format(u"item %03d", i);
    // Every fiftieth item goes to the top level, which makes 12 of the 600; the other 588 are
    // children of the folder. Each gets its index as lParam, so that a leftover value would show
    // in a later item.
    items.push_back(Add(i % 50 == 0 ? TVI_ROOT : folder, label.c_str(), TVI_LAST, i));
    texts[items.back()] = label;
  }
  TreeView_Expand(m_tree, folder, TVE_EXPAND);
  // A refused handle gives no value, which keeps it apart from an item whose text is empty.
  auto textOf = [this](HTREEITEM item) -> std::optional<std::u16string> {
    WCHAR buffer[64] = {};
    TVITEMW tv = Item(TVIF_TEXT, item);
    tv.pszText = buffer;
    tv.cchTextMax = 64;
    if (!TreeView_GetItem(m_tree, &tv)) return std::nullopt;
    return std::u16string(buffer);
  };
  struct Case {
    const char* what;
    std::function<bool(int)> deletes;
  };
  // The groups overlap on purpose: item 206 falls in the first (206 % 7 = 3) and again in the run.
  // The set of deleted handles keeps an item from being deleted twice.
  const Case cases[] = {
      {"every seventh", [](int i) { return i % 7 == 3; }},
      {"a run in the middle", [](int i) { return i >= 200 && i < 320; }},
      {"the last ones", [](int i) { return i >= 560; }},
  };
  std::set<HTREEITEM> gone;
  for (const Case& c : cases) {
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      if (!c.deletes(i) || gone.count(items[i])) continue;
      EXPECT_TRUE(TreeView_DeleteItem(m_tree, items[i])) << c.what << " " << i;
      gone.insert(items[i]);
    }
    // Every handle is checked after each group and not just the ones deleted, so a neighbour
    // damaged by a deletion is found in the same round.
    for (HTREEITEM item : items)
      EXPECT_EQ(gone.count(item) ? std::nullopt : std::optional(texts[item]), textOf(item)) << c.what;
  }
  // The folder goes with its children: the items at the top stay.
  EXPECT_TRUE(TreeView_DeleteItem(m_tree, folder));
  // What remains is the top-level items that no group took. Item 50 stays; item 150 is gone with
  // the first group (150 % 7 = 3) and item 200 with the run.
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    EXPECT_EQ(i % 50 == 0 && !gone.count(items[i]), textOf(items[i]).has_value()) << i;
  // New items take the places the deleted ones left, with nothing of theirs.
  HTREEITEM top = Add(TVI_ROOT, u"top");
  for (int i = 0; i < 300; ++i) {
    // The mask names the text alone, so the lParam has to read 0 and not a number left by an
    // earlier item.
    HTREEITEM made = Add(top, u"new", TVI_LAST, 0, TVIF_TEXT);
    // The map still holds all 600 old handles, deleted ones included, so a repeated value is
    // caught even when its first item is long gone.
    EXPECT_EQ(0u, texts.count(made)) << "a handle came back";
    TVITEMW tv = Item(TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN, made, 0, 0xFFFF);
    ASSERT_TRUE(TreeView_GetItem(m_tree, &tv));
    EXPECT_EQ(0u, tv.state & 0xFFFF);
    EXPECT_EQ(0, tv.lParam);
    EXPECT_EQ(nullptr, TreeView_GetChild(m_tree, made));
    EXPECT_EQ(u"new", textOf(made));
  }
}

TEST_F(TreeTest, AParentDeletingDuringNotificationsCrashesNothing) {
  MakeTree();
  HTREEITEM a = Add(TVI_ROOT, u"A"), b = Add(TVI_ROOT, u"B");
  Add(a, u"A1");
  // While A's child goes, the parent deletes B and then tries A again.
  Answer(TVN_DELETEITEMW, [&](NMHDR*) {
    // Deleting B sends this same notification again, so the handler runs nested and meets items
    // that are already on their way out.
    TreeView_DeleteItem(m_tree, b);
    EXPECT_FALSE(TreeView_DeleteItem(m_tree, a)) << "already going";
    return 0;
  });
  EXPECT_TRUE(TreeView_DeleteItem(m_tree, a));
  // Both top-level items are gone, although one was deleted from inside the deletion of the other.
  EXPECT_EQ(0u, TreeView_GetCount(m_tree));
  // While the first of C1's children goes, the parent deletes C above it: the rest are gone before their turn.
  MakeTree();
  HTREEITEM c = Add(TVI_ROOT, u"C"), c1 = Add(c, u"C1");
  Add(c1, u"C1x");
  Add(c1, u"C1y");
  Add(TVI_ROOT, u"D");
  Answer(TVN_DELETEITEMW, [&](NMHDR*) {
    // C is an ancestor of the item being deleted, so its branch disappears while the outer
    // deletion is still going through the children. The outer call must notice this, and it still
    // reports success.
    TreeView_DeleteItem(m_tree, c);
    return 0;
  });
  EXPECT_TRUE(TreeView_DeleteItem(m_tree, c1));
  EXPECT_EQ(1u, TreeView_GetCount(m_tree));
  EXPECT_EQ(nullptr, TreeView_GetNextSibling(m_tree, TreeView_GetRoot(m_tree))) << "only D is left";
  // A parent that destroys the tree while an item expands.
  MakeTree();
  HTREEITEM folder = Add(TVI_ROOT, u"Folder");
  Add(folder, u"File");
  // Destroying the tree sends a deletion for each item. The handler from before would then act on
  // handles of another tree, so it is replaced first.
  Answer(TVN_DELETEITEMW, [](NMHDR*) { return 0; });
  Answer(TVN_ITEMEXPANDINGW, [&](NMHDR*) {
    // The window is gone when the notification returns, so the tree must not touch its state again
    // and the expansion reports failure.
    DestroyWindow(m_tree);
    return 0;
  });
  EXPECT_FALSE(TreeView_Expand(m_tree, folder, TVE_EXPAND));
  EXPECT_FALSE(IsWindow(m_tree));
}

TEST_F(TreeTest, HitTestsFollowTheRowGeometry) {
  MakeTree();  // no font: 16-pixel cells and 18-pixel rows; indent 19; lines at root
  HTREEITEM a = Add(TVI_ROOT, u"A"), a1 = Add(a, u"A1"), b = Add(TVI_ROOT, u"B");
  TreeView_Expand(m_tree, a, TVE_EXPAND);
  EXPECT_EQ(18, SendMessageW(m_tree, TVM_GETITEMHEIGHT, 0, 0));
  struct Case {
    POINT at;
    UINT flags;
    HTREEITEM item;
  };
  // Row 0 covers y 0 to 17, row 1 18 to 35, row 2 36 to 53. A label starts 19 pixels in for each
  // level, so A's is at 19 and A1's at 38. A1 has no children, so x = 25 in its row is plain
  // indent where a button could have been.
  const Case cases[] = {
      {{5, 5}, TVHT_ONITEMBUTTON, a},     {{25, 5}, TVHT_ONITEMLABEL, a},    {{100, 5}, TVHT_ONITEMRIGHT, a},
      {{5, 20}, TVHT_ONITEMINDENT, a1},   {{25, 20}, TVHT_ONITEMINDENT, a1}, {{45, 20}, TVHT_ONITEMLABEL, a1},
      {{25, 40}, TVHT_ONITEMLABEL, b},    {{10, 80}, TVHT_NOWHERE, nullptr}, {{-1, 5}, TVHT_TOLEFT, nullptr},
      {{10, 250}, TVHT_BELOW, nullptr},   {{250, 10}, TVHT_TORIGHT, nullptr}, {{10, -3}, TVHT_ABOVE, nullptr},
  };
  for (const auto& c : cases) {
    TVHITTESTINFO hit = HitAt(c.at);
    EXPECT_EQ(c.item, TreeView_HitTest(m_tree, &hit)) << c.at.x << "," << c.at.y;
    EXPECT_EQ(c.flags, hit.flags) << c.at.x << "," << c.at.y;
  }
  RECT row{}, label{};
  ASSERT_TRUE(TreeView_GetItemRect(m_tree, a1, &row, FALSE));
  ASSERT_TRUE(TreeView_GetItemRect(m_tree, a1, &label, TRUE));
  // Row 1 ends at 2 * 18 = 36, and a full row reaches across the 200-pixel client width.
  EXPECT_EQ((RECT{0, 18, 200, 36}).bottom, row.bottom);
  EXPECT_EQ(200, row.right);
  EXPECT_EQ(38, label.left);
  // The label starts at 38, its two characters take 7 pixels each, and 4 more are added: 56.
  EXPECT_EQ(38 + 2 * 7 + 4, label.right);
  // Closing A also moves B up to row 1, which is why the points for B further down use y = 22.
  TreeView_Expand(m_tree, a, TVE_COLLAPSE);
  EXPECT_FALSE(TreeView_GetItemRect(m_tree, a1, &row, FALSE)) << "a hidden item has no rectangle";

  // With images the row keeps room for the state image and the icon before the label.
  HIMAGELIST states = ImageList_Create(7, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
  ImageList_SetImageCount(states, 3);
  HIMAGELIST icons = ImageList_Create(16, 16, ILC_COLOR32, 2, 2);
  ImageList_SetImageCount(icons, 2);
  TreeView_SetImageList(m_tree, states, TVSIL_STATE);
  TreeView_SetImageList(m_tree, icons, TVSIL_NORMAL);
  TVITEMW set = Item(TVIF_STATE, b, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
  TreeView_SetItem(m_tree, &set);
  // B's content starts at 19 with the 7-pixel state image, so x = 20 hits that and x = 30 falls on
  // the icon after it. The label follows the 16-pixel icon, so x = 45 is on the text.
  const Case images[] = {{{20, 22}, TVHT_ONITEMSTATEICON, b}, {{30, 22}, TVHT_ONITEMICON, b},
                         {{45, 22}, TVHT_ONITEMLABEL, b}, {{30, 4}, TVHT_ONITEMICON, a}};
  for (const auto& c : images) {
    TVHITTESTINFO hit = HitAt(c.at);
    EXPECT_EQ(c.item, TreeView_HitTest(m_tree, &hit)) << c.at.x << "," << c.at.y;
    EXPECT_EQ(c.flags, hit.flags) << c.at.x << "," << c.at.y;
  }
  // The tree uses both lists, so it is destroyed before they are.
  DestroyWindow(m_tree);
  ImageList_Destroy(states);
  ImageList_Destroy(icons);
}

TEST_F(TreeTest, EnsureVisibleScrollsAndOpensParents) {
  MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT, 90);  // five rows of 18 pixels
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 20; ++i) items.push_back(Add(TVI_ROOT, text::Format(u"item %02d", i).c_str()));
  // Its parent is still closed, so this item has no row until something opens items[15].
  HTREEITEM hidden = Add(items[15], u"deep");
  EXPECT_EQ(5, SendMessageW(m_tree, TVM_GETVISIBLECOUNT, 0, 0));
  EXPECT_EQ(items[0], TreeView_GetFirstVisible(m_tree));
  EXPECT_TRUE(TreeView_EnsureVisible(m_tree, items[12])) << "only scrolled";
  // The tree scrolls no further than needed. With five rows, item 12 at the bottom puts 12 - 4 = 8
  // at the top.
  EXPECT_EQ(items[8], TreeView_GetFirstVisible(m_tree)) << "the item becomes the last row";
  EXPECT_EQ(8, GetScrollPos(m_tree, SB_VERT));
  EXPECT_FALSE(TreeView_EnsureVisible(m_tree, hidden)) << "its parent had to open";
  EXPECT_TRUE(State(items[15]) & TVIS_EXPANDED);
  // Once items[15] is open, the new item follows it directly and is scrolled to the last of the
  // five rows. That row begins at 4 * 18, and the point lies 4 pixels below its top.
  TVHITTESTINFO hit = HitAt({30, 4 * 18 + 4});
  EXPECT_EQ(hidden, TreeView_HitTest(m_tree, &hit));
  SendMessageW(m_tree, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(items[0], TreeView_GetFirstVisible(m_tree));
  // The deleted item was the top row, so the tree must pick another one and not keep a reference
  // to it.
  TreeView_DeleteItem(m_tree, items[0]);
  EXPECT_EQ(items[1], TreeView_GetFirstVisible(m_tree)) << "the next item moves up";
}

// Rows are kept in an index between changes: after every kind of change, each visible item's rectangle and the
// hit test at it must agree with the rows walked one by one.
TEST_F(TreeTest, RowsFollowEveryChangeOfTheTree) {
  // Tall enough for 400 rows of 18 pixels.
  MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT, 18 * 400);
  std::vector<HTREEITEM> items;
  // A fixed seed repeats the same changes on every run, so a step number in a failure can be
  // reached again.
  std::mt19937 random(20261212);
  auto pick = [&] { return items[random() % items.size()]; };
  for (int i = 0; i < 30; ++i) items.push_back(Add(TVI_ROOT, text::Format(u"top %02d", i).c_str()));
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    switch (random() % 7) {
      case 0: {
        // One insertion in three goes to the front; the rest are split between sorted and last, so
        // new rows appear at different places.
        HTREEITEM after = random() % 3 == 0 ? TVI_FIRST : random() % 2 ? TVI_SORT : TVI_LAST;
        if (HTREEITEM added = Add(pick(), text::Format(u"n%d", step).c_str(), after)) items.push_back(added);
        break;
      }
      case 1:
      // Expanding has two of the seven numbers and collapsing one, which favours open branches and
      // so more visible rows.
      case 2: TreeView_Expand(m_tree, pick(), TVE_EXPAND); break;
      case 3: TreeView_Expand(m_tree, pick(), TVE_COLLAPSE); break;
      case 4: {
        bool open = random() % 2;
        // Changes the expanded bit directly and not through the expand message, a second way for
        // rows to appear and vanish that the index has to follow.
        TVITEMW set = Item(TVIF_STATE, pick(), open ? TVIS_EXPANDED : 0, TVIS_EXPANDED);
        TreeView_SetItem(m_tree, &set);
        break;
      }
      case 5:
        // Deletes only while more than 40 items are left, since one deletion can take a whole
        // branch and the later steps need items to pick from.
        if (items.size() > 40) {
          HTREEITEM gone = pick();
          TreeView_DeleteItem(m_tree, gone);
          std::erase_if(items, [&](HTREEITEM item) { return Text(item) == "(none)"; });  // gone with it
        }
        break;
      case 6: TreeView_SortChildren(m_tree, pick(), FALSE); break;
    }
    // Scrolls to the top so that a row's position is its number times 18, with no offset.
    SendMessageW(m_tree, WM_VSCROLL, SB_TOP, 0);
    int row = 0;
    for (HTREEITEM at = TreeView_GetRoot(m_tree); at; at = TreeView_GetNextItem(m_tree, at, TVGN_NEXTVISIBLE), ++row) {
      RECT rect{};
      ASSERT_TRUE(TreeView_GetItemRect(m_tree, at, &rect, TRUE)) << Text(at);
      ASSERT_EQ(row * 18, rect.top) << Text(at);
      // One pixel inside the label, so the position found from the rectangle must lead back to the
      // same item.
      TVHITTESTINFO hit = HitAt({rect.left + 1, rect.top + 1});
      ASSERT_EQ(at, TreeView_HitTest(m_tree, &hit)) << Text(at) << " at row " << row;
    }
    int shown = 0;
    // Counts the visible items a second way, without the row order: an item is shown when all its
    // ancestors are open. The climb stops at a closed ancestor, or at null when there is none.
    for (HTREEITEM item : items) {
      HTREEITEM parent = TreeView_GetParent(m_tree, item);
      while (parent && (State(parent) & TVIS_EXPANDED)) parent = TreeView_GetParent(m_tree, parent);
      shown += parent ? 0 : 1;
    }
    ASSERT_EQ(shown, row);
    // Read in one go, the same lines in the same order as the messages give them.
    std::vector<platform::TreeLine> lines;
    ASSERT_TRUE(platform::ReadVisibleTreeLines(m_tree, &lines));
    ASSERT_EQ(static_cast<size_t>(row), lines.size());
    HTREEITEM at = TreeView_GetRoot(m_tree);
    for (const platform::TreeLine& line : lines) {
      ASSERT_EQ(at, line.item) << Text(at);
      // The depth is counted by climbing the parents, so a top-level item is 0.
      int level = 0;
      for (HTREEITEM up = TreeView_GetParent(m_tree, at); up; up = TreeView_GetParent(m_tree, up)) ++level;
      ASSERT_EQ(level, line.level) << Text(at);
      ASSERT_EQ(Text(at), text::ToUtf8(line.text));
      ASSERT_EQ(State(at), line.state & 0xFFFF) << Text(at);
      at = TreeView_GetNextItem(m_tree, at, TVGN_NEXTVISIBLE);
    }
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    GetScrollInfo(m_tree, SB_VERT, &info);
    // The scroll range is zero-based: 10 rows give a maximum of 9. An empty tree gives 0 and not
    // -1.
    ASSERT_EQ(std::max(0, row - 1), info.nMax);
  }
}

// A person walking a large tree: each select, item rectangle, hit test and arrow key must not walk the rows
// (that made the walk quadratic: seconds for a few thousand rows).
TEST_F(TreeTest, WalkingALargeTreeTakesTimeInProportion) {
  // Selects, measures and hit-tests every row, then walks down with the keyboard; answers the time it took.
  auto walk = [this](int rowCount) {
    // Thirty rows are in view, far fewer than exist, so selecting one item after another keeps
    // scrolling the tree.
    MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT, 18 * 30);
    std::vector<HTREEITEM> rows;
    HTREEITEM folder = nullptr;
    for (int i = 0; i < rowCount; ++i) {
      // Each folder is followed by 99 children, so 2,000 rows make 20 folders.
      bool isFolder = i % 100 == 0;
      rows.push_back(Add(isFolder ? TVI_ROOT : folder, text::Format(u"row %05d", i).c_str()));
      if (isFolder) folder = rows.back();
    }
    for (int i = 0; i < rowCount; i += 100) TreeView_Expand(m_tree, rows[static_cast<size_t>(i)], TVE_EXPAND);
    // The clock starts after the tree is built and opened, so only the walk is measured.
    auto start = std::chrono::steady_clock::now();
    for (HTREEITEM item : rows) {
      EXPECT_TRUE(TreeView_SelectItem(m_tree, item));
      RECT rect{};
      EXPECT_TRUE(TreeView_GetItemRect(m_tree, item, &rect, TRUE));
      TVHITTESTINFO hit = HitAt({rect.left + 1, rect.top + 1});
      EXPECT_EQ(item, TreeView_HitTest(m_tree, &hit));
    }
    TreeView_SelectItem(m_tree, rows.front());
    // One key press less than there are rows leads from the first to the last. If a single key
    // were lost, the selection would end short of it.
    for (int i = 1; i < rowCount; ++i) SendMessageW(m_tree, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(rows.back(), TreeView_GetSelection(m_tree));
    auto spent = std::chrono::steady_clock::now() - start;
    DestroyWindow(m_tree);
    m_tree = nullptr;
    return spent;
  };
  // Ten times the rows in the same run: in proportion that is ten times the time, walking all rows for each
  // step a hundred. The best of three small walks keeps a busy machine's pauses out of the baseline.
  auto small = std::min({walk(2000), walk(2000), walk(2000)});
  auto large = walk(20000);
  // A walk with failed checks may have skipped work or spent time on reporting, so its duration
  // says nothing.
  if (HasFailure()) return;
  // The factor 30 lies between the 10 of proportional time and the 100 of quadratic time, and 200
  // ms is added for very short runs. With 20 ms for the small walk the limit is 800 ms:
  // proportional growth needs 200, quadratic 2,000.
  EXPECT_LT(large, small * 30 + std::chrono::milliseconds(200))
      << "2,000 rows: " << std::chrono::duration<double>(small).count()
      << " s, 20,000 rows: " << std::chrono::duration<double>(large).count() << " s";
}

TEST_F(TreeTest, SortingByTextAndByCallbackIsStableAndSafe) {
  MakeTree();
  HTREEITEM root = Add(TVI_ROOT, u"root");
  const char16_t* names[] = {u"delta", u"Alpha", u"charlie", u"alpha", u"Bravo"};
  for (int i = 0; i < 5; ++i) Add(root, names[i], TVI_LAST, i);
  EXPECT_TRUE(TreeView_SortChildren(m_tree, root, FALSE));
  // Case is ignored, so Alpha and alpha are equal and keep the order in which they were added.
  EXPECT_EQ((Seq{"Alpha", "alpha", "Bravo", "charlie", "delta"}), Children(root));
  Add(root, u"beta", TVI_SORT);
  EXPECT_EQ((Seq{"Alpha", "alpha", "beta", "Bravo", "charlie", "delta"}), Children(root));

  // By callback: descending by lParam; then a comparator that answers at random and tries to change the tree.
  TVSORTCB byParam{root, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0};
  TVITEMW tv = Item(TVIF_PARAM, nullptr);
  int param = 0;
  for (HTREEITEM child = TreeView_GetChild(m_tree, root); child; child = TreeView_GetNextSibling(m_tree, child)) {
    tv.hItem = child;
    // The children are numbered 0 to 5 in their present order, so sorting by falling lParam must
    // turn the list around exactly.
    tv.lParam = param++;
    TreeView_SetItem(m_tree, &tv);
  }
  EXPECT_TRUE(TreeView_SortChildrenCB(m_tree, &byParam, FALSE));
  EXPECT_EQ((Seq{"delta", "charlie", "Bravo", "beta", "alpha", "Alpha"}), Children(root));
  // The comparator is a plain function pointer and cannot capture, so the tree and the random
  // source have to be static. Both are set again on each run of the test.
  static HWND s_tree;
  static std::mt19937 s_random;
  s_tree = m_tree;
  s_random.seed(11);
  TVSORTCB chaotic{root,
                   [](LPARAM, LPARAM, LPARAM) {
                     TreeView_DeleteAllItems(s_tree);  // refused while sorting
                     return static_cast<int>(s_random() % 3) - 1;
                   },
                   0};
  EXPECT_TRUE(TreeView_SortChildrenCB(m_tree, &chaotic, FALSE));
  Seq after = Children(root);
  // The order after a random comparator is not predictable, so the texts are sorted before the
  // comparison. Plain string order puts capitals first, hence Bravo before alpha.
  std::sort(after.begin(), after.end());
  EXPECT_EQ((Seq{"Alpha", "Bravo", "alpha", "beta", "charlie", "delta"}), after) << "still the same six items";
  // The root and its six children: the attempts to delete everything from inside the sort had no
  // effect.
  EXPECT_EQ(7u, TreeView_GetCount(m_tree));
}

TEST_F(TreeTest, TextAndChildrenCallbacksAskTheParent) {
  MakeTree();
  int asked = 0;
  Answer(TVN_GETDISPINFOW, [&](NMHDR* header) -> LRESULT {
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
    ++asked;
    // The parent writes into the tree's buffer and is limited by the size that comes with the
    // request.
    if (info->item.mask & TVIF_TEXT) lstrcpynW(info->item.pszText, u"told", info->item.cchTextMax);
    if (info->item.mask & TVIF_CHILDREN) {
      info->item.cChildren = 1;
      info->item.mask |= TVIF_DI_SETITEM;  // keep it
    }
    return 0;
  });
  HTREEITEM item = Add(TVI_ROOT, LPSTR_TEXTCALLBACKW);
  TVITEMW children = Item(TVIF_CHILDREN | TVIF_HANDLE, item);
  // Marks the child count as something to ask the parent for, in the same way as the text.
  children.cChildren = I_CHILDRENCALLBACK;
  TreeView_SetItem(m_tree, &children);
  EXPECT_EQ("told", Text(item));
  EXPECT_EQ("told", Text(item));
  EXPECT_EQ(2, asked) << "text is asked each time";
  TVITEMW get = Item(TVIF_CHILDREN, item);
  TreeView_GetItem(m_tree, &get);
  TreeView_GetItem(m_tree, &get);
  EXPECT_EQ(1, get.cChildren);
  // Two questions for the text and one for the children. The second read of the children is
  // answered from the value the tree was told to keep.
  EXPECT_EQ(3, asked) << "a kept answer is not asked again";
  WCHAR small[3];
  TVITEMW cut = Item(TVIF_TEXT, item);
  cut.pszText = small;
  cut.cchTextMax = 3;
  TreeView_GetItem(m_tree, &cut);
  // Three characters hold two letters and the terminating null.
  EXPECT_EQ(u"to", std::u16string(small)) << "cut to the buffer";
}

// Lines read in one go ask the parent for nothing: what it gives is marked for the caller to ask for. Only the
// tree's own thread reads them so.
TEST_F(TreeTest, VisibleLinesReadInOneGoLeaveCallbacksToTheCaller) {
  MakeTree();
  int asked = 0;
  Answer(TVN_GETDISPINFOW, [&](NMHDR*) -> LRESULT { return ++asked, 0; });
  HTREEITEM told = Add(TVI_ROOT, LPSTR_TEXTCALLBACKW);
  HTREEITEM pictured = Add(TVI_ROOT, u"pictured", TVI_LAST, 0, TVIF_TEXT | TVIF_IMAGE);
  TVITEMW image = Item(TVIF_IMAGE, pictured);
  // Set in a second step because Add leaves the image at 0 even when the mask includes it.
  image.iImage = I_IMAGECALLBACK;
  TreeView_SetItem(m_tree, &image);
  HTREEITEM plain = Add(TVI_ROOT, u"plain");
  std::vector<platform::TreeLine> lines;
  ASSERT_TRUE(platform::ReadVisibleTreeLines(m_tree, &lines));
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(told, lines[0].item);
  EXPECT_TRUE(lines[0].textCallback);
  EXPECT_TRUE(lines[0].text.empty());
  EXPECT_EQ(I_IMAGECALLBACK, lines[1].image);
  EXPECT_EQ(u"pictured", lines[1].text);
  EXPECT_FALSE(lines[2].textCallback);
  EXPECT_EQ(plain, lines[2].item);
  // The lines were read with a text and an image still open, and the parent's handler must not
  // have run for either.
  EXPECT_EQ(0, asked);
  // Starts as true, so the false checked below must come from the call on the other thread.
  bool elsewhere = true;
  std::thread([&] { elsewhere = platform::ReadVisibleTreeLines(m_tree, &lines); }).join();
  EXPECT_FALSE(elsewhere);
  // The list held three lines from the first read. A refused read empties it, so the caller cannot
  // take old lines for new ones.
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(platform::ReadVisibleTreeLines(Parent(), &lines)) << "not a tree view";
}

TEST_F(TreeTest, DragsStartWhenTheMouseMovesWithAButtonDown) {
  struct Case {
    DWORD style;
    UINT down, up, keys;
    Seq expected;
  };
  const Case cases[] = {
      {0, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, {"TVN_BEGINDRAG Entry"}},
      {0, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, {"TVN_BEGINRDRAG Entry"}},
      {TVS_DISABLEDRAGDROP, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, {}},
  };
  for (const auto& c : cases) {
    MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT | c.style);
    HTREEITEM item = Add(TVI_ROOT, u"Entry");
    // Clicks are logged too, so a release after a drag that was also taken for a click would show
    // up in the comparison.
    Only({TVN_BEGINDRAGW, TVN_BEGINRDRAGW, NM_CLICK, NM_RCLICK});
    ClearSeen();
    POINT at = LabelPoint(item);
    Mouse(c.down, at, c.keys);
    // Two pixels are not yet a drag. The next move goes 20 pixels across and 10 down, which is.
    Mouse(WM_MOUSEMOVE, {at.x + 2, at.y}, c.keys);
    EXPECT_EQ(Seq{}, Seen()) << "within the drag distance";
    Mouse(WM_MOUSEMOVE, {at.x + 20, at.y + 10}, c.keys);
    Mouse(c.up, {at.x + 20, at.y + 10});
    // With drag and drop disabled nothing is logged at all: the parent is told of no drag, and the
    // movement does not count as a click either.
    EXPECT_EQ(c.expected, Seen()) << "a drag is no click";
    DestroyWindow(m_tree);
  }
}

TEST_F(TreeTest, RightClickAndKeysReachTheParent) {
  MakeTree();
  HTREEITEM item = Add(TVI_ROOT, u"Entry");
  Only({NM_RCLICK, NM_RETURN, TVN_KEYDOWN, NM_SETFOCUS, NM_KILLFOCUS});
  POINT at = LabelPoint(item);
  Mouse(WM_RBUTTONDOWN, at, MK_RBUTTON);
  Mouse(WM_RBUTTONUP, at);
  // The press gives the tree the focus, so that notification comes before the click, which is
  // reported on release.
  EXPECT_EQ((Seq{"NM_SETFOCUS", "NM_RCLICK"}), Seen());
  EXPECT_EQ(1, ContextMenus()) << "unhandled right clicks become WM_CONTEXTMENU";
  // A non-zero answer marks the right click as handled, so no further WM_CONTEXTMENU follows and
  // the count stays at 1.
  Answer(NM_RCLICK, [](NMHDR*) { return 1; });
  Mouse(WM_RBUTTONDOWN, at, MK_RBUTTON);
  Mouse(WM_RBUTTONUP, at);
  EXPECT_EQ(1, ContextMenus());
  ClearSeen();
  SendMessageW(m_tree, WM_KEYDOWN, VK_F5, 0);
  SendMessageW(m_tree, WM_KEYDOWN, VK_RETURN, 0);
  SetFocus(Parent());
  // Every key is reported by its code, 116 for F5 and 13 for Return. Return is also reported a
  // second time by a notification of its own.
  EXPECT_EQ((Seq{"TVN_KEYDOWN 116", "TVN_KEYDOWN 13", "NM_RETURN", "NM_KILLFOCUS"}), Seen());
}

TEST_F(TreeTest, TheClassCanBeSuperclassed) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x5400);
  // Registers a class under a new name on top of the tree view's own. The tree must work for
  // windows whose class name it does not know.
  notifylog::Superclass superclass(WC_TREEVIEWW, u"QXTreeView32_100", instance);
  ASSERT_TRUE(superclass.Registered());
  m_tree = CreateWindowExW(0, u"QXTreeView32_100", u"", WS_CHILD | WS_VISIBLE | 0x2F, 0, 0, 200, 200, Parent(),
                           reinterpret_cast<HMENU>(100), instance, nullptr);
  ASSERT_NE(nullptr, m_tree);
  // Insertion and reading go through the new class like any other message, so they succeed only if
  // it passes them on to the original procedure.
  HTREEITEM item = Add(TVI_ROOT, u"Workspace");
  EXPECT_EQ("Workspace", Text(item));
  // Shows that the messages really went through the new class and did not reach the tree view
  // directly.
  EXPECT_GT(notifylog::Superclass::Messages(), 2);
  DestroyWindow(m_tree);
}

}  // namespace
