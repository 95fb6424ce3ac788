// picture_ex.cpp - the picture control: a GIF split into stand-alone frames that the platform's picture
// loader decodes, composed by a drawing thread into a canvas that the window copies.
#include "sourcecontrolui/picture_ex.h"

#include <win/picture.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Name of the window property that leads WindowProc from a window handle back to its CPictureEx.
constexpr char16_t kPropertyName[] = u"PROP_CPictureEx";
constexpr UINT kHeaderSize = 6;
constexpr UINT kScreenSize = 7;
// 6 + 7 = 13 bytes come before the global colour table, and a GIF shorter than that is refused.
constexpr UINT kPrefixSize = kHeaderSize + kScreenSize;
// Milliseconds that Stop waits before it reports a slow thread.
constexpr DWORD kStopBound = 5000;
constexpr DWORD kShortDelay = 100;

// Block kinds and extension labels.
constexpr BYTE kExtension = 0x21;
constexpr BYTE kImage = 0x2C;
constexpr BYTE kTrailer = 0x3B;
constexpr BYTE kGraphicControl = 0xF9;
constexpr BYTE kComment = 0xFE;
constexpr BYTE kApplication = 0xFF;
constexpr BYTE kPlainText = 0x01;

// Guards the instance count and the atom, which all controls in the process share.
std::mutex g_instanceLock;
LONG g_instances = 0;
ATOM g_atom = 0;

// GIF words are little-endian: bytes 0x40 0x01 give 320.
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Size in bytes of the table that a packed field announces, or 0 when bit 7 is clear. The low
// three bits are an exponent less one: 0x80 gives 3 * 2 = 6 bytes and 0xF7 gives 3 * 256 = 768.
UINT ColourTableSize(BYTE packed) { return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0; }

// Deselects and deletes a memory DC's bitmap and the DC, and forgets them.
void ReleaseMemoryDc(HDC* dc, HBITMAP* bitmap, HBITMAP* previous) {
  if (*dc) {
    // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
    // first. It is null when the selection was never made.
    if (*previous) SelectObject(*dc, *previous);
    DeleteDC(*dc);
  }
  if (*bitmap) DeleteObject(*bitmap);
  *dc = nullptr;
  *bitmap = nullptr;
  *previous = nullptr;
}

}  // namespace

// The stop event is manual-reset: once Stop has set it, it stays signalled until Stop resets it,
// even if the thread is not yet waiting on it.
CPictureEx::CPictureEx()
    : m_paintRect{},
      m_canvasWidth(0),
      m_canvasHeight(0),
      m_background(RGB(255, 255, 255)),
      m_currentFrame(0),
      m_dataSize(0),
      m_position(0),
      m_globalTableSize(0),
      m_isGif(0),
      m_running(0),
      m_exit(0),
      m_ready(0),
      m_canvasDC(nullptr),
      m_savedDC(nullptr),
      m_savedBitmap(nullptr),
      m_savedPrevious(nullptr),
      m_canvasBitmap(nullptr),
      m_canvasPrevious(nullptr),
      m_thread(nullptr),
      m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_picture(nullptr),
      m_dataStart(nullptr),
      m_lockedData(nullptr),
      m_screen(nullptr),
      m_window(nullptr),
      m_previousProc(nullptr) {
  std::lock_guard lock(g_instanceLock);
  if (g_instances++ == 0) g_atom = GlobalAddAtomW(kPropertyName);
}

CPictureEx::~CPictureEx() {
  // The thread invalidates the window: it ends before the window goes.
  Stop();
  Detach();
  Unload();
  if (m_stopEvent) CloseHandle(m_stopEvent);
  // The last control deletes the atom. This has to follow Detach, which still needs the atom to
  // remove the window property.
  std::lock_guard lock(g_instanceLock);
  if (--g_instances == 0 && g_atom) {
    GlobalDeleteAtom(g_atom);
    g_atom = 0;
  }
}

// ---- Loading ----------------------------------------------------------------------------------------------

