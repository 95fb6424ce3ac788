// source_lexer.h - an Orvalang source cut into lines of tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qxvm {

enum class TokenKind { Word, String, Symbol };

struct SourceToken {
  TokenKind kind = TokenKind::Word;
  std::u16string_view text;  // a string token keeps its quotes and escapes
};

struct SourceLine {
  int number = 0;
  std::u16string_view text;
  std::vector<SourceToken> tokens;
};

struct SourceLexResult {
  std::vector<SourceLine> lines;  // lines with tokens only
  int lineCount = 0;
  int errorLine = 0;  // 0 when the text was read
  std::u16string errorMessage;
};

// Cuts the text into lines and tokens. The views point into text.
SourceLexResult LexSource(std::u16string_view text);

// Case-insensitive compare of a word with a lower-case keyword.
bool SourceWordIs(std::u16string_view word, std::u16string_view keyword);

}  // namespace qxvm
