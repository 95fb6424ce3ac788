// image_lists.h - image lists of the IDE's browsers, filled from a module's bitmap resources.
#pragma once

#include <windows.h>

#include "qxshr190/memory.h"

// A new image list (ImageList_Create); null on failure. The caller destroys it with ImageList_Destroy.
SHRAPI HIMAGELIST ShrImageListCreate(int width, int height, UINT flags, int initial, int grow);
// Adds the images of a bitmap resource of the module, the mask colour standing for transparent pixels.
// The index of the first image added, or -1 when the bitmap or the list is missing.
SHRAPI int ShrImageListAddMasked(HIMAGELIST list, HINSTANCE instance, UINT bitmapId, COLORREF mask);
