// object_dialogs.h - what the dialogs that list library objects share (open, object in object, inherit): the
// result record they hand back, their context record, the drawing of their owner-drawn lists, the library
// that holds the chosen object, and display settings read by string id.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "entrydialogs/entrylists/entry_dialog_record.h"
#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/messages/entry_messages.h"

struct PainterRecord;

// Controls the object dialogs share beyond those of the entry lists.
inline constexpr int kObjectPrompt = 10018;
inline constexpr int kKindList = 10153;

// Bitmaps of the library list: the selected library, one the user added from outside the list, any other.
inline constexpr UINT kSelectedLibraryBitmap = 8035;
inline constexpr UINT kOtherLibraryBitmap = 8027;
inline constexpr UINT kLibraryBitmap = 8036;

// Outcomes of the object dialogs.
inline constexpr LONG kOutcomeOpen = 0;
inline constexpr LONG kOutcomeCancelled = 1;
inline constexpr LONG kOutcomeInherited = 3;
inline constexpr LONG kOutcomeMigrate = 4;

inline constexpr int kResultTextChars = 260;

// What an object dialog hands back in the caller's buffer; cleared before the dialog runs. Texts longer
// than kResultTextChars - 1 are cut.
struct OpenObjectResult {
  WCHAR name[kResultTextChars];
  WCHAR library[kResultTextChars];
  LONG outcome;
  LONG kind;  // the painter kind code the dialog ended with
};
static_assert(sizeof(OpenObjectResult) == 1048);

// The drawing resources of an object dialog's owner-drawn lists.
struct ObjectDialogDrawing {
  HBRUSH windowBrush;
  HBRUSH selectionBrush;
  HBITMAP selectedBitmap;  // kSelectedLibraryBitmap
  HBITMAP otherBitmap;     // kOtherLibraryBitmap
  HBITMAP libraryBitmap;   // kLibraryBitmap
  int borderWidth;
  int borderHeight;
  int textHeight;
  int averageCharWidth;
  int bitmapWidth;
  int bitmapHeight;
  BYTE* rowBuffer;  // 32 rows of a bitmap's height
  BYTE* scratch;
  SIZE_T scratchSize;
};

// One per modal run, owned by its runner and cleared by it, bound to the dialog window at WM_INITDIALOG.
// The entry-list services take the embedded record, whose fields hold the suffixes, the result buffer, the
// preset object name, the session's library list, the kind code, the IDE context and its pool, the comment
// edit's old procedure, the help kind, the size grip, the last client rectangle and the list split ratio.
struct OpenObjectDialogContext {
  EntryDialogRecord record;
  LONG callerValue;          // object in object: zero to look for the preset name's library
  LONG callerData;
  LONG inheritRun;           // the kind list is the inherit dialog's, its row remembered as such
  ObjectDialogDrawing drawing;
  LPWSTR otherLibrary;       // a library added from outside the session's list, a pool copy, or null
  LPWSTR poolBlock;          // a further block of the pool the dialog keeps until it ends, or null
  ImportListHolder* extra;   // the dialog's import list and its holder, or null
};

// Creates the drawing resources, measuring text with the list's font.
QX_ENTRY_EXPORT void PL_DlgSetUpDrawing(OpenObjectDialogContext* dialog, HWND list);
// Releases the drawing resources and whatever else of the pool the context holds, leaving it cleared.
QX_ENTRY_EXPORT void PL_DlgFreeDrawing(OpenObjectDialogContext* dialog);
// The library of the list 10070 that holds the object named in 10056 (of the kind chosen in 10153), as a
// copy in the context's pool; null when there is none.
QX_ENTRY_EXPORT LPWSTR PL_DlgGetChosenLibrary(OpenObjectDialogContext* dialog, HWND window);
// A display setting keyed by the text of the module's string id: [qx] for 10127 and 10128, else [Library];
// 1 when it is not set.
QX_ENTRY_EXPORT LONG PL_GetProfileFlag(IdeContext* context, UINT id);

namespace qxlib {

// The text of a list box's row; empty for a row it does not have.
std::u16string ListBoxText(HWND list, LRESULT index);
// The first record of the painter's library list whose first word is 0, the list's cursor rewound; null
// when there is none.
LibEntryRecord* FirstListedLibrary(PainterRecord* painter);
// How long the line end of the binary-data marker line is, given the text from the marker on: 2 when the
// second character after the marker is CR or LF, else 1.
int MarkerLineEndLength(std::u16string_view fromMarker);

}  // namespace qxlib
