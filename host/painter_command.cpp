// painter_command.cpp - `orvanta painter`: the library painter opened on a workspace, driven and printed.
#include "painter_command.h"

#include <automation.h>
#include <module_export.h>
#include <painter_exports.h>
#include <qxhost/host.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cstdio>
#include <functional>

#include "exit_codes.h"
#include "source_control_engine.h"
#include "tree_path.h"

namespace {


// The painter as the IDE's workspace view: one tree, rooted at the workspace.
constexpr LONG kWorkspaceView = 1025;
constexpr char16_t kTreeClass[] = u"QXTreeView32_100";
// A source-control task (a clone, a push) may take long; one that never ends must not hang the program.
constexpr DWORD kTaskWait = 600000;

std::u16string StoredLayout(IdeContext* context) {
  std::u16string stored(8192, u'\0');
  int length = SysReadSettingString(context, u"Layout\\Default", u"Library", u"", stored.data(), 8192);
  stored.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return stored;
}

// The tree learns whether a node has children when the IDE is idle, as a person's IDE would be.
void Expand(qxhost::IdeHost& host, HWND tree, HTREEITEM node) {
  host.RunIdle();
  automation::ExpandTreeItem(tree, node);
  host.RunIdle();
}

// Selects the node the parts name below the root (the first part may name the root itself); the part not
// found, or empty when every part was.
std::u16string SelectNode(qxhost::IdeHost& host, HWND tree, const std::vector<std::u16string>& parts,
                          HTREEITEM& selected) {
  HTREEITEM node = TreeView_GetRoot(tree);
  if (!node) return parts.empty() ? u"" : parts.front();
  size_t first = !parts.empty() && NamesNode(parts.front(), TreeNodeText(tree, node)) ? 1 : 0;
  for (size_t index = first; index < parts.size(); ++index) {
    Expand(host, tree, node);
    HTREEITEM found = nullptr;
    for (HTREEITEM child = TreeView_GetChild(tree, node); child && !found; child = TreeView_GetNextSibling(tree, child))
      if (NamesNode(parts[index], TreeNodeText(tree, child))) found = child;
    if (!found) return parts[index];
    node = found;
  }
  automation::SelectTreeItem(tree, node);
  host.RunIdle();
  selected = node;
  return {};
}

// The menu id of the entry that is the command or carries it as the engine's command; 0 when none is enabled.
UINT EntryFor(HMENU menu, unsigned command) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_DATA;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) continue;
    if (info.hSubMenu) {
      if (UINT inner = EntryFor(info.hSubMenu, command)) return inner;
      continue;
    }
    if ((info.wID == command || info.dwItemData == command) && !(info.fState & MFS_GRAYED)) return info.wID;
  }
  return 0;
}

// Chooses the command from the node's context menu; false when the menu does not offer it.
bool ChooseFromMenu(HWND tree, HTREEITEM node, unsigned command) {
  bool chosen = false;
  const int handler = automation::AddModalHandler([&](const automation::Modal& modal) {
    if (modal.kind != automation::ModalKind::PopupMenu) return false;
    const UINT entry = EntryFor(modal.menu, command);
    chosen = entry && automation::ChooseMenuItem(entry);
    if (!chosen) modal.cancel();
    return true;
  });
  automation::RightClickTreeItem(tree, node);
  automation::RemoveModalHandler(handler);
  return chosen;
}

void WaitForEngine(qxhost::IdeHost& host, const SourceControlEngine* engine) {
  const DWORD start = GetTickCount();
  do {
    automation::PumpMessages();
    host.RunIdle();
    if (!engine || !engine->Busy()) break;
    Sleep(20);
  } while (GetTickCount() - start < kTaskWait);
  if (engine && engine->Busy()) std::fputs("orvanta: the source-control engine is still at work; stopping\n", stderr);
}

}  // namespace

int RunPainterCommand(const PainterRun& run) {
  qxhost::HostOptions options;
  options.echoOutput = true;
  auto host = qxhost::IdeHost::Create(options);
  if (!host) {
    std::fputs("orvanta: the IDE host cannot be created\n", stderr);
    return 1;
  }
  std::u16string problem = host->OpenWorkspace(run.workspace);
  if (!problem.empty()) {
    std::fprintf(stderr, "orvanta: %s\n", text::ToUtf8(problem).c_str());
    return 1;
  }
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  auto create = QX_EXPORT(module, PL_Create);
  if (!create) {
    std::fputs("orvanta: the library painter module QXLIB190.so cannot be loaded\n", stderr);
    return 1;
  }
  std::unique_ptr<SourceControlEngine> engine = SourceControlEngine::Attach(host->Context(), problem);
  if (!engine) std::fprintf(stderr, "orvanta: %s; source control is not offered\n", text::ToUtf8(problem).c_str());
  ShowWindow(host->Frame(), SW_SHOW);
  HWND painter = create(0, run.select.empty() ? 0 : kWorkspaceView, 0, 0, host->Context());
  if (!painter) {
    std::fputs("orvanta: the library painter cannot be opened\n", stderr);
    return 1;
  }
  automation::PumpMessages();
  int result = 0;
  HWND tree = automation::FindControlByClass(painter, kTreeClass);
  // Each command finds its node again: a command's refresh may have rebuilt the tree.
  auto select = [&](HTREEITEM& selected) {
    if (run.select.empty()) return true;
    const std::u16string missing = tree ? SelectNode(*host, tree, SplitTreePath(run.select), selected) : run.select;
    if (missing.empty()) return true;
    std::fprintf(stderr, "orvanta: the tree has no node \"%s\" there\n", text::ToUtf8(missing).c_str());
    result = 1;
    return false;
  };
  HTREEITEM selected = nullptr;
  select(selected);
  for (unsigned command : run.commands) {
    if (result || (selected && !select(selected))) break;
    if (!selected || !ChooseFromMenu(tree, selected, command)) {
      if (selected) std::printf("The menu of the node offers no command %u; the painter runs it.\n", command);
      SendMessageW(painter, WM_COMMAND, command, 0);
    }
    WaitForEngine(*host, engine.get());
  }
  // Closing keeps the layout, as the IDE's close does; what is printed is what comes back next time.
  SendMessageW(painter, WM_CLOSE, 0, 0);
  std::printf("Layout: %s\n%s", text::ToUtf8(StoredLayout(host->Context())).c_str(),
              automation::RenderUtf8(painter).c_str());
  DestroyWindow(painter);
  automation::PumpMessages();
  if (result == 0 && engine && engine->Failed()) result = kExitWorkFailed;
  engine.reset();
  host.reset();
  // The modules stay loaded: what they registered lives as long as the process.
  return result;
}
