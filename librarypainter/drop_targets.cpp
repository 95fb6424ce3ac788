// drop_targets.cpp - the painter's views as drop targets: files and folders into a folder or a target's
// folder, library entries into a library, any other painter item selected (tree) or opened (list).
#include <ide_property_set.h>
#include <ide_views.h>
#include <win/shell.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "framework/browser/browser.h"
#include "framework/browser/painter_service.h"
#include "framework/url/item_url.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "entrydialogs/painter/painter_record.h"
#include "librarypainter/browser_views.h"
#include "librarypainter/drag_sources.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "providers/file_items.h"
#include "providers/library_item.h"
#include "providers/workspace_items.h"

namespace {

// Hit flags: on an item (icon, label or beside it), or on no item.
constexpr UINT kDropOnItem = 0xE;
// Only the list view tests this flag: a point on no item there can stand for the library shown as
// its root.
constexpr UINT kDropNowhere = 1;
// ShowDropMenu answers with one of these two command ids. Any other answer, 0 included, counts as
// no choice.
constexpr UINT kDropMenuMove = 20086;
constexpr UINT kDropMenuCopy = 20087;

// With both buttons down the drag counts as a left one, since the right-button test also requires
// the left button to be up. The two tests never hold together.
bool DropWithLeftButton(DWORD keyState) { return (keyState & kDragLeftButton) != 0; }
bool DropWithRightButton(DWORD keyState) { return !(keyState & kDragLeftButton) && (keyState & kDragRightButton); }

// Shift moves, otherwise a copy where copying is allowed.
DWORD DropEntryRule(DWORD keyState, DWORD allowed) {
  // Shift without permission to move falls through to copying: Shift with only DROPEFFECT_COPY
  // allowed gives a copy. Without Shift a drag that allows only moving gives none, so nothing is
  // moved unless it was asked for.
  if ((keyState & MK_SHIFT) && (allowed & DROPEFFECT_MOVE)) return DROPEFFECT_MOVE;
  return (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// The menu is worth showing only where there is a choice. A right-button drag that allows just one
// of the two effects goes through the ordinary key rules instead.
bool DropMenuApplies(DWORD keyState, DWORD allowed) {
  return DropWithRightButton(keyState) && (allowed & DROPEFFECT_COPY) && (allowed & DROPEFFECT_MOVE);
}

// Without a painter, or when the menu is left without a choice, the result is DROPEFFECT_NONE, and
// the callers then copy and move nothing.
DWORD DropMenuEffect(CPL_LibraryPainter* painter, DWORD keyState) {
  const UINT chosen = painter ? painter->ShowDropMenu(keyState) : 0;
  if (chosen == kDropMenuMove) return DROPEFFECT_MOVE;
  if (chosen == kDropMenuCopy) return DROPEFFECT_COPY;
  return DROPEFFECT_NONE;
}

// The first item of the drag's enumerator (referenced), the enumerator reset; null when there is none.
InterfacePtr<IUnknown> FirstDraggedItem(IEnumObjects* items) {
  // Only S_OK counts as an item, because an enumerator answers S_FALSE, also a success code, when
  // it has fewer items than asked for.
  IUnknown* first = nullptr;
  if (!items || items->Next(1, &first, nullptr) != S_OK || !first) first = nullptr;
  // The same enumerator is read again on the next DragOver and by the loop in Drop, so it must not
  // be left standing behind its first item.
  if (items) items->Reset();
  return InterfacePtr<IUnknown>::Adopt(first);
}

// Data is read as a DragItemBlock only when the kind says it is one. A block without an enumerator
// gives null too, so callers may use block->items without a test of their own.
const DragItemBlock* DraggedBlock(DWORD kind, void* data) {
  auto* block = static_cast<const DragItemBlock*>(data);
  return kind == kDragKindIde && block && block->items ? block : nullptr;
}

// Steps the enumerator forward and does not reset it, unlike FirstDraggedItem. Null marks the end
// and stops the loops in Drop; items itself must not be null.
InterfacePtr<IUnknown> NextDroppedItem(IEnumObjects* items) {
  IUnknown* next = nullptr;
  if (items->Next(1, &next, nullptr) != S_OK || !next) next = nullptr;
  return InterfacePtr<IUnknown>::Adopt(next);
}

// The first name of a file list medium; empty when there is none.
std::u16string FirstDroppedName(IDataObject* files) {
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (FAILED(files->GetData(&format, &medium))) return {};
  // Taken whole, however long.
  const auto drop = static_cast<HDROP>(medium.hGlobal);
  // With no buffer, DragQueryFileW returns the length without the closing zero, so the buffer gets
  // one place more: a name of 8 characters needs 9.
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::u16string name(length + 1, u'\0');
  // A name that is empty, or that comes back with another length than announced, is dropped
  // altogether. FileDropEffect then goes on as if the files came from elsewhere.
  if (length && DragQueryFileW(drop, 0, name.data(), length + 1) == length)
    name.resize(length);
  else
    name.clear();
  // The HDROP belongs to the medium, so this call frees it, and no DragQueryFileW may follow. The
  // name is already a copy of its own.
  ReleaseStgMedium(&medium);
  return name;
}

// A null item gives false, so a point on no item, or a view without a root, does not stop the drop
// on this account.
bool IsRuntimeOrNull(IUnknown* item) { return item && CPL_View::IsRuntimeLibraryEntry(item); }

// An entry dropped on the library that holds it would only be asked to replace itself.
bool IsEntryOfLibrary(IUnknown* entry, IUnknown* library) {
  // Both sides are compared by the "path" part of their URLs, ignoring case. If either path cannot
  // be read the answer is false, and the drop is not held back.
  std::u16string entryLibrary, path;
  return entry && library && qxlib::ReadItemUrlPart(entry, u"path", entryLibrary) &&
         qxlib::ReadItemUrlPart(library, u"path", path) && text::EqualNoCase(entryLibrary, path);
}

}  // namespace

// A failed hit test returns 0, which matches neither kDropOnItem nor kDropNowhere, so callers find
// no place to drop. The holder is emptied first, because the list view's Drop passes the same one
// for item after item.
UINT CPL_View::DropHitTest(LONG x, LONG y, InterfacePtr<IUB_ProviderItem>& item) const {
  item.Reset();
  UINT flags = 0;
  if (!m_browser || FAILED(m_browser->HitTest(x, y, &flags, item.Out()))) return 0;
  return flags;
}

// The highlight is made with the browser's own selection, so the item marked before is cleared
// first. A null item leaves the selection as it stands.
void CPL_View::ShowDropHighlight(IUB_ProviderItem* item) const {
  if (!m_browser || !item) return;
  m_browser->ClearSelection();
  m_browser->OpenItem(item);
}

BOOL CPL_View::IsFileDestination(IUnknown* item) const {
  return item && (IsExtendedTargetItem(item) || IsFoldersItem(item)) ? 1 : 0;
}

void CPL_View::BroadcastDropRefresh() const {
  IdeContext* context = qxlib::IdeContextOf(m_host.Get());
  // The context flags only decide which service id is asked; either answer is used as an
  // IQX_Publisher. Without a context the plain publisher is asked.
  const bool workspaceMode = context && (context->ContextFlags & 0x31);
  auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), workspaceMode ? IID_IQX_IdeEventSource
                                                                                 : IID_IQX_Publisher);
  if (events) events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
}

