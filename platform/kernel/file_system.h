// file_system.h - what the file services share: parsed Windows paths, lookups on the host, the error a
// failed lookup gives, buffers returned the Windows way, and the table that enforces share modes.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "win/files.h"

namespace platform {

// FILETIME counts 100-nanosecond ticks.
inline constexpr int64_t kFileTimeTicksPerSecond = 10000000;

// A full Windows path taken apart.
struct ParsedPath {
  std::u16string root;                // "C:" or "\\server\share"
  std::vector<std::u16string> names;  // folders, then the last name
  bool trailingSeparator = false;
  bool extended = false;  // a "\\?\" prefix lifts the MAX_PATH limit

  bool IsNetwork() const { return root.size() > 2; }
  std::u16string Text() const;
};

// A find pattern keeps the trailing dots of its last name: "*." means "names without an extension".
enum class LastName { Trim, Keep };
// Makes a path full against the current directory and takes it apart; sets the last error when it cannot.
bool ParsePath(std::u16string_view path, ParsedPath& out, LastName last = LastName::Trim);
// The host path of the root and the first count names, each matched without regard to case. Checks the
// drive, the whole length and those names.
bool ResolveParsed(const ParsedPath& path, size_t count, std::string& host);
// The host folder that holds a path's last name, resolved as ResolveParsed resolves it, with the checks of the
// whole path (the last name's included), for a caller that looks the last name up itself (LookUpName). The
// path must have a name.
bool ResolveFolderOf(const ParsedPath& path, std::string& folder);
// The same, for a caller that opened a file in the host folder known and checks afterwards that the file is
// still there: when the folder's names spell known, it is the answer without a look at each of them.
bool ResolveFolderOf(const ParsedPath& path, std::string_view known, std::string& folder);
// The host path of a name an export was given; a null name is ERROR_INVALID_PARAMETER.
bool HostPathOf(LPCWSTR name, std::string& host);
// The same for a name a new file is to be made under by an open that refuses an existing name itself: its last
// name is only matched among its folder's names in another case, not looked at as spelled.
bool HostPathOfNew(LPCWSTR name, std::string& host);
// A Windows name is at most 255 characters, none of them a control character or one of <>:"|?* .
bool IsValidName(std::u16string_view name, bool wildcardsAllowed);

// Sets the last error for a host call on path that failed with err. A missing file in a missing folder is
// ERROR_PATH_NOT_FOUND, as on Windows.
void SetLastErrorForPath(int err, const std::string& host);
// The host path without a trailing '/' (the root stays "/"), and its last name.
std::string WithoutTrailingSlash(const std::string& host);
std::string_view LastNameOf(const std::string& host);

// A host program (an executable file without an extension) is seen as "NAME.exe", the name CreateProcessW
// runs it by. The host path of the program behind a Windows name ending in ".exe"; empty when there is none.
std::string HostProgramBehind(LPCWSTR name);
// The name a folder listing shows for the host entry hostName of folder; hostType is the entry's d_type when
// the listing gave one (DT_UNKNOWN, 0, when not).
std::string ListedNameOf(const std::string& folder, const std::string& hostName, unsigned char hostType = 0);

// What the file services read from a host file.
struct FileInfo {
  bool directory = false;
  bool readOnly = false;  // the owner may not write
  uint64_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;
  FILETIME creation{}, lastAccess{}, lastWrite{};
  bool symbolicLink = false;  // the name is a link; the rest describes what it names (nothing when dangling)
};
// Follows links; errno tells why it failed.
bool InfoOfPath(const std::string& host, FileInfo& info);
// The host path of name in a resolved folder, matched without regard to case as ResolveParsed matches it
// (the exact name first), and what it names, in one look for a name that is there. False, with errno set,
// when there is no info; host is then what the name resolves to all the same (as spelled when nothing
// matches).
bool LookUpName(const std::string& folder, std::u16string_view name, std::string& host, FileInfo& info);
bool InfoOfDescriptor(int fd, FileInfo& info);
// The Windows attributes of a host file whose last name is name.
DWORD AttributesOf(const FileInfo& info, std::string_view name);
// Read-only is kept as the owner's write permission; false with errno set when chmod fails.
bool SetReadOnly(const std::string& host, bool readOnly);
// A folder's read-only flag, which leaves its permissions alone when set (clearing it gives the owner write
// permission, as for files). False with errno set, ENOTSUP where the file system keeps no extended attributes.
bool SetFolderReadOnly(const std::string& host, bool readOnly);
// The temporary attribute, kept as an extended attribute of the file itself: other processes see it, and a
// file replaced by another one (a rename over it) loses it.
bool MarkedTemporary(const std::string& host);
// False with errno set; ENOTSUP where the file system keeps no extended attributes.
bool SetTemporary(const std::string& host, bool temporary);

// rename() that fails with EEXIST instead of replacing.
int RenameNoReplace(const std::string& from, const std::string& to);
// What RenameToName answers when the host refused the rename; errno tells why (EXDEV: another device).
inline constexpr DWORD kRenameHostFailed = ~DWORD{0};
// The last step of a rename by Windows rules, under ShareTable::Mutex(), once the source (at sourceHost,
// described by source) may go: targetName is matched in its resolved folder as a lookup matches it; a name
// that is the source's own only changes its case; an existing target is replaced only when replace is set
// and it is neither a folder nor read-only nor held without shared deletion. ERROR_SUCCESS, a Windows error,
// or kRenameHostFailed. renamedHost is the host name the file has (or was to have).
DWORD RenameToName(const std::string& sourceHost, const FileInfo& source, const std::string& targetFolder,
                   std::u16string_view targetName, bool replace, std::string& renamedHost);

// A folder's entries as FindFirstFileW lists "folder\*", in its order and without "." and "..": each name
// and whether it is a folder or hidden. The listing itself tells most entries' kind: only a link or an entry
// of unknown kind is looked at, and no entry's size, times or read-only mark is read, for a caller that shows
// names and kinds. False, with the last error set, when the folder cannot be listed.
struct FolderEntry {
  std::u16string name;
  bool folder = false;
  bool hidden = false;
};
PLATFORM_API bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>& entries);

