// volumes.cpp - drives and volumes as the drive map and the host's file systems present them.
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "kernel/file_system.h"
#include "win/error.h"
#include "win/paths.h"
#include "win/text.h"

namespace {

// Pairs a host file system's magic number with the name reported for it. The field takes its type
// from statfs, so the comparison with f_type involves no change of width or sign.
struct FileSystemName {
  decltype(statfs::f_type) magic;
  const char16_t* name;
};
const FileSystemName kFileSystemNames[] = {
    {0xEF53, u"ext4"},     {0x01021994, u"tmpfs"}, {0x9123683E, u"btrfs"},
    {0x58465342, u"xfs"},  {0x794C7630, u"overlay"}, {0x6969, u"nfs"},
};

// The drive letter of a root such as "T:" or "T:\"; null or empty means the drive of the current directory.
bool RootLetter(LPCWSTR root, bool slashRequired, char16_t& letter) {
  std::u16string_view r = text::View(root);
  if (r.empty()) {
    // The letter is taken from the current directory as it stands; slashRequired does not apply to
    // an omitted root.
    letter = platform::CurrentDirectory()[0];
    return true;
  }
  bool slash = r.size() == 3 && (r[2] == u'\\' || r[2] == u'/');
  // Takes "T:\" and "T:/", and "T:" only when no slash is required. Anything longer, such as
  // "T:\dir", is not a root.
  if (r.size() < 2 || r.size() > 3 || r[1] != u':' || (r.size() == 3 && !slash) || (slashRequired && !slash))
    return false;
  // letter is written even when the range check then fails, so callers must go by the return
  // value.
  letter = text::ToUpper(r[0]);
  return letter >= u'A' && letter <= u'Z';
}

}  // namespace

WINBASEAPI DWORD WINAPI GetLogicalDrives() {
  DWORD mask = 0;
  // Bit 0 stands for A, so a mapped C: sets 1 << 2 = 4.
  for (char16_t letter : platform::MappedDrives())
    if (letter >= u'A' && letter <= u'Z') mask |= 1u << (letter - u'A');
  return mask;
}

WINBASEAPI UINT WINAPI GetDriveTypeW(LPCWSTR root) {
  // Stays 0 for a network share, which is how the last line tells a share from a drive.
  char16_t letter = 0;
  std::string folder;
  if (root && root[0] == u'\\' && root[1] == u'\\') {
    folder = platform::ShareFolder(text::View(root));
  } else if (RootLetter(root, false, letter)) {
    folder = platform::DriveFolder(letter);
  }
  platform::FileInfo info;
  // A malformed root, an unmapped drive, a missing folder and a path that is no directory all end
  // in the same answer. info is read only after InfoOfPath has succeeded.
  if (folder.empty() || !platform::InfoOfPath(folder, info) || !info.directory) return DRIVE_NO_ROOT_DIR;
  return letter ? platform::DriveTypeOf(letter) : DRIVE_REMOTE;
}

WINBASEAPI BOOL WINAPI GetVolumeInformationW(LPCWSTR root, LPWSTR volumeName, DWORD volumeNameSize,
                                             LPDWORD serialNumber, LPDWORD maxComponentLength,
                                             LPDWORD fileSystemFlags, LPWSTR fileSystemName,
                                             DWORD fileSystemNameSize) {
  char16_t letter;
  // Only drive roots with their slash are accepted, or none for the current drive. A path starting
  // with two backslashes fails too, but with a network error.
  if (!RootLetter(root, true, letter)) {
    bool network = root && root[0] == u'\\' && root[1] == u'\\';
    SetLastError(network ? ERROR_BAD_NETPATH : ERROR_INVALID_NAME);
    return FALSE;
  }
  std::string folder = platform::DriveFolder(letter);
  struct statvfs volume;
  // Both calls are needed: statfs supplies the file system type, statvfs the identifier and the
  // longest name.
  struct statfs system;
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The || stops at the first failure, so errno belongs to the call that failed.
  if (::statvfs(folder.c_str(), &volume) != 0 || ::statfs(folder.c_str(), &system) != 0) {
    platform::SetLastErrorForPath(errno, folder);
    return FALSE;
  }
  // Kept when the type is not in the table.
  std::u16string typeName = u"unknown";
  for (const auto& known : kFileSystemNames)
    if (known.magic == system.f_type) typeName = known.name;
  // A buffer given must hold what goes in it.
  const std::u16string label = platform::DriveVolumeName(letter);
  // A copy counts as complete when CopyToBuffer returns the full length. The label comes first, so
  // it may already be in the caller's buffer when the type name turns out not to fit.
  bool fits = (!volumeName || platform::CopyToBuffer(label, volumeName, volumeNameSize) == label.size()) &&
              (!fileSystemName ||
               platform::CopyToBuffer(typeName, fileSystemName, fileSystemNameSize) == typeName.size());
  if (!fits) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The host's identifier is cut to the 32 bits of a Windows serial number.
  if (serialNumber) *serialNumber = static_cast<DWORD>(volume.f_fsid);
  if (maxComponentLength) *maxComponentLength = static_cast<DWORD>(volume.f_namemax);
  // Names keep their case and are found without regard to it.
  if (fileSystemFlags) *fileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                           PULARGE_INTEGER totalFree) {
  std::string host;
  std::u16string current;
  // The text lives in a local of the whole function so that c_str() stays valid during the call
  // below.
  if (!folder) current = platform::CurrentDirectory();
  if (!platform::HostPathOf(folder ? folder : current.c_str(), host)) return FALSE;
  platform::FileInfo info;
  struct statvfs volume;
  if (!platform::InfoOfPath(host, info) || ::statvfs(host.c_str(), &volume) != 0) {
    platform::SetLastErrorForPath(errno, host);
    return FALSE;
  }
  // A path to an existing file is refused; it must name a directory.
  if (!info.directory) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  // f_bavail leaves out blocks reserved for privileged users, while f_bfree below includes them.
  // Counts are in units of f_frsize, and the cast makes the product 64-bit: 2,000,000 blocks of
  // 4096 are 8,192,000,000 bytes.
  if (freeToCaller) freeToCaller->QuadPart = static_cast<ULONGLONG>(volume.f_bavail) * volume.f_frsize;
  if (total) total->QuadPart = static_cast<ULONGLONG>(volume.f_blocks) * volume.f_frsize;
  if (totalFree) totalFree->QuadPart = static_cast<ULONGLONG>(volume.f_bfree) * volume.f_frsize;
  return TRUE;
}
