// target_resolution.cpp - the target of a browser item: whose context record a command works in, which
// target becomes the workspace's current one afterwards, and the view's caption.
#include <qxsys190.h>
#include <win/text.h>

#include "entrydialogs/messages/entry_messages.h"
#include "framework/browser/browser.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/library_list.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

constexpr DWORD kTargetAccess = 0x3F802;

// The parent of the item in the browser; empty at the top or when the browser does not hold it.
InterfacePtr<IUB_ProviderItem> ParentOf(IUB_Browser* browser, IUnknown* item) {
  InterfacePtr<IUB_ProviderItem> parent;
  // The item is cast, not queried, so callers must pass a pointer that really is the item's
  // IUB_ProviderItem interface.
  if (!browser || FAILED(browser->GetParentItem(static_cast<IUB_ProviderItem*>(item), parent.Out()))) return {};
  return parent;
}

InterfacePtr<IUB_ProviderItem> RootOf(IUB_Browser* browser) {
  InterfacePtr<IUB_ProviderItem> root;
  if (!browser || FAILED(browser->GetRootItem(root.Out()))) return {};
  return root;
}

// The library paths of a target's list: split at ";" when it holds one, else the whole text.
std::vector<std::u16string> LibrariesOf(IQX_Target* target) {
  InterfacePtr<IStringObject> list;
  // A failed call and a missing list both give an empty vector, so such a target matches no
  // library in the search below.
  if (FAILED(target->GetLibraryListText(list.Out())) || !list) return {};
  return qxlib::SplitLibraryList(text::View(StringObjectPtr::Share(list.Get()).GetText()));
}

// Whether the record is that of a target the workspace has now: a kept record outlives its workspace.
bool IsContextOfTarget(IQX_Workspace* workspace, IdeContext* record) {
  // The record is compared by address and not dereferenced here, so a pointer whose target is
  // already gone can be passed in.
  InterfacePtr<IEnumObjects> targets;
  if (!workspace || FAILED(workspace->EnumTargets(targets.Out())) || !targets) return false;
  for (;;) {
    IUnknown* next = nullptr;
    if (targets->Next(1, &next, nullptr) != S_OK || !next) return false;
    // The enumerator hands over a reference with each object; adopting it at once releases it on
    // every way out of the round.
    InterfacePtr<IUnknown> held = InterfacePtr<IUnknown>::Adopt(next);
    InterfacePtr<IQX_Target> target = qxlib::AsSettingsTarget(next);
    if (target && qxlib::ContextOfTarget(target.Get()) == record) return true;
  }
}

}  // namespace

