// image_list.h - image lists: images kept as data, drawn by checking and succeeding.
#pragma once

#include "win/common_controls.h"

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020
#define ILC_PALETTE 0x00000800
#define ILC_MIRROR 0x00002000
#define ILC_PERITEMMIRROR 0x00008000

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_ROP 0x00000040
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_OVERLAYMASK 0x00000F00
#define ILD_PRESERVEALPHA 0x00001000
#define ILD_SCALE 0x00002000
#define ILD_DPISCALE 0x00004000
#define ILD_SELECTED ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND ILD_BLEND50
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

#define ILCF_MOVE 0x00000000
#define ILCF_SWAP 0x00000001

typedef struct _IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
} IMAGEINFO, *LPIMAGEINFO;

typedef struct _IMAGELISTDRAWPARAMS {
  DWORD cbSize;
  HIMAGELIST himl;
  int i;
  HDC hdcDst;
  int x;
  int y;
  int cx;
  int cy;
  int xBitmap;
  int yBitmap;
  COLORREF rgbBk;
  COLORREF rgbFg;
  UINT fStyle;
  DWORD dwRop;
  DWORD fState;
  DWORD Frame;
  COLORREF crEffect;
} IMAGELISTDRAWPARAMS, *LPIMAGELISTDRAWPARAMS;

WINBASEAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
WINBASEAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST list);
WINBASEAPI int WINAPI ImageList_GetImageCount(HIMAGELIST list);
WINBASEAPI BOOL WINAPI ImageList_SetImageCount(HIMAGELIST list, UINT count);
// A bitmap as wide as several images adds them all, left to right. Returns the first new index or -1.
WINBASEAPI int WINAPI ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
WINBASEAPI int WINAPI ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// index -1 adds the icon; otherwise it replaces that image.
WINBASEAPI int WINAPI ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
WINBASEAPI BOOL WINAPI ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// index -1 removes every image.
WINBASEAPI BOOL WINAPI ImageList_Remove(HIMAGELIST list, int index);
WINBASEAPI HICON WINAPI ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
WINBASEAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Changes the size of the images and removes them all, as Windows does.
WINBASEAPI BOOL WINAPI ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
WINBASEAPI BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
WINBASEAPI BOOL WINAPI ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
WINBASEAPI BOOL WINAPI ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy,
                                        COLORREF background, COLORREF foreground, UINT style);
WINBASEAPI BOOL WINAPI ImageList_DrawIndirect(IMAGELISTDRAWPARAMS* params);
// Overlay 1 to 15 shows the image at index.
WINBASEAPI BOOL WINAPI ImageList_SetOverlayImage(HIMAGELIST list, int index, int overlay);
WINBASEAPI COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
WINBASEAPI COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST list);
WINBASEAPI HIMAGELIST WINAPI ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask,
                                                  UINT type, UINT flags);
WINBASEAPI HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST list);
WINBASEAPI BOOL WINAPI ImageList_Copy(HIMAGELIST dst, int dstIndex, HIMAGELIST src, int srcIndex, UINT flags);
WINBASEAPI BOOL WINAPI ImageList_BeginDrag(HIMAGELIST list, int index, int hotX, int hotY);
WINBASEAPI void WINAPI ImageList_EndDrag();
WINBASEAPI BOOL WINAPI ImageList_DragEnter(HWND lock, int x, int y);
WINBASEAPI BOOL WINAPI ImageList_DragLeave(HWND lock);
WINBASEAPI BOOL WINAPI ImageList_DragMove(int x, int y);
WINBASEAPI BOOL WINAPI ImageList_DragShowNolock(BOOL show);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
inline BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }
inline HICON ImageList_ExtractIcon(HINSTANCE, HIMAGELIST list, int index) { return ImageList_GetIcon(list, index, 0); }
#define ImageList_LoadBitmap(instance, name, cx, grow, mask) \
  ImageList_LoadImageW(instance, name, cx, grow, mask, IMAGE_BITMAP, 0)

namespace platform {

// One image of an image list as the list keeps it: its size and where it came from ("bitmap #8030",
// "bitmap #8109:2" for the third image of a strip, "icon #300", "bitmap 16x16" for one made in memory).
struct ImageListImage {
  int width = 0;
  int height = 0;
  std::u16string source;
  bool masked = false;
};
// False when the handle names no image list.
PLATFORM_API bool DescribeImageList(HIMAGELIST list, std::vector<ImageListImage>* images);
// A number that changes whenever the list's images, image size, overlays or background change, and 0 when the
// handle names no list (handles are not reused): what is made of a list's images holds while it stays the same.
PLATFORM_API unsigned long long ImageListVersion(HIMAGELIST list);

}  // namespace platform
