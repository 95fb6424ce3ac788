// menus_source_control_test.cpp - the tree asks the source-control engine for an item's menu: the Git,
// Subversion or plain menu by the workspace's system, the item's own commands when the engine is missing or
// fails, and no item offered while a script is open. The list never asks the engine.
#include <functional>

#include "framework/browser/painter_service.h"
#include "framework/menus/browser_menu.h"
#include "menus_fixture.h"

namespace menustest {
namespace {

constexpr char16_t kWorkspaceUrl[] = u"file://T:\\demo.qxw?type=Workspaces";

// Each test roots a tree or list at one workspace item and compares the lines ShowMenu gives. The
// engine's commands are numbered 1640 to 1651 and the item's own 1201 and 1230, so the number on a
// line tells which of the two supplied the menu.
class SourceControlMenuTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    // The index is the value a test puts in Engine()->system: 0 for the plain menu, 1 for
    // Subversion, 2 for Git.
    Engine()->menus[0] = {Plain(u"Add to &Source Control", 1640)};
    Engine()->menus[1] = {Plain(u"SVN &Update", 1650), Plain(u"SVN &Commit...", 1651)};
    Engine()->menus[2] = {Plain(u"Git &Pull", 1643), Plain(u"Git &Commit...", 1646), Plain(u"Git P&ush", 1644)};
  }

  InterfacePtr<MenuItem> Workspace() {
    return Item(kWorkspaceUrl, u"demo", u"Workspaces", {Plain(u"&Open", 1201), Plain(u"P&roperties...", 1230)});
  }
};

// Menu identifiers count up from 5230 and the separator takes none, so Open is 5230 and Properties
// 5231. The item's command list holds no separator; it is added on the way to the shown menu.
const MenuLines kOwnCommands = {u"5230 &Open #1201", u"----", u"5231 P&roperties... #1230"};

TEST_F(SourceControlMenuTest, EngineMenuByTheWorkspacesSystem) {
  struct Case {
    LONG system;
    MenuLines expected;
  };
  const Case kCases[] = {
      {0, {u"5230 Add to &Source Control #1640"}},
      {1, {u"5230 SVN &Update #1650", u"5231 SVN &Commit... #1651"}},
      {2, {u"5230 Git &Pull #1643", u"5231 Git &Commit... #1646", u"5232 Git P&ush #1644"}},
  };
  Engine().Attach();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.system);
    // The fake keeps its calls from case to case; without this the second case would find two
    // GetContextMenu requests instead of one.
    Engine()->calls.clear();
    Engine()->system = c.system;
    InterfacePtr<MenuItem> workspace = Workspace();
    CUB_BrowserItem* record = TreeRootedAt(workspace.Get());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(c.expected, ShowMenu(record->Browser(), record));
    auto asked = Engine()->CallsOf("GetContextMenu");
    ASSERT_EQ(1u, asked.size());
    // The cast picks the IUnknown of the IUB_ProviderItem interface, because an object with
    // several COM interfaces can have several IUnknown addresses.
    EXPECT_EQ(static_cast<IUnknown*>(static_cast<IUB_ProviderItem*>(workspace.Get())), asked[0].subject);
    // The helper is the engine's single instance: it lives as long as the engine and is never given back.
    EXPECT_EQ(0, Engine()->CountOf("Helper.Release"));
  }
}

