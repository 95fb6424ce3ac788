// patterns.cpp - the compiled form of a pattern and matching against it.
//
// The compiled form is a marker followed by the checked expression; the program behind it is built once
// per distinct pattern and shared (regex_program.h).
#include "qxshr190/patterns.h"

#include <string_view>

#include "regex_program.h"

namespace {

constexpr char16_t kCompiledMarker = u'\uE051';

}  // namespace

SHRAPI int ShrRegexCompile(LPWSTR buffer, LPCWSTR expression, int bufferLength) {
  if (!expression) return -1;
  std::u16string_view pattern(expression);
  try {
    if (!shr::CompiledPattern(pattern)) return -1;
  } catch (...) {
    return -1;
  }
  if (!buffer || bufferLength < 0 || pattern.size() + 2 > static_cast<size_t>(bufferLength)) return -2;
  buffer[0] = kCompiledMarker;
  pattern.copy(buffer + 1, pattern.size());
  buffer[pattern.size() + 1] = 0;
  return 0;
}

SHRAPI int ShrMatchPattern(LPCWSTR text, LPCWSTR compiled) {
  if (!text || !compiled || compiled[0] != kCompiledMarker) return 0;
  try {
    auto regex = shr::CompiledPattern(compiled + 1);
    return regex && regex->Search(text) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
