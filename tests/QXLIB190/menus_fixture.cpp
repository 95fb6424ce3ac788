// menus_fixture.cpp - items with commands, the menu read while it is open, and the script painter's flag.
#include "menus_fixture.h"

#include "framework/browser/painter_service.h"  // its weak declaration of ScrIsScriptOpen comes before the fake
#include "framework/menus/browser_menu.h"
#include "testkit/automation_guard.h"

namespace {

// Process-wide, so a value set in one test would reach the next; MenusTest clears it in both SetUp
// and TearDown.
bool g_scriptOpen = false;

// Copies the elements into a new collection and answers its enumerator. An empty vector still
// gives an enumerator, one with nothing in it; callers that want a failure for "none" must test
// for that first.
HRESULT EnumerateAll(const std::vector<InterfacePtr<IUnknown>>& elements, IEnumObjects** out) {
  InterfacePtr<ICollectionObject> list;
  if (FAILED(ShrCollectionCreate(list.Out()))) return E_FAIL;
  for (const auto& element : elements) list->Append(element.Get());
  return list->Enumerate(out);
}

// Appends to the one shared vector and recurses right after a submenu's own line, so its entries
// follow their parent, two blanks deeper: "5231 S&how >" and then "  5200 Folders [x]".
void RenderInto(HMENU menu, const std::u16string& indent, menustest::MenuLines& lines) {
  int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_DATA;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) {
      lines.push_back(indent + u"<unreadable>");
      continue;
    }
    // Tested before id and text are read, so a separator is always the bare "----" after its
    // indent.
    if (info.fType & MFT_SEPARATOR) {
      lines.push_back(indent + u"----");
      continue;
    }
    WCHAR text[260] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 260, MF_BYPOSITION);
    std::u16string line = indent + text::Format(u"%u ", info.wID) + text;
    // The order of these suffixes is part of what the tests compare: a disabled command with data
    // 1266 reads "5231 &Delete [grayed] #1266". Item data of 0 adds nothing.
    if (info.fState & MFS_CHECKED) line += u" [x]";
    if (info.fState & MFS_GRAYED) line += u" [grayed]";
    if (info.dwItemData) line += text::Format(u" #%u", static_cast<UINT>(info.dwItemData));
    if (info.hSubMenu) line += u" >";
    lines.push_back(line);
    if (info.hSubMenu) RenderInto(info.hSubMenu, indent + u"  ", lines);
  }
}

}  // namespace

// The test program stands in for the script library.
extern "C" LONG ScrIsScriptOpen() { return g_scriptOpen ? 1 : 0; }

namespace menustest {

void SetScriptOpen(bool open) { g_scriptOpen = open; }

MenuLines RenderMenu(HMENU menu) {
  MenuLines lines;
  RenderInto(menu, u"", lines);
  return lines;
}

HRESULT MenuItem::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An item without children fails here instead of answering an empty enumeration.
  if (m_children.empty()) return E_FAIL;
  std::vector<InterfacePtr<IUnknown>> children;
  for (const auto& child : m_children) children.emplace_back(child.Get());
  return EnumerateAll(children, out);
}

HRESULT MenuItem::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Only an item without a command list fails. One given an empty list succeeds with an empty
  // enumeration.
  if (!m_hasCommands) return E_FAIL;
  // The command objects are made anew on each call, so a menu opened after SetCommands gets the
  // new list.
  std::vector<InterfacePtr<IUnknown>> commands;
  for (const Command& command : m_commands)
    commands.push_back(InterfacePtr<IUnknown>::Adopt(m_engine->CreateCommand(command)));
  return EnumerateAll(commands, out);
}

void MenusTest::SetUp() {
  BrowserTest::SetUp();
  SetScriptOpen(false);
  m_engine = std::make_unique<fakeengine::FakeEngine>();
  ASSERT_TRUE(m_engine->Loaded()) << "qxtestengine.so must lie beside the test program";
  // Kept apart from m_engine because TearDown reads the script's counters after m_engine is reset.
  m_script = &**m_engine;
  // Tests that want the engine attach it.
  m_engine->Detach();
}

