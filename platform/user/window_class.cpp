// window_class.cpp - registered window classes: the application's, the global ones and the layer's own.
#include <algorithm>

#include "user/window_manager.h"
#include "win/error.h"
#include "win/input.h"
#include "win/resources.h"
#include "win/text.h"

namespace platform::user {
namespace {

// Keeps one process-wide list of window classes and answers registration, lookup and class queries
// from it. Registration and lookup first bring in the layer's own classes, then compare names by
// atom or by text without regard to case. A window holds its class by shared pointer, so a value
// changed through one window is seen through the others of that class. The table is guarded by
// Mutex(), which nested calls take again (Register calls ClassAtom while holding it), so the lock
// has to stay recursive.
struct ClassTable {
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::unordered_map<std::u16string, ATOM> atoms;  // upper-cased name -> atom
  // New names count up from here: the first gets 0xC000, the next 0xC001. The values stay below
  // 0x10000, so an atom can be passed in place of a name pointer.
  ATOM nextAtom = 0xC000;
  bool systemLoaded = false;
  size_t systemCount = 0;  // registrars already turned into classes
};

// Built on first use, so a registrar in another source file can add to it before this file's own
// statics exist. It is never deleted, so it also stays usable while the process shuts down.
std::vector<SystemClass>& PendingSystemClasses() {
  static auto* pending = new std::vector<SystemClass>;
  return *pending;
}

// Take Mutex() before using the result; the function itself locks nothing.
ClassTable& Classes() {
  static auto* table = new ClassTable;
  return *table;
}

// A pointer value below 0x10000 is an atom and is never dereferenced, which makes a null name
// compare as atom 0. Anything else is compared as text, so "EDIT" finds "Edit".
bool SameName(const WindowClass& c, const char16_t* name) {
  if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return text::EqualNoCase(c.name, name);
}

// The global style bit is forced on, but lookups tell these classes apart by the system flag. The
// instance keeps its default, as the layer's classes belong to no module.
void AddSystemClass(ClassTable& table, const SystemClass& s) {
  auto c = std::make_shared<WindowClass>();
  c->name = s.name;
  c->atom = ClassAtom(c->name);
  c->style = s.style | CS_GLOBALCLASS;
  c->proc = s.proc;
  c->windowExtra = s.windowExtra;
  // A small number stands for a system colour index plus one, so 0 remains a null brush, meaning
  // no background.
  c->background = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(s.background));
  c->system = true;
  if (s.cursor) c->cursor = LoadCursorW(nullptr, s.cursor);
  table.classes.push_back(std::move(c));
}

// The layer's own classes are added as their registrars appear, whatever the order of static initialisation.
void LoadSystemClasses(ClassTable& table) {
  if (!table.systemLoaded) {
    table.systemLoaded = true;
    AddSystemClass(table, {u"#32769", DefWindowProcW, 0, 0, nullptr, COLOR_BACKGROUND + 1});
    AddSystemClass(table, {u"Message", DefWindowProcW, 0, 0, nullptr, 0});
  }
  // systemCount is the index of the first registrar not yet converted. With three converted and a
  // fourth added later, the next call handles index 3 alone, so no class is added twice.
  auto& pending = PendingSystemClasses();
  for (; table.systemCount < pending.size(); ++table.systemCount) AddSystemClass(table, pending[table.systemCount]);
}

// Finds only non-global application classes, where two modules may each have one of the same name;
// the instance decides between them.
std::shared_ptr<WindowClass> FindExact(ClassTable& table, const char16_t* name, HINSTANCE instance) {
  for (auto& c : table.classes)
    if (!c->system && !(c->style & CS_GLOBALCLASS) && c->instance == instance && SameName(*c, name)) return c;
  return nullptr;
}

// Null has to be ruled out first because it would also pass as an integer atom. A nonzero atom is
// accepted here even if no class carries it; the search then finds nothing.
bool ValidClassName(const char16_t* name) {
  if (!name) return false;
  if (IS_INTRESOURCE(name)) return reinterpret_cast<uintptr_t>(name) != 0;
  return name[0] != 0;
}

// Common path of both registration calls. Returns the class atom, or 0 with the last error set and
// the table's application classes unchanged.
ATOM Register(const WNDCLASSEXW& wc) {
  if (!ValidClassName(wc.lpszClassName) || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || !wc.lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lock(Mutex());
  auto& table = Classes();
  LoadSystemClasses(table);
  if (IS_INTRESOURCE(wc.lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a new class needs a name
    return 0;
  }
  bool global = (wc.style & CS_GLOBALCLASS) != 0;
  for (auto& c : table.classes) {
    if (c->system || !SameName(*c, wc.lpszClassName)) continue;
    // A global class clashes with another global one whatever the instance; a local class clashes
    // only within its own instance. Modules A and B can both register a local "Foo", but a second
    // "FOO" from A is refused. The layer's classes are skipped above, so an application may reuse
    // their names.
    if (global ? (c->style & CS_GLOBALCLASS) != 0 : ((c->style & CS_GLOBALCLASS) == 0 && c->instance == wc.hInstance)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WindowClass>();
  // The class keeps its own copy, so the caller's string may go away after registration.
  c->name = wc.lpszClassName;
  c->atom = ClassAtom(c->name);
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->classExtra = wc.cbClsExtra;
  c->windowExtra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSmall = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // A null menu name also takes this branch and gives id 0 with an empty name, which the readers
  // treat as no menu.
  if (IS_INTRESOURCE(wc.lpszMenuName))
    c->menuId = static_cast<WORD>(reinterpret_cast<uintptr_t>(wc.lpszMenuName));
  else if (wc.lpszMenuName)
    c->menuName = wc.lpszMenuName;
  // Class extra bytes start as zero. The size was checked for negatives above, so the cast cannot
  // turn it into a huge number.
  c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
  table.classes.push_back(c);
  return c->atom;
}

}  // namespace

// Only queues the description. The class itself is built by the next registration or lookup.
SystemClassRegistrar::SystemClassRegistrar(const SystemClass& systemClass) {
  PendingSystemClasses().push_back(systemClass);
}

// Names differing only in case share one atom. Entries are never removed, so a class that is
// unregistered and registered again gets the same atom back.
ATOM ClassAtom(std::u16string_view name) {
  Lock lock(Mutex());
  auto& table = Classes();
  auto key = text::ToUpper(name);
  auto it = table.atoms.find(key);
  if (it != table.atoms.end()) return it->second;
  ATOM atom = table.nextAtom++;
  table.atoms.emplace(std::move(key), atom);
  return atom;
}

// Searches the caller's own classes, then global ones, then the layer's, so an application class
// hides a built-in one of the same name. The instance matters only in the first step. The shared
// pointer keeps the class alive even if it is unregistered meanwhile.
std::shared_ptr<WindowClass> FindClass(const char16_t* name, HINSTANCE instance) {
  if (!ValidClassName(name)) return nullptr;
  Lock lock(Mutex());
  auto& table = Classes();
  LoadSystemClasses(table);
  if (auto c = FindExact(table, name, instance)) return c;
  for (auto& c : table.classes)
    if (!c->system && (c->style & CS_GLOBALCLASS) && SameName(*c, name)) return c;
  for (auto& c : table.classes)
    if (c->system && SameName(*c, name)) return c;
  return nullptr;
}

}  // namespace platform::user

using namespace platform::user;

namespace {

// Call with Mutex() held, since the window is read through a raw pointer. The class is returned as
// an owning pointer.
std::shared_ptr<WindowClass> ClassOfWindow(HWND window) {
  Window* w = Find(window);
  return w ? w->windowClass : nullptr;
}

}  // namespace

WINBASEAPI ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The older structure has no small icon, so that last field is null.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra, wc->hInstance,
                 wc->hIcon,           wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return Register(ex);
}

WINBASEAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc);
}

