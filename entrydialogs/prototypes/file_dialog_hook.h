// file_dialog_hook.h - the module's file choosers (export, import, extension, open, save, create library and
// the executable): running one with the module's strings, its filter, and the hook that binds a record to
// the chooser and answers its Help button with the IDE's topic.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

#include <string>

// The Help button of a chooser whose hook is its child.
inline constexpr WORD kChooserHelpButton = 1038;

// What the chooser's hook and the subclassed parent share; bound to both windows.
struct FileDialogHookRecord {
  IdeContext* context;
  ShrPool* pool;
  UINT helpId;
  WNDPROC savedProcedure;  // the parent's procedure while it is subclassed
};

// Binds the record of a chooser hook's WM_INITDIALOG (the OPENFILENAMEW's custom data) to the hook and, when
// the hook is the chooser's child, to the chooser too, which is subclassed to answer its Help button with the
// topic. The record, null when there is none; *child tells whether the hook is the chooser's child.
FileDialogHookRecord* AttachFileDialogHook(HWND hook, LPARAM initParameter, UINT helpId, bool* child);

// A chooser's filter from the module's string "Name|pattern||", each bar made a terminator.
std::u16string LoadChooserFilter(UINT id);

// A file chooser of the module: filter, title and default extension are the module's strings; the path
// chosen comes back in file. The flags get the hook and the Help button, never the read-only box.
struct FileChooser {
  HWND owner;
  UINT filter;
  UINT title;
  UINT extension;
  LPWSTR file;  // what it starts with, and the path chosen
  DWORD fileChars;
  LPWSTR fileTitle;
  DWORD fileTitleChars;
  LPCWSTR folder;  // null: the current one
  DWORD flags;
  LPOFNHOOKPROC hook;
  const void* hookData;
};
// Whether a file was chosen.
bool RunFileChooser(const FileChooser& chooser);

extern "C" {
// Subclass procedure of a file chooser's parent: the Help button (1038) shows the topic of the bound hook
// record; every other message goes on to the saved procedure.
__attribute__((visibility("default"))) LRESULT PL_GetResourceNameSubProc2(HWND window, UINT message, WPARAM wParam,
                                                                          LPARAM lParam);
}
