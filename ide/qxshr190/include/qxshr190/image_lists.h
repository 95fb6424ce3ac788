// image_lists.h - image lists of the IDE's browsers, filled from a module's bitmap resources, and the drawing
// of an image or a bitmap with its transparent parts left out.
#pragma once

#include <windows.h>

#include "qxshr190/memory.h"

// A new image list (ImageList_Create); null on failure. The caller destroys it with ImageList_Destroy.
SHRAPI HIMAGELIST ShrImageListCreate(int width, int height, UINT flags, int initial, int grow);
// Adds the images of a bitmap resource of the module, the mask colour standing for transparent pixels.
// The index of the first image added, or -1 when the bitmap or the list is missing.
SHRAPI int ShrImageListAddMasked(HIMAGELIST list, HINSTANCE instance, UINT bitmapId, COLORREF mask);
// Puts an icon into the list at `index`, or appends it for -1 (ImageList_ReplaceIcon); the caller keeps the
// icon. The index of the image, or -1 when the list or the icon is missing or the index is out of range.
SHRAPI int ShrImageListAddIcon(HIMAGELIST list, int index, HICON icon);
// Draws image `image` of the list at (x, y) of the device context, its mask leaving the background. FALSE
// when the list, the image or the device context is missing.
SHRAPI BOOL ShrDrawText(HIMAGELIST list, int image, HDC dc, int x, int y);
// Draws the bitmap at (x, y) of the device context, leaving out its pixels of the transparent colour; the
// bitmap itself is not changed. FALSE when the bitmap or the device context is missing.
SHRAPI BOOL ShrDrawBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF transparent);
// Adds the images of a bitmap resource of the module as they are, without a mask. The index of the first
// image added, or -1 when the bitmap or the list is missing.
SHRAPI int ShrImageListAddBitmap(HIMAGELIST list, HINSTANCE instance, UINT bitmapId);
// An icon from an ".ico" file for a preview; the pool, owner and the four words that follow are not used
// here. Null when the file is missing or holds no icon; the caller destroys it with DestroyIcon.
SHRAPI HICON ShrLoadIconFile(ShrPool* pool, LONG reserved, HWND owner, LPCWSTR path, LONG x, LONG y, LONG cx,
                             LONG cy);
// Draws a three-dimensional frame on the rectangle (DrawEdge's edge and side flags). FALSE without a device
// context or a rectangle.
SHRAPI BOOL ShrDraw3dFrame(HDC dc, const RECT* rect, UINT edge, UINT sides);
// Draws image `image` of the list at (x, y); transparent (nonzero) leaves the background where the mask says.
// FALSE when the list, the image or the device context is missing.
SHRAPI BOOL ShrDrawImage(HIMAGELIST list, int image, HDC dc, int x, int y, BOOL transparent);
// The number of images of the list; 0 for none or no list.
SHRAPI int ShrImageListGetCount(HIMAGELIST list);
// The size of the list's images; FALSE without a list.
SHRAPI BOOL ShrImageListGetIconSize(HIMAGELIST list, int* width, int* height);
// Releases an image list that a browser made (null is fine).
SHRAPI void ShrBitmapRelease(HIMAGELIST list);
