// image_list.h - what the controls ask of an image list: its image size and count.
#pragma once

#include "win/commctrl.h"

namespace platform::commctrl {

// The size of the list's images, or 0 by 0 when the handle names no list.
SIZE ImageSizeOf(HIMAGELIST list);
int ImageCountOf(HIMAGELIST list);
// The source text of one image ("bitmap #8030"), empty when there is none.
std::u16string ImageSourceOf(HIMAGELIST list, int index);

}  // namespace platform::commctrl
