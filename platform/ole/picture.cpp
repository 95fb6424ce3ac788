// picture.cpp - OleLoadPicture and the picture object: GIF through giflib, uncompressed BMP by our own reader,
// drawn into memory DCs whose bitmaps hold pixels.
#include <gif_lib.h>

#include <algorithm>
#include <limits>
#include <cstring>
#include <vector>

#include "gdi/gdi_table.h"
#include "win/picture.h"

namespace {

using platform::gdi::Pixels;

// OleLoadPicture turns a stream into a COM picture: ReadStream gathers the bytes, their first
// three choose between DecodeGif and DecodeBmp, and the decoded pixels move into a Picture that
// owns them. Both decoders check the sizes they read before allocating, and both leave the same
// form: top row first, four bytes a pixel as blue, green, red and alpha, all zero where nothing is
// to be drawn. Picture gives its size in himetric units, and Render resamples the pixels into a
// new buffer for PaintPixels.
constexpr int kPixelsPerInch = 96;
// Larger pictures are refused before their pixels are allocated: their sizes come from the data.
constexpr long long kMaxPixels = 1LL << 24;

// A himetric unit is 0.01 mm, so 96 pixels give 2540 and 48 give 1270. MulDiv rounds, so even one
// pixel gives 26, not 0, and Render can divide by the result.
LONG ToHimetric(int pixels) { return MulDiv(pixels, 2540, kPixelsPerInch); }

// ---- GIF ---------------------------------------------------------------------------------------------------

struct MemoryInput {
  const BYTE* data;
  size_t size;
  // Never passes size, because ReadMemory advances it by no more than what is left; its unsigned
  // subtraction relies on that.
  size_t position;
};

// giflib calls this for its input; UserData is the pointer DecodeGif gave to DGifOpen. With 10
// bytes left, a request for 16 returns 10 and the next returns 0, which giflib treats as a failed
// read.
int ReadMemory(GifFileType* gif, GifByteType* buffer, int count) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  size_t left = input->size - input->position;
  size_t n = std::min<size_t>(left, static_cast<size_t>(std::max(count, 0)));
  std::memcpy(buffer, input->data + input->position, n);
  input->position += n;
  return static_cast<int>(n);
}

// The first image of the GIF, at its own size; its transparent colour (when a graphic control block before it
// names one) stays transparent. Whatever follows the first image is not read.
bool DecodeGif(const BYTE* data, size_t size, Pixels* out) {
  MemoryInput input{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadMemory, &error);
  if (!gif) return false;
  int transparent = NO_TRANSPARENT_COLOR;
  bool ok = false;
  // Walks the records up to the first image. Leaving by a break keeps ok false, and every way out
  // still reaches DGifCloseFile.
  for (bool more = true; more;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
      GraphicsControlBlock control{};
      // block[0] is the length of the sub-block and its content starts at block + 1.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparent = control.TransparentColor;
      // The remaining sub-blocks have to be consumed, or the next DGifGetRecordType would start in
      // the middle of them. A null block marks the end.
      while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
          // The break below leaves only the inner loop; clearing more is what stops the outer one.
          more = false;
          break;
        }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) break;
    more = false;
    if (DGifGetImageDesc(gif) != GIF_OK) break;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    // The product is taken in long long because two GIF sides of up to 65535 would overflow an
    // int.
    if (!map || desc.Width <= 0 || desc.Height <= 0 || static_cast<long long>(desc.Width) * desc.Height > kMaxPixels)
      break;
    std::vector<GifPixelType> raster(static_cast<size_t>(desc.Width) * desc.Height);
    // Interlaced images store every eighth row, then the fourth, the even and the odd ones.
    static constexpr int kStart[] = {0, 4, 2, 1};
    // Start and step go by pass: 10 rows are filled as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7,
    // 9.
    static constexpr int kStep[] = {8, 8, 4, 2};
    bool rowsRead = true;
    for (int pass = 0; pass < (desc.Interlace ? 4 : 1) && rowsRead; ++pass)
      for (int row = desc.Interlace ? kStart[pass] : 0; row < desc.Height && rowsRead;
           row += desc.Interlace ? kStep[pass] : 1)
        rowsRead = DGifGetLine(gif, raster.data() + static_cast<size_t>(row) * desc.Width, desc.Width) == GIF_OK;
    if (!rowsRead) break;
    out->width = desc.Width;
    out->height = desc.Height;
    out->bgra.assign(raster.size() * 4, 0);
    for (size_t i = 0; i < raster.size(); ++i) {
      int index = raster[i];
      // An index past the table, or the transparent one, leaves the pixel out.
      if (index == transparent || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      BYTE* pixel = out->bgra.data() + i * 4;
      pixel[0] = c.Blue;
      pixel[1] = c.Green;
      pixel[2] = c.Red;
      pixel[3] = 0xFF;
    }
    ok = true;
  }
  DGifCloseFile(gif, &error);
  return ok;
}

