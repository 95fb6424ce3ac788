// The Browser's shared helpers: argument texts for a paste, implicit arguments, legends of member images and the
// stored settings.
#include <qxsys190.h>

#include "objectbrowser/browser_helpers.h"
#include "testkit/testkit.h"

namespace {

using namespace qxlib::browser;

// An argument is wrapped whole, with its type, modifiers and array brackets, while the name before
// the parenthesis and the text after it stay outside the comments.
TEST(BrowserArgumentList, RewritesEachArgumentAsAComment) {
  struct Case {
    std::u16string_view prototype;
    std::u16string_view pasted;
  };
  // Blanks are treated by position. In "f ( ref long al_rows[], readonly string as )" the one
  // before the parenthesis goes, the one after it stays outside the comment, and the one before
  // the closing parenthesis ends up inside the last comment. A list of blanks alone holds no
  // argument and gets no comment marks.
  const Case kCases[] = {
      {u"of_count (integer a, string b) returns long", u"of_count(/*integer a*/, /*string b*/) returns long"},
      {u"of_reset ( )", u"of_reset( )"},
      {u"( )", u"( )"},
      {u"(integer a)", u"(/*integer a*/)"},
      {u"f ( ref long al_rows[], readonly string as )", u"f( /*ref long al_rows[]*/, /*readonly string as */)"},
      // Ten one-letter arguments without blanks once overran a block of four times the length.
      {u"(a,b,c,d,e,f,g,h,i,j)", u"(/*a*/,/*b*/,/*c*/,/*d*/,/*e*/,/*f*/,/*g*/,/*h*/,/*i*/,/*j*/)"},
      {u"", u""},
  };
  ShrPool* pool = ShrHeapCreate(0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.prototype));
    std::u16string prototype(c.prototype);
    LPWSTR out = nullptr;
    ASSERT_EQ(S_OK, PL_FormatArgumentList(pool, prototype.c_str(), &out));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(c.pasted, std::u16string(out));
    // The result is allocated from the pool passed in, so it goes back to that same pool.
    ShrHeapFree(pool, out);
  }
  ShrHeapDestroy(pool);
}

// The same name can be ordinary for one kind and implicit for another: "item" is ordinary for
// 16522 but not for 16564. Case counts as well, since for 16517 "control" is implicit and
// "Control" is not.
TEST(BrowserArgumentList, ImplicitArgumentsDependOnTheKind) {
  struct Case {
    WORD kind;
    std::u16string_view name;
    bool ordinary;
  };
  const Case kCases[] = {
      {16522, u"control", false},     {16522, u"menuid", false},      {16522, u"item", true},
      {16522, u"parentwindow", true}, {16564, u"parentwindow", false}, {16564, u"item", false},
      {16564, u"control", true},      {16517, u"control", false},     {16517, u"item", false},
      {16517, u"Control", true},      {16517, u"cb_ok", true},        {16519, u"cb_ok", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.name) + " of " + std::to_string(c.kind));
    std::u16string name(c.name);
    EXPECT_EQ(c.ordinary, PL_IsOrdinaryArgument(c.kind, name.c_str()) != 0);
  }
  // The name alone does not decide: "create" with an argument is no longer taken for the built-in
  // prototype.
  EXPECT_EQ(1, PL_IsCreateDestroyPrototype(u"create ( )"));
  EXPECT_EQ(0, PL_IsCreateDestroyPrototype(u"create ( long a )"));
}

// The function takes pointers to string pointers, as a qsort comparison does. 'Z' is 0x5A and 'a'
// is 0x61, so "Zeta" sorts before "alpha", where a dictionary would put it after.
TEST(BrowserSort, ComparesCodeUnits) {
  LPCWSTR upper = u"Zeta", lower = u"alpha", same = u"alpha";
  EXPECT_EQ(-1, PL_SortAlpha(&upper, &lower));
  EXPECT_EQ(1, PL_SortAlpha(&lower, &upper));
  EXPECT_EQ(0, PL_SortAlpha(&lower, &same));
}

