// gif_writer.cpp - GIF files written with giflib into memory.
#include "sourcecontrolui/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qxlib {
namespace {

// Turns a picture description into the bytes of a GIF file in memory, and builds the description
// of the busy animation. WriteGif opens giflib on a vector that a write callback extends, then
// puts out the screen descriptor with its palette, the optional application block and the frames,
// in that order. One failed step skips the rest and gives an empty result, so no half-written file
// gets out.
int WriteToVector(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<BYTE>*>(gif->UserData);
  out->insert(out->end(), data, data + count);
  return count;
}

bool PutComment(GifFileType* gif, const std::string& text) {
  return EGifPutComment(gif, text.c_str()) == GIF_OK;
}

bool PutFrame(GifFileType* gif, const GifFrame& frame) {
  for (const std::string& comment : frame.commentsBefore)
    if (!PutComment(gif, comment)) return false;
  // The graphic control applies to the image that follows it, so it goes out before the image
  // descriptor, with only the inside comments between them.
  if (frame.delay >= 0) {
    GraphicsControlBlock control{};
    control.DisposalMode = frame.disposal;
    control.DelayTime = frame.delay;
    control.TransparentColor = frame.transparent;
    GifByteType bytes[4];
    size_t length = EGifGCBToExtension(&control, bytes);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes) != GIF_OK) return false;
  }
  for (const std::string& comment : frame.commentsInside)
    if (!PutComment(gif, comment)) return false;
  // The row copies below read width x height indexes, so a frame with any other amount is refused
  // here; widening to size_t first keeps the product from overflowing an int.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.indexes.size() != static_cast<size_t>(frame.width) * frame.height)
    return false;
  if (EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr) != GIF_OK) return false;
  std::vector<GifPixelType> row(static_cast<size_t>(frame.width));
  for (int y = 0; y < frame.height; ++y) {
    // EGifPutLine takes a writable row, so each one passes through a scratch copy and the frame
    // stays unchanged.
    std::memcpy(row.data(), frame.indexes.data() + static_cast<size_t>(y) * frame.width, row.size());
    if (EGifPutLine(gif, row.data(), frame.width) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

std::vector<BYTE> WriteGif(const GifPicture& picture) {
  std::vector<BYTE> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  if (!gif) return {};
  // Extension blocks belong to GIF89a, and the version must be set before the screen descriptor,
  // which writes the file's signature.
  EGifSetGifVersion(gif, true);
  int colours = static_cast<int>(picture.palette.size());
  // Null for a colour count that is not a power of two, which ends in an empty result.
  ColorMapObject* map = GifMakeMapObject(colours, nullptr);
  bool ok = map != nullptr;
  if (ok) {
    for (int i = 0; i < colours; ++i)
      map->Colors[i] = {GetRValue(picture.palette[i]), GetGValue(picture.palette[i]), GetBValue(picture.palette[i])};
    ok = EGifPutScreenDesc(gif, picture.width, picture.height, map->BitsPerPixel, picture.background, map) == GIF_OK;
    GifFreeMapObject(map);
  }
  if (ok && picture.applicationBlock) {
    static const GifByteType kIdentifier[] = {'Q', 'X', 'B', 'U', 'S', 'Y', '0', '1', '1', '.', '0'};
    static const GifByteType kData[] = {1, 0, 0};
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kIdentifier, kIdentifier) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kData, kData) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  for (const GifFrame& frame : picture.frames)
    if (ok) ok = PutFrame(gif, frame);
  // Closing also frees the giflib handle, so it runs after a failure too.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok ? out : std::vector<BYTE>{};
}

GifPicture BusyAnimation() {
  constexpr int kSize = 32;
  constexpr int kDots = 12;
  GifPicture picture;
  picture.width = picture.height = kSize;
  picture.background = 0;
  // White, then a ramp from dark blue-grey to pale for the dots' trail.
  picture.palette.push_back(RGB(255, 255, 255));
  for (int i = 0; i < 15; ++i) {
    // Runs from 40 to 236 in steps of 14; at the last step blue would be 266 and is held at 255.
    auto level = static_cast<BYTE>(40 + i * 14);
    picture.palette.push_back(RGB(level, level, std::min(255, level + 30)));
  }
  for (int step = 0; step < kDots; ++step) {
    GifFrame frame;
    frame.width = frame.height = kSize;
    frame.delay = 10;
    frame.disposal = 2;
    frame.indexes.assign(kSize * kSize, 0);
    for (int dot = 0; dot < kDots; ++dot) {
      double angle = dot * 2 * 3.14159265358979 / kDots;
      // Dot 0 sits at the top (15.5, 4.5) and dot 3 at the right (26.5, 15.5), so the dots are
      // numbered clockwise around the centre of pixels 0 to 31.
      double cx = 15.5 + 11 * std::sin(angle), cy = 15.5 - 11 * std::cos(angle);
      // Adding kDots keeps the remainder from going negative: at step 0, dot 11 has age 1 and
      // colour 2, while dot 1 has age 11 and the pale colour 12.
      int age = (step - dot + kDots) % kDots;  // 0: the head of the trail
      auto colour = static_cast<BYTE>(1 + age);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 6.25) frame.indexes[y * kSize + x] = colour;
    }
    picture.frames.push_back(std::move(frame));
  }
  return picture;
}

}  // namespace qxlib
