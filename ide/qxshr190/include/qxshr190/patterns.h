// patterns.h - regular expressions over names: "^.*$", ".*srw$", "^w_[a-z]+\.win$".
//
// One dialect everywhere: literals, ".", "[...]" classes with ranges and "^" negation, "^" and "$", "*",
// "+" and "?", "(...)" groups, "|" and "\" to take the next character literally. Letters match without
// regard to case. A pattern matches anywhere in a text unless it is anchored.
#pragma once

#include "qxshr190/memory.h"

// Checks the expression and writes its compiled form into the buffer (3 * length + 1 characters suffice for
// any expression but the empty one, which needs 2).
// 0 on success; -1 when the expression is not valid; -2 when the buffer is too small.
SHRAPI int ShrRegexCompile(LPWSTR buffer, LPCWSTR expression, int bufferLength);
// Nonzero when the text matches the compiled pattern; 0 otherwise, also for a null text or a buffer that
// ShrRegexCompile did not fill.
SHRAPI int ShrMatchPattern(LPCWSTR text, LPCWSTR compiled);
