// entry_dialog_record.h - the context record of the library entry dialogs (open, inherit, delete, save),
// bound to the dialog window while it lives.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

struct EntryDialogRecord {
  WCHAR sourceSuffix[6];  // the export suffix of the dialog's object type
  WCHAR listSuffix[6];    // the entry suffix its entry list shows
  void* result;           // the caller's result record
  LPCWSTR library;        // the library the caller passed, or null
  LPCWSTR name;           // the object name the caller passed, or null
  LPWSTR* libraryList;    // the virtual machine's library list, freed at release
  LONG objectType;
  IdeContext* context;
  ShrPool* heap;          // the context's pool: every block the dialog takes
  LONG libraryCount;
  WNDPROC savedProcedure;  // while the record hooks a file dialog
  LONG helpTopic;
  HWND sizeGrip;
  RECT client;
  double listShare;
  // The library search run from the dialog ("Browse..."): the kind code of the entries it lists and its
  // search record while it runs.
  LONG searchKind;
  struct LibrarySearchState* searchState;
};
