// exports.cpp - the Gridlet engine's entry points.
#include <qxgte190.h>
#include <qxshr190.h>

#include <memory>
#include <new>

#include "gridlet_control.h"
#include "gridlet_description.h"

// Turns a library list and a name into a description, a description into a control window, and a
// path into a text. The calls run in that order: GteCreateControl takes back the ownership
// released here, and GteFindObject works on the window that call returned. The text it answers is
// freed with GteFreeText.
GTEAPI void* GteCreateDescription(const LPCWSTR* libraries, LONG count, LPCWSTR name, LONG reserved) {
  if (!libraries || count < 1 || !name || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    return qxgte::ReadGridletDescription(libraries, count, name).release();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

GTEAPI HWND GteCreateControl(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                             HWND parent, UINT id, HINSTANCE instance, void* description) {
  // Owned before the arguments are checked, so the early returns below free the description as
  // well. A handle without the right tag becomes null here and is not freed.
  std::unique_ptr<qxgte::GridletDescription> owned(qxgte::DescriptionFromHandle(description));
  if (!owned || !className || lstrcmpiW(className, GTE_CONTROL_CLASS) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!qxgte::RegisterGridletControlClass()) return nullptr;
  // The control takes its own reference to the form, so the description goes when this returns.
  return CreateWindowExW(0, GTE_CONTROL_CLASS, title, style, x, y, width, height, parent,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, owned.get());
}

GTEAPI LPWSTR GteFindObject(HWND control, LPCWSTR path) {
  if (!path || !qxgte::IsGridletControl(control)) {
    // A null path is reported as such even when the window is wrong too.
    SetLastError(path ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<LPWSTR>(SendMessageW(control, qxgte::kGridletFindObject, 0, reinterpret_cast<LPARAM>(path)));
}

GTEAPI void GteFreeText(HWND control, LPWSTR text) { ShrFree(text); }
