// gridlet_control.cpp - the Gridlet control's window class and procedure.
#include "gridlet_control.h"

#include <qxgte190.h>
#include <qxshr190.h>

#include <cstring>
#include <memory>
#include <new>

#include "gridlet_description.h"

namespace qxgte {
namespace {

// What a control keeps: the form it was made from, shared with nobody once the description is gone.
struct GridletControlState {
  std::shared_ptr<const qxvm::GridletForm> form;
};

// The pointer sits at offset 0 of the window's extra bytes, which cbWndExtra reserves. It is null
// until WM_NCCREATE stores it and again after WM_NCDESTROY.
GridletControlState* StateOf(HWND window) {
  return reinterpret_cast<GridletControlState*>(GetWindowLongPtrW(window, 0));
}

LPWSTR CopyToSharedHeap(const std::u16string& text) {
  // One unit more than the text for the terminating NUL: "text" takes 5 units, 10 bytes.
  auto* copy = static_cast<LPWSTR>(ShrAlloc((text.size() + 1) * sizeof(char16_t)));
  if (!copy) return nullptr;
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return copy;
}

LRESULT FindObject(const GridletControlState& state, LPCWSTR path) {
  if (!path) return 0;
  std::u16string answer;
  if (!qxvm::DescribeGridlet(*state.form, path, &answer)) return 0;
  return reinterpret_cast<LRESULT>(CopyToSharedHeap(answer));
}

LRESULT CALLBACK GridletControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      GridletDescription* description = DescriptionFromHandle(cs->lpCreateParams);
      if (!description) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      // Copying the shared_ptr adds a reference, which keeps the form alive when GteCreateControl
      // frees the description.
      auto* state = new (std::nothrow) GridletControlState{description->form};
      if (!state) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
      }
      SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state));
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_NCDESTROY:
      // When WM_NCCREATE refused the window, the slot is still null and the delete does nothing.
      delete StateOf(window);
      SetWindowLongPtrW(window, 0, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    case kGridletFindObject: {
      GridletControlState* state = StateOf(window);
      if (!state) return 0;
      // Building the answer can run out of memory, and an exception must not unwind through the
      // system code that called this procedure.
      try {
        return FindObject(*state, reinterpret_cast<LPCWSTR>(lParam));
      } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
      }
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterGridletControlClass() {
  // The static runs the registration once, even with several threads calling, and keeps its
  // outcome for later calls.
  static const bool registered = [] {
    WNDCLASSW wc{};
    // A global class is found by CreateWindowExW whichever module's instance GteCreateControl was
    // given.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = GridletControlProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = platform::ModuleOf(reinterpret_cast<const void*>(&GridletControlProc));
    wc.lpszClassName = GTE_CONTROL_CLASS;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

bool IsGridletControl(HWND window) {
  if (!window || !IsWindow(window)) return false;
  WCHAR name[16];
  int length = GetClassNameW(window, name, 16);
  // The order matters: the extra bytes are read as a state only once the class name matches. A
  // name too long for the buffer arrives cut to 15 characters, so it cannot equal the 7 of the
  // class.
  return length > 0 && lstrcmpiW(name, GTE_CONTROL_CLASS) == 0 && StateOf(window) != nullptr;
}

}  // namespace qxgte
