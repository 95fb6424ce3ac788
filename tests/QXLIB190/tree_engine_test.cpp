// tree_engine_test.cpp - the tree and the source-control engine (the scripted stand-in, and the engine
// itself, loaded as the IDE's engine): the engine is handed the tree to refresh until the tree closes, a busy
// engine keeps the expand buttons as they are, and a change of the current target refreshes a Git or
// Subversion tree.
#include <gtest/gtest.h>
#include <module_export.h>

#include <sourcecontrol_interfaces.h>

#include <utility>

#include "fakeengine/fake_engine.h"
#include "framework/tree/tree_browser.h"
#include "framework/utilities/service_query.h"
#include "tree_fixture.h"

namespace treetest {
namespace {

class TreeEngineTest : public TreeBrowserTest {
 protected:
  void SetUp() override {
    TreeBrowserTest::SetUp();
    m_engine = std::make_unique<fakeengine::FakeEngine>();
    ASSERT_TRUE(m_engine->Loaded()) << "qxtestengine.so must lie beside the test program";
  }
  void TearDown() override {
    m_engine.reset();
    TreeBrowserTest::TearDown();
  }
  fakeengine::Script& Script() { return **m_engine; }

  std::unique_ptr<fakeengine::FakeEngine> m_engine;
};

TEST_F(TreeEngineTest, ANewTreeIsHandedToTheEngineUnlessItsPainterIsAnOrdinaryOne) {
  struct Case {
    const char* name;
    bool painter;
    LONG mode;
    bool handsOutHelper;
    int registrations;
  };
  const Case kCases[] = {
      {"no painter", false, 0, true, 1},
      {"single-view painter", true, 1025, true, 1},
      {"ordinary painter", true, 0, true, 0},
      {"an engine without a helper", false, 0, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Script().Reset();
    Script().handsOutHelper = c.handsOutHelper;
    auto painter = new FakePainter();
    painter->mode = c.mode;
    if (c.painter) Services()->RegisterService(qxlib::kPainterService, painter);
    InterfacePtr<IUB_Browser> browser = MakeBrowser(m_window);
    ASSERT_TRUE(browser);
    auto registered = Script().CallsOf("RegisterTreeviewObserver");
    ASSERT_EQ(static_cast<size_t>(c.registrations), registered.size());
    if (c.registrations) {
      // The engine is given the browser, and calls it back through the painter library's export.
      EXPECT_EQ(static_cast<IUnknown*>(browser.Get()), registered[0].subject);
      EXPECT_EQ(S_OK, QX_TreeBrowser_OnNotify(registered[0].subject));
    }
    // The helper lives as long as the engine: the tree does not give it back.
    EXPECT_EQ(0, Script().CountOf("Helper.Release"));
    HWND window = nullptr;
    browser->GetWindow(&window);
    DestroyWindow(window);
    Services()->RevokeService(qxlib::kPainterService);
    painter->Release();
  }
}

TEST_F(TreeEngineTest, ATreeThatClosesLeavesTheEngine) {
  InterfacePtr<IUB_Browser> first = MakeBrowser(m_window);
  ASSERT_TRUE(first);
  HWND window = nullptr;
  first->GetWindow(&window);
  EXPECT_EQ(0, Script().CountOf("UnregisterTreeviewObserver")) << "a tree stays with the engine while it is open";
  DestroyWindow(window);
  auto left = Script().CallsOf("UnregisterTreeviewObserver");
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ(static_cast<IUnknown*>(first.Get()), left[0].subject);

  InterfacePtr<IUB_Browser> second = MakeBrowser(m_window);
  auto registered = Script().CallsOf("RegisterTreeviewObserver");
  ASSERT_EQ(2u, registered.size());
  EXPECT_EQ(static_cast<IUnknown*>(second.Get()), registered[1].subject);
  second->GetWindow(&window);
  DestroyWindow(window);
  EXPECT_EQ(2, Script().CountOf("UnregisterTreeviewObserver"));
}

TEST_F(TreeEngineTest, ATreeThatOutlivesItsHostsContextLeavesTheEngineAndTheSourceItJoined) {
  InterfacePtr<IUB_Browser> browser = MakeBrowser(m_window);
  ASSERT_TRUE(browser);
  ASSERT_EQ(1, Script().CountOf("RegisterTreeviewObserver"));
  HWND window = nullptr;
  browser->GetWindow(&window);
  auto events = qxlib::QueryServiceAs<IQX_Publisher>(Services(), IID_IQX_IdeEventSource);
  ASSERT_TRUE(events);
  // The host let go of the event source and the IDE context no longer leads to the engine when the window goes.
  IdeContext* context = SysGetContext();
  HMODULE engine = std::exchange(context->engineModule, nullptr);
  Services()->RevokeService(IID_IQX_IdeEventSource);
  DestroyWindow(window);
  context->engineModule = engine;
  Services()->RegisterService(IID_IQX_IdeEventSource, events.Get());
  auto left = Script().CallsOf("UnregisterTreeviewObserver");
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ(static_cast<IUnknown*>(browser.Get()), left[0].subject);
  EXPECT_EQ(1u, m_ideRecorder->Of(qxlib::kBrowserDetached).size()) << "the tree said it went, where it had joined";
  // Nothing the source publishes reaches the gone tree.
  events->Publish(nullptr, qxlib::kEventRefresh, 0, nullptr);
}

TEST_F(TreeEngineTest, WithoutAnEngineNothingIsHandedOver) {
  m_engine.reset();
  ASSERT_EQ(nullptr, SysGetContext()->engineModule);
  InterfacePtr<IUB_Browser> browser = MakeBrowser(m_window);
  EXPECT_TRUE(browser);
  HWND window = nullptr;
  browser->GetWindow(&window);
  DestroyWindow(window);
}

TEST_F(TreeEngineTest, ABusyEngineLeavesExpandButtonsAlone) {
  struct Case {
    const char* name;
    LONG system;
    LONG busy;
    int buttonAfterIdle;
  };
  const Case kCases[] = {
      {"Git, busy", 2, 1, 1},
      {"Subversion, busy", 1, 1, 1},
      {"Git, idle", 2, 0, 0},
      {"no system, busy", 0, 1, 0},
  };
  NodeSetup empty;
  empty.label = u"empty";
  empty.hasChildren = 1;
  m_model->AddChild(u"T:\\root", u"T:\\root\\empty", empty);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Script().Reset();
    Script().system = c.system;
    Script().busy = c.busy;
    ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
    ASSERT_EQ(1, ChildrenCount(Node(u"root/empty")));
    m_host->RunIdle();
    EXPECT_EQ(c.buttonAfterIdle, ChildrenCount(Node(u"root/empty")));
    // Either way the check is over.
    EXPECT_EQ(0, m_host->RunIdle());
  }
}

TEST_F(TreeEngineTest, ANewCurrentTargetRefreshesAGitOrSubversionTree) {
  struct Case {
    const char* name;
    LONG system;
    int readings;  // of the root, by the event
  };
  const Case kCases[] = {{"Git", 2, 1}, {"Subversion", 1, 1}, {"none", 0, 0}};
  m_model->AddChild(u"T:\\root", u"T:\\root\\a");
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Script().Reset();
    Script().system = c.system;
    int before = m_model->Listings(u"T:\\root");
    Publish(qxlib::kEventCurrentTargetChanged);
    EXPECT_EQ(before + c.readings, m_model->Listings(u"T:\\root"));
    EXPECT_EQ(0, Script().CountOf("State.Release"));
  }
}

// The engine itself, loaded as the IDE's engine, with its helper set up as the painter sets it up.
class TreeRealEngineTest : public TreeBrowserTest {
 protected:
  void SetUp() override {
    TreeBrowserTest::SetUp();
    m_engine = LoadLibraryW(u"QXSourceControl190.dll");
    ASSERT_TRUE(m_engine) << "QXSourceControl190.so must lie beside the test program";
    auto create = QX_EXPORT(m_engine, CreateSourceControlInterface);
    ASSERT_TRUE(create);
    m_helper = static_cast<SourceControlNS::IHelper*>(create(3));
    ASSERT_TRUE(m_helper);
    ASSERT_EQ(0, m_helper->Initialize(nullptr));
    m_previous = SysGetContext()->engineModule;
    SysGetContext()->engineModule = m_engine;
  }
  void TearDown() override {
    // The single helper goes with everything it still holds; the engine stays loaded, as the IDE keeps it.
    if (m_helper) m_helper->Release();
    if (m_engine) SysGetContext()->engineModule = m_previous;
    TreeBrowserTest::TearDown();
  }