TEST_F(SourceControlMenuTest, ItemsOwnCommandsWhenTheEngineCannotHelp) {
  struct Case {
    const char* name;
    std::function<void(fakeengine::FakeEngine&)> arrange;
    // 0 where no helper is reached, 1 where the helper is asked but gives no menu. The menu shown
    // is the same in all cases, so this count is what tells them apart.
    int menuRequests;
  };
  // A library that loads but has no engine factory. It stays loaded until after the loop, since
  // one case stores its handle in the context.
  HMODULE notAnEngine = LoadLibraryW(u"qxshr190.dll");
  ASSERT_NE(nullptr, notAnEngine);
  const Case kCases[] = {
      {"no engine module", [](fakeengine::FakeEngine& engine) { engine.Detach(); }, 0},
      {"a module without the factory",
       [notAnEngine](fakeengine::FakeEngine&) { SysGetContext()->engineModule = notAnEngine; }, 0},
      {"an engine without a helper", [](fakeengine::FakeEngine& engine) { engine->handsOutHelper = false; }, 0},
      {"the engine fails", [](fakeengine::FakeEngine& engine) { engine->menuAnswer = E_FAIL; }, 1},
      {"no menu for the system", [](fakeengine::FakeEngine& engine) { engine->menus.clear(); }, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each round undoes what earlier cases changed, except for the emptied menus, so the case that
    // clears them has to stay last.
    Engine().Attach();
    Engine()->calls.clear();
    Engine()->handsOutHelper = true;
    Engine()->menuAnswer.reset();
    Engine()->system = 2;
    // Runs after the resets above, which would otherwise overwrite what the case arranges.
    c.arrange(Engine());
    InterfacePtr<MenuItem> workspace = Workspace();
    CUB_BrowserItem* record = TreeRootedAt(workspace.Get());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(kOwnCommands, ShowMenu(record->Browser(), record));
    EXPECT_EQ(c.menuRequests, Engine()->CountOf("GetContextMenu"));
  }
  Engine().Detach();
  FreeLibrary(notAnEngine);
}

TEST_F(SourceControlMenuTest, OpenScriptKeepsTheItemFromTheEngine) {
  Engine().Attach();
  Engine()->system = 2;
  SetScriptOpen(true);
  InterfacePtr<MenuItem> workspace = Workspace();
  CUB_BrowserItem* record = TreeRootedAt(workspace.Get());
  ASSERT_NE(nullptr, record);
  // The engine is asked with no item, refuses, and the item's own commands show.
  EXPECT_EQ(kOwnCommands, ShowMenu(record->Browser(), record));
  auto asked = Engine()->CallsOf("GetContextMenu");
  // The request is still made, and once; only the item is withheld from it.
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ(nullptr, asked[0].subject);
}

// The painter as the menus ask it: only its mode matters here.
class ModePainter final : public IPL_PainterService {
 public:
  explicit ModePainter(LONG mode) : m_mode(mode) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_references; }
  // Never deletes: the painter is a local variable of the test, so a service container may take
  // and drop references without freeing it.
  ULONG Release() override { return --m_references; }
  HWND GetPainterWindow() override { return nullptr; }
  LONG GetMode() override { return m_mode; }
  HFONT GetFont() override { return nullptr; }
  void* GetContext() override { return nullptr; }
  void ShowMostRecentInSingleViewMode() override {}

 private:
  LONG m_mode;
  ULONG m_references = 1;
};

TEST_F(SourceControlMenuTest, AnOrdinaryPainterOffersTheEngineNoItem) {
  struct Case {
    LONG mode;
    bool itemOffered;
  };
  for (const Case& c : {Case{qxlib::kPainterOrdinary, false}, Case{qxlib::kPainterSingleView, true}}) {
    SCOPED_TRACE(c.mode);
    Engine().Attach();
    Engine()->calls.clear();
    Engine()->system = 2;
    ModePainter painter(c.mode);
    InterfacePtr<MenuItem> workspace = Workspace();
    CUB_BrowserItem* record = TreeRootedAt(workspace.Get());
    ASSERT_NE(nullptr, record);
    IQX_ServiceContainer* services = record->Browser()->Services();
    ASSERT_EQ(S_OK, services->RegisterService(qxlib::kPainterService, &painter));
    ShowMenu(record->Browser(), record);
    auto asked = Engine()->CallsOf("GetContextMenu");
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(c.itemOffered ? static_cast<IUnknown*>(static_cast<IUB_ProviderItem*>(workspace.Get())) : nullptr,
              asked[0].subject);
    // The painter goes out of scope at the end of this round, so the container must give up its
    // pointer first.
    services->RevokeService(qxlib::kPainterService);
  }
}

TEST_F(SourceControlMenuTest, ChosenGitCommandReachesThePainter) {
  HWND painter = CreateWindowExW(0, u"Static", u"painter", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(nullptr, painter);
  Engine().Attach();
  Engine()->system = 2;
  Engine()->commandWindow = painter;
  InterfacePtr<MenuItem> workspace = Workspace();
  CUB_TreeBrowser* tree = nullptr;
  CUB_BrowserItem* record = TreeRootedAt(workspace.Get(), &tree);
  ASSERT_NE(nullptr, record);
  ShowMenu(tree, record, 5231);
  // 5231 is the second Git entry, Commit. Dispatching it in the tree's window ends with that
  // entry's own number, 1646, posted to the engine's command window.
  ASSERT_EQ(std::vector<UINT>{5231}, DispatchCommands(tree->Window()));
  EXPECT_EQ(std::vector<UINT>{1646}, CommandsPostedTo(painter));
  DestroyWindow(painter);
}

TEST_F(SourceControlMenuTest, ListNeverAsksTheEngine) {
  Engine().Attach();
  // With this setting a tree would show the Git menu, so seeing the item's own commands below
  // proves that the list goes another way.
  Engine()->system = 2;
  std::vector<InterfacePtr<MenuItem>> rows = {Workspace()};
  std::vector<CUB_BrowserItem*> records = ListOf(rows, {true});
  ASSERT_EQ(1u, records.size());
  ASSERT_NE(nullptr, records[0]);
  EXPECT_EQ(kOwnCommands, ShowMenu(records[0]->Browser(), records[0]));
  EXPECT_EQ(0, Engine()->CountOf("GetContextMenu"));
}

}  // namespace
}  // namespace menustest
