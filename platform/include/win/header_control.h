// header_control.h - the header control of list views: items, messages and notifications.
#pragma once

#include "win/common_controls.h"
#include "win/image_list.h"

#define WC_HEADERW u"SysHeader32"
#define WC_HEADER WC_HEADERW

#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define HDS_HIDDEN 0x0008
#define HDS_DRAGDROP 0x0040
#define HDS_FULLDRAG 0x0080
#define HDS_FILTERBAR 0x0100
#define HDS_FLAT 0x0200
#define HDS_CHECKBOXES 0x0400
#define HDS_NOSIZING 0x0800

#define HDI_WIDTH 0x0001
// The same bit as HDI_WIDTH, because cxy holds either measure, depending on the header's
// orientation.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_DI_SETITEM 0x0040
#define HDI_ORDER 0x0080
#define HDI_FILTER 0x0100
#define HDI_STATE 0x0200

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// The alignment is a two-bit number and not separate flags, so clear it before setting another:
// centring 0x4001 is (0x4001 & ~0x0003) | 0x0002 = 0x4002.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_RTLREADING 0x0004
#define HDF_OWNERDRAW 0x8000
#define HDF_STRING 0x4000
#define HDF_BITMAP 0x2000
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_IMAGE 0x0800
#define HDF_SORTUP 0x0400
#define HDF_SORTDOWN 0x0200
#define HDF_CHECKBOX 0x0040
#define HDF_CHECKED 0x0080
#define HDF_FIXEDWIDTH 0x0100

#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004
#define HHT_ONDIVOPEN 0x0008
#define HHT_ABOVE 0x0100
#define HHT_BELOW 0x0200
#define HHT_TORIGHT 0x0400
#define HHT_TOLEFT 0x0800

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
#define HDM_INSERTITEMW (HDM_FIRST + 10)
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)
// Order is the position on screen, left to right, and index is the number an item is addressed by.
// They part ways once columns are dragged.
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)
#define HDM_GETORDERARRAY (HDM_FIRST + 17)
#define HDM_SETORDERARRAY (HDM_FIRST + 18)
#define HDM_INSERTITEM HDM_INSERTITEMW
#define HDM_GETITEM HDM_GETITEMW
#define HDM_SETITEM HDM_SETITEMW

// Subtracting from 0U wraps to a large unsigned number, 0xFFFFFED4, which matches the unsigned
// code in NMHDR without a sign conversion. The codes count downwards, so a range test is code <=
// HDN_FIRST && code >= HDN_LAST.
#define HDN_FIRST (0U - 300U)
#define HDN_LAST (0U - 399U)
#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_ITEMDBLCLICKW (HDN_FIRST - 23)
#define HDN_DIVIDERDBLCLICKW (HDN_FIRST - 25)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)
#define HDN_GETDISPINFOW (HDN_FIRST - 29)
#define HDN_BEGINDRAG (HDN_FIRST - 10)
#define HDN_ENDDRAG (HDN_FIRST - 11)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGW
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDW
#define HDN_ITEMCLICK HDN_ITEMCLICKW
#define HDN_ITEMDBLCLICK HDN_ITEMDBLCLICKW
#define HDN_DIVIDERDBLCLICK HDN_DIVIDERDBLCLICKW
#define HDN_BEGINTRACK HDN_BEGINTRACKW
#define HDN_ENDTRACK HDN_ENDTRACKW
#define HDN_TRACK HDN_TRACKW

typedef struct _HD_ITEMW {
  // HDI_ bits saying which of the fields below count; the others are neither read nor filled in.
  UINT mask;
  int cxy;
  LPWSTR pszText;
  HBITMAP hbm;
  // Room in pszText in characters, for reading text back; set it together with pszText before a
  // get.
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
} HDITEMW, *LPHDITEMW, HDITEM, *LPHDITEM;

// For HDM_LAYOUT: prc is the area offered to the header, and pwpos receives the size and position
// it should take within it.
typedef struct _HD_LAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
} HDLAYOUT, *LPHDLAYOUT;

typedef struct _HD_HITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
} HDHITTESTINFO, *LPHDHITTESTINFO;

typedef struct tagNMHEADERW {
  // Has to stay first: the notification arrives as a pointer to NMHDR, and the receiver casts it
  // to this type once the code is known.
  NMHDR hdr;
  int iItem;
  int iButton;
  // Can be null for notifications that carry no item data, so check it, and then its mask, before
  // reading fields.
  HDITEMW* pitem;
} NMHEADERW, *LPNMHEADERW, NMHEADER, *LPNMHEADER;

inline int Header_GetItemCount(HWND w) { return static_cast<int>(SendMessageW(w, HDM_GETITEMCOUNT, 0, 0)); }
// Gives back the index the new item received, or -1 on failure. The cast to LPARAM hides the
// const, but the item is input here.
inline int Header_InsertItem(HWND w, int index, const HDITEMW* item) {
  return static_cast<int>(SendMessageW(w, HDM_INSERTITEMW, index, reinterpret_cast<LPARAM>(item)));
}
inline BOOL Header_DeleteItem(HWND w, int index) {
  return static_cast<BOOL>(SendMessageW(w, HDM_DELETEITEM, index, 0));
}
// The item goes in as well as out: mask must name the wanted fields before the call, and
// uninitialised memory there would ask for arbitrary ones.
inline BOOL Header_GetItem(HWND w, int index, HDITEMW* item) {
  return static_cast<BOOL>(SendMessageW(w, HDM_GETITEMW, index, reinterpret_cast<LPARAM>(item)));
}
inline BOOL Header_SetItem(HWND w, int index, const HDITEMW* item) {
  return static_cast<BOOL>(SendMessageW(w, HDM_SETITEMW, index, reinterpret_cast<LPARAM>(item)));
}
// The rectangle is in the client coordinates of the header, not of the list view around it.
inline BOOL Header_GetItemRect(HWND w, int index, RECT* rect) {
  return static_cast<BOOL>(SendMessageW(w, HDM_GETITEMRECT, index, reinterpret_cast<LPARAM>(rect)));
}
