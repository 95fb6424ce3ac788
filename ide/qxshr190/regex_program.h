// regex_program.h - the one regular-expression dialect of the shared services.
//
// Literals, "." any character, "[...]" classes with ranges and "^" negation, "^" and "$" anchors, "*",
// "+" and "?" after an atom, "(...)" groups, "|" alternatives and "\" before any character to take it
// literally. Letters match without regard to case, as names do on Windows. A match may lie anywhere in
// the text unless the pattern is anchored. Matching runs in time linear in the text (no backtracking).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shr {

class Regex {
 public:
  // Null when the pattern is not valid.
  static std::unique_ptr<Regex> Compile(std::u16string_view pattern);
  bool Search(std::u16string_view text) const;
  // The same answer for a UTF-8 text, when it can be had without decoding (a literal pattern and a text
  // of ASCII only); nothing otherwise.
  std::optional<bool> SearchAscii(std::string_view utf8) const;
  // The same answer for any UTF-8 text.
  bool SearchUtf8(std::string_view utf8) const;
  // True when every text matches ("^.*$", "").
  bool MatchesAll() const { return m_literalShape == Literal::kAll; }
  // The text every match ends in, as the pattern compares it (FoldCase of each character), when ending in it
  // is all the pattern asks (".*srw$"); nothing otherwise.
  std::optional<std::u16string_view> RequiredSuffix() const {
    if (m_literalShape != Literal::kSuffix) return std::nullopt;
    return std::u16string_view(m_literal);
  }
  // A character as patterns compare it: letters without regard to case.
  static char16_t FoldCase(char16_t c);

  struct Instruction;
  struct CharClass;

 private:
  // Patterns that are one literal, anchored or between ".*" (the listings' "^.*$" and ".*srw$"), are tested
  // directly; all others run the program.
  enum class Literal { kNone, kAll, kEquals, kPrefix, kSuffix, kContains };

  Regex() = default;
  bool SearchProgram(std::u16string_view text) const;
  template <typename Char>
  bool MatchLiteral(std::basic_string_view<Char> text) const;

  std::vector<Instruction> m_program;
  std::vector<CharClass> m_classes;
  bool m_anchoredAtStart = false;
  Literal m_literalShape = Literal::kNone;
  std::u16string m_literal;  // upper case
};

// The compiled program of a pattern, built once and kept for the life of the process (bounded); null
// when the pattern is not valid. Safe to call from several threads.
std::shared_ptr<const Regex> CompiledPattern(std::u16string_view pattern);

}  // namespace shr