// The holder comes back empty unless the data object offers CF_HDROP as an HGLOBAL. QueryGetData
// only asks about the format, so the file names are not fetched here.
InterfacePtr<IDataObject> CPL_View::DroppedFileList(IUnknown* data) {
  InterfacePtr<IDataObject> files;
  if (!data || FAILED(data->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(files.Out()))) || !files)
    return {};
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  if (FAILED(files->QueryGetData(&format))) return {};
  return files;
}

// The tests run in order of weight: Shift, then Ctrl, then the place of the files, then copying.
// With both effects allowed, a file from the destination's own folder moves when no key is held,
// but Ctrl still makes it a copy.
DWORD CPL_View::FileDropEffect(IDataObject* files, IUnknown* destination, DWORD keyState, DWORD allowed) const {
  if ((keyState & MK_SHIFT) && (allowed & DROPEFFECT_MOVE)) return DROPEFFECT_MOVE;
  if ((keyState & MK_CONTROL) && (allowed & DROPEFFECT_COPY)) return DROPEFFECT_COPY;
  // Files that already lie in the destination's folder move within it.
  if (allowed & DROPEFFECT_MOVE) {
    // The first name answers for the whole list, since one drag has one effect. The list is
    // fetched only when neither key has settled the matter and moving is allowed.
    const std::u16string first = FirstDroppedName(files);
    if (!first.empty() && IsPathInItemFolder(destination, first.c_str())) return DROPEFFECT_MOVE;
  }
  return (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// HandleFileDrag has already set the effect to none, so each early return here refuses the drop.
void CPL_View::DragFilesOver(IUnknown* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) {
  InterfacePtr<IDataObject> files = DroppedFileList(data);
  if (!files) return;
  InterfacePtr<IUB_ProviderItem> item;
  const UINT flags = DropHitTest(x, y, item);
  if (!item || !IsFileDestination(item.Get())) return;
  ShowDropHighlight(item.Get());
  if (flags & kDropOnItem) *effect = FileDropEffect(files.Get(), item.Get(), keyState, allowed);
}

void CPL_View::DropFiles(IUnknown* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) {
  InterfacePtr<IDataObject> files = DroppedFileList(data);
  if (!files) return;
  InterfacePtr<IUB_ProviderItem> destination;
  const UINT flags = DropHitTest(x, y, destination);
  // The place is tested anew at the drop point with the same conditions as in DragFilesOver,
  // before the list is fetched, so a refused drop has no medium to release.
  if (!(flags & kDropOnItem) || !destination || !IsFileDestination(destination.Get())) return;
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (FAILED(files->GetData(&format, &medium))) return;
  auto drop = static_cast<HDROP>(medium.hGlobal);
  // The index 0xFFFFFFFF asks DragQueryFileW for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  DWORD chosen = DROPEFFECT_NONE;
  if (count >= 1) {
    if (DropMenuApplies(keyState, allowed))
      chosen = DropMenuEffect(m_painter, keyState);
    else if (DropWithLeftButton(keyState) || DropWithRightButton(keyState))
      chosen = FileDropEffect(files.Get(), destination.Get(), keyState, allowed);
  }
  // Gathers the URLs of the new files as items of the destination; the first one is selected at
  // the end. When chosen is none the loop below does not run, yet the medium is still released.
  std::vector<StringObjectPtr> made;
  for (UINT i = 0; i < count && (chosen == DROPEFFECT_MOVE || chosen == DROPEFFECT_COPY); ++i) {
    // Each name is taken whole, however long: a cut one would name another file.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (!length) continue;
    std::u16string name(length + 1, u'\0');
    if (DragQueryFileW(drop, i, name.data(), length + 1) != length) continue;
    name.resize(length);
    std::u16string newPath;
    // The last argument is 1 for a move and 0 for a copy. A file that cannot be transferred is
    // passed over and the rest of the list goes on.
    if (!CopyFileToItemFolder(destination.Get(), name.c_str(), newPath, chosen == DROPEFFECT_MOVE ? 1 : 0)) continue;
    StringObjectPtr url;
    if (SUCCEEDED(MakeDropTargetUrl(nullptr, newPath.c_str(), destination.Get(), url.Out())) && url)
      made.push_back(url);
  }
  // Released only after the loop, because drop points into this medium and each name is read from
  // it.
  ReleaseStgMedium(&medium);
  *effect = chosen;
  if (made.empty()) return;
  BroadcastDropRefresh();
  SetFocus();
  m_browser->ClearSelection();
  m_browser->SelectURL(made.front().Get(), 0);
}

// keyState and allowed are in-out, so that the menu is shown once for a drop of many entries.
// After Move they become left button with Shift and DROPEFFECT_MOVE: for the next entry
// DropMenuApplies is false and DropEntryRule gives a move. After Copy they give a copy in the same
// way. After a dismissed menu allowed is none, and the remaining entries get none too.
DWORD CPL_View::DropEntryInto(IUnknown* library, IUnknown* entry, DWORD* keyState, DWORD* allowed,
                              std::vector<StringObjectPtr>& made, bool* changed) {
  DWORD chosen = DROPEFFECT_NONE;
  if (DropMenuApplies(*keyState, *allowed)) {
    chosen = DropMenuEffect(m_painter, *keyState);
    // The rest of the drop follows the choice without asking again.
    *keyState = kDragLeftButton | (chosen == DROPEFFECT_MOVE ? MK_SHIFT : 0);
    *allowed = chosen;
  } else if (DropWithLeftButton(*keyState) || DropWithRightButton(*keyState)) {
    chosen = DropEntryRule(*keyState, *allowed);
  }
  LONG done = 0;
  if (chosen == DROPEFFECT_MOVE || chosen == DROPEFFECT_COPY) {
    // As the Copy and Move commands do: the entry is compiled in the session of the workspace's current
    // target, not in the IDE's own context, which has no target.
    PainterRecord* record = m_painter ? m_painter->Record() : nullptr;
    // Kept so that the record can be given back its own context after the copy or move.
    IdeContext* remembered = record ? record->context : nullptr;
    InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
    IdeContext* session = workspace ? QueryItemObject(workspace.Get()) : nullptr;
    // The session stands in only when both the record and a current target's session exist;
    // otherwise the entry is handled in the context already set.
    if (record && session) record->context = session;
    done = chosen == DROPEFFECT_MOVE ? MoveEntryTo(library, entry) : CopyEntryTo(library, entry);
    // Runs whether or not the transfer worked. A return added between the swap and this line would
    // leave the painter's record on the target's session.
    if (record) record->context = remembered;
  }
  if (done) {
    *changed = true;
    StringObjectPtr url;
    // The URL is the entry's place in the destination library. The change is noted even if no URL
    // can be made, so the views are refreshed though there is nothing to select.
    if (SUCCEEDED(MakeDropTargetUrl(entry, nullptr, library, url.Out())) && url) made.push_back(url);
  }
  return chosen;
}

bool CPL_View::SelectDroppedItem(IUnknown* item) {
  std::u16string url;
  if (!m_browser || !qxlib::ReadItemText(item, u"URL", url)) return false;
  // Notifications are off only around SelectURL and come back on whether it succeeds or fails, so
  // no return may be put between the two calls.
  SetBrowserLong(u"EnableNotifications", 0);
  const bool selected = SUCCEEDED(m_browser->SelectURL(StringObjectPtr(url.c_str()).Get(), 0));
  SetBrowserLong(u"EnableNotifications", 1);
  return selected;
}

// Takes care of OLE drags itself and returns null for them, after which the callers have nothing
// left to do. A block is returned only for an IDE drag with items, and it also tells the caller
// that effect and m_browser are not null. The effect starts as none, so callers set it only to
// accept.
const DragItemBlock* CPL_View::HandleFileDrag(bool drop, DWORD kind, void* data, DWORD keyState, LONG x, LONG y,
                                              DWORD allowed, DWORD* effect) {
  if (!effect) return nullptr;
  *effect = DROPEFFECT_NONE;
  if (!m_browser) return nullptr;
  if (kind == kDragKindOle) {
    if (drop)
      DropFiles(static_cast<IUnknown*>(data), keyState, x, y, allowed, effect);
    else
      DragFilesOver(static_cast<IUnknown*>(data), keyState, x, y, allowed, effect);
    return nullptr;
  }
  return DraggedBlock(kind, data);
}

HRESULT CPL_TreeBrowserView::DragOver(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed,
                                      DWORD* effect) {
  const DragItemBlock* block = HandleFileDrag(false, kind, data, keyState, x, y, allowed, effect);
  if (!block) return S_OK;
  InterfacePtr<IUnknown> first = FirstDraggedItem(block->items);
  // Judged by the first item alone: a drag led by a workspace, target or library item is refused
  // in the tree, even as a link.
  if (!first || IsWorkspacesItem(first.Get()) || IsTargetsItem(first.Get()) || IsLibraryItem(first.Get())) return S_OK;
  // The fallback for whatever cannot be copied or moved here. It is none while m_dragging is set,
  // or when the drag does not allow linking.
  const DWORD link = (allowed & DROPEFFECT_LINK) && !m_dragging ? DROPEFFECT_LINK : DROPEFFECT_NONE;
  if (!qxlib::ItemUtilities::IsLibraryEntryType(first.Get())) {
    *effect = link;
    return S_OK;
  }
  InterfacePtr<IUB_ProviderItem> item;
  const UINT flags = DropHitTest(x, y, item);
  // Runtime library entries are refused on either side, dragged or under the pointer. This comes
  // before the highlight, so a refused place is not marked.
  if (IsRuntimeOrNull(first.Get()) || IsRuntimeOrNull(item.Get())) return S_OK;
  const bool onLibrary = item && IsLibraryItem(item.Get());
  if (onLibrary) ShowDropHighlight(item.Get());
  if (!(flags & kDropOnItem) || !onLibrary) {
    *effect = link;
    return S_OK;
  }
  // The effect is still none here, so an entry held over its own library is refused outright and
  // does not fall back to a link.
  if (IsEntryOfLibrary(first.Get(), item.Get())) return S_OK;
  if (DropWithLeftButton(keyState)) {
    *effect = DropEntryRule(keyState, allowed);
    // Over a library with only DROPEFFECT_LINK allowed, the entry rule gives none and a left drag
    // still offers the link. A right drag has no such fallback.
    if (*effect == DROPEFFECT_NONE) *effect = link;
  } else if (DropWithRightButton(keyState)) {
    *effect = DropEntryRule(keyState, allowed);
  }
  return S_OK;
}

HRESULT CPL_TreeBrowserView::Drop(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed,
                                  DWORD* effect) {
  const DragItemBlock* block = HandleFileDrag(true, kind, data, keyState, x, y, allowed, effect);
  if (!block) return S_OK;
  // As with OLE, a drop lands only where the drag was accepted.
  DWORD accepted = DROPEFFECT_NONE;
  // Called once more with the same arguments to ask whether the drop is welcome. Its answer goes
  // to a local and serves as yes or no only; the real effect is set item by item below.
  DragOver(kind, data, keyState, x, y, allowed, &accepted);
  if (accepted == DROPEFFECT_NONE) return S_OK;
  block->items->Reset();
  // Working copies that DropEntryInto rewrites after the menu. The link test below still reads the
  // drag's original allowed effects.
  DWORD keys = keyState;
  DWORD allowedNow = allowed;
  bool linking = false;
  bool changed = false;
  std::vector<StringObjectPtr> made;
  for (InterfacePtr<IUnknown> item = NextDroppedItem(block->items); item; item = NextDroppedItem(block->items)) {
    if (qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) {
      InterfacePtr<IUB_ProviderItem> under;
      const UINT flags = DropHitTest(x, y, under);
      // Ends the loop, not the method: entries already copied or moved still get the refresh and
      // selection below.
      if (IsRuntimeOrNull(item.Get()) || IsRuntimeOrNull(under.Get())) break;
      if ((flags & kDropOnItem) && under && IsLibraryItem(under.Get()))
        *effect = DropEntryInto(under.Get(), item.Get(), &keys, &allowedNow, made, &changed);
      else
        linking = true;
    } else {
      linking = true;
    }
    if (!linking) continue;
    // The items are selected one after another, so the effect reported is that of the last one
    // tried.
    if ((allowed & DROPEFFECT_LINK) && !m_dragging)
      *effect = SelectDroppedItem(item.Get()) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
  }
  if (changed) {
    BroadcastDropRefresh();
    SetFocus();
    m_browser->ClearSelection();
    if (!made.empty()) m_browser->SelectURL(made.front().Get(), 0);
  }
  m_browser->SetOpenRequest(0);
  return S_OK;
}

HRESULT CPL_ListBrowserView::DragOver(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed,
                                      DWORD* effect) {
  const DragItemBlock* block = HandleFileDrag(false, kind, data, keyState, x, y, allowed, effect);
  // While m_dragging is set the list takes no IDE drag at all, whereas the tree only withholds the
  // link and still lets entries go to a library.
  if (!block || m_dragging) return S_OK;
  InterfacePtr<IUnknown> first = FirstDraggedItem(block->items);
  if (!first) return S_OK;
  if (!qxlib::ItemUtilities::IsLibraryEntryType(first.Get())) {
    if (allowed & DROPEFFECT_LINK) *effect = DROPEFFECT_LINK;
    return S_OK;
  }
  InterfacePtr<IUB_ProviderItem> item;
  const UINT flags = DropHitTest(x, y, item);
  InterfacePtr<IUB_ProviderItem> root;
  if (FAILED(m_browser->GetRootItem(root.Out()))) root.Reset();
  if (IsRuntimeOrNull(first.Get()) || IsRuntimeOrNull(item.Get()) || IsRuntimeOrNull(root.Get())) return S_OK;
  const bool onLibrary = item && IsLibraryItem(item.Get());
  if (onLibrary) ShowDropHighlight(item.Get());
  // An entry needs a library to go to: the library item under the pointer or, on empty space, the
  // library whose contents the list shows. A failed hit test has flags 0 and leaves this null, so
  // the effect stays none. Unlike the tree, the list offers no link for an entry.
  IUnknown* destination = nullptr;
  if ((flags & kDropOnItem) && onLibrary)
    destination = item.Get();
  else if ((flags & kDropNowhere) && !item && root && IsLibraryItem(root.Get()))
    destination = root.Get();
  if (destination && !IsEntryOfLibrary(first.Get(), destination) &&
      (DropWithLeftButton(keyState) || DropWithRightButton(keyState)))
    *effect = DropEntryRule(keyState, allowed);
  return S_OK;
}

HRESULT CPL_ListBrowserView::Drop(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed,
                                  DWORD* effect) {
  const DragItemBlock* block = HandleFileDrag(true, kind, data, keyState, x, y, allowed, effect);
  if (!block || m_dragging) return S_OK;
  DWORD accepted = DROPEFFECT_NONE;
  DragOver(kind, data, keyState, x, y, allowed, &accepted);
  if (accepted == DROPEFFECT_NONE) return S_OK;
  block->items->Reset();
  DWORD keys = keyState;
  DWORD allowedNow = allowed;
  bool changed = false;
  std::vector<StringObjectPtr> made;
  // Declared outside the loop because the library last hit is needed after it, when the view may
  // have to be opened on that library.
  InterfacePtr<IUB_ProviderItem> under;
  for (InterfacePtr<IUnknown> item = NextDroppedItem(block->items); item; item = NextDroppedItem(block->items)) {
    if (!qxlib::ItemUtilities::IsLibraryEntryType(item.Get())) {
      // A link in the list means opening the item as the view's root, so with several such items
      // each is opened in turn.
      if (allowed & DROPEFFECT_LINK) *effect = OpenDroppedItem(item.Get(), block->painter);
      continue;
    }
    const UINT flags = DropHitTest(x, y, under);
    InterfacePtr<IUB_ProviderItem> root;
    if (FAILED(m_browser->GetRootItem(root.Out()))) root.Reset();
    // As in the tree, this stops the loop but keeps the follow-up for entries already handled. The
    // root counts too, since it can be the destination.
    if (IsRuntimeOrNull(item.Get()) || IsRuntimeOrNull(under.Get()) || IsRuntimeOrNull(root.Get())) break;
    IUnknown* destination = nullptr;
    if ((flags & kDropOnItem) && under && IsLibraryItem(under.Get()))
      destination = under.Get();
    else if ((flags & kDropNowhere) && !under && root && IsLibraryItem(root.Get()))
      destination = root.Get();
    if (destination) *effect = DropEntryInto(destination, item.Get(), &keys, &allowedNow, made, &changed);
  }
  if (changed) {
    BroadcastDropRefresh();
    m_browser->ClearSelection();
    InterfacePtr<IUB_ProviderItem> root;
    // When the list shows a list or project item and the drop went onto a library in it, that
    // library is opened as the root, so that the view is on the new entries' library before their
    // URLs are selected.
    if (under && SUCCEEDED(m_browser->GetRootItem(root.Out())) && root && IsListOrProjectItem(root.Get()))
      m_browser->OpenRoot(under.Get());
    // The list goes through all the new entries, while the tree selects only the first.
    for (const StringObjectPtr& url : made) {
      m_browser->SelectURL(url.Get(), 0);
      SetFocus();
    }
  }
  m_browser->SetOpenRequest(0);
  return S_OK;
}

// Gives DROPEFFECT_LINK only when the view really shows the item, so a failure at any step is
// reported as no drop.
DWORD CPL_ListBrowserView::OpenDroppedItem(IUnknown* dragged, CPL_LibraryPainter* source) {
  InterfacePtr<IUB_ProviderItem> opened;
  // An item of another painter is made anew in this view's providers.
  std::u16string type, url;
  // For this view's own painter the test stops at the first comparison, and neither text is read.
  if (source != m_painter && qxlib::ReadItemText(dragged, u"Type", type) &&
      qxlib::ReadItemText(dragged, u"URL", url)) {
    StringObjectPtr link(url.c_str());
    void** out = reinterpret_cast<void**>(opened.Out());
    if (type == qxlib::PainterString(30503))
      FP_CreateWorkspaceItem(m_host.Get(), link.Get(), 0, IID_IUB_ProviderItem, out);
    else if (type == qxlib::PainterString(30507))
      FP_CreateTargetItem(m_host.Get(), link.Get(), -1, 0, IID_IUB_ProviderItem, out);
    else if (type == qxlib::PainterString(30425))
      PL_CreateComputerItem(m_host.Get(), StringObjectPtr(u"file://").Get(), IID_IUB_ProviderItem, out);
    else if (type == qxlib::PainterString(30431))
      UB_CreateLibraryItem(m_host.Get(), link.Get(), 0, IID_IUB_ProviderItem, out);
  }
  // Reached with nothing opened when the item comes from this painter, is of none of the four
  // types above, or could not be made anew. The dragged object itself is then used if it is a
  // provider item.
  if (!opened && FAILED(dragged->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(opened.Out()))))
    opened.Reset();
  if (!opened) return DROPEFFECT_NONE;
  SetBrowserLong(u"EnableNotifications", 0);
  const bool shown = SUCCEEDED(m_browser->OpenRoot(opened.Get()));
  // The caption is renewed only after a successful change of root, so a failed one leaves it as it
  // was.
  if (shown) UpdateCaption();
  SetBrowserLong(u"EnableNotifications", 1);
  return shown ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

// The painter adds nothing to an item's context menu.
extern "C" BOOL ExtendItemContextMenu(IUB_ProviderItem*, IEnumObjects**) { return TRUE; }
