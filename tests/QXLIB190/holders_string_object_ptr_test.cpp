// The string holder: making, assigning, comparing and joining IDE string objects without losing references.
#include <gtest/gtest.h>

#include "framework/holders/string_object_ptr.h"
#include "holders_fakes.h"

using namespace holderstest;

namespace {

std::u16string Text(const StringObjectPtr& holder) {
  LPCWSTR text = holder.GetText();
  return text ? std::u16string(text) : u"<empty>";
}

}  // namespace

TEST(StringObjectPtr, ConstructorsCopyTheTextOrStayEmpty) {
  char16_t source[] = u"w_main";
  StringObjectPtr copied(source);
  StringObjectPtr direct(source, StringObjectPtr::DirectText{});
  // Changing the caller's buffer after construction shows that both constructors took a copy, the
  // DirectText one included.
  source[0] = u'X';
  EXPECT_EQ(u"w_main", Text(copied));
  EXPECT_EQ(u"w_main", Text(direct));
  EXPECT_EQ(1u, RefsOf(copied.Get()));

  for (const StringObjectPtr& empty :
       {StringObjectPtr(), StringObjectPtr(nullptr), StringObjectPtr(nullptr, StringObjectPtr::DirectText{})}) {
    EXPECT_FALSE(empty);
    EXPECT_EQ(nullptr, empty.GetText());
    EXPECT_EQ(0, empty.GetCharAt(0));
    // Starts at 9 so that the 0 below can only come from GetLength, which succeeds and writes a
    // length even without an object.
    ULONG length = 9;
    EXPECT_EQ(S_OK, empty.GetLength(&length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(nullptr, empty.ToBSTR());
  }
}

// Kept() is keyed by the characters of the text and not by the address of the buffer. The test
// compares the raw pointers it returns and does not release them.
TEST(StringObjectPtr, AKeptTextIsOneObjectWhateverBufferNamesIt) {
  EXPECT_EQ(nullptr, StringObjectPtr::Kept(nullptr));
  char16_t buffer[] = u"KeptImageIndex";
  IStringObject* first = StringObjectPtr::Kept(buffer);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, StringObjectPtr::Kept(u"KeptImageIndex"));
  EXPECT_EQ(first, StringObjectPtr::Kept(buffer));
  // The same buffer holding another text names another object.
  std::u16string_view other = u"KeptStateIndex";
  // string_view::copy writes no terminator. None is needed here, because both texts have 14
  // characters and the buffer's own null stays in place.
  other.copy(buffer, other.size());
  IStringObject* second = StringObjectPtr::Kept(buffer);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second);
  EXPECT_EQ(u"KeptStateIndex", Text(StringObjectPtr::Share(second)));
  EXPECT_EQ(u"KeptImageIndex", Text(StringObjectPtr::Share(first)));
  // So does a text that only a linguistic comparison takes for the first: the accent composed, then apart.
  char16_t accented[] = u"KeptCafe\u0301";
  std::u16string_view composed = u"KeptCaf\u00e9";
  composed.copy(accented, composed.size());
  // The composed text has 8 characters and the buffer was made for 9, so index 8 still holds the
  // separate accent. Without this null the text would run on into it.
  accented[composed.size()] = u'\0';
  IStringObject* together = StringObjectPtr::Kept(accented);
  ASSERT_NE(nullptr, together);
  std::u16string_view apart = u"KeptCafe\u0301";
  // Nine characters now overwrite the null set at index 8, and the buffer's original null at index
  // 9 ends the text again.
  apart.copy(accented, apart.size());
  IStringObject* separate = StringObjectPtr::Kept(accented);
  ASSERT_NE(nullptr, separate);
  // Both texts are read back after the second call. Had the two spellings been taken for one text,
  // one object would have to answer for both and one of these checks would fail.
  EXPECT_EQ(apart, Text(StringObjectPtr::Share(separate)));
  EXPECT_EQ(composed, Text(StringObjectPtr::Share(together)));
}

TEST(StringObjectPtr, CopiesShareOneObjectWithOneReferenceEach) {
  StringObjectPtr a(u"abc");
  IStringObject* object = a.Get();
  {
    StringObjectPtr b(a);
    StringObjectPtr c;
    c = b;
    EXPECT_EQ(object, c.Get());
    EXPECT_EQ(3u, RefsOf(object));
    // A move hands over c's reference instead of adding one, so the count stays at 3, now held by
    // a, b and d.
    StringObjectPtr d(std::move(c));
    EXPECT_FALSE(c);
    EXPECT_EQ(3u, RefsOf(object));
    d = *&d;  // assigned to itself, spelt so that the compiler sees it is meant
    EXPECT_EQ(3u, RefsOf(object));
  }
  EXPECT_EQ(1u, RefsOf(object));
}

