// multi_tree.h - the Browser's two-pane control: two tree panes side by side with a splitter between them. The
// panes are the IDE's tree control with a context menu that reports its commands to the Browser.
#pragma once

#include <windows.h>

#include "objectbrowser/browser_helpers.h"

inline constexpr UINT MTM_SHOWRIGHTPANE = WM_USER + 257;
inline constexpr UINT MTM_GETPANE = WM_USER + 258;
inline constexpr UINT MTM_SETMENUTEXT = WM_USER + 259;
inline constexpr UINT MTM_CHECKMENUITEM = WM_USER + 260;
inline constexpr UINT MTM_GETMENUSTATE = WM_USER + 261;
inline constexpr UINT MTM_ENABLEMENUITEM = WM_USER + 262;
inline constexpr int MTN_MENUCOMMAND = -420;
inline constexpr int MTN_PANECLICK = -421;

inline constexpr char16_t kMultiTreeClass[] = u"QXMultiTree190";
inline constexpr char16_t kTreePaneClass[] = u"QXTreeBrowSub190";
inline constexpr int kLeftPaneId = 20046;
inline constexpr int kRightPaneId = 20047;

namespace qxlib::browser {

// What the control keeps; bound to its window.
struct MultiTreeState {
  float ratio;
  HWND left;
  HWND right;
  RECT outline;
  HCURSOR sizing;
  LONG dragging;
  LONG moved;
  BrowserState* owner;
  ShrPool* pool;
};

struct TreePaneCreateInfo {
  BrowserState* owner;
  LONG paneId;
};

struct TreePaneState {
  BrowserState* owner;
  HMENU menu;
  HMENU popup;
  ShrPool* pool;
};

HWND LeftPane(HWND panes);
HWND RightPane(HWND panes);

}  // namespace qxlib::browser

QX_BROWSER_EXPORT void PL_RegisterMultiTreeClasses(HINSTANCE instance);
QX_BROWSER_EXPORT void PL_UnregisterMultiTreeClass(HINSTANCE instance);
QX_BROWSER_EXPORT LRESULT QXMultiTree_MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QX_BROWSER_EXPORT LRESULT QXTree_SubProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QX_BROWSER_EXPORT HWND PL_SetBrowserLeftFocus(HWND window);
