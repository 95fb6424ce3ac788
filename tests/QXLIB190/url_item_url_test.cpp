// Item URLs: which parts name an item, reading and rewriting parts, round trips and odd input.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "framework/url/item_url.h"
#include "framework/url/url_compare.h"
#include "url_test_strings.h"

using qxlib::ItemUrl;
using qxtest::Str;
using qxtest::TextOf;

namespace {

std::u16string Formatted(const ItemUrl& url) {
  StringObjectPtr text;
  EXPECT_EQ(S_OK, url.Format(text.Out()));
  return TextOf(text);
}

}  // namespace

// The parts that count are service, path, object, type, target, browse, subitem and text. A part
// on one side only makes the items differ, even if its value is empty.
TEST(ItemUrlIdentity, ComparesTheEightPartsOnly) {
  struct Case {
    const char* name;
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  // Of the parts compared, type ignores case ("file" equals "File"), while subitem does not ("s"
  // differs from "S"). A text that does not parse names no item, so it is not even the same as
  // itself.
  const Case cases[] = {
      {"identical", u"qxl://C:\\a.qxl?object=w_main&type=Window", u"qxl://C:\\a.qxl?object=w_main&type=Window", true},
      {"parameter order", u"qxl://C:\\a.qxl?object=w&type=T&target=C:\\t.qxt",
       u"qxl://C:\\a.qxl?target=C:\\t.qxt&type=T&object=w", true},
      {"service differs", u"file://C:\\a.qxl?type=Library", u"qxl://C:\\a.qxl?type=Library", false},
      {"path differs", u"file://C:\\a.qxl", u"file://C:\\b.qxl", false},
      {"object differs", u"qxl://C:\\a.qxl?object=w_a", u"qxl://C:\\a.qxl?object=w_b", false},
      {"type differs", u"file://C:\\x?type=Folder", u"file://C:\\x?type=File", false},
      {"type differs in case only", u"file://C:\\x?type=file", u"file://C:\\x?type=File", true},
      {"type on one side only", u"file://C:\\x?type=File", u"file://C:\\x", false},
      {"target differs", u"file://C:\\l.qxl?target=C:\\a.qxt", u"file://C:\\l.qxl?target=C:\\b.qxt", false},
      {"browse differs", u"qxl://C:\\a.qxl?object=w&browse=Events", u"qxl://C:\\a.qxl?object=w&browse=Functions",
       false},
      {"subitem differs", u"qxl://C:\\a.qxl?object=w&subitem=s", u"qxl://C:\\a.qxl?object=w&subitem=S", false},
      {"text differs", u"qxl://C:\\a.qxl?text=one", u"qxl://C:\\a.qxl?text=two", false},
      {"text on one side only", u"qxl://C:\\a.qxl?object=x&text=line", u"qxl://C:\\a.qxl?object=x", false},
      {"texts agree", u"qxl://C:\\a.qxl?object=x&text=line", u"qxl://C:\\a.qxl?text=line&object=x", true},
      {"target on one side only", u"file://C:\\l.qxl?target=C:\\a.qxt", u"file://C:\\l.qxl", false},
      {"empty value against absent", u"file://C:\\x?object=", u"file://C:\\x", false},
      {"host plays no part", u"file://?type=Computer", u"file://?type=Computer&host=pc", true},
      {"parentType plays no part", u"qxl://C:\\a.qxl?object=x&parentType=Library",
       u"qxl://C:\\a.qxl?object=x&parentType=Folder", true},
      {"nsName and others play no part", u"file://C:\\n.dll?type=Namespace&nsName=A.B&srvcid0=x",
       u"file://C:\\n.dll?type=Namespace&nsName=C", true},
      {"computer has no path", u"file://?type=Computer", u"file://C:\\?type=Computer", false},
      {"both without path", u"file://?type=Computer", u"file://?type=Computer", true},
      {"text does not parse", u"C:\\a.qxl", u"C:\\a.qxl", false},
      {"one side does not parse", u"not a url", u"file://?type=Computer", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.same, qxlib::SameItemUrl(Str(c.a).Get(), Str(c.b).Get()));
    EXPECT_EQ(c.same, qxlib::SameItemUrl(Str(c.b).Get(), Str(c.a).Get())) << "the relation is symmetric";
  }
  // Two nulls are not the same item either. Callers cannot use this function to find out that both
  // sides are missing.
  EXPECT_FALSE(qxlib::SameItemUrl(nullptr, nullptr));
  EXPECT_FALSE(qxlib::SameItemUrl(Str(u"file://").Get(), nullptr));
}

// This comparison works on the text as written. The second pair has the same parts in another
// order, which SameItemUrl accepts as one item, yet here it counts as different.
TEST(ItemUrlIdentity, WholeTextEqualityTellsParameterOrderApart) {
  EXPECT_TRUE(qxlib::SameUrlText(Str(u"file://C:\\x?type=File").Get(), Str(u"file://C:\\x?type=File").Get()));
  EXPECT_FALSE(
      qxlib::SameUrlText(Str(u"qxl://C:\\a.qxl?object=x&type=T").Get(), Str(u"qxl://C:\\a.qxl?type=T&object=x").Get()));
  EXPECT_FALSE(qxlib::SameUrlText(Str(u"file://").Get(), nullptr));
}

// A browser reads the keys of most URLs straight from their text: what it reads must be what the full parse
// gives, and a text the shortcut cannot read must be left to the full parse.
TEST(ItemUrlIdentity, KeysReadFromThePlainTextAreTheParsedOnes) {
  // These texts contain no percent sign but are otherwise irregular: a repeated object, empty and
  // nameless parameters, a name without an equals sign, names in capitals and letters outside
  // ASCII. The expected values are not written down, because the full parse serves as the
  // reference.
  const char16_t* readable[] = {
      u"file://C:\\data\\lib.qxl?type=Library",
      u"qxl://C:\\lib.qxl?object=w_main&type=Window&view=1",
      u"qxl://C:\\lib.qxl?type=window&object=a&object=b&target=t&browse=x&subitem=&text",
      u"file://?type=Drives",
      u"file://",
      u"file://T:\\x?&=v&type=Folders&&host=h",
      u"file://T:\\x?Object=upper&OBJECT=b&type=\u00e9t\u00e9",
      u"qxl://C:\\apps\\library\\demo.qxl?object=w_000123.win&type=Window&host=h&parentType=Library",
  };
  for (const char16_t* text : readable) {
    SCOPED_TRACE(text::ToUtf8(text));
    std::optional<ItemUrl::TextKeys> plain = ItemUrl::PlainTextKeys(text);
    ASSERT_TRUE(plain.has_value());
    ItemUrl parsed = ItemUrl::Parse(Str(text).Get());
    ASSERT_TRUE(parsed.IsValid());
    EXPECT_EQ(parsed.IdentityKey(), plain->identity);
    // Path and object are also compared one by one, first for presence and then for text, so an
    // absent part cannot pass for an empty one.
    for (const auto& [name, part] : {std::pair{qxlib::kUrlPath, plain->path}, std::pair{qxlib::kUrlObject, plain->object}}) {
      LPCWSTR value = parsed.GetText(name);
      EXPECT_EQ(value != nullptr, part.has_value()) << text::ToUtf8(name);
      if (value && part) {
        EXPECT_EQ(std::u16string_view(value), *part) << text::ToUtf8(name);
      }
    }
  }
  // The shortcut declines any text with a percent sign, whether the escape is complete (%26) or
  // broken off (a%, a%2). It also declines parameters named path or service, which name parts
  // already given before the question mark, and texts without a service or without "://".
  for (const char16_t* text : {u"file://T:\\a%26b?type=File", u"file://T:\\x?path=T:\\y", u"file://T:\\x?service=qxl",
                               u"://T:\\x", u"T:\\x?type=File", u"qxl://C:\\lib.qxl?type=Window&object=a%",
                               u"qxl://C:\\lib.qxl?type=Window&object=a%2"})
    EXPECT_FALSE(ItemUrl::PlainTextKeys(text).has_value()) << text::ToUtf8(text);
}

TEST(ItemUrlParts, ReadsWhatTheTextHolds) {
  ItemUrl url = ItemUrl::Parse(u"qxl://C:\\apps\\demo.qxl?type=Window&object=w_main&target=C:\\t.qxt");
  ASSERT_TRUE(url.IsValid());
  struct Case {
    LPCWSTR part;
    const char16_t* value;  // null: absent
  };
  // Part names match exactly: the URL has a type, but asking for "Type" finds nothing.
  const Case cases[] = {{qxlib::kUrlService, u"qxl"},      {qxlib::kUrlPath, u"C:\\apps\\demo.qxl"},
                        {qxlib::kUrlType, u"Window"},      {qxlib::kUrlObject, u"w_main"},
                        {qxlib::kUrlTarget, u"C:\\t.qxt"}, {qxlib::kUrlBrowse, nullptr},
                        {qxlib::kUrlText, nullptr},        {u"Type", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.part));
    EXPECT_EQ(c.value != nullptr, url.Has(c.part));
    EXPECT_EQ(c.value ? std::u16string(c.value) : u"<none>", TextOf(url.Get(c.part)));
    LPCWSTR text = url.GetText(c.part);
    // An absent part and an empty value look alike in this check. The Has check above is what
    // tells them apart.
    EXPECT_EQ(c.value ? std::u16string(c.value) : u"", text ? std::u16string(text) : u"");
  }
}

