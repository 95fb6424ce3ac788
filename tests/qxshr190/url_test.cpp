// Item URLs: parsing, writing, round trips and what part-by-part equality relies on.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "test_objects.h"

using namespace shrtest;

namespace {

using Parts = std::vector<std::pair<std::u16string, std::u16string>>;

// Reads a set into a vector of names and values by walking its key enumerator until Next gives
// something other than S_OK. The vector keeps the enumerator's order, so comparing two of them
// checks the order of the parts as well as their content.
Parts PartsOf(IPropertySetObject* set) {
  Parts parts;
  ComRef<IEnumObjects> keys;
  EXPECT_EQ(S_OK, set->EnumKeys(keys.Out()));
  for (;;) {
    // Declared inside the loop so that each key's reference is released before the next one is
    // fetched.
    ComRef<IUnknown> key;
    if (keys->Next(1, key.Out(), nullptr) != S_OK) break;
    ComRef<IUnknown> value;
    EXPECT_EQ(S_OK, set->Get(TextOf(key.Get()).c_str(), value.Out()));
    parts.emplace_back(TextOf(key.Get()), TextOf(value.Get()));
  }
  return parts;
}

ComRef<IPropertySetObject> Parse(const char16_t* url) {
  ComRef<IPropertySetObject> set;
  EXPECT_EQ(S_OK, ShrUrlParse(Str(url).Get(), set.Out())) << text::ToUtf8(url);
  return set;
}

// Builds a set from the parts, in the given order, and writes it as a URL. A failure is recorded
// and gives a marker text in place of a URL, so the caller's comparison fails too.
std::u16string Format(const Parts& parts) {
  IPropertySetObject* raw = nullptr;
  ShrPropertySetCreate(&raw);
  ComRef<IPropertySetObject> set(raw);
  // The temporary string lives only until the end of this statement, so the set has to hold a
  // reference of its own for the value to last.
  for (const auto& [name, value] : parts) set->Set(name.c_str(), Str(value.c_str()).Get());
  ComRef<IStringObject> url;
  EXPECT_EQ(S_OK, ShrUrlFormat(set.Get(), url.Out()));
  return url ? TextOf(url.Get()) : u"<failed>";
}

// The browser's part-by-part equality over the eight parts that name an item.
bool SameItem(const char16_t* a, const char16_t* b) {
  auto sa = Parse(a), sb = Parse(b);
  for (auto part : {u"service", u"path", u"object", u"type", u"target", u"browse", u"subitem", u"text"}) {
    ComRef<IUnknown> va, vb;
    bool hasA = SUCCEEDED(sa->Get(part, va.Out())), hasB = SUCCEEDED(sb->Get(part, vb.Out()));
    // A part that only one side has makes the items different, even before any text is compared.
    if (hasA != hasB) return false;
    if (hasA) {
      // Starting at 1, the answer for different, a comparison that writes nothing counts as
      // unequal.
      LONG result = 1;
      ComRef<IStringObject> stringA, stringB;
      // The set hands values out as plain IUnknown, so the string interface has to be asked for
      // before Compare can be used.
      va->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(stringA.Out()));
      vb->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(stringB.Out()));
      stringA->Compare(stringB.Get(), &result);
      if (result != 0) return false;
    }
  }
  return true;
}

}  // namespace