BOOL CPictureEx::LoadFromResource(HMODULE module, HRSRC resource) {
  if (!resource) return FALSE;
  DWORD size = SizeofResource(module, resource);
  HGLOBAL loaded = LoadResource(module, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return FALSE;
  // Load takes a global memory handle, so the read-only resource bytes are copied into a block of
  // their own.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, size);
  if (!block) return FALSE;
  void* data = GlobalLock(block);
  if (!data) {
    GlobalFree(block);
    return FALSE;
  }
  std::memcpy(data, bytes, size);
  GlobalUnlock(block);
  BOOL loadedOk = Load(block, size);
  // The block can go whatever the result was: Load clears its pointers into it, and extracted
  // frames live in their own blocks.
  GlobalFree(block);
  return loadedOk;
}

BOOL CPictureEx::LoadFromFile(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD size = GetFileSize(file, nullptr);
  // An empty file or a failed size query gives no block, and the steps below then fall through to
  // FALSE while still closing the file.
  HGLOBAL block = size && size != INVALID_FILE_SIZE ? GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, size) : nullptr;
  void* data = block ? GlobalLock(block) : nullptr;
  DWORD read = 0;
  // A short read counts as a failure, so Load does not see a partly filled block.
  bool ok = data && ReadFile(file, data, size, &read, nullptr) && read == size;
  CloseHandle(file);
  if (block) GlobalUnlock(block);
  BOOL loaded = ok ? Load(block, size) : FALSE;
  if (block) GlobalFree(block);
  return loaded;
}

namespace {

// A frame larger than the logical screen can never be shown whole, and decoding what its descriptor claims (up
// to 65535 x 65535) would hold the control for minutes. A frame without an image of its own (plain text) has
// nothing to show: whatever a decoder reading its blocks otherwise might find in it is not this frame.
bool FitsScreen(const CPictureEx::FrameInfo& frame, LONG screenWidth, LONG screenHeight) {
  // The offsets are not part of the test: a frame 100 wide at left 50 on a screen 120 wide passes,
  // and drawing clips it at the canvas edge.
  return frame.width > 0 && frame.height > 0 && frame.width <= screenWidth && frame.height <= screenHeight;
}

}  // namespace

