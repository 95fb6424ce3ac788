// item_commands.cpp - the command entries of an item's context menu: the command list of the item (or of the
// source-control engine, or shared by a list selection) and the entries made from it.
#include <string>
#include <vector>

#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"
#include "framework/browser/painter_service.h"
#include "framework/holders/list_object_ptr.h"
#include "framework/menus/browser_menu.h"
#include "framework/framework_texts.h"
#include "framework/menus/source_control_engine.h"
#include "framework/utilities/service_query.h"

namespace qxlib {
namespace {

InterfacePtr<IEnumObjects> CommandsOf(IUB_ProviderItem* item) {
  InterfacePtr<IEnumObjects> commands;
  if (!item || FAILED(item->GetCommands(commands.Out()))) commands.Reset();
  return commands;
}

InterfacePtr<IEnumObjects> Enumerate(ListObjectPtr& list) {
  InterfacePtr<IEnumObjects> items;
  if (FAILED(list.Op13(items.Out()))) items.Reset();
  return items;
}

// The item the tree hands to the engine: none in an ordinary painter or while a script is open.
IUB_ProviderItem* EngineMenuItem(CUB_BrowserItem* record) {
  if (auto painter = QueryServiceAs<IPL_PainterService>(record->Browser()->Services(), kPainterService))
    if (painter->GetMode() == kPainterOrdinary) return nullptr;
  if (ScrIsScriptOpen && ScrIsScriptOpen() == 1) return nullptr;
  return record->Item();
}

// The tree's command list: the engine's source-control menu for the item, else the item's own commands.
InterfacePtr<IEnumObjects> TreeCommands(CUB_BrowserItem* record) {
  if (SourceControlNS::IHelper* helper = EngineHelper()) {
    ListObjectPtr list;
    if (list && SUCCEEDED(helper->GetContextMenu(EngineMenuItem(record), list.Get()))) return Enumerate(list);
  }
  return CommandsOf(record->Item());
}

// One command of an item's list, by its label.
struct LabelledCommand {
  std::u16string label;
  InterfacePtr<IUnknown> command;
};

bool ReadLabel(IUnknown* command, std::u16string& label) {
  StringObjectPtr text;
  if (!CUB_BrowserItem::GetItemProperty(command, u"Label", text) || !text.GetText()) return false;
  label = text.GetText();
  return true;
}

// The labelled commands of an item in its order; false when the item gives no command list.
bool LabelledCommandsOf(IUB_ProviderItem* item, std::vector<LabelledCommand>& out) {
  InterfacePtr<IEnumObjects> commands = CommandsOf(item);
  if (!commands) return false;
  for (;;) {
    IUnknown* next = nullptr;
    if (commands->Next(1, &next, nullptr) != S_OK || !next) break;
    InterfacePtr<IUnknown> command = InterfacePtr<IUnknown>::Adopt(next);
    std::u16string label;
    if (ReadLabel(command.Get(), label)) out.push_back({label, command});
  }
  return true;
}

bool HasLabel(const std::vector<LabelledCommand>& commands, const std::u16string& label) {
  for (const LabelledCommand& command : commands)
    if (command.label == label) return true;
  return false;
}

// The commands of the clicked row that every selected row has too (by label), in the clicked row's order; a
// command that only some of the rows offer would act on rows that do not have it.
InterfacePtr<IEnumObjects> SharedCommands(IUB_ProviderItem* clicked,
                                          const std::vector<InterfacePtr<IUB_ProviderItem>>& selection) {
  std::vector<LabelledCommand> shared;
  if (!LabelledCommandsOf(clicked, shared)) return {};
  for (const InterfacePtr<IUB_ProviderItem>& item : selection) {
    if (item.Get() == clicked) continue;
    std::vector<LabelledCommand> others;
    if (!LabelledCommandsOf(item.Get(), others)) return {};
    std::erase_if(shared, [&](const LabelledCommand& command) { return !HasLabel(others, command.label); });
  }
  ListObjectPtr list;
  for (const LabelledCommand& command : shared) list.Append(command.command.Get());
  return Enumerate(list);
}

// The list's command list: the record's item's for a single selection, else the commands the rows share.
InterfacePtr<IEnumObjects> ListCommands(CUB_BrowserItem* record) {
  InterfacePtr<IEnumObjects> selected;
  if (FAILED(record->Browser()->GetSelection(selected.Out())) || !selected) return {};
  std::vector<InterfacePtr<IUB_ProviderItem>> selection;
  for (InterfacePtr<IUB_ProviderItem> item; NextItem(selected.Get(), item);) selection.push_back(item);
  if (selection.size() <= 1) return CommandsOf(record->Item());
  return SharedCommands(record->Item(), selection);
}

}  // namespace

HMENU BuildItemCommands(CUB_BrowserItem* record, CUB_ContextMenu& menu, int offset) {
  if (!record || !record->Browser()) return nullptr;
  CUB_Browser* browser = record->Browser();
  if (IsListBrowser(browser)) {
    InterfacePtr<IEnumObjects> commands = ListCommands(record);
    return commands ? AddCommandEntries(browser, menu, commands.Get(), offset) : nullptr;
  }
  InterfacePtr<IEnumObjects> commands = TreeCommands(record);
  if (!commands) return nullptr;
  if (ExtendItemContextMenu) {
    IEnumObjects* handed = commands.Get();
    ExtendItemContextMenu(record->Item(), &handed);
  }
  return AddCommandEntries(browser, menu, commands.Get(), offset);
}

HMENU AddCommandEntries(CUB_Browser* browser, CUB_ContextMenu& menu, IEnumObjects* commands, int offset) {
  browser->ClearCommandActions();
  if (!commands) return nullptr;
  HMENU submenu = nullptr;
  int count = 0;
  for (UINT id = kFirstItemCommand; id <= kLastItemCommand; ++id) {
    IUnknown* next = nullptr;
    if (commands->Next(1, &next, nullptr) != S_OK || !next) break;
    InterfacePtr<IUnknown> command = InterfacePtr<IUnknown>::Adopt(next);
    LONG menuCommandId = 0;
    if (!CUB_BrowserItem::GetItemLongProperty(command.Get(), u"MenuCommandID", &menuCommandId)) menuCommandId = 0;
    StringObjectPtr label;
    LONG enabled = 0;
    // A command that cannot say what it is ends the menu: what follows would be out of place.
    if (!CUB_BrowserItem::GetItemProperty(command.Get(), u"Label", label) ||
        !CUB_BrowserItem::GetItemLongProperty(command.Get(), u"IsEnabled", &enabled))
      break;

    UINT position = static_cast<UINT>(count);
    BOOL isSubmenu = FALSE;
    HMENU opens = nullptr;
    if (EqualsText(label, kTextProperties)) {
      // Properties stands apart from the commands before it.
      if (offset > 0) {
        menu.InsertSeparator(static_cast<UINT>(count + offset));
        ++count;
      } else if (count == 1) {
        menu.InsertSeparator(static_cast<UINT>(offset + 1));
        count = 2;
      }
      position = static_cast<UINT>(count + offset);
    } else if (EqualsText(label, kTextShow, kShowTextCapacity)) {
      opens = CreatePopupMenu();
      isSubmenu = opens != nullptr;
    }
    ULONG_PTR data = menuCommandId ? static_cast<ULONG_PTR>(menuCommandId) : 0;
    if (menu.InsertItem(position, id, label.Get(), FALSE, enabled != 0, isSubmenu, opens, data)) {
      if (opens) submenu = opens;
    } else if (opens) {
      DestroyMenu(opens);
    }
    InterfacePtr<IQX_Action> action;
    if (SUCCEEDED(command->QueryInterface(IID_IQX_Action, reinterpret_cast<void**>(action.Out()))) && action)
      browser->AddCommandAction(static_cast<WORD>(id), action.Get());
    ++count;

    // A command that does not answer gets no separator after it.
    LONG separatorAfter = 0;
    if (CUB_BrowserItem::GetItemLongProperty(command.Get(), u"InsertSeparatorAfter", &separatorAfter) &&
        separatorAfter) {
      menu.InsertSeparator(static_cast<UINT>(count));
      ++count;
    }
  }
  return submenu;
}

}  // namespace qxlib
