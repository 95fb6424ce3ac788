// library_list.h - library list texts ("a.qxl;b.qxl;") and the caller buffers they are copied into.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace qxdev {

// The paths of a list text in order: blanks around a path dropped, empty pieces skipped, a path listed
// again (without regard to case) skipped.
std::vector<std::u16string> SplitLibraryList(std::u16string_view text);
// Each path followed by ";".
std::u16string JoinLibraryList(const std::vector<std::u16string>& libraries);
// The list cut after the last whole path that leaves room for the terminator in capacity characters.
std::u16string CutLibraryList(const std::u16string& list, size_t capacity);

// The machine's own library ("qxvm190.dll", with or without a folder) in a VM session's list.
bool IsMachineLibrary(std::u16string_view path);

// Copies at most capacity - 1 characters and the terminator; answers 1 when text was not empty.
LONG CopyToBuffer(LPWSTR buffer, size_t capacity, std::u16string_view text);

}  // namespace qxdev
