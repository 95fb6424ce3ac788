// scratch_library.h - copies of a library's entries in a library of the temporary folder, kept until they are
// put back or no longer needed; library files held while in use, and the removal of those killed processes left.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <vector>

namespace qxlib {

// A library file of a process's own, held open while it is in use so that no other process takes it for one
// a killed process left (RemoveUnheldFiles), and deleted when it goes unless it was released.
class HeldLibraryFile {
 public:
  HeldLibraryFile() = default;
  ~HeldLibraryFile() { Discard(); }
  HeldLibraryFile(const HeldLibraryFile&) = delete;
  HeldLibraryFile& operator=(const HeldLibraryFile&) = delete;

  // Takes the file made at path. Deletion is denied to others while it is held; the library's own opens are
  // not hindered.
  void Hold(std::u16string path) {
    Discard();
    m_path = std::move(path);
    m_hold = CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  const std::u16string& Path() const { return m_path; }
  bool Empty() const { return m_path.empty(); }
  // Lets go of the file, so that it can be renamed or deleted; no library of it may be open then.
  void Release() {
    if (m_hold != INVALID_HANDLE_VALUE) CloseHandle(m_hold);
    m_hold = INVALID_HANDLE_VALUE;
  }
  // Lets go of the file and leaves it where it is.
  void Leave() {
    Release();
    m_path.clear();
  }
  // Lets go of the file and deletes it.
  void Discard() {
    Release();
    if (!m_path.empty()) DeleteFileW(m_path.c_str());
    m_path.clear();
  }

 private:
  std::u16string m_path;
  HANDLE m_hold = INVALID_HANDLE_VALUE;
};

// Deletes the files of the folder that match the pattern ("QXL*.tmp") and no process holds.
inline void RemoveUnheldFiles(const std::u16string& folder, std::u16string_view pattern) {
  std::u16string prefix = folder.empty() || folder.back() == u'\\' ? folder : folder + u"\\";
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((prefix + std::u16string(pattern)).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((prefix + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A scratch library, "<prefix><number>.tmp.qxl" in the temporary folder, not the library's: a scratch file
// beside the library would show in the painter's folder.
class ScratchLibrary {
 public:
  // Makes it hold a copy of each named entry of `library`; false (and nothing left behind) when it cannot be
  // made or a copy fails.
  bool Fill(ShrPool* pool, LPCWSTR prefix, LPCWSTR library, const std::vector<std::u16string>& names) {
    m_file.Discard();
    WCHAR folder[MAX_PATH] = {};
    WCHAR file[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, prefix, 0, file)) return false;
    DeleteFileW(file);
    std::u16string scratch = std::u16string(file) + u".qxl";
    if (ShrLibraryCreate(pool, scratch.c_str(), nullptr) != 0) return false;
    m_file.Hold(scratch);
    for (const std::u16string& name : names) {
      if (ShrEntryCopy(pool, name.c_str(), nullptr, library, scratch.c_str()) != 0) {
        m_file.Discard();
        return false;
      }
    }
    return true;
  }
  const std::u16string& Path() const { return m_file.Path(); }

 private:
  HeldLibraryFile m_file;
};

// Deletes the scratch libraries of the temporary folder that no process holds: what killed processes left.
inline void RemoveLeftScratchLibraries() {
  WCHAR folder[MAX_PATH] = {};
  if (!GetTempPathW(MAX_PATH, folder)) return;
  for (std::u16string_view prefix : {u"qxk", u"qxm"}) RemoveUnheldFiles(folder, std::u16string(prefix) + u"*.tmp.qxl");
}

}  // namespace qxlib