TEST(Url, ParsesTheFormsTheSystemHolds) {
  struct Case {
    const char16_t* url;
    Parts parts;
  };
  // The first "://" ends the service, so a third slash belongs to the path. In the row with
  // "flag", a name without "=" gets an empty value, a parameter without a name is dropped, and of
  // the two types the last, "b", wins. In the last row the bare "path" replaces "C" with an empty
  // value, so no path remains.
  const Case cases[] = {
      {u"file://?type=Computer", {{u"service", u"file"}, {u"type", u"Computer"}}},
      {u"file://", {{u"service", u"file"}}},
      {u"file:///Dummy.gtp?type=Gridlet Project",
       {{u"service", u"file"}, {u"path", u"/Dummy.gtp"}, {u"type", u"Gridlet Project"}}},
      {u"file:///bogus.qxw?type=Workspace", {{u"service", u"file"}, {u"path", u"/bogus.qxw"}, {u"type", u"Workspace"}}},
      {u"qxl://C:\\apps\\demo.qxl?type=Window&object=w_main",
       {{u"service", u"qxl"}, {u"path", u"C:\\apps\\demo.qxl"}, {u"type", u"Window"}, {u"object", u"w_main"}}},
      {u"file://C:\\x?flag&empty=&=nameless&&type=a&type=b",
       {{u"service", u"file"}, {u"path", u"C:\\x"}, {u"flag", u""}, {u"empty", u""}, {u"type", u"b"}}},
      // A "path" parameter stands for the path; an empty one leaves it out, as an empty path does.
      {u"qxl://?path=T:\\app.qxl", {{u"service", u"qxl"}, {u"path", u"T:\\app.qxl"}}},
      {u"qxl://C?window&path", {{u"service", u"qxl"}, {u"window", u""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.url));
    EXPECT_EQ(c.parts, PartsOf(Parse(c.url).Get()));
  }
}

TEST(Url, RejectsTextWithoutAService) {
  // A parameter named "service" takes the service's place, so an empty one leaves none.
  for (auto bad :
       {u"", u"C:\\apps\\demo.qxl", u"://path", u"file:/x", u"file://C:\\?service=", u"qxl://x?type=a&service"}) {
    // A new reference for every text, so the check below shows that a failed parse hands out no
    // set.
    ComRef<IPropertySetObject> set;
    EXPECT_EQ(E_INVALIDARG, ShrUrlParse(Str(bad).Get(), set.Out())) << text::ToUtf8(bad);
    EXPECT_FALSE(set);
  }
  IPropertySetObject* raw = nullptr;
  ShrPropertySetCreate(&raw);
  ComRef<IPropertySetObject> noService(raw);
  noService->Set(u"path", Str(u"C:\\").Get());
  ComRef<IStringObject> url;
  EXPECT_EQ(E_INVALIDARG, ShrUrlFormat(noService.Get(), url.Out()));
  ICollectionObject* notAString = nullptr;
  ShrCollectionCreate(&notAString);
  // The service is now present but is a collection and not a string, which must fail in the same
  // way as a missing one.
  noService->Set(u"service", notAString);
  // The set holds its own reference, so the local one can go before the set is used.
  notAString->Release();
  EXPECT_EQ(E_INVALIDARG, ShrUrlFormat(noService.Get(), url.Out()));
}

TEST(Url, EveryValueRoundTrips) {
  // Names and values contain the characters that divide a URL, so they survive only if they are
  // escaped on writing. "w_%26=?&" already looks escaped: unless the percent sign is escaped as
  // well, it would come back with "&" in place of "%26".
  const Parts cases[] = {
      {{u"service", u"file"}, {u"path", u"C:\\100% sure\\a&b=c?d.qxl"}, {u"type", u"File"}},
      {{u"service", u"qxl"}, {u"path", u"C:\\l.qxl"}, {u"object", u"w_%26=?&"}, {u"text", u"a=b&c=d"}},
      {{u"service", u"my:svc%"}, {u"path", u"://inside?"}, {u"na=me&", u"%%"}},
      {{u"service", u"file"}, {u"path", u"D:\\漢字\\ünï.qxl"}, {u"nsName", u"ns::x"}, {u"empty", u""}},
      {{u"service", u"file"}, {u"srvcid0", u"{C025C041-9402-11D1-9847-0060B01AC697}"}, {u"cmdid0", u"7"}},
  };
  for (const auto& parts : cases) {
    std::u16string url = Format(parts);
    SCOPED_TRACE(text::ToUtf8(url));
    // Only the parts are compared, so this does not fix how an escape is spelled.
    EXPECT_EQ(parts, PartsOf(Parse(url.c_str()).Get()));
  }
}

TEST(Url, WritesTheSystemsFormsBackUnchanged) {
  for (auto url : {u"file://?type=Computer", u"file://", u"file:///Dummy.gtp?type=Gridlet Project",
                   u"qxl://C:\\apps\\demo.qxl?type=Window&object=w_main"}) {
    EXPECT_EQ(url, Format(PartsOf(Parse(url).Get())));
  }
}

TEST(Url, RewritingTheTypeKeepsEveryOtherPart) {
  auto set = Parse(u"qxl://C:\\a.qxl?type=Window&object=w_main&target=C:\\t.qxt");
  set->Remove(u"type");
  // Set after Remove, the type goes to the end, which is why the expected parts list it last and
  // not after the path.
  set->Set(u"type", Str(u"Menu").Get());
  ComRef<IStringObject> url;
  ASSERT_EQ(S_OK, ShrUrlFormat(set.Get(), url.Out()));
  // The extra parentheses are needed because the macro would take the commas inside the braces as
  // separators between its arguments.
  EXPECT_EQ((Parts{{u"service", u"qxl"},
                   {u"path", u"C:\\a.qxl"},
                   {u"object", u"w_main"},
                   {u"target", u"C:\\t.qxt"},
                   {u"type", u"Menu"}}),
            PartsOf(Parse(TextOf(url.Get()).c_str()).Get()));
}

TEST(Url, GivesWhatPartByPartEqualityNeeds) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  // The last row differs only in the case of the subitem and is still unequal, since Compare is
  // exact. "parentType", like "host", is not among the parts looked at, so it cannot make two
  // items differ.
  const Case cases[] = {
      {u"file://?type=Computer", u"file://?type=Computer&host=x", true},  // "host" plays no part
      {u"file://?type=Computer", u"file://C:\\?type=Computer", false},    // an empty path is no path
      {u"qxl://C:\\a.qxl?object=x&type=T", u"qxl://C:\\a.qxl?type=T&object=x", true},
      {u"qxl://C:\\a.qxl?object=x&text=line", u"qxl://C:\\a.qxl?object=x", false},
      {u"qxl://C:\\a.qxl?object=x&text=line", u"qxl://C:\\a.qxl?text=line&object=x&parentType=Q", true},
      {u"qxl://C:\\a.qxl?object=x&subitem=s", u"qxl://C:\\a.qxl?object=x&subitem=S", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.a) + " / " + text::ToUtf8(c.b));
    EXPECT_EQ(c.same, SameItem(c.a, c.b));
  }
}
