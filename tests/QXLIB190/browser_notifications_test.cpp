// browser_notifications_test.cpp - what a browser tells its subscribers, the refresh broadcast, the
// notification data, and the commands of its context menu.
#include "browser_fixture.h"
#include "framework/browser/notification_data.h"

namespace browsertest {
namespace {

constexpr LONG kClickEvent = 0x70000001;

class BrowserNotificationsTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    MakeTree({"apps/demo/", "apps/notes.txt"});
    m_tree = NewTree();
    ASSERT_NE(nullptr, m_tree);
    m_apps = ItemAt(m_tree, FolderUrl(u"apps"));
    ASSERT_EQ(S_OK, m_tree->OpenRoot(m_apps.Get()));
    // The recorder subscribes only after the root is open, so events from filling the tree are not
    // in its list and the tests can count from zero.
    Publisher()->Subscribe(&m_recorder);
  }
  void TearDown() override {
    // The publisher was given the address of a fixture member, so it must let go of it before the
    // fixture is destroyed.
    Publisher()->Unsubscribe(&m_recorder);
    m_apps.Reset();
    BrowserTest::TearDown();
  }

  IUB_ProviderItem* Shown(const std::u16string& url) { return m_tree->FindItemByURL(Str(url).Get()); }
  void SetLong(CUB_Browser* browser, LPCWSTR name, LONG value) {
    // The failure message narrows the first five characters of the name, so a name passed here
    // needs at least five: EnableNotifications gives "Enabl".
    EXPECT_EQ(S_OK, browser->SetLongProperty(Str(name).Get(), value)) << std::string(name, name + 5);
  }

  CUB_TreeBrowser* m_tree = nullptr;
  InterfacePtr<IUB_ProviderItem> m_apps;
  EventRecorder m_recorder;
};

TEST_F(BrowserNotificationsTest, NotifyPublishesTheBrowserAndTheItemToOthers) {
  IUB_ProviderItem* notes = Shown(FileOnDrive(u"apps\\notes.txt"));
  EXPECT_EQ(1, m_tree->Notify(kClickEvent, notes));
  ASSERT_EQ(1u, m_recorder.heard.size());
  EXPECT_EQ(kClickEvent, m_recorder.heard[0].event);
  EXPECT_EQ(u"notes.txt", m_recorder.heard[0].itemLabel);
  EXPECT_EQ(static_cast<IUB_Browser*>(m_tree), m_recorder.heard[0].browser);
  // The comparison is by address, and an object with several interface bases has several IUnknown
  // addresses; the cast through IQX_Subscriber picks the one the tree sends.
  EXPECT_EQ(static_cast<IUnknown*>(static_cast<IQX_Subscriber*>(m_tree)), m_recorder.heard[0].sender);

  EXPECT_EQ(1, m_tree->Notify(kClickEvent, nullptr));
  EXPECT_EQ(u"<none>", m_recorder.heard.back().itemLabel);

  SetLong(m_tree, u"EnableNotifications", 0);
  EXPECT_EQ(0, m_tree->Notify(kClickEvent, notes));
  EXPECT_EQ(2u, m_recorder.heard.size());
}

TEST_F(BrowserNotificationsTest, RefreshRebuildsSilentlyAndKeepsTheSwitch) {
  m_tree->SelectURL(Str(FileOnDrive(u"apps\\notes.txt")).Get(), 0);
  // Events from the selection above are dropped, so the emptiness check below covers the refresh
  // alone.
  m_recorder.heard.clear();
  MakeTree({"apps/late.txt"});
  EXPECT_EQ(S_OK, m_tree->Refresh(0));
  EXPECT_NE(nullptr, Shown(FileOnDrive(u"apps\\late.txt"))) << "the refresh read the folder again";
  // The rebuild selected the item again without telling anyone.
  EXPECT_EQ(u"notes.txt", SelectedLabels(m_tree));
  EXPECT_TRUE(m_recorder.heard.empty());
  EXPECT_EQ(1, m_tree->Notify(kClickEvent, nullptr));

  // The switch must survive in the off position too: a refresh that just turned notifications on
  // at its end would make the next Notify return 1.
  SetLong(m_tree, u"EnableNotifications", 0);
  m_tree->Refresh(1);
  EXPECT_EQ(0, m_tree->Notify(kClickEvent, nullptr));
  EXPECT_EQ(0, m_tree->RefreshMode());
}

