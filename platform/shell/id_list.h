// id_list.h - the shell's item identifier lists as this layer writes them: the computer, a drive by letter,
// then folders and files by name. Each id is its size, a kind byte and the name in UTF-16.
#pragma once

#include <string>
#include <vector>

#include "win/shell.h"

namespace platform::shell {

enum class IdKind : BYTE { Computer = 1, Drive = 2, Folder = 3, File = 4 };

struct ShellId {
  IdKind kind;
  std::u16string name;  // a drive's letter, a folder's or file's name as it is on disk
  bool operator==(const ShellId&) const = default;
};
using IdPath = std::vector<ShellId>;

// The size field of the id at a position (0 at the end of a list).
USHORT IdSize(const BYTE* at);
// False for a list this layer did not write (unknown kinds, sizes that make no sense).
bool Decode(LPCITEMIDLIST pidl, IdPath* out);
// A list in task memory (free with CoTaskMemFree or ILFree).
LPITEMIDLIST Encode(const IdPath& path);

// The file system path of an absolute list ("C:\", "C:\a\b"), or empty for the desktop and the computer.
std::u16string PathOf(const IdPath& absolute);
// The absolute list of an existing file system path, with each name spelled as on disk; false with the last
// error set when the path does not exist or is not on a mapped drive.
bool FromPath(std::u16string_view path, IdPath* out);
// The children of a location, one id each: the computer on the desktop, the drives in the computer, the entries
// of a folder (folders and files as SHCONTF_* flags ask).
std::vector<ShellId> ChildrenOf(const IdPath& location, DWORD flags);
// What the shell shows for the last id of an absolute list.
std::u16string DisplayNameOf(const IdPath& absolute);
// "Local Disk (C:)": the volume name, or a name after the drive's type, and the letter.
std::u16string DriveLabel(char16_t letter);
// "share (\\server)" for the root of a share "\\server\share".
std::u16string ShareLabel(std::u16string_view root);
// The shell's name for the computer and its parsing name.
inline constexpr const char16_t* kComputerName = u"Computer";
inline constexpr const char16_t* kComputerParsingName = u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

}  // namespace platform::shell
