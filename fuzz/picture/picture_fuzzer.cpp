// Pictures from anyone: the bytes are loaded as the picture control loads a file. Loading reads nothing past
// the data; a picture that loads has a canvas of its size and, when animated, a decoded picture in every
// frame; a picture that is not animated (a single one, or the one frame of several that decoded) draws;
// unloading leaves nothing behind.
#include <windows.h>

#include <cstring>

#include "fuzz_support.h"
#include "sourcecontrolui/picture_ex.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("picture", what); }

// The canvas is a bitmap of the logical screen's size; larger screens would only measure the machine's memory.
constexpr long long kMaxScreen = 2048LL * 2048;

bool ScreenTooLarge(const uint8_t* data, size_t size) {
  if (size < 10 || std::memcmp(data, "GIF", 3) != 0) return false;
  long long width = data[6] | (data[7] << 8), height = data[8] | (data[9] << 8);
  return width * height > kMaxScreen;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ScreenTooLarge(data, size)) return -1;
  // A block of exactly the input's size, so that a read past the data is caught.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!block) return 0;
  if (size) std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  {
    CPictureEx picture;
    BOOL loaded = picture.Load(block, static_cast<DWORD>(size));
    bool gif = size >= 3 && std::memcmp(data, "GIF", 3) == 0;
    if (loaded) {
      if (picture.IsGIF() != (gif ? TRUE : FALSE)) Fail("a picture loaded as the wrong kind");
      if (!picture.CanvasDC()) Fail("a picture loaded without a canvas");
      if (picture.IsAnimatedGIF()) {
        for (const CPictureEx::FrameInfo& frame : picture.Frames())
          if (!frame.picture) Fail("an animation kept a frame without picture");
      } else if (picture.Frames().size() > 1) {
        Fail("a picture of several frames is not animated");
      } else if (SIZE canvas = picture.GetSize(); canvas.cx > 0 && canvas.cy > 0 &&
                 static_cast<long long>(canvas.cx) * canvas.cy <= kMaxScreen && !picture.Draw()) {
        Fail("a single picture that loaded does not draw");
      }
    } else if (picture.CanvasDC() || !picture.Frames().empty() || picture.IsGIF()) {
      Fail("a failed load kept what it made");
    }
    picture.Unload();
    if (picture.CanvasDC() || !picture.Frames().empty() || picture.IsGIF() || picture.GetBkColor() != RGB(255, 255, 255))
      Fail("unloading left something behind");
  }
  GlobalFree(block);
  return 0;
}
