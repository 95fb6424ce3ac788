// system_tree.cpp - the IDE's system tree pane and the script window's drop target for dragged texts.
#include "system_tree.h"

#include <module_export.h>
#include <painter_exports.h>
#include <win/text.h>

#include <new>
#include <utility>

#include "com_object.h"

namespace qxhost {
namespace {

// Builds a pane window with a tree in it, adds a few fixed items, then lets a branch builder add
// more to the same tree. The tree's notifications reach PaneProcedure, which finds its SystemTree
// through the window's user data and has Record turn them into lines that TakeNotices hands out.
// Close takes everything down in the reverse order of dependence: windows, images, then the
// builder's module. Apart from the tree, a drop target is registered for a script window through
// the drag service and inserts dropped text there.
constexpr char16_t kPaneClass[] = u"OrvantaSystemTree";
constexpr int kTreeId = 100;

// The IDE's own items: a folder with two entries, and one more entry beside it.
struct IdeItem {
  const char16_t* text;
  // An index into the parents array of Open, which has two slots: 0 for the root, 1 for the latest
  // item of depth 0.
  int depth;
};
// The order matters: an entry of depth 1 goes under the nearest entry of depth 0 before it.
constexpr IdeItem kIdeItems[] = {{u"Objects", 0}, {u"cb_ok", 1}, {u"dw_list", 1}, {u"Variables", 0}};

std::u16string NoticeName(UINT code) {
  switch (code) {
    case NM_CLICK: return u"click";
    case NM_DBLCLK: return u"double click";
    case NM_RCLICK: return u"right click";
    case TVN_SELCHANGINGW: return u"selection changing";
    case TVN_SELCHANGEDW: return u"selection changed";
    case TVN_ITEMEXPANDINGW: return u"expanding";
    case TVN_ITEMEXPANDEDW: return u"expanded";
    case TVN_BEGINDRAGW: return u"drag";
    case TVN_DELETEITEMW: return u"delete";
    // Notification codes are negative numbers held in a UINT; the cast brings the sign back, so
    // NM_CUSTOMDRAW reads "notice -12" and not 4294967284.
    default: return text::Format(u"notice %d", static_cast<int>(code));
  }
}

// Entering, moving and dropping all decide through the static Answer, so the effect shown during
// the drag is the one the drop acts on. The one-argument Answer is the unrelated interface lookup.
class ScriptDropTarget final : public ComObject<IQX_DropTarget> {
 public:
  explicit ScriptDropTarget(HWND window) : m_window(window) {}
  HRESULT DragEnter(DWORD kind, void* data, DWORD, LONG, LONG, DWORD allowed, DWORD* effect) override {
    return Answer(kind, data, allowed, effect);
  }
  HRESULT DragOver(DWORD kind, void* data, DWORD, LONG, LONG, DWORD allowed, DWORD* effect) override {
    return Answer(kind, data, allowed, effect);
  }
  HRESULT DragLeave(DWORD, void*, DWORD, LONG, LONG, DWORD, DWORD* effect) override {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT Drop(DWORD kind, void* data, DWORD, LONG, LONG, DWORD allowed, DWORD* effect) override {
    HRESULT result = Answer(kind, data, allowed, effect);
    // The data is read as a text record only after Answer has accepted it. The window may have
    // been destroyed since registration, hence IsWindow; EM_REPLACESEL with TRUE replaces the
    // selection, or inserts at the caret, and can be undone.
    LPCWSTR dropped = nullptr;
    if (*effect != DROPEFFECT_NONE && SUCCEEDED(static_cast<IQX_DragTextRecord*>(data)->text->GetBuffer(&dropped)) &&
        dropped && IsWindow(m_window))
      SendMessageW(m_window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(dropped));
    return result;
  }

 protected:
  void* Answer(REFIID) override { return nullptr; }

 private:
  // Only the IDE's own drags carry a text record; OLE drags and empty ones are refused.
  static HRESULT Answer(DWORD kind, void* data, DWORD allowed, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    // The cast alone reads nothing; the kind is tested before the record's fields are touched. The
    // mask keeps the copy bit alone: allowed copy and move (3) gives copy (1), while move alone
    // (2) gives 0, which is DROPEFFECT_NONE.
    auto* record = static_cast<IQX_DragTextRecord*>(data);
    *effect = kind == kDragKindIde && record && record->text ? (allowed & DROPEFFECT_COPY) : DROPEFFECT_NONE;
    return S_OK;
  }

  HWND m_window;
};

// The query's result is not passed on: an empty Ref tells the callers that there is no container
// or no service.
Ref<IQX_DragDropService> DragService(IQX_ServiceContainer* services) {
  Ref<IQX_DragDropService> service;
  if (services) services->QueryService(IID_IQX_DragDropService, reinterpret_cast<void**>(service.Out()));
  return service;
}

}  // namespace

HWND SystemTree::Open(HWND frame, IQX_ServiceContainer* services, Branch branch) {
  // A second call while the tree lives returns it unchanged and ignores the arguments, so the
  // items and the branch are not added twice.
  if (m_tree && IsWindow(m_tree)) return m_tree;
  HINSTANCE instance = platform::ModuleOf(reinterpret_cast<const void*>(&SystemTree::PaneProcedure));
  // A window class can be registered once per module, so the outcome is kept in a static that all
  // SystemTree objects share; a failure is kept too.
  static const bool registered = [instance] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &SystemTree::PaneProcedure;
    windowClass.lpszClassName = kPaneClass;
    windowClass.hInstance = instance;
    return RegisterClassW(&windowClass) != 0;
  }();
  if (!registered) return nullptr;
  m_pane = CreateWindowExW(0, kPaneClass, u"System Tree", WS_CHILD | WS_VISIBLE, 0, 0, 320, 20000, frame, nullptr,
                           instance, nullptr);
  if (!m_pane) return nullptr;
  // Messages sent while the pane is being created find no object here and get default handling.
  SetWindowLongPtrW(m_pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // This class must already be registered, or creation fails and Close removes the pane again.
  m_tree = CreateWindowExW(0, u"QXTreeView32_100", u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES |
                                                            TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                           0, 0, 320, 20000, m_pane, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeId)), nullptr,
                           nullptr);
  if (!m_tree) {
    Close();
    return nullptr;
  }
  // The tree uses the image list but does not own it, so Close destroys it.
  m_images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
  TreeView_SetImageList(m_tree, m_images, TVSIL_NORMAL);
  // For the fixed items, "Objects" goes to the root and becomes parents[1], "cb_ok" and "dw_list"
  // go under it, then "Variables" goes to the root and takes over the slot.
  HTREEITEM parents[2] = {TVI_ROOT, nullptr};
  for (const IdeItem& item : kIdeItems) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parents[item.depth];
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(item.text);
    HTREEITEM added = TreeView_InsertItem(m_tree, &insert);
    if (item.depth == 0) parents[1] = added;
  }
  // Without the module or its export the tree is still returned, with the IDE's items alone. The
  // module stays loaded until Close, because the branch's code may be called as long as the tree
  // exists.
  if (!branch) {
    m_painterModule = LoadLibraryW(u"QXLIB190.dll");
    if (m_painterModule)
      branch = QX_EXPORT(m_painterModule, PL_OrvalangBrowser);
  }
  if (branch) branch(services, m_tree);
  return m_tree;
}

