// tree_view.h - the tree view control: items, messages, notifications and their helpers.
#pragma once

#include "win/common_controls.h"
#include "win/image_list.h"

// Gives the tree view's class name, styles, messages and notification codes, the structures they
// carry, and typed wrappers that turn a call into one SendMessageW. Items are known by opaque
// HTREEITEM handles: an insert returns one, and the wrappers for moving, selecting, editing and
// sorting take it back. Navigation and selection both rest on the TVGN_ codes, one to ask for a
// related item and the other to say which role an item gets. The control keeps the tree itself and
// reports changes to its parent as TVN_ notifications.
#define WC_TREEVIEWW u"SysTreeView32"
#define WC_TREEVIEW WC_TREEVIEWW

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_INFOTIP 0x0800
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000
#define TVS_NOHSCROLL 0x8000

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIF_INTEGRAL 0x0080
#define TVIF_STATEEX 0x0100
#define TVIF_EXPANDEDIMAGE 0x0200
#define TVIF_DI_SETITEM 0x1000

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
// In Win32, once this bit is set TVM_EXPAND no longer sends the expanding and expanded
// notifications for the item; a collapse with TVE_COLLAPSERESET clears it.
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
#define TVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 hold a one-based state image index, where 0 means no image; index 2 is stored as
// 0x2000.
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

// These four are markers, not items. The minus applies before the cast, so the value is
// sign-extended to pointer width: on 64 bits TVI_ROOT is 0xFFFFFFFFFFFF0000 and TVI_FIRST is one
// above it.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A
#define TVGN_NEXTSELECTED 0x000B
// Not a relation like the codes above but a flag to combine with TVGN_CARET when selecting, so
// that a TVS_SINGLEEXPAND tree does not expand the item.
#define TVSI_NOSINGLEEXPAND 0x8000

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equals TVE_COLLAPSE | TVE_EXPAND, so compare the low two bits as a value; testing the TVE_EXPAND
// bit alone also matches a toggle.
#define TVE_TOGGLE 0x0003
#define TVE_EXPANDPARTIAL 0x4000
// A modifier used together with TVE_COLLAPSE: it also removes the child items, so handles kept to
// them become invalid.
#define TVE_COLLAPSERESET 0x8000

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMSTATEICON 0x0040
// Covers icon, label and state icon, 0x0046 in all; the indent, the button and the space right of
// the label lie on the item's row but do not count.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

#define TV_FIRST 0x1100
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETEDITCONTROL (TV_FIRST + 15)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_CREATEDRAGIMAGE (TV_FIRST + 18)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SORTCHILDRENCB (TV_FIRST + 21)
#define TVM_ENDEDITLABELNOW (TV_FIRST + 22)
#define TVM_SETINSERTMARK (TV_FIRST + 26)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVM_GETTEXTCOLOR (TV_FIRST + 32)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_SETLINECOLOR (TV_FIRST + 40)
#define TVM_GETLINECOLOR (TV_FIRST + 41)
#define TVM_SETEXTENDEDSTYLE (TV_FIRST + 44)
#define TVM_GETEXTENDEDSTYLE (TV_FIRST + 45)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVM_GETISEARCHSTRINGW (TV_FIRST + 64)
#define TVM_EDITLABELW (TV_FIRST + 65)
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW
#define TVM_SETITEM TVM_SETITEMW
#define TVM_EDITLABEL TVM_EDITLABELW
#define TVM_SETUNICODEFORMAT CCM_SETUNICODEFORMAT
#define TVM_GETUNICODEFORMAT CCM_GETUNICODEFORMAT

// Unsigned wrap-around keeps the codes comparable with the UINT code in NMHDR: TVN_SELCHANGEDW is
// 2^32 - 451, or 4294966845.
#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_GETDISPINFOW (TVN_FIRST - 52)
#define TVN_SETDISPINFOW (TVN_FIRST - 53)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_BEGINDRAGW (TVN_FIRST - 56)
#define TVN_BEGINRDRAGW (TVN_FIRST - 57)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_BEGINLABELEDITW (TVN_FIRST - 59)
#define TVN_ENDLABELEDITW (TVN_FIRST - 60)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_GETINFOTIPW (TVN_FIRST - 14)
#define TVN_SINGLEEXPAND (TVN_FIRST - 15)
#define TVN_SELCHANGING TVN_SELCHANGINGW
#define TVN_SELCHANGED TVN_SELCHANGEDW
#define TVN_GETDISPINFO TVN_GETDISPINFOW
#define TVN_SETDISPINFO TVN_SETDISPINFOW
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGW
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDW
#define TVN_BEGINDRAG TVN_BEGINDRAGW
#define TVN_BEGINRDRAG TVN_BEGINRDRAGW
#define TVN_DELETEITEM TVN_DELETEITEMW
#define TVN_BEGINLABELEDIT TVN_BEGINLABELEDITW
#define TVN_ENDLABELEDIT TVN_ENDLABELEDITW