// Tells three cases apart: data that is no GIF and a GIF of one frame are decoded whole into
// m_picture, while a GIF of several frames is split and fills m_frames. Each case ends by making
// the canvas. The caller keeps ownership of the block.
BOOL CPictureEx::Load(HGLOBAL block, DWORD size) {
  // Ends a running animation and frees the old picture, so everything below starts from the reset
  // state.
  Unload();
  auto* data = static_cast<const BYTE*>(GlobalLock(block));
  if (!data) return FALSE;
  // The caller's size cannot reach past the block.
  size = static_cast<DWORD>(std::min<SIZE_T>(size, GlobalSize(block)));
  m_dataStart = m_lockedData = data;
  m_dataSize = size;
  auto fail = [&] {
    GlobalUnlock(block);
    Unload();
    return FALSE;
  };

  // Whatever lacks the GIF signature is left to the platform's picture loader to recognise.
  if (size < 3 || std::memcmp(data, "GIF", 3) != 0) {
    GlobalUnlock(block);
    m_dataStart = m_lockedData = nullptr;
    DecodeWhole(block, size);
    if (!m_picture) return fail();
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    m_picture->get_Width(&width);
    m_picture->get_Height(&height);
    HWND window = m_window;
    HDC dc = GetDC(window);
    // Picture sizes come in HIMETRIC, 2540 to the inch: a width of 1270 at 96 dpi becomes 48
    // pixels.
    LONG pixelsX = MulDiv(width, GetDeviceCaps(dc, LOGPIXELSX), 2540);
    LONG pixelsY = MulDiv(height, GetDeviceCaps(dc, LOGPIXELSY), 2540);
    ReleaseDC(window, dc);
    if (!PrepareCanvas(pixelsX, pixelsY)) {
      Unload();
      return FALSE;
    }
    return TRUE;
  }

  m_isGif = 1;
  // Header, screen descriptor and global table must all be there before anything is read from them.
  if (size < kPrefixSize) return fail();
  m_screen = data + kHeaderSize;
  m_globalTableSize = ColourTableSize(m_screen[4]);
  // Later code copies and indexes the prefix and table without further checks, relying on this
  // one.
  if (kPrefixSize + m_globalTableSize > size) return fail();
  if (m_globalTableSize) {
    UINT index = m_screen[5];
    // An index outside the table leaves the background white.
    if (index * 3 + 2 < m_globalTableSize) {
      const BYTE* entry = data + kPrefixSize + index * 3;
      m_background = RGB(entry[0], entry[1], entry[2]);
    }
  }
  m_canvasWidth = ReadWord(m_screen);
  m_canvasHeight = ReadWord(m_screen + 2);
  LONG screenWidth = m_canvasWidth, screenHeight = m_canvasHeight;

  // First pass: only counts the frames, to choose between decoding whole and splitting. Every
  // counted frame moves m_position forward, so the loop ends.
  m_position = kPrefixSize + m_globalTableSize;
  int frames = 0;
  while (SkipFrame()) ++frames;
  if (frames == 0) return fail();

  if (frames == 1) {
    // The one frame is decoded with the whole picture: as in an animation, one that does not fit the logical
    // screen is left out before its pixels are, which leaves nothing to show.
    m_position = kPrefixSize + m_globalTableSize;
    DWORD frameSize = 0;
    FrameInfo frame{};
    // Extracted just for its descriptor, so the copied block is freed at once. If extraction stops
    // before the descriptor, the size stays 0 and the check below refuses the frame.
    if (HGLOBAL frameBlock = ExtractNextFrame(&frameSize, &frame)) GlobalFree(frameBlock);
    if (!FitsScreen(frame, screenWidth, screenHeight)) return fail();
    GlobalUnlock(block);
    // The pointers are not valid once the block is unlocked, so they are cleared with it.
    m_dataStart = m_lockedData = nullptr;
    m_screen = nullptr;
    DecodeWhole(block, size);
    if (!m_picture || !PrepareCanvas(screenWidth, screenHeight)) {
      Unload();
      return FALSE;
    }
    return TRUE;
  }

  // Second pass: rewinds to the first block after the global table and extracts the frames this
  // time.
  m_position = kPrefixSize + m_globalTableSize;
  for (;;) {
    DWORD frameSize = 0;
    FrameInfo frame{};
    HGLOBAL frameBlock = ExtractNextFrame(&frameSize, &frame);
    if (!frameBlock) break;
    // Leaves out only this frame. m_position already stands behind it, so the loop goes on with
    // the next.
    if (!FitsScreen(frame, screenWidth, screenHeight)) {
      GlobalFree(frameBlock);
      continue;
    }
    IStream* stream = nullptr;
    // TRUE hands the frame's block to the stream, whose last release frees it. It must be freed
    // here only when no stream was made.
    if (FAILED(CreateStreamOnHGlobal(frameBlock, TRUE, &stream)) || !stream) {
      GlobalFree(frameBlock);
      continue;
    }
    void* picture = nullptr;
    HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(frameSize), FALSE, IID_IPicture, &picture);
    stream->Release();
    if (FAILED(hr) || !picture) continue;  // a frame that does not decode is left out
    frame.picture = static_cast<IPicture*>(picture);
    // The vector takes over the picture reference, which Unload releases.
    m_frames.push_back(frame);
  }
  GlobalUnlock(block);
  m_dataStart = m_lockedData = nullptr;
  m_screen = nullptr;
  // A single decoded frame is enough; Draw then shows it as a still.
  if (m_frames.empty() || !PrepareCanvas(screenWidth, screenHeight)) {
    Unload();
    return FALSE;
  }
  return TRUE;
}

// Decodes the whole block as one picture, through a stream that leaves the block to the caller.
void CPictureEx::DecodeWhole(HGLOBAL block, DWORD size) {
  // Reports failure by leaving m_picture null, which both callers check. Unload has cleared it
  // beforehand.
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream)) || !stream) return;
  void* picture = nullptr;
  if (SUCCEEDED(OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, &picture)))
    m_picture = static_cast<IPicture*>(picture);
  stream->Release();
}

// ---- The GIF block parser ---------------------------------------------------------------------------------

