// clipboard.cpp - one clipboard for the process: formats and their data, the window that opened it and the
// owner, delayed rendering and the text formats that Windows converts into each other.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "win/error.h"
#include "win/gdi.h"
#include "win/ole.h"
#include "win/text.h"
#include "win/window.h"

namespace {

struct Entry {
  UINT format;
  HANDLE data;  // null: the owner renders it when asked
};

// The mutex guards these fields for the length of a call, while open and openThread reserve the
// clipboard for one thread across calls, from OpenClipboard to CloseClipboard.
struct ClipboardState {
  std::recursive_mutex mutex;
  bool open = false;
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  // Set by EmptyClipboard to the window that had the clipboard open; this is the window asked to
  // render promised formats.
  HWND owner = nullptr;
  std::vector<Entry> entries;
  std::vector<Entry> converted;  // text formats made from another text format, freed with the rest
  // Raised by EmptyClipboard and SetClipboardData, but not when GetClipboardData adds a
  // conversion.
  DWORD sequence = 1;
  UINT rendering = 0;  // the format the owner is rendering now (it may set it without opening)
};

ClipboardState& State() {
  // Never deleted, so calls made while the program's static objects are being destroyed still find
  // it.
  static auto* state = new ClipboardState;
  return *state;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// The thread decides, not the window. Call it with the mutex held.
bool OpenedHere(const ClipboardState& s) { return s.open && s.openThread == GetCurrentThreadId(); }

bool IsText(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT; }

// Clipboard data belongs to the clipboard once set; each kind is freed its own way.
void FreeData(UINT format, HANDLE data) {
  // Null marks a format that is promised but not rendered, with nothing to free.
  if (!data) return;
  if (format == CF_BITMAP || format == CF_PALETTE || (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST)) {
    DeleteObject(data);
    return;
  }
  if (format == CF_OWNERDISPLAY || format == CF_DSPTEXT || format == CF_DSPBITMAP ||
      (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST))
    return;  // the owner's own handles
  // Every other format, registered ones included, is taken to be global memory.
  GlobalFree(data);
}

// The pointer leads into the vector, so adding or clearing entries makes it invalid; use it only
// while the lock is held.
Entry* FindEntry(std::vector<Entry>& entries, UINT format) {
  auto it = std::find_if(entries.begin(), entries.end(), [format](const Entry& e) { return e.format == format; });
  return it == entries.end() ? nullptr : &*it;
}

std::u16string ReadText(UINT format, HANDLE data) {
  auto* bytes = static_cast<const BYTE*>(GlobalLock(data));
  if (!bytes) return {};
  // The block's size bounds the search for the terminator, so text without one still ends inside
  // the block. A six-byte Unicode block holding "ab" and a terminator gives length 2.
  SIZE_T size = GlobalSize(data);
  std::u16string result;
  if (format == CF_UNICODETEXT) {
    size_t length = 0;
    while ((length + 1) * 2 <= size && (bytes[length * 2] || bytes[length * 2 + 1])) ++length;
    result.resize(length);
    std::memcpy(result.data(), bytes, length * 2);
  } else {
    size_t length = 0;
    while (length < size && bytes[length]) ++length;
    result = text::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes), length));
  }
  GlobalUnlock(data);
  return result;
}

