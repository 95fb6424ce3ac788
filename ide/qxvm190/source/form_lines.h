// form_lines.h - what the form checkers share: a text cut into lines, and the first error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source/source_model.h"

namespace qxvm {

struct FormLine {
  int number = 0;  // 1-based
  std::u16string_view text;  // without its line end
  bool crLf = false;         // ended by CR LF; false for LF alone or the end of the text
};

// Cuts the text into its lines, blank ones included; a text ending with a line end has no empty last line.
// False at the first control character other than TAB (a CR counts only before LF).
bool SplitFormLines(std::u16string_view text, std::vector<FormLine>* lines, SourceError* error);

// Sets the error and answers false, so that a checker can "return FormFailure(...)".
bool FormFailure(SourceError* error, int line, std::u16string message);

std::u16string FormQuoted(std::u16string_view text);

// The text without the blanks and tabs at its ends.
std::u16string_view FormTrimmed(std::u16string_view text);

// A decimal number of digits only; false for anything else or a value beyond limit.
bool FormNumber(std::u16string_view text, unsigned long limit, unsigned long* value);

}  // namespace qxvm
