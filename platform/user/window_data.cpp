// window_data.cpp - window text, window longs, extra bytes and properties.
#include <algorithm>
#include <cstring>

#include "user/window_internal.h"
#include "user/window_manager.h"
#include "win/error.h"
#include "win/text.h"

using namespace platform::user;

namespace {

// Gets and sets the data attached to a window: text by message, window longs and extra bytes
// through ReadLong and WriteLong, and properties by atom. Window fields are reached through a
// pointer looked up under Mutex() and not kept past the lock. Messages and the release of atoms
// happen after that lock is dropped, so a window may vanish in between and is looked up again.
// Style changes stand apart from the other longs because the window procedure takes part in them.
template <typename T>
bool ReadExtra(const Window& w, int index, T* value) {
  // The negative test comes first because the cast would turn -1 into a huge offset. With 8 extra
  // bytes and a 4-byte type, offset 4 fits exactly and 5 fails.
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w.extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  std::memcpy(value, w.extra.data() + index, sizeof(T));
  return true;
}

// Reading the old value also does the range check for the write. On failure nothing is written,
// *old is left alone and the last error is set.
template <typename T>
bool WriteExtra(Window& w, int index, T value, T* old) {
  if (!ReadExtra(w, index, old)) return false;
  std::memcpy(w.extra.data() + index, &value, sizeof(T));
  return true;
}

// Names the longs that hold a pointer or handle, which the 32-bit calls refuse.
bool IsPointerIndex(int index) {
  return index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT;
}

LONG_PTR ReadLong(HWND window, int index) {
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc.load(std::memory_order_relaxed));
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      // A child reports its parent, but null when that parent is a root window; a top-level window
      // reports its owner.
      return reinterpret_cast<LONG_PTR>(w->IsChild() ? (IsRoot(w->parent) ? nullptr : w->parent) : w->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    // Going through LONG extends the sign, so a style of 0x80000000 comes back as a negative
    // number, just as the 32-bit call returns it.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: {
      // Stays 0 if the offset is out of range; ReadExtra has then set the last error.
      LONG_PTR value = 0;
      ReadExtra(*w, index, &value);
      return value;
    }
  }
}

// Styles change with WM_STYLECHANGING and WM_STYLECHANGED around them.
LONG_PTR ChangeStyles(HWND window, int index, DWORD value) {
  STYLESTRUCT change{static_cast<DWORD>(ReadLong(window, index)), value};
  // The procedure may edit styleNew through the pointer, and the edited value is what gets stored.
  // No lock is taken around the call because it runs window code.
  SendMessageW(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  {
    Lock lock(Mutex());
    // The handler may have destroyed the window, so it is looked up again rather than remembered.
    Window* w = FindQuiet(window);
    if (!w) return 0;
    (index == GWL_STYLE ? w->style : w->exStyle) = change.styleNew;
  }
  // A separate copy, so a handler that writes to it cannot alter the old style returned below.
  STYLESTRUCT done{change.styleOld, change.styleNew};
  SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&done));
  return static_cast<LONG_PTR>(static_cast<LONG>(change.styleOld));
}

LONG_PTR WriteLong(HWND window, int index, LONG_PTR value) {
  // Handled before the lock is taken, since ChangeStyles sends messages.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    if (!IsWindow(window)) return ReadLong(window, index);
    return ChangeStyles(window, index, static_cast<DWORD>(value));
  }
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      // Swapped in one step, so the procedure returned is exactly the one replaced; a subclass
      // needs it to pass messages on.
      old = reinterpret_cast<LONG_PTR>(w->proc.exchange(reinterpret_cast<WNDPROC>(value)));
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(w->owner);
      if (!w->IsChild()) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      old = static_cast<LONG_PTR>(w->id);
      w->id = static_cast<UINT_PTR>(value);
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default:
      WriteExtra(*w, index, value, &old);
      return old;
  }
}

// With add set, a string name gains a reference on its global atom that the caller must keep or
// release. Without it the name is only looked up, so asking for an unknown property creates no
// atom. Integer names are used as they are and hold no reference.
ATOM PropertyAtom(LPCWSTR name, bool add) {
  if (!name) return 0;
  if (IS_INTRESOURCE(name)) return static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return add ? GlobalAddAtomW(name) : FindGlobalAtom(name);
}

}  // namespace

