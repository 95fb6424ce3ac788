// typed_value.h - the value RegGetValueW hands out: type restrictions, terminated strings, expansion.
#pragma once

#include "registry/key_tree.h"

namespace platform::registry {

// Applies RegGetValueW's flags to a stored value: expands REG_EXPAND_SZ into REG_SZ unless RRF_NOEXPAND,
// ends strings with their terminator(s), and refuses types the RRF_RT_* bits do not accept
// (ERROR_UNSUPPORTED_TYPE) or a REG_BINARY of the wrong size for RRF_RT_DWORD/QWORD (ERROR_DATATYPE_MISMATCH).
LONG ShapeForGetValue(DWORD flags, Value& value);

// %NAME% replaced by the environment variable's value; unknown names stay as written.
std::u16string ExpandVariables(std::u16string_view text);

}  // namespace platform::registry