// The TVIF_ bits in mask choose the fields that take part, and stateMask chooses the bits of
// state. hItem names the item for reading and writing. To read text, point pszText at a buffer and
// give its size in cchTextMax.
typedef struct tagTVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
} TVITEMW, *LPTVITEMW, TVITEM, *LPTVITEM;

// Repeats the fields of TVITEMW in the same order before adding its own. Keep that prefix
// identical, since code may reach either structure through the same pointer and let mask tell
// whether the later fields are present.
typedef struct tagTVITEMEXW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  int iIntegral;
  UINT uStateEx;
  HWND hwnd;
  int iExpandedImage;
  int iReserved;
} TVITEMEXW, *LPTVITEMEXW, TVITEMEX, *LPTVITEMEX;

// hInsertAfter takes a sibling's handle or one of TVI_FIRST, TVI_LAST and TVI_SORT; hParent takes
// TVI_ROOT for a top-level item. The union lets callers fill the short or the extended item at the
// same address.
typedef struct tagTVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  union {
    TVITEMEXW itemex;
    TVITEMW item;
  };
} TVINSERTSTRUCTW, *LPTVINSERTSTRUCTW, TVINSERTSTRUCT, *LPTVINSERTSTRUCT;

// Shared by several notifications, so which members mean anything depends on hdr.code: a selection
// change fills both items and a TVC_ cause in action, expanding puts a TVE_ code there, and a drag
// uses itemNew and ptDrag.
typedef struct tagNMTREEVIEWW {
  NMHDR hdr;
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
} NMTREEVIEWW, *LPNMTREEVIEWW, NMTREEVIEW, *LPNMTREEVIEW;

// For TVN_GETDISPINFOW the mask lists what the control wants and the parent fills in those fields;
// for TVN_SETDISPINFOW the item carries values the parent should store.
typedef struct tagTVDISPINFOW {
  NMHDR hdr;
  TVITEMW item;
} NMTVDISPINFOW, *LPNMTVDISPINFOW, NMTVDISPINFO, *LPNMTVDISPINFO, TV_DISPINFOW;

#pragma pack(push, 1)
// Packed like the tab control's key notification, so flags follows wVKey without padding.
typedef struct tagTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN;
#pragma pack(pop)

// The caller fills pt in client coordinates; the control fills flags with TVHT_ bits and hItem
// with the item hit, or null.
typedef struct tagTVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;

// Receives the lParam values of two items, not their handles, and the lParam of TVSORTCB as the
// third argument. A negative result puts the first item ahead, a positive one behind, zero means
// equal. Items therefore need an lParam that the comparison can order them by.
typedef int (*PFNTVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
typedef struct tagTVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
} TVSORTCB, *LPTVSORTCB;

