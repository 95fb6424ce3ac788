// tree_requests_test.cpp - what the tree asks of others and answers them: the SCC client's queue on a first
// listing, hit tests, keys and focus, the Gridlet-project root and the deferred switch of the target.
#include <gtest/gtest.h>

#include "fakes/scc_fakes.h"
#include "framework/browser/browser_item.h"
#include "framework/tree/tree_browser.h"
#include "tree_fixture.h"

namespace treetest {
namespace {

// Drives the tree from outside and checks what it passes on: queue requests to the SCC client,
// hit-test answers, focus and Enter events, the item it asks for in place of a project root, and a
// posted message for a target switch. The SCC fakes are state shared between tests, so they are
// reset before and after each one. Most tests follow one path: fill the model, open a root, act on
// the tree, then read a recorder or a fake.
class TreeRequestsTest : public TreeBrowserTest {
 protected:
  void SetUp() override {
    TreeBrowserTest::SetUp();
    fakes::ResetSccFakes();
  }
  void TearDown() override {
    fakes::ResetSccFakes();
    TreeBrowserTest::TearDown();
  }
};

TEST_F(TreeRequestsTest, TheSccClientQueuesWhenALibraryOrFolderIsFirstListed) {
  struct Case {
    const char* name;
    std::u16string type;
    bool client;
    LONG connected;
    // A request is expected only with a client, a connection and nothing pending; a pending count
    // of 1 is enough to hold it back.
    LONG pending;
    std::vector<LONG> requests;
  };
  const Case kCases[] = {
      {"a folder", u"Folders", true, 1, 0, {3}},
      {"a library", u"Library", true, 1, 0, {3}},
      {"a window", u"Window", true, 1, 0, {}},
      {"requests pending", u"Folders", true, 1, 1, {}},
      {"not connected", u"Folders", true, 0, 0, {}},
      {"no client", u"Folders", false, 1, 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Also empties the recorded requests, so each case compares its own list.
    fakes::ResetSccFakes();
    fakes::Scc().workspaceHasClient = c.client;
    fakes::Scc().connected = c.connected;
    fakes::Scc().pending = c.pending;
    // Each case uses the key T:\p with another type, so it starts from an empty model.
    m_model = std::make_shared<TreeModel>();
    m_model->Add(u"T:\\p", Typed(u"p", c.type));
    m_model->AddChild(u"T:\\p", u"T:\\p\\a", Typed(u"a", u"Folders"));
    ASSERT_EQ(S_OK, OpenRoot(u"T:\\p"));
    // Later expansions only toggle and ask nothing.
    HTREEITEM root = TreeView_GetRoot(Tree());
    // Collapsing and expanding again would show a second request: the list would then be {3, 3}
    // and not {3}.
    automation::ExpandTreeItem(Tree(), root, false);
    automation::ExpandTreeItem(Tree(), root, true);
    EXPECT_EQ(c.requests, fakes::Scc().queueRequests);
  }
}

TEST_F(TreeRequestsTest, HitTestsFindTheItemAtAScreenPoint) {
  m_model->AddChild(u"T:\\root", u"T:\\root\\a", Typed(u"a", u"Window"));
  m_model->AddChild(u"T:\\root", u"T:\\root\\b", Typed(u"b", u"Window"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  HTREEITEM b = Node(u"root/b");
  RECT rect = {};
  // The last argument asks for the rectangle of the text alone, so its centre lies on the label
  // and the label flag can be expected below.
  ASSERT_TRUE(TreeView_GetItemRect(Tree(), b, &rect, TRUE));
  POINT at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // Item rectangles are in the tree's client coordinates, while HitTest takes screen coordinates.
  ClientToScreen(Tree(), &at);
  UINT flags = 0;
  InterfacePtr<IUB_ProviderItem> hit;
  ASSERT_EQ(S_OK, m_browser->HitTest(at.x, at.y, &flags, hit.Out()));
  EXPECT_TRUE(flags & TVHT_ONITEMLABEL);
  ASSERT_TRUE(hit);
  StringObjectPtr label;
  CUB_BrowserItem::GetItemProperty(hit.Get(), u"Label", label);
  EXPECT_EQ(std::u16string(u"b"), label.GetText());

  // Below the last node there is none.
  at = {rect.left + 2, rect.bottom + 200};
  ClientToScreen(Tree(), &at);
  // Missing every node is still a success. The holder had b in it from the first call and must
  // come back empty.
  ASSERT_EQ(S_OK, m_browser->HitTest(at.x, at.y, &flags, hit.Out()));
  EXPECT_FALSE(hit);
  EXPECT_EQ(E_INVALIDARG, m_browser->HitTest(at.x, at.y, nullptr, hit.Out()));
}

TEST_F(TreeRequestsTest, EnterAndFocusAreTold) {
  m_model->AddChild(u"T:\\root", u"T:\\root\\a", Typed(u"a", u"Window"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  ASSERT_TRUE(automation::SelectTreeItem(Tree(), Node(u"root/a")));
  // Selecting the node comes first, so whatever it records is dropped and the counts below belong
  // to the focus change and the key.
  m_recorder->events.clear();
  ::SetFocus(m_window);
  // The focus was put on the parent window just before, so this is a real change of focus that the
  // tree can report.
  ASSERT_EQ(S_OK, m_browser->SetFocus());
  EXPECT_EQ(Tree(), GetFocus());
  EXPECT_EQ(1u, m_recorder->Of(qxlib::kTreeFocus).size());
  ASSERT_TRUE(automation::PressKey(VK_RETURN));
  auto entered = m_recorder->Of(qxlib::kTreeEnter);
  ASSERT_EQ(1u, entered.size());
  EXPECT_EQ(u"a", entered[0].item);
}

TEST_F(TreeRequestsTest, AGridletProjectRootWithoutAProjectShowsNoProject) {
  m_model->Add(u"T:\\projects", Typed(u"Gridlet Project", u"Gridlet Project"));
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\projects"));
  // The root's type makes the tree ask for a workspace item under the placeholder name, once, and
  // show that item as the root.
  EXPECT_EQ(std::vector<std::u16string>{u"(No Project)"}, WorkspaceItemRequests());
  EXPECT_EQ(u"(No Project)", LabelOf(TreeView_GetRoot(Tree())));
}

TEST_F(TreeRequestsTest, ASwitchOfTheTargetRunsAfterTheEventThatAskedForIt) {
  HWND window = nullptr;
  m_browser->GetWindow(&window);
  {
    // The texts are the caller's: they may go as soon as the event returns.
    std::u16string target = u"T:\\ws\\one.qxt";
    std::u16string library = u"T:\\ws\\one.qxl";
    // The request carries bare pointers into the two strings, which are destroyed at the end of
    // this block, before the message is handled.
    qxlib::SwitchTargetRequest request = {1, target.c_str(), library.c_str(), nullptr};
    Core()->OnNotify(qxlib::kEventSwitchTarget, reinterpret_cast<LPARAM>(&request), 0);
  }
  MSG waiting = {};
  // The peek leaves the message in the queue. Finding it shows that the switch was posted and has
  // not run inside OnNotify.
  ASSERT_TRUE(PeekMessageW(&waiting, window, qxlib::kSwitchTargetMessage, qxlib::kSwitchTargetMessage, PM_NOREMOVE));
  // Handles the posted message after the caller's strings are gone, so the browser must have kept
  // copies of what it needs.
  automation::PumpMessages();
  EXPECT_FALSE(PeekMessageW(&waiting, window, qxlib::kSwitchTargetMessage, qxlib::kSwitchTargetMessage, PM_NOREMOVE));
}

}  // namespace
}  // namespace treetest
