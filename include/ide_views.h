// ide_views.h - the IDE's view interfaces: the layout manager that arranges a painter's views, the view
// factory a painter hands it, the view windows the factory makes and the site that frames each view.
//
// Both sides call these by slot: 0 QueryInterface, 1 AddRef, 2 Release, then the numbered operations.
// Slots named Reserved keep the layout; the host answers them with E_NOTIMPL and never calls them.
#pragma once

#include <ide_objects.h>
#include <qxshr190/objects.h>

// {393A53A2-9BE7-11D1-985C-00805F8A8869}
inline constexpr IID IID_IVS_ViewWindow = {0x393A53A2, 0x9BE7, 0x11D1, {0x98, 0x5C, 0x00, 0x80, 0x5F, 0x8A, 0x88, 0x69}};
// {393A53A3-9BE7-11D1-985C-00805F8A8869}
inline constexpr IID IID_IVS_LayoutManager = {0x393A53A3, 0x9BE7, 0x11D1, {0x98, 0x5C, 0x00, 0x80, 0x5F, 0x8A, 0x88, 0x69}};
// {393A53A4-9BE7-11D1-985C-00805F8A8869}
inline constexpr IID IID_IVS_ViewFactory = {0x393A53A4, 0x9BE7, 0x11D1, {0x98, 0x5C, 0x00, 0x80, 0x5F, 0x8A, 0x88, 0x69}};
// {393A53A1-9BE7-11D1-985C-00805F8A8869}
inline constexpr IID IID_IVS_ViewSite = {0x393A53A1, 0x9BE7, 0x11D1, {0x98, 0x5C, 0x00, 0x80, 0x5F, 0x8A, 0x88, 0x69}};

// A view as the layout manager places, sizes and saves it.
struct IVS_ViewWindow : IUnknown {
  // 3
  virtual HRESULT GetViewFlags(DWORD* flags) = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: destroys the view window.
  virtual HRESULT Destroy() = 0;
  virtual HRESULT Reserved6() = 0;
  // 7: moves the window to the rectangle, in the parent's client coordinates.
  virtual HRESULT Move(LONG left, LONG top, LONG right, LONG bottom) = 0;
  // 8: the window rectangle in the parent's client coordinates (screen coordinates without a parent).
  virtual HRESULT GetRect(RECT* rect) = 0;
  // 9
  virtual HRESULT SetParent(HWND parent) = 0;
  // 10
  virtual HRESULT SetFocus() = 0;
  // 11
  virtual HRESULT BringToTop() = 0;
  // 12: the kind name the view was made for; a new string object.
  virtual HRESULT GetViewKind(IStringObject** kind) = 0;
  // 13, 14: the view's own state text, as saved inside the layout text and handed back.
  virtual HRESULT SaveState(IStringObject** state) = 0;
  virtual HRESULT LoadState(IStringObject* state) = 0;
};

// What frames one view; the layout manager gives each view its own.
struct IVS_ViewSite : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  // 6: the view's title.
  virtual HRESULT SetTitle(LPCWSTR title) = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  // 9: the view got the focus or a current view is going away.
  virtual HRESULT ViewChanged() = 0;
  virtual HRESULT Reserved10() = 0;
  // 11: the view window is being destroyed.
  virtual HRESULT ViewDestroyed() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  // 14: the view's short label.
  virtual HRESULT SetShortLabel(LPCWSTR label) = 0;
};

// Makes views by kind name.
struct IVS_ViewFactory : IUnknown {
  // 3: a view of the kind, its window a child of parent; E_FAIL for a kind the factory does not make.
  virtual HRESULT CreateView(IVS_ViewSite* site, HWND parent, IStringObject* kind, IVS_ViewWindow** view) = 0;
};

// Owns the views of one painter window: makes them through the registered factory, lays them out side by
// side, and keeps the arrangement as one layout text:
//   "QXTV{" flags " " then per view: kind "{" flags " " state "}" share " "   then "}"
// where the flags are numbers kept as read, the state is the view's run of "[...]" groups and the shares
// are the views' parts of the width, in percent.
struct IVS_LayoutManager : IUnknown {
  // 3: the factory views are asked of; the manager keeps a reference.
  virtual HRESULT RegisterViewFactory(IVS_ViewFactory* factory) = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: one more view of the kind; placement 3 puts it last. *index (may be null) is its position.
  virtual HRESULT AddView(LPCWSTR kind, LONG placement, LONG* index) = 0;
  // 6: replaces the views by those of the layout text; a null or empty text takes the layout kept under
  // the storage key, else the default. E_INVALIDARG for a text that is not a layout, leaving the views.
  virtual HRESULT ApplyLayout(IStringObject* layout) = 0;
  // 7: the current layout text (a new string object), which is also kept under the storage key.
  virtual HRESULT GetLayout(IStringObject** layout) = 0;
  // 8: sees the painter window's messages first; a non-zero *result ends their handling.
  virtual HRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  // 12: the profile section the layout is kept under, and the layout used when nothing is kept there.
  virtual HRESULT SetLayoutStorage(IStringObject* key, IStringObject* defaultLayout) = 0;
};

// {3AEBBF41-7739-11D3-8194-00104BA05ED8}
inline constexpr IID IID_IQX_DragDropService = {0x3AEBBF41, 0x7739, 0x11D3, {0x81, 0x94, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xD8}};

// Drag kinds: an OLE drag (data is the IUnknown of an IDataObject) and the IDE's own drag of painter items.
inline constexpr DWORD kDragKindOle = 0;
inline constexpr DWORD kDragKindIde = 0x10000000;
// What the IDE's own drag of a text carries: the text as a string object, which the drag's source keeps.
struct IQX_DragTextRecord {
  DWORD reserved0;
  IStringObject* text;
  DWORD reserved2;
  DWORD reserved3;
};
// Key-state flags the drag-and-drop service adds to MK_SHIFT and MK_CONTROL: the button that drags.
inline constexpr DWORD kDragLeftButton = 0x40;
inline constexpr DWORD kDragRightButton = 0x100;

// A view's drop target, called by the drag-and-drop service while something is dragged over its window.
// Every operation takes the drag's kind, data, key state, screen point and allowed effects; the effect of
// that place (or of the drop) goes to the last argument.
struct IQX_DropTarget : IUnknown {
  // 3
  virtual HRESULT DragEnter(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) = 0;
  virtual HRESULT DragLeave(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) = 0;
  virtual HRESULT Drop(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) = 0;
};

// The IDE's drag-and-drop service: attaches drop targets to windows and runs the IDE's own drags.
struct IQX_DragDropService : IUnknown {
  // 3: the window's target for OLE drags.
  virtual HRESULT RegisterOleTarget(HWND window, IQX_DropTarget* target) = 0;
  // 4
  virtual HRESULT RevokeOleTarget(HWND window) = 0;
  // 5: runs a drag of that kind to its end; the drop's effect goes to the last argument.
  virtual HRESULT DoDragDrop(DWORD kind, void* data, DWORD keyState, DWORD allowed, DWORD* effect) = 0;
  // 6: the window's target for the IDE's own drags.
  virtual HRESULT RegisterIdeTarget(HWND window, IQX_DropTarget* target) = 0;
  // 7
  virtual HRESULT RevokeIdeTarget(HWND window) = 0;
};