namespace platform::user {

// Gives back one reference for each property set by string name; integer atoms were never counted.
void ReleaseProperties(std::vector<Property>& properties) {
  for (auto& p : properties)
    if (p.ownsAtom) GlobalDeleteAtom(p.atom);
  properties.clear();
}

}  // namespace platform::user

WINBASEAPI BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  if (!CheckWindow(window)) return FALSE;
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

WINBASEAPI int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // The caller gets an empty string even if the window is invalid or its procedure writes nothing.
  buffer[0] = 0;
  if (!CheckWindow(window)) return 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                       reinterpret_cast<LPARAM>(buffer)));
}

WINBASEAPI int WINAPI GetWindowTextLengthW(HWND window) {
  if (!CheckWindow(window)) return 0;
  return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) { return ReadLong(window, index); }

WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  return WriteLong(window, index, value);
}

// The 32-bit forms cannot carry pointers on this 64-bit layer.
WINBASEAPI LONG WINAPI GetWindowLongW(HWND window, int index) {
  if (IsPointerIndex(index)) {
    if (IsWindow(window)) SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // Reads 4 bytes here, not the 8 of ReadLong, so a window with just 4 extra bytes can still use
  // offset 0.
  if (index >= 0) {
    Lock lock(Mutex());
    Window* w = Find(window);
    LONG value = 0;
    if (w) ReadExtra(*w, index, &value);
    return value;
  }
  return static_cast<LONG>(ReadLong(window, index));
}

WINBASEAPI LONG WINAPI SetWindowLongW(HWND window, int index, LONG value) {
  if (IsPointerIndex(index)) {
    if (IsWindow(window)) SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // Writes only 4 bytes; the path through WriteLong would also overwrite the 4 bytes after them.
  if (index >= 0) {
    Lock lock(Mutex());
    Window* w = Find(window);
    LONG old = 0;
    if (w) WriteExtra(*w, index, value, &old);
    return old;
  }
  return static_cast<LONG>(WriteLong(window, index, value));
}

WINBASEAPI BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE data) {
  if (!CheckWindow(window)) return FALSE;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool byName = !IS_INTRESOURCE(name);
  // For a string name this takes a reference before the window is locked. Each path below either
  // stores it in the property or marks it for release.
  ATOM atom = PropertyAtom(name, true);
  if (!atom) return FALSE;
  bool releaseAtom = false;
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w) {
      releaseAtom = byName;
    } else {
      auto it = std::find_if(w->properties.begin(), w->properties.end(), [&](auto& p) { return p.atom == atom; });
      if (it == w->properties.end()) {
        w->properties.push_back({atom, data, byName});
      } else {
        it->data = data;
        // Setting "x" twice raises the atom's count to 2, and releasing the extra one brings it
        // back to 1.
        if (byName && it->ownsAtom) releaseAtom = true;  // one reference per property is enough
        // A property first set by integer atom and now by name takes over the new reference, so
        // removing it later releases it.
        it->ownsAtom = it->ownsAtom || byName;
      }
    }
  }
  if (releaseAtom) GlobalDeleteAtom(atom);
  return IsWindow(window);
}

// Null means no window, no such property or a stored null; the result does not tell them apart.
WINBASEAPI HANDLE WINAPI GetPropW(HWND window, LPCWSTR name) {
  ATOM atom = PropertyAtom(name, false);
  Lock lock(Mutex());
  Window* w = Find(window);
  if (!w || !atom) return nullptr;
  for (auto& p : w->properties)
    if (p.atom == atom) return p.data;
  return nullptr;
}

WINBASEAPI HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name) {
  ATOM atom = PropertyAtom(name, false);
  Property removed;
  {
    Lock lock(Mutex());
    Window* w = Find(window);
    if (!w || !atom) return nullptr;
    auto it = std::find_if(w->properties.begin(), w->properties.end(), [&](auto& p) { return p.atom == atom; });
    if (it == w->properties.end()) return nullptr;
    // Copied out before the erase, because the atom and data are still needed after the lock is
    // dropped.
    removed = *it;
    w->properties.erase(it);
  }
  if (removed.ownsAtom) GlobalDeleteAtom(removed.atom);
  return removed.data;
}