HGLOBAL WriteText(UINT format, std::u16string_view textForm) {
  // Declared out here because source points into it until the copy is done.
  std::string narrow;
  const void* source = textForm.data();
  size_t bytes = (textForm.size() + 1) * sizeof(char16_t);
  if (format != CF_UNICODETEXT) {
    narrow = text::ToAnsi(textForm);
    source = narrow.c_str();
    bytes = narrow.size() + 1;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return nullptr;
  void* target = GlobalLock(block);
  // The view need not be terminated, so only the characters are copied and the zeroed block
  // supplies the terminator: "ab" as Unicode takes 6 bytes and copies 4.
  std::memcpy(target, source, bytes - (format == CF_UNICODETEXT ? sizeof(char16_t) : 1));
  GlobalUnlock(block);
  return block;
}

// A text format that is not on the clipboard but can be made from one that is.
const Entry* TextSource(ClipboardState& s, UINT format) {
  if (!IsText(format)) return nullptr;
  // Unicode is tried first because the narrow formats may already have lost characters. An entry
  // without data is only a promise and cannot serve as a source.
  for (UINT other : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
    if (other != format)
      if (const Entry* e = FindEntry(s.entries, other); e && e->data) return e;
  return nullptr;
}

// Lists the formats in the order they were first set, promised ones included, then the text
// formats that can be made. With only CF_UNICODETEXT set and rendered, CF_TEXT and CF_OEMTEXT
// follow it.
std::vector<UINT> Formats(ClipboardState& s) {
  std::vector<UINT> formats;
  for (auto& e : s.entries) formats.push_back(e.format);
  for (UINT text : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
    if (!FindEntry(s.entries, text) && TextSource(s, text)) formats.push_back(text);
  return formats;
}

// A window destroyed since it took ownership counts as no owner.
HWND LiveOwner(ClipboardState& s) { return s.owner && IsWindow(s.owner) ? s.owner : nullptr; }

}  // namespace

WINBASEAPI BOOL WINAPI OpenClipboard(HWND owner) {
  auto& s = State();
  Lock lock(s.mutex);
  // The thread that has the clipboard open may open it again, which just replaces the window.
  // Opens are not counted, so one CloseClipboard ends them all.
  if (s.open && s.openThread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  s.open = true;
  s.openThread = GetCurrentThreadId();
  s.openWindow = owner;
  return TRUE;
}

WINBASEAPI BOOL WINAPI CloseClipboard() {
  auto& s = State();
  Lock lock(s.mutex);
  if (!OpenedHere(s)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  // The data and the owner stay; only the reservation ends.
  s.open = false;
  s.openThread = 0;
  s.openWindow = nullptr;
  return TRUE;
}

WINBASEAPI BOOL WINAPI EmptyClipboard() {
  auto& s = State();
  HWND previousOwner;
  {
    Lock lock(s.mutex);
    if (!OpenedHere(s)) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return FALSE;
    }
    previousOwner = LiveOwner(s);
  }
  // Sent without the lock, since the window may belong to another thread whose handler calls
  // clipboard functions and would wait for the mutex. The data is still there while the handler
  // runs.
  if (previousOwner) SendMessageW(previousOwner, WM_DESTROYCLIPBOARD, 0, 0);
  Lock lock(s.mutex);
  for (auto& e : s.entries) FreeData(e.format, e.data);
  for (auto& e : s.converted) FreeData(e.format, e.data);
  s.entries.clear();
  s.converted.clear();
  // Ownership passes to the window given to OpenClipboard. If that was null, nobody can be asked
  // to render later.
  s.owner = s.openWindow;
  ++s.sequence;
  return TRUE;
}

WINBASEAPI HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  auto& s = State();
  Lock lock(s.mutex);
  // Lets the owner deliver the format GetClipboardData is waiting for, though another thread may
  // have the clipboard open. The zero test matters because rendering is 0 when nothing is awaited.
  bool rendering = s.rendering == format && format != 0;
  if (!OpenedHere(s) && !rendering) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (format == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (IsText(format)) {  // conversions made from the old text are stale now
    for (auto& e : s.converted) FreeData(e.format, e.data);
    s.converted.clear();
  }
  if (Entry* existing = FindEntry(s.entries, format)) {
    // Setting the same handle again must not free it, or the entry would keep a dead handle. With
    // null data the entry becomes a promise, and the function returns null.
    if (existing->data != data) FreeData(format, existing->data);
    existing->data = data;
  } else {
    s.entries.push_back({format, data});
  }
  ++s.sequence;
  return data;
}

// Looks for set data, then an earlier conversion, then another text format to convert, and only
// then asks the owner. The handle still belongs to the clipboard, so the caller must not free it.
WINBASEAPI HANDLE WINAPI GetClipboardData(UINT format) {
  auto& s = State();
  HWND owner;
  {
    Lock lock(s.mutex);
    if (!OpenedHere(s)) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return nullptr;
    }
    if (Entry* e = FindEntry(s.entries, format); e && e->data) return e->data;
    if (Entry* e = FindEntry(s.converted, format)) return e->data;
    // A promised text format is also made this way when another text format has data, which spares
    // a message to the owner.
    if (const Entry* source = TextSource(s, format)) {
      HGLOBAL made = WriteText(format, ReadText(source->format, source->data));
      // Kept so that the next request gets the same handle, until new text is set or the clipboard
      // is emptied.
      if (made) s.converted.push_back({format, made});
      return made;
    }
    if (!FindEntry(s.entries, format)) return nullptr;
    owner = LiveOwner(s);
    if (!owner) return nullptr;
    // Must be set before the message goes out, or SetClipboardData could refuse the owner's
    // answer.
    s.rendering = format;
  }
  // Delayed rendering: the owner puts the data there now, without holding our lock.
  SendMessageW(owner, WM_RENDERFORMAT, format, 0);
  Lock lock(s.mutex);
  s.rendering = 0;
  // Looked up afresh because the entries may have changed while the lock was released. The result
  // is null if the owner supplied nothing.
  Entry* e = FindEntry(s.entries, format);
  return e ? e->data : nullptr;
}

// Works without opening the clipboard. Promised and convertible formats count as available.
WINBASEAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  auto& s = State();
  Lock lock(s.mutex);
  auto formats = Formats(s);
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

WINBASEAPI UINT WINAPI EnumClipboardFormats(UINT format) {
  auto& s = State();
  Lock lock(s.mutex);
  if (!OpenedHere(s)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  // Clearing the error lets a caller tell the end of the list from a clipboard that is not open,
  // as both return 0.
  SetLastError(NO_ERROR);
  auto formats = Formats(s);
  if (format == 0) return formats.empty() ? 0 : formats.front();
  // The list is rebuilt on each call and the previous format is the only position kept, so a
  // format no longer present ends the walk.
  auto it = std::find(formats.begin(), formats.end(), format);
  if (it == formats.end() || ++it == formats.end()) return 0;
  return *it;
}

WINBASEAPI int WINAPI CountClipboardFormats() {
  auto& s = State();
  Lock lock(s.mutex);
  return static_cast<int>(Formats(s).size());
}

WINBASEAPI UINT WINAPI RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Registered formats are string atoms, so the same name gives the same number whatever its case.
  return GlobalAddAtomW(name);
}

WINBASEAPI int WINAPI GetClipboardFormatNameW(UINT format, LPWSTR buffer, int size) {
  // String atoms lie in 0xC000-0xFFFF; predefined formats such as CF_TEXT fall below and have no
  // name to return.
  if (format < 0xC000 || format > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return static_cast<int>(GlobalGetAtomNameW(static_cast<ATOM>(format), buffer, size));
}

WINBASEAPI HWND WINAPI GetClipboardOwner() {
  auto& s = State();
  Lock lock(s.mutex);
  return LiveOwner(s);
}

WINBASEAPI HWND WINAPI GetOpenClipboardWindow() {
  auto& s = State();
  Lock lock(s.mutex);
  // Null can also mean that the clipboard was opened without a window.
  return s.open ? s.openWindow : nullptr;
}

WINBASEAPI DWORD WINAPI GetClipboardSequenceNumber() {
  auto& s = State();
  Lock lock(s.mutex);
  return s.sequence;
}
