// image_lists.cpp - image lists from bitmap resources, and drawing with a transparent colour.
#include "qxshr190/image_lists.h"

// Builds and draws image lists from bitmap resources, icons and plain bitmaps, mostly as thin
// guards around the common controls calls. The adding functions load a resource, let the list copy
// its pixels and delete the loaded bitmap at once. A single bitmap with a transparent colour is
// drawn through a temporary list, so it follows the same masking as the lists do.
SHRAPI HIMAGELIST ShrImageListCreate(int width, int height, UINT flags, int initial, int grow) {
  return ImageList_Create(width, height, flags, initial, grow);
}

SHRAPI int ShrImageListAddMasked(HIMAGELIST list, HINSTANCE instance, UINT bitmapId, COLORREF mask) {
  if (!list) return -1;
  HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(bitmapId));
  if (!bitmap) return -1;
  // The mask colour marks the transparent pixels; a bitmap several images wide adds them all, and
  // the index is that of the first.
  int index = ImageList_AddMasked(list, bitmap, mask);
  DeleteObject(bitmap);
  return index;
}

// Draws an image of the list, with its masked pixels left out; no text is involved.
SHRAPI BOOL ShrDrawText(HIMAGELIST list, int image, HDC dc, int x, int y) {
  if (!list || !dc) return FALSE;
  return ImageList_Draw(list, image, dc, x, y, ILD_TRANSPARENT);
}

SHRAPI BOOL ShrDrawBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF transparent) {
  BITMAP facts{};
  if (!dc || !bitmap || !GetObjectW(bitmap, sizeof(facts), &facts) || facts.bmWidth <= 0 || facts.bmHeight <= 0)
    return FALSE;
  // A masked image list of one picture draws it the way the lists draw theirs. Adding with a mask may
  // blacken the transparent pixels of what is added, so the list gets a copy and the caller's bitmap stays.
  HDC from = CreateCompatibleDC(dc);
  HDC to = CreateCompatibleDC(dc);
  // Made compatible with the target dc, since a fresh memory DC holds a monochrome bitmap and
  // would give a monochrome copy.
  HBITMAP copy = CreateCompatibleBitmap(dc, facts.bmWidth, facts.bmHeight);
  BOOL drawn = FALSE;
  if (from && to && copy) {
    HGDIOBJ oldFrom = SelectObject(from, bitmap);
    HGDIOBJ oldTo = SelectObject(to, copy);
    BOOL copied = BitBlt(to, 0, 0, facts.bmWidth, facts.bmHeight, from, 0, 0, SRCCOPY);
    // Both bitmaps leave their DCs before the list is used, because a bitmap still selected into a
    // DC cannot be added to it.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    HIMAGELIST list = copied ? ImageList_Create(facts.bmWidth, facts.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0) : nullptr;
    // The list is new, so the picture must land at index 0; a failed add returns -1 and skips the
    // drawing.
    drawn = list && ImageList_AddMasked(list, copy, transparent) == 0 &&
            ImageList_Draw(list, 0, dc, x, y, ILD_TRANSPARENT);
    if (list) ImageList_Destroy(list);
  }
  if (copy) DeleteObject(copy);
  if (to) DeleteDC(to);
  if (from) DeleteDC(from);
  return drawn;
}

SHRAPI int ShrImageListAddBitmap(HIMAGELIST list, HINSTANCE instance, UINT bitmapId) {
  if (!list) return -1;
  HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(bitmapId));
  if (!bitmap) return -1;
  int index = ImageList_Add(list, bitmap, nullptr);
  DeleteObject(bitmap);
  return index;
}

SHRAPI HICON ShrLoadIconFile(ShrPool*, LONG, HWND, LPCWSTR path, LONG, LONG, LONG, LONG) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Zero sizes without LR_DEFAULTSIZE keep the icon's own size. The icon is not shared, so the
  // caller has to destroy it.
  return static_cast<HICON>(LoadImageW(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

SHRAPI BOOL ShrDraw3dFrame(HDC dc, const RECT* rect, UINT edge, UINT sides) {
  if (!dc || !rect) return FALSE;
  // DrawEdge shrinks the rectangle it is given when sides contains BF_ADJUST, so it works on a
  // copy.
  RECT frame = *rect;
  return DrawEdge(dc, &frame, edge, sides);
}

SHRAPI BOOL ShrDrawImage(HIMAGELIST list, int image, HDC dc, int x, int y, BOOL transparent) {
  if (!list || !dc || image < 0 || image >= ImageList_GetImageCount(list)) return FALSE;
  return ImageList_Draw(list, image, dc, x, y, transparent ? ILD_TRANSPARENT : ILD_NORMAL);
}

SHRAPI int ShrImageListGetCount(HIMAGELIST list) { return list ? ImageList_GetImageCount(list) : 0; }

SHRAPI BOOL ShrImageListGetIconSize(HIMAGELIST list, int* width, int* height) {
  return list && width && height ? ImageList_GetIconSize(list, width, height) : FALSE;
}

SHRAPI int ShrImageListAddIcon(HIMAGELIST list, int index, HICON icon) {
  if (!list || !icon) return -1;
  // An index of -1 appends the icon; any other replaces the image at that place.
  return ImageList_ReplaceIcon(list, index, icon);
}

// Destroys the whole image list, so the handle must not be used afterwards.
SHRAPI void ShrBitmapRelease(HIMAGELIST list) {
  if (list) ImageList_Destroy(list);
}
