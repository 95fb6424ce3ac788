// id_list.cpp - item identifier lists: writing and reading them, the IL* functions, special folders and the
// file system paths they stand for.
#include "shell/id_list.h"

#include <sys/stat.h>

#include <cstring>

#include "win/error.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/text.h"

namespace platform::shell {
namespace {

// Converts item identifier lists between their packed bytes and an IdPath vector, and that vector
// to and from Windows paths. Encode writes the layout and Decode checks it and reads it back, so a
// change to one needs the other. ILGetSize and ILFindLastID walk the raw bytes by size alone,
// while ILIsEqual decodes. New lists are CoTaskMemAlloc blocks that the caller frees; ILFindLastID
// instead points into its argument.
constexpr size_t kHeader = sizeof(USHORT) + 1;  // size and kind
constexpr size_t kMaxIds = 512;

}  // namespace

USHORT IdSize(const BYTE* at) {
  USHORT size;
  // An id takes 3 bytes plus 2 per character, so the one after it can start at an odd address;
  // memcpy avoids a misaligned USHORT read.
  std::memcpy(&size, at, sizeof(size));
  return size;
}

namespace {

const BYTE* Bytes(LPCITEMIDLIST pidl) { return reinterpret_cast<const BYTE*>(pidl); }

}  // namespace

// *out changes only on success. An empty list is valid and gives an empty path, the desktop.
bool Decode(LPCITEMIDLIST pidl, IdPath* out) {
  if (!pidl) return false;
  IdPath path;
  const BYTE* at = Bytes(pidl);
  for (USHORT size = IdSize(at); size != 0; at += size, size = IdSize(at)) {
    // The lower bound comes first so that the subtraction cannot wrap. A drive "C" has size 5,
    // leaving 2 bytes for one character; a size of 4 leaves half a character and fails, as does a
    // 513th id.
    if (size < kHeader || (size - kHeader) % 2 != 0 || path.size() >= kMaxIds) return false;
    auto kind = static_cast<IdKind>(at[sizeof(USHORT)]);
    if (kind < IdKind::Computer || kind > IdKind::File) return false;
    std::u16string name((size - kHeader) / 2, u'\0');
    std::memcpy(name.data(), at + kHeader, size - kHeader);
    path.push_back({kind, std::move(name)});
  }
  *out = std::move(path);
  return true;
}

// An empty path still gives a block, holding just the zero size. The computer and drive "C" take 3
// + 5 + 2 = 10 bytes.
LPITEMIDLIST Encode(const IdPath& path) {
  size_t total = sizeof(USHORT);
  for (auto& id : path) total += kHeader + id.name.size() * 2;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(total));
  if (!block) return nullptr;
  BYTE* at = block;
  for (auto& id : path) {
    auto size = static_cast<USHORT>(kHeader + id.name.size() * 2);
    std::memcpy(at, &size, sizeof(size));
    at[sizeof(USHORT)] = static_cast<BYTE>(id.kind);
    std::memcpy(at + kHeader, id.name.data(), id.name.size() * 2);
    at += size;
  }
  USHORT end = 0;
  std::memcpy(at, &end, sizeof(end));
  return reinterpret_cast<LPITEMIDLIST>(block);
}

std::u16string PathOf(const IdPath& absolute) {
  if (absolute.size() < 2 || absolute[0].kind != IdKind::Computer || absolute[1].kind != IdKind::Drive) return {};
  std::u16string out = absolute[1].name + u":\\";
  for (size_t i = 2; i < absolute.size(); ++i) {
    // The drive part already ends in a backslash, so the first name gets none: "C:\", then "a",
    // then "\b".
    if (i > 2) out += u"\\";
    out += absolute[i].name;
  }
  return out;
}

bool FromPath(std::u16string_view path, IdPath* out) {
  std::u16string full;
  if (!FullPath(path, full) || full.size() < 3 || full[1] != u':') {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  char16_t letter = text::ToUpper(full[0]);
  std::string root = DriveFolder(letter);
  std::string host;
  if (root.empty() || !ToHostPath(full, host)) {
    SetLastError(root.empty() ? ERROR_PATH_NOT_FOUND : GetLastError());
    return false;
  }
  // stat shows that the path exists and later tells a file from a folder. It follows symbolic
  // links, so a link to a folder counts as a folder.
  struct stat info;
  if (::stat(host.c_str(), &info) != 0) {
    SetLastErrorFromErrno(errno);
    return false;
  }
  IdPath result{{IdKind::Computer, {}}, {IdKind::Drive, std::u16string(1, letter)}};
  // The names as the host spells them: the resolved host path below the drive's folder.
  std::string below = host.size() > root.size() ? host.substr(root.size()) : std::string();
  std::u16string names = text::FromUtf8(below);
  size_t start = 0;
  while (start < names.size()) {
    size_t end = names.find(u'/', start);
    if (end == std::u16string::npos) end = names.size();
    // Empty pieces are skipped, so a leading or doubled slash adds no id: "/a/b.txt" gives "a" and
    // "b.txt".
    if (end > start) result.push_back({IdKind::Folder, names.substr(start, end - start)});
    start = end + 1;
  }
  // The names were all added as folders, but just the last can be a file. The size test keeps a
  // bare drive from being marked as one.
  if (result.size() > 2 && !S_ISDIR(info.st_mode)) result.back().kind = IdKind::File;
  *out = std::move(result);
  return true;
}

std::u16string DriveLabel(char16_t letter) {
  std::u16string name = platform::DriveVolumeName(letter);
  if (name.empty()) {
    switch (platform::DriveTypeOf(letter)) {
      case DRIVE_REMOVABLE: name = u"Removable Disk"; break;
      case DRIVE_REMOTE: name = u"Network Drive"; break;
      case DRIVE_CDROM: name = u"CD Drive"; break;
      default: name = u"Local Disk"; break;
    }
  }
  return text::Format(u"%s (%c:)", name.c_str(), letter);
}

std::u16string ShareLabel(std::u16string_view root) {
  std::u16string_view rest = root.substr(2);
  while (!rest.empty() && rest.back() == u'\\') rest.remove_suffix(1);
  size_t slash = rest.find(u'\\');
  if (slash == std::u16string_view::npos) return {};
  std::u16string server(rest.substr(0, slash)), share(rest.substr(slash + 1));
  return text::Format(u"%s (\\\\%s)", share.c_str(), server.c_str());
}

}  // namespace platform::shell