// Formatting a parsed URL must return the very same text, so parts may be neither reordered nor
// escaped differently on the way.
TEST(ItemUrlParts, SystemFormsRoundTrip) {
  for (LPCWSTR form : {qxlib::kComputerRootUrl, qxlib::kComputerFactoryUrl, qxlib::kDummyGridletProjectUrl,
                       qxlib::kDummyWorkspaceUrl, u"qxl://C:\\apps\\demo.qxl?type=Window&object=w_main"}) {
    SCOPED_TRACE(text::ToUtf8(form));
    ItemUrl url = ItemUrl::Parse(form);
    ASSERT_TRUE(url.IsValid());
    EXPECT_EQ(form, Formatted(url));
  }
  EXPECT_FALSE(ItemUrl::Parse(qxlib::kComputerRootUrl).Has(qxlib::kUrlPath)) << "the root has no path";
  // Everything between "://" and the question mark is the path, so the leading slash belongs to
  // it.
  EXPECT_EQ(u"/bogus.qxw", std::u16string(ItemUrl::Parse(qxlib::kDummyWorkspaceUrl).GetText(qxlib::kUrlPath)));
}

TEST(ItemUrlParts, ValuesWithUrlCharactersRoundTrip) {
  // The last value contains a literal "%26". It survives only if the percent sign itself is
  // escaped when formatting; otherwise the parse would turn it into an ampersand.
  const std::vector<std::pair<LPCWSTR, LPCWSTR>> parts = {
      {qxlib::kUrlService, qxlib::kLibraryService},
      {qxlib::kUrlPath, u"C:\\100% done\\a&b=c?.qxl"},
      {qxlib::kUrlObject, u"w_x=1&y"},
      {qxlib::kUrlText, u"a line: with ? and %26"},
  };
  ItemUrl built = ItemUrl::Create();
  for (const auto& [name, value] : parts) ASSERT_EQ(S_OK, built.Set(name, value));
  ItemUrl back = ItemUrl::Parse(Formatted(built).c_str());
  ASSERT_TRUE(back.IsValid());
  for (const auto& [name, value] : parts) EXPECT_EQ(std::u16string(value), TextOf(back.Get(name)));
  EXPECT_TRUE(built.NamesSameItem(back));
}

