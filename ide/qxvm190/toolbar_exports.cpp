// toolbar_exports.cpp - the stock toolbar pictures: their names for a picture chooser, and drawing one.
#include "qxvm190/toolbar.h"

#include <win/drawing_record.h>

#include <string>

#include "resources/toolbar_pictures.h"

namespace {

// The picture's name as the list spells it; empty when there is no such picture.
std::u16string_view StockPictureName(LPCWSTR name) {
  for (std::u16string_view picture : qxvm::ToolbarPictureNames())
    if (text::EqualNoCase(picture, text::View(name))) return picture;
  return {};
}

}  // namespace

QXVMAPI LONG VmListToolbarPictures(void* vm, HWND control, UINT message) {
  if (!IsWindow(control)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  qxvm::ToolbarPictureModule();
  LONG added = 0;
  for (std::u16string_view picture : qxvm::ToolbarPictureNames()) {
    std::u16string name(picture);
    if (SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(name.c_str())) >= 0) ++added;
    if (!IsWindow(control)) break;  // the owner may destroy it on a notification
  }
  return added;
}

QXVMAPI LONG VmDrawToolbarPicture(void* vm, HDC dc, int x, int y, LPCWSTR name) {
  std::u16string_view picture = StockPictureName(name);
  if (!name || picture.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  HBITMAP bitmap = LoadBitmapW(qxvm::ToolbarPictureModule(), std::u16string(picture).c_str());
  if (!bitmap) return 0;
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) {
    DeleteObject(bitmap);
    return 0;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  BOOL drawn = BitBlt(dc, x, y, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  if (!drawn) return 0;
  platform::RecordDrawing(dc, text::Format(u"picture %s %d,%d %dx%d", std::u16string(picture).c_str(), x, y,
                                           size.bmWidth, size.bmHeight));
  return 1;
}
