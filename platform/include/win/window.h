// window.h - window classes, windows, their data, geometry, painting, focus and atoms.
#pragma once

#include "win/messages.h"

// Error codes of the window functions that the kernel's list lacks.
#ifndef ERROR_MESSAGE_SYNC_ONLY
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#endif
#ifndef ERROR_INVALID_ACCEL_HANDLE
// The guards let a definition included earlier stand, so these lines take effect only for names
// that are still undefined at this point.
#define ERROR_INVALID_ACCEL_HANDLE 1403L
#endif
#ifndef ERROR_INVALID_DWP_HANDLE
#define ERROR_INVALID_DWP_HANDLE 1405L
#endif
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_WINDOW_NOT_DIALOG
#define ERROR_WINDOW_NOT_DIALOG 1420L
#endif
#ifndef ERROR_INVALID_MSGBOX_STYLE
#define ERROR_INVALID_MSGBOX_STYLE 1438L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif
#ifndef ERROR_INVALID_SHOWWIN_COMMAND
#define ERROR_INVALID_SHOWWIN_COMMAND 1449L
#endif

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// This is bit 31, so a popup's style read through GetWindowLongW, which returns a signed LONG, is
// negative. Test it with a mask, not with a greater-than-zero comparison.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// The value is WS_BORDER and WS_DLGFRAME together: 0x00800000 | 0x00400000. A nonzero result from
// masking with it may mean only a border, so compare the masked value with WS_CAPTION itself.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// This is the same bit as WS_GROUP, and WS_MAXIMIZEBOX is the same bit as WS_TABSTOP. Which
// meaning applies depends on the kind of window: group and tab stop belong to controls, the boxes
// to windows with a caption.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// WS_OVERLAPPED is zero, so a mask test can't detect this style; it is the absence of WS_POPUP and
// WS_CHILD.
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// The parts add up to 0x00CF0000. WS_VISIBLE is not among them, so it has to be added separately
// when it is wanted.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_LEFT 0x00000000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_LAYOUTRTL 0x00400000L
#define WS_EX_COMPOSITED 0x02000000L
#define WS_EX_NOACTIVATE 0x08000000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000
// This bit lies above the low 16, unlike the other class styles, so a style kept in a WORD would
// lose it.
#define CS_DROPSHADOW 0x00020000

// This is the lowest int, -2147483648. Check for it before doing arithmetic on a position or size,
// since subtracting from it overflows.
#define CW_USEDEFAULT ((int)0x80000000)

#define HWND_DESKTOP ((HWND)0)
// This has the same value as HWND_DESKTOP and as a null handle, so only the parameter it is passed
// to gives it a meaning: a place in the z-order here, the screen there.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// The cast through LONG_PTR makes -1 pointer-wide before it becomes a handle. This value and its
// neighbours are markers and not windows, so they must not be used as windows to query.
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)

// Window longs. On this 64-bit layer pointer-sized values are read with the Ptr functions.
#define GWL_WNDPROC (-4)
// Indexes for built-in values are negative because, by Windows convention, zero and up are byte
// offsets into the extra bytes reserved by cbWndExtra.
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
// The numbers equal their GWL counterparts; the function called decides the width. GetWindowLongW
// returns a 32-bit LONG and would cut a 64-bit procedure address or user pointer in half.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)

// Class longs.
#define GCLP_MENUNAME (-8)
// Several class indexes repeat window indexes with another meaning: -8 is the menu name here but
// the parent in the window list, and -16 is the module here but the style there. Both are plain
// ints, so the compiler can't catch a mix-up.
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
// Show commands are single values and not flags, so they can't be combined with |. Some names
// share a number, as this one does with SW_SHOWNORMAL, so a switch can't list both.
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001
// Many of these flags say what to leave alone, so passing 0 asks for the move, the resize, the
// reordering and the activation together. SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER |
// SWP_FRAMECHANGED, 0x0027, only has the frame worked out again.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000
#define SWP_STATECHANGED 0x8000

// RedrawWindow flags.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
// The validating flags are opposites of the invalidating ones: 0x0008 against 0x0001, 0x0010
// against 0x0002 and 0x0020 against 0x0004. A single call should not ask for both sides of a pair.
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// WM_GETICON and WM_SETICON.
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2

// Window-placement flags.
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

