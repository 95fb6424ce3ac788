// gdi_table.h - the GDI's objects and device contexts, and the handles of other tables the GDI accepts:
// dialog fonts, system-colour brushes (COLOR_* + 1) and the user layer's bitmaps.
#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "win/gdi.h"

namespace platform::gdi {

enum class Kind { None, Font, Brush, Pen, Bitmap, Region, Palette };

// What a handle stands for, whichever table it lives in.
struct Object {
  Kind kind = Kind::None;
  bool stock = false;    // never deleted
  bool foreign = false;  // a handle of another table (dialog font, colour brush, user bitmap)
  LOGFONTW font{};
  LOGBRUSH brush{};
  LOGPEN pen{};
  int width = 0;  // bitmaps
  int height = 0;
  int bitsPerPixel = 32;
  std::vector<BYTE> bits;  // pixels of a bitmap made here
  RECT region{};
  bool deletePending = false;  // deleted while selected: goes when no DC holds it
};

// The state a device context keeps; SaveDC copies it.
struct DcState {
  HGDIOBJ font = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ bitmap = nullptr;  // memory DCs only
  HGDIOBJ region = nullptr;
  COLORREF background = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF dcBrush = RGB(255, 255, 255);
  COLORREF dcPen = RGB(0, 0, 0);
  int backgroundMode = OPAQUE;
  int mapMode = MM_TEXT;
  UINT textAlign = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  std::optional<RECT> clip;
  POINT position{};
  POINT viewportOrigin{};
  POINT windowOrigin{};
  POINT brushOrigin{};
};

struct DeviceContext {
  bool memory = false;
  HWND window = nullptr;
  DcState state;
  std::vector<DcState> saved;
};

// The GDI's one lock guards its objects and DC states. It is never held while another table is asked.
std::mutex& Mutex();

// Call without the lock: looks in the GDI's table, then the foreign tables.
std::optional<Object> Describe(HGDIOBJ handle);
// A DC this layer knows (a live window DC or a memory DC); its state, made on first use. Call without the lock;
// the pointer stays valid while the lock taken afterwards is held and the DC lives.
bool IsDc(HDC dc);
// IsDc, and ERROR_INVALID_HANDLE when it is not one.
bool CheckDc(HDC dc);
// With the lock held.
DeviceContext* FindDc(HDC dc);
Object* FindObject(HGDIOBJ handle);

// A window DC went back to the user layer: its state and selections go.
void ForgetDc(HDC dc);
// Makes a memory DC; deletes one.
HDC NewMemoryDc();
bool DeleteMemoryDc(HDC dc);
// Adds an object to the table and returns its handle.
HGDIOBJ AddObject(Object object);
// Removes an object, or marks it to go when no DC holds it any more. With the lock held.
void RemoveObject(HGDIOBJ handle);
// Whether a DC other than dc holds the bitmap: a bitmap is in one memory DC at a time. With the lock held.
bool SelectedElsewhere(HDC dc, HGDIOBJ bitmap);
// Objects marked for deletion that no DC holds any more go now. With the lock held.
void CollectPending();

// The font a DC draws with.
LOGFONTW FontOfDc(HDC dc);
// The record of a stock object.
HGDIOBJ StockObject(int index);

// Pixels as blue, green, red, alpha, rows top-down: what image lists keep and draw. Alpha 0 is transparent.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<BYTE> bgra;
};
// Call without the lock. The pixels of a bitmap made here (32 bits a pixel) or of a user-layer bitmap whose
// resource carries pixels, all opaque; false for anything else.
bool BitmapPixels(HBITMAP bitmap, Pixels* out);
// Call without the lock. Paints the pixels at (x, y) of a memory DC's bitmap, leaving what is there under
// transparent ones; cut at the bitmap's edges. Nothing happens for another DC.
void PaintPixels(HDC dc, int x, int y, const Pixels& pixels);

}  // namespace platform::gdi

namespace platform::gdi {

// What was copied onto a window from bitmaps that hold pixels, for automation to read: the client area's
// pixels and the times (GetTickCount) of the copies. Call without the lock.
struct WindowSurface {
  int width = 0;
  int height = 0;
  std::vector<BYTE> bgra;
  std::vector<DWORD> copyTimes;
};
void NoteWindowCopy(HDC dc, int x, int y, const Pixels& pixels);
bool WindowSurfaceOf(HWND window, WindowSurface* out);

}  // namespace platform::gdi
