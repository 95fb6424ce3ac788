// library_list.cpp - the current library list, membership of a library, and the message when a library is
// not on it.
#include <qxdev190.h>
#include <ide_services.h>
#include <qxvm190.h>
#include <win/text.h>

#include <ide_objects.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "entrydialogs/guards/library_guards.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"

namespace {

// Looks libraries up in the current list, shows that list, tests for an entry and joins library
// texts into a wide path. The list has two sources: PL_UtilLibraryListContains searches the ";"
// text of PL_UtilGetLibraryList and compares paths as written, while PL_UtilIsLibraryInList and
// PL_UtilFillLibraryList read the virtual machine's array. Memory goes back to its own allocator:
// the context's pool, VmFree or ShrPathCanonicalFree.
constexpr UINT kTextNotInLibraryList = 30500;
constexpr UINT kTextNotInWorkspace = 30512;
constexpr size_t kObjectLibraryChars = 512;

// {4D291CC6-070B-11D3-810B-00104BA05E59}: the Gridlet project, which decides membership in its mode.
constexpr GUID kGridletProjectService = {0x4D291CC6, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};

bool ContextHasService(IdeContext* context, REFGUID service) {
  return qxlib::QueryServiceAs<IUnknown>(context ? context->serviceProvider : nullptr, service).Get() != nullptr;
}

}  // namespace

// qxdev190 finds the target of the context itself (the IDE's record stands for the current target), so the
// list comes from it without walking the workspace here.
PL_GUARD_API LPWSTR PL_UtilGetLibraryList(IdeContext* context) {
  if (!context) return nullptr;
  // Either reduced flag replaces the target's list by the object library alone.
  if ((context->ContextFlags & (kContextReducedA | kContextReducedB)) == 0)
    return DevGetTargetLibraryList(context, nullptr, nullptr);
  // DevGetObjectLibrary is given no size, so the buffer takes the larger of the two limits
  // beforehand.
  auto* list = static_cast<LPWSTR>(ShrHeapAlloc(context->pool, std::max<size_t>(kObjectLibraryChars, DEV_PATH_CHARS) *
                                                                   sizeof(WCHAR), 0));
  if (list) DevGetObjectLibrary(context, list);
  return list;
}

PL_GUARD_API LONG PL_UtilLibraryListContains(IdeContext* context, LPCWSTR libraryPath) {
  if (!context || !libraryPath) return 0;
  // In a Gridlet project without its service the answer is 0 before a list is fetched.
  if ((context->ContextFlags & kContextGridletProject) && !ContextHasService(context, kGridletProjectService)) return 0;
  LPWSTR list = PL_UtilGetLibraryList(context);
  if (!list) return 0;
  std::u16string_view all(list);
  LONG found = 0;
  size_t start = 0;
  // Empty pieces are skipped: in "a.lib;;b.lib" the pieces are 0 to 5, 6 to 6 and 7 to 12, then
  // start becomes 13, past the size of 12, and the loop ends.
  while (!found && start <= all.size()) {
    size_t end = all.find(u';', start);
    if (end == std::u16string_view::npos) end = all.size();
    if (end > start && text::EqualNoCase(all.substr(start, end - start), libraryPath)) found = 1;
    start = end + 1;
  }
  // Freed only after the search, since the view reads the list's own memory.
  ShrHeapFree(context->pool, list);
  return found;
}

