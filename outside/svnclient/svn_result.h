// svn_result.h - libsvn errors as the numbers and texts callers get.
#pragma once

#include <svn_error.h>

#include <cstdint>
#include <string>

namespace svnclient {

// The number a caller sees for err: the code of its outermost error; 170001 when a server refused the log-on
// somewhere in it, 155011 when a commit was out of date; never 0.
int32_t ErrorNumber(const svn_error_t* err);
// One line for err and its causes, host paths shown as Windows paths.
std::u16string ErrorText(svn_error_t* err);
// The message with every quoted host path replaced by its Windows path.
std::u16string ShowWindowsPaths(const char* message);

}  // namespace svnclient
