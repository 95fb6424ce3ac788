// current_library.h - the library each context last made current, kept while the context's pool lives.
#pragma once

#include <qxsys190.h>

#include <optional>
#include <string>

namespace qxdev {

// False for a context without a pool of its own: nothing would tell it from a later record at its place.
bool SetCurrentLibrary(IdeContext* context, std::u16string library);
// Nothing when the context has not made a library current.
std::optional<std::u16string> CurrentLibrary(IdeContext* context);

}  // namespace qxdev