WINBASEAPI BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  Lock lock(Mutex());
  auto& table = Classes();
  // The search runs before the name is validated; a null name is harmless here because it compares
  // as atom 0. Global classes match whatever instance is given, and the layer's own never do.
  auto it = std::find_if(table.classes.begin(), table.classes.end(), [&](const auto& c) {
    return !c->system && SameName(*c, className) && (c->instance == instance || (c->style & CS_GLOBALCLASS));
  });
  if (!ValidClassName(className) || it == table.classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // CreateWindowExW raises this count and ReleaseWindow lowers it, so a class can go only after
  // its last window has been released.
  if ((*it)->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  table.classes.erase(it);
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW out) {
  Lock lock(Mutex());
  auto c = FindClass(className, instance);
  // A missing class is reported ahead of a null output pointer.
  if (!c || !out) {
    SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->classExtra;
  out->cbWndExtra = c->windowExtra;
  out->hInstance = c->system ? nullptr : c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  // An id takes precedence over a name. The menu and class names returned here point into the
  // class itself and are valid only while it exists.
  out->lpszMenuName = c->menuId ? MAKEINTRESOURCEW(c->menuId) : (c->menuName.empty() ? nullptr : c->menuName.c_str());
  out->lpszClassName = c->name.c_str();
  out->hIconSm = c->iconSmall;
  return c->atom;
}

WINBASEAPI BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW out) {
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof(ex);
  // Must be tested here, because the call below gets the address of the local structure and would
  // not notice a null output.
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL found = GetClassInfoExW(instance, className, &ex);
  if (found)
    *out = {ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon, ex.hCursor,
            ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return found;
}

WINBASEAPI int WINAPI GetClassNameW(HWND window, LPWSTR buffer, int maxCount) {
  Lock lock(Mutex());
  auto c = ClassOfWindow(window);
  if (!c) return 0;
  if (!buffer || maxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Copies at most maxCount - 1 characters plus the terminator: "Button" with maxCount 4 gives
  // "But" and a result of 3.
  lstrcpynW(buffer, c->name.c_str(), maxCount);
  return lstrlenW(buffer);
}

WINBASEAPI ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index) {
  Lock lock(Mutex());
  auto c = ClassOfWindow(window);
  if (!c) return 0;
  if (index >= 0) {
    // The whole value has to fit: with 16 extra bytes and an 8-byte value, offset 8 is the last
    // valid one, as 9 + 8 exceeds 16.
    if (static_cast<size_t>(index) + sizeof(ULONG_PTR) > c->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    ULONG_PTR value;
    // Copied byte by byte because the offset need not be aligned for a ULONG_PTR.
    std::copy_n(c->extra.data() + index, sizeof(value), reinterpret_cast<BYTE*>(&value));
    return value;
  }
  switch (index) {
    case GCLP_MENUNAME: return c->menuId ? c->menuId : reinterpret_cast<ULONG_PTR>(c->menuName.c_str());
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c->iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c->windowExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c->classExtra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    // Hides the global bit that AddSystemClass forced on, so a built-in class reports the style it
    // was described with.
    case GCL_STYLE: return c->style & ~static_cast<UINT>(c->system ? CS_GLOBALCLASS : 0);
    case GCW_ATOM: return c->atom;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}

WINBASEAPI DWORD WINAPI GetClassLongW(HWND window, int index) {
  return static_cast<DWORD>(GetClassLongPtrW(window, index));
}

WINBASEAPI ULONG_PTR WINAPI SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  Lock lock(Mutex());
  auto c = ClassOfWindow(window);
  if (!c) return 0;
  // Read before anything is written. For an offset out of range this call also sets the last
  // error, which is why the check below returns without setting one.
  ULONG_PTR old = GetClassLongPtrW(window, index);
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(value) > c->extra.size()) return 0;
    std::copy_n(reinterpret_cast<const BYTE*>(&value), sizeof(value), c->extra.data() + index);
    return old;
  }
  switch (index) {
    case GCLP_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c->icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c->iconSmall = reinterpret_cast<HICON>(value); break;
    // Affects only windows created later, as each window copies the procedure at creation.
    case GCLP_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c->style = static_cast<UINT>(value); break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}