// Returns the new item's handle, or null on failure; keep it if children are to be added below the
// item.
inline HTREEITEM TreeView_InsertItem(HWND w, const TVINSERTSTRUCTW* is) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(w, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(is)));
}
inline BOOL TreeView_DeleteItem(HWND w, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageW(w, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
// Deleting TVI_ROOT stands for deleting every item, so no loop over the top level is needed.
inline BOOL TreeView_DeleteAllItems(HWND w) { return TreeView_DeleteItem(w, TVI_ROOT); }
inline BOOL TreeView_Expand(HWND w, HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessageW(w, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}
// The relation goes in wParam and the starting item in lParam. Null comes back when there is no
// such item, which is what ends a walk over siblings or children.
inline HTREEITEM TreeView_GetNextItem(HWND w, HTREEITEM item, UINT code) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(w, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
// The root, the selection, the drop target and the first visible item belong to the whole control,
// so the wrappers for them pass a null starting item.
inline HTREEITEM TreeView_GetRoot(HWND w) { return TreeView_GetNextItem(w, nullptr, TVGN_ROOT); }
inline HTREEITEM TreeView_GetChild(HWND w, HTREEITEM item) { return TreeView_GetNextItem(w, item, TVGN_CHILD); }
inline HTREEITEM TreeView_GetNextSibling(HWND w, HTREEITEM item) { return TreeView_GetNextItem(w, item, TVGN_NEXT); }
inline HTREEITEM TreeView_GetPrevSibling(HWND w, HTREEITEM item) {
  return TreeView_GetNextItem(w, item, TVGN_PREVIOUS);
}
inline HTREEITEM TreeView_GetParent(HWND w, HTREEITEM item) { return TreeView_GetNextItem(w, item, TVGN_PARENT); }
inline HTREEITEM TreeView_GetSelection(HWND w) { return TreeView_GetNextItem(w, nullptr, TVGN_CARET); }
inline HTREEITEM TreeView_GetDropHilight(HWND w) { return TreeView_GetNextItem(w, nullptr, TVGN_DROPHILITE); }
inline HTREEITEM TreeView_GetFirstVisible(HWND w) { return TreeView_GetNextItem(w, nullptr, TVGN_FIRSTVISIBLE); }
inline HTREEITEM TreeView_GetNextVisible(HWND w, HTREEITEM item) { return TreeView_GetNextItem(w, item, TVGN_NEXTVISIBLE); }
// The code decides what selecting means: TVGN_CARET moves the selection, TVGN_DROPHILITE only
// marks a drop target, and TVGN_FIRSTVISIBLE scrolls the item to the top. A null item clears the
// selection or the drop mark.
inline BOOL TreeView_Select(HWND w, HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessageW(w, TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_SelectItem(HWND w, HTREEITEM item) { return TreeView_Select(w, item, TVGN_CARET); }
inline BOOL TreeView_SelectDropTarget(HWND w, HTREEITEM item) { return TreeView_Select(w, item, TVGN_DROPHILITE); }
inline BOOL TreeView_GetItem(HWND w, TVITEMW* item) {
  return static_cast<BOOL>(SendMessageW(w, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
// There is no separate item argument: the control finds the item through item->hItem, so that must
// be set first, as for TreeView_GetItem.
inline BOOL TreeView_SetItem(HWND w, const TVITEMW* item) {
  return static_cast<BOOL>(SendMessageW(w, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
inline UINT TreeView_GetCount(HWND w) { return static_cast<UINT>(SendMessageW(w, TVM_GETCOUNT, 0, 0)); }
// Returns the list that was set before, or null. In Win32 the control does not destroy its normal
// and state lists, so the caller still has to free them.
inline HIMAGELIST TreeView_SetImageList(HWND w, HIMAGELIST list, int kind) {
  return reinterpret_cast<HIMAGELIST>(SendMessageW(w, TVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(list)));
}
inline HIMAGELIST TreeView_GetImageList(HWND w, int kind) {
  return reinterpret_cast<HIMAGELIST>(SendMessageW(w, TVM_GETIMAGELIST, kind, 0));
}
inline HTREEITEM TreeView_HitTest(HWND w, TVHITTESTINFO* info) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(w, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
// The message has no parameter left for the item, so its handle travels in the first bytes of rect
// and the answer overwrites it. On FALSE, as for an item under a collapsed parent, do not use rect
// as a rectangle.
inline BOOL TreeView_GetItemRect(HWND w, HTREEITEM item, RECT* rect, BOOL textOnly) {
  *reinterpret_cast<HTREEITEM*>(rect) = item;
  return static_cast<BOOL>(SendMessageW(w, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}
// FALSE is not a sure sign of failure: in Win32 it also comes back when parents had to be expanded
// or nothing had to scroll.
inline BOOL TreeView_EnsureVisible(HWND w, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageW(w, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}
inline HWND TreeView_EditLabel(HWND w, HTREEITEM item) {
  return reinterpret_cast<HWND>(SendMessageW(w, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)));
}
inline HWND TreeView_GetEditControl(HWND w) { return reinterpret_cast<HWND>(SendMessageW(w, TVM_GETEDITCONTROL, 0, 0)); }
// With cancel TRUE the typed text is dropped; with FALSE the edit ends as if accepted.
inline BOOL TreeView_EndEditLabelNow(HWND w, BOOL cancel) {
  return static_cast<BOOL>(SendMessageW(w, TVM_ENDEDITLABELNOW, cancel, 0));
}
inline BOOL TreeView_SortChildren(HWND w, HTREEITEM item, BOOL recurse) {
  return static_cast<BOOL>(SendMessageW(w, TVM_SORTCHILDREN, recurse, reinterpret_cast<LPARAM>(item)));
}
// The control calls sort->lpfnCompare while the message runs, so sort may live on the caller's
// stack.
inline BOOL TreeView_SortChildrenCB(HWND w, const TVSORTCB* sort, BOOL recurse) {
  return static_cast<BOOL>(SendMessageW(w, TVM_SORTCHILDRENCB, recurse, reinterpret_cast<LPARAM>(sort)));
}
// Unlike the other item messages, this one takes the handle in wParam, because lParam carries the
// mask.
inline UINT TreeView_GetItemState(HWND w, HTREEITEM item, UINT mask) {
  return static_cast<UINT>(SendMessageW(w, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
}
// Turns the one-based state image into a check value: 0x1000 gives 1 - 1 = 0, unchecked, and
// 0x2000 gives 2 - 1 = 1, checked. An item without a state image gives 0 - 1, which wraps to
// 0xFFFFFFFF, so compare with 1 instead of testing for nonzero.
inline UINT TreeView_GetCheckState(HWND w, HTREEITEM item) {
  return (TreeView_GetItemState(w, item, TVIS_STATEIMAGEMASK) >> 12) - 1;
}
