// delete_entry.h - deleting an object of the report-and-form kinds (and the others the painter deletes) with
// its companion entries, the dialog that picks them one at a time, and the notice that tells the IDE.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

#include <cstddef>

#include "entrydialogs/entrylists/entry_dialog_record.h"
#include "entrydialogs/messages/entry_messages.h"

// What the IDE reads after it was told that an object went: its name, library and object-type code.
#pragma pack(push, 1)
struct DeletedObjectNoticeRecord {
  WCHAR entryName[260];
  WCHAR libraryPath[260];
  BYTE reserved1[6];
  WORD objectType;
  BYTE reserved2[4];
};
#pragma pack(pop)
static_assert(sizeof(DeletedObjectNoticeRecord) == 1052);
static_assert(offsetof(DeletedObjectNoticeRecord, libraryPath) == 520);
static_assert(offsetof(DeletedObjectNoticeRecord, objectType) == 1046);

// The module's notice, refilled for each deletion; the IDE reads it through the context's notice field, never
// by name, so it stays inside the module.
extern "C" DeletedObjectNoticeRecord DeletedObjectNotice;

// Runs "Delete <kind>" (template 8136) for a painter kind code: 23 form, 25 report, 26 query, 34 pipeline,
// 35 project.
QX_ENTRY_EXPORT void PL_DeleteObjectDlg(IdeContext* context, LONG kindCode, HWND owner);
QX_ENTRY_EXPORT INT_PTR PL_DeleteObjectDlgBartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Deletes the object of that base name and painter kind code from the library, asking first with confirm and
// telling the user of a failure with reportErrors. 0 when deleted; nonzero when not, or when the name is empty
// or the user said No.
QX_ENTRY_EXPORT LONG PL_DeleteObjectEntry(IdeContext* context, HWND owner, LPCWSTR libraryPath, LPCWSTR baseName,
                                          LONG confirm, LONG reportErrors, LONG kindCode);

namespace qxlib {

inline constexpr UINT kDeleteObjectDialog = 8136;
inline constexpr int kDeleteListLabel = 10018;
inline constexpr int kDeleteHelpButton = 10116;
inline constexpr UINT kDeleteObjectHelpPage = 82;
inline constexpr UINT kIdeObjectDeleted = 0x409;

// Fills the dialog's record for the kind, or its list again (record null) after a deletion.
void PL_DeleteObjectDlgInit(HWND dialog, EntryDialogRecord* record);

}  // namespace qxlib
