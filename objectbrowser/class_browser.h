// class_browser.h - the Class Browser: the classes of one object kind as a tree of their inheritance, from
// which the Inherit From dialog takes an ancestor; the same procedure serves a free-standing dialog with a
// radio button per kind and a print command.
#pragma once

#include <qxsys190/context.h>
#include <qxvm190.h>
#include <windows.h>

#include "objectbrowser/browser_helpers.h"

// The dialog's record, bound to it at WM_INITDIALOG.
struct ClassBrowserState {
  LONG inheritMode;  // 1 when run by PL_BrowseClassDialog
  LONG kind;         // 7 menu, 15 user object, 16 window
  IdeContext* context;
  ShrPool* pool;
  HIMAGELIST images;  // the tree's, made by each fill
};

// What PL_BrowseClassDialog answers: endCode 0 when a class was chosen, otherwise the dialog's end code.
struct ClassBrowserResult {
  WCHAR name[260];
  WCHAR library[260];
  LONG endCode;
};

// One class of a hierarchy table; parent is the position of its ancestor in the table, 0xFFFF for a root.
using ClassHierarchyEntry = VmClassHierarchyEntry;

namespace qxlib::browser {

inline constexpr UINT kClassBrowserDialog = 8133;
inline constexpr int kClassBrowserLabel = 10018;
inline constexpr int kClassBrowserTree = 10114;
inline constexpr int kClassBrowserKindFirst = 7000;  // 7000 menus, 7001 all classes, 7002 user objects, 7003 windows
inline constexpr int kClassBrowserKindLast = 7003;
inline constexpr int kClassBrowserPrint = 10086;
inline constexpr int kClassBrowserKindSwitch = 10030;
inline constexpr UINT kClassBrowserEndRefused = 1;

// Writes the class of pairs[index] into the table after its ancestors among the pairs; answers its position.
LONG PL_AddClassToHierarchy(void* vm, ClassHierarchyEntry* table, const VmClassPair* pairs, LONG index, LONG count);

}  // namespace qxlib::browser

QX_BROWSER_EXPORT ClassBrowserResult* PL_BrowseClassDialog(ClassBrowserResult* result, IdeContext* context, LONG kind,
                                                           HWND parent);
QX_BROWSER_EXPORT INT_PTR PL_BrowseClassDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QX_BROWSER_EXPORT int PL_BrowseClassSort(void* first, void* second);
