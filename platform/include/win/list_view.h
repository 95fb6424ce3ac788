// list_view.h - the list view control: items, columns, messages, notifications and their helpers.
#pragma once

#include "win/common_controls.h"
#include "win/header_control.h"
#include "win/image_list.h"

// Drives a list view entirely through window messages: constants name the styles, messages and
// flags, structures carry the arguments, and the inline helpers wrap SendMessageW with the casts
// each message needs. The helpers keep no state of their own, so what they read or change belongs
// to the window behind the handle. Requests go to the control as LVM_ numbers; news comes back to
// its parent as WM_NOTIFY records whose code is one of the LVN_ values. Rows and columns are
// addressed by zero-based index, so an index held across an insert, delete or sort may name
// another row afterwards.
#define WC_LISTVIEWW u"SysListView32"
#define WC_LISTVIEW WC_LISTVIEWW

#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The four view kinds are values of a two-bit field, not separate flags: LVS_LIST is 3, which
// contains the bits of both LVS_REPORT and LVS_SMALLICON. Compare (style & LVS_TYPEMASK) with a
// kind; a plain bit test for LVS_REPORT would also accept a list, and LVS_ICON is zero.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
// Zero, so top alignment is the absence of LVS_ALIGNLEFT and can't be found with a bit test.
#define LVS_ALIGNTOP 0x0000
#define LVS_ALIGNLEFT 0x0800
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Extended styles are a separate set that travels by LVM_SETEXTENDEDLISTVIEWSTYLE. They reuse the
// numbers of the window styles, so never mix the two: LVS_EX_CHECKBOXES is 4, as is LVS_SINGLESEL.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_FLATSB 0x00000100
#define LVS_EX_REGIONAL 0x00000200
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_UNDERLINEHOT 0x00000800
#define LVS_EX_UNDERLINECOLD 0x00001000
#define LVS_EX_MULTIWORKAREAS 0x00002000
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_BORDERSELECT 0x00008000
#define LVS_EX_DOUBLEBUFFER 0x00010000
#define LVS_EX_HIDELABELS 0x00020000
#define LVS_EX_SINGLEROW 0x00040000
#define LVS_EX_SNAPTOGRID 0x00080000
#define LVS_EX_SIMPLESELECT 0x00100000

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// LVIF_ bits go into LVITEMW.mask and say which fields count. A field filled without its bit is
// ignored by LVM_SETITEMW, and one asked for without its bit is not filled by LVM_GETITEMW.
#define LVIF_TEXT 0x00000001
#define LVIF_IMAGE 0x00000002
#define LVIF_PARAM 0x00000004
#define LVIF_STATE 0x00000008
#define LVIF_INDENT 0x00000010
#define LVIF_NORECOMPUTE 0x00000800
#define LVIF_GROUPID 0x00000100
#define LVIF_COLUMNS 0x00000200
#define LVIF_DI_SETITEM 0x00001000

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_GLOW 0x0010
#define LVIS_ACTIVATING 0x0020
// The two masks cover indexes stored inside the state word, not flags: the overlay image in bits 8
// to 11 and the state image in bits 12 to 15. Shift the masked value before using it as a number,
// e.g. 0x2000 under LVIS_STATEIMAGEMASK is state image 2.
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
// These four state bits have the same values as LVIS_FOCUSED to LVIS_DROPHILITED, while the
// directions sit in the next byte. Both groups therefore fit the low word that
// ListView_GetNextItem sends.
#define LVNI_STATEMASK (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED)
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800
#define LVNI_DIRECTIONMASK (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)
#define LVNI_PREVIOUS 0x0020

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_SUBSTRING 0x0004
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020
#define LVFI_NEARESTXY 0x0040

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x00000001
#define LVHT_ONITEMICON 0x00000002
#define LVHT_ONITEMLABEL 0x00000004
#define LVHT_ONITEMSTATEICON 0x00000008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Has the value of LVHT_ONITEMSTATEICON, so (flags & LVHT_ONITEM) is nonzero for a point above the
// list too. Look at iItem as well before treating a hit as being on a row.
#define LVHT_ABOVE 0x00000008
#define LVHT_BELOW 0x00000010
#define LVHT_TORIGHT 0x00000020
#define LVHT_TOLEFT 0x00000040

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020
#define LVCF_MINWIDTH 0x0040

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Alignment is a two-bit value in which left is zero, so mask fmt before comparing it; the image
// bits above may be set at the same time.
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#define LVCFMT_COL_HAS_IMAGES 0x8000

// Negative widths are requests to measure, not sizes: by the cells' contents here, and by the
// header's text as well with the next one.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