void MenusTest::TearDown() {
  SetScriptOpen(false);
  // The engine goes before the host's context does.
  m_engine.reset();
  // The browser holds on to the commands of its last menu, so the live count can be checked only
  // once the base class has torn down.
  BrowserTest::TearDown();
  // Null when SetUp stopped at its assertion on the engine.
  if (m_script) {
    EXPECT_EQ(0, m_script->liveCommands) << "a command outlived the browsers";
  }
}

InterfacePtr<MenuItem> MenusTest::Item(const std::u16string& url, LPCWSTR label, LPCWSTR type,
                                       std::vector<Command> commands) {
  StringObjectPtr text(url.c_str());
  auto item = InterfacePtr<MenuItem>::Adopt(new MenuItem(Services(), text.Get(), m_engine.get()));
  item->SetLabel(label);
  item->SetType(type);
  // Called even for an empty vector, so a test that wants GetCommands to fail must call
  // DropCommands afterwards.
  item->SetCommands(std::move(commands));
  return item;
}

InterfacePtr<IUB_ProviderItem> MenusTest::Group(LPCWSTR label, LPCWSTR type) {
  std::u16string url = std::u16string(u"file://T:\\?type=") + type;
  auto group = browsertest::MakeGroup(Services(), url.c_str(), type);
  group->SetLabel(label);
  return InterfacePtr<IUB_ProviderItem>(group.Get());
}

// ShowBrowserContextMenu returns only after the menu has closed, so the reading and choosing
// happen in a handler registered beforehand. A choice is left as a message for the browser window;
// tests deliver it with DispatchCommands.
MenuLines MenusTest::ShowMenu(CUB_Browser* browser, CUB_BrowserItem* record, UINT choose) {
  MenuLines lines;
  bool shown = false;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
    shown = true;
    lines = RenderMenu(menu.menu);
    if (choose == 0) {
      menu.cancel();
    } else if (!automation::ChooseMenuItem(choose)) {
      // The failure is recorded without leaving the handler, so that the menu is still cancelled
      // and the call below can return.
      ADD_FAILURE() << "the menu cannot choose " << choose;
      menu.cancel();
    }
  });
  EXPECT_EQ(1, qxlib::ShowBrowserContextMenu(browser, record));
  // Tells a menu without entries from no menu at all, as both leave the lines empty.
  EXPECT_TRUE(shown) << "no popup menu was shown";
  return lines;
}

CUB_BrowserItem* MenusTest::TreeRootedAt(IUB_ProviderItem* item, CUB_TreeBrowser** tree) {
  CUB_TreeBrowser* browser = NewTree();
  // On failure the caller's tree pointer stays as it was, and the null record is what tests assert
  // on.
  if (!browser || FAILED(browser->OpenRoot(item))) return nullptr;
  if (tree) *tree = browser;
  return browser->GetRootRecord();
}

std::vector<CUB_BrowserItem*> MenusTest::ListOf(const std::vector<InterfacePtr<MenuItem>>& rows,
                                                const std::vector<bool>& selected,
                                                CUB_ListBrowser** list) {
  CUB_ListBrowser* browser = NewList();
  if (list) *list = browser;
  InterfacePtr<MenuItem> listed = Item(u"file://T:\\listed?type=Folder", u"listed", u"Folder");
  auto group = browsertest::MakeGroup(Services(), u"file://T:\\listed?type=Files", u"Files");
  for (const auto& row : rows) group->AddChild(row.Get());
  listed->AddChild(group.Get());
  std::vector<CUB_BrowserItem*> records;
  if (!browser || FAILED(browser->OpenRoot(listed.Get()))) return records;
  // One record per row, in row order and null where the list has none, so indexes match the rows.
  // Rows beyond the end of the selected vector stay unselected.
  for (size_t index = 0; index < rows.size(); ++index) {
    CUB_BrowserItem* record = browser->RecordOf(rows[index].Get());
    records.push_back(record);
    if (record && index < selected.size() && selected[index]) record->Select(1);
  }
  return records;
}

// Removes the messages without dispatching them, so the window's procedure never sees them; other
// messages stay queued.
std::vector<UINT> MenusTest::CommandsPostedTo(HWND window) {
  std::vector<UINT> ids;
  MSG message = {};
  while (PeekMessageW(&message, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) ids.push_back(LOWORD(message.wParam));
  return ids;
}

}  // namespace menustest
