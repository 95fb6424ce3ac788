// ole.h - what the object browser's OLE tab and its print view ask of the virtual machine: browsing the OLE
// classes of the registry in the browser's two panes, the machine's error display, and the settings of the
// rich-text control.
#pragma once

#include <windows.h>

#ifndef QXVMAPI
#define QXVMAPI extern "C" __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------------------------------------
// The OLE tab. The classes are those of HKEY_CLASSES_ROOT\CLSID, in this layout of our own:
//   CLSID\{clsid}                   default value: the class's name (the key's name when it has none)
//   CLSID\{clsid}\ProgID            default value: its programmatic identifier
//   CLSID\{clsid}\Interfaces\{iid}  one subkey per interface it implements
//   Interface\{iid}                 default value: the interface's name (the identifier when it has none)
// The left pane lists one line per class, sorted by name; opening a class lists its ProgID and then its
// interfaces by name. The right pane, which the browser hides on this tab, is emptied. Lines carry no line
// data: the browse keeps what each stands for itself, until VmReleaseObject.

// Starts the browse in the two panes (tree views); the other arguments are not read. The number of classes
// listed, or a negative HRESULT: E_INVALIDARG when the left pane is not a window, or the registry's failure.
QXVMAPI LONG VmOleBrowseBegin(HWND left, HWND right, LONG reserved1, LONG reserved2);
// Handles a pane's TVN_ITEMEXPANDINGW: the first opening of a class lists its lines. Answers 0, which lets the
// line open; also for a notification of another browse, pane or kind.
QXVMAPI LONG VmOleBrowseExpand(HWND left, HWND right, const NMTREEVIEWW* notification);
// Ends the browse: both panes are emptied and what it kept is freed. 1 when a browse ended, 0 when none ran.
QXVMAPI LONG VmReleaseObject(HWND left, HWND right);
// The script text of the left pane's selected line: for a class or its ProgID line the ProgID (the class's
// identifier, in braces, when it has none) in double quotes, for an interface line the interface's name. It
// belongs to the browse until VmFreeOleSelectionText or the next ask. Null without a browse or a selection.
QXVMAPI LPCWSTR VmGetOleSelectionText(HWND left, HWND right);
QXVMAPI void VmFreeOleSelectionText(HWND left, HWND right);

// The machine's error display: a message box owned by the window's top-level window (none for a null
// window), captioned "Virtual Machine", that names the code (an HRESULT or a Windows error) and, when it
// knows it, the error's text. Answers the code.
QXVMAPI LONG VmShowError(HWND window, LONG code);

// ---------------------------------------------------------------------------------------------------------
// The rich-text control's settings: a block of 796 bytes that the control reads when it is created.
#define VM_RICHTEXT_SETTINGS_SIZE 796
struct VmRichTextSettings {
  DWORD size;       // VM_RICHTEXT_SETTINGS_SIZE
  LONG tabColumns;  // columns from one tab stop to the next when the control prints its text
  BYTE reserved[VM_RICHTEXT_SETTINGS_SIZE - 8];
};
static_assert(sizeof(VmRichTextSettings) == VM_RICHTEXT_SETTINGS_SIZE, "the block the control expects");

// Fills the block; the session is the one of the target whose classes are shown, and need not be open.
// 1, or 0 for a null block.
QXVMAPI LONG VmGetRichTextSettings(void* session, void* settings);