typedef struct tagWNDCLASSEXW {
  // By Windows convention the caller sets this to sizeof(WNDCLASSEXW) before passing the record.
  // WNDCLASSW has neither this field nor hIconSm, so the two records can't be cast to each other.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagCREATESTRUCTW {
  // This carries the last argument of CreateWindowExW to the window procedure during creation, the
  // usual way to hand a new window its object pointer.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Height comes before width and y before x, the reverse of the argument order in
  // CreateWindowExW. Filling this record by position in that order would swap them; assign the
  // fields by name.
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagWINDOWPOS {
  // The fields follow the parameter order of SetWindowPos. The flags have to be read first, since
  // with SWP_NOMOVE or SWP_NOSIZE set the matching coordinates carry no request.
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagWINDOWPLACEMENT {
  // By Windows convention this is set to sizeof(WINDOWPLACEMENT) before the record goes to either
  // placement function. The fields add up to 44 bytes.
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;

typedef struct tagPAINTSTRUCT {
  // The context belongs to the BeginPaint and EndPaint pair: keep the record until EndPaint gets
  // it, and don't pass this context to ReleaseDC.
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// The callback returns nonzero to continue and zero to stop. The LPARAM is the caller's own value
// passed through, commonly a pointer to the state that collects results.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
// This is a plain void*, not a type made by DECLARE_HANDLE, so the compiler accepts other handles
// in its place.
typedef HANDLE HDWP;

// This lets the ATOM returned by class registration go where a class name is expected. The value
// is a number below 65536 and not text, so code that reads class names has to check IS_INTRESOURCE
// first.
#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))

// Classes.
WINBASEAPI ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
WINBASEAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass);
WINBASEAPI BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
WINBASEAPI BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW windowClass);
WINBASEAPI BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass);
WINBASEAPI int WINAPI GetClassNameW(HWND window, LPWSTR buffer, int maxCount);
WINBASEAPI ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index);
WINBASEAPI ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value);
// The result is 32 bits wide, enough for the style and the byte counts. Handles and the procedure
// address need GetClassLongPtrW on a 64-bit target.
WINBASEAPI DWORD WINAPI GetClassLongW(HWND window, int index);

// Windows.
WINBASEAPI HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                       int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param);
// An inline function rather than a macro: each argument is evaluated once and its type is checked,
// and the header can be included in many sources without duplicate definitions.
inline HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // The only thing added is an extended style of 0; the other arguments go on in the same order,
  // so a caller that needs a WS_EX_ style has to call CreateWindowExW directly.
  return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
WINBASEAPI BOOL WINAPI DestroyWindow(HWND window);
WINBASEAPI BOOL WINAPI IsWindow(HWND window);
WINBASEAPI BOOL WINAPI IsChild(HWND parent, HWND window);
WINBASEAPI HWND WINAPI GetParent(HWND window);
WINBASEAPI HWND WINAPI SetParent(HWND window, HWND newParent);
WINBASEAPI HWND WINAPI GetAncestor(HWND window, UINT flags);
WINBASEAPI HWND WINAPI GetWindow(HWND window, UINT relation);
WINBASEAPI HWND WINAPI GetTopWindow(HWND window);
WINBASEAPI HWND WINAPI GetDesktopWindow();
WINBASEAPI HWND WINAPI GetDlgItem(HWND dialog, int id);
WINBASEAPI int WINAPI GetDlgCtrlID(HWND window);
WINBASEAPI BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
WINBASEAPI BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam);
WINBASEAPI BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
WINBASEAPI HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
WINBASEAPI HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);

// Text and data.
WINBASEAPI BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text);
WINBASEAPI int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int maxCount);
// The length leaves out the terminating null, while the maxCount of GetWindowTextW includes it: a
// text of 5 units needs a buffer and a maxCount of 6.
WINBASEAPI int WINAPI GetWindowTextLengthW(HWND window);
WINBASEAPI LONG WINAPI GetWindowLongW(HWND window, int index);
WINBASEAPI LONG WINAPI SetWindowLongW(HWND window, int index, LONG value);
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index);
// By Windows convention the return value is the previous one, so zero can mean either a failure or
// an old value of zero. To tell them apart, clear the last error before the call and read it
// afterwards.
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
WINBASEAPI BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE data);
WINBASEAPI HANDLE WINAPI GetPropW(HWND window, LPCWSTR name);
WINBASEAPI HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name);

// State.
WINBASEAPI BOOL WINAPI ShowWindow(HWND window, int command);
WINBASEAPI BOOL WINAPI IsWindowVisible(HWND window);
WINBASEAPI BOOL WINAPI EnableWindow(HWND window, BOOL enable);
WINBASEAPI BOOL WINAPI IsWindowEnabled(HWND window);
WINBASEAPI BOOL WINAPI IsIconic(HWND window);
WINBASEAPI BOOL WINAPI IsZoomed(HWND window);

