// menu_rules.cpp - which painter commands apply to the selection: the main menu's items grayed or enabled, the
// Back and Forward texts, the toolbar's buttons, and the source-control items with the provider's name in them.
#include "librarypainter/menu_rules.h"

#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <initializer_list>
#include <string>

#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_client.h"
#include "framework/utilities/source_control_properties.h"
#include "framework/utilities/path_policy.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

// Whether the provider offers advanced options for a command; weak, as the SCC client is.
extern "C" __attribute__((weak)) LONG SMS_HasAdvancedOptions(void* record, LONG command);

// Decides for the current selection which painter menu commands are enabled and what some of them
// say. UpdateMenu gathers facts about the selection, applies the general and toolbar rules from
// them, and then handles source control, where it returns as soon as a case is settled. Later
// rules deliberately overwrite earlier ones, so their order matters. The text helpers work by
// command id; reading the accelerator part of an item separately lets UpdateMenu replace a label
// and put the same shortcut text back behind it.
BOOL GetMenuItemText(HMENU menu, UINT id, StringObjectPtr& text) {
  if (!menu || GetMenuState(menu, id, MF_BYCOMMAND) == static_cast<UINT>(-1)) return 0;
  WCHAR buffer[122] = {};
  GetMenuStringW(menu, id, buffer, 121, MF_BYCOMMAND);
  text = StringObjectPtr(buffer);
  return 1;
}

BOOL GetMenuItemAccelerator(HMENU menu, UINT id, StringObjectPtr& suffix) {
  StringObjectPtr whole;
  if (!GetMenuItemText(menu, id, whole)) return 0;
  std::u16string_view text = text::View(whole.GetText());
  // The tab stays in the suffix so that it can be appended directly to a new label:
  // "Back\tAlt+Left" yields "\tAlt+Left".
  size_t tab = text.find(u'\t');
  if (tab == std::u16string_view::npos) return 0;
  suffix = StringObjectPtr(std::u16string(text.substr(tab)).c_str());
  return 1;
}

void ShrMenuSetItemText(HMENU menu, UINT id, const StringObjectPtr& text) {
  // dwTypeData takes a writable pointer, so the text is copied into a local string that lives
  // until the call has returned.
  std::u16string value(text::View(text.GetText()));
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  // The mask names the type and text but no state, so enabling or graying is left to SetMenuRule.
  info.fMask = MIIM_TYPE;
  info.fType = MFT_STRING;
  info.dwTypeData = value.data();
  info.cch = static_cast<UINT>(value.size());
  ShrMenuSetItemInfo(menu, id, FALSE, &info);
}