// Gives the tests a real tree control to fill by hand, without a Browser dialog around it. The
// parent is created without WS_VISIBLE, so nothing appears on the screen.
class BrowserTreeHelpers : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    m_parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    m_tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 300, m_parent, nullptr, nullptr,
                             nullptr);
  }
  void TearDown() override {
    // Destroying the parent destroys the child tree with it.
    DestroyWindow(m_parent);
    Sandbox::TearDown();
  }
  std::u16string Legend(HTREEITEM item) {
    WCHAR text[200] = {};
    BrowserLegendText(m_tree, item, text, 200);
    return text;
  }
  HWND m_parent = nullptr;
  HWND m_tree = nullptr;
};

TEST_F(BrowserTreeHelpers, LegendNamesAccessAndRestrictions) {
  HTREEITEM heading = BrowserTree_InsertLine(m_tree, nullptr, 7, u"Instance Variables", nullptr, 1);
  struct Case {
    LONG image;
    std::u16string_view legend;
  };
  // The image number is a sum: 10 for own or 58 for inherited members, 16 times the access (0
  // public, 1 protected, 2 private), 4 times the read level, and the write level. Levels are 0
  // none, 1 public, 2 protected, 3 private, and a level is named when it differs from the access.
  // So 10 + 16 + 4 * 1 + 2 is protected with public read, and its write level goes unmentioned. 57
  // is 10 + 32 + 4 * 3 + 3, plain private. 106 is the first number past the inherited range and
  // gets the general text.
  const Case kCases[] = {
      {10, u"Public, restricted to Non-Readable, Non-Writable"},
      {15, u"Public"},
      {58 + 16 + 4 * 2 + 2, u"Inherited, Protected"},
      {57, u"Private"},
      {10 + 4 * 1 + 3, u"Public, restricted to Private-Write"},
      {10 + 16 + 4 * 1 + 2, u"Protected, restricted to Public-Read"},
      {10 + 32 + 4 * 2 + 0, u"Private, restricted to Protected-Read, Non-Writable"},
      {106, u"Icon Legend - describes selected Property, Function, Event, or Variable."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.image);
    HTREEITEM item = BrowserTree_InsertLine(m_tree, heading, c.image, u"long il_count", nullptr, 0);
    EXPECT_EQ(c.legend, Legend(item));
  }
  EXPECT_EQ(u"Icon Legend - describes selected Property, Function, Event, or Variable.", Legend(nullptr));
  // Under the Events and Functions headings the access alone is named.
  HTREEITEM events = BrowserTree_InsertLine(m_tree, nullptr, 2, u"Events", nullptr, 1);
  EXPECT_EQ(u"Public", Legend(BrowserTree_InsertLine(m_tree, events, 10, u"clicked ( )", nullptr, 0)));
  // A short buffer is cut, never overrun.
  WCHAR shortText[8];
  // The marks show how far the function writes. Length 7 is passed for an array of 8: "Public" and
  // its null fill the seven, and the last mark must survive.
  std::fill(std::begin(shortText), std::end(shortText), u'#');
  BrowserLegendText(m_tree, BrowserTree_InsertLine(m_tree, heading, 10, u"x", nullptr, 0), shortText, 7);
  EXPECT_EQ(u"Public", std::u16string(shortText));
  EXPECT_EQ(u'#', shortText[7]);
}