// ---- BMP ---------------------------------------------------------------------------------------------------

DWORD Word32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD Word16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Uncompressed bitmaps of 1, 4, 8, 24 or 32 bits a pixel, bottom-up or top-down.
bool DecodeBmp(const BYTE* data, size_t size, Pixels* out) {
  constexpr size_t kFileHeader = 14;
  // These 54 bytes cover every fixed header offset read below.
  if (size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M') return false;
  DWORD offset = Word32(data + 10);
  const BYTE* info = data + kFileHeader;
  DWORD infoSize = Word32(info);
  if (infoSize < 40 || infoSize > size - kFileHeader) return false;
  auto width = static_cast<LONG>(Word32(info + 4));
  auto height = static_cast<LONG>(Word32(info + 8));
  WORD bits = Word16(info + 14);
  DWORD compression = Word32(info + 16);
  DWORD used = Word32(info + 32);
  // The lowest LONG has no positive counterpart, so negating it for rows would overflow.
  if (compression != 0 || width <= 0 || height == 0 || height == std::numeric_limits<LONG>::min()) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  bool topDown = height < 0;
  LONG rows = topDown ? -height : height;
  if (static_cast<long long>(width) * rows > kMaxPixels) return false;
  size_t paletteAt = kFileHeader + infoSize;
  // A used count of 0 means the full table, 16 entries at 4 bits. Deeper images carry their
  // colours in the pixels and need no palette.
  size_t colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
  if (colours > 256 || paletteAt + colours * 4 > size) return false;
  // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32 = 3 units make
  // 12 bytes.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // Testing offset first keeps size - offset from wrapping. All rows are covered here, so the
  // loops below read lines without further checks.
  if (offset > size || stride * static_cast<size_t>(rows) > size - offset) return false;
  out->width = width;
  out->height = rows;
  out->bgra.assign(static_cast<size_t>(width) * rows * 4, 0);
  for (LONG row = 0; row < rows; ++row) {
    // A bottom-up file stores its last row first: of 4 rows, output row 0 comes from stored row 3.
    const BYTE* line = data + offset + stride * static_cast<size_t>(topDown ? row : rows - 1 - row);
    for (LONG x = 0; x < width; ++x) {
      BYTE* pixel = out->bgra.data() + (static_cast<size_t>(row) * width + x) * 4;
      const BYTE* from = nullptr;
      if (bits > 8) {
        from = line + static_cast<size_t>(x) * (bits / 8);
      } else {
        size_t bit = static_cast<size_t>(x) * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12, so byte 1 is
        // shifted by 8 - 4 - 4 = 0 and its low half is taken.
        unsigned index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= colours) continue;  // outside the palette: left out
        from = data + paletteAt + index * 4;
      }
      // Palette entries and direct pixels share the order blue, green, red. The fourth byte of a
      // 32-bit pixel is ignored, and the result is opaque.
      pixel[0] = from[0];
      pixel[1] = from[1];
      pixel[2] = from[2];
      pixel[3] = 0xFF;
    }
  }
  return true;
}

// ---- The picture object ------------------------------------------------------------------------------------

class Picture final : public platform::ComObject<Picture, IPicture, IID_IPicture> {
 public:
  explicit Picture(Pixels pixels) : m_pixels(std::move(pixels)) {}

  HRESULT get_Handle(OLE_HANDLE* handle) override {
    if (!handle) return E_POINTER;
    *handle = 0;  // pixels only: no bitmap handle stands for them
    return E_NOTIMPL;
  }
  HRESULT get_hPal(OLE_HANDLE* palette) override {
    if (!palette) return E_POINTER;
    *palette = 0;
    return S_OK;
  }
  HRESULT get_Type(SHORT* type) override {
    if (!type) return E_POINTER;
    *type = PICTYPE_BITMAP;
    return S_OK;
  }
  HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override {
    if (!width) return E_POINTER;
    *width = ToHimetric(m_pixels.width);
    return S_OK;
  }
  HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override {
    if (!height) return E_POINTER;
    *height = ToHimetric(m_pixels.height);
    return S_OK;
  }

  HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                 OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT) override {
    // Only zero source extents are refused; a negative cySrc is how a caller draws the picture
    // upright.
    if (!platform::gdi::IsDc(dc) || cx <= 0 || cy <= 0 || cxSrc == 0 || cySrc == 0) return E_INVALIDARG;
    LONG hmWidth = ToHimetric(m_pixels.width), hmHeight = ToHimetric(m_pixels.height);
    // Source columns run left to right; rows count down from the top, the himetric y axis up from the bottom.
    double left = static_cast<double>(xSrc) * m_pixels.width / hmWidth;
    double right = static_cast<double>(xSrc + cxSrc) * m_pixels.width / hmWidth;
    double top = static_cast<double>(hmHeight - ySrc) * m_pixels.height / hmHeight;
    // With ySrc the full height and cySrc its negative, top is 0 and bottom is m_pixels.height, so
    // rows walk down the picture. With ySrc 0 and a positive full cySrc they walk up, and it is
    // drawn flipped.
    double bottom = static_cast<double>(hmHeight - (ySrc + cySrc)) * m_pixels.height / hmHeight;
    Pixels scaled;
    scaled.width = cx;
    scaled.height = cy;
    scaled.bgra.assign(static_cast<size_t>(cx) * cy * 4, 0);
    for (LONG row = 0; row < cy; ++row) {
      // Takes the source row under the centre of the destination row, without blending: 4 rows
      // shrunk to 2 use rows 1 and 3.
      auto sy = static_cast<int>(top + (bottom - top) * (row + 0.5) / cy);
      if (sy < 0 || sy >= m_pixels.height) continue;
      for (LONG column = 0; column < cx; ++column) {
        auto sx = static_cast<int>(left + (right - left) * (column + 0.5) / cx);
        if (sx < 0 || sx >= m_pixels.width) continue;
        std::memcpy(scaled.bgra.data() + (static_cast<size_t>(row) * cx + column) * 4,
                    m_pixels.bgra.data() + (static_cast<size_t>(sy) * m_pixels.width + sx) * 4, 4);
      }
    }
    platform::gdi::PaintPixels(dc, x, y, scaled);
    return S_OK;
  }

  HRESULT set_hPal(OLE_HANDLE) override { return E_NOTIMPL; }
  HRESULT get_CurDC(HDC* dc) override {
    if (!dc) return E_POINTER;
    *dc = nullptr;
    return S_OK;
  }
  HRESULT SelectPicture(HDC, HDC* dcOut, OLE_HANDLE* bitmapOut) override {
    if (dcOut) *dcOut = nullptr;
    if (bitmapOut) *bitmapOut = 0;
    return E_NOTIMPL;
  }
  HRESULT get_KeepOriginalFormat(BOOL* keep) override {
    if (!keep) return E_POINTER;
    *keep = FALSE;
    return S_OK;
  }
  HRESULT put_KeepOriginalFormat(BOOL) override { return E_NOTIMPL; }
  HRESULT PictureChanged() override { return S_OK; }
  HRESULT SaveAsFile(LPSTREAM, BOOL, LONG* size) override {
    if (size) *size = 0;
    return E_NOTIMPL;
  }
  HRESULT get_Attributes(DWORD* attributes) override {
    if (!attributes) return E_POINTER;
    *attributes = 0;
    return S_OK;
  }

 private:
  Pixels m_pixels;
};

bool ReadStream(LPSTREAM stream, LONG size, std::vector<BYTE>* bytes) {
  constexpr ULONG kChunk = 64 * 1024;
  // A size of 0 means the length is unknown, so reading goes on until the stream ends.
  ULONG wanted = size > 0 ? static_cast<ULONG>(size) : std::numeric_limits<ULONG>::max();
  while (bytes->size() < wanted) {
    ULONG ask = std::min<ULONG>(kChunk, wanted - static_cast<ULONG>(bytes->size()));
    size_t at = bytes->size();
    bytes->resize(at + ask);
    ULONG read = 0;
    HRESULT hr = stream->Read(bytes->data() + at, ask, &read);
    // Cut back to what arrived, so that bytes->size() counts real stream bytes. A short read leads
    // to another one, and a stream that ends before size is not a failure here.
    bytes->resize(at + read);
    if (FAILED(hr)) return false;
    if (read == 0) break;
  }
  return true;
}

}  // namespace

WINBASEAPI HRESULT WINAPI OleLoadPicture(LPSTREAM stream, LONG size, BOOL, REFIID riid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!stream || size < 0) return E_INVALIDARG;
  // Tested before reading, so a refused interface leaves the stream where it was.
  if (!IsEqualIID(riid, IID_IPicture) && !IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
  std::vector<BYTE> bytes;
  if (!ReadStream(stream, size, &bytes)) return E_FAIL;
  Pixels pixels;
  // Whatever does not begin with GIF goes to DecodeBmp, whose own checks refuse short or unknown
  // data.
  bool decoded = bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF", 3) == 0
                     ? DecodeGif(bytes.data(), bytes.size(), &pixels)
                     : DecodeBmp(bytes.data(), bytes.size(), &pixels);
  if (!decoded) return E_FAIL;
  *out = static_cast<IPicture*>(new Picture(std::move(pixels)));
  return S_OK;
}