#define LVA_DEFAULT 0x0000
#define LVA_ALIGNLEFT 0x0001
#define LVA_ALIGNTOP 0x0002
#define LVA_SNAPTOGRID 0x0005

#define LV_VIEW_ICON 0x0000
#define LV_VIEW_DETAILS 0x0001
#define LV_VIEW_SMALLICON 0x0002
#define LV_VIEW_LIST 0x0003

// Control messages start above WM_USER and below WM_APP, so they are meaningful only to a list
// view: 0x1000 + 75 gives 0x104B for LVM_GETITEMW. Sent to a window of another class, the same
// number may mean something else.
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_SETITEMPOSITION (LVM_FIRST + 15)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_ARRANGE (LVM_FIRST + 22)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_CREATEDRAGIMAGE (LVM_FIRST + 33)
#define LVM_GETVIEWRECT (LVM_FIRST + 34)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
// Takes the position as a pointer to a POINT, whereas LVM_SETITEMPOSITION packs x and y into two
// 16-bit halves of lParam and can't hold larger coordinates.
#define LVM_SETITEMPOSITION32 (LVM_FIRST + 49)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETITEMSPACING (LVM_FIRST + 51)
#define LVM_SETICONSPACING (LVM_FIRST + 53)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_SETHOTITEM (LVM_FIRST + 60)
#define LVM_GETHOTITEM (LVM_FIRST + 61)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_SORTITEMSEX (LVM_FIRST + 81)
#define LVM_FINDITEMW (LVM_FIRST + 83)
#define LVM_GETSTRINGWIDTHW (LVM_FIRST + 87)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_EDITLABELW (LVM_FIRST + 118)
#define LVM_SETVIEW (LVM_FIRST + 142)
#define LVM_GETVIEW (LVM_FIRST + 143)
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_FINDITEM LVM_FINDITEMW
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHW
#define LVM_GETCOLUMN LVM_GETCOLUMNW
#define LVM_SETCOLUMN LVM_SETCOLUMNW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW
#define LVM_EDITLABEL LVM_EDITLABELW
#define LVM_SETUNICODEFORMAT CCM_SETUNICODEFORMAT
#define LVM_GETUNICODEFORMAT CCM_GETUNICODEFORMAT

// Notification codes count down from -100 in unsigned arithmetic, to match the UINT code of NMHDR:
// LVN_ITEMCHANGED is 0xFFFFFF9B, which is -101 when read as a signed int. Compare them as UINT,
// since widening one to a signed 64-bit value gives a large positive number.
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ODCACHEHINT (LVN_FIRST - 13)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_ODSTATECHANGED (LVN_FIRST - 15)
#define LVN_HOTTRACK (LVN_FIRST - 21)
#define LVN_BEGINLABELEDITW (LVN_FIRST - 75)
#define LVN_ENDLABELEDITW (LVN_FIRST - 76)
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_SETDISPINFOW (LVN_FIRST - 78)
#define LVN_ODFINDITEMW (LVN_FIRST - 79)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_MARQUEEBEGIN (LVN_FIRST - 56)
#define LVN_GETINFOTIPW (LVN_FIRST - 58)
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITW
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITW
#define LVN_GETDISPINFO LVN_GETDISPINFOW
#define LVN_SETDISPINFO LVN_SETDISPINFOW

#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

// One record serves for inserting, reading and writing a row or cell. Start from a zeroed record,
// so that mask and the fields it doesn't name hold no leftovers.
typedef struct tagLVITEMW {
  UINT mask;
  int iItem;
  // Zero is the row's own label; the cells of further columns count from 1.
  int iSubItem;
  UINT state;
  // Which bits of state count. Bits outside it are left as they are by a write, so state 0 with
  // stateMask LVIS_SELECTED deselects a row and keeps its focus.
  UINT stateMask;
  LPWSTR pszText;
  // Capacity of pszText in characters, not bytes, with the terminator included. It matters when
  // text is read; a write takes the text up to its terminator.
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  PUINT puColumns;
  int* piColFmt;
  int iGroup;
} LVITEMW, *LPLVITEMW, LVITEM, *LPLVITEM;

// As with LVITEMW, mask (here of LVCF_ bits) decides which fields count; for example, cx is
// ignored without LVCF_WIDTH.
typedef struct tagLVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
} LVCOLUMNW, *LPLVCOLUMNW, LVCOLUMN, *LPLVCOLUMN;

// What to search for, chosen by flags: psz goes with the string kinds, lParam with LVFI_PARAM, and
// pt with vkDirection for LVFI_NEARESTXY.
typedef struct tagLVFINDINFOW {
  UINT flags;
  LPCWSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
} LVFINDINFOW, *LPFINDINFOW, LVFINDINFO;

