// multi_tree.cpp - the two-pane control and its tree panes.
#include "objectbrowser/multi_tree.h"

#include <qxshr190.h>
#include <qxshr190/image_lists.h>

#include <algorithm>

namespace qxlib::browser {
namespace {

// Registers and runs a control with two tree panes side by side and a splitter the user drags
// between them. The registration function derives the pane class from an existing tree class and
// has to run before a control is created, because creating the control creates both panes.
// MainProc keeps the split as a ratio, and a change of size, a finished drag or showing or hiding
// the right pane all lead to LayOut, which then leaves the redrawing to WM_PAINT. PaneProc adds a
// context menu and notices to the tree's own behaviour and reports to the control's parent, two
// levels above the pane.
constexpr char16_t kIdeTreeClass[] = u"QXTreeView32_100";
// The tree class's original window procedure, filled in at registration. While it is null, pane
// messages that would go to the tree return 0.
WNDPROC g_treeProc = nullptr;
// Notice records live outside any function because a posted message carries only their address and
// is read after the poster has returned. Commands and clicks have one each, so a command sent
// while a click is still queued does not overwrite it.
NMHDR g_commandNotice{};
NMHDR g_clickNotice{};

void* Allocate(ShrPool* pool, size_t size) { return ShrHeapAlloc(pool, size, 0); }

// The area where the splitter can be grabbed: the client less the margins.
RECT HitArea(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.left + 3, client.top + 5, client.right - 3, client.bottom - 5};
}

// The right edge is exclusive but the bottom edge is inclusive: a client of 400 by 300 gives 3 to
// 396 across and 5 to 295 down.
bool InHitArea(const RECT& area, int x, int y) {
  return area.left <= x && x < area.right && area.top <= y && y <= area.bottom;
}

// Inverting the same rectangle twice restores the pixels, so one call both draws and erases the
// splitter outline. An empty outline, as at the start of a drag, draws nothing.
void InvertOutline(HWND window, const RECT& outline) {
  if (outline.right <= outline.left) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  PatBlt(dc, outline.left, outline.top, outline.right - outline.left, outline.bottom - outline.top, DSTINVERT);
  ReleaseDC(window, dc);
}

// The size comes from the window itself, not from the message, so callers may send WM_SIZE with
// zero parameters to force a new layout.
void LayOut(HWND window, MultiTreeState* state) {
  RECT client{};
  GetClientRect(window, &client);
  int width = client.right, height = client.bottom;
  constexpr UINT kMove = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
  // The right pane's enabled flag decides between two panes and one. The 12 pixels are a margin of
  // 3 on each side and a gap of 6: a width of 412 at ratio 0.5 puts the left pane at 3 to 203 and
  // the right one at 209 to 409.
  if (IsWindowEnabled(state->right)) {
    int available = width - 12;
    int left = static_cast<int>(available * state->ratio);
    SetWindowPos(state->left, nullptr, 3, 5, left, height - 8, kMove);
    SetWindowPos(state->right, nullptr, left + 9, 5, available - left, height - 8, kMove);
  } else {
    SetWindowPos(state->left, nullptr, 3, 5, width - 6, height - 8, kMove);
  }
  // Drawing in both panes stays off until PaintFrames turns it on again, so the invalidation below
  // is needed: without the WM_PAINT it causes, the panes would stay blank.
  SendMessageW(state->left, WM_SETREDRAW, FALSE, 0);
  SendMessageW(state->right, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(window, nullptr, TRUE);
}

void PaintFrames(HWND window, MultiTreeState* state) {
  HDC dc = GetDC(window);
  for (HWND pane : {state->left, state->right}) {
    if (!IsWindowVisible(pane)) continue;
    RECT frame{};
    GetWindowRect(pane, &frame);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&frame), 2);
    // The frame lies two pixels outside the pane, within the margins and the gap that LayOut
    // leaves free.
    InflateRect(&frame, 2, 2);
    if (dc) ShrDraw3dFrame(dc, &frame, EDGE_SUNKEN, BF_RECT);
  }
  if (dc) ReleaseDC(window, dc);
  // This happens even when no device context was available, since the panes would otherwise keep
  // their drawing switched off. A hidden pane is passed over.
  for (HWND pane : {state->left, state->right}) {
    if (!IsWindowVisible(pane)) continue;
    SendMessageW(pane, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
}

void DragTo(HWND window, MultiTreeState* state, int x, int y) {
  state->moved = 1;
  RECT area = HitArea(window);
  // The splitter stays 30 pixels inside the grab area on both sides. In a control too narrow for
  // that, upper falls below lower and lower wins.
  int lower = area.left + 30, upper = area.right - 30;
  int wanted = x;
  // A position left of the control comes as a large unsigned number; it is read signed, so it is below.
  if (x < lower) x = lower;
  if (x > upper) x = std::max(upper, lower);
  // When the position was limited, the mouse pointer is moved back too, so it stays on the
  // outline.
  if (x != wanted) {
    POINT screen{x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
  }
  RECT client{};
  GetClientRect(window, &client);
  // The old outline has to be inverted away before the new one is stored, or its trace would stay
  // on the screen.
  InvertOutline(window, state->outline);
  state->outline = {x - 2, 5, x + 2, client.bottom - 3};
  InvertOutline(window, state->outline);
}

// Also runs for a button release without a drag; moved is then 0 and the split stays as it was.
void EndDrag(HWND window, MultiTreeState* state) {
  ReleaseCapture();
  state->dragging = 0;
  if (!state->moved) return;
  state->moved = 0;
  RECT client{};
  GetClientRect(window, &client);
  int available = client.right - 12;
  // This reverses LayOut's sum: in a width of 412, a drop at x = 205 leaves the outline's left
  // edge at 203, and (203 - 3) / 400 gives 0.5. Without usable width the initial ratio of 0.4 is
  // taken.
  float ratio = available > 0 ? static_cast<float>(state->outline.left - 3) / static_cast<float>(available) : 0.4f;
  state->ratio = std::clamp(ratio, 0.0f, 1.0f);
  SendMessageW(window, WM_SIZE, 0, 0);
}

// Hides the right pane for 1, shows it for 2, and only lays out again for other values. The split
// is measured before hiding, because the left pane then takes the full width: panes of 160 and 240
// give 0.4.
void ShowRightPane(HWND window, MultiTreeState* state, WPARAM show) {
  if (show == 1) {
    RECT left{}, right{};
    GetClientRect(state->left, &left);
    GetClientRect(state->right, &right);
    int total = left.right + right.right;
    // Both panes without width say nothing about the split: keep it.
    if (total > 0) state->ratio = std::clamp(static_cast<float>(left.right) / static_cast<float>(total), 0.0f, 1.0f);
    ShowWindow(state->right, SW_HIDE);
    EnableWindow(state->right, FALSE);
  } else if (show == 2) {
    EnableWindow(state->right, TRUE);
    ShowWindow(state->right, SW_SHOW);
  }
  SendMessageW(window, WM_SIZE, 0, 0);
}

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The panes' notices, one for each line they add or drop, pass on without looking up the control's state.
  if (message == WM_NOTIFY) {
    SendMessageW(GetParent(window), WM_NOTIFY, wParam, lParam);
    return 0;
  }
  auto* state = static_cast<MultiTreeState*>(ShrDialogGetContext(window));
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      auto* owner = static_cast<BrowserState*>(create->lpCreateParams);
      ShrPool* pool = owner ? owner->pool : nullptr;
      state = static_cast<MultiTreeState*>(Allocate(pool, sizeof(MultiTreeState)));
      // Returning -1 makes the creation of the window fail.
      if (!state) return -1;
      state->owner = owner;
      state->pool = pool;
      DWORD style = static_cast<DWORD>(create->style);
      TreePaneCreateInfo leftInfo{owner, kLeftPaneId}, rightInfo{owner, kRightPaneId};
      state->left = CreateWindowExW(0, kTreePaneClass, u"", style | 0x33, 0, 0, 0, 0, window, nullptr,
                                    create->hInstance, &leftInfo);
      state->right = CreateWindowExW(0, kTreePaneClass, u"", style | 0x13, 0, 0, 0, 0, window, nullptr,
                                     create->hInstance, &rightInfo);
      state->ratio = 0.4f;
      state->sizing = LoadCursorW(nullptr, MAKEINTRESOURCEW(32644));
      // The state is attached only once both panes exist, so messages that reach the control
      // before this find no state; that is why the other cases test for null.
      ShrDialogAttach(window, state);
      return 0;
    }
    case WM_DESTROY:
      if (state) ShrHeapFree(state->pool, state);
      return 0;
    case WM_SIZE:
      if (state) LayOut(window, state);
      return 0;
    case WM_PAINT: {
      // The default handling comes first because it erases the background, which would wipe out
      // frames drawn earlier.
      LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      if (state) PaintFrames(window, state);
      return result;
    }
    case WM_MOUSEMOVE: {
      if (!state) return 0;
      int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      if (InHitArea(HitArea(window), x, y)) SetCursor(state->sizing);
      // Tested apart from the grab area: with the mouse captured, moves arrive from outside the
      // control too and must still move the splitter.
      if (state->dragging) DragTo(window, state, x, y);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      if (!state || !InHitArea(HitArea(window), x, y)) return 0;
      state->dragging = 1;
      state->moved = 0;
      state->outline = {};
      SetCapture(window);
      return 0;
    }
    case WM_LBUTTONUP:
      if (state) EndDrag(window, state);
      return 0;
    case MTM_SHOWRIGHTPANE:
      if (state) ShowRightPane(window, state, wParam);
      return 0;
    case MTM_GETPANE:
      if (!state) return 0;
      return reinterpret_cast<LRESULT>(wParam == 1 ? state->left : wParam == 2 ? state->right : nullptr);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Only these menu commands are reported to the control's parent, so a new popup command needs its
// id here.
bool IsForwardedCommand(UINT id) {
  return (id >= 20048 && id <= 20055) || id == 20059 || id == 20060 || id == 20114;
}

void Notify(HWND pane, NMHDR* record, UINT id, int code, bool send) {
  record->hwndFrom = pane;
  record->idFrom = id;
  record->code = static_cast<UINT>(code);
  // The pane's parent is the control, so the notice goes past it to the window that holds the
  // control.
  HWND grandparent = GetParent(GetParent(pane));
  if (send)
    SendMessageW(grandparent, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(record));
  else
    PostMessageW(grandparent, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(record));
}

// A member line of the right pane: no class of its own and a member index.
bool IsMemberLine(const BrowserListNode* node) {
  return node && IsNoClass(node->classId) && node->memberIndex != kNoMember;
}

void InsertMenuString(HMENU menu, UINT position, UINT id, UINT textId) {
  // A longer text is cut to 120 characters and the terminator; a text that can't be loaded leaves
  // the menu line empty.
  WCHAR text[121] = {};
  LoadStringW(Instance(), textId, text, 121);
  MENUITEMINFOW item{};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE;
  item.fType = MFT_STRING;
  item.wID = id;
  item.dwTypeData = text;
  ShrMenuInsertItem(menu, position, TRUE, &item);
}

void InsertMenuSeparator(HMENU menu, UINT position) {
  MENUITEMINFOW item{};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_FTYPE;
  item.fType = MFT_SEPARATOR;
  ShrMenuInsertItem(menu, position, TRUE, &item);
}

void ShowContextMenu(HWND pane, TreePaneState* state, LPARAM lParam) {
  TVHITTESTINFO hit{};
  hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  // The line under the pointer is selected first, since the test for a member line below reads the
  // selection. A click beside the lines keeps the old one.
  if (HTREEITEM item = TreeView_HitTest(pane, &hit)) TreeView_SelectItem(pane, item);
  bool member = IsMemberLine(BrowserTree_GetSelectedData(pane));
  if (member) {
    // The positions fit a popup with nine lines of its own: two lines in front move those to 2 to
    // 10, so the second separator lands at 11 and the last command at 12.
    InsertMenuString(state->popup, 0, 20060, 30459);
    InsertMenuSeparator(state->popup, 1);
    InsertMenuSeparator(state->popup, 11);
    InsertMenuString(state->popup, 12, 20114, 30464);
  }
  Notify(pane, &g_clickNotice, 0, MTN_PANECLICK, false);
  POINT screen = hit.pt;
  ClientToScreen(pane, &screen);
  if (ShrMenuTrackPopup(state->popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, pane, nullptr)) UpdateWindow(pane);
  if (member) {
    // The extra lines come out again because the popup is reused. With the first separator and
    // 20060 gone, the second separator has moved from 11 to 9, so this order and these positions
    // belong together.
    RemoveMenu(state->popup, 1, MF_BYPOSITION);
    RemoveMenu(state->popup, 20060, MF_BYCOMMAND);
    RemoveMenu(state->popup, 9, MF_BYPOSITION);
    RemoveMenu(state->popup, 20114, MF_BYCOMMAND);
  }
}

// Reports a click only when it hits the text of the selected line; the tree must have handled the
// button first, so that the selection is the new one.
void ReportClick(HWND pane, LPARAM lParam) {
  HTREEITEM caret = TreeView_GetSelection(pane);
  RECT text{};
  if (!caret || !TreeView_GetItemRect(pane, caret, &text, TRUE)) return;
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (PtInRect(&text, at)) Notify(pane, &g_clickNotice, 0, MTN_PANECLICK, false);
}

// The messages that use a pane's state; the tree's own, several for each line, go on without looking it up.
bool UsesPaneState(UINT message) {
  // PaneProc gets a null state for a message that is not listed here, so a new case that needs the
  // state must be added to this list as well.
  switch (message) {
    case WM_DESTROY:
    case WM_RBUTTONDOWN:
    case MTM_SETMENUTEXT:
    case MTM_CHECKMENUITEM:
    case MTM_GETMENUSTATE:
    case MTM_ENABLEMENUITEM: return true;
    default: return false;
  }
}

LRESULT PaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = UsesPaneState(message) ? static_cast<TreePaneState*>(ShrDialogGetContext(pane)) : nullptr;
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      auto* info = static_cast<TreePaneCreateInfo*>(create->lpCreateParams);
      ShrPool* pool = info && info->owner ? info->owner->pool : nullptr;
      state = static_cast<TreePaneState*>(Allocate(pool, sizeof(TreePaneState)));
      if (state) {
        state->owner = info ? info->owner : nullptr;
        state->pool = pool;
        state->menu = LoadMenuW(create->hInstance, MAKEINTRESOURCEW(info ? info->paneId : 0));
        // The popup is a submenu of the loaded menu and is destroyed along with it, so WM_DESTROY
        // releases only the menu.
        state->popup = state->menu ? GetSubMenu(state->menu, 0) : nullptr;
        ShrDialogAttach(pane, state);
      }
      break;
    }
    case WM_DESTROY:
      if (state) {
        ShrMenuDestroy(state->menu);
        ShrHeapFree(state->pool, state);
        state = nullptr;
      }
      break;
    case WM_COMMAND:
      if (lParam == 0 && IsForwardedCommand(LOWORD(wParam)))
        Notify(pane, &g_commandNotice, LOWORD(wParam), MTN_MENUCOMMAND, true);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      PL_SetBrowserLeftFocus(pane);
      break;
    case MTM_SETMENUTEXT:
      if (state) ShrMenuModifyItem(state->popup, static_cast<UINT>(wParam), 0, wParam, reinterpret_cast<LPCWSTR>(lParam));
      break;
    case MTM_CHECKMENUITEM:
      if (state) CheckMenuItem(state->popup, static_cast<UINT>(wParam), static_cast<UINT>(lParam));
      break;
    case MTM_GETMENUSTATE:
      if (!state) return 0;
      // lParam is the mask of state bits asked for. For an id that is not in the popup
      // GetMenuState returns all bits set, so the answer is the mask itself.
      return static_cast<LRESULT>(GetMenuState(state->popup, static_cast<UINT>(wParam), MF_BYCOMMAND) & lParam);
    case MTM_ENABLEMENUITEM:
      if (state) EnableMenuItem(state->popup, static_cast<UINT>(wParam), static_cast<UINT>(lParam));
      break;
    default:
      break;
  }
  // Cases that end in break still reach the original tree here. The click and menu work follows it
  // and so sees the tree's updated selection.
  LRESULT result = g_treeProc ? CallWindowProcW(g_treeProc, pane, message, wParam, lParam) : 0;
  if (message == WM_KILLFOCUS) PostMessageW(GetParent(GetParent(pane)), WM_KILLFOCUS, wParam, lParam);
  if (message == WM_LBUTTONDOWN) ReportClick(pane, lParam);
  if (message == WM_RBUTTONDOWN && state) ShowContextMenu(pane, state, lParam);
  return result;
}

}  // namespace

