// reserved_words.cpp - the words Orvalang keeps for itself: those of its declarations, blocks, access and
// statements. Names of classes and data types are not among them: they are the machine's names.
#include "source/reserved_words.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace qxcmp {

namespace {

// Lower case.
constexpr std::u16string_view kReservedWords[] = {
    u"alias",        u"and",       u"call",      u"create",         u"destroy",       u"else",
    u"elseif",       u"end",       u"event",     u"false",          u"for",           u"forward",
    u"from",         u"function",  u"global",    u"if",             u"library",       u"not",
    u"on",           u"or",        u"parent",    u"private",        u"privateread",   u"privatewrite",
    u"protected",    u"protectedread", u"protectedwrite", u"prototypes", u"public",   u"readonly",
    u"ref",          u"return",    u"shared",    u"subroutine",     u"then",          u"this",
    u"throws",       u"true",      u"type",      u"variables",      u"within"};

}  // namespace

bool IsReservedWord(std::u16string_view word) {
  if (word.empty() || word.size() > 32) return false;
  std::u16string lower = text::ToLower(word);
  return std::find(std::begin(kReservedWords), std::end(kReservedWords), std::u16string_view(lower)) !=
         std::end(kReservedWords);
}

}  // namespace qxcmp
