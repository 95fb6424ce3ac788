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