PL_GUARD_API void PL_UtilNotInLibListMsg(HWND owner, LPCWSTR name, IUnknown* ideService) {
  WCHAR caption[80] = {};
  if (owner) GetWindowTextW(owner, caption, 80);
  InterfacePtr<IUnknown> workspace;
  UINT id = kTextNotInLibraryList;
  if (ideService && SUCCEEDED(ideService->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()))) &&
      workspace)
    id = kTextNotInWorkspace;
  std::u16string format = qxlib::LoadModuleText(id, 1024);
  std::u16string message = text::Format(format.c_str(), name ? name : u"");
  // The box has no owner window, so MB_TASKMODAL is what disables the thread's other top-level
  // windows while it is open.
  MessageBoxW(nullptr, message.c_str(), caption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

PL_GUARD_API LONG PL_EntryExists(void* painter, LPCWSTR libraryPath, LPCWSTR entryName) {
  IdeContext* context = painter ? *static_cast<IdeContext**>(painter) : nullptr;
  HLIBRARY library = ShrLibraryOpen(context ? context->pool : nullptr, libraryPath, SHR_LIBRARY_READ, 0);
  // A library that cannot be opened gives the same 0 as a missing entry.
  if (!library) return 0;
  LONG exists = ShrEntryFind(library, entryName) == 0 ? 1 : 0;
  ShrLibraryClose(library);
  return exists;
}

PL_GUARD_API void PL_UtilFillLibraryList(IdeContext* context, HWND dialog, int listId) {
  if (!context || !context->vm) return;
  HWND list = GetDlgItem(dialog, listId);
  LONG count = 0;
  LPWSTR* libraries = VmGetLibraryList(context->vm, &count);
  if (!libraries) return;
  HDC dc = GetDC(list);
  // Text is measured in the dialog's font, not the device context's default; the old font goes
  // back before the release.
  HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (LONG i = 0; i < count; ++i) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(libraries[i]));
    SIZE size{};
    GetTextExtentPoint32W(dc, libraries[i], static_cast<int>(text::Length(libraries[i])), &size);
    widest = std::max(widest, static_cast<LONG>(size.cx));
  }
  SelectObject(dc, font);
  ReleaseDC(list, dc);
  VmFree(context->vm, libraries);
  RECT client{};
  GetClientRect(list, &client);
  // The 4 units are a margin: in a client width of 280, a widest text of 276 sets no extent, one
  // of 277 sets 281.
  if (widest + 4 > client.right - client.left) SendMessageW(list, LB_SETHORIZONTALEXTENT, widest + 4, 0);
}

PL_GUARD_API LONG PL_UtilIsLibraryInList(IdeContext* context, LPCWSTR libraryPath) {
  if (!context || !context->vm || !libraryPath) return 0;
  std::u16string given(text::View(libraryPath).substr(0, MAX_PATH - 1));
  LPWSTR wanted = ShrPathCanonical(given.c_str());
  if (!wanted) return 0;
  LONG count = 0;
  LPWSTR* libraries = VmGetLibraryList(context->vm, &count);
  LONG found = 0;
  for (LONG i = 0; libraries && i < count && !found; ++i) {
    // Members are made canonical like the wanted path, so different spellings of one path can
    // match.
    LPWSTR member = ShrPathCanonical(libraries[i]);
    if (member && text::EqualNoCase(text::View(member), text::View(wanted))) found = 1;
    ShrPathCanonicalFree(member);
  }
  VmFree(context->vm, libraries);
  ShrPathCanonicalFree(wanted);
  return found;
}

PL_GUARD_API void PL_UtilLibTextToWide(ShrPool* pool, LPCSTR directory, LPCSTR name, LPWSTR* out) {
  if (!directory || !out) return;
  size_t directoryLength = std::strlen(directory);
  size_t nameLength = name ? std::strlen(name) : 0;
  // A multibyte text never converts into more UTF-16 units than it has bytes.
  size_t capacity = directoryLength + nameLength + 2;
  // The 2 extra units hold the backslash and the terminator: 6 and 5 bytes give 13 units.
  auto* wide = static_cast<LPWSTR>(ShrHeapAlloc(pool, capacity * sizeof(WCHAR), 0));
  if (!wide) {
    *out = nullptr;
    return;
  }
  int written = ShrMbToWideInto(directory, wide, static_cast<int>(directoryLength + 1));
  if (written < 0) {
    ShrHeapFree(pool, wide);
    *out = nullptr;
    return;
  }
  // Overwrites the directory's terminator; the name follows at written + 1.
  wide[written] = u'\\';
  WCHAR converted[MAX_PATH] = {};
  int nameWritten = name ? ShrMbToWideInto(name, converted, MAX_PATH) : 0;
  // A name that does not convert counts as empty, leaving the directory and its backslash; only a
  // failing directory gives null.
  if (nameWritten < 0) nameWritten = 0;
  std::u16string_view(converted, static_cast<size_t>(nameWritten)).copy(wide + written + 1, static_cast<size_t>(nameWritten));
  wide[written + 1 + nameWritten] = 0;
  *out = wide;
}