int CPictureEx::ChainLength(UINT position) const {
  // Length of a sub-block chain including its zero terminator, or -1 if the data ends first. Each
  // sub-block is a count byte and that many bytes: 2, a, b, 0 gives 4, and a lone 0 gives 1.
  UINT at = position;
  for (;;) {
    if (at >= m_dataSize) return -1;
    BYTE n = m_dataStart[at];
    ++at;
    if (n == 0) return static_cast<int>(at - position);
    at += n;
  }
}

// Length of the whole block at a position, or -1 when it is cut off or of an unknown kind. The
// parser methods advance m_position by this value, so they never step past the data.
int CPictureEx::BlockLength(UINT position) const {
  if (position >= m_dataSize) return -1;
  const BYTE* p = m_dataStart + position;
  // Adds a fixed head to the chain that follows it, once the head itself is known to fit.
  auto withChain = [&](UINT head) {
    if (position + head > m_dataSize) return -1;
    int chain = ChainLength(position + head);
    return chain < 0 ? -1 : static_cast<int>(head) + chain;
  };
  switch (p[0]) {
    case kExtension:
      if (position + 2 > m_dataSize) return -1;
      // Each is its label and a chain of sub-blocks, walked by their own sizes as the decoder walks them: a
      // header of another length than usual must not hide an image from the checks made before decoding.
      switch (p[1]) {
        // The head is the introducer and the label; even the fixed fields of these extensions are
        // stored as a sub-block and so belong to the chain.
        case kGraphicControl:
        case kComment:
        case kApplication:
        case kPlainText: return withChain(2);
        default: return -1;
      }
    case kImage: {
      if (position + 10 > m_dataSize) return -1;
      // The head is the 10-byte descriptor, an optional local colour table and the byte with the
      // LZW minimum code size. A packed field of 0x81 means 12 table bytes, so the head is 10 + 12
      // + 1 = 23.
      return withChain(10 + ColourTableSize(p[9]) + 1);
    }
    case kTrailer: return 1;
    default: return -1;
  }
}

namespace {

// Needs two readable bytes, so it is false at or past the end of the data and callers need no
// bounds check first.
bool IsExtension(const BYTE* data, UINT size, UINT at, BYTE label) {
  return at + 1 < size && data[at] == kExtension && data[at + 1] == label;
}

}  // namespace

// From a graphic control extension: skips it and every further extension up to the image or plain text
// block; 0 when that block is not reached.
int CPictureEx::SkipExtensionsToGraphic() {
  for (;;) {
    if (m_position >= m_dataSize) return 0;
    // Plain text starts with the extension introducer as well, so it must be recognised before the
    // general skip below would pass over it.
    if (m_dataStart[m_position] == kImage || IsExtension(m_dataStart, m_dataSize, m_position, kPlainText)) return 1;
    if (m_dataStart[m_position] != kExtension) return 0;
    int length = BlockLength(m_position);
    if (length < 0) return 0;
    m_position += static_cast<UINT>(length);
  }
}

// Moves m_position behind the next frame and returns 1, or returns 0 at the trailer, at an unknown
// block or on cut-off data. A frame is an optional graphic control extension followed by an image
// or plain text; application and comment extensions before it are passed over. After a 0 the
// position may already have moved, so Load sets it anew before the second pass.
int CPictureEx::SkipFrame() {
  for (;;) {
    if (IsExtension(m_dataStart, m_dataSize, m_position, kApplication) ||
        IsExtension(m_dataStart, m_dataSize, m_position, kComment)) {
      int length = BlockLength(m_position);
      if (length < 0) return 0;
      m_position += static_cast<UINT>(length);
      continue;
    }
    break;
  }
  if (IsExtension(m_dataStart, m_dataSize, m_position, kGraphicControl) && !SkipExtensionsToGraphic()) return 0;
  if (m_position >= m_dataSize) return 0;
  if (m_dataStart[m_position] != kImage && !IsExtension(m_dataStart, m_dataSize, m_position, kPlainText)) return 0;
  int length = BlockLength(m_position);
  if (length < 0) return 0;
  m_position += static_cast<UINT>(length);
  return 1;
}

