// painter_service.h - what the browsers use of the library painter: the service their container answers
// (its window, its mode, its font and its context for the entry services; reached by slot: 0 QueryInterface,
// 1 AddRef, 2 Release, then these), and the painter's and the script painter's exports.
#pragma once

#include <windows.h>

#include "framework/browser/browser.h"

// The painter registers itself under qxlib::kPainterService while it lives.
struct IPL_PainterService : IUnknown {
  // 3: where item commands and the painter's own commands go.
  virtual HWND GetPainterWindow() = 0;
  // 4: kPainterSingleView, kPainterOrdinary or another mode of the painter.
  virtual LONG GetMode() = 0;
  // 5: the font of the painter's views; null for the system's.
  virtual HFONT GetFont() = 0;
  // 6: the painter's context record, as the entry services take it.
  virtual void* GetContext() = 0;
  // 7: in single-view mode, shows the object opened last (WM_COMMAND 1640 to the painter window).
  virtual void ShowMostRecentInSingleViewMode() = 0;
};

namespace qxlib {

// A painter that shows one tree view only.
inline constexpr LONG kPainterSingleView = 1025;
// An ordinary painter: its trees are not handed to the source-control engine.
inline constexpr LONG kPainterOrdinary = 0;

}  // namespace qxlib

// The painter's hook on an item's command list before its entries are made; its answer is not used. Weak,
// like the next, so that the module links without the painter; callers check the address.
extern "C" __attribute__((weak)) BOOL ExtendItemContextMenu(IUB_ProviderItem* item, IEnumObjects** commands);
// Whether the IDE's script painter has a script open.
extern "C" __attribute__((weak)) LONG ScrIsScriptOpen();