TEST_F(BrowserNotificationsTest, TheRefreshBroadcastReachesEveryBrowser) {
  CUB_ListBrowser* list = NewList();
  ASSERT_EQ(S_OK, list->OpenRoot(m_apps.Get()));
  struct Case {
    const char* name;
    DWORD flags;
    bool throughEventSource;
  };
  const Case cases[] = {{"workspace mode: the IDE's event source", kContextWorkspace, true},
                        {"no workspaces: the publisher", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both browsers already exist when the flags change, so a case passes only if the channel is
    // chosen at broadcast time.
    m_host->Context()->ContextFlags = c.flags;
    EventRecorder sourceRecorder;
    EventSource()->Subscribe(&sourceRecorder);
    m_recorder.heard.clear();
    // The cases create late1.txt and late2.txt, so the second cannot pass on a file the first
    // refresh already showed. Dropping the five characters of "apps/" below leaves the label.
    std::string late = std::string("apps/late") + (c.throughEventSource ? "1" : "2") + ".txt";
    MakeTree({late});
    std::u16string lateLabel(late.begin() + 5, late.end());

    EXPECT_EQ(S_OK, m_tree->BroadcastRefresh());
    EventSource()->Unsubscribe(&sourceRecorder);

    // No sender: the browser that broadcast refreshes too, and so does every other one.
    EXPECT_EQ(1u, ShownPaths(m_tree).count(u"apps/" + lateLabel));
    // The list's paths start below its root, so the "apps/" prefix expected from the tree is
    // absent here.
    EXPECT_EQ(1u, ShownPaths(list).count(lateLabel));
    EXPECT_EQ(c.throughEventSource ? 1u : 0u, sourceRecorder.heard.size());
    EXPECT_EQ(c.throughEventSource ? 0u : 1u, m_recorder.heard.size());
  }
}

TEST_F(BrowserNotificationsTest, ADestroyedBrowserLeavesItsEventSources) {
  CUB_ListBrowser* list = NewList();
  LONG before = CUB_Browser::LiveCount();
  // The publisher counts whom it reached; the IDE's event service hands that word on as an argument.
  LONG reachedBefore = 0, reached = 0;
  // Only the difference between the two counts is tested, so the tree and other subscribers that
  // stay registered do not matter.
  EXPECT_EQ(S_OK, Publisher()->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, &reachedBefore));
  DestroyBrowser(list);
  EXPECT_EQ(before - 1, CUB_Browser::LiveCount());
  EXPECT_EQ(S_OK, Publisher()->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, &reached));
  EXPECT_EQ(reachedBefore - 1, reached);
}

// An item command that counts how often it ran.
class CountingAction final : public IQX_Action {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_Action)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  // Nothing is deleted at zero, because the actions live on the test's stack; the count starts at
  // 1 for the test itself.
  ULONG Release() override { return --references; }
  HRESULT Execute() override {
    ++executed;
    return S_OK;
  }
  HRESULT CanExecute(LONG* can) override {
    *can = 1;
    return S_OK;
  }
  ULONG references = 1;
  int executed = 0;
};

TEST_F(BrowserNotificationsTest, AMenuCommandRunsItsActionAndEmptiesTheTable) {
  CountingAction open;
  CountingAction remove;
  m_tree->AddCommandAction(5230, &open);
  m_tree->AddCommandAction(5231, &remove);
  // The table holds a reference of its own: the test's 1 plus the table's 1.
  EXPECT_EQ(2u, open.references);

  // Running one command releases both actions, including the one that was not chosen.
  m_tree->ExecuteMenuCommand(5231);
  EXPECT_EQ(0, open.executed);
  EXPECT_EQ(1, remove.executed);
  EXPECT_EQ(1u, open.references);
  EXPECT_EQ(1u, remove.references);
  // The table holds only the commands of the menu just shown.
  m_tree->ExecuteMenuCommand(5230);
  EXPECT_EQ(0, open.executed);

  // A new menu's command replaces the old one under the same id.
  m_tree->AddCommandAction(5230, &open);
  // Reusing id 5230 releases the displaced action at once, without running it.
  m_tree->AddCommandAction(5230, &remove);
  EXPECT_EQ(1u, open.references);
  // No action has id 5299, so nothing runs and the count stays at 1 from before, yet the table is
  // still emptied.
  m_tree->ExecuteMenuCommand(5299);
  EXPECT_EQ(1, remove.executed);
  EXPECT_EQ(1u, remove.references);
}

TEST(BrowserNotificationData, CarriesTheBrowserAndTheItemWithReferences) {
  CountingAction browserStandIn;  // any counted object will do for reference counting
  // Only the three IUnknown methods may be called through this pointer, since the object behind it
  // has no other IUB_Browser methods.
  auto* browser = reinterpret_cast<IUB_Browser*>(static_cast<IUnknown*>(&browserStandIn));
  void* out = nullptr;
  EXPECT_EQ(E_INVALIDARG, CreateBrowserNotificationData(IID_IUB_BrowserNotificationData, nullptr, nullptr, &out));
  EXPECT_EQ(E_INVALIDARG, CreateBrowserNotificationData(IID_IUB_BrowserNotificationData, browser, nullptr, nullptr));
  // A refused interface leaves the out pointer null and keeps no reference to the browser.
  EXPECT_EQ(E_NOINTERFACE, CreateBrowserNotificationData(IID_IQX_Action, browser, nullptr, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(1u, browserStandIn.references);

  ASSERT_EQ(S_OK, CreateBrowserNotificationData(IID_IUB_BrowserNotificationData, browser, nullptr, &out));
  auto* data = static_cast<IUB_BrowserNotificationData*>(out);
  EXPECT_EQ(2u, browserStandIn.references);
  IUB_ProviderItem* item = nullptr;
  // A null item is accepted at creation and reported only here, as E_FAIL.
  EXPECT_EQ(E_FAIL, data->GetItem(&item));
  EXPECT_EQ(E_INVALIDARG, data->GetItem(nullptr));
  IUB_Browser* got = nullptr;
  ASSERT_EQ(S_OK, data->GetBrowser(&got));
  EXPECT_EQ(browser, got);
  // GetBrowser hands out a counted reference; without this release the final count would be 2
  // instead of 1.
  got->Release();
  IUnknown* unknown = nullptr;
  ASSERT_EQ(S_OK, data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
  EXPECT_EQ(1u, unknown->Release());
  EXPECT_EQ(0u, data->Release());
  EXPECT_EQ(1u, browserStandIn.references);
}

}  // namespace
}  // namespace browsertest
