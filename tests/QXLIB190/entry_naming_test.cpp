// entry_naming_test.cpp - entry suffixes by kind letter and form, bounded copies, and the way back from a
// suffix to the source extension.
#include <gtest/gtest.h>

#include <string>

#include "entrydialogs/naming/entry_naming.h"

namespace {

// The result code and the text found behind the stem after the call.
struct Named {
  HRESULT result;
  std::u16string suffix;
};

// Writes behind "w_main." as callers do, into a buffer that shows any write past the capacity.
Named NameWith(WCHAR letter, LONG form, LONG capacity) {
  WCHAR buffer[32];
  // The filler serves two checks: characters past the capacity must still be '#', and a suffix can
  // end only where the call wrote a terminator.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  std::u16string_view stem = u"w_main.";
  stem.copy(buffer, stem.size());
  HRESULT result = PL_SetName(buffer + stem.size(), capacity, letter, form);
  std::u16string written(buffer + stem.size(), buffer + std::size(buffer));
  // The stem takes 7 of the 32 characters and leaves 25. With a capacity of 16 the last 9 must
  // still be filler; with 25 nothing is left to compare.
  EXPECT_EQ(std::u16string(std::size(buffer) - stem.size() - (capacity > 0 ? capacity : 0), u'#'),
            written.substr(capacity > 0 ? capacity : 0))
      << "nothing is written past the capacity";
  // With capacity 0 not even a terminator is written, so reading the buffer as a string would run
  // past its end. The marker takes its place.
  if (capacity == 0) return {result, u"<untouched>"};
  return {result, std::u16string(buffer + stem.size())};
}

TEST(EntryNaming, EveryKindLetterInEveryForm) {
  struct Case {
    WCHAR letter;
    std::u16string_view entry;
  };
  // Only form 1 needs this table. Forms 2 and 3 put the letter behind "pr" and "sr", and form 4
  // ignores it: 'w' gives win, prw, srw and bin.
  const Case kKinds[] = {{u'a', u"apl"}, {u'd', u"gto"}, {u'f', u"fun"}, {u'j', u"jjj"},
                         {u'm', u"men"}, {u'p', u"pip"}, {u'q', u"qry"}, {u's', u"str"},
                         {u'u', u"udo"}, {u'w', u"win"}, {u'x', u"xxy"}};
  for (const Case& kind : kKinds) {
    SCOPED_TRACE(testing::Message() << "letter " << static_cast<char>(kind.letter));
    const std::u16string letter(1, kind.letter);
    EXPECT_EQ(std::u16string(kind.entry), NameWith(kind.letter, 1, 16).suffix);
    EXPECT_EQ(u"pr" + letter, NameWith(kind.letter, 2, 16).suffix);
    EXPECT_EQ(u"sr" + letter, NameWith(kind.letter, 3, 16).suffix);
    EXPECT_EQ(u"bin", NameWith(kind.letter, 4, 16).suffix);
    EXPECT_EQ(S_OK, NameWith(kind.letter, 1, 16).result);
  }
}

TEST(EntryNaming, LettersOutsideTheTableAndUnknownForms) {
  struct Case {
    const char* name;
    WCHAR letter;
    LONG form;
    std::u16string_view suffix;
  };
  // An unknown letter or form is no error: the result is S_OK and the suffix is empty. Since the
  // buffer was filled with '#', the empty suffix also shows that a terminator was written.
  const Case kCases[] = {
      {"upper-case W has no entry suffix", u'W', 1, u""},
      {"b has no entry suffix", u'b', 1, u""},
      {"form 2 copies any letter", u'z', 2, u"prz"},
      {"form 3 copies any letter", u'z', 3, u"srz"},
      {"form 3 keeps upper case", u'W', 3, u"srW"},
      {"form 4 whatever the letter", u'z', 4, u"bin"},
      {"form 0 writes nothing", u'w', 0, u""},
      {"form 5 writes nothing", u'w', 5, u""},
      {"a negative form writes nothing", u'w', -1, u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Named named = NameWith(c.letter, c.form, 16);
    EXPECT_EQ(S_OK, named.result);
    EXPECT_EQ(std::u16string(c.suffix), named.suffix);
  }
}

TEST(EntryNaming, CapacityBoundsTheCopy) {
  struct Case {
    const char* name;
    LONG capacity;
    HRESULT result;
    std::u16string_view suffix;
  };
  // The capacity includes the terminator, so "apl" needs 4. A smaller buffer gets what fits, still
  // terminated, together with the error: capacity 2 holds 'a' and the terminator.
  const Case kCases[] = {
      {"capacity 0 is refused", 0, E_INVALIDARG, u"<untouched>"},
      {"capacity 2 keeps one character", 2, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), u"a"},
      {"capacity 1 keeps only the terminator", 1, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), u""},
      {"capacity 4 just fits", 4, S_OK, u"apl"},
      {"a large capacity", 25, S_OK, u"apl"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Named named = NameWith(u'a', 1, c.capacity);
    EXPECT_EQ(c.result, named.result);
    EXPECT_EQ(std::u16string(c.suffix), named.suffix);
  }
  WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
  // The capacity is refused before anything is written, so the 4-character buffer is not touched.
  EXPECT_EQ(E_INVALIDARG, PL_SetName(buffer, 0x7FFFFFFF, u'a', 1)) << "a capacity no buffer can have";
  EXPECT_EQ(u'#', buffer[0]);
}

TEST(EntryNaming, SourceSuffixFollowsTheKindOfTheEntrySuffix) {
  struct Case {
    std::u16string_view entrySuffix;
    WCHAR letter;
    std::u16string_view source;
  };
  // Both entry suffixes and source suffixes are understood, in any case, and the whole suffix must
  // match: "winx" is refused. "srg" has the right form but no kind with that letter. "bin" belongs
  // to no single kind, so there is no way back from it.
  const Case kCases[] = {
      {u"gto", u'd', u"srd"}, {u"win", u'w', u"srw"}, {u"apl", u'a', u"sra"}, {u"fun", u'f', u"srf"},
      {u"jjj", u'j', u"srj"}, {u"men", u'm', u"srm"}, {u"pip", u'p', u"srp"}, {u"qry", u'q', u"srq"},
      {u"str", u's', u"srs"}, {u"udo", u'u', u"sru"}, {u"xxy", u'x', u"srx"}, {u"WIN", u'w', u"srw"},
      {u"srd", u'd', u"srd"}, {u"srw", u'w', u"srw"}, {u"SRQ", u'q', u"srq"}, {u"bin", 0, u""},
      {u"srg", 0, u""},       {u"txt", 0, u""},       {u"", 0, u""},         {u"winx", 0, u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.entrySuffix.begin(), c.entrySuffix.end()));
    EXPECT_EQ(c.letter, qxlib::KindLetterOfSuffix(c.entrySuffix));
    WCHAR buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    HRESULT result = qxlib::SetSourceSuffix(buffer, 8, c.entrySuffix);
    // On refusal the buffer must hold an empty string and not the filler, so a caller can read it
    // whatever the result.
    EXPECT_EQ(std::u16string(c.source), std::u16string(buffer));
    EXPECT_EQ(c.letter ? S_OK : E_INVALIDARG, result);
  }
}

}  // namespace