// FILETIME and host times.
FILETIME FileTimeFromTimespec(const struct timespec& t);
struct timespec TimespecFromFileTime(const FILETIME& t);

// Copies text with its terminator when it fits and returns its length; otherwise returns the size it needs,
// terminator included, as GetCurrentDirectoryW and its kin do.
DWORD CopyToBuffer(std::u16string_view text, LPWSTR buffer, DWORD size);

// Share modes among the open files of this process. Allows and Add expect Mutex() held from the check until
// the open is recorded, so two opens cannot both pass; Remove takes it itself.
class ShareTable {
 public:
  struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
  };
  static Identity IdentityOf(const FileInfo& info) { return {info.device, info.inode}; }
  static std::mutex& Mutex();
  // Whether a new opener with these rights and share mode fits with every open handle of the file (but the
  // one of besides, when given).
  static bool Allows(Identity id, DWORD access, DWORD share, const void* besides = nullptr);
  // Whether every open handle (but the one of besides) lets the file be deleted or renamed.
  static bool AllowsDelete(Identity id, const void* besides = nullptr) {
    return Allows(id, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, besides);
  }
  static void Add(const void* owner, Identity id, DWORD access, DWORD share);
  static void Remove(const void* owner);

  // Between processes the table cannot see the others' handles, so each open file also shows its rights and
  // the rights it denies as shared open-file-description locks on bytes far past any data. Claim checks the
  // locks of every other opener of the file behind fd and, when they allow it, takes its own; false means a
  // sharing violation. *lockFd is the descriptor that holds the locks (fd itself when it can read, otherwise
  // a second one to close with the file; -1 when there is nothing to hold). *shown tells whether its own locks
  // are taken, so that the others see them. accessMode is how fd was opened (O_RDONLY, O_WRONLY or O_RDWR).
  static bool Claim(int fd, int accessMode, DWORD access, DWORD share, int* lockFd, bool* shown);
  // Whether any other process's open handle denies deleting the file at host.
  static bool DeniedDeleteElsewhere(const std::string& host);
  // The same for a file this process holds open: probed from the descriptor that holds its own locks, which
  // therefore do not count.
  static bool DeniedDeleteByOthers(int lockFd);
};

}  // namespace platform