void SystemTree::Close() {
  // The pane may already be gone with its frame, hence the check. The handles are cleared after
  // the destruction, so the tree's delete notices are still recorded and can be taken after Close.
  // Calling Close again does nothing, which the destructor relies on.
  if (m_pane && IsWindow(m_pane)) DestroyWindow(m_pane);
  m_pane = m_tree = nullptr;
  if (m_images) ImageList_Destroy(m_images);
  m_images = nullptr;
  // The branch's code ran in the pane's procedures, which are gone with it.
  if (m_painterModule) FreeLibrary(m_painterModule);
  m_painterModule = nullptr;
}

std::vector<std::u16string> SystemTree::TakeNotices() { return std::exchange(m_notices, {}); }

std::u16string SystemTree::ItemText(HTREEITEM item) const {
  if (!item) return u"(none)";
  WCHAR buffer[260] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  // One less than the buffer, whose last zero stays as the terminator; longer texts are cut.
  tv.cchTextMax = 259;
  return TreeView_GetItem(m_tree, &tv) ? std::u16string(buffer) : u"(unknown)";
}

void SystemTree::Record(const NMHDR& notice) {
  HTREEITEM item = nullptr;
  switch (notice.code) {
    // Mouse notices carry no item, so it is looked up under the cursor's position at this moment.
    // A click beside the items yields "click (none)".
    case NM_CLICK: case NM_DBLCLK: case NM_RCLICK: {
      TVHITTESTINFO hit{};
      GetCursorPos(&hit.pt);
      ScreenToClient(m_tree, &hit.pt);
      item = TreeView_HitTest(m_tree, &hit);
      break;
    }
    case TVN_SELCHANGINGW: case TVN_SELCHANGEDW: case TVN_ITEMEXPANDINGW: case TVN_ITEMEXPANDEDW:
    case TVN_BEGINDRAGW:
      item = reinterpret_cast<const NMTREEVIEWW&>(notice).itemNew.hItem;
      break;
    // A delete notice names its item in itemOld; itemNew is not filled for it.
    case TVN_DELETEITEMW:
      item = reinterpret_cast<const NMTREEVIEWW&>(notice).itemOld.hItem;
      break;
    default: break;
  }
  m_notices.push_back(NoticeName(notice.code) + u" " + ItemText(item));
}

// The pane only listens: recorded messages still go on to DefWindowProcW, which also passes a
// child's WM_CONTEXTMENU up to the parent.
LRESULT CALLBACK SystemTree::PaneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<SystemTree*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->hwndFrom == self->m_tree)
    self->Record(*reinterpret_cast<const NMHDR*>(lParam));
  if (self && message == WM_CONTEXTMENU) self->m_notices.push_back(u"context menu");
  return DefWindowProcW(window, message, wParam, lParam);
}

HRESULT RegisterScriptDropTarget(IQX_ServiceContainer* services, HWND window) {
  Ref<IQX_DragDropService> service = DragService(services);
  if (!service) return E_NOINTERFACE;
  auto* target = new (std::nothrow) ScriptDropTarget(window);
  if (!target) return E_OUTOFMEMORY;
  // The creator's reference is released whether or not the registration succeeds, so a refused
  // target is not leaked.
  HRESULT result = service->RegisterIdeTarget(window, target);
  target->Release();  // the service holds it
  return result;
}

// The window identifies the target, so the caller keeps no pointer to it. Without a drag service
// this does nothing.
void RevokeScriptDropTarget(IQX_ServiceContainer* services, HWND window) {
  if (Ref<IQX_DragDropService> service = DragService(services)) service->RevokeIdeTarget(window);
}

}  // namespace qxhost
