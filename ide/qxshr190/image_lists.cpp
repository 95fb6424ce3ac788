// image_lists.cpp - image lists from bitmap resources.
#include "qxshr190/image_lists.h"

SHRAPI HIMAGELIST ShrImageListCreate(int width, int height, UINT flags, int initial, int grow) {
  return ImageList_Create(width, height, flags, initial, grow);
}

SHRAPI int ShrImageListAddMasked(HIMAGELIST list, HINSTANCE instance, UINT bitmapId, COLORREF mask) {
  if (!list) return -1;
  HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(bitmapId));
  if (!bitmap) return -1;
  int index = ImageList_AddMasked(list, bitmap, mask);
  DeleteObject(bitmap);
  return index;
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
  return static_cast<HICON>(LoadImageW(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}