using namespace platform::shell;

WINBASEAPI UINT WINAPI ILGetSize(LPCITEMIDLIST pidl) {
  if (!pidl) return 0;
  const BYTE* at = reinterpret_cast<const BYTE*>(pidl);
  UINT total = 0;
  while (USHORT size = IdSize(at + total)) total += size;
  return total + sizeof(USHORT);
}

WINBASEAPI void WINAPI ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

WINBASEAPI LPITEMIDLIST WINAPI ILClone(LPCITEMIDLIST pidl) {
  if (!pidl) return nullptr;
  UINT size = ILGetSize(pidl);
  auto* copy = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(size));
  if (copy) std::memcpy(copy, pidl, size);
  return copy;
}

WINBASEAPI LPITEMIDLIST WINAPI ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  if (!first) return ILClone(second);
  if (!second) return ILClone(first);
  // Leaving out the first list's terminator lets the second's ids follow directly, and the
  // second's terminator closes the result.
  UINT a = ILGetSize(first) - sizeof(USHORT), b = ILGetSize(second);
  auto* combined = static_cast<BYTE*>(CoTaskMemAlloc(a + b));
  if (!combined) return nullptr;
  std::memcpy(combined, first, a);
  std::memcpy(combined + a, second, b);
  return reinterpret_cast<LPITEMIDLIST>(combined);
}

WINBASEAPI LPITEMIDLIST WINAPI ILFindLastID(LPCITEMIDLIST pidl) {
  if (!pidl) return nullptr;
  auto* at = reinterpret_cast<BYTE*>(const_cast<LPITEMIDLIST>(pidl));
  BYTE* last = at;
  // last trails at by one id, so it ends on the final id, or on the terminator of an empty list.
  for (USHORT size = IdSize(at); size != 0; at += size, size = IdSize(at)) last = at;
  return reinterpret_cast<LPITEMIDLIST>(last);
}

WINBASEAPI BOOL WINAPI ILRemoveLastID(LPITEMIDLIST pidl) {
  if (!pidl || pidl->mkid.cb == 0) return FALSE;
  LPITEMIDLIST last = ILFindLastID(pidl);
  // A zero size turns the last id into the terminator in place; the block keeps its allocated
  // size.
  last->mkid.cb = 0;
  return TRUE;
}

WINBASEAPI BOOL WINAPI ILIsEqual(LPCITEMIDLIST a, LPCITEMIDLIST b) {
  IdPath first, second;
  // Names compare without regard to case, so the lists are decoded rather than matched byte by
  // byte. A null or unreadable list equals nothing, not even itself.
  if (!Decode(a, &first) || !Decode(b, &second) || first.size() != second.size()) return FALSE;
  for (size_t i = 0; i < first.size(); ++i)
    if (first[i].kind != second[i].kind || !text::EqualNoCase(first[i].name, second[i].name)) return FALSE;
  return TRUE;
}

WINBASEAPI HRESULT WINAPI SHGetSpecialFolderLocation(HWND, int folder, PIDLIST_ABSOLUTE* pidl) {
  if (!pidl) return E_INVALIDARG;
  *pidl = nullptr;
  switch (folder & ~CSIDL_FLAG_CREATE) {
    case CSIDL_DESKTOP: *pidl = Encode({}); break;
    case CSIDL_DRIVES: *pidl = Encode({{IdKind::Computer, {}}}); break;
    default: return E_INVALIDARG;
  }
  return *pidl ? S_OK : E_OUTOFMEMORY;
}

WINBASEAPI HRESULT WINAPI SHGetMalloc(LPMALLOC* malloc) { return CoGetMalloc(1, malloc); }

WINBASEAPI BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path) {
  if (!path) return FALSE;
  path[0] = 0;
  IdPath decoded;
  if (!Decode(pidl, &decoded)) return FALSE;
  std::u16string textPath = PathOf(decoded);
  // The desktop and the computer have no path. At MAX_PATH characters there would be no room for
  // the terminator.
  if (textPath.empty() || textPath.size() >= MAX_PATH) return FALSE;
  textPath.copy(path, textPath.size());
  path[textPath.size()] = 0;
  return TRUE;
}