// Walks the blocks as SkipFrame does, but also fills in the frame's data and returns a new block
// holding a complete one-frame GIF, which the caller owns. Null means no further frame. For plain
// text the width and height stay as the caller set them, which is 0 in Load.
HGLOBAL CPictureEx::ExtractNextFrame(DWORD* size, FrameInfo* frame) {
  frame->disposal = 0;
  while (IsExtension(m_dataStart, m_dataSize, m_position, kApplication) ||
         IsExtension(m_dataStart, m_dataSize, m_position, kComment)) {
    int length = BlockLength(m_position);
    if (length < 0) return nullptr;
    m_position += static_cast<UINT>(length);
  }
  if (m_position >= m_dataSize) return nullptr;
  // Taken after the leading application and comment extensions, so those are not copied;
  // extensions between the graphic control and the image are.
  UINT start = m_position;
  if (IsExtension(m_dataStart, m_dataSize, m_position, kGraphicControl)) {
    if (m_position + 8 > m_dataSize) return nullptr;
    const BYTE* control = m_dataStart + m_position;
    // The disposal method sits in bits 2 to 4 of the packed byte: 0x09 gives 2, restore to
    // background.
    frame->disposal = (control[3] >> 2) & 7;
    frame->delay = ReadWord(control + 4);
    if (!SkipExtensionsToGraphic()) return nullptr;
  } else {
    // Without a graphic control extension there is no delay; ThreadLoop falls back to its default
    // for -1.
    frame->delay = -1;
  }
  if (m_position >= m_dataSize) return nullptr;
  if (m_dataStart[m_position] == kImage) {
    if (m_position + 10 > m_dataSize) return nullptr;
    const BYTE* descriptor = m_dataStart + m_position;
    frame->left = ReadWord(descriptor + 1);
    frame->top = ReadWord(descriptor + 3);
    frame->width = ReadWord(descriptor + 5);
    frame->height = ReadWord(descriptor + 7);
  } else if (!IsExtension(m_dataStart, m_dataSize, m_position, kPlainText)) {
    return nullptr;  // the trailer, or a block of another kind
  }
  int length = BlockLength(m_position);
  if (length < 0) return nullptr;
  m_position += static_cast<UINT>(length);

  // The header, screen descriptor and global table go before every frame so that it decodes on its
  // own. With a 768-byte table and a 500-byte frame the total is 13 + 768 + 500 + 1 = 1282, the
  // last byte being the trailer.
  UINT prefix = kPrefixSize + m_globalTableSize;
  UINT frameLength = m_position - start;
  DWORD total = prefix + frameLength + 1;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, total);
  if (!block) return nullptr;
  auto* out = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(out, m_dataStart, prefix);
  std::memcpy(out + prefix, m_dataStart + start, frameLength);
  out[total - 1] = kTrailer;
  GlobalUnlock(block);
  *size = total;
  return block;
}

// ---- Canvas -----------------------------------------------------------------------------------------------

BOOL CPictureEx::PrepareCanvas(LONG width, LONG height) {
  // Creates the off-screen bitmap and fills it with the background. The old canvas handles are
  // overwritten, not freed, so Unload must have run before, as it does at the start of Load.
  m_canvasWidth = width;
  m_canvasHeight = height;
  HWND window = m_window;
  if (window) SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HDC screen = GetDC(window);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the window or screen DC because a new memory DC holds a monochrome bitmap, and a
  // bitmap compatible with that would have no colours.
  HBITMAP bitmap = dc ? CreateCompatibleBitmap(screen, width, height) : nullptr;
  ReleaseDC(window, screen);
  if (!dc || !bitmap) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return FALSE;
  }
  std::lock_guard lock(m_canvasLock);
  m_canvasDC = dc;
  m_canvasBitmap = bitmap;
  // The bitmap that came with the DC is kept so that ReleaseMemoryDc can put it back.
  m_canvasPrevious = static_cast<HBITMAP>(SelectObject(dc, bitmap));
  m_ready = 1;
  FillCanvas({0, 0, m_canvasWidth, m_canvasHeight});
  return TRUE;
}

