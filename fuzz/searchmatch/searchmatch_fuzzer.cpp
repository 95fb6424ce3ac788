// The library search's line matcher against a plain matcher that tries the pattern at every place of the line:
// a line in which the pattern stands (a TAB where it has a blank) always matches, and so does one where an
// attempt of the matcher's own rules succeeds. The first byte holds the options (bit 0: case-sensitive) and the
// pattern's length in characters (the rest of it); the pattern and the line follow as UTF-16 little-endian
// text. The search moves its window by a table of the pattern's characters: any line on which the two disagree
// is a place the table moved past, or a rule the matcher breaks.
#include <win/text.h>

#include <string>
#include <string_view>

#include "entrydialogs/search/library_search.h"
#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("searchmatch", what); }

// One attempt at pos: pattern and text advance together; a blank of the pattern takes a TAB of the text; the
// first character matched, when the text doubles it, is tried as the whole pattern there, else its second
// copy is passed over. After the attempt, a matched character lets the pattern be tried whole where the text
// stopped.
bool MatchesAt(std::u16string_view text, std::u16string_view pattern, size_t pos) {
  const size_t m = pattern.size();
  auto whole = [&](size_t at) { return at + m <= text.size() && text.substr(at, m) == pattern; };
  size_t t = pos;
  size_t p = 0;
  bool matched = false;
  while (p < m && t < text.size()) {
    if (pattern[p] == text[t]) {
      if (!matched && t + 1 < text.size() && text[t + 1] == text[t]) {
        if (whole(pos)) return true;
        t += 2;
      } else {
        ++t;
      }
      ++p;
      matched = true;
    } else if (pattern[p] == u' ' && text[t] == u'\t') {
      ++t;
      ++p;
    } else {
      break;
    }
  }
  return p == m || (matched && whole(t));
}

// The pattern as it stands at pos, a blank of it standing for a TAB of the text.
bool OccursAt(std::u16string_view text, std::u16string_view pattern, size_t pos) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != text[pos + i] && !(pattern[i] == u' ' && text[pos + i] == u'\t')) return false;
  return true;
}

// A line matches where the pattern occurs in it, and where an attempt of the matcher's own succeeds.
bool PlainMatch(std::u16string text, std::u16string pattern, bool caseSensitive) {
  if (pattern.empty()) return true;
  if (!caseSensitive) {
    text = text::ToLower(text);
    pattern = text::ToLower(pattern);
  }
  for (size_t pos = 0; pos + pattern.size() <= text.size(); ++pos)
    if (OccursAt(text, pattern, pos) || MatchesAt(text, pattern, pos)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool caseSensitive = data[0] & 1;
  std::u16string all = fuzz::Utf16Of(data + 1, size - 1);
  // Neither the dialog's search text nor a line of a source holds a NUL: both are C strings.
  for (char16_t& c : all)
    if (c == 0) c = u' ';
  size_t length = std::min<size_t>(data[0] >> 1, all.size());
  std::u16string pattern = all.substr(0, length);
  std::u16string line = all.substr(length);

  // The state as the search driver prepares it: the pattern lower-cased unless the case counts, and the table
  // of the characters by which the window moves.
  LibrarySearchState state{};
  std::u16string searched = caseSensitive ? pattern : text::ToLower(pattern);
  state.pattern = searched.data();
  state.patternLength = static_cast<LONG>(searched.size());
  state.caseSensitive = caseSensitive;
  LONG table[256];
  const LONG m = state.patternLength;
  for (LONG& shift : table) shift = m + 1;
  for (LONG i = 0; i < m; ++i) table[searched[static_cast<size_t>(i)] & 0xFF] = m - i;
  state.shiftTable = table;

  bool found = SearchMatchLine(&state, line.c_str()) != 0;
  if (found != PlainMatch(line, pattern, caseSensitive))
    Fail(found ? "the search matched a line the plain matcher does not" : "the search missed a line the plain matcher matches");
  return 0;
}
