// drag_files.cpp - reading a dropped file list (CF_HDROP): a DROPFILES header, then the names, each ended by a
// null, the list by another; UTF-16 when fWide is set, ANSI otherwise.
#include <cstring>
#include <string>
#include <vector>

#include "win/shell.h"
#include "win/text.h"

namespace {

// The names of a drop; false when the block is no drop list.
bool ReadDrop(HDROP drop, std::vector<std::u16string>* names, POINT* point) {
  auto* block = static_cast<const BYTE*>(GlobalLock(drop));
  if (!block) return false;
  SIZE_T size = GlobalSize(drop);
  DROPFILES header;
  bool ok = size >= sizeof(header);
  if (ok) {
    std::memcpy(&header, block, sizeof(header));
    ok = header.pFiles >= sizeof(header) && header.pFiles <= size;
  }
  if (ok && point) *point = header.pt;
  // Names are read up to the block's end whatever the list claims, so a missing terminator reads no further.
  for (SIZE_T at = ok ? header.pFiles : size; ok && at < size;) {
    std::u16string name;
    if (header.fWide) {
      for (; at + 1 < size; at += 2) {
        char16_t c;
        std::memcpy(&c, block + at, 2);
        if (!c) break;
        name.push_back(c);
      }
      at += 2;
    } else {
      std::string narrow;
      for (; at < size && block[at]; ++at) narrow.push_back(static_cast<char>(block[at]));
      ++at;
      name = text::FromAnsi(narrow);
    }
    if (name.empty()) break;
    names->push_back(std::move(name));
  }
  GlobalUnlock(drop);
  return ok;
}

}  // namespace

WINBASEAPI UINT WINAPI DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
  std::vector<std::u16string> names;
  if (!ReadDrop(drop, &names, nullptr)) return 0;
  if (index == 0xFFFFFFFF) return static_cast<UINT>(names.size());
  if (index >= names.size()) return 0;
  const std::u16string& name = names[index];
  if (!buffer) return static_cast<UINT>(name.size());
  if (size == 0) return 0;
  lstrcpynW(buffer, name.c_str(), static_cast<int>(size));
  return static_cast<UINT>(lstrlenW(buffer));
}

WINBASEAPI BOOL WINAPI DragQueryPoint(HDROP drop, LPPOINT point) {
  std::vector<std::u16string> names;
  DROPFILES header{};
  POINT at{};
  if (!point || !ReadDrop(drop, &names, &at)) return FALSE;
  *point = at;
  auto* block = static_cast<const BYTE*>(GlobalLock(drop));
  std::memcpy(&header, block, sizeof(header));
  GlobalUnlock(drop);
  return header.fNC ? FALSE : TRUE;  // TRUE when the point is in the client area
}

WINBASEAPI void WINAPI DragFinish(HDROP drop) { GlobalFree(drop); }