// With the canvas lock held.
void CPictureEx::FillCanvas(const RECT& area) {
  HBRUSH brush = CreateSolidBrush(m_background);
  FillRect(m_canvasDC, &area, brush);
  DeleteObject(brush);
}

void CPictureEx::SetBkColor(COLORREF colour) {
  // Without a loaded picture the call has no effect, and Unload sets the colour back to white, so
  // it has to follow each load.
  if (!m_ready) return;
  std::lock_guard lock(m_canvasLock);
  m_background = colour;
  // This wipes the canvas: an animation paints over it with its next frames, while a still picture
  // needs another Draw.
  FillCanvas({0, 0, m_canvasWidth, m_canvasHeight});
}

// ---- Drawing ----------------------------------------------------------------------------------------------

BOOL CPictureEx::Draw() {
  if (!m_ready) return FALSE;
  if (IsAnimatedGIF()) {
    if (m_thread) return TRUE;  // already drawing
    // Created suspended so that the handle and m_running are set before the thread runs. Otherwise
    // a thread that ended at once could clear m_running before it was set here.
    uintptr_t thread = _beginthreadex(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, nullptr);
    if (!thread) return FALSE;
    m_thread = reinterpret_cast<HANDLE>(thread);
    // Playing from here on, not only once the thread got going.
    m_running = 1;
    ResumeThread(m_thread);
    return TRUE;
  }
  if (!m_picture) {
    // Of several frames only one decoded: it is shown once, where it belongs.
    if (m_frames.size() != 1) return FALSE;
    return RenderFrame(m_frames[0]);
  }
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  m_picture->get_Width(&width);
  m_picture->get_Height(&height);
  HRESULT hr;
  {
    std::lock_guard lock(m_canvasLock);
    // HIMETRIC coordinates grow upwards, so the source starts at the full height and runs by a
    // negative one; otherwise the picture would be upside down.
    hr = m_picture->Render(m_canvasDC, 0, 0, m_canvasWidth, m_canvasHeight, 0, height, width, -height, nullptr);
  }
  if (FAILED(hr)) return FALSE;
  if (HWND window = m_window) InvalidateRect(window, nullptr, FALSE);
  return TRUE;
}

unsigned CPictureEx::ThreadProc(void* self) {
  static_cast<CPictureEx*>(self)->ThreadLoop();
  return 0;
}

// Draws one frame at its own place on the canvas and asks the window to repaint without erasing.
// It takes the canvas lock itself, so a caller must not hold it.
BOOL CPictureEx::RenderFrame(const FrameInfo& frame) {
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  frame.picture->get_Width(&width);
  frame.picture->get_Height(&height);
  HRESULT hr;
  {
    std::lock_guard lock(m_canvasLock);
    hr = frame.picture->Render(m_canvasDC, frame.left, frame.top, frame.width, frame.height, 0, height, width,
                               -height, nullptr);
  }
  if (FAILED(hr)) return FALSE;
  if (HWND window = m_window) InvalidateRect(window, nullptr, FALSE);
  return TRUE;
}

