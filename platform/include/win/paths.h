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
// The host folder of a drive, or empty when the letter is not mapped.
PLATFORM_API std::string DriveFolder(char16_t letter);

// Translates a Windows path (absolute, or relative to the current directory) into a host path. Each
// component that does not exist as written is matched without regard to case. Fails with the Windows error
// in last error: ERROR_INVALID_DRIVE, ERROR_PATH_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE, ERROR_INVALID_NAME.
PLATFORM_API bool ToHostPath(std::u16string_view windowsPath, std::string& hostPath);
// The Windows path of a host path, through the drive whose folder holds it most closely; empty if none.
PLATFORM_API std::u16string FromHostPath(std::string_view hostPath);

}  // namespace platform
