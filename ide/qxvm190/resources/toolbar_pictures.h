// toolbar_pictures.h - the stock toolbar pictures the module registers as bitmap resources.
#pragma once

#include <windows.h>

#include <span>
#include <string_view>

namespace qxvm {

inline constexpr int kToolbarPictureWidth = 16;
inline constexpr int kToolbarPictureHeight = 15;

// The picture names, in name order.
std::span<const std::u16string_view> ToolbarPictureNames();
// The module's instance, whose bitmaps the pictures are; they are registered on the first call.
HINSTANCE ToolbarPictureModule();

}  // namespace qxvm
