// One object-type rule: reading an entry's text, converting and matching its pattern, its child types and
// its reference count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/typeconfig/object_type_configuration.h"
#include "typeconfig_test_support.h"

using qxtest::ChildTypesOf;
using qxtest::Str;
using qxtest::TextOf;
using Types = std::vector<std::u16string>;

namespace {

// An entry held the way the browser holds it.
InterfacePtr<CUB_ObjectTypeConfiguration> NewEntry() { return InterfacePtr(new CUB_ObjectTypeConfiguration()); }

// Converts the pattern and matches in one step. A pattern that fails to convert is reported with
// its text, but the match is still attempted on the entry without a pattern.
bool Matches(const char16_t* pattern, const char16_t* text) {
  auto entry = NewEntry();
  EXPECT_TRUE(entry->SetPattern(Str(pattern).Get())) << text::ToUtf8(pattern);
  return entry->MatchesPattern(Str(text).Get());
}

}  // namespace

TEST(ObjectTypeEntry, ParsesTheFieldsOfAnEntry) {
  // The expected values cover rejected entries too: accepted is the result of Parse alone, and a
  // null pattern stands for an entry that never got one.
  struct Case {
    const char* name;
    const char16_t* text;
    BOOL accepted;
    const char16_t* type;
    LONG response;
    const char16_t* pattern;
    Types children;
  };
  // Fields come in a fixed order: type, response, pattern, then any number of child types. None,
  // Select and Root give 0, 1 and 2, and a word that is not recognized leaves 0 and makes Parse
  // fail. In the fourth case the empty pieces and the line breaks drop out, which leaves Folder,
  // None, * and Folders.
  const Case cases[] = {
      {"directory dialog", u"Drive,None,*,Folders", TRUE, u"Drive", 0, u"*", {u"Folders"}},
      {"select", u"Library,Select,w_*,Windows,Menus", TRUE, u"Library", 1, u"w_*", {u"Windows", u"Menus"}},
      {"root without children", u"Targets,Root,*", TRUE, u"Targets", 2, u"*", {}},
      {"empty fields vanish", u",Folder,,None,\n,*,,\nFolders,\n", TRUE, u"Folder", 0, u"*", {u"Folders"}},
      {"painter container group ends empty",
       u"Workspaces,None,*,^Containing Folder,",
       TRUE,
       u"Workspaces",
       0,
       u"*",
       {u"^Containing Folder"}},
      {"blanks belong to the fields",
       u".NET Assembly,None,*, .NET Types",
       TRUE,
       u".NET Assembly",
       0,
       u"*",
       {u" .NET Types"}},
      {"unknown response", u"Drive,Always,*,Folders,Files", FALSE, u"Drive", 0, u"*", {u"Folders", u"Files"}},
      {"response in the wrong case", u"Drive,none,*", FALSE, u"Drive", 0, u"*", {}},
      {"no pattern", u"Drive,None", FALSE, u"Drive", 0, nullptr, {}},
      {"only separators", u",,\n,", FALSE, u"", 0, nullptr, {}},
      {"nothing", u"", FALSE, u"", 0, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto entry = NewEntry();
    EXPECT_EQ(c.accepted, entry->Parse(c.text));
    EXPECT_EQ(c.type, TextOf(entry->TypeName()));
    EXPECT_EQ(c.response, entry->Response());
    EXPECT_EQ(c.pattern ? c.pattern : u"<none>", TextOf(entry->SourcePattern()));
    EXPECT_EQ(c.children, ChildTypesOf(*entry.Get())) << "every field is read, even after a bad one";
  }
}

TEST(ObjectTypeEntry, AnEmptyEntryShowsNothingAndMatchesNothing) {
  auto entry = NewEntry();
  EXPECT_EQ(u"", TextOf(entry->TypeName()));
  EXPECT_EQ(u"", TextOf(entry->Expression()));
  EXPECT_EQ(u"", TextOf(entry->CompiledPattern()));
  // Null and not empty: nothing was parsed, while the texts above merely read as empty.
  EXPECT_FALSE(entry->SourcePattern());
  EXPECT_EQ(Types{}, ChildTypesOf(*entry.Get()));
  EXPECT_FALSE(entry->ShowsChildType(Str(u"Folders").Get()));
  EXPECT_FALSE(entry->MatchesPattern(Str(u"anything").Get()));
}

TEST(ObjectTypeEntry, WildcardsBecomeAnchoredExpressionsWithEverythingElseLiteral) {
  struct Case {
    const char16_t* wildcard;
    const char16_t* expression;
  };
  // A star becomes .* and a question mark becomes a dot, while characters with a meaning in
  // expressions get a backslash. So w_?ain* turns into ^w_.ain.*$, and a.b into ^a\.b$. The
  // anchors are added even to an empty wildcard, which then matches just the empty text.
  const Case cases[] = {
      {u"*", u"^.*$"},
      {u"", u"^$"},
      {u"w_?ain*", u"^w_.ain.*$"},
      {u"a.b", u"^a\\.b$"},
      {u"x+(y)|[z]", u"^x\\+\\(y\\)\\|\\[z\\]$"},
      {u"^c:\\$", u"^\\^c:\\\\\\$$"},
      {u"{2}", u"^\\{2\\}$"},
      {u"ünï-code", u"^ünï-code$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.wildcard));
    EXPECT_EQ(c.expression, TextOf(qxlib::WildcardToPattern(c.wildcard)));
  }
  // A missing wildcard stays missing and does not turn into ^$.
  EXPECT_FALSE(qxlib::WildcardToPattern(nullptr));
}

TEST(ObjectTypeEntry, PatternsMatchNamesLiterallyApartFromTheWildcards) {
  struct Case {
    const char16_t* pattern;
    const char16_t* text;
    bool matches;
  };
  // The anchors make the whole name count: w_? takes w_a but not w_ab. Case is ignored, as W_MAIN
  // matches w_*. The last pattern is a run of open parentheses, which would be an unbalanced
  // expression if they were not escaped.
  const Case cases[] = {
      {u"*", u"w_main", true},
      {u"*", u"", true},
      {u"w_*", u"w_main", true},
      {u"w_*", u"W_MAIN", true},
      {u"w_*", u"x_w_main", false},
      {u"w_?", u"w_a", true},
      {u"w_?", u"w_ab", false},
      {u"*.srw", u"a.srw", true},
      {u"*.srw", u"axsrw", false},
      {u"a+b", u"a+b", true},
      {u"a+b", u"aab", false},
      {u"(x)", u"(x)", true},
      {u"(x)", u"x", false},
      {u"[ab]", u"[ab]", true},
      {u"[ab]", u"a", false},
      {u"a|b", u"a|b", true},
      {u"a|b", u"a", false},
      {u"^x$", u"^x$", true},
      {u"^x$", u"x", false},
      {u"C:\\*", u"C:\\apps", true},
      {u"C:\\*", u"C:apps", false},
      {u"((((((((((((((((((((((((((((((((((((((((x", u"((((((((((((((((((((((((((((((((((((((((x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.pattern) + " ~ " + text::ToUtf8(c.text));
    EXPECT_EQ(c.matches, Matches(c.pattern, c.text));
  }
}

TEST(ObjectTypeEntry, AFailedPatternChangesNothing) {
  auto entry = NewEntry();
  ASSERT_TRUE(entry->SetPattern(Str(u"w_*").Get()));
  // The failed call must leave the earlier expression in force, so w_x still matches and d_x still
  // does not.
  EXPECT_FALSE(entry->SetPattern(nullptr));
  EXPECT_TRUE(entry->MatchesPattern(Str(u"w_x").Get()));
  EXPECT_FALSE(entry->MatchesPattern(Str(u"d_x").Get()));
  EXPECT_FALSE(entry->MatchesPattern(nullptr)) << "a missing text matches nothing";
}

TEST(ObjectTypeEntry, ConstructedEntriesConvertTheirPattern) {
  StringObjectPtr type = Str(u"Folders");
  CUB_ObjectTypeConfiguration* raw = new CUB_ObjectTypeConfiguration(type.Get(), 1, Str(u"*.qxl").Get());
  // The entry's count starts at zero, so the holder's reference is the first one and its release
  // deletes the entry.
  InterfacePtr<CUB_ObjectTypeConfiguration> entry(raw);
  // Compares the pointers, not the texts.
  EXPECT_EQ(type.Get(), entry->TypeName().Get()) << "the type name is shared, not copied";
  EXPECT_EQ(1, entry->Response());
  EXPECT_EQ(u"^.*\\.qxl$", TextOf(entry->Expression()));
  EXPECT_TRUE(entry->MatchesPattern(Str(u"demo.qxl").Get()));
  EXPECT_FALSE(entry->MatchesPattern(Str(u"demo_qxl").Get()));
  // The source pattern is filled by Parse; this constructor keeps just the converted expression,
  // here ^.*\.qxl$, whose literal dot is why demo_qxl fails.
  EXPECT_FALSE(entry->SourcePattern());
}

TEST(ObjectTypeEntry, ChildTypesAreFoundAddedAndRemovedOneAtATime) {
  auto entry = NewEntry();
  // Libraries is listed twice so that the removals below can show that one call takes out one
  // entry.
  ASSERT_TRUE(entry->Parse(u"Folders,None,*,Libraries,Files,Libraries"));
  EXPECT_TRUE(entry->ShowsChildType(Str(u"Files").Get()));
  EXPECT_FALSE(entry->ShowsChildType(Str(u"Workspaces").Get()));
  EXPECT_FALSE(entry->ShowsChildType(nullptr));

  entry->RemoveChildType(Str(u"Libraries").Get());
  EXPECT_EQ((Types{u"Files", u"Libraries"}), ChildTypesOf(*entry.Get())) << "only the first equal one goes";
  // Removing a type that is not listed changes nothing.
  entry->RemoveChildType(Str(u"Targets").Get());
  EXPECT_EQ((Types{u"Files", u"Libraries"}), ChildTypesOf(*entry.Get()));
  EXPECT_EQ(S_OK, entry->AppendChildType(Str(u"Targets").Get()));
  EXPECT_EQ((Types{u"Files", u"Libraries", u"Targets"}), ChildTypesOf(*entry.Get()));
  entry->RemoveChildType(Str(u"Files").Get());
  // Takes out the second Libraries, so the type is no longer shown and Targets is the one child
  // type left.
  entry->RemoveChildType(Str(u"Libraries").Get());
  EXPECT_FALSE(entry->ShowsChildType(Str(u"Libraries").Get()));
  EXPECT_TRUE(entry->ShowsChildType(Str(u"Targets").Get()));
}

TEST(ObjectTypeEntry, CountsFromZeroAndAnswersOnlyIUnknown) {
  // A raw pointer is used because a holder would add a reference of its own and shift the counts.
  auto* entry = new CUB_ObjectTypeConfiguration();
  EXPECT_EQ(1u, entry->AddRef()) << "the first holder makes the count 1";
  EXPECT_EQ(2u, entry->AddRef());
  EXPECT_EQ(1u, entry->Release());

  // Starts as a non-null value, so the check below proves that a refused query clears the output.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, entry->QueryInterface(IID_IStringObject, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(S_OK, entry->QueryInterface(IID_IUnknown, &out));
  EXPECT_EQ(static_cast<IUnknown*>(entry), out);
  // The successful query added a reference, which is why two releases follow.
  EXPECT_EQ(2u, qxtest::RefsOf(entry));
  EXPECT_EQ(E_POINTER, entry->QueryInterface(IID_IUnknown, nullptr));
  EXPECT_EQ(1u, entry->Release());
  // After this call both entry and out point to a deleted object and must not be used.
  EXPECT_EQ(0u, entry->Release()) << "the last release deletes the entry";
}
