// entry_lists.h - the entry list of the entry dialogs: filled from a library's listing, followed on
// selection and double click, and the remembered selection of the dialogs' library list.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <string>

#include "entrydialogs/entrylists/entry_dialog_record.h"

// Controls of the entry dialogs.
inline constexpr int kEntryNameEdit = 10056;
inline constexpr int kEntryList = 10058;
inline constexpr int kCommentEdit = 10023;
inline constexpr int kLibraryList = 10070;
inline constexpr int kAlternateDefault = 10029;

// One listed entry of an import: both texts are blocks of the holder's pool.
struct ImportRecord {
  LPWSTR name;         // without its suffix
  LPWSTR libraryPath;
};

// Where a listing also collects its entries as import records.
struct ImportListHolder {
  ShrPool* pool;
  ShrList* list;  // of ImportRecord
};

// What a listing hands PL_BrowseObjectList for each entry.
struct EntryListingContext {
  LONG skipDuplicates;
  HWND list;
  LPCWSTR libraryPath;
  LONG kindCode;
  IdeContext* context;
  ImportListHolder* imports;
};

// A list box's line, and a dialog control's text (empty when there is no such control).
std::u16string EntryListText(HWND list, LRESULT index);
std::u16string EntryControlText(HWND dialog, int id);

extern "C" {
// The container's listing callback: its second argument is the EntryListingContext the lister handed over.
__attribute__((visibility("default"))) int PL_BrowseObjectList(const ShrEntryListRecord* entry, void* listing);
__attribute__((visibility("default"))) LONG PL_UtilFillEntryList(IdeContext* context, HWND dialog, LPCWSTR libraryPath,
                                                                 LPCWSTR select, LPCWSTR pattern, LONG selectFirst,
                                                                 LONG kindCode, ImportListHolder* imports,
                                                                 LONG skipDuplicates);
__attribute__((visibility("default"))) void PL_UtilEntryListNotify(EntryDialogRecord* record, HWND dialog, HWND list,
                                                                   LONG code, LPCWSTR suffix, LONG useLibraryList,
                                                                   LONG useApplicationLibrary, ShrList* entries);
__attribute__((visibility("default"))) void PL_UtilRestoreLibrarySelection(EntryDialogRecord* record, HWND dialog);
__attribute__((visibility("default"))) void PL_UtilSaveLibrarySelection(EntryDialogRecord* record, HWND dialog);
}