  HMODULE m_engine = nullptr;
  HMODULE m_previous = nullptr;
  SourceControlNS::IHelper* m_helper = nullptr;
};

TEST_F(TreeRealEngineTest, TheTreeOpenedAfterTheFirstClosedIsTheOneTheEngineRefreshes) {
  m_model->AddChild(u"T:\\root", u"T:\\root\\a");
  LONG browsers = CUB_Browser::LiveCount();
  InterfacePtr<IUB_Browser> first = MakeBrowser(m_window);
  ASSERT_TRUE(first);
  EXPECT_EQ(static_cast<IUnknown*>(first.Get()), m_helper->GetTreeviewOwner());
  HWND window = nullptr;
  first->GetWindow(&window);
  DestroyWindow(window);
  first.Reset();
  EXPECT_EQ(nullptr, m_helper->GetTreeviewOwner());
  EXPECT_EQ(browsers, CUB_Browser::LiveCount()) << "the engine let the closed tree go";

  InterfacePtr<IUB_Browser> second = MakeBrowser(m_window);
  ASSERT_TRUE(second);
  InterfacePtr<IUB_ProviderItem> root = Item(u"T:\\root");
  ASSERT_TRUE(root);
  ASSERT_EQ(S_OK, second->OpenRoot(root.Get()));
  IUnknown* owner = m_helper->GetTreeviewOwner();
  ASSERT_EQ(static_cast<IUnknown*>(second.Get()), owner);
  // What the engine's observer does after a task: the painter library's export refreshes its owner.
  int before = m_model->Listings(u"T:\\root");
  EXPECT_EQ(S_OK, QX_TreeBrowser_OnNotify(owner));
  EXPECT_EQ(before + 1, m_model->Listings(u"T:\\root"));
  second->GetWindow(&window);
  DestroyWindow(window);
  EXPECT_EQ(nullptr, m_helper->GetTreeviewOwner());
}

}  // namespace
}  // namespace treetest
