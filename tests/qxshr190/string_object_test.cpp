// The string object and the operations callers reach by slot.
#include <gtest/gtest.h>

#include "test_objects.h"

using namespace shrtest;

TEST(StringObject, CreateCopiesTheTextAndRejectsNull) {
  char16_t text[] = u"demo";
  auto s = Str(text);
  // Overwriting the source after creation tells a copy from a kept pointer: with a kept pointer
  // TextOf would give "Xemo".
  text[0] = u'X';
  EXPECT_EQ(u"demo", TextOf(s.Get()));
  // The out pointer starts at a junk address that is not null, so the null check below proves that
  // the failing call cleared it.
  IStringObject* out = reinterpret_cast<IStringObject*>(0x1);
  EXPECT_EQ(E_POINTER, ShrStringCreate(nullptr, &out));
  EXPECT_EQ(nullptr, out);
  IStringObject* empty = nullptr;
  ASSERT_EQ(S_OK, ShrStringCreateEmpty(&empty));
  // GetLength's result code is not checked, so 99 stands in the variable to show a call that
  // writes nothing.
  ULONG length = 99;
  empty->GetLength(&length);
  EXPECT_EQ(0u, length);
  empty->Release();
}

TEST(StringObject, CompareIsExactAndOrderIsOrdinal) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    LONG compare;
    LONG order;
  };
  // Compare gives 0 for equal and 1 for different, while CompareOrder gives the sign. "ab" against
  // "abc" is therefore 1 and -1, since the prefix sorts first. Order follows the code units: 'a'
  // (0x61) comes after 'A' (0x41).
  const Case cases[] = {
      {u"abc", u"abc", 0, 0}, {u"abc", u"ABC", 1, 1}, {u"ab", u"abc", 1, -1},    {u"", u"", 0, 0},
      {u"b", u"a", 1, 1},     {u"漢", u"漢", 0, 0},   {u"a\u00E9", u"ae", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.a) + " vs " + text::ToUtf8(c.b));
    LONG result = 42;
    EXPECT_EQ(S_OK, Str(c.a)->Compare(Str(c.b).Get(), &result));
    EXPECT_EQ(c.compare, result);
    EXPECT_EQ(S_OK, Str(c.a)->CompareOrder(Str(c.b).Get(), &result));
    EXPECT_EQ(c.order, result);
  }
  // The start value 0 is the answer for equal, so the last check holds only if the failing call
  // replaces it.
  LONG result = 0;
  EXPECT_EQ(E_POINTER, Str(u"x")->Compare(nullptr, &result));
  EXPECT_NE(0, result) << "a missing other string never counts as equal";
}

TEST(StringObject, ConcatenationGivesANewObjectAndLeavesOperandsUnchanged) {
  auto left = Str(u"w_main");
  auto right = Str(u".srw");
  ComRef<IStringObject> joined;
  ASSERT_EQ(S_OK, left->Concat(right.Get(), joined.Out()));
  EXPECT_EQ(u"w_main.srw", TextOf(joined.Get()));
  EXPECT_EQ(u"w_main", TextOf(left.Get()));
  EXPECT_EQ(u".srw", TextOf(right.Get()));
  EXPECT_NE(left.Get(), joined.Get());
  // A count of 1 means that joined holds the sole reference; the count on left shows that Concat
  // kept none on its operand.
  EXPECT_EQ(1u, RefsOf(joined.Get()));
  EXPECT_EQ(1u, RefsOf(left.Get()));
  EXPECT_EQ(E_POINTER, left->Concat(nullptr, joined.Out()));
}

TEST(StringObject, LengthAndCharacters) {
  // The last character lies outside the basic plane and takes two code units, so the length is 1 +
  // 1 + 2 = 4. The valid indexes are 0 to 3, and 4 is the first one refused.
  auto s = Str(u"a漢\U0001F600");
  ULONG length = 0;
  s->GetLength(&length);
  EXPECT_EQ(4u, length);  // UTF-16 code units
  WCHAR c = 0;
  EXPECT_EQ(S_OK, s->GetCharAt(1, &c));
  EXPECT_EQ(u'漢', c);
  EXPECT_EQ(E_INVALIDARG, s->GetCharAt(4, &c));
}

TEST(StringObject, SubstringTakesTheLastCharactersOfAPath) {
  struct Case {
    ULONG start, count;
    HRESULT hr;
    const char16_t* out;
  };
  // The path below has 12 code units. Start 8 is the dot, and a count that runs past the end is
  // cut, so 10 with 99 gives "xl". Start 12 is the very end and still gives an empty string
  // object, while 13 fails.
  const Case cases[] = {
      {8, 4, S_OK, u".qxl"}, {0, 3, S_OK, u"C:\\"},          {10, 99, S_OK, u"xl"},
      {12, 1, S_OK, u""},    {13, 1, E_INVALIDARG, nullptr},
  };
  auto path = Str(u"C:\\demo\\.qxl");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    ComRef<IStringObject> part;
    EXPECT_EQ(c.hr, path->Substring(c.start, c.count, part.Out()));
    if (c.out) {
      EXPECT_EQ(c.out, TextOf(part.Get()));
    } else {
      EXPECT_FALSE(part);
    }
  }
}

