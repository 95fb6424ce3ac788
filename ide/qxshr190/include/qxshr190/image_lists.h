// image_lists.h - image lists of the IDE's browsers, filled from a module's bitmap resources.
#pragma once

#include <windows.h>

#include "qxshr190/memory.h"

// A new image list (ImageList_Create); null on failure. The caller destroys it with ImageList_Destroy.
SHRAPI HIMAGELIST ShrImageListCreate(int width, int height, UINT flags, int initial, int grow);
// Adds the images of a bitmap resource of the module, the mask colour standing for transparent pixels.
// The index of the first image added, or -1 when the bitmap or the list is missing.
SHRAPI int ShrImageListAddMasked(HIMAGELIST list, HINSTANCE instance, UINT bitmapId, COLORREF mask);
// Adds the images of a bitmap resource of the module as they are, without a mask. The index of the first
// image added, or -1 when the bitmap or the list is missing.
SHRAPI int ShrImageListAddBitmap(HIMAGELIST list, HINSTANCE instance, UINT bitmapId);
// An icon from an ".ico" file for a preview; the pool, owner and the four words that follow are not used
// here. Null when the file is missing or holds no icon; the caller destroys it with DestroyIcon.
SHRAPI HICON ShrLoadIconFile(ShrPool* pool, LONG reserved, HWND owner, LPCWSTR path, LONG x, LONG y, LONG cx,
                             LONG cy);
