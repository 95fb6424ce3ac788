// drag_sources.cpp - the drag sources of the painter's views and the start of a drag.
#include "librarypainter/drag_sources.h"

#include <ide_property_set.h>
#include <ide_views.h>
#include <qxsys190.h>
#include <win/shell.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/list/list_events.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Carries tree items out of the view by drag and drop. A notification leads to OnBeginDrag and on
// to CPL_StartDragDrop, where the first item decides between an OLE drag and the painter's own
// drag. For OLE, one object serves as data object, drop source and enumerator of its single
// format, and DoDragDrop calls back into it until the drag ends. The derived sources differ in the
// format they offer and in how GetData fills the global block. The references taken for a drag are
// given back once it returns.
static_assert(sizeof(DROPFILES) == 20, "the file list's header");

constexpr DWORD kDragSourceEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// The paths of the items as the file list carries them; an item without a "URL" path gives none.
std::vector<std::u16string> DragSourcePaths(IEnumObjects* items) {
  std::vector<std::u16string> paths;
  if (!items) return paths;
  // GetData can be called more than once in a drag, so each pass over the items starts from the
  // beginning.
  items->Reset();
  for (;;) {
    IUnknown* next = nullptr;
    if (items->Next(1, &next, nullptr) != S_OK || !next) break;
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    std::u16string path;
    if (qxlib::ReadItemUrlPart(item.Get(), u"path", path)) paths.push_back(std::move(path));
  }
  return paths;
}

// A moveable zeroed block of that size as an HGLOBAL medium the receiver frees; null without memory.
BYTE* AllocateDragMedium(SIZE_T bytes, STGMEDIUM* medium) {
  // The block comes back locked: the caller writes through the pointer and must then call
  // GlobalUnlock on the medium's handle. On failure the medium is left untouched.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return nullptr;
  auto* data = static_cast<BYTE*>(GlobalLock(block));
  if (!data) {
    GlobalFree(block);
    return nullptr;
  }
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  // With no release object set, ReleaseStgMedium frees the block with GlobalFree, which makes the
  // receiver its owner.
  medium->pUnkForRelease = nullptr;
  return data;
}

// The item's named property as a string object, or null.
IStringObject* DragItemProperty(IUnknown* item, LPCWSTR name) {
  IQX_PropertySet* properties = nullptr;
  if (FAILED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(&properties))) || !properties)
    return nullptr;
  // The reference goes to the caller, who must release a result that is not null.
  IStringObject* value = nullptr;
  if (FAILED(properties->GetProperty(StringObjectPtr(name).Get(), &value))) value = nullptr;
  properties->Release();
  return value;
}

// An OLE drag of the source, which gives up its creation reference here.
HRESULT RunOleDrag(CPL_OleDropSource* source) {
  // Each successful query adds a reference to the creation reference, so a full run holds three
  // and gives back three. The early returns release just what is held up to that point. A drop
  // target that kept the data object can let it live on after this function.
  IDataObject* data = nullptr;
  HRESULT result = source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data));
  if (FAILED(result)) {
    source->Release();
    return result;
  }
  IDropSource* dropSource = nullptr;
  result = source->QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&dropSource));
  if (FAILED(result)) {
    data->Release();
    source->Release();
    return result;
  }
  DWORD effect = DROPEFFECT_NONE;
  // Blocks until the drop or the cancel, calling the source's methods meanwhile. The result tells
  // the two apart; the effect the target chose is not passed on.
  result = DoDragDrop(data, dropSource, kDragSourceEffects, &effect);
  dropSource->Release();
  data->Release();
  source->Release();
  return result;
}

}  // namespace

HRESULT CPL_OleDropSource::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // IUnknown goes through IDataObject each time, since COM compares objects by that pointer. The
  // casts matter, because each base has its own address within the object.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject))
    *out = static_cast<IDataObject*>(this);
  else if (IsEqualIID(riid, IID_IDropSource))
    *out = static_cast<IDropSource*>(this);
  else if (IsEqualIID(riid, IID_IEnumFORMATETC))
    *out = static_cast<IEnumFORMATETC*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CPL_OleDropSource::AddRef() { return static_cast<ULONG>(m_references.fetch_add(1) + 1); }

ULONG CPL_OleDropSource::Release() {
  // The count is kept in a local, as the members are gone after the delete. fetch_sub returns the
  // old value, hence the minus one.
  LONG left = m_references.fetch_sub(1) - 1;
  if (left == 0) {
    delete this;
    return 0;
  }
  return static_cast<ULONG>(left);
}

HRESULT CPL_OleDropSource::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

// Accepts one combination only: this source's format, as content, as a whole and in global memory.
// Both GetData methods use it as their gate.
HRESULT CPL_OleDropSource::QueryGetData(FORMATETC* format) {
  if (!format || format->cfFormat != static_cast<CLIPFORMAT>(m_format)) return DV_E_FORMATETC;
  if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (format->lindex != -1) return DV_E_LINDEX;
  // tymed is a set of flags, so a caller that accepts global memory among other media passes.
  if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
  return S_OK;
}

