// item_dialogs.h - choosing a function or structure inside an object (and deleting one), and the messages
// for an object that failed to open or whose ancestor name is ambiguous.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

#include "entrydialogs/entrylists/entry_dialog_record.h"
#include "entrydialogs/objectdialogs/object_dialogs.h"

#define QX_ITEM_EXPORT extern "C" __attribute__((visibility("default")))

// What the item dialog hands back; callers read it by these offsets, so it is packed.
#pragma pack(push, 1)
struct OpenItemResult {
  WCHAR name[260];    // the chosen member, at most 259 characters kept
  LONG outcome;       // 0 chosen, 1 cancelled
  LONG value;         // set on OK: the chosen structure's class handle, or the object's group
  LONG memberIndex;   // function mode: the chosen member's index
  WORD memberIndex16;
  LONG deleted;       // 1 once the user deleted a member
};
#pragma pack(pop)
static_assert(sizeof(OpenItemResult) == 538);

inline constexpr LONG kItemOutcomeChosen = 0;
inline constexpr LONG kItemOutcomeCancelled = 1;

// The item dialog's state: the entry dialogs' record, so that the shared list routines serve it, and what
// this dialog adds.
struct ItemDialogContext {
  EntryDialogRecord record;
  OpenItemResult* result;
  LONG mode;
  LONG functionMode;  // 1 for the function lists, 0 for the structure lists
  WORD group;         // the object's class group
  WORD* callerGroup;  // the caller's, kept current when a deletion renumbers the classes
};

// Runs the function or structure chooser of the mode on the object's class group. A mode without a
// template, or a dialog that cannot be shown, leaves outcome 1. After a deletion *group holds the object's
// group as the machine numbers it now.
QX_ITEM_EXPORT OpenItemResult* PL_OpenObjectItemDlg(OpenItemResult* result, IdeContext* context, LONG mode,
                                                    HWND owner, WORD* group);
QX_ITEM_EXPORT INT_PTR PL_OpenObjectItemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// "Open of <type> <name> failed." with the reason the library gives; nothing for a null context, name or
// library.
QX_ITEM_EXPORT void PL_OpenObjectError(IdeContext* context, LONG kind, HWND owner, LPCWSTR name, LPCWSTR library);
// The ancestor name is defined by objects of different types; nothing for a null context or name.
QX_ITEM_EXPORT void PL_InheritTypeError(IdeContext* context, LONG kind, HWND owner, LPCWSTR name);

inline constexpr LONG kOpenOutcomeCancelled = 1;
inline constexpr LONG kOpenOutcomeInherit = 3;

// The inherit dialog's state.
struct InheritDialogContext {
  EntryDialogRecord record;
  OpenObjectResult* result;
  LONG kind;
};

// Runs "Inherit From ..." for a menu (7), user object (15), any object (38) or a window (others); outcome 3
// with the ancestor's name and library, else 1.
QX_ITEM_EXPORT void PL_InheritObjectDlg(OpenObjectResult* result, IdeContext* context, LONG kind, HWND owner);
QX_ITEM_EXPORT INT_PTR PL_InheritDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QX_ITEM_EXPORT void PL_InheritDlgInit(InheritDialogContext* inherit, HWND dialog);

namespace qxlib {
inline constexpr UINT kInheritDialog = 8125;
inline constexpr int kInheritPrompt = 10018;
inline constexpr int kInheritBrowse = 10021;
inline constexpr int kInheritKindList = 10153;
inline constexpr UINT kTextInheritFrom = 30147;
inline constexpr UINT kTextInheritMenu = 30128;
inline constexpr UINT kTextInheritMenus = 30129;
inline constexpr UINT kTextInheritUserObject = 30132;
inline constexpr UINT kTextInheritUserObjects = 30133;
inline constexpr UINT kTextInheritWindow = 30134;
inline constexpr UINT kTextInheritWindows = 30135;
inline constexpr UINT kTextInheritObject = 30483;
inline constexpr UINT kTextInheritObjectLabel = 30482;
// Dialog templates and controls.
inline constexpr UINT kFunctionItemDialog = 8146;
inline constexpr UINT kStructureItemDialog = 8123;
inline constexpr int kItemPrompt = 10018;
inline constexpr int kItemDelete = 10022;
inline constexpr int kItemHelp = 10116;
// Texts of the item dialog and the failure messages.
inline constexpr UINT kTextStructureNotFound = 31950;
inline constexpr UINT kTextFunctionNotFound = 31951;
inline constexpr UINT kTextDeleteStructure = 31952;
inline constexpr UINT kTextDeleteFunction = 31953;
inline constexpr UINT kTextOpenFailed = 31954;
inline constexpr UINT kTextMustMigrate = 31955;
inline constexpr UINT kTextMustRegenerate = 31956;
inline constexpr UINT kTextPossibleCauses = 31957;
inline constexpr UINT kTextClose = 31958;
inline constexpr UINT kTextDeleteFailed = 31959;
inline constexpr UINT kTextInheritFromMenu = 30216;
inline constexpr UINT kTextInheritFromUserObject = 30217;
inline constexpr UINT kTextInheritFromWindow = 30218;
inline constexpr UINT kTextAmbiguousAncestor = 30219;
}  // namespace qxlib
