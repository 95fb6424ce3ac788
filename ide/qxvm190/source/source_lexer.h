// source_lexer.h - an Orvalang source cut into lines of tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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
  std::span<const SourceToken> tokens;  // held by the lex result (or by whoever cut the line)
  bool cut = false;                     // tokens holds the first of the line's tokens only; more follow
};

// Moves keep the lines' tokens where they are; a copy would leave them pointing into the original.
struct SourceLexResult {
  SourceLexResult() = default;
  SourceLexResult(SourceLexResult&&) = default;
  SourceLexResult& operator=(SourceLexResult&&) = default;
  SourceLexResult(const SourceLexResult&) = delete;
  SourceLexResult& operator=(const SourceLexResult&) = delete;

  std::vector<SourceToken> tokens;  // of every line, one after another
  std::vector<SourceLine> lines;    // lines with tokens only
  int lineCount = 0;
  int errorLine = 0;  // 0 when the text was read
  std::u16string errorMessage;
};

// Cuts a text into lines of tokens one line at a time, as a reader asks for them: only the tokens of the line
// handed out last are kept, in one buffer that each line reuses. The views point into text.
class SourceLineReader {
 public:
  explicit SourceLineReader(std::u16string_view text);
  // The next line with tokens into *line, whose tokens stay valid until the next call. False at the end of the
  // text, or at a line that is not source (Failed() then says so).
  bool Next(SourceLine* line) { return Next(line, SIZE_MAX); }
  // The same, keeping no more than tokenLimit (at least 1) of the line's tokens: the rest of the line is only read
  // for its errors, which are the same as Next's. Most statements are told by their first words alone.
  bool Next(SourceLine* line, size_t tokenLimit);
  // Every token of the line handed out last, which a limit left cut; they stay valid until the next call.
  void CutWhole(SourceLine* line);
  // Reads on to the end of the text, for its error only.
  void Finish() {
    SourceLine line;
    while (Next(&line)) {
    }
  }
  bool Failed() const { return m_errorLine != 0; }
  int ErrorLine() const { return m_errorLine; }
  std::u16string_view ErrorMessage() const { return m_errorMessage; }
  // The lines read so far; all of the text's lines once Next has answered false without error.
  int LineCount() const { return m_number; }

 private:
  bool Fail(std::u16string_view message) {
    m_errorLine = m_number;
    m_errorMessage = message;
    return false;
  }
  // Cuts the tokens of the line that begins at lineBegin into m_tokens, up to tokenLimit of them; its end (before
  // its CR LF or comment) into *lineEnd, and whether tokens were left out into *cut. False at an error.
  bool CutLine(const char16_t* lineBegin, size_t tokenLimit, const char16_t** lineEnd, bool* cut);

  const char16_t* m_at;
  const char16_t* m_end;
  const char16_t* m_lineBegin = nullptr;  // of the line handed out last
  int m_number = 0;
  bool m_exportHeader = false;
  int m_errorLine = 0;
  std::u16string_view m_errorMessage;
  std::vector<SourceToken> m_tokens;
};

// Cuts the text into lines and tokens. The views point into text.
SourceLexResult LexSource(std::u16string_view text);

// Case-insensitive compare of a word with a lower-case keyword. Inline: the parser asks it for nearly every
// line, mostly of words whose length already says no.
inline bool SourceWordIs(std::u16string_view word, std::u16string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char16_t c = word[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != keyword[i]) return false;
  }
  return true;
}

}  // namespace qxvm
