// view_selection.cpp - the view's selection, the entry-record chain of a selected item, and the IDE objects
// the view's commands reach through its host.
#include <ide_objects.h>
#include <ide_services.h>

#include "framework/browser/browser.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

// Reads the browser's selection, builds the entry records of a selected item, and finds the
// workspace, host object and target context behind the view. The selection methods ask the browser
// for an enumerator at each call, while CountEnumeratedItems works on its caller's and resets it
// before and after counting. Record building starts at an item and climbs through its parents,
// with one linked record per level; SccEntryOf then reads the name and library path from that
// chain.
LONG CountEnumeratedItems(IEnumObjects* enumerator) {
  if (!enumerator) return 0;
  enumerator->Reset();
  LONG count = 0;
  for (;;) {
    IUnknown* item = nullptr;
    if (enumerator->Next(1, &item, nullptr) != S_OK || !item) break;
    item->Release();
    ++count;
  }
  enumerator->Reset();
  return count;
}

HRESULT CPL_View::GetFirstSelectedItem(IUB_ProviderItem** item) const {
  if (!item) return E_POINTER;
  *item = nullptr;
  InterfacePtr<IEnumObjects> selection;
  if (!m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return E_FAIL;
  IUnknown* first = nullptr;
  // Next hands over a reference with the item. It is passed on to the caller, who must release it.
  if (selection->Next(1, &first, nullptr) != S_OK || !first) return E_FAIL;
  *item = static_cast<IUB_ProviderItem*>(first);
  return S_OK;
}

LONG CPL_View::CountSelectedItems() const {
  InterfacePtr<IEnumObjects> selection;
  if (!m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return 0;
  LONG count = 0;
  for (;;) {
    IUnknown* item = nullptr;
    if (selection->Next(1, &item, nullptr) != S_OK || !item) break;
    item->Release();
    ++count;
  }
  return count;
}

void CPL_View::UpdateEntryState(IUnknown* item, LibEntryRecord* record) {
  if (!item || !record || !m_painter) return;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  utilities.ItemToEntryRecord(item, record);
  InterfacePtr<IUB_ProviderItem> parent;
  if (m_browser &&
      SUCCEEDED(m_browser->GetParentItem(static_cast<IUB_ProviderItem*>(item), parent.Out())) && parent) {
    // A link already on the record is reused, and a new one is made only where there is none. For
    // an item with two ancestors the recursion fills record, record->link and record->link->link.
    if (!record->link) record->link = utilities.NewEntryRecord();
    if (record->link) UpdateEntryState(parent.Get(), record->link);
  }
  // After the parents, so a kind change here never reaches them.
  if (record->kindCode != 3 && record->kindCode != 5) return;
  // An expanded item takes the code one lower: 3 becomes 2 and 5 becomes 4. A collapsed item, or
  // one the browser cannot answer for, keeps its code.
  LONG expanded = 0;
  if (m_browser && SUCCEEDED(m_browser->IsExpanded(static_cast<IUB_ProviderItem*>(item), &expanded)) && expanded)
    record->kindCode -= 1;
}

SccViewItem CPL_View::SccItemKind(IUnknown* item) const {
  if (IsWorkspacesItem(item)) return SccViewItem::kWorkspaces;
  if (IsTargetsItem(item)) return SccViewItem::kTargets;
  if (IsLibraryItem(item)) return SccViewItem::kLibrary;
  return SccViewItem::kOther;
}

bool CPL_View::SccEntryOf(IUnknown* item, std::u16string& name, std::u16string& libraryPath) {
  if (!m_painter) return false;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  LibEntryRecord* record = utilities.NewEntryRecord();
  if (!record) return false;
  UpdateEntryState(item, record);
  name = text::View(record->name);
  // The parent's key is preferred as the library path. An item without a parent record, or whose
  // parent has no key, gives its own key instead.
  LPCWSTR library = record->link && record->link->key ? record->link->key : record->key;
  libraryPath = text::View(library);
  // Both texts are copied into the caller's strings by now, so the records can be freed.
  utilities.FreeEntryRecords(record);
  return true;
}

IdeContext* CPL_View::SccContext() const { return m_painter ? m_painter->Context() : nullptr; }

BOOL CPL_View::IsTargetFolderItem(IUnknown* item) const {
  if (!IsFoldersItem(item)) return 0;
  auto painter = qxlib::QueryServiceAs<IPL_PainterService>(m_host.Get(), qxlib::kPainterService);
  if (!painter || !m_painter) return 0;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  InterfacePtr<IUnknown> target;
  if (utilities.FindItemByPath(item, target.Out())) return 1;
  target.Reset();
  return utilities.FindTargetOfItem(item, target.Out());
}

HRESULT CPL_View::QueryHostObject(IUnknown** object) const {
  if (!object) return E_POINTER;
  *object = nullptr;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (!workspace) return E_FAIL;
  return workspace->GetHostObject(object);
}


IdeContext* CPL_View::QueryItemObject(IQX_Workspace* workspace) const {
  if (!workspace) return nullptr;
  InterfacePtr<IQX_Target> target;
  // GetCurrentTargetToo is asked only when the first call fails or gives nothing. If the current
  // target turns out to have no settings, the search goes straight to the workspace's list and
  // takes the first target that has them.
  if (FAILED(workspace->GetCurrentTarget(target.Out())) || !target) {
    target.Reset();
    workspace->GetCurrentTargetToo(target.Out());
  }
  target = qxlib::AsSettingsTarget(target.Get());
  if (!target) {
    InterfacePtr<IEnumObjects> targets;
    if (SUCCEEDED(workspace->EnumTargets(targets.Out())) && targets) {
      for (;;) {
        IUnknown* next = nullptr;
        if (targets->Next(1, &next, nullptr) != S_OK || !next) break;
        // Adopt takes over the reference from Next, so targets that do not qualify are released as
        // the loop goes on.
        InterfacePtr<IUnknown> held = InterfacePtr<IUnknown>::Adopt(next);
        if ((target = qxlib::AsSettingsTarget(next))) break;
      }
    }
  }
  return qxlib::ContextOfTarget(target.Get());
}
