// browser_core_test.cpp - the browser as an object: its interfaces and references, its window, the slots
// hosts and kinds call it by, its properties, and the answers to missing arguments.
#include "browser_fixture.h"
#include "framework/browser/file_filter.h"
#include "host/host_fixture.h"

namespace browsertest {
namespace {

// Checks the browser object from the outside, mostly on a tree browser: COM identity and reference
// counts, window lifetime, slot positions, argument checks, properties and the file filter. The
// tests get their browsers from the fixture, which also destroys those still listed when a test
// ends. Several tests depend on the order of their steps, because a root, a filter or a property
// set early is what later lines observe. The filter's matching rules are also tested as a plain
// function, with no browser involved.
class BrowserCoreTest : public BrowserTest {};

TEST_F(BrowserCoreTest, InterfacesShareOneObject) {
  CUB_TreeBrowser* tree = NewTree();
  // The cast goes through a named interface because the object has several interface bases. The
  // table holds void pointers, so the exact base address of each interface matters in the
  // comparison.
  IUnknown* primary = static_cast<IUB_Browser*>(tree);
  struct Case {
    const char* name;
    const IID& id;
    void* expected;
  };
  const Case cases[] = {
      {"IUnknown", IID_IUnknown, primary},
      {"IUB_Browser", IID_IUB_Browser, primary},
      {"publisher", IID_IQX_Publisher, primary},
      {"idle request", IID_IQX_IdleRequest, primary},
      {"property set", IID_IQX_PropertySet, static_cast<IQX_PropertySet*>(tree)},
      {"subscriber", IID_IQX_Subscriber, static_cast<IQX_Subscriber*>(tree)},
  };
  // Taken once before the loop; this works for all rounds because each one releases the reference
  // it obtained.
  ULONG before = RefsOf(primary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* out = nullptr;
    ASSERT_EQ(S_OK, primary->QueryInterface(c.id, &out));
    EXPECT_EQ(c.expected, out);
    EXPECT_EQ(before + 1, RefsOf(primary));
    static_cast<IUnknown*>(out)->Release();
  }
  // Starts as a non-null value so that the null check below proves the failed query cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, primary->QueryInterface(IID_IUB_ProviderItem, &out));
  EXPECT_EQ(nullptr, out);
}

TEST_F(BrowserCoreTest, TheWindowHoldsTheBrowserUntilItsLastMessage) {
  CUB_TreeBrowser* tree = NewTree();
  HWND window = nullptr;
  ASSERT_EQ(S_OK, tree->GetWindow(&window));
  EXPECT_EQ(m_hostWindow, GetParent(window));
  HWND control = nullptr;
  ASSERT_EQ(S_OK, tree->GetControl(&control));
  EXPECT_EQ(window, GetParent(control));
  WCHAR className[64] = {};
  GetClassNameW(window, className, 64);
  EXPECT_EQ(std::u16string(qxlib::kBrowserParentClass), className);
  // Both sides are reduced to the same bits, so the test demands these bits and ignores other
  // styles the window may have.
  EXPECT_EQ(static_cast<DWORD>(0x56030000), static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & 0x56030000);

  // The host's Close drops its reference; the window keeps the browser alive until it is destroyed.
  tree->AddRef();
  EXPECT_EQ(S_OK, tree->Close());
  // Counted after Close. Had Close already destroyed the browser, the count would not fall by one
  // in the next step.
  LONG live = CUB_Browser::LiveCount();
  // Destroys the window and then releases the reference added above, which stands in for the one
  // Close dropped.
  DestroyBrowser(tree);
  EXPECT_EQ(live - 1, CUB_Browser::LiveCount());
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(BrowserCoreTest, TheParentClassLivesWhileAnyBrowserDoes) {
  WNDCLASSW info = {};
  CUB_TreeBrowser* first = NewTree();
  CUB_ListBrowser* second = NewList();
  EXPECT_TRUE(GetClassInfoW(first->Instance(), qxlib::kBrowserParentClass, &info));
  DestroyBrowser(first);
  EXPECT_TRUE(GetClassInfoW(second->Instance(), qxlib::kBrowserParentClass, &info));
  // Saved while the browser still exists, since the last lookup happens after it is gone.
  HINSTANCE instance = second->Instance();
  DestroyBrowser(second);
  EXPECT_FALSE(GetClassInfoW(instance, qxlib::kBrowserParentClass, &info));
  // A later browser registers it again.
  EXPECT_NE(nullptr, NewTree());
}

TEST_F(BrowserCoreTest, HostsReachTheOperationsByTheirSlots) {
  MakeTree({"apps/notes.txt"});
  CUB_TreeBrowser* tree = NewTree();
  InterfacePtr<IUB_ProviderItem> apps = ItemAt(tree, FolderUrl(u"apps"));
  IUB_Browser* browser = tree;
  // IUnknown takes slots 0 to 2, so 3 is the first operation of the browser interface itself. The
  // numbers are a binary contract: inserting or reordering a virtual method shifts the later slots
  // and breaks hosts that call by position. This call also sets the root that the following calls
  // rely on.
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(browser, 3, apps.Get()));
  IUB_ProviderItem* root = nullptr;
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(browser, 4, &root));
  EXPECT_EQ(apps.Get(), root);
  // The root was returned with its own reference, which the raw pointer has to give back.
  root->Release();
  LONG flag = 0;
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(browser, 36, apps.Get(), &flag));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(browser, 37, static_cast<LONG_PTR>(42)));
  LONG_PTR data = 0;
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(browser, 38, &data));
  EXPECT_EQ(42, data);
  HWND window = nullptr;
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(browser, 31, &window));
  EXPECT_EQ(tree->Window(), window);
  EXPECT_EQ(tree->GetRootRecord(), CallSlot<CUB_BrowserItem*>(browser, 41));
  EXPECT_EQ(tree->GetControlWindow(), CallSlot<HWND>(browser, 42));
  EXPECT_EQ(E_NOTIMPL, CallSlot<HRESULT>(browser, 25));
  // The first operation of each kind's block.
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(browser, 40, apps.Get(), 0, 1, 0));
  // The two lines are the root apps and notes.txt below it, visible after the preceding call.
  EXPECT_EQ(2u, Outline(tree).size());
}

