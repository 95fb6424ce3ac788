// style_path.h - the style libraries executables are built with.
#pragma once

#include <string>
#include <string_view>

namespace qxdev {

// Whether the file name of the path is one of the two style libraries, without regard to case.
bool IsStyleLibrary(std::u16string_view path);
// The style library to build with; empty when there is none.
std::u16string FindStyleLibrary();

}  // namespace qxdev
