// painter_record.h - the library painter's context as the entry services and dialogs read and write it.
// The painter allocates and owns the record; the services keep their texts in its pool.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include "framework/utilities/lib_entry_record.h"

struct IQX_ServiceContainer;

struct PainterRecord {
  IdeContext* context;
  ShrPool* pool;  // the painter heap; entry records come from it too
  IQX_ServiceContainer* services;
  HWND owner;
  HLIBRARY library;   // the open current library
  LPWSTR entryName;   // the current entry, "<object>.<suffix>"
  LPWSTR libraryPath; // the selected library; the one the Build Runtime Library dialog builds
  LPWSTR lastExportDirectory;
  LPWSTR exportDialogDirectory;  // where the next export dialog starts
  LPWSTR destinationLibrary;     // chosen in the destination-library box
  LPWSTR importSelection;        // the import file dialog's multiple selection
  ShrTable* touchedLibraries;    // lower-cased library paths of one import run
  ShrList* entryList;
  // Settings words.
  LONG confirmOnDelete;
  LONG displayComments;
  LONG displayCompilationDate;
  LONG displayModificationDate;
  LONG displaySizes;
  LONG saveOptimizedBackups;
  LONG displayVersion;
  LONG informationMessages;
  LONG obsoleteMessages;
  // How entry lines are formatted.
  LONG listDates;
  LONG listSizes;
  LONG listKindPrefix;
  HWND scratchList;  // hidden list box the listings fill
  LPWSTR dateFormat;  // patterns of ShrFormatFileTime
  LPWSTR timeFormat;
  LONG reportHelpId;
  LONG includeFlags[11];  // per kind letter, in the order of the kind table
  LPWSTR nameFilter;
  LONG notify;
  LPWSTR notifyComment;
  LPWSTR notifyLibraryPath;
  IUnknown* statusView;
  // The owner-drawn list of library nodes and its root node; rows carry their records as item data.
  HWND nodeList;
  LibEntryRecord* rootNode;
  // The Include page's other items, in the order folders, workspaces, targets, libraries, files, assemblies,
  // .NET types, .NET structures, .NET enumerations.
  LONG includeItems[9];
  // The painter window's own part, filled when the window is made and given back when it goes.
  HWND painterWindow;
  LONG mode;                       // how the painter was created; 1025 shows one tree view only
  LONG busy;                       // set while an entry service works through a list kept here
  LONG batchCompileMessages;
  LONG startDirectoryFromLibrary;  // the start directory is the current application's library folder
  LPWSTR startDirectory;
  LPWSTR startDirectoryCopies[2];
  LPWSTR allEntriesPattern;        // "*"
  HBITMAP images[23];
  HBITMAP moreImages[16];
  HBRUSH highlightBrush;
  HBRUSH windowBrush;
  HPEN textPen;
  HFONT font;
  HMENU menus[3];
  HWND focusWindow;                // message 1124 gives it the focus; set by the IDE only
  SIZE rowImageSize;               // bitmap 8036
  SIZE itemImageSize;              // bitmap 8012
  SIZE borderSize;
  BYTE* rowBuffer;
  BYTE* workBuffer;
  LONG workBufferSize;
  void* extraBlock;
};