// The type is set before the path, but the path still lands ahead of the question mark. Spaces and
// parentheses are written unescaped.
TEST(ItemUrlParts, BuildsANewFolderUrlFromScratch) {
  ItemUrl url = ItemUrl::Create();
  ASSERT_TRUE(url.IsValid());
  ASSERT_EQ(S_OK, url.Set(qxlib::kUrlService, qxlib::kFileService));
  ASSERT_EQ(S_OK, url.Set(qxlib::kUrlType, u"File"));
  ASSERT_EQ(S_OK, url.Set(qxlib::kUrlPath, u"C:\\apps\\New Folder (2)"));
  EXPECT_EQ(u"file://C:\\apps\\New Folder (2)?type=File", Formatted(url));
}

TEST(ItemUrlParts, RewritingTheTypeKeepsEveryOtherPart) {
  StringObjectPtr rewritten;
  // The type stood first among the parameters and comes out last: a rewritten part moves to the
  // end, and the others keep their order. Code that compares whole texts will therefore see a
  // difference even where the value stays the same.
  ASSERT_EQ(S_OK, qxlib::RewriteUrlPart(Str(u"qxl://C:\\a.qxl?type=Window&object=w_main&target=C:\\t.qxt").Get(),
                                        qxlib::kUrlType, u"Menu", rewritten.Out()));
  EXPECT_EQ(u"qxl://C:\\a.qxl?object=w_main&target=C:\\t.qxt&type=Menu", TextOf(rewritten));

  // A URL without a type gets one.
  ASSERT_EQ(S_OK, qxlib::RewriteUrlPart(Str(u"file://C:\\").Get(), qxlib::kUrlType, u"Drive", rewritten.Out()));
  EXPECT_EQ(u"file://C:\\?type=Drive", TextOf(rewritten));
}

