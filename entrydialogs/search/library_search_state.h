// library_search_state.h - the library painter's search record: the "Search Library Entries" dialog fills
// it before the search runs, the search and its match list read and extend it, the open dialog's Browse
// search builds its own, and the create-library command uses the same record as the painter's state.
//
// Every block and text below comes from the record's pool unless a field says otherwise.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include "framework/utilities/lib_entry_record.h"

// Like the painter's own record it begins with its IDE context record, so services that take "a painter
// record" take this one too.
struct LibrarySearchState {
  IdeContext* context;     // IDE context record of the search: pool, VM handle, resources, frame window

  // The painter's side, shared with the create-library command.
  HWND painterWindow;      // owner of every window the painter's commands open
  LPWSTR comment;          // the new library's comment, after a library was created
  LPWSTR library;          // the new library's path, after a library was created
  LPWSTR newLibraryPath;   // set when the library file exists; the property sheet reads it
  ShrPool* pool;           // the context's heap: records, texts and temporary copies
  WNDPROC savedProcedure;  // a subclassed file dialog's own procedure

  // What to search for.
  LPWSTR pattern;          // the search text, lower-cased in place when the search ignores case
  LONG patternLength;
  LONG* shiftTable;        // 256 entries by a character's low byte; alive during one search
  LONG caseSensitive;
  LONG searchDeclarations; // prototypes and variable declarations
  LONG searchScripts;      // functions, events, subroutines
  LONG kindCode;           // the kind code of entries listed for the open dialog's search

  // How the matches are listed.
  LONG sourceOptions;      // option word the source scan reads; set with the display options
  LONG showEntryNames;
  LONG showControlNames;
  LONG showEventNames;
  LONG showLineNumbers;
  LONG showMatchingLines;

  // Running state.
  LONG stopFlag;           // the user's Stop, a failed allocation or a full match list
  LONG painterOpened;      // a match was opened in its painter
  LONG matchCount;         // one per matching line
  LONG lineCount;          // rows added to the match list
  LONG widestLine;         // in pixels, for the list's horizontal extent
  ShrPool* privateHeap;    // when set, matching-line texts come from it instead of the pool

  LibEntryRecord* currentLibrary;  // the library whose entries are being listed
  ShrList* selection;      // LibEntryRecords to search; each links to its library's record (key: the path)
  ShrList* results;        // ResultListRecords, one per entry with matches
  ShrList* unread;         // texts naming each library or entry the search could not read, with the reason:
                           // while there is one, the match count is incomplete

  // The painter's Search commands: kept from one search to the next, as the pattern is (as the user typed
  // it once a search of the painter is over).
  LPWSTR libraryFilter;    // the one library a search of a library looks in, or null
  ShrPool* filterPool;     // the pool libraryFilter came from: the record's that was searched then
  IdeContext* homeContext; // the painter's own record: context again once the searched target has gone
  LONG searchScope;        // 0: the selected entries; 1: the libraries of a target or one library
  void* searchView;        // the CPL_View that runs the selected entries' search, while its dialog is up
  void* searchPainter;     // the CPL_LibraryPainter, while a search dialog is up
};
