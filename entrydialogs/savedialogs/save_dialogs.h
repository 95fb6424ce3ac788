// save_dialogs.h - the save dialogs the painters run: an object under a name, a comment and a library
// (with a silent mode), and a function or structure inside an object. They write nothing into a library:
// the painter stores what they return.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

#include <string>

#include "entrydialogs/messages/entry_messages.h"

inline constexpr UINT kSaveObjectTemplate = 8122;
inline constexpr UINT kSaveProxyTemplate = 8141;
inline constexpr UINT kSaveItemTemplate = 8124;

inline constexpr int kSaveCommentChars = 255;  // with the terminator
inline constexpr int kSaveTextChars = 260;

// What PL_SaveObjectDlg gives back; all zero to begin with.
#pragma pack(push, 2)
struct SaveObjectResult {
  WCHAR comment[kSaveCommentChars];
  WCHAR name[kSaveTextChars];
  WCHAR library[kSaveTextChars];
  LONG cancelled;  // 1: nothing may be saved
};
static_assert(sizeof(SaveObjectResult) == 1554);

// The module's one record of the last saved entry; the IDE reads it through its context record.
struct SavedEntryNotice {
  WCHAR name[kSaveTextChars];
  WCHAR library[kSaveTextChars];
  BYTE zero1[6];
  WORD kind;
  DWORD zero2;
};
static_assert(sizeof(SavedEntryNotice) == 1052);
#pragma pack(pop)

struct SaveItemResult {
  WCHAR name[kSaveTextChars];
  LONG cancelled;
};
static_assert(sizeof(SaveItemResult) == 524);

// Runs the save dialog for the object type (silent 0), or makes its checks without one; the caller saves
// when cancelled is 0.
QX_ENTRY_EXPORT SaveObjectResult* PL_SaveObjectDlg(SaveObjectResult* result, IdeContext* context, LONG objectType,
                                                   HWND owner, LPCWSTR name, LPCWSTR library, LONG silent);
QX_ENTRY_EXPORT INT_PTR PL_SaveObjectDlgHomerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A reduced variant for callers with a template of their own; it takes an EntryDialogRecord.
QX_ENTRY_EXPORT INT_PTR PL_SaveObjectDlgBartProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Hook of "Select New Application Library".
QX_ENTRY_EXPORT UINT_PTR PL_SaveDlgGetOtherLibProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

// Asks for the name of a function or structure inside the object of the class; the fifth argument is not read.
QX_ENTRY_EXPORT SaveItemResult* PL_SaveObjectItemDlg(SaveItemResult* result, IdeContext* context, LONG itemKind,
                                                     HWND owner, void* unused, const LONG* classId);
QX_ENTRY_EXPORT INT_PTR PL_SaveObjectItemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace qxlib {

// What the save dialog knows of an IDE object type.
struct SaveObjectKind {
  LONG objectType;
  UINT name;       // caption text after "Save "
  UINT listLabel;
  LPCWSTR sourceSuffix;
  LPCWSTR listSuffix;
  WORD noticeKind;  // 0: no notice
};
// The type's row; an unlisted type gets the window's names and suffixes without a notice.
SaveObjectKind SaveKindOf(LONG objectType);

// The first `capacity - 1` characters of a text in a fixed field.
template <size_t N>
void CopyFieldText(WCHAR (&field)[N], std::u16string_view text, size_t capacity = N) {
  size_t length = std::min(text.size(), std::min(capacity, N) - 1);
  text.copy(field, length);
  field[length] = 0;
}

}  // namespace qxlib
