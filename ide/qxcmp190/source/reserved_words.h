// reserved_words.h - the words Orvalang keeps for itself.
#pragma once

#include <string_view>

namespace qxcmp {

// Whether the word is one of the language's keywords, without regard to case.
bool IsReservedWord(std::u16string_view word);

}  // namespace qxcmp
