// entry_naming.cpp - entry suffixes by kind letter, and back.
#include "entrydialogs/naming/entry_naming.h"

#include <climits>

namespace {

// Turns a kind letter into the three-character suffixes of an entry's names, and a suffix back
// into its letter. One constant table serves both directions. PL_SetName builds the text in a
// local buffer and passes it to the bounded copy, which alone writes to the caller's memory.
// SetSourceSuffix chains the two directions: it finds the letter first, then asks PL_SetName for
// the source form.
struct NamingKindSuffix {
  WCHAR letter;
  std::u16string_view suffix;
};

// Letters and suffixes are both unique, so a search from either side has one answer. Keep suffixes
// at three lower-case characters: PL_SetName copies no more than three, and KindLetterOfSuffix
// compares folded text of that length.
constexpr NamingKindSuffix kNamingKindSuffixes[] = {
    {u'a', u"apl"}, {u'd', u"gto"}, {u'f', u"fun"}, {u'j', u"jjj"}, {u'm', u"men"}, {u'p', u"pip"},
    {u'q', u"qry"}, {u's', u"str"}, {u'u', u"udo"}, {u'w', u"win"}, {u'x', u"xxy"},
};

// Anything larger is taken for a caller's mistake, as a bounded string copy does.
constexpr LONG kLargestSuffixCapacity = INT_MAX / 2;

// The match is exact, so u'W' finds nothing. The empty view doubles as the test for a letter that
// is no kind.
std::u16string_view EntrySuffixOfLetter(WCHAR letter) {
  for (const NamingKindSuffix& kind : kNamingKindSuffixes)
    if (kind.letter == letter) return kind.suffix;
  return {};
}

// Cuts rather than refuses: "win" with capacity 3 leaves room for 2, writes "wi" and a terminator,
// and reports the cut. A rejected argument leaves the destination untouched.
HRESULT CopySuffixBounded(LPWSTR destination, LONG capacity, std::u16string_view suffix) {
  if (!destination || capacity <= 0 || capacity > kLargestSuffixCapacity) return E_INVALIDARG;
  size_t room = static_cast<size_t>(capacity) - 1;
  size_t length = suffix.size() < room ? suffix.size() : room;
  suffix.copy(destination, length);
  destination[length] = 0;
  return length < suffix.size() ? HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) : S_OK;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT PL_SetName(LPWSTR destination, LONG capacity,
                                                                     WCHAR kindLetter, LONG form) {
  // Built apart first, so a cut copy still ends in a terminator.
  WCHAR suffix[4] = {};
  switch (form) {
    case kNameEntrySuffix:
      EntrySuffixOfLetter(kindLetter).copy(suffix, 3);
      break;
    // The letter is not checked against the table here or in the source form; a zero letter just
    // ends the text after two characters.
    case kNamePrSuffix:
      suffix[0] = u'p';
      suffix[1] = u'r';
      suffix[2] = kindLetter;
      break;
    case kNameSourceSuffix:
      suffix[0] = u's';
      suffix[1] = u'r';
      suffix[2] = kindLetter;
      break;
    case kNameCompanionSuffix:
      suffix[0] = u'b';
      suffix[1] = u'i';
      suffix[2] = u'n';
      break;
    default:
      break;
  }
  return CopySuffixBounded(destination, capacity, std::u16string_view(suffix));
}

namespace qxlib {

WCHAR KindLetterOfSuffix(std::u16string_view suffix) {
  // Folds ASCII letters only, so the result does not depend on the locale.
  auto lower = [](WCHAR c) -> WCHAR { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; };
  if (suffix.size() != 3) return 0;
  WCHAR folded[3] = {lower(suffix[0]), lower(suffix[1]), lower(suffix[2])};
  std::u16string_view text(folded, 3);
  // The table goes first; "SRW" folds to "srw", matches no row, and then yields w through its
  // third letter.
  for (const NamingKindSuffix& kind : kNamingKindSuffixes)
    if (kind.suffix == text) return kind.letter;
  // A source extension names its kind by its third letter; "srg" is no kind.
  if (text.substr(0, 2) == u"sr" && !EntrySuffixOfLetter(folded[2]).empty()) return folded[2];
  return 0;
}

HRESULT SetSourceSuffix(LPWSTR destination, LONG capacity, std::u16string_view entrySuffix) {
  WCHAR letter = KindLetterOfSuffix(entrySuffix);
  if (!letter) {
    // Clears the destination so that no earlier suffix stays behind; the copy's own result is
    // dropped in favour of the error below.
    CopySuffixBounded(destination, capacity, {});
    return E_INVALIDARG;
  }
  return PL_SetName(destination, capacity, letter, kNameSourceSuffix);
}

}  // namespace qxlib