// With the canvas lock held: what a frame leaves behind before the next one.
void CPictureEx::DisposeFrame(const FrameInfo& frame) {
  RECT area{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
  // Method 2 fills the frame's rectangle with the background and method 3 puts back what
  // ThreadLoop saved before drawing. With other values the frame stays and the next one is drawn
  // over it.
  if (frame.disposal == 2) {
    FillCanvas(area);
  } else if (frame.disposal == 3 && m_savedDC) {
    // The saved bitmap holds just the frame's rectangle, hence the source origin 0, 0.
    BitBlt(m_canvasDC, frame.left, frame.top, frame.width, frame.height, m_savedDC, 0, 0, SRCCOPY);
    ReleaseSavedArea();
  }
}

// With the canvas lock held.
void CPictureEx::ReleaseSavedArea() { ReleaseMemoryDc(&m_savedDC, &m_savedBitmap, &m_savedPrevious); }

void CPictureEx::ThreadLoop() {
  m_currentFrame = 0;
  {
    // A stopped run can leave its last frame on the canvas, as the loop exits before disposing of
    // it. Disposing of frame 0 here applies its method before it is drawn again.
    std::lock_guard lock(m_canvasLock);
    DisposeFrame(m_frames[0]);
  }
  while (!m_exit) {
    const FrameInfo& frame = m_frames[m_currentFrame];
    if (frame.picture) {
      // The area must be saved before the frame covers it, since DisposeFrame restores it
      // afterwards.
      if (frame.disposal == 3) {
        std::lock_guard lock(m_canvasLock);
        ReleaseSavedArea();
        m_savedDC = CreateCompatibleDC(m_canvasDC);
        m_savedBitmap = CreateCompatibleBitmap(m_canvasDC, frame.width, frame.height);
        if (m_savedDC && m_savedBitmap) {
          m_savedPrevious = static_cast<HBITMAP>(SelectObject(m_savedDC, m_savedBitmap));
          BitBlt(m_savedDC, 0, 0, frame.width, frame.height, m_canvasDC, frame.left, frame.top, SRCCOPY);
        } else {
          // If either object could not be made, both are dropped; DisposeFrame then finds no saved
          // DC and leaves the frame in place.
          ReleaseSavedArea();
        }
      }
      // The lock taken for saving has been released by now. The mutex is not recursive, so holding
      // it here would deadlock.
      RenderFrame(frame);
      if (m_exit) break;
      // Delays under 5 hundredths, and frames without any (-1), show for 100 ms.
      DWORD wait = frame.delay < 5 ? kShortDelay : static_cast<DWORD>(frame.delay) * 10;
      // Waits on the event instead of sleeping, so Stop can cut a long delay short. A delay of 4
      // waits 100 ms, one of 5 waits 50 ms.
      WaitForSingleObject(m_stopEvent, wait);
      if (m_exit) break;
      std::lock_guard lock(m_canvasLock);
      DisposeFrame(frame);
    }
    if (++m_currentFrame >= m_frames.size()) {
      m_currentFrame = 0;
      std::lock_guard lock(m_canvasLock);
      // Each round starts from a plain background, so nothing of the last frame shows through in
      // the first.
      FillCanvas({0, 0, m_canvasWidth, m_canvasHeight});
    }
  }
  m_running = 0;
}

// Returns once the drawing thread has ended, after which frames and canvas can be freed. It must
// not be called with the canvas lock held, since the thread may need that lock to finish, nor from
// the drawing thread, which would wait for itself.
void CPictureEx::Stop() {
  m_running = 0;
  // Set before the event, so that a thread woken by it finds the flag and leaves its loop.
  m_exit = 1;
  if (m_stopEvent) SetEvent(m_stopEvent);
  if (m_thread) {
    // The thread draws into what unloading frees: past the bound it is reported, and still waited for.
    if (WaitForSingleObject(m_thread, kStopBound) == WAIT_TIMEOUT) {
      std::fprintf(stderr, "picture: the drawing thread did not end within %lu ms; still waiting for it\n",
                   static_cast<unsigned long>(kStopBound));
      WaitForSingleObject(m_thread, INFINITE);
    }
    CloseHandle(m_thread);
    m_thread = nullptr;
  }
  // Reset only after the thread is gone; left signalled, it would make the next animation run
  // without delays.
  if (m_stopEvent) ResetEvent(m_stopEvent);
  m_exit = 0;
}

BOOL CPictureEx::IsPlaying() const { return m_running != 0; }

void CPictureEx::Unload() {
  // First of all, because the thread reads m_frames and draws into the canvas freed below. The
  // window is kept and can show the next picture.
  Stop();
  if (m_picture) {
    m_picture->Release();
    m_picture = nullptr;
  }
  for (FrameInfo& frame : m_frames)
    if (frame.picture) frame.picture->Release();
  m_frames.clear();
  {
    // The window may be painting: OnPaint tests m_canvasDC under the same lock and draws nothing
    // once it is null.
    std::lock_guard lock(m_canvasLock);
    ReleaseMemoryDc(&m_canvasDC, &m_canvasBitmap, &m_canvasPrevious);
    ReleaseSavedArea();
  }
  m_paintRect = {};
  m_canvasWidth = m_canvasHeight = 0;
  m_dataStart = m_lockedData = m_screen = nullptr;
  m_ready = 0;
  m_exit = 0;
  m_isGif = 0;
  m_globalTableSize = 0;
  m_position = 0;
  m_currentFrame = 0;
  m_dataSize = 0;
  m_background = RGB(255, 255, 255);
}

// ---- Window -----------------------------------------------------------------------------------------------

BOOL CPictureEx::Create(HWND parent, HINSTANCE instance) {
  // A control has one window at a time; an earlier one is closed first.
  if (m_window) Detach();
  if (!IsWindow(parent)) return FALSE;
  RECT client{};
  GetClientRect(parent, &client);
  // Position and size come from the canvas, so the picture should be loaded first. A later load
  // resizes the window but does not move it. WS_VISIBLE is absent, so Show has to make it appear.
  HWND window = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | SS_CENTER | SS_CENTERIMAGE,
                                (client.right - m_canvasWidth) / 2, (client.bottom - m_canvasHeight) / 2,
                                m_canvasWidth, m_canvasHeight, parent, reinterpret_cast<HMENU>(1), instance, nullptr);
  if (!window) return FALSE;
  m_window = window;
  // The property is set before the procedure is replaced, because WindowProc finds its object
  // through it.
  SetPropW(window, MAKEINTATOM(g_atom), static_cast<HANDLE>(this));
  m_previousProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CPictureEx::WindowProc)));
  return TRUE;
}

