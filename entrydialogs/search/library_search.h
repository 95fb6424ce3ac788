// library_search.h - the library search: the matchers that look for a text in an entry's source, the driver
// that reads the selected entries, the records of what was found, and the list of matches (dialog 8119).
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "entrydialogs/search/library_search_state.h"

#define QX_SEARCH_EXPORT extern "C" __attribute__((visibility("default")))

// One per entry with matches.
struct ResultListRecord {
  LONG kindCode;
  LPWSTR objectName;
  LPWSTR libraryPath;
  ShrList* matches;  // ScriptMatchRecords
};

// Where in an entry the matching lines lie: one script, or the whole text of an entry without scripts.
struct ScriptMatchRecord {
  LPWSTR ownerName;   // the object, a control, a type or a function
  LPWSTR scriptName;  // the event or function, or null
  ShrList* lines;     // MatchLineRecords
  LONG scriptKind;    // see the script kinds below
  LONG lastLine;      // the rows of the match list that belong to it, set when the list is filled
  LONG firstLine;
  LPWSTR url;         // the browser URL that opens the match; empty when the entry has none
};

// Script kinds of a match.
inline constexpr LONG kScriptEvent = 0;
inline constexpr LONG kScriptProperties = 1;
inline constexpr LONG kScriptPrototype = 2;
inline constexpr LONG kScriptVariables = 3;
inline constexpr LONG kScriptFunctions = 4;
inline constexpr LONG kScriptText = 5;
inline constexpr LONG kScriptStructure = 6;

struct MatchLineRecord {
  LPWSTR text;  // from the state's private heap when it has one
  LONG lineNumber;  // 0 when the line has none
};

// Matching.
// 1 when the state's pattern occurs in the line, allowing a TAB where the pattern has a blank and a doubled
// character where the pattern has one.
LONG SearchMatchLine(LibrarySearchState* state, LPCWSTR line);
// An entry without scripts, line by line.
void SearchPlainText(LibrarySearchState* state, LPCWSTR libraryPath, LPCWSTR objectName, LPCWSTR text,
                     LONG kindCode, LPCWSTR entryUrl);
// An entry's source, script by script, as the virtual machine cuts it into sections.
void SearchEntrySource(LibrarySearchState* state, LPCWSTR libraryPath, LONG kindCode, LPCWSTR entryName,
                       LPCWSTR source, LONG sourceBytes, LPCWSTR entryUrl);
// Appends a match record to the result; its URL is the entry's with the script's parameters.
ScriptMatchRecord* AddScriptMatch(LibrarySearchState* state, ResultListRecord* result, LPCWSTR ownerName,
                                  LPCWSTR scriptName, LONG scriptKind, LPCWSTR functionName,
                                  LPCWSTR functionPrototype, LPCWSTR entryUrl, LONG sectionKind, LONG lineNumber);
void FreeScriptMatch(LibrarySearchState* state, ScriptMatchRecord* match);

// The driver and its records.
QX_SEARCH_EXPORT void PL_UtilSearchLibraries(LibrarySearchState* state);
QX_SEARCH_EXPORT ResultListRecord* PL_UtilAddSearchResult(LibrarySearchState* state, LPCWSTR libraryPath,
                                                          LPCWSTR objectName, LONG kindCode);
QX_SEARCH_EXPORT void PL_UtilAddMatchText(LibrarySearchState* state, ScriptMatchRecord* match, LPWSTR line,
                                          LONG lineNumber);
QX_SEARCH_EXPORT void PL_UtilFreeMatchText(LibrarySearchState* state, MatchLineRecord* line);
QX_SEARCH_EXPORT void PL_UtilFreeSearchResult(LibrarySearchState* state, ResultListRecord* result);
QX_SEARCH_EXPORT void PL_UtilFreeSearchResults(LibrarySearchState* state);

// The list of matches.
QX_SEARCH_EXPORT void PL_UtilShowSearchMatches(LibrarySearchState* state, HWND dialog, int listId, LONG initialise);
QX_SEARCH_EXPORT void PL_UtilAddListLine(LibrarySearchState* state, HWND list, HDC dc, LPWSTR buffer,
                                         LPCWSTR first, LPCWSTR second, UINT formatId, LONG blankLine);
QX_SEARCH_EXPORT INT_PTR PL_UtilBListBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QX_SEARCH_EXPORT void PL_UtilGoToMatch(LibrarySearchState* state);

// The open dialog's search of the libraries ("Browse..."): runs dialog 8132 on the open dialog's record and
// answers the room, whose outcome is 0 when the user chose an object.
struct EntryDialogRecord;
struct OpenObjectResult;
QX_SEARCH_EXPORT OpenObjectResult* PL_RunOpenDialog(OpenObjectResult* room, EntryDialogRecord* record, HWND owner);
QX_SEARCH_EXPORT INT_PTR PL_BrowseOnOpenDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The listing callback: one record per listed entry of the search's kind (context: the open dialog's record).
QX_SEARCH_EXPORT int PL_BrowseOnOpenDlgList(const ShrEntryListRecord* entry, void* context);

// The creation record of dialog 8119.
struct SearchMatchesRecord {
  IdeContext* context;
  LibrarySearchState* state;
};

namespace qxlib {

inline constexpr UINT kSearchMatchesDialog = 8119;
// The IDE's own status text, shown again when a search or an output is over.
inline constexpr UINT kIdeStatusReady = 150;
inline constexpr int kMatchesHeading = 10088;
// The match count's headings: "%u Matches Found On "%s":", "%u Match Found On "%s":", and their forms for a
// search that could not read all it was to search.
inline constexpr UINT kCompleteHeadingMany = 10088;
inline constexpr UINT kCompleteHeadingOne = 10089;
inline constexpr UINT kIncompleteHeadingMany = 30742;
inline constexpr UINT kIncompleteHeadingOne = 30743;
// "Not searched: %s", a line for each library or entry that could not be read, and the message naming them.
inline constexpr UINT kUnreadLine = 30744;
inline constexpr UINT kUnreadMessage = 30745;
inline constexpr int kMatchesList = 10058;
inline constexpr int kPrintMatchesButton = 10086;
inline constexpr int kCopyMatchesButton = 10087;
inline constexpr int kSearchHelpButton = 10116;
// The longest line the match list shows, and the room a row is formatted into.
inline constexpr size_t kMatchLineChars = 40000;
inline constexpr size_t kMatchRowChars = 40000;

// The entry suffix whose export suffix is "sr" + the suffix's first letter; "gto" (Gridlets and reports)
// reads "srd".
std::u16string SourceEntryName(std::u16string_view entryName);
// Takes the pattern's length, lower-cases it when the search ignores case and builds the shift table (freed
// by the caller into the pool); false without memory.
bool PrepareSearchPattern(LibrarySearchState* state);
// The options a first search starts from: every Display and Search In box checked, the case ignored.
void SetDefaultSearchOptions(LibrarySearchState* state);
// Adds a text naming what the search could not read to the state's unread list; frees the list.
void AddUnreadText(LibrarySearchState* state, std::u16string_view text);
void FreeUnreadTexts(LibrarySearchState* state);
// The heading of a match count: "%u Matches Found On "%s":", or its incomplete form while anything went unread.
UINT MatchCountHeadingOf(const LibrarySearchState* state);

}  // namespace qxlib