TEST(ItemUrlParts, OddInputFailsWithoutHarm) {
  // A URL made from null can still be called. Reads answer that the part is absent, while changes
  // and formatting fail with E_POINTER.
  ItemUrl none = ItemUrl::Parse(static_cast<LPCWSTR>(nullptr));
  EXPECT_FALSE(none.IsValid());
  EXPECT_TRUE(FAILED(none.Status()));
  EXPECT_FALSE(none.Has(qxlib::kUrlService));
  EXPECT_EQ(nullptr, none.GetText(qxlib::kUrlService));
  EXPECT_EQ(E_POINTER, none.Set(qxlib::kUrlType, u"File"));
  EXPECT_EQ(E_POINTER, none.Remove(qxlib::kUrlType));
  StringObjectPtr text;
  EXPECT_EQ(E_POINTER, none.Format(text.Out()));
  EXPECT_FALSE(text);

  // Each text lacks a piece the parse needs: the whole text, the service and "://", the service
  // alone, or the second slash. The same code comes back from RewriteUrlPart, which leaves the
  // output holder empty.
  for (LPCWSTR bad : {u"", u"C:\\apps\\demo.qxl", u"://C:\\x", u"file:/C:\\x"}) {
    SCOPED_TRACE(text::ToUtf8(bad));
    ItemUrl url = ItemUrl::Parse(bad);
    EXPECT_FALSE(url.IsValid());
    EXPECT_EQ(E_INVALIDARG, url.Status());
    EXPECT_EQ(E_INVALIDARG, qxlib::RewriteUrlPart(Str(bad).Get(), qxlib::kUrlType, u"File", text.Out()));
    EXPECT_FALSE(text);
  }

  ItemUrl url = ItemUrl::Parse(u"file://C:\\x?type=File");
  // On a valid URL a null value or name gives E_INVALIDARG, not the E_POINTER of an invalid one.
  // Removing a part that is not there is no failure and returns S_FALSE.
  EXPECT_EQ(E_INVALIDARG, url.Set(qxlib::kUrlType, static_cast<LPCWSTR>(nullptr)));
  EXPECT_EQ(E_INVALIDARG, url.Set(nullptr, u"x"));
  EXPECT_EQ(S_FALSE, url.Remove(qxlib::kUrlObject));
  EXPECT_EQ(u"File", TextOf(url.Get(qxlib::kUrlType))) << "failed changes leave the parts alone";
}

TEST(ItemUrlParts, AValueThatIsNoStringCountsAsAbsent) {
  ItemUrl url = ItemUrl::Parse(u"qxl://C:\\a.qxl?object=w");
  InterfacePtr<ICollectionObject> notAString;
  ASSERT_EQ(S_OK, ShrCollectionCreate(notAString.Out()));
  // The collection is stored directly in the part map, because Set is only used with texts. The
  // object part then has an entry without a readable text, and the comparison treats it as
  // missing.
  ASSERT_EQ(S_OK, url.Parts()->Set(qxlib::kUrlObject, notAString.Get()));
  EXPECT_FALSE(url.Has(qxlib::kUrlObject));
  EXPECT_TRUE(url.NamesSameItem(ItemUrl::Parse(u"qxl://C:\\a.qxl")));
  EXPECT_FALSE(url.NamesSameItem(ItemUrl::Parse(u"qxl://C:\\a.qxl?object=w")));
}