// Finds the context record in three steps, each tried when the one before does not apply: the
// record a list browser keeps, the "Targets" item at or above the item in a workspace tree, and a
// search of the workspace's targets for one that lists the item's library. Null means that no
// target was settled on; *cancelled becomes 1 when several targets fitted and the chooser returned
// none, so a caller can tell that case from a plain miss.
IdeContext* CPL_View::CollectSelectedEntries(IUnknown* item, IQX_Workspace* workspace, LPCWSTR operation,
                                             LPCWSTR objectName, LONG* cancelled) {
  if (cancelled) *cancelled = 0;
  // A list keeps the target of the tree's selection; it is used while the workspace still has that target.
  std::u16string kind;
  LONG_PTR kept = 0;
  if (m_browser && qxlib::ReadItemText(m_browser.Get(), u"BrowserType", kind) && kind == u"List" &&
      SUCCEEDED(m_browser->GetUserData(&kept)) && kept) {
    // The browser's user data is a bare record pointer, so it is checked against the workspace's
    // present targets before it is returned. A stale one falls through to the steps below.
    auto* record = reinterpret_cast<IdeContext*>(kept);
    if (IsContextOfTarget(workspace, record)) return record;
  }
  InterfacePtr<IUB_ProviderItem> root = RootOf(m_browser.Get());
  if (root && IsWorkspacesItem(root.Get())) {
    InterfacePtr<IUnknown> at;
    at.AssignRaw(item);
    // The walk starts with the item itself, so a "Targets" item resolves to its own target.
    while (at) {
      if (IsTargetsItem(at.Get())) {
        std::u16string path;
        InterfacePtr<IQX_Target> target;
        if (workspace && qxlib::ReadItemUrlPart(at.Get(), u"path", path))
          workspace->FindTarget(path.c_str(), target.Out());
        InterfacePtr<IQX_Target> settings = qxlib::AsSettingsTarget(target.Get());
        // This leaves only the walk: when the workspace cannot supply the target, the library
        // search still gets its turn.
        if (!settings) break;  // the general search below
        workspace->PrepareTarget(settings.Get());
        return qxlib::ContextOfTarget(settings.Get());
      }
      InterfacePtr<IUB_ProviderItem> parent = ParentOf(m_browser.Get(), at.Get());
      // Reaching the top of a workspace tree without meeting a "Targets" item ends the whole
      // lookup; the library search is not tried.
      if (!parent) return nullptr;
      at.AssignRaw(parent.Get());
    }
  }
  if (!workspace) return nullptr;

  // Opening an application is stricter than other operations: listing the library is not enough,
  // the target's own application name must also equal objectName, ignoring case.
  const bool applicationCheck = IsApplicationItem(item) && operation &&
                                text::EqualNoCase(operation, qxlib::PainterString(qxlib::kPainterTextOpen));
  InterfacePtr<IUnknown> library;
  // An item that is not a library is taken to be an entry directly under one, so its parent
  // supplies the library path.
  if (IsLibraryItem(item))
    library.AssignRaw(item);
  else if (auto parent = ParentOf(m_browser.Get(), item))
    library.AssignRaw(parent.Get());
  std::u16string libraryPath;
  qxlib::ReadItemUrlPart(library.Get(), u"path", libraryPath);
  const bool project = IsTypeOf(item, qxlib::kPainterTextProject);
  std::u16string label;
  if (project) qxlib::ReadItemText(item, u"Label", label);

  std::vector<InterfacePtr<IQX_Target>> candidates;
  InterfacePtr<IEnumObjects> targets;
  if (SUCCEEDED(workspace->EnumTargets(targets.Out())) && targets) {
    for (;;) {
      IUnknown* next = nullptr;
      if (targets->Next(1, &next, nullptr) != S_OK || !next) break;
      InterfacePtr<IUnknown> held = InterfacePtr<IUnknown>::Adopt(next);
      InterfacePtr<IQX_Target> target = qxlib::AsSettingsTarget(next);
      if (!target) continue;
      for (const std::u16string& listed : LibrariesOf(target.Get())) {
        if (!text::EqualNoCase(listed, libraryPath)) continue;
        if (project) {
          LONG found = 0;
          // A target that does not include the project under this library is not dropped yet; the
          // loop goes on with the next library in its list.
          if (FAILED(target->IncludeProject(0, label.c_str(), libraryPath.c_str(), &found)) || !found) continue;
        }
        IdeContext* context = qxlib::ContextOfTarget(target.Get());
        if (applicationCheck) {
          if (context && context->targetRecord && objectName &&
              text::EqualNoCase(context->targetRecord->applicationName, objectName))
            candidates.push_back(target);
        } else if (!operation) {
          // Without an operation there is no question to ask, so the search stops here. The target
          // is not prepared on this path, unlike the single match further down.
          return context;  // the first match wins
        } else {
          candidates.push_back(target);
        }
        // One matching library settles the target, so a list that names the same library twice
        // cannot add the target twice.
        break;
      }
    }
  }

  if (candidates.empty()) {
    // Only the application check explains a miss to the user; for other operations the null result
    // is all the caller gets.
    if (applicationCheck) {
      IdeContext* ide = m_painter ? m_painter->Context() : SysGetContext();
      // Room for 80 characters and the terminator; a longer frame title is cut by GetWindowTextW.
      WCHAR caption[81] = {};
      if (ide && ide->frameWindow) GetWindowTextW(ide->frameWindow, caption, 81);
      SysMessageBoxRes(ide, nullptr, caption, MB_ICONINFORMATION | MB_TASKMODAL, m_instance,
                       qxlib::kPainterTextNotApplication, objectName ? objectName : u"");
    }
    return nullptr;
  }
  // A single candidate needs no question. It is prepared first and its context record then
  // returned.
  if (candidates.size() == 1) {
    workspace->PrepareTarget(candidates.front().Get());
    return PL_UtilGetInterface(candidates.front().Get());
  }
  // Several targets list the library, so the user picks one from a collection of them. A
  // collection that cannot be created returns null with *cancelled still 0.
  InterfacePtr<ICollectionObject> collection;
  if (FAILED(ShrCollectionCreate(collection.Out())) || !collection) return nullptr;
  for (auto& candidate : candidates) collection->Append(candidate.Get());
  std::u16string title = qxlib::PainterString(qxlib::kPainterTextSelectTarget);
  InterfacePtr<IUnknown> chosen;
  if (SysOpenTarget(m_host.Get(), operation, title.c_str(), collection.Get(), kTargetAccess, chosen.Out()) == 0 &&
      chosen)
    return PL_UtilGetInterface(chosen.Get());
  // Any result of the chooser other than 0 with an object counts as cancelled, a failure to open
  // it included.
  if (cancelled) *cancelled = 1;
  return nullptr;
}

