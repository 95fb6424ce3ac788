// window_surface.cpp - what bitmaps with pixels copied onto windows, kept per window for automation: nothing
// is shown, but a test can read what a canvas-painted window would show and when it changed.
#include <algorithm>
#include <map>

#include "gdi/gdi_table.h"
#include "win/window.h"

namespace platform::gdi {
namespace {

// Keeps, for each window copied onto, an image of its client area built up from those copies.
// NoteWindowCopy merges pixels into the image and logs the time; WindowSurfaceOf hands out a copy
// of the record. Both share one map under its own mutex, separate from the GDI's lock.
constexpr size_t kKeptCopyTimes = 512;

std::mutex& SurfaceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<HWND, WindowSurface>& Surfaces() {
  static std::map<HWND, WindowSurface> surfaces;
  return surfaces;
}

}  // namespace

void NoteWindowCopy(HDC dc, int x, int y, const Pixels& pixels) {
  HWND window = WindowFromDC(dc);
  if (!window) return;
  RECT client{};
  GetClientRect(window, &client);
  std::lock_guard lock(SurfaceMutex());
  auto& surfaces = Surfaces();
  // Entries of destroyed windows are dropped here, at the next copy onto any window; until then
  // WindowSurfaceOf refuses them by its own IsWindow test.
  std::erase_if(surfaces, [](const auto& entry) { return !IsWindow(entry.first); });
  WindowSurface& surface = surfaces[window];
  // A changed client size discards what was copied earlier and starts again from white.
  if (surface.width != client.right || surface.height != client.bottom) {
    surface.width = client.right;
    surface.height = client.bottom;
    surface.bgra.assign(static_cast<size_t>(surface.width) * surface.height * 4, 0xFF);
  }
  for (int row = 0; row < pixels.height; ++row) {
    int ty = y + row;
    if (ty < 0 || ty >= surface.height) continue;
    for (int column = 0; column < pixels.width; ++column) {
      int tx = x + column;
      const BYTE* from = pixels.bgra.data() + (static_cast<size_t>(row) * pixels.width + column) * 4;
      if (tx < 0 || tx >= surface.width || from[3] == 0) continue;
      // Copies blue, green and red only; the fourth byte keeps its initial 0xFF.
      std::copy_n(from, 3, surface.bgra.data() + (static_cast<size_t>(ty) * surface.width + tx) * 4);
    }
  }
  surface.copyTimes.push_back(GetTickCount());
  // Each call adds one time, so removing the oldest one is enough to hold the limit.
  if (surface.copyTimes.size() > kKeptCopyTimes) surface.copyTimes.erase(surface.copyTimes.begin());
}

bool WindowSurfaceOf(HWND window, WindowSurface* out) {
  std::lock_guard lock(SurfaceMutex());
  auto found = Surfaces().find(window);
  if (found == Surfaces().end() || !IsWindow(window)) return false;
  *out = found->second;
  return true;
}

}  // namespace platform::gdi