// From a1, which has neither child nor next sibling, the walk climbs to a and goes on to b; after
// the last line it gives null. The search compares case, so "B" is not found.
TEST_F(BrowserTreeHelpers, WalksDepthFirstAndFindsExactText) {
  HTREEITEM a = BrowserTree_InsertLine(m_tree, nullptr, 1, u"a", nullptr, 1);
  HTREEITEM a1 = BrowserTree_InsertLine(m_tree, a, 10, u"a1", nullptr, 0);
  HTREEITEM b = BrowserTree_InsertLine(m_tree, nullptr, 1, u"b", nullptr, 0);
  // With kEmptyImage the text passed in is dropped and the line reads as the empty-list mark.
  HTREEITEM empty = BrowserTree_InsertLine(m_tree, b, kEmptyImage, u"ignored", nullptr, 0);
  EXPECT_EQ(a1, BrowserTree_NextItem(m_tree, a));
  EXPECT_EQ(b, BrowserTree_NextItem(m_tree, a1));
  EXPECT_EQ(nullptr, BrowserTree_NextItem(m_tree, empty));
  EXPECT_EQ(u"< Empty List >", BrowserTree_ItemText(m_tree, empty));
  EXPECT_EQ(b, BrowserTree_FindText(m_tree, u"b"));
  EXPECT_EQ(nullptr, BrowserTree_FindText(m_tree, u"B"));
  EXPECT_EQ(a, BrowserTree_GetRoot(m_tree, a1));
  EXPECT_EQ(1, BrowserTree_IsHeading(m_tree, a));
  EXPECT_EQ(0, BrowserTree_IsHeading(m_tree, a1));
}

class BrowserSettingsTest : public testkit::Sandbox {
 protected:
  BrowserSettings Read() {
    BrowserSettings settings{};
    BrowserReadSettings(&m_state, &settings);
    return settings;
  }
  // Writes a key directly, so a test can store texts that BrowserWriteSettings would not produce.
  void Store(LPCWSTR key, LPCWSTR value) { SysWriteProfileString(nullptr, u"Browser", key, value); }
  BrowserState m_state{};
};

TEST_F(BrowserSettingsTest, AbsentKeysGiveInheritedAndLegendOn) {
  BrowserSettings settings = Read();
  EXPECT_EQ(0, settings.placementValid);
  EXPECT_EQ(0, settings.showHierarchy);
  EXPECT_EQ(1, settings.showInherited);
  EXPECT_EQ(1, settings.showLegend);
}

TEST_F(BrowserSettingsTest, WindowPlacesAsStored) {
  struct Case {
    std::u16string_view stored;
    LONG valid, x, y, width, height;
  };
  // The stored text is x, y, width and height. The first two rows are refused, for an x of 0 and
  // for a width of 5000, yet their numbers are still handed back. When the size is missing, 500 by
  // 500 takes its place and the placement is valid.
  const Case kCases[] = {
      {u"0 10 600 400", 0, 0, 10, 600, 400},
      {u"100 100 5000 400", 0, 100, 100, 5000, 400},
      {u"100 100", 1, 100, 100, 500, 500},
      {u"120 80 640 480", 1, 120, 80, 640, 480},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.stored));
    Store(u"Window", std::u16string(c.stored).c_str());
    BrowserSettings settings = Read();
    EXPECT_EQ(c.valid, settings.placementValid);
    EXPECT_EQ(c.x, settings.x);
    EXPECT_EQ(c.y, settings.y);
    EXPECT_EQ(c.width, settings.width);
    EXPECT_EQ(c.height, settings.height);
  }
}

TEST_F(BrowserSettingsTest, RoundTripMovesAWindowPastTheRightEdgeBack) {
  HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 1800, 900, 400, 300, nullptr, nullptr, nullptr, nullptr);
  BrowserSettings written{};
  written.showInherited = 0;
  written.showLegend = 1;
  // The placement is taken from the live window, so the window is destroyed after this call.
  BrowserWriteSettings(&m_state, window, &written);
  DestroyWindow(window);
  // Stored after the write, whose showHierarchy is 0, so that the write cannot replace it. It also
  // shows that the word TRUE is read as 1.
  Store(u"Show Hierarchy", u"TRUE");
  BrowserSettings settings = Read();
  // Moved left onto the desktop; the bottom is kept as it was.
  EXPECT_EQ(1920 - 400, settings.x);
  EXPECT_EQ(900, settings.y);
  EXPECT_EQ(400, settings.width);
  EXPECT_EQ(0, settings.placementValid);  // 900 + 300 lies past the bottom
  EXPECT_EQ(0, settings.showInherited);
  EXPECT_EQ(1, settings.showLegend);
  EXPECT_EQ(1, settings.showHierarchy);
}

}  // namespace