namespace {

// Source-control items.
enum : UINT {
  kSccGet = 20104,
  kSccCheckIn = 1622,
  kSccCheckOut = 1624,
  kSccUndo = 20023,
  kSccAdd = 20028,
  kSccRemove = 20030,
  kSccDiff = 1632,
  kSccHistory = 20036,
  kSccRefresh = 20058,
  kSccProperties = 20110,
  kSccAdvanced = 20037,
  kSccRun = 1634,
  kSccRegistered = 20089,
  kSccBackup = 20115,
};

// Option word of the workspace's source-control record.
constexpr DWORD kOptionHistory = 0x1;
constexpr DWORD kOptionDifferences = 0x200;
constexpr DWORD kOptionRunTool = 0x400;
constexpr DWORD kOptionAddRegistered = 0x800;
constexpr DWORD kOptionProperties = 0x1000;

// Status words of the client.
constexpr LONG kStatusControlled = 0x1;
constexpr LONG kStatusOutOther = 0x4;
constexpr LONG kStatusDeleted = 0x40;
constexpr LONG kStatusOutByUser = 0x1000;

// Tested in the painter's own context flags; when set, the client is not requested and the
// source-control items take the path without a connection.
constexpr DWORD kNoSourceControlFlag = 0x20;

void SetMenuRule(HMENU menu, UINT id, bool enabled) {
  // EnableMenuItem does nothing but return -1 for an id the menu lacks, so rules can be applied
  // without checking that each item exists.
  EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void SetMenuRules(HMENU menu, std::initializer_list<UINT> ids, bool enabled) {
  for (UINT id : ids) SetMenuRule(menu, id, enabled);
}

void SetMenuTextTo(HMENU menu, UINT id, const std::u16string& text) {
  ShrMenuSetItemText(menu, id, StringObjectPtr(text.c_str()));
}

// The string's "%s" filled with the name, the format read as the menu code reads it: at most 49 characters.
std::u16string FormatWithName(UINT format, const std::u16string& name) {
  std::u16string pattern = qxlib::LoadModuleText(format, 50);
  WCHAR buffer[1024] = {};
  // One "%s" in a 49-character format plus 900 characters of name makes at most 947, which fits
  // both the buffer and the 1024-character limit of wsprintfW.
  std::u16string cut = name.substr(0, 900);
  wsprintfW(buffer, pattern.c_str(), cut.c_str());
  return buffer;
}

// What the selection's walk finds.
struct MenuSelectionFacts {
  LONG count = 0;
  // Two or more gray the commands that work on a single library.
  LONG libraries = 0;
  // Filled in for a list browser; in any other it stays false.
  bool proxyOrRuntime = false;
};

}  // namespace

void CPL_View::UpdateMenu(HMENU menu) {
  if (!m_browser || !menu) return;

  // Back and Forward name the item the step leads to, keeping the item's accelerator text.
  auto historyItem = [&](UINT id, bool forward) {
    StringObjectPtr suffix;
    // The suffix must be read before the text is replaced, since the menu is the only place it is
    // kept.
    GetMenuItemAccelerator(menu, id, suffix);
    std::u16string tail(text::View(suffix.GetText()));
    LONG can = 0;
    InterfacePtr<IUB_ProviderItem> step;
    HRESULT result = forward ? m_browser->CanGoForward(&can, step.Out()) : m_browser->CanGoBack(&can, step.Out());
    // A step that is not possible also gets its plain text back, so the name of an earlier
    // destination does not linger on the grayed item.
    if (FAILED(result) || !can) {
      SetMenuRule(menu, id, false);
      SetMenuTextTo(menu, id, qxlib::PainterString(forward ? 30078 : 30077) + tail);
      return;
    }
    SetMenuRule(menu, id, true);
    std::u16string label;
    // A step without a readable label is still enabled, but the item keeps the text it had.
    if (step && qxlib::ReadItemText(step.Get(), u"Label", label))
      SetMenuTextTo(menu, id, qxlib::PainterString(forward ? 30075 : 30074) + label + tail);
  };
  historyItem(20077, false);
  historyItem(20079, true);
  LONG canUp = 0;
  SetMenuRule(menu, 20081, SUCCEEDED(m_browser->CanUpOneLevel(&canUp)) && canUp);

  // Facts of the selection; without one, the root stands for it, as a library only.
  // The selection is gathered once: its first item, then the walk below from there.
  InterfacePtr<IUB_ProviderItem> first, root;
  InterfacePtr<IEnumObjects> selection;
  if (SUCCEEDED(m_browser->GetSelection(selection.Out())) && selection) {
    IUnknown* head = nullptr;
    // Next hands over a reference, which Adopt takes without adding another. The enumerator now
    // stands at the second item, where the walk below continues.
    if (selection->Next(1, &head, nullptr) == S_OK && head)
      first = InterfacePtr<IUB_ProviderItem>::Adopt(static_cast<IUB_ProviderItem*>(head));
  }
  const bool selected = static_cast<bool>(first);
  const bool hasRoot = SUCCEEDED(m_browser->GetRootItem(root.Out())) && root;
  // A borrowed pointer: first and root keep the item alive to the end of the method. It is null
  // when there is neither a selection nor a root.
  IUnknown* s = selected ? first.Get() : root.Get();
  std::u16string browserType;
  qxlib::ReadItemText(m_browser.Get(), u"BrowserType", browserType);
  const bool list = browserType == u"List";
  // One pass over the selection, each item's type read once: a list of thousands of rows is walked on every
  // menu update.
  MenuSelectionFacts walk;
  if (selected) {
    const std::u16string libraryType = qxlib::PainterString(30431), proxyType = qxlib::PainterString(30455);
    std::u16string type;
    InterfacePtr<IUnknown> held;  // the items after the first, one at a time
    for (IUnknown* next = first.Get();;) {
      ++walk.count;
      type.clear();
      qxlib::ReadItemText(next, u"Type", type);
      if (type == libraryType) ++walk.libraries;
      // Only a list asks whether a proxy or a runtime entry is among the items.
      if (list && !walk.proxyOrRuntime && (type == proxyType || IsRuntimeLibraryEntry(next)))
        walk.proxyOrRuntime = true;
      next = nullptr;
      if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
      // Assigning held releases the previous item and keeps the new one alive for the next round,
      // so no more than one item after the first is held at a time.
      held = InterfacePtr<IUnknown>::Adopt(next);
    }
  }
  const bool multiLibrary = walk.libraries >= 2;
  const bool library = s && IsLibraryItem(s);
  const bool sourceLibrary = s && IsSourceLibraryItem(s);
  const bool runtime = selected && IsRuntimeLibraryEntry(s);
  const bool entry = selected && !library && qxlib::ItemUtilities::IsLibraryEntryType(s);
  const bool extendedTarget = selected && IsExtendedTargetItem(s);
  const bool ideTarget = selected && IsIdeTargetItem(s);
  bool targets = selected && IsTargetsItem(s);
  const bool targetFolder = selected && IsTargetFolderItem(s);
  bool workspaces = selected && IsWorkspacesItem(s);
  const bool file = selected && IsFileItem(s);
  const bool folders = selected && IsFoldersItem(s);

  bool noProxy = true;
  if (!list) {
    if (selected) SetMenuRule(menu, 1268, sourceLibrary);
  } else {
    // A proxy or runtime entry blocks editing for a multiple selection; a single item is judged by
    // its own tests in the Edit rule.
    if (walk.count > 1 && walk.proxyOrRuntime) noProxy = false;
    // In a list, this command depends on the library the list is rooted at, not on the selected
    // rows.
    SetMenuRule(menu, 1268, hasRoot && IsSourceLibraryItem(root.Get()));
  }

  // Edit; a file can be edited when the IDE can open it.
  SetMenuRule(menu, 1630, entry && !runtime && !IsProxyItem(s) && noProxy);
  IdeContext* painterIde = m_painter ? m_painter->Context() : nullptr;
  qxlib::ItemUtilities utilities(painterIde, m_host.Get());
  bool byPath = false, ofItem = false;
  if (file) {
    std::u16string path;
    qxlib::ReadItemUrlPart(s, u"path", path);
    InterfacePtr<IUnknown> found;
    byPath = utilities.FindItemByPath(s, found.Out());
    // The owning target is looked for only when the path search fails, so at most one of byPath
    // and ofItem is true.
    if (!byPath) ofItem = utilities.FindTargetOfItem(s, found.Out());
    if (byPath || ofItem) {
      InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
      InterfacePtr<IQX_Target> target = qxlib::AsSettingsTarget(found.Get());
      // The found object may be a target in either of two ways, so a direct interface query
      // follows when the first conversion yields nothing.
      if (!target && found)
        found->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()));
      if (workspace && target) workspace->PrepareTarget(target.Get());
    }
    // A path the buffer cannot hold whole is not offered for editing: a cut one names another file.
    WCHAR buffer[MAX_PATH] = {};
    // This replaces the Edit state set above, which was computed for library entries and is false
    // for a plain file.
    SetMenuRule(menu, 1630, qxlib::CopyWholePath(path, buffer, MAX_PATH) && SysOpenFile(buffer, 0) != 0);
  }

  const bool usableEntry = entry && !runtime;
  SetMenuRule(menu, 1620, usableEntry);
  // Without a selection the walk counts no libraries, so a root that is a library still enables
  // this item.
  SetMenuRule(menu, 20027, library && !multiLibrary);
  SetMenuRule(menu, 1616, sourceLibrary || extendedTarget || targetFolder);
  SetMenuRule(menu, 20112, extendedTarget || targetFolder);
  SetMenuRule(menu, 20123, extendedTarget);

  IdeContext* ide = SysGetContext();
  const DWORD flags = ide ? ide->ContextFlags : 0;
  // With none of the bits 0x02, 0x04 and 0x08 set, these commands need a matching target item;
  // with any of them set, they are enabled whatever is selected. A missing context counts as no
  // bits.
  if (!(flags & 0x06) && !(flags & 0x08)) {
    SetMenuRules(menu, {20057, 20056}, ideTarget || extendedTarget);
    SetMenuRule(menu, 20026, ideTarget);
  } else {
    SetMenuRules(menu, {20057, 20056, 20026}, true);
  }
  SetMenuRule(menu, 20090, ideTarget);
  SetMenuRules(menu, {20092, 20096, 20095}, ideTarget || extendedTarget);

  // Workspaces and Targets count only in a browser rooted at the workspace or its targets.
  std::u16string rootUrl, rootType;
  if (!hasRoot || !qxlib::ReadItemText(root.Get(), u"URL", rootUrl) ||
      !qxlib::ReadItemText(root.Get(), u"Type", rootType) ||
      !(text::EqualNoCase(rootType, qxlib::PainterString(30503)) ||
        text::EqualNoCase(rootType, qxlib::PainterString(30507)))) {
    workspaces = false;
    targets = false;
  }
  SetMenuRules(menu, {1612, 1262, 1618, 1614, 20016}, usableEntry);
  SetMenuRule(menu, 20025, usableEntry || targets || workspaces || sourceLibrary || file);

  InterfacePtr<IQX_Target> resolvedTarget;
  const bool resolvedPath = s && utilities.ResolveItemUrlPath(s, resolvedTarget.Out());
  // Takes back two items that may have been enabled above, because the selected item's URL does
  // not resolve to a path.
  if (!resolvedPath) SetMenuRules(menu, {1620, 20027}, false);

  SetMenuRules(menu, {20022, 20012}, sourceLibrary);
  SetMenuRules(menu, {20014, 20015}, sourceLibrary && !multiLibrary);
  SetMenuRule(menu, 1266, usableEntry || sourceLibrary || file || folders);
  SetMenuRule(menu, 1640, true);
  SetMenuRule(menu, 20101, folders || file);

  if (HWND toolbar = SysGetPainterToolbar(painterIde, m_painter ? m_painter->Window() : nullptr)) {
    // The toolbar takes 0 for an enabled button and 2 for a disabled one.
    auto button = [&](UINT id, bool enabled) { SysSetToolbarButtonState(painterIde, toolbar, id, enabled ? 0 : 2); };
    button(1438, entry || library);
    // The selection is tested again because sourceLibrary may describe the root standing in for
    // it.
    button(1456, selected && (entry || sourceLibrary));
    button(1268, list && (entry || sourceLibrary));
    button(1640, true);
  }

  // Source control: the workspace's client and its connection, unless the IDE switched it off.
  InterfacePtr<IQX_SourceControl> client;
  QX_SccConnection* connection = nullptr;
  // The checks run left to right: the flag first, then whether the function is there at all, then
  // the calls. Any failure after the client is obtained resets the connection to null.
  if (!(painterIde && (painterIde->ContextFlags & kNoSourceControlFlag)) && QX_GetSourceControl &&
      SUCCEEDED(QX_GetSourceControl(m_host.Get(), client.Out())) && client &&
      (FAILED(client->GetConnection(&connection)) || !connection))
    connection = nullptr;
  bool workspaceItem = false, targetItem = false;
  if (selected) {
    workspaceItem = utilities.FindWorkspaceItem(s);
    targetItem = utilities.FindTargetItem(s);
  }
  // One way of tying the item to a path, a target or the workspace is enough.
  const bool resolvable = resolvedPath || byPath || ofItem || targetItem || workspaceItem;
  const LONG state = connection ? connection->connected : 0;
  const bool commandsAllowed = state == 1 || state == 4;
  auto* record = connection ? static_cast<QX_SccProviderRecord*>(connection->provider) : nullptr;
  const DWORD options = record ? record->features : 0;

  // States 0, 2 and 3 are never among the allowed ones, so they always end here, as does a missing
  // connection. State 1 or 4 with an unresolvable item goes on to the next test instead.
  if (!connection || ((!commandsAllowed || !resolvable) && (state == 0 || state == 2 || state == 3))) {
    const std::u16string noTool = qxlib::PainterString(30546);
    SetMenuTextTo(menu, kSccRun, noTool);
    SetMenuTextTo(menu, kSccProperties, noTool);
    SetMenuRules(menu,
                 {kSccGet, kSccCheckOut, kSccCheckIn, kSccUndo, kSccAdd, kSccRemove, kSccDiff, kSccHistory,
                  kSccRefresh, kSccProperties, kSccAdvanced, kSccRun, kSccBackup},
                 false);
    return;
  }
  if (!commandsAllowed || !resolvable) {
    SetMenuRules(menu,
                 {kSccGet, kSccCheckIn, kSccCheckOut, kSccUndo, kSccAdd, kSccRemove, kSccDiff, kSccHistory,
                  kSccRefresh, kSccProperties, kSccRun},
                 false);
    // Here a connection exists but the selection gives it nothing to act on, so backup is the one
    // command left enabled.
    SetMenuRule(menu, kSccBackup, true);
    return;
  }

  if (options & (kOptionRunTool | kOptionProperties)) {
    InterfacePtr<IQX_SourceControlProperties> properties;
    StringObjectPtr name;
    // Both texts need the provider's name, so failing to get it grays both items even when the
    // options offer them.
    if (FAILED(client->QueryInterface(IID_IQX_SourceControlProperties, reinterpret_cast<void**>(properties.Out()))) ||
        !properties || FAILED(properties->GetProvider(name.Out())) || !name) {
      SetMenuRules(menu, {kSccRun, kSccProperties}, false);
    } else {
      std::u16string provider(text::View(name.GetText()));
      if (options & kOptionRunTool) {
        SetMenuTextTo(menu, kSccRun, FormatWithName(30541, provider));
        SetMenuRule(menu, kSccRun, true);
      }
      if (options & kOptionProperties) {
        SetMenuTextTo(menu, kSccProperties, FormatWithName(30610, provider));
        // Narrower than resolvable: a file known only through its owning target, or a workspace
        // item, does not enable properties.
        SetMenuRule(menu, kSccProperties, resolvedPath || byPath || targetItem);
      }
    }
  }
  // These two lines also cover the case where neither option is set and the block above was
  // skipped.
  if (!(options & kOptionRunTool)) SetMenuRule(menu, kSccRun, false);
  if (!(options & kOptionProperties)) SetMenuRule(menu, kSccProperties, false);
  // The function is a weak symbol, so its address is null when nothing defines it and must be
  // tested before the call.
  SetMenuRule(menu, kSccAdvanced, SMS_HasAdvancedOptions && SMS_HasAdvancedOptions(record, 10));
  SetMenuRule(menu, kSccRegistered, (options & kOptionAddRegistered) != 0);
  // Grayed by default from here on; the workspace case below is the one that enables it again.
  SetMenuRule(menu, kSccBackup, false);

  // These containers are settled without asking for a status.
  if (targets || sourceLibrary) {
    SetMenuRules(menu, {kSccGet, kSccCheckIn, kSccCheckOut, kSccUndo, kSccRemove, kSccAdd, kSccRefresh}, true);
    if (sourceLibrary) {
      SetMenuRules(menu, {kSccDiff, kSccProperties, kSccHistory}, false);
    } else {
      SetMenuRule(menu, kSccDiff, true);
      SetMenuRule(menu, kSccHistory, (options & kOptionHistory) != 0);
    }
    return;
  }
  if (workspaces) {
    SetMenuRules(menu, {kSccGet, kSccCheckOut, kSccUndo, kSccHistory, kSccDiff}, false);
    SetMenuRules(menu, {kSccCheckIn, kSccRemove, kSccAdd, kSccRefresh, kSccBackup}, true);
    return;
  }
  // A runtime entry's resolved path does not count here; without another match there is nothing to
  // query a status for.
  if ((!resolvedPath || runtime) && !byPath && !ofItem && !targetItem) {
    SetMenuRules(menu,
                 {kSccGet, kSccCheckIn, kSccCheckOut, kSccUndo, kSccRemove, kSccAdd, kSccHistory, kSccDiff,
                  kSccRefresh},
                 false);
    return;
  }
  // Starting at -1 makes a status that is never filled in fall into the uncontrolled case below.
  LONG status = -1;
  WCHAR statusText[qxlib::kEntryPartCapacity] = {};
  utilities.ResolveItemContext(client.Get(), s, &status, statusText, 0);
  bool known = true;
  // The tests run from strongest to weakest, and the first match wins. For example, 0x1005 has the
  // controlled, out-to-other and out-by-user bits and is treated as out by the user, while 0x41 is
  // treated as deleted.
  if (status == -1 || status == 0 || (status & kStatusDeleted)) {
    SetMenuRules(menu, {kSccGet, kSccCheckIn, kSccCheckOut, kSccUndo, kSccRemove, kSccHistory, kSccDiff}, false);
    SetMenuRules(menu, {kSccAdd, kSccRefresh}, true);
    // Keeps the common rules below from enabling history and differences again for an item that is
    // not under control.
    known = false;
  } else if (status & kStatusOutByUser) {
    SetMenuRules(menu, {kSccGet, kSccCheckIn, kSccUndo}, true);
    SetMenuRules(menu, {kSccCheckOut, kSccRemove, kSccAdd}, false);
  } else if (status & kStatusOutOther) {
    LONG multiple = 0;
    SetMenuRule(menu, kSccGet, true);
    // A file that is out to someone else can be checked out only if the client reports that
    // multiple checkouts are allowed; a failed call counts as no.
    SetMenuRule(menu, kSccCheckOut, SUCCEEDED(client->IsMultiCheckout(&multiple)) && multiple);
    SetMenuRules(menu, {kSccCheckIn, kSccUndo, kSccRemove, kSccAdd}, false);
  } else if (status & kStatusControlled) {
    SetMenuRules(menu, {kSccGet, kSccCheckOut, kSccRemove}, true);
    SetMenuRules(menu, {kSccCheckIn, kSccUndo, kSccAdd}, false);
  } else {
    known = false;
  }
  if (known) {
    SetMenuRule(menu, kSccHistory, (options & kOptionHistory) != 0);
    SetMenuRule(menu, kSccDiff, (options & kOptionDifferences) != 0);
    SetMenuRule(menu, kSccRefresh, true);
  }
  // Comes last on purpose: Add stays available for workspace and target items even where the
  // status rules have just grayed it.
  if (workspaceItem || targetItem) SetMenuRule(menu, kSccAdd, true);
}