// The caller fills pt, in client coordinates of the list; the control answers in the other fields.
// Convert a screen position such as that of GetCursorPos first.
typedef struct tagLVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
} LVHITTESTINFO, *LPLVHITTESTINFO;

// hdr comes first, so the lParam of a WM_NOTIFY can be read as an NMHDR to learn the code, and
// cast to this type only once the code shows that it fits.
typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW, NM_LISTVIEW;

// Repeats NMLISTVIEW field by field and then adds uKeyFlags (LVKF_ bits). Keep the common part in
// step, since code reading it through the shorter type relies on equal offsets.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

typedef struct tagLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
} NMLVDISPINFOW, *LPNMLVDISPINFOW, NMLVDISPINFO, LV_DISPINFOW;

#pragma pack(push, 1)
// Packed to one byte, so flags follows the 16-bit key directly. With 8-byte pointers NMHDR takes
// 24 bytes, which puts wVKey at 24 and flags at 26; normal alignment would put flags at 28, and
// sender and receiver would disagree.
typedef struct tagLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN;
#pragma pack(pop)

// Negative puts the first row before the second, positive after it, zero means equal. What the
// first two arguments are depends on the sort message; the third is the caller's value, passed
// through unchanged.
typedef int (*PFNLVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

inline int ListView_GetItemCount(HWND w) { return static_cast<int>(SendMessageW(w, LVM_GETITEMCOUNT, 0, 0)); }
// The wanted position is in item->iItem, not in a parameter. Use the returned index afterwards,
// because a sorting list may place the row elsewhere; -1 means failure.
inline int ListView_InsertItem(HWND w, const LVITEMW* item) {
  return static_cast<int>(SendMessageW(w, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_GetItem(HWND w, LVITEMW* item) {
  return static_cast<BOOL>(SendMessageW(w, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_SetItem(HWND w, const LVITEMW* item) {
  return static_cast<BOOL>(SendMessageW(w, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_DeleteItem(HWND w, int index) {
  return static_cast<BOOL>(SendMessageW(w, LVM_DELETEITEM, index, 0));
}
inline BOOL ListView_DeleteAllItems(HWND w) { return static_cast<BOOL>(SendMessageW(w, LVM_DELETEALLITEMS, 0, 0)); }
// The search begins after start, so pass -1 to include row 0, then each result to go on until -1
// comes back. The cast widens -1 to all ones, which the control reads as -1 again.
inline int ListView_GetNextItem(HWND w, int start, UINT flags) {
  return static_cast<int>(SendMessageW(w, LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}
inline int ListView_FindItem(HWND w, int start, const LVFINDINFOW* find) {
  return static_cast<int>(SendMessageW(w, LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
}
inline int ListView_HitTest(HWND w, LVHITTESTINFO* info) {
  return static_cast<int>(SendMessageW(w, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline int ListView_SubItemHitTest(HWND w, LVHITTESTINFO* info) {
  return static_cast<int>(SendMessageW(w, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline BOOL ListView_EnsureVisible(HWND w, int index, BOOL partialOk) {
  return static_cast<BOOL>(SendMessageW(w, LVM_ENSUREVISIBLE, index, MAKELPARAM(partialOk, 0)));
}
// The message has a single pointer for input and output: the LVIR_ code travels in rect->left and
// is overwritten by the answer. Set it again before reusing the same RECT. A null rect skips the
// store, but the message is still sent.
inline BOOL ListView_GetItemRect(HWND w, int index, RECT* rect, int code) {
  if (rect) rect->left = code;
  return static_cast<BOOL>(SendMessageW(w, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(rect)));
}
// The row index goes in wParam, and mask limits which bits change. LVITEMW.mask stays zero because
// this message reads only state and stateMask.
inline void ListView_SetItemState(HWND w, int index, UINT state, UINT mask) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  SendMessageW(w, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
inline UINT ListView_GetItemState(HWND w, int index, UINT mask) {
  return static_cast<UINT>(SendMessageW(w, LVM_GETITEMSTATE, index, mask));
}
inline void ListView_SetItemText(HWND w, int index, int sub, LPWSTR text) {
  LVITEMW item{};
  item.iSubItem = sub;
  item.pszText = text;
  SendMessageW(w, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
}
// The text goes into the caller's buffer, which must hold size characters. The length the message
// returns is dropped, so text that was cut short can't be told from text that fits exactly.
inline void ListView_GetItemText(HWND w, int index, int sub, LPWSTR text, int size) {
  LVITEMW item{};
  item.iSubItem = sub;
  item.pszText = text;
  item.cchTextMax = size;
  SendMessageW(w, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
}
inline int ListView_InsertColumn(HWND w, int index, const LVCOLUMNW* column) {
  return static_cast<int>(SendMessageW(w, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(column)));
}
inline BOOL ListView_DeleteColumn(HWND w, int index) {
  return static_cast<BOOL>(SendMessageW(w, LVM_DELETECOLUMN, index, 0));
}
inline BOOL ListView_GetColumn(HWND w, int index, LVCOLUMNW* column) {
  return static_cast<BOOL>(SendMessageW(w, LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(column)));
}
inline BOOL ListView_SetColumn(HWND w, int index, const LVCOLUMNW* column) {
  return static_cast<BOOL>(SendMessageW(w, LVM_SETCOLUMNW, index, reinterpret_cast<LPARAM>(column)));
}
inline int ListView_GetColumnWidth(HWND w, int index) {
  return static_cast<int>(SendMessageW(w, LVM_GETCOLUMNWIDTH, index, 0));
}
// Only the low 16 bits of width are sent. LVSCW_AUTOSIZE (-1) arrives as 0xFFFF, so the receiver
// has to read the low word as signed to recognise it.
inline BOOL ListView_SetColumnWidth(HWND w, int index, int width) {
  return static_cast<BOOL>(SendMessageW(w, LVM_SETCOLUMNWIDTH, index, MAKELPARAM(width, 0)));
}
inline HWND ListView_GetHeader(HWND w) { return reinterpret_cast<HWND>(SendMessageW(w, LVM_GETHEADER, 0, 0)); }
inline HWND ListView_GetEditControl(HWND w) { return reinterpret_cast<HWND>(SendMessageW(w, LVM_GETEDITCONTROL, 0, 0)); }
inline HWND ListView_EditLabel(HWND w, int index) {
  return reinterpret_cast<HWND>(SendMessageW(w, LVM_EDITLABELW, index, 0));
}
// The comparer gets the lParam values of two rows, so each row needs a telling lParam. The
// caller's sort value goes in wParam and the function in lParam.
inline BOOL ListView_SortItems(HWND w, PFNLVCOMPARE compare, LPARAM sort) {
  return static_cast<BOOL>(SendMessageW(w, LVM_SORTITEMS, static_cast<WPARAM>(sort), reinterpret_cast<LPARAM>(compare)));
}
// Here the comparer gets row indexes instead of lParam values, so it can read the cells' texts;
// the signature is the same, and a comparer written for the other sort would misread its
// arguments.
inline BOOL ListView_SortItemsEx(HWND w, PFNLVCOMPARE compare, LPARAM sort) {
  return static_cast<BOOL>(
      SendMessageW(w, LVM_SORTITEMSEX, static_cast<WPARAM>(sort), reinterpret_cast<LPARAM>(compare)));
}
inline HIMAGELIST ListView_SetImageList(HWND w, HIMAGELIST list, int kind) {
  return reinterpret_cast<HIMAGELIST>(SendMessageW(w, LVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(list)));
}
inline HIMAGELIST ListView_GetImageList(HWND w, int kind) {
  return reinterpret_cast<HIMAGELIST>(SendMessageW(w, LVM_GETIMAGELIST, kind, 0));
}
// The zero wParam means no mask, so style replaces the whole set. To add one style, OR it into the
// result of ListView_GetExtendedListViewStyle, or the others are switched off.
inline DWORD ListView_SetExtendedListViewStyle(HWND w, DWORD style) {
  return static_cast<DWORD>(SendMessageW(w, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
}
inline DWORD ListView_GetExtendedListViewStyle(HWND w) {
  return static_cast<DWORD>(SendMessageW(w, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}
inline UINT ListView_GetSelectedCount(HWND w) { return static_cast<UINT>(SendMessageW(w, LVM_GETSELECTEDCOUNT, 0, 0)); }
inline int ListView_GetStringWidth(HWND w, LPCWSTR text) {
  return static_cast<int>(SendMessageW(w, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text)));
}
// The check box is state image 1 when clear and 2 when ticked. 0x2000 >> 12 is 2, less 1 is 1,
// hence true; 0x1000 gives 0. Without a state image the unsigned subtraction wraps to 0xFFFFFFFF,
// which is false as well.
inline BOOL ListView_GetCheckState(HWND w, int index) {
  return ((ListView_GetItemState(w, index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
}
// Writes the image number that ListView_GetCheckState reads back, 2 for ticked and 1 for clear.
// The mask keeps selection and focus untouched.
inline void ListView_SetCheckState(HWND w, int index, BOOL check) {
  ListView_SetItemState(w, index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}
