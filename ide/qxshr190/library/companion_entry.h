// companion_entry.h - the compiled entry that a source entry's own text makes up, kept in step by the library.
//
// A query ("<object>.srq"), pipeline (".srp") or project (".srj") compiles to its text itself, as UTF-16
// without a final NUL ("<object>.qry", ".pip", ".jjj"). Callers that write such a source never build it, so
// the library stores, deletes, copies and moves that compiled entry together with its source.
#pragma once

#include <string>
#include <string_view>

namespace shr {

// The companion's name for a source entry name, the suffix compared without regard to case; empty for any
// other name.
std::u16string CompanionName(std::u16string_view sourceName);
// The companion's bytes for a source's: the same, less one final UTF-16 NUL.
std::string_view CompanionData(std::string_view sourceData);

}  // namespace shr
