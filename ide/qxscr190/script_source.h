// script_source.h - the source text a script window shows.
#pragma once

#include <windows.h>

#include <string>

namespace qxscr {

// The letter of the source entry of an object kind code ("w" for 1002); 0 for a code that has none.
char16_t SourceLetterOfKind(WORD kindCode);
// Reads the source entry of a library as text, without a leading byte-order mark or trailing NUL. false with
// the Windows error in last error: the library's, ERROR_FILE_NOT_FOUND for a missing entry, ERROR_INVALID_DATA
// for an odd number of bytes.
bool ReadSourceEntry(const std::u16string& library, const std::u16string& entry, std::u16string* text);

// What a save of an edited script came to: saved, or the compiler's lines ("Line 3: ...") or the failure.
struct SaveResult {
  bool saved = false;
  std::u16string errors;
};
// Writes the text as the object's source entry "<object>.sr<letter>" and compiles it through the IDE's VM
// session (one over the library alone when the IDE has none). A source that does not compile or a failed
// compile puts the old source back, so the library keeps its source and compiled entry as they were.
SaveResult SaveAndCompile(const std::u16string& library, const std::u16string& object, char16_t letter,
                          const std::u16string& text);

}  // namespace qxscr
