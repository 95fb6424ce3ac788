// replace_file.h - a file written whole beside its target and renamed over it, so that the target keeps its old
// bytes until the new ones are complete, whatever stops the write.
#pragma once

#include <win/text.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qxlib {

enum class ReplaceResult {
  kReplaced,
  kNotCreated,   // no temporary file could be made beside the target
  kNotWritten,   // the write failed: the target is untouched
  kNotReplaced,  // the target refused the rename (read-only, a folder, held open): it is untouched
};

namespace replace_file_detail {

// The temporary file sits beside the target, so the rename that replaces the target stays on one volume. It
// is made and opened at once: a name taken by someone else is skipped.
inline HANDLE CreateTemporaryBeside(std::u16string_view folder, std::u16string* name) {
  static UINT next = std::random_device{}();
  std::u16string where = folder.empty() ? std::u16string(u".") : std::u16string(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    WCHAR temp[MAX_PATH] = {};
    UINT number = (next++ & 0xFFFF) | 1;
    if (!GetTempFileNameW(where.c_str(), u"qxe", number, temp)) return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileW(temp, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      *name = temp;
      return file;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

// Renames the open file over path, replacing what is there.
inline bool RenameOver(HANDLE file, LPCWSTR path) {
  std::u16string_view name = text::View(path);
  const size_t bytes = name.size() * sizeof(WCHAR);
  std::vector<uint64_t> block((offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(uint64_t)) / sizeof(uint64_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
  rename->ReplaceIfExists = TRUE;
  rename->FileNameLength = static_cast<DWORD>(bytes);
  std::copy(name.begin(), name.end(), rename->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(block.size() * sizeof(uint64_t)));
}

}  // namespace replace_file_detail

// Calls write with a new empty file in the target's folder, then gives the file the target's name while it is
// still open (nobody else can open it meanwhile, so the rename need not look for other openers). Whatever
// fails, the temporary file goes and the target keeps what it held. A read-only target is not replaced.
inline ReplaceResult WriteFileReplacing(LPCWSTR path, const std::function<bool(HANDLE file)>& write) {
  std::u16string_view target = text::View(path);
  size_t slash = target.find_last_of(u"\\/");
  std::u16string_view folder = slash == std::u16string_view::npos ? std::u16string_view{} : target.substr(0, slash + 1);
  std::u16string temp;
  HANDLE file = replace_file_detail::CreateTemporaryBeside(folder, &temp);
  if (file == INVALID_HANDLE_VALUE) return ReplaceResult::kNotCreated;
  // The file was made empty just now: what is written is all it holds.
  const bool written = write(file);
  const bool renamed = written && replace_file_detail::RenameOver(file, path);
  const bool closed = CloseHandle(file) != 0;
  if (renamed) return closed ? ReplaceResult::kReplaced : ReplaceResult::kNotWritten;
  DeleteFileW(temp.c_str());
  return written ? ReplaceResult::kNotReplaced : ReplaceResult::kNotWritten;
}

}  // namespace qxlib
