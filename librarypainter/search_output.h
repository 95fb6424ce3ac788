// search_output.h - the painter's search results as lines of the IDE's output window "Search".
#pragma once

#include <ide_services.h>

#include "entrydialogs/search/library_search_state.h"
#include "framework/holders/string_object_ptr.h"

namespace qxlib {

// Room of a piece of an output line, in characters without the terminator.
inline constexpr size_t kSearchPieceChars = 1024;

// One piece of an output line: empty for an empty text, else the module's format (formatId; 0: "%s") filled
// with the text and the argument, cut to kSearchPieceChars. The buffer holds kSearchPieceChars + 1
// characters.
void FormatSearchPiece(LibrarySearchState* state, LPWSTR buffer, LPCWSTR text, LPCWSTR argument, UINT formatId,
                       StringObjectPtr& out);
// One output line per matching line of the state's results, each leading to its match.
void WriteSearchResultsToOutput(LibrarySearchState* state, IQX_OutputWindow* window);
// Frees the library filter of a search of one library into its own pool; the state has none afterwards.
void ReleaseSearchFilter(LibrarySearchState* state);
// What the Search commands keep in the painter's state, given up when the painter goes: the filter, the last
// search text (the pattern) and the watch on the searched target's record.
void ReleaseSearchState(LibrarySearchState* state);

}  // namespace qxlib

// Dialog procedure of "Search Library Entries"; its creation parameter is the painter's search state.
extern "C" __attribute__((visibility("default"))) INT_PTR PL_UtilSearchProc(HWND dialog, UINT message,
                                                                           WPARAM wParam, LPARAM lParam);