// Both functions return null as long as the control has no state attached.
HWND LeftPane(HWND panes) { return reinterpret_cast<HWND>(SendMessageW(panes, MTM_GETPANE, 1, 0)); }
HWND RightPane(HWND panes) { return reinterpret_cast<HWND>(SendMessageW(panes, MTM_GETPANE, 2, 0)); }

}  // namespace qxlib::browser

using namespace qxlib::browser;

void PL_RegisterMultiTreeClasses(HINSTANCE instance) {
  WNDCLASSEXW tree{};
  tree.cbSize = sizeof(tree);
  // If the tree class is not registered yet, the pane class is left out and later pane creation
  // fails; the control class is registered either way.
  if (GetClassInfoExW(nullptr, kIdeTreeClass, &tree)) {
    g_treeProc = tree.lpfnWndProc;
    // The tree's own extra window bytes stay in place and the added ones come behind them.
    tree.cbWndExtra += 4;
    tree.lpfnWndProc = QXTree_SubProc;
    tree.lpszClassName = kTreePaneClass;
    tree.hInstance = instance;
    RegisterClassExW(&tree);
  }
  WNDCLASSEXW control{};
  control.cbSize = sizeof(control);
  control.style = CS_GLOBALCLASS;
  control.lpfnWndProc = QXMultiTree_MainProc;
  control.cbWndExtra = 4;
  control.hInstance = instance;
  control.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  control.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  control.lpszClassName = kMultiTreeClass;
  RegisterClassExW(&control);
}

void PL_UnregisterMultiTreeClass(HINSTANCE instance) { UnregisterClassW(kMultiTreeClass, instance); }

LRESULT QXMultiTree_MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = MainProc(window, message, wParam, lParam);
  ShrDialogDefault(window, message);
  return result;
}

LRESULT QXTree_SubProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The tree's own messages, several for each line read, go straight to it: the pane adds nothing to them.
  if (message >= TV_FIRST && message < TV_FIRST + 0x100)
    return g_treeProc ? CallWindowProcW(g_treeProc, window, message, wParam, lParam) : 0;
  LRESULT result = PaneProc(window, message, wParam, lParam);
  ShrDialogDefault(window, message);
  return result;
}