// Geometry.
WINBASEAPI BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
WINBASEAPI BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
WINBASEAPI BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
WINBASEAPI BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
// A RECT can be passed as two points with a count of 2, since it has the memory layout of two
// POINTs. HWND_DESKTOP on either side stands for screen coordinates.
WINBASEAPI int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
WINBASEAPI BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
WINBASEAPI BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
WINBASEAPI BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
WINBASEAPI BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
WINBASEAPI BOOL WINAPI GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
WINBASEAPI BOOL WINAPI SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
WINBASEAPI BOOL WINAPI BringWindowToTop(HWND window);
WINBASEAPI HWND WINAPI WindowFromPoint(POINT point);
WINBASEAPI HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);
// The three calls form a chain: pass the handle from here to DeferWindowPos, carry on with the
// handle each such call returns, since it may differ, and give the last one to EndDeferWindowPos.
// A null on the way means the batch is lost and must not be ended.
WINBASEAPI HDWP WINAPI BeginDeferWindowPos(int count);
WINBASEAPI HDWP WINAPI DeferWindowPos(HDWP positions, HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                                      UINT flags);
WINBASEAPI BOOL WINAPI EndDeferWindowPos(HDWP positions);

// Rectangles.
WINBASEAPI BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI SetRectEmpty(LPRECT rect);
WINBASEAPI BOOL WINAPI CopyRect(LPRECT dst, const RECT* src);
WINBASEAPI BOOL WINAPI IsRectEmpty(const RECT* rect);
WINBASEAPI BOOL WINAPI EqualRect(const RECT* a, const RECT* b);
// Left and top are inside, right and bottom are not: for {0, 0, 10, 10} the point (9, 9) is in and
// (10, 9) is out. Rectangles sharing an edge thus never both claim a point.
WINBASEAPI BOOL WINAPI PtInRect(const RECT* rect, POINT point);
WINBASEAPI BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
// Each side moves by the given amount, so the size changes by twice that: {10, 10, 20, 20}
// inflated by 5 and 5 becomes {5, 5, 25, 25}. Negative amounts shrink it.
WINBASEAPI BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
WINBASEAPI BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
WINBASEAPI BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b);

// Painting on the null device.
WINBASEAPI HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
WINBASEAPI BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);
WINBASEAPI BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
WINBASEAPI BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
WINBASEAPI BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
WINBASEAPI BOOL WINAPI UpdateWindow(HWND window);
WINBASEAPI BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
WINBASEAPI HDC WINAPI GetDC(HWND window);
WINBASEAPI HDC WINAPI GetWindowDC(HWND window);
// This pairs with GetDC and GetWindowDC and takes the same window that was passed to them.
WINBASEAPI int WINAPI ReleaseDC(HWND window, HDC dc);
WINBASEAPI HWND WINAPI WindowFromDC(HDC dc);
WINBASEAPI BOOL WINAPI LockWindowUpdate(HWND window);

// Focus, activation and capture.
WINBASEAPI HWND WINAPI SetFocus(HWND window);
WINBASEAPI HWND WINAPI GetFocus();
WINBASEAPI HWND WINAPI SetActiveWindow(HWND window);
WINBASEAPI HWND WINAPI GetActiveWindow();
WINBASEAPI HWND WINAPI GetForegroundWindow();
WINBASEAPI BOOL WINAPI SetForegroundWindow(HWND window);
WINBASEAPI HWND WINAPI SetCapture(HWND window);
WINBASEAPI HWND WINAPI GetCapture();
WINBASEAPI BOOL WINAPI ReleaseCapture();

// Global and local atoms.
WINBASEAPI ATOM WINAPI GlobalAddAtomW(LPCWSTR name);
// By Windows convention zero means success here, the opposite of GlobalAddAtomW, where zero is
// failure. Additions of the same name are counted, so each one needs its own delete.
WINBASEAPI ATOM WINAPI GlobalDeleteAtom(ATOM atom);
WINBASEAPI ATOM WINAPI GlobalFindAtomW(LPCWSTR name);
WINBASEAPI UINT WINAPI GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size);
WINBASEAPI ATOM WINAPI AddAtomW(LPCWSTR name);
WINBASEAPI ATOM WINAPI DeleteAtom(ATOM atom);
WINBASEAPI ATOM WINAPI FindAtomW(LPCWSTR name);
WINBASEAPI UINT WINAPI GetAtomNameW(ATOM atom, LPWSTR buffer, int size);

// System metrics and colours of the headless screen.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME 7
#define SM_CYFIXEDFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME 32
#define SM_CYSIZEFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_REMOTESESSION 0x1000

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
// As a class background this index is passed as (HBRUSH)(COLOR_WINDOW + 1), that is 6. The added 1
// keeps COLOR_SCROLLBAR, index 0, from looking like a null brush.
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

WINBASEAPI int WINAPI GetSystemMetrics(int index);
// The value is laid out as a COLORREF, so GetRValue and its companions take it apart. Zero is also
// the colour black and can't serve as a sign of failure.
WINBASEAPI DWORD WINAPI GetSysColor(int index);