TEST(StringObjectPtr, AssignReplacesTheObjectAndReturnsACopy) {
  struct Case {
    const char* name;
    // A pointer to member lets both assigning methods run through the same checks.
    StringObjectPtr (StringObjectPtr::*assign)(LPCWSTR);
  };
  const Case cases[] = {{"Assign", &StringObjectPtr::Assign}, {"AssignFromText", &StringObjectPtr::AssignFromText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringObjectPtr holder(u"old");
    IStringObject* old = holder.Get();
    // This extra reference keeps the old object alive after the holder drops it. Without it, the
    // RefsOf(old) below would read a destroyed object.
    old->AddRef();
    StringObjectPtr copy = (holder.*c.assign)(u"new");
    EXPECT_EQ(u"new", Text(holder));
    EXPECT_EQ(holder.Get(), copy.Get());
    EXPECT_EQ(2u, RefsOf(holder.Get()));
    EXPECT_EQ(1u, RefsOf(old)) << "the holder let the old object go";
    old->Release();

    (holder.*c.assign)(nullptr);
    EXPECT_FALSE(holder);
    // Assigning null emptied only the holder. The copy returned by the first assignment keeps its
    // own reference to the "new" object.
    EXPECT_EQ(1u, RefsOf(copy.Get()));
  }
}

TEST(StringObjectPtr, AssignFromItsOwnTextKeepsTheText) {
  StringObjectPtr holder(u"library.qxl");
  // The argument points into the very object that the holder is about to replace. The text must be
  // copied before that object is released, or the copy would read freed memory.
  holder.Assign(holder.GetText());
  EXPECT_EQ(u"library.qxl", Text(holder));
  holder.AssignFromText(holder.GetText());
  EXPECT_EQ(u"library.qxl", Text(holder));
}

// Each pair is checked through both Equals and NotEquals, which must give opposite answers. Case
// counts, so "abc" differs from "ABC", and two empty holders are equal.
TEST(StringObjectPtr, EqualsIsExactAndEmptyEqualsOnlyEmpty) {
  struct Case {
    const char16_t* left;  // null: empty holder
    const char16_t* right;
    bool equal;
  };
  const Case cases[] = {
      {u"abc", u"abc", true}, {u"abc", u"ABC", false}, {u"abc", u"ab", false}, {u"", u"", true},
      {u"abc", nullptr, false}, {nullptr, u"abc", false}, {nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left ? text::ToUtf8(c.left) : "empty") + " / " +
                 (c.right ? text::ToUtf8(c.right) : "empty"));
    StringObjectPtr left(c.left);
    StringObjectPtr right(c.right);
    EXPECT_EQ(c.equal, left.Equals(right));
    EXPECT_EQ(!c.equal, left.NotEquals(right));
  }
}

// What decides between a new object and a shared one is whether the operands hold an object, not
// how long their texts are. "abc" with u"" has two objects and gives a new one, while "left" with
// an empty holder gives back the left object itself.
TEST(StringObjectPtr, ConcatGivesANewObjectOrSharesTheOnlyOperand) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    const char16_t* joined;
    int shares;  // 0: a new object, 1: the left operand's, 2: the right operand's
  };
  const Case cases[] = {
      {u"C:\\apps\\", u"demo.qxl", u"C:\\apps\\demo.qxl", 0},
      {u"abc", u"", u"abc", 0},
      {nullptr, u"right", u"right", 2},
      {u"left", nullptr, u"left", 1},
      {nullptr, nullptr, u"<empty>", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.joined));
    StringObjectPtr left(c.left);
    StringObjectPtr right(c.right);
    StringObjectPtr joined = left.Concat(right);
    EXPECT_EQ(c.joined, Text(joined));
    EXPECT_EQ(c.left ? c.left : u"<empty>", Text(left));
    EXPECT_EQ(c.right ? c.right : u"<empty>", Text(right));
    // With two empty holders the case names the right operand, so the comparison below is between
    // two null pointers.
    const StringObjectPtr* shared = c.shares == 1 ? &left : c.shares == 2 ? &right : nullptr;
    if (shared) {
      EXPECT_EQ(shared->Get(), joined.Get());
      // Two empty operands give an empty result, which has no object whose references could be
      // counted.
      if (joined) {
        EXPECT_EQ(2u, RefsOf(joined.Get()));
      }
    } else {
      EXPECT_NE(left.Get(), joined.Get());
      // A new object belongs to the result alone, so neither operand may show up in its count.
      EXPECT_EQ(1u, RefsOf(joined.Get()));
    }
  }
}

