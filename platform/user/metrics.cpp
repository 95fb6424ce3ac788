// metrics.cpp - system metrics, colours and the frame sizes of the headless screen.
#include "user/metrics.h"

namespace platform::user {

// Returns how much the frame, caption, menu bar and scroll bars take from each side of a window.
// The parts add up: a captioned, non-sizing window with a menu and no edge styles has kDialogFrame
// + kCaption + kMenuBar on top and kDialogFrame on the other sides.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu) {
  int frame = 0;
  // Only the widest applicable frame counts, so the order matters: WS_CAPTION includes both the
  // WS_BORDER and WS_DLGFRAME bits, and such a window must get the dialog frame, not the thin
  // border.
  if (style & WS_THICKFRAME)
    frame = kSizingFrame;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = kDialogFrame;
  else if (style & WS_BORDER)
    frame = kBorder;
  // Edges come on top of the frame, and both can apply together.
  if (exStyle & WS_EX_CLIENTEDGE) frame += kEdge;
  if (exStyle & WS_EX_STATICEDGE) frame += kBorder;
  RECT insets{frame, frame, frame, frame};
  // WS_CAPTION is two bits, so both are compared; a plain non-zero test would give a caption to a
  // window with only WS_BORDER.
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += kCaption;
  if (menu) insets.top += kMenuBar;
  if (style & WS_VSCROLL) insets.right += kScrollBar;
  if (style & WS_HSCROLL) insets.bottom += kScrollBar;
  return insets;
}

}  // namespace platform::user

// Uses the same constants as NonClientInsets, so reported sizes agree with the frames computed
// there. An index not listed returns 0.
WINBASEAPI int WINAPI GetSystemMetrics(int index) {
  using namespace platform::user;
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXVIRTUALSCREEN: case SM_CXMAXIMIZED: case SM_CXMAXTRACK:
      return kScreenWidth;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: case SM_CYMAXIMIZED: case SM_CYMAXTRACK:
      return kScreenHeight;
    case SM_CYFULLSCREEN: return kScreenHeight - kCaption;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB:
      return kScrollBar;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER: case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME: case SM_CYFRAME: return kSizingFrame;
    case SM_CXEDGE: case SM_CYEDGE: return kEdge;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return kMenuBar;
    case SM_CXSIZE: case SM_CYSIZE: return kCaption - 2;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT: case SM_CMONITORS: return 1;
    default: return 0;
  }
}

// The position in the table is the colour index, so entries must not be reordered: index 5 gives
// white.
WINBASEAPI DWORD WINAPI GetSysColor(int index) {
  static const COLORREF kColors[] = {
      RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
      RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
      RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
      RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
      RGB(240, 240, 240)};
  // The table has 31 entries, so 0 to 30 are accepted. Anything else, such as -1 or 31, returns 0,
  // which is also the value of black.
  if (index < 0 || index >= static_cast<int>(sizeof(kColors) / sizeof(kColors[0]))) return 0;
  return kColors[index];
}
