// paths.h - Windows paths on a Linux host: the drive map and the translation between the two.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace platform {

// Maps a drive letter to a host folder; "C:" maps to "/" until someone maps it elsewhere.
PLATFORM_API void MapDrive(char16_t letter, const std::string& hostFolder);
PLATFORM_API void UnmapDrive(char16_t letter);
// The mapped letters, upper case, in order.
PLATFORM_API std::vector<char16_t> MappedDrives();
// The environment variable through which a child process started by this layer gets the drive map, and
// its value for the map as it stands; the child's layer reads it when it first translates a path.
inline constexpr char kDriveMapVariable[] = "ORVANTA_DRIVES";
PLATFORM_API std::string HandedDriveMap();
// The host folder of a drive, or empty when the letter is not mapped.
PLATFORM_API std::string DriveFolder(char16_t letter);
// What GetDriveTypeW and the shell tell of a mapped drive: its type (fixed until set otherwise) and its
// volume name (none until set). Unmapping the drive forgets both.
PLATFORM_API void SetDriveDetails(char16_t letter, UINT type, std::u16string_view volumeName);
PLATFORM_API UINT DriveTypeOf(char16_t letter);
PLATFORM_API std::u16string DriveVolumeName(char16_t letter);
// Network shares: "\\server\share" on a host folder. Paths below a mapped share resolve as a drive's do;
// an unmapped one stays unreachable (ERROR_BAD_NETPATH).
PLATFORM_API void MapShare(std::u16string_view root, const std::string& hostFolder);
PLATFORM_API void UnmapShare(std::u16string_view root);
// The host folder of a share root (any case, with or without a trailing backslash); empty when unmapped.
PLATFORM_API std::string ShareFolder(std::u16string_view root);

// The current directory of the process as a Windows path ("C:\work", "T:\").
PLATFORM_API std::u16string CurrentDirectory();

// The full form of a Windows path: absolute against the current directory, "." and ".." folded, '/' made
// '\', trailing dots and spaces of the last name dropped, as Windows does. Text only: nothing is looked up.
// Fails with ERROR_PATH_NOT_FOUND for an empty path and ERROR_INVALID_NAME for a malformed one.
PLATFORM_API bool FullPath(std::u16string_view windowsPath, std::u16string& full);

// Translates a Windows path (absolute, or relative to the current directory) into a host path. Each
// component that does not exist as written is matched without regard to case. A trailing separator stays.
// Fails with the Windows error in last error: ERROR_PATH_NOT_FOUND (empty path, drive not mapped),
// ERROR_BAD_NETPATH (network path), ERROR_FILENAME_EXCED_RANGE (MAX_PATH or a name over 255 characters),
// ERROR_INVALID_NAME (characters Windows forbids in names).
PLATFORM_API bool ToHostPath(std::u16string_view windowsPath, std::string& hostPath);
// The Windows path of a host path, through the drive whose folder holds it most closely; empty if none.
PLATFORM_API std::u16string FromHostPath(std::string_view hostPath);

// The platform's data folder (host path): $ORVANTA_HOME, else ~/.local/share/orvanta. Registry hives,
// profile, keys and the outside libraries' settings live below it.
PLATFORM_API std::string DataFolder();

}  // namespace platform