TEST(StringObjectPtr, AppendExtendsTheHolderAndReturnsACopy) {
  StringObjectPtr path(u"C:\\apps");
  StringObjectPtr name(u"\\demo.qxl");
  IStringObject* before = path.Get();
  // Keeps the old object readable after Append. Its text must still be "C:\\apps" then, which
  // shows that Append puts a new object in the holder and does not write into the old one, which
  // other holders may share.
  before->AddRef();
  StringObjectPtr result = path.Append(name);
  EXPECT_EQ(u"C:\\apps\\demo.qxl", Text(path));
  EXPECT_EQ(path.Get(), result.Get());
  EXPECT_EQ(2u, RefsOf(path.Get()));
  EXPECT_EQ(1u, RefsOf(before)) << "the old text was released";
  EXPECT_EQ(u"C:\\apps", TextOf(before));
  before->Release();
  EXPECT_EQ(1u, RefsOf(name.Get()));
}

TEST(StringObjectPtr, AppendToAnEmptyHolderSharesTheOtherObject) {
  StringObjectPtr empty;
  StringObjectPtr other(u"text");
  StringObjectPtr result = empty.Append(other);
  EXPECT_EQ(other.Get(), empty.Get());
  EXPECT_EQ(other.Get(), result.Get());
  EXPECT_EQ(3u, RefsOf(other.Get())) << "one for the holder, one for the returned copy";

  StringObjectPtr first;
  StringObjectPtr second;
  StringObjectPtr none = first.Append(second);
  EXPECT_FALSE(first);
  EXPECT_FALSE(none);
}

TEST(StringObjectPtr, AppendingNothingKeepsTheText) {
  StringObjectPtr holder(u"kept");
  IStringObject* object = holder.Get();
  // Appending an empty holder makes no new object: the result has the same pointer that the holder
  // had before.
  StringObjectPtr result = holder.Append(StringObjectPtr());
  EXPECT_EQ(u"kept", Text(holder));
  EXPECT_EQ(object, result.Get());
}

TEST(StringObjectPtr, AFailedAppendEmptiesBothHolders) {
  bool destroyed = false;
  auto* scripted = new ScriptedString(&destroyed);
  // Adopt takes over the reference that new gave, without adding one. The test therefore never
  // releases scripted itself, and destroyed turns true as soon as the holder lets go.
  StringObjectPtr holder = StringObjectPtr::Adopt(scripted);
  // The fake makes the joining fail. The holder does not fall back to its old text: it ends up
  // empty, just like the returned copy.
  StringObjectPtr result = holder.Append(StringObjectPtr(u"more"));
  EXPECT_FALSE(holder);
  EXPECT_FALSE(result);
  EXPECT_TRUE(destroyed) << "the held object was released";
}

TEST(StringObjectPtr, CharactersLengthAndBstr) {
  StringObjectPtr holder(u"Orvalang");
  struct Case {
    ULONG index;
    WCHAR character;
  };
  // The text has 8 characters, so index 7 is the last one. Index 8, equal to the length, and index
  // 1000 both answer 0 instead of reading past the end.
  for (const Case& c : {Case{0, u'O'}, Case{7, u'g'}, Case{8, 0}, Case{1000, 0}}) {
    EXPECT_EQ(c.character, holder.GetCharAt(c.index)) << c.index;
  }
  ULONG length = 0;
  EXPECT_EQ(S_OK, holder.GetLength(&length));
  EXPECT_EQ(8u, length);
  // ToBSTR hands out a separate string that the caller must free with SysFreeString.
  BSTR copy = holder.ToBSTR();
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(u"Orvalang", std::u16string(copy));
  EXPECT_EQ(8u, SysStringLen(copy));
  SysFreeString(copy);
  // A zero-length text gives a null BSTR, the same answer an empty holder gives. By COM convention
  // a null BSTR stands for an empty string.
  EXPECT_EQ(nullptr, StringObjectPtr(u"").ToBSTR());
}
