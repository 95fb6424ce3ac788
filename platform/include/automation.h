// automation.h - acting on the headless user interface as a person would, watching its modal windows and
// rendering windows as text. Used by tests and by the host.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "modal_window.h"
#include "windows.h"

namespace automation {

// What modal loops of the layer tell automation (see modal_window.h).
using ModalKind = platform::ModalKind;
using Modal = platform::ModalWindow;

PLATFORM_API const char* KindName(ModalKind kind);

// A handler answers a modal it recognises (typing, clicking, choosing) and returns true; false passes it on.
using ModalHandler = std::function<bool(const Modal&)>;
// Told about a modal that nobody answered, or that stayed idle after its answer; it is cancelled afterwards.
using UnexpectedModalHandler = std::function<void(const Modal&, std::u16string_view why)>;

// Handlers are asked newest first. Returns an id for RemoveModalHandler.
PLATFORM_API int AddModalHandler(ModalHandler handler);
PLATFORM_API void RemoveModalHandler(int id);
// With a handler set, no modal can wait for ever: an unanswered one is reported and cancelled at once, an answered
// one that then sits idle for idleTimeout milliseconds too. A null handler restores the default, where modal
// windows wait for the program (or a handler) to end them. Returns the handler it replaces.
PLATFORM_API UnexpectedModalHandler SetUnexpectedModalHandler(UnexpectedModalHandler handler,
                                                              DWORD idleTimeout = 10000);

// How long a modal may wait idle after its answer before it counts as stuck; INFINITE when nobody watches.
PLATFORM_API DWORD ModalIdleTimeout();

// Finding windows. Text comparisons ignore case and the '&' of mnemonics.
PLATFORM_API std::vector<HWND> TopLevelWindows();  // visible top-level windows of this thread, topmost first
PLATFORM_API HWND FindTopLevel(std::u16string_view caption);
PLATFORM_API HWND FindControl(HWND root, int id);  // any descendant
PLATFORM_API HWND FindControlByText(HWND root, std::u16string_view text, std::u16string_view className = {});
PLATFORM_API HWND FindControlByClass(HWND root, std::u16string_view className, int index = 0);

// Acting as a person. Clicks and keys are queued as a person's input is (after what was posted, with the pointer's
// position, GetKeyState answering for each message, characters made by TranslateMessage) and then handled
// until the thread's queue is idle. Each returns false when the control cannot take the action (gone, hidden,
// disabled).
PLATFORM_API bool Click(HWND control);
PLATFORM_API bool ClickButton(HWND root, std::u16string_view text);
PLATFORM_API bool SetCheck(HWND button, int state);  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
PLATFORM_API bool Type(HWND control, std::u16string_view text);
PLATFORM_API bool ReplaceText(HWND edit, std::u16string_view text);
// Presses a key on the focused window, through the dialog manager of its dialog when it has one.
PLATFORM_API bool PressKey(UINT virtualKey, bool shift = false, bool control = false);
PLATFORM_API bool SelectRow(HWND listOrCombo, int index, UINT mouseKeys = 0);  // MK_SHIFT, MK_CONTROL
PLATFORM_API bool SelectRowByText(HWND listOrCombo, std::u16string_view text);
PLATFORM_API bool DoubleClickRow(HWND list, int index);
// The open popup menu (and its submenus): choose by command id or by a path of texts ("Source/Commit").
PLATFORM_API bool ChooseMenuItem(UINT id);
PLATFORM_API bool ChooseMenuItemByText(std::u16string_view path);
PLATFORM_API bool CancelMenu();
// A window's menu bar.
PLATFORM_API bool PickMenuItem(HWND window, UINT id);
PLATFORM_API bool PickMenuItemByText(HWND window, std::u16string_view path);
// As the close box does.
PLATFORM_API bool Close(HWND window);
// The mouse alone, one step at a time, at a point of the window's client area: a button pressed, the pointer
// moved with what is held, the button let go; each handled before it returns. While a window holds the capture
// the step goes to it, the point mapped into it, as the hardware's would.
PLATFORM_API bool MousePress(HWND window, POINT at, bool rightButton = false);
PLATFORM_API bool MouseMove(HWND window, POINT at);
PLATFORM_API bool MouseRelease(HWND window, POINT at, bool rightButton = false);
// As a person drags the window's border to that outer size (the window's tracking limits apply), or presses its
// maximize box; false when the window is gone.
PLATFORM_API bool ResizeWindow(HWND window, int width, int height);
PLATFORM_API bool MaximizeWindow(HWND window);
// Handles every message that is waiting, through the dialog manager of the window it is for.
PLATFORM_API void PumpMessages();

// Tree views. Items are found by the path of their texts from the top ("Workspace/Library/w_main"), ignoring
// case; each action is done as a person does it, with the mouse on the item's button, label or state image.
PLATFORM_API HTREEITEM FindTreeItem(HWND tree, std::u16string_view path);
// Opens (or closes) an item with its button; true when it ends up in that state.
PLATFORM_API bool ExpandTreeItem(HWND tree, HTREEITEM item, bool expand = true);
PLATFORM_API bool SelectTreeItem(HWND tree, HTREEITEM item);
PLATFORM_API bool DoubleClickTreeItem(HWND tree, HTREEITEM item);
PLATFORM_API bool RightClickTreeItem(HWND tree, HTREEITEM item);
// One click on the item's state image; false when the item shows none.
PLATFORM_API bool ClickTreeItemStateIcon(HWND tree, HTREEITEM item);
// Clicks the state image until the item shows state image 2 (checked) or 1 (unchecked).
PLATFORM_API bool CheckTreeItem(HWND tree, HTREEITEM item, bool checked);
// Edits the label as F2 would (the tree asks its parent first), types the text and presses Enter.
PLATFORM_API bool RenameTreeItem(HWND tree, HTREEITEM item, std::u16string_view text);
// Presses a button on the item and moves away: the tree reports the start of a drag.
PLATFORM_API bool DragTreeItem(HWND tree, HTREEITEM item, bool rightButton = false);

// List views, by row; rows are found by their label.
PLATFORM_API int FindListRow(HWND list, std::u16string_view text);
PLATFORM_API bool SelectListRow(HWND list, int row, UINT mouseKeys = 0);  // MK_SHIFT, MK_CONTROL
PLATFORM_API bool DoubleClickListRow(HWND list, int row);
PLATFORM_API bool RightClickListRow(HWND list, int row);
PLATFORM_API bool CheckListRow(HWND list, int row, bool checked);
PLATFORM_API bool RenameListRow(HWND list, int row, std::u16string_view text);
PLATFORM_API bool DragListRow(HWND list, int row, bool rightButton = false);
// Clicks a column's header.
PLATFORM_API bool ClickColumn(HWND list, int column);

// Tabs, property sheets and wizards.
PLATFORM_API bool SelectTab(HWND tab, int index);
// Shows a page of a property sheet by clicking its tab.
PLATFORM_API bool ShowPropertyPage(HWND sheet, int index);
// The page shown now, or null.
PLATFORM_API HWND CurrentPropertyPage(HWND sheet);

// File dialogs: the folder they show, and a choice made as a person does: the dialog goes to the folder of the
// first full path given, the names are picked in its list (or typed when they are not there), then OK. True when
// the dialog took the choice and closed.
PLATFORM_API std::u16string FileDialogFolder(HWND dialog);
PLATFORM_API bool ChooseFiles(HWND dialog, const std::vector<std::u16string>& names);
// The folder picker: its tree opened down to the folder, the folder selected, then OK.
PLATFORM_API bool ChooseFolder(HWND picker, std::u16string_view path);

// The drag a Drag modal stands for: what it carries and the effects its source allows.
struct DragInfo {
  IDataObject* data = nullptr;
  DWORD allowedEffects = 0;
};
// False when no drag is running on this thread.
PLATFORM_API bool CurrentDrag(DragInfo* info);
// Drops the running drag with that effect; false when no drag runs or the source does not allow the effect.
// Cancelling the modal lets the drag go without a drop.
PLATFORM_API bool Drop(DWORD effect);
// Moves the running drag over a window, at a point of its client area, with MK_SHIFT/MK_CONTROL held as given;
// answers the effect that the drop target there offers (none without a drag or a target).
PLATFORM_API DWORD DragOver(HWND window, POINT client, DWORD keyState = 0);
// Releases the running drag there; the target's effect is the drag's result. The drag is over afterwards.
PLATFORM_API DWORD DropOn(HWND window, POINT client, DWORD keyState = 0);

// What was copied onto a window from pixel bitmaps, as a canvas-painted control paints itself: its client size,
// its pixels (blue, green, red, unused; white where nothing was copied), a digest of them and the times of the
// copies (GetTickCount), oldest first. False when nothing was ever copied onto the window.
struct WindowCanvas {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bgra;
  unsigned long long digest = 0;
  std::vector<DWORD> paintTimes;
  COLORREF PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const unsigned char* pixel = bgra.data() + (static_cast<size_t>(y) * width + x) * 4;
    return RGB(pixel[2], pixel[1], pixel[0]);
  }
};
PLATFORM_API bool ReadWindowCanvas(HWND window, WindowCanvas* out);

// The visual theme SetWindowTheme gave the window; empty for the default look.
PLATFORM_API std::u16string WindowTheme(HWND window);

// A text rendering of a window and its children: class, id, text, the states that matter, list rows.
PLATFORM_API std::u16string Render(HWND window);
PLATFORM_API std::string RenderUtf8(HWND window);

}  // namespace automation