HRESULT CPL_OleDropSource::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }

HRESULT CPL_OleDropSource::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT CPL_OleDropSource::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (direction != DATADIR_GET) return E_NOTIMPL;
  // The object is its own enumerator and has a single position, so asking for the formats rewinds
  // it. Only the direction for reading data is offered.
  m_position = 0;
  return QueryInterface(IID_IEnumFORMATETC, reinterpret_cast<void**>(out));
}

HRESULT CPL_OleDropSource::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }

HRESULT CPL_OleDropSource::DUnadvise(DWORD) { return E_NOTIMPL; }

HRESULT CPL_OleDropSource::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

HRESULT CPL_OleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  // Escape is tested before the buttons, so it cancels even when the button has been let go at the
  // same moment.
  if (escapePressed) return DRAGDROP_S_CANCEL;
  const DWORD buttons = keyState & (MK_LBUTTON | MK_RBUTTON);
  // The other button pressed as well cancels; letting go of the one that drags drops.
  if (buttons == (MK_LBUTTON | MK_RBUTTON)) return DRAGDROP_S_CANCEL;
  if (buttons) return S_OK;
  return DRAGDROP_S_DROP;
}

HRESULT CPL_OleDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// There is one format to give. From the start, a count of 1 yields it with S_OK, and a count of 2
// yields the same one with S_FALSE; after that nothing is handed out until Reset.
HRESULT CPL_OleDropSource::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
  ULONG handed = 0;
  if (m_position == 0 && count >= 1 && formats) {
    formats[0] = {static_cast<CLIPFORMAT>(m_format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    handed = 1;
  }
  if (fetched) *fetched = handed;
  m_position += handed;
  return handed == count ? S_OK : S_FALSE;
}

HRESULT CPL_OleDropSource::Skip(ULONG count) {
  // At most one step is left. Skip(3) from the start moves by 1 and answers S_FALSE.
  const ULONG remaining = m_position < 1 ? 1 - m_position : 0;
  const ULONG skipped = count < remaining ? count : remaining;
  m_position += skipped;
  return skipped == count ? S_OK : S_FALSE;
}

HRESULT CPL_OleDropSource::Reset() {
  m_position = 0;
  return S_OK;
}

HRESULT CPL_OleDropSource::Clone(IEnumFORMATETC** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

CPL_OleFileDropSource::CPL_OleFileDropSource(IEnumObjects* items) {
  m_format = CF_HDROP;
  m_items.AssignRaw(items);
}

HRESULT CPL_OleFileDropSource::GetData(FORMATETC* format, STGMEDIUM* medium) {
  HRESULT result = QueryGetData(format);
  if (FAILED(result)) return result;
  if (!medium) return E_POINTER;
  // Two passes over the items as they are now: the size, then the names.
  const std::vector<std::u16string> paths = DragSourcePaths(m_items.Get());
  SIZE_T characters = 0;
  for (const auto& path : paths) characters += path.size() + 1;
  // Header, then each path with its terminator, then one more zero character that ends the list.
  // For "C:\a" and "C:\bc" that is 5 + 6 = 11 characters and 20 + 2 + 22 = 44 bytes: the paths
  // start at 20 and 30, the last zero at 42.
  BYTE* block = AllocateDragMedium(sizeof(DROPFILES) + 2 + 2 * characters, medium);
  if (!block) return E_OUTOFMEMORY;
  DROPFILES header = {};
  // The names start right behind the header, at offset 20. GetCursorPos gives screen coordinates,
  // which is what fNC set to TRUE says, and fWide marks the names as UTF-16.
  header.pFiles = sizeof(DROPFILES);
  GetCursorPos(&header.pt);
  header.fNC = TRUE;
  header.fWide = TRUE;
  std::memcpy(block, &header, sizeof header);
  BYTE* at = block + sizeof(DROPFILES);
  for (const auto& path : paths) {
    std::memcpy(at, path.c_str(), 2 * (path.size() + 1));
    at += 2 * (path.size() + 1);
  }
  // The final zero character is already there: the block comes zeroed.
  GlobalUnlock(medium->hGlobal);
  return S_OK;
}

CPL_OleGTObjectDropSource::CPL_OleGTObjectDropSource(IStringObject* url) : m_url(StringObjectPtr::Share(url)) {
  // Registering the same name again yields the same number, so a receiver that registers it
  // recognises the format.
  m_format = RegisterClipboardFormatW(kGridletObjectFormat);
}

HRESULT CPL_OleGTObjectDropSource::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!medium) return E_POINTER;
  if (!format) {
    // A caller in this process takes the holder itself.
    medium->tymed = TYMED_NULL;
    // This is the address of a member, not a memory handle. It is valid only while the source
    // lives, and TYMED_NULL keeps the receiver from freeing it.
    medium->hGlobal = reinterpret_cast<HGLOBAL>(&m_url);
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT result = QueryGetData(format);
  if (FAILED(result)) return result;
  LPCWSTR text = m_url ? m_url.GetText() : nullptr;
  if (!text) return E_FAIL;
  // Bytes with the terminator: three characters need 2 * (3 + 1) = 8.
  const SIZE_T bytes = 2 * (std::char_traits<char16_t>::length(text) + 1);
  BYTE* block = AllocateDragMedium(bytes, medium);
  if (!block) return E_OUTOFMEMORY;
  std::memcpy(block, text, bytes);
  GlobalUnlock(medium->hGlobal);
  return S_OK;
}

// Having nothing to drag is no error: null arguments and an empty list answer S_OK.
HRESULT CPL_StartDragDrop(IEnumObjects* items, CPL_View* view) {
  if (!items || !view) return S_OK;
  IUnknown* next = nullptr;
  // Next may report the end with S_FALSE, which FAILED does not catch, so the pointer is tested as
  // well.
  if (FAILED(items->Next(1, &next, nullptr)) || !next) return S_OK;
  InterfacePtr<IUnknown> first = InterfacePtr<IUnknown>::Adopt(next);
  // Looking at the first item moved the enumerator on; without the reset the drag would lose that
  // item.
  items->Reset();
  // The first item alone decides how the whole drag travels.
  if (view->IsFileItem(first.Get()) || view->IsFoldersItem(first.Get())) {
    first.Reset();
    auto* source = new (std::nothrow) CPL_OleFileDropSource(items);
    return source ? RunOleDrag(source) : E_OUTOFMEMORY;
  }
  DragItemBlock block = {nullptr, nullptr, items, view->Painter()};
  // The block holds one reference each on the list, the URL and the Paste text, all released at
  // the end. The two texts may be null when the item lacks the property. This part has no early
  // return, so the releases are always reached.
  items->AddRef();
  block.url = DragItemProperty(first.Get(), u"URL");
  block.paste = DragItemProperty(first.Get(), u"Paste");
  HRESULT result = S_OK;
  if (view->IsGridletItem(first.Get())) {
    first.Reset();
    auto* source = new (std::nothrow) CPL_OleGTObjectDropSource(block.url);
    result = source ? RunOleDrag(source) : E_OUTOFMEMORY;
  } else {
    first.Reset();
    DWORD effect = DROPEFFECT_NONE;
    result = block.painter ? block.painter->DoDragDrop(kDragKindIde, &block, 0, kDragSourceEffects, &effect) : E_FAIL;
  }
  if (block.url) block.url->Release();
  if (block.paste) block.paste->Release();
  block.items->Release();
  return result;
}

void CPL_View::OnBeginDrag(IEnumObjects* items) {
  // The flag covers exactly the time of the drag, because the call returns only when the drag is
  // over.
  m_dragging = 1;
  CPL_StartDragDrop(items, this);
  m_dragging = 0;
}

void CPL_View::BeginDragOfItem(LPARAM notification) {
  bool own = false;
  InterfacePtr<IUB_ProviderItem> item = InterfacePtr<IUB_ProviderItem>::Adopt(EventItem(notification, &own));
  if (!own || !item) return;
  InterfacePtr<ICollectionObject> collection;
  if (FAILED(ShrCollectionCreate(collection.Out())) || !collection) return;
  collection->Append(item.Get());
  InterfacePtr<IEnumObjects> items;
  // The enumerator is taken before the collection is emptied, and from there on the drag works
  // from the enumerator alone.
  HRESULT enumerated = collection->Enumerate(items.Out());
  collection->RemoveAll();
  if (SUCCEEDED(enumerated) && items) OnBeginDrag(items.Get());
}

void CPL_View::BeginDragOfSelection(LPARAM notification) {
  bool own = false;
  InterfacePtr<IUB_ProviderItem> item = InterfacePtr<IUB_ProviderItem>::Adopt(EventItem(notification, &own));
  InterfacePtr<IEnumObjects> selection;
  // The notification's item only decides whether a drag starts; what is dragged is the browser's
  // whole selection, unlike in BeginDragOfItem.
  if (!own || !m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return;
  OnBeginDrag(selection.Get());
  // The list passes selections on again once the drag is over.
  IdeContext* context = SysGetContext();
  // One of the bits in 0x31 is enough to go on; with none of them set the event is not published.
  if (!context || !(context->ContextFlags & 0x31)) return;
  // The view is cast to its subscriber base before it becomes an LPARAM, since the number carries
  // no type and the base may have another address than the view.
  if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
    events->Publish(nullptr, qxlib::kListEventEndOpenRequest,
                    reinterpret_cast<LPARAM>(static_cast<IQX_Subscriber*>(this)), nullptr);
}