TEST_F(BrowserCoreTest, OperationsTheCoreLeavesToTheListKind) {
  CUB_TreeBrowser* tree = NewTree();
  LONG can = 0;
  EXPECT_EQ(E_NOTIMPL, tree->UpOneLevel());
  EXPECT_EQ(E_NOTIMPL, tree->CanUpOneLevel(&can));
  EXPECT_EQ(E_NOTIMPL, tree->SelectAll());
}

TEST_F(BrowserCoreTest, MissingArgumentsAreRefused) {
  CUB_TreeBrowser* tree = NewTree();
  IUB_Browser* b = tree;
  struct Case {
    const char* name;
    HRESULT result;
  };
  WCHAR buffer[8];
  // The calls run while this array is being filled, in the order written, and the loop below
  // merely compares the stored results. No root has been opened, yet the answer must be
  // E_INVALIDARG, so the arguments are judged first.
  const Case cases[] = {
      {"OpenRoot", b->OpenRoot(nullptr)},
      {"GetRootItem", b->GetRootItem(nullptr)},
      {"GetParentItem", b->GetParentItem(nullptr, nullptr)},
      {"IsExpanded", b->IsExpanded(nullptr, nullptr)},
      {"HasDisplayableChildren", b->HasDisplayableChildren(nullptr, nullptr)},
      {"RemoveItem", b->RemoveItem(nullptr)},
      {"GetSelection", b->GetSelection(nullptr)},
      {"SelectURL", b->SelectURL(nullptr, 0)},
      {"SelectWorkspaceObject", b->SelectWorkspaceObject(nullptr, 0)},
      {"SetObjectTypeConfiguration", b->SetObjectTypeConfiguration(nullptr)},
      {"GetOpenRequest", b->GetOpenRequest(nullptr)},
      {"OpenItem", b->OpenItem(nullptr)},
      {"GetWindow", b->GetWindow(nullptr)},
      {"GetControl", b->GetControl(nullptr)},
      {"GetItemPropertyText", b->GetItemPropertyText(nullptr, u"Label", buffer, 8)},
      {"ContainsItem", b->ContainsItem(nullptr, nullptr)},
      {"GetUserData", b->GetUserData(nullptr)},
      {"FindWorkspaceItem", b->FindWorkspaceItem(nullptr, nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(E_INVALIDARG, c.result) << c.name;
  // Without a root there is nothing to answer.
  IUB_ProviderItem* item = nullptr;
  EXPECT_EQ(E_FAIL, b->GetRootItem(&item));
  EXPECT_EQ(E_FAIL, b->Back());
  EXPECT_EQ(E_FAIL, b->Forward());
}

TEST_F(BrowserCoreTest, PropertiesTheCoreTakes) {
  CUB_TreeBrowser* tree = NewTree();
  struct Case {
    LPCWSTR name;
    HRESULT result;
  };
  // Names are case-sensitive, as the third row shows. The loop writes 0 to each property, so the
  // two accepted ones are off afterwards.
  const Case cases[] = {{u"DisplayContextMenu", S_OK},
                        {u"EnableNotifications", S_OK},
                        {u"enablenotifications", E_FAIL},
                        {u"BrowserType", E_FAIL},
                        {u"ColumnWidths", E_FAIL}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, tree->SetLongProperty(Str(c.name).Get(), 0)) << text::ToUtf8(c.name);
  }
  EXPECT_EQ(0, tree->DisplaysContextMenu());
  tree->SetLongProperty(Str(u"DisplayContextMenu").Get(), 1);
  EXPECT_EQ(1, tree->DisplaysContextMenu());
  // Still 0 from the loop: switching the context menu back on must not affect notifications.
  EXPECT_EQ(0, tree->NotificationsEnabled());

  LONG value = 0;
  // The core accepts this property for writing but does not give it back, even though it was set
  // just above.
  EXPECT_EQ(E_FAIL, tree->GetLongProperty(Str(u"DisplayContextMenu").Get(), &value));
  EXPECT_EQ(E_FAIL, tree->SetProperty(Str(u"BrowserType").Get(), Str(u"List").Get()));
  EXPECT_EQ(E_NOTIMPL, tree->Reserved5(nullptr));
  EXPECT_EQ(E_NOTIMPL, tree->Reserved10(nullptr, nullptr));
  // The kind answers its own type.
  StringObjectPtr type;
  ASSERT_EQ(S_OK, tree->GetProperty(Str(u"BrowserType").Get(), type.Out()));
  EXPECT_EQ(u"Tree", Text(type));
}

TEST_F(BrowserCoreTest, ItemPropertyTextIsCopiedBoundedAndTerminated) {
  MakeTree({"applications/"});
  CUB_TreeBrowser* tree = NewTree();
  InterfacePtr<IUB_ProviderItem> folder = ItemAt(tree, FolderUrl(u"applications"));
  WCHAR buffer[6];
  ASSERT_EQ(S_OK, tree->GetItemPropertyText(folder.Get(), u"Label", buffer, 6));
  // Six places hold five characters and the terminator, so "applications" is cut to "appli".
  EXPECT_EQ(std::u16string(u"appli"), buffer);
  // A property the item lacks gives an empty text.
  ASSERT_EQ(S_OK, tree->GetItemPropertyText(folder.Get(), u"Size", buffer, 6));
  EXPECT_EQ(std::u16string(), buffer);
  EXPECT_EQ(E_INVALIDARG, tree->GetItemPropertyText(folder.Get(), u"Label", buffer, 0));
}

TEST_F(BrowserCoreTest, TheFileFilterAdmitsNamesByExtension) {
  CUB_TreeBrowser* tree = NewTree();
  auto matches = [&](LPCWSTR name) { return tree->MatchesFileFilter(Str(name).Get()); };
  // No filter has been set yet, so names pass with or without an extension.
  EXPECT_TRUE(matches(u"a.qxl"));
  EXPECT_TRUE(matches(u"noextension"));
  ASSERT_EQ(S_OK, tree->SetFileFilter(u"*.qxl;*.qxd"));
  EXPECT_TRUE(matches(u"a.QXD"));
  EXPECT_FALSE(matches(u"a.qxw"));
  // The filter is a copy: the caller's text may go.
  std::u16string text = u"*.qxw";
  tree->SetFileFilter(text.c_str());
  text = u"*.xxx";
  EXPECT_TRUE(matches(u"b.qxw"));
  // Null removes the filter, and the earlier pattern no longer excludes b.txt.
  tree->SetFileFilter(nullptr);
  EXPECT_TRUE(matches(u"b.txt"));
}

TEST(BrowserFileFilter, PatternsMatchTheExtension) {
  struct Case {
    LPCWSTR filter;
    LPCWSTR name;
    bool matches;
  };
  // Only the part from the last dot is compared: a.tar.gz counts as .gz, so *.gz matches and
  // *.tar.gz does not. A null filter admits the name, while an empty one rejects a.qxl. The
  // pattern *.* admits everything when it stands alone, but as one entry in a list it does not let
  // a.txt through. A trailing semicolon does no harm.
  const Case cases[] = {
      {nullptr, u"a.txt", true},       {u"*.*", u"a", true},          {u"*.*", u"a.b", true},
      {u"*.qxl", u"lib.qxl", true},    {u"*.qxl", u"lib.QXL", true},  {u"*.qxl", u"lib.qxlx", false},
      {u"*.qxl", u"lib", false},       {u".qxl", u"lib.qxl", true},   {u"*.qxl;*.qxd", u"a.qxd", true},
      {u"*.qxl;*.qxd", u"a.qxw", false}, {u"*.qxl;", u"a.qxl", true}, {u"", u"a.qxl", false},
      {u"*.tar.gz", u"a.tar.gz", false}, {u"*.gz", u"a.tar.gz", true}, {u"*.qxl;*.*", u"a.txt", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.matches, qxlib::FileFilterMatches(c.filter, c.name))
        << text::ToUtf8(text::View(c.filter)) << " / " << text::ToUtf8(c.name);
  }
}

}  // namespace
}  // namespace browsertest
