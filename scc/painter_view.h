// painter_view.h - what the SCC client asks of the library painter, which sits above it. The client never
// sees the painter's classes: the painter's views implement SCC_PainterView (the command dialog is handed the
// view it runs for), and the painter answers QueryInterface(IID_SCC_Painter) on the painter service for the
// view the user last acted in (the map updates of an add or a remove).
//
// Contract: a view is borrowed, never released by the client, and is used only during the call that reached
// it, on the user-interface thread; the painter keeps it alive that long. A view that has lost its painter
// answers a null context and reads no entry.
#pragma once

#include <windows.h>

#include <string>

struct IdeContext;
struct IQX_ServiceContainer;

// What an item of a view is, as far as the client tells kinds apart (by the item's "Type").
enum class SccViewItem { kOther, kWorkspaces, kTargets, kLibrary };

class SCC_PainterView {
 public:
  // False while the view has no browser (one that failed to be made): none of its items is mapped.
  virtual bool SccHasBrowser() const = 0;
  virtual SccViewItem SccItemKind(IUnknown* item) const = 0;
  // A library entry as the view shows it: its name with the entry suffix ("w_main.srw") and the path of its
  // library. False when the view could not read it; either text may still be empty when it is true.
  virtual bool SccEntryOf(IUnknown* item, std::u16string& name, std::u16string& libraryPath) = 0;
  // The painter's context (its pool; what the item utilities take) and the service container the view's
  // items belong to.
  virtual IdeContext* SccContext() const = 0;
  virtual IQX_ServiceContainer* SccHost() const = 0;

 protected:
  ~SCC_PainterView() = default;
};

// {7101C774-F061-43E7-938A-EC96694304C2}
inline constexpr IID IID_SCC_Painter = {0x7101C774, 0xF061, 0x43E7, {0x93, 0x8A, 0xEC, 0x96, 0x69, 0x43, 0x04, 0xC2}};

struct SCC_Painter : IUnknown {
  // The view the user last acted in; null when none is open.
  virtual SCC_PainterView* ActiveSccView() = 0;
};

namespace qxlib {

// The active view of the painter that the owner (an object that answers as a service container) leads to.
// The failure of the first step that fails: the owner's container, its painter service, the painter's
// SCC_Painter; S_OK with a null view when the painter has no active view.
HRESULT ActivePainterView(IUnknown* owner, SCC_PainterView** view);

}  // namespace qxlib
