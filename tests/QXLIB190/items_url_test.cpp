// items_url_test.cpp - an item's type from a string resource rewrites its URL; its parent is the
// "^Parents" node of the URL one level up.
#include "items_fixture.h"

namespace itemstest {
namespace {

// Builds items from literal URLs and checks the properties that come back, mostly by taking the
// URL apart with UrlPart, so the order of its parameters is left open. The first three tests go
// through SetTypeFromString, the rest through CreateParentItem, which hands out a separate item
// that is read by its own URL property.
class ItemUrlTest : public ItemsTest {};

TEST_F(ItemUrlTest, TypeFromStringSetsTheTypeAndRewritesOnlyTheUrlsType) {
  InterfacePtr<TestItem> item =
      MakeItem(Services(), u"file://T:\\work\\demo.qxw?type=Workspace&target=T:\\a.qxt&host=pc");
  // The resource gives the plural "Workspaces" while the URL starts with "Workspace", so the check
  // on the type below fails if the old value is left in place.
  ASSERT_EQ(S_OK, item->SetTypeFromString(30503));
  EXPECT_EQ(u"Workspaces", Property(item.Get(), u"Type"));
  EXPECT_EQ(u" ", Property(item.Get(), u"Label"));  // the label is the derived item's business
  std::u16string url = Property(item.Get(), u"URL");
  struct Case {
    const char16_t* part;
    const char16_t* value;
  };
  for (const Case& c : {Case{u"type", u"Workspaces"}, Case{u"service", u"file"}, Case{u"path", u"T:\\work\\demo.qxw"},
                        Case{u"target", u"T:\\a.qxt"}, Case{u"host", u"pc"}}) {
    SCOPED_TRACE(text::ToUtf8(c.part));
    EXPECT_EQ(c.value, UrlPart(url, c.part));
  }
}

TEST_F(ItemUrlTest, TypeFromStringAddsTheTypeToAUrlWithout) {
  InterfacePtr<TestItem> item = MakeItem(Services(), u"file://T:\\x.qxt");
  ASSERT_EQ(S_OK, item->SetTypeFromString(30507));
  EXPECT_EQ(u"Targets", UrlPart(Property(item.Get(), u"URL"), u"type"));
}

TEST_F(ItemUrlTest, AUrlThatDoesNotParseIsKept) {
  InterfacePtr<TestItem> item = MakeItem(Services(), u"no url at all");
  // A failing call still stores the type: only the URL rewrite fails. A caller must not read the
  // failure as "nothing changed".
  EXPECT_TRUE(FAILED(item->SetTypeFromString(30507)));
  EXPECT_EQ(u"Targets", Property(item.Get(), u"Type"));
  EXPECT_EQ(u"no url at all", Property(item.Get(), u"URL"));

  InterfacePtr<TestItem> none = MakeItem(Services(), nullptr);
  EXPECT_TRUE(FAILED(none->SetTypeFromString(30507)));
  EXPECT_EQ(u"<E_FAIL>", Property(none.Get(), u"URL"));
}

// One step drops the object and the last path component together: w_main in T:\libs\app.qxl gives
// T:\libs, not the library.
TEST_F(ItemUrlTest, ParentUrlDropsObjectAndTypeAndGoesUpOneLevel) {
  struct Case {
    const char* name;
    const char16_t* url;
    const char16_t* parentPath;  // null: no "path" in the parent's URL
  };
  const Case cases[] = {
      {"entry of a library in a folder", u"qxl://T:\\libs\\app.qxl?object=w_main&type=Window", u"T:\\libs"},
      {"library in a drive root", u"file://T:\\app.qxl?type=Library", u"T:\\"},
      {"folder", u"file://T:\\apps\\sub?type=Folder", u"T:\\apps"},
      {"workspace", u"file://T:\\work\\demo.qxw?type=Workspace", u"T:\\work"},
      {"target", u"file://T:\\work\\app.qxt?type=Targets", u"T:\\work"},
      {"plain file", u"file://T:\\work\\notes.txt?type=File", u"T:\\work"},
      {"file below a share", u"file://\\\\srv\\share\\dir\\a.qxl?type=Library", u"\\\\srv\\share\\dir"},
      {"folder below a share", u"file://\\\\srv\\share\\dir?type=Folder", u"\\\\srv\\share"},
      {"library at a share root", u"file://\\\\srv\\share\\a.qxl?type=Library", u"\\\\srv\\share"},
      {"name without backslash", u"file://notes.txt?type=File", u"notes.txt"},
      {"drive root", u"file://T:\\?type=Drive", nullptr},
      {"bare drive", u"file://T:?type=Drive", nullptr},
      {"share root", u"file://\\\\srv\\share?type=Folder", nullptr},
      {"server", u"file://\\\\srv?type=Folder", nullptr},
      {"computer", u"file://?type=Computer", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<TestItem> item = MakeItem(Services(), c.url);
    InterfacePtr<IUB_ProviderItem> parent;
    // S_OK is expected for the roots as well: they still get a parent item, only one without a
    // path.
    ASSERT_EQ(S_OK, item->CreateParentItem(parent.Out()));
    // The "^Parents" node holds the parent's URL with its own type.
    std::u16string url = Property(parent.Get(), u"URL");
    EXPECT_EQ(UrlPart(c.url, u"service"), UrlPart(url, u"service"));
    EXPECT_EQ(u"<none>", UrlPart(url, u"object"));
    EXPECT_EQ(u"^Parents", UrlPart(url, u"type"));
    EXPECT_EQ(c.parentPath ? c.parentPath : u"<none>", UrlPart(url, u"path"));
  }
}

TEST_F(ItemUrlTest, ParentKeepsOtherParameters) {
  // The name parentType ends in "Type", yet it must come through untouched while type itself is
  // replaced.
  InterfacePtr<TestItem> item =
      MakeItem(Services(), u"qxl://T:\\libs\\app.qxl?object=w_main&type=Window&target=T:\\app.qxt&parentType=Windows");
  InterfacePtr<IUB_ProviderItem> parent;
  ASSERT_EQ(S_OK, item->CreateParentItem(parent.Out()));
  std::u16string url = Property(parent.Get(), u"URL");
  EXPECT_EQ(u"T:\\app.qxt", UrlPart(url, u"target"));
  EXPECT_EQ(u"Windows", UrlPart(url, u"parentType"));
  EXPECT_EQ(u"qxl", UrlPart(url, u"service"));
}

TEST_F(ItemUrlTest, NoParentWithoutAUsableUrl) {
  // The casts give both elements one type; a literal and a bare nullptr would not deduce a common
  // one.
  for (const char16_t* url : {static_cast<const char16_t*>(u"not a url"), static_cast<const char16_t*>(nullptr)}) {
    InterfacePtr<TestItem> item = MakeItem(Services(), url);
    // The out pointer starts non-null so that the check below proves the failing call cleared it.
    // It must not be dereferenced.
    IUB_ProviderItem* parent = reinterpret_cast<IUB_ProviderItem*>(1);
    EXPECT_TRUE(FAILED(item->CreateParentItem(&parent)));
    EXPECT_EQ(nullptr, parent);
  }
}

}  // namespace
}  // namespace itemstest
