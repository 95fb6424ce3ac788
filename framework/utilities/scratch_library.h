// scratch_library.h - copies of a library's entries in a library of the temporary folder, kept until they are
// put back or no longer needed, and the removal of those that killed processes left there.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <vector>

namespace qxlib {

// The prefixes of the scratch libraries' names; each is "<prefix><number>.tmp.qxl" in the temporary folder.
inline constexpr LPCWSTR kScratchPrefixes[] = {u"qxk", u"qxm"};

// A scratch library, held open while it lives so that no other process takes it for one left behind, and
// deleted when it goes. The temporary folder, not the library's: a scratch file beside the library would
// show in the painter's folder.
class ScratchLibrary {
 public:
  ScratchLibrary() = default;
  ~ScratchLibrary() { Discard(); }
  ScratchLibrary(const ScratchLibrary&) = delete;
  ScratchLibrary& operator=(const ScratchLibrary&) = delete;

  // Makes it hold a copy of each named entry of `library`; false (and nothing left behind) when it cannot be
  // made or a copy fails.
  bool Fill(ShrPool* pool, LPCWSTR prefix, LPCWSTR library, const std::vector<std::u16string>& names) {
    Discard();
    WCHAR folder[MAX_PATH] = {};
    WCHAR file[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, prefix, 0, file)) return false;
    DeleteFileW(file);
    std::u16string scratch = std::u16string(file) + u".qxl";
    if (ShrLibraryCreate(pool, scratch.c_str(), nullptr) != 0) return false;
    m_path = scratch;
    // Deletion is denied to others while it is held; the library's own opens are not hindered.
    m_hold = CreateFileW(scratch.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    for (const std::u16string& name : names) {
      if (ShrEntryCopy(pool, name.c_str(), nullptr, library, scratch.c_str()) != 0) {
        Discard();
        return false;
      }
    }
    return true;
  }
  const std::u16string& Path() const { return m_path; }
  bool Empty() const { return m_path.empty(); }
  void Discard() {
    if (m_hold != INVALID_HANDLE_VALUE) CloseHandle(m_hold);
    m_hold = INVALID_HANDLE_VALUE;
    if (!m_path.empty()) DeleteFileW(m_path.c_str());
    m_path.clear();
  }

 private:
  std::u16string m_path;
  HANDLE m_hold = INVALID_HANDLE_VALUE;
};

// Deletes the scratch libraries of the temporary folder that no process holds: what killed processes left.
inline void RemoveLeftScratchLibraries() {
  WCHAR folder[MAX_PATH] = {};
  if (!GetTempPathW(MAX_PATH, folder)) return;
  for (LPCWSTR prefix : kScratchPrefixes) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((std::u16string(folder) + prefix + u"*.tmp.qxl").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((std::u16string(folder) + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
}

}  // namespace qxlib
