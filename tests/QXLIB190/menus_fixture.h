// menus_fixture.h - tree and list browsers with the engine stand-in loaded, items whose commands and
// children the test lists, and the context menu as it shows, read while it is open.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "fakeengine/fake_engine.h"

namespace menustest {

using fakeengine::Command;

// A plain command: enabled, no separator, with that command number as its "MenuCommandID".
inline Command Plain(const std::u16string& label, LONG id = 0) { return Command{id, label}; }

// An item whose label, type, URL, children and context-menu commands the test sets. Its commands are the
// engine stand-in's, so they post their number to the painter window when executed.
class MenuItem final : public CUB_ObjectItem {
 public:
  MenuItem(IQX_ServiceContainer* services, IStringObject* url, const fakeengine::FakeEngine* engine)
      : CUB_ObjectItem(services, url), m_engine(engine) {}

  void SetLabel(LPCWSTR text) { m_label.Assign(text); }
  void SetType(LPCWSTR text) { m_type.Assign(text); }
  void AddChild(IUB_ProviderItem* child) { m_children.emplace_back(child); }
  void SetCommands(std::vector<Command> commands) {
    m_commands = std::move(commands);
    m_hasCommands = true;
  }
  // GetCommands fails.
  void DropCommands() { m_hasCommands = false; }

  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;

 private:
  const fakeengine::FakeEngine* m_engine;
  std::vector<InterfacePtr<IUB_ProviderItem>> m_children;
  std::vector<Command> m_commands;
  bool m_hasCommands = false;
};

// The menu as it showed: one line per entry, "<id> <text>" with " [x]" when check-marked, " [grayed]",
// " #<item data>" when it has data and " >" for a submenu, whose entries follow indented by two blanks;
// "----" for a separator.
using MenuLines = std::vector<std::u16string>;
MenuLines RenderMenu(HMENU menu);

// Whether the IDE's script painter has a script open, as ScrIsScriptOpen answers in the tests.
void SetScriptOpen(bool open);

class MenusTest : public browsertest::BrowserTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  fakeengine::FakeEngine& Engine() { return *m_engine; }
  // An item of the test, with the holder's reference only.
  InterfacePtr<MenuItem> Item(const std::u16string& url, LPCWSTR label, LPCWSTR type,
                              std::vector<Command> commands = {});
  // A group child (its "IsDefaultParents" answers) with that label and type.
  InterfacePtr<IUB_ProviderItem> Group(LPCWSTR label, LPCWSTR type);

  // Shows the browser's context menu for the record (null: empty space), reads it while it is open, then
  // chooses the command (0: dismisses the menu).
  MenuLines ShowMenu(CUB_Browser* browser, CUB_BrowserItem* record, UINT choose = 0);
  // A tree with the item as root, and that root's record.
  CUB_BrowserItem* TreeRootedAt(IUB_ProviderItem* item, CUB_TreeBrowser** tree = nullptr);
  // A list listing the rows under one "Files" group of a listed item, each row selected when asked; the
  // records of the rows in order.
  std::vector<CUB_BrowserItem*> ListOf(const std::vector<InterfacePtr<MenuItem>>& rows,
                                      const std::vector<bool>& selected, CUB_ListBrowser** list = nullptr);
  // The WM_COMMAND ids waiting for the window, taken from its queue.
  std::vector<UINT> CommandsPostedTo(HWND window);

 private:
  std::unique_ptr<fakeengine::FakeEngine> m_engine;
  fakeengine::Script* m_script = nullptr;
};

}  // namespace menustest
