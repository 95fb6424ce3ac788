// entry_naming.h - the suffixes of an entry's names by kind letter: the entry suffix, the "pr" form, the
// exported source's extension and the companion suffix "bin"; and the way back from an entry suffix.
#pragma once

#include <windows.h>

#include <string_view>

// Forms of PL_SetName.
inline constexpr LONG kNameEntrySuffix = 1;
inline constexpr LONG kNamePrSuffix = 2;
inline constexpr LONG kNameSourceSuffix = 3;
inline constexpr LONG kNameCompanionSuffix = 4;

// Writes the suffix of the form at the destination (the character after a name's dot), at most capacity
// characters with the terminator: 0 when it fitted, 0x8007007A when cut, 0x80070057 for a capacity of 0 or
// one too large. A letter outside the table gives an empty entry suffix, and so does an unknown form.
extern "C" __attribute__((visibility("default"))) HRESULT PL_SetName(LPWSTR destination, LONG capacity,
                                                                     WCHAR kindLetter, LONG form);

namespace qxlib {

// The kind letter of an entry suffix ("win" gives w, "gto" d) or of a source extension ("sr" and a letter
// gives that letter), without regard to case; 0 for any other suffix.
WCHAR KindLetterOfSuffix(std::u16string_view suffix);

// Writes the source extension of the kind that the entry suffix (or source extension) names, as PL_SetName's
// form 3 does; an empty suffix and 0x80070057 when the suffix names no kind.
HRESULT SetSourceSuffix(LPWSTR destination, LONG capacity, std::u16string_view entrySuffix);

}  // namespace qxlib
