// tree_view.h - the state of a tree view window, shared by its message handlers.
#pragma once

#include <memory>

#include "commctrl/notify.h"
#include "commctrl/tree_model.h"
#include "commctrl/shared_state.h"
#include "user/window_manager.h"

namespace platform::commctrl {

struct TreeState {
  HWND window = nullptr;
  TreeModel model;
  // Items are named by handle between messages: a notification may delete any of them.
  HTREEITEM caret = nullptr;
  HTREEITEM dropHilite = nullptr;
  HTREEITEM firstVisible = nullptr;
  HTREEITEM insertMark = nullptr;
  BOOL insertMarkAfter = FALSE;
  HIMAGELIST normalImages = nullptr;
  HIMAGELIST stateImages = nullptr;
  bool ownsStateImages = false;  // the check boxes of TVS_CHECKBOXES
  int indent = 19;
  int customHeight = 0;
  HFONT font = nullptr;
  COLORREF background = CLR_NONE;
  COLORREF textColor = CLR_NONE;
  COLORREF lineColor = CLR_DEFAULT;
  COLORREF insertMarkColor = 0;
  DWORD extendedStyle = 0;
  HWND edit = nullptr;
  HTREEITEM editing = nullptr;
  int sorting = 0;  // structure changes are refused while a sort calls back
  bool redraw = true;
  int scrollX = 0;
  // A button pressed on an item: a click when it comes up, a drag when the mouse moves away first.
  struct Press {
    HTREEITEM item = nullptr;
    POINT at{};
    UINT button = 0;  // MK_LBUTTON or MK_RBUTTON
  } press;
};

// The state of a tree view window (a shared reference keeps it alive while a handler runs), or null.
inline std::shared_ptr<TreeState> TreeOf(HWND window) { return SharedStateOf<TreeState>(window); }

// What the handlers of the tree's messages share. Each takes item handles, and finds the item again after
// every notification, since the parent may delete it meanwhile.
namespace tree {

constexpr int kLabelPadding = 2;  // on each side of a label's text
constexpr int kTextBuffer = MAX_PATH;
constexpr UINT kNotifyMask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;

// Where each part of a visible item's row lies.
struct RowLayout {
  RECT row{};         // the whole row across the client area
  int levelLeft = 0;  // where the item's own part starts
  bool hasButton = false;
  RECT stateIcon{};
  RECT icon{};
  RECT label{};
};

using user::StyleOf;
void Refresh(TreeState& st);
TVITEMW AskDisplayInfo(TreeState& st, HTREEITEM handle, UINT mask, LPWSTR buffer, int size);
std::u16string DisplayText(TreeState& st, TreeItem* item);
bool HasChildren(TreeState& st, TreeItem* item);
TVITEMW NotifyItem(TreeItem* item);
LRESULT NotifyTree(TreeState& st, UINT code, UINT action, TreeItem* oldItem, TreeItem* newItem, POINT at = {});
int ItemHeight(TreeState& st);
int PageRows(TreeState& st);
int StateIndexOf(const TreeItem* item);
RowLayout Layout(TreeState& st, TreeItem* item, int row);
HTREEITEM HitTest(TreeState& st, POINT at, UINT* flags);
void UpdateScrollBar(TreeState& st);
void UpdateScrollBar(TreeState& st, int page);
void ScrollToRow(TreeState& st, int row);
void ScrollToRow(TreeState& st, int row, int page);
void KeepFirstVisibleValid(TreeState& st);
bool EnsureVisible(const std::shared_ptr<TreeState>& st, HTREEITEM handle);
BOOL Select(const std::shared_ptr<TreeState>& st, HTREEITEM handle, UINT cause);
void SetDropHilite(TreeState& st, HTREEITEM handle);
BOOL DeleteItem(const std::shared_ptr<TreeState>& st, HTREEITEM handle);
bool Expand(const std::shared_ptr<TreeState>& st, HTREEITEM handle, UINT code, bool byUser);
HTREEITEM InsertItem(const std::shared_ptr<TreeState>& st, const TVINSERTSTRUCTW* insert);
BOOL GetItem(const std::shared_ptr<TreeState>& st, TVITEMEXW* out);
BOOL SetItem(const std::shared_ptr<TreeState>& st, const TVITEMEXW* in);
HTREEITEM NextItem(TreeState& st, UINT relation, HTREEITEM handle);
BOOL SortByText(const std::shared_ptr<TreeState>& st, HTREEITEM handle, bool recurse);
BOOL SortByCallback(const std::shared_ptr<TreeState>& st, const TVSORTCB* sort);
HWND EditLabel(const std::shared_ptr<TreeState>& st, HTREEITEM handle);
BOOL EndEdit(const std::shared_ptr<TreeState>& st, bool cancel);
void MakeCheckBoxImages(TreeState& st);
POINT PointOf(LPARAM lParam);
void ButtonDown(const std::shared_ptr<TreeState>& st, POINT at, UINT button);
void ButtonUp(const std::shared_ptr<TreeState>& st, POINT at, UINT button);
void MouseMove(const std::shared_ptr<TreeState>& st, POINT at, WPARAM keys);
void DoubleClick(const std::shared_ptr<TreeState>& st, POINT at, UINT button);
void KeyDown(const std::shared_ptr<TreeState>& st, WPARAM key);
void Scroll(const std::shared_ptr<TreeState>& st, WPARAM request);

}  // namespace tree

}  // namespace platform::commctrl