void CPictureEx::Detach() {
  if (!m_window) return;
  // Taken out atomically, so from here on the drawing thread reads null and skips its
  // invalidation.
  HWND window = m_window.exchange(nullptr);
  if (!IsWindow(window)) return;
  RemovePropW(window, MAKEINTATOM(g_atom));
  // The static's own procedure is put back before WM_CLOSE is sent, so the default handling
  // destroys the window without passing through WindowProc.
  if (m_previousProc) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
  m_previousProc = nullptr;
  SendMessageW(window, WM_CLOSE, 0, 0);
}

void CPictureEx::Show(BOOL show) {
  if (HWND window = m_window; m_ready && window) ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

void CPictureEx::SetPaintRect(const RECT* rect) {
  // A null pointer leaves the current rectangle unchanged.
  if (rect) m_paintRect = *rect;
}

void CPictureEx::GetPaintRect(RECT* rect) const {
  if (rect) *rect = m_paintRect;
}

void CPictureEx::OnPaint(HWND window) {
  PAINTSTRUCT paint{};
  // Runs even when there is no canvas: BeginPaint validates the update region, without which
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &paint);
  {
    std::lock_guard lock(m_canvasLock);
    if (m_canvasDC) {
      // An empty rectangle, the state after Unload, means the whole canvas. Otherwise that part is
      // copied to the window's origin: {10, 10, 50, 40} shows 40 x 30 pixels at 0, 0.
      if (m_paintRect.right - m_paintRect.left > 0)
        BitBlt(dc, 0, 0, m_paintRect.right - m_paintRect.left, m_paintRect.bottom - m_paintRect.top, m_canvasDC,
               m_paintRect.left, m_paintRect.top, SRCCOPY);
      else
        BitBlt(dc, 0, 0, m_canvasWidth, m_canvasHeight, m_canvasDC, 0, 0, SRCCOPY);
    }
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK CPictureEx::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<CPictureEx*>(GetPropW(window, MAKEINTATOM(g_atom)));
  // Covers messages that arrive when the property is not there, such as after it has been removed.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      // The window can also go with its parent, without Detach; the thread must not go on
      // invalidating it.
      self->Stop();
      return 0;
    case WM_PAINT:
      self->OnPaint(window);
      return 0;
    case WM_ERASEBKGND: {
      RECT area{0, 0, self->m_canvasWidth, self->m_canvasHeight};
      HBRUSH brush = CreateSolidBrush(self->m_background);
      FillRect(reinterpret_cast<HDC>(wParam), &area, brush);
      DeleteObject(brush);
      // Nonzero tells the system that the background has been erased.
      return 1;
    }
    default:
      // The static's own procedure keeps its state and frees it when the window goes.
      return CallWindowProcW(self->m_previousProc, window, message, wParam, lParam);
  }
}