TEST(StringObject, FindCountsFromOneAndAnswersZeroWhenAbsent) {
  struct Case {
    const char16_t* text;
    ULONG start;
    const char16_t* search;
    HRESULT hr;
    LONG position;
  };
  // The position counts from the beginning of the text, not from start: in "w@1x@1" a search from
  // 3 passes over the match at index 1 and finds the one at index 4, which is position 5. A start
  // past the end is an ordinary miss, and an empty search text matches at once.
  const Case cases[] = {
      {u"^Parents", 0, u"^", S_OK, 1}, {u"Parents", 0, u"^", S_FALSE, 0}, {u"w@1x@1", 3, u"@1", S_OK, 5},
      {u"abc", 9, u"a", S_FALSE, 0},   {u"abc", 0, u"", S_OK, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    LONG position = -1;
    EXPECT_EQ(c.hr, Str(c.text)->Find(c.start, Str(c.search).Get(), &position));
    EXPECT_EQ(c.position, position);
  }
}

TEST(StringObject, TransformsGiveNewObjects) {
  ComRef<IStringObject> out;
  // A count of -1 removes all occurrences; a count of 2 removes the first two from the left, so
  // "^a^b^" keeps its last mark.
  ASSERT_EQ(S_OK, Str(u"^Parents^")->RemoveChar(u'^', -1, out.Out()));
  EXPECT_EQ(u"Parents", TextOf(out.Get()));
  ASSERT_EQ(S_OK, Str(u"^a^b^")->RemoveChar(u'^', 2, out.Out()));
  EXPECT_EQ(u"ab^", TextOf(out.Get()));

  struct TrimCase {
    const char16_t* text;
    const char16_t* set;
    LONG where;
    const char16_t* out;
  };
  // The third value picks the side: 1 the end, 2 the beginning, 3 both. A whole run of characters
  // from the set goes, not just one, so a text made only of them becomes empty. The value 0 picks
  // no side and is refused below.
  const TrimCase trims[] = {
      {u"C:\\dir\\", u"\\", 1, u"C:\\dir"},
      {u"C:\\dir\\\\", u"\\", 1, u"C:\\dir"},
      {u"  x  ", u" ", 2, u"x  "},
      {u"  x  ", u" ", 3, u"x"},
      {u"\\\\", u"\\", 1, u""},
  };
  for (const auto& t : trims) {
    ASSERT_EQ(S_OK, Str(t.text)->Trim(t.set, t.where, out.Out()));
    EXPECT_EQ(t.out, TextOf(out.Get()));
  }
  EXPECT_EQ(E_INVALIDARG, Str(u"x")->Trim(u" ", 0, out.Out()));

  // Lower case applies beyond ASCII too, as Ä becomes ä, and the backslashes stay as they are.
  ASSERT_EQ(S_OK, Str(u"C:\\Apps\\ÄBC")->Normalize(out.Out()));
  EXPECT_EQ(u"c:\\apps\\äbc", TextOf(out.Get()));
}

TEST(StringObject, UrlKeyIsTheSameForTheSamePartsInAnyOrder) {
  ComRef<IStringObject> a;
  ComRef<IStringObject> b;
  ASSERT_EQ(S_OK, Str(u"qxl://C:\\a.qxl?type=Window&object=w_main")->UrlKey(a.Out()));
  ASSERT_EQ(S_OK, Str(u"qxl://C:\\a.qxl?object=w_main&type=Window")->UrlKey(b.Out()));
  EXPECT_EQ(TextOf(a.Get()), TextOf(b.Get()));
  ASSERT_EQ(S_OK, Str(u"qxl://C:\\a.qxl?object=w_main&type=Menu")->UrlKey(b.Out()));
  EXPECT_NE(TextOf(a.Get()), TextOf(b.Get()));
  // Text that is not a URL is no error: it succeeds and is its own key.
  ASSERT_EQ(S_OK, Str(u"not a url")->UrlKey(a.Out()));
  EXPECT_EQ(u"not a url", TextOf(a.Get()));
}

TEST(StringObject, AnswersOnlyItsOwnInterfaces) {
  auto s = Str(u"x");
  void* out = nullptr;
  EXPECT_EQ(S_OK, s->QueryInterface(IID_IUnknown, &out));
  // A successful QueryInterface hands out a reference of its own, which has to be given back here.
  static_cast<IUnknown*>(out)->Release();
  // The variable still holds the pointer from the query above, so the null check shows that a
  // refused query clears it.
  EXPECT_EQ(E_NOINTERFACE, s->QueryInterface(IID_ICollectionObject, &out));
  EXPECT_EQ(nullptr, out);
}
