// tab_control.h - the tab control: items, messages and notifications.
#pragma once

#include "win/common_controls.h"
#include "win/image_list.h"

// Gives the tab control's class name, styles, messages and notification codes, with typed wrappers
// over its most used messages. A wrapper packs its arguments into SendMessageW and casts the
// result back, so the control does the work and holds the state. Item data travels by pointer in a
// TCITEMW, while user actions come back to the parent as TCN_ codes.
#define WC_TABCONTROLW u"SysTabControl32"
#define WC_TABCONTROL WC_TABCONTROLW

#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
// Same bit as TCS_BOTTOM: with TCS_VERTICAL set it means the right edge, otherwise the bottom.
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
// Zero, so a bit test cannot find it; tabs are what you have when TCS_BUTTONS is clear.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_REMOVEIMAGE (TCM_FIRST + 42)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_SETMINTABWIDTH (TCM_FIRST + 49)
#define TCM_DESELECTALL (TCM_FIRST + 50)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_GETITEM TCM_GETITEMW
#define TCM_SETITEM TCM_SETITEMW
#define TCM_INSERTITEM TCM_INSERTITEMW

// Codes count down from an unsigned wrap, so they compare equal to the UINT code in NMHDR:
// TCN_SELCHANGE is 2^32 - 551, or 4294966745.
#define TCN_FIRST (0U - 550U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
#define TCN_FOCUSCHANGE (TCN_FIRST - 4)

// The TCIF_ bits in mask say which fields count. When text is read, the caller supplies the buffer
// in pszText and its size in cchTextMax.
typedef struct tagTCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMW, *LPTCITEMW, TCITEM, *LPTCITEM;

typedef struct tagTCHITTESTINFO {
  POINT pt;
  UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;

#pragma pack(push, 1)
// Byte packing puts flags straight after the two-byte wVKey; with default alignment two padding
// bytes would come between them, and sender and reader must agree on the layout.
typedef struct tagTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTCKEYDOWN;
#pragma pack(pop)

inline int TabCtrl_InsertItem(HWND w, int index, const TCITEMW* item) {
  return static_cast<int>(SendMessageW(w, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TabCtrl_GetItem(HWND w, int index, TCITEMW* item) {
  return static_cast<BOOL>(SendMessageW(w, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TabCtrl_SetItem(HWND w, int index, const TCITEMW* item) {
  return static_cast<BOOL>(SendMessageW(w, TCM_SETITEMW, index, reinterpret_cast<LPARAM>(item)));
}
inline int TabCtrl_GetItemCount(HWND w) { return static_cast<int>(SendMessageW(w, TCM_GETITEMCOUNT, 0, 0)); }
inline int TabCtrl_GetCurSel(HWND w) { return static_cast<int>(SendMessageW(w, TCM_GETCURSEL, 0, 0)); }
// Returns the index selected before, or -1. In Win32 this sends neither TCN_SELCHANGING nor
// TCN_SELCHANGE, so the caller must switch the page itself.
inline int TabCtrl_SetCurSel(HWND w, int index) { return static_cast<int>(SendMessageW(w, TCM_SETCURSEL, index, 0)); }
// Rewrites rect in place: with larger TRUE a display area becomes the window rectangle needed
// around it, with FALSE a window rectangle becomes the display area inside it.
inline void TabCtrl_AdjustRect(HWND w, BOOL larger, RECT* rect) {
  SendMessageW(w, TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect));
}