// Works on the given item or, when that is null, on the first selected one. It ends quietly when
// there is no workspace, no selection or no target for the item.
void CPL_View::ActivateTargetOfItem(IUnknown* given) {
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (!workspace) return;
  InterfacePtr<IUnknown> item;
  if (given) {
    item.AssignRaw(given);
  } else {
    InterfacePtr<IUB_ProviderItem> first;
    if (FAILED(GetFirstSelectedItem(first.Out()))) return;
    item.AssignRaw(first.Get());
  }
  // The Workspaces item stands above the targets, so no single one could be made current for it.
  if (!item || IsWorkspacesItem(item.Get())) return;
  InterfacePtr<IUnknown> found = TargetHoldingItem(item.Get(), workspace.Get());
  if (InterfacePtr<IQX_Target> target = qxlib::AsSettingsTarget(found.Get())) workspace->ActivateTarget(target.Get());
}

InterfacePtr<IUnknown> CPL_View::TargetHoldingItem(IUnknown* item, IQX_Workspace* workspace) const {
  InterfacePtr<IUnknown> found;
  InterfacePtr<IUB_ProviderItem> root = RootOf(m_browser.Get());
  if (root && (IsWorkspacesItem(root.Get()) || IsTargetsItem(root.Get()))) {
    InterfacePtr<IUnknown> at;
    at.AssignRaw(item);
    while (at && !IsTargetsItem(at.Get())) {
      InterfacePtr<IUB_ProviderItem> parent = ParentOf(m_browser.Get(), at.Get());
      // Clearing the item first ends the loop at the top of the tree: without a parent it stays
      // empty, and the lookup below is skipped.
      at.Reset();
      if (parent) at.AssignRaw(parent.Get());
    }
    std::u16string label;
    InterfacePtr<IQX_Target> target;
    if (at && qxlib::ReadItemText(at.Get(), u"Label", label) &&
        SUCCEEDED(workspace->FindTarget(label.c_str(), target.Out())))
      found.AssignRaw(target.Get());
  } else if (IsFoldersItem(item) || IsFileItem(item)) {
    if (qxlib::QueryServiceAs<IPL_PainterService>(m_host.Get(), qxlib::kPainterService) && m_painter) {
      qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
      if (!utilities.FindItemByPath(item, found.Out())) {
        // Whatever the failed path search left behind is dropped before the pointer is used as an
        // output again.
        found.Reset();
        utilities.FindTargetOfItem(item, found.Out());
      }
    }
  }
  return found;
}

void CPL_View::UpdateCaption() {
  InterfacePtr<IUB_ProviderItem> root = RootOf(m_browser.Get());
  if (!root || !m_site) return;
  std::u16string label;
  qxlib::ReadItemText(root.Get(), u"Label", label);
  m_site->SetShortLabel(label.c_str());
  std::u16string path;
  // A root without a path in its URL, which has no folder to show, is titled by its label alone.
  if (!qxlib::ReadItemUrlPart(root.Get(), u"path", path)) {
    m_site->SetTitle(label.c_str());
    return;
  }
  std::u16string cut;
  if (IsWorkspacesItem(root.Get())) {
    // A workspace title is the path less its last five characters: 20 characters leave 15, and a
    // path of five or fewer leaves nothing.
    cut = path.size() > 5 ? path.substr(0, path.size() - 5) : std::u16string();
  } else {
    // The folder is what stands before the last backslash. "C:\libs\a.qxl" gives "C:\libs";
    // "C:\a.qxl" gives "C:", which the next step widens to "C:\".
    size_t slash = path.rfind(u'\\');
    cut = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
  }
  // A drive keeps its backslash.
  if (cut.size() == 2 && path.size() >= 3) cut = path.substr(0, 3);
  // With the label "a.qxl" and the folder "C:\libs" the title reads "a.qxl in C:\libs". Drives and
  // workspaces show the path part alone, and without a folder the title is empty.
  std::u16string caption = cut.empty() || IsDriveItem(root.Get()) || IsWorkspacesItem(root.Get())
                               ? cut
                               : label + u" in " + cut;
  m_site->SetTitle(caption.c_str());
}
