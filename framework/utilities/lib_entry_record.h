// lib_entry_record.h - the record of one library entry that the painter, the entry dialogs, the object
// browser and the source-control clients hand each other: a node of the dialogs' entry trees, a link of a
// chain of selected entries, a row of the search lists.
//
// Records and their texts come from the IDE context record's pool and are zero when allocated. A record
// owns its texts and its children, never what its link points to.
#pragma once

#include <qxshr190/lists.h>
#include <windows.h>

struct LibEntryRecord {
  LONG siblingFlag;         // set by list builders
  LONG markedChildren;      // on a parent: a child whose mark is not "x" was added (its has-children flag)
  WCHAR markCharacter;      // a child row's mark, copied from the entry's listing line (its kind letter)
  LONG widestChild;         // on a parent: the widest child text in pixels
  LONG depth;               // a child's is its parent's plus one
  LONG kindCode;            // 6 application, 7 Gridlet, 8 function, 9 menu, 11 pipeline, 12 project, 13 query,
                            // 14 structure, 15 user object, 16 window, 23 proxy; 1 form, 24 drive, 3 folder,
                            // 5 library
  LONG reserved1;
  LONG reserved2;
  LPWSTR column1;           // first display column, with two trailing blanks
  LPWSTR comment;
  LPWSTR name;              // object name, "." and the entry suffix, or the item's name
  LPWSTR key;               // dialog lists: the lower-case name; selection chains: the library path
  LPWSTR column2;           // second display column, with one trailing blank
  LPWSTR extraText;
  LibEntryRecord* link;     // tree: the parent; chain: the next record (for an entry, its library's)
  ShrList* children;        // child records, or null
  LPWSTR column3;           // third display column, with two trailing blanks
  LPWSTR entryText;         // selections: the item's URL as an open request
};
