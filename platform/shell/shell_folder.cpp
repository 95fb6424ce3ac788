// shell_folder.cpp - the desktop, the computer and the file system folders as IShellFolder objects, their
// enumerators, display names and parsing, over the drive map.
#include <algorithm>

#include "shell/id_list.h"
#include "win/error.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/text.h"

namespace platform::shell {
namespace {

// Serves shell browsing by keeping each folder as an absolute IdPath: lists passed in are
// relative, and are decoded and appended to it before names, attributes or the disk are looked up.
// SHGetDesktopFolder starts with the empty path, BindToObject makes the folders below, EnumObjects
// lists children through ChildrenOf, and ParseDisplayName turns text back into a relative list.
// Display text leaves in a STRRET, which StrRetToBufW copies out and releases. The empty path
// counts as a container because it is the desktop.
bool IsContainer(const IdPath& path) {
  return path.empty() || path.back().kind != IdKind::File;
}

}  // namespace

std::u16string DisplayNameOf(const IdPath& absolute) {
  if (absolute.empty()) return u"Desktop";
  const ShellId& last = absolute.back();
  if (last.kind == IdKind::Computer) return kComputerName;
  if (last.kind == IdKind::Drive) return DriveLabel(last.name[0]);
  return last.name;
}

std::vector<ShellId> ChildrenOf(const IdPath& location, DWORD flags) {
  std::vector<ShellId> children;
  bool folders = flags & SHCONTF_FOLDERS, files = flags & SHCONTF_NONFOLDERS;
  // The desktop and the computer hold only containers, so without SHCONTF_FOLDERS they look empty.
  if (location.empty()) {
    if (folders) children.push_back({IdKind::Computer, {}});
    return children;
  }
  if (location.size() == 1) {
    if (folders)
      for (char16_t letter : MappedDrives()) children.push_back({IdKind::Drive, std::u16string(1, letter)});
    return children;
  }
  // location must start with the computer and a drive here, as PathOf is otherwise empty and
  // back() needs a character. "C:\" becomes "C:\*" and "C:\a" becomes "C:\a\*".
  std::u16string pattern = PathOf(location);
  if (pattern.back() != u'\\') pattern += u'\\';
  pattern += u'*';
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return children;
  do {
    std::u16string name = found.cFileName;
    // continue jumps to the loop condition, so the next entry is still fetched.
    if (name == u"." || name == u"..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && !(flags & SHCONTF_INCLUDEHIDDEN)) continue;
    bool directory = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    if (directory ? folders : files) children.push_back({directory ? IdKind::Folder : IdKind::File, name});
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return children;
}

namespace {

// Containers claim subfolders without a look at the disk; only a file costs an attribute query.
ULONG AttributesOf(const IdPath& absolute) {
  if (absolute.empty()) return SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
  const ShellId& last = absolute.back();
  switch (last.kind) {
    case IdKind::Computer: return SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
    case IdKind::Drive:
      return SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR | SFGAO_FILESYSTEM | SFGAO_STORAGEANCESTOR;
    case IdKind::Folder:
      return SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR | SFGAO_FILESYSTEM | SFGAO_CANCOPY |
             SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
    case IdKind::File: {
      ULONG attributes = SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANRENAME |
                         SFGAO_CANDELETE;
      DWORD file = GetFileAttributesW(PathOf(absolute).c_str());
      if (file != INVALID_FILE_ATTRIBUTES && (file & FILE_ATTRIBUTE_READONLY)) attributes |= SFGAO_READONLY;
      if (file != INVALID_FILE_ATTRIBUTES && (file & FILE_ATTRIBUTE_HIDDEN)) attributes |= SFGAO_HIDDEN;
      return attributes;
    }
  }
  return 0;
}

// The text goes out in task memory that the receiver must free, as StrRetToBufW does. If the
// allocation fails, out is left as it was.
HRESULT TextResult(std::u16string_view value, STRRET* out) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((value.size() + 1) * sizeof(WCHAR)));
  if (!copy) return E_OUTOFMEMORY;
  value.copy(copy, value.size());
  copy[value.size()] = 0;
  out->uType = STRRET_WSTR;
  out->pOleStr = copy;
  return S_OK;
}

HRESULT LastErrorResult() {
  DWORD error = GetLastError();
  // HRESULT_FROM_WIN32(0) is S_OK, so a zero error code must become E_FAIL or the failure would
  // look like success.
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Walks its own copy of the ids, so changes on disk after its creation do not show.
class IdEnumerator final : public ComObject<IdEnumerator, IEnumIDList, IID_IEnumIDList> {
 public:
  explicit IdEnumerator(std::vector<ShellId> ids, size_t position = 0) : m_ids(std::move(ids)), m_position(position) {}

  HRESULT Next(ULONG count, PITEMID_CHILD* items, ULONG* fetched) override {
    // A caller asking for several must take the count, or it could not tell how many slots were
    // filled.
    if (!items || (count > 1 && !fetched)) return E_INVALIDARG;
    ULONG given = 0;
    while (given < count && m_position < m_ids.size()) items[given++] = Encode({m_ids[m_position++]});
    if (fetched) *fetched = given;
    // S_FALSE means that fewer than count were left; the slots beyond given stay untouched.
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Clamped so that m_position does not pass the end: with 5 ids at position 3, Skip(4) stops at
    // 5.
    m_position = std::min(m_ids.size(), m_position + count);
    return m_position < m_ids.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_position = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumIDList** out) override {
    if (!out) return E_POINTER;
    *out = new IdEnumerator(m_ids, m_position);
    return S_OK;
  }

 private:
  std::vector<ShellId> m_ids;
  size_t m_position;
};

// m_location does not change after construction, so when a folder is renamed on disk this object
// stays on the old path.
class ShellFolder final : public ComObject<ShellFolder, IShellFolder, IID_IShellFolder> {
 public:
  explicit ShellFolder(IdPath location) : m_location(std::move(location)) {}

  HRESULT ParseDisplayName(HWND, IBindCtx*, LPWSTR name, ULONG* eaten, PIDLIST_RELATIVE* pidl,
                           ULONG* attributes) override {
    if (!pidl) return E_INVALIDARG;
    *pidl = nullptr;
    if (!name) return E_INVALIDARG;
    std::u16string_view text = text::View(name);
    IdPath absolute;
    // The computer has no file system path, so its parsing name is matched before FromPath is
    // tried, and only from the desktop.
    if (m_location.empty() && text::EqualNoCase(text, kComputerParsingName)) {
      absolute = {{IdKind::Computer, {}}};
    } else {
      // The desktop and the computer take full paths; a folder takes names below itself.
      std::u16string path(text);
      if (m_location.size() > 1) path = PathOf(m_location) + (PathOf(m_location).back() == u'\\' ? u"" : u"\\") + path;
      if (!FromPath(path, &absolute)) return LastErrorResult();
    }
    // The result must lie at or below this folder, because that many leading ids are dropped next.
    // The size is tested first, as std::equal reads m_location.size() ids from absolute. Spelling
    // on disk may differ in case from the stored ids.
    if (absolute.size() < m_location.size() || !std::equal(m_location.begin(), m_location.end(), absolute.begin(),
                                                            [](const ShellId& a, const ShellId& b) {
                                                              return a.kind == b.kind && text::EqualNoCase(a.name, b.name);
                                                            }))
      return E_INVALIDARG;
    // For the folder "C:\a" with 3 ids, "C:\a\b.txt" has 4, so one id remains.
    IdPath relative(absolute.begin() + static_cast<ptrdiff_t>(m_location.size()), absolute.end());
    *pidl = Encode(relative);
    if (!*pidl) return E_OUTOFMEMORY;
    if (eaten) *eaten = static_cast<ULONG>(text.size());
    // The caller passes in the bits it asks about, and those that do not apply are cleared.
    if (attributes) *attributes &= AttributesOf(absolute);
    return S_OK;
  }

  HRESULT EnumObjects(HWND, DWORD flags, IEnumIDList** out) override {
    if (!out) return E_INVALIDARG;
    *out = new IdEnumerator(ChildrenOf(m_location, flags));
    return S_OK;
  }

  HRESULT BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx*, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    IdPath relative;
    if (!Decode(pidl, &relative) || relative.empty()) return E_INVALIDARG;
    IdPath combined = m_location;
    combined.insert(combined.end(), relative.begin(), relative.end());
    if (!IsContainer(combined)) return E_INVALIDARG;
    // The computer alone has no path to check; from a drive down, the place must still exist.
    if (combined.size() > 1 && GetFileAttributesW(PathOf(combined).c_str()) == INVALID_FILE_ATTRIBUTES)
      return LastErrorResult();
    ComRef<ShellFolder> folder(new ShellFolder(std::move(combined)));
    return folder->QueryInterface(riid, out);
  }

  HRESULT BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  HRESULT CompareIDs(LPARAM, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b) override {
    IdPath first, second;
    if (!Decode(a, &first) || !Decode(b, &second)) return E_INVALIDARG;
    int order = 0;
    for (size_t i = 0; i < std::min(first.size(), second.size()) && order == 0; ++i) {
      // Containers before files, then names without regard to case.
      bool fileA = first[i].kind == IdKind::File, fileB = second[i].kind == IdKind::File;
      if (fileA != fileB) order = fileA ? 1 : -1;
      else order = text::CompareLinguistic(first[i].name, second[i].name, true);
    }
    // When one list is a prefix of the other, the shorter comes first.
    if (order == 0) order = static_cast<int>(first.size()) - static_cast<int>(second.size());
    order = order < 0 ? -1 : order > 0 ? 1 : 0;
    // The order sits in the low 16 bits: -1 becomes 0x0000FFFF, which still counts as success, and
    // callers read it back as a signed short.
    return static_cast<HRESULT>(static_cast<USHORT>(static_cast<SHORT>(order)));
  }

  HRESULT CreateViewObject(HWND, REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  HRESULT GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items, ULONG* attributes) override {
    if (!attributes || (count && !items)) return E_INVALIDARG;
    // Starts with all bits set, so that the ANDs leave the bits the items share. With no items,
    // the folder's own attributes are used instead.
    ULONG all = 0xFFFFFFFF;
    for (UINT i = 0; i < count; ++i) {
      IdPath relative;
      if (!Decode(items[i], &relative)) return E_INVALIDARG;
      IdPath combined = m_location;
      combined.insert(combined.end(), relative.begin(), relative.end());
      all &= AttributesOf(combined);
    }
    *attributes &= count ? all : AttributesOf(m_location);
    return S_OK;
  }

  HRESULT GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  HRESULT GetDisplayNameOf(PCUITEMID_CHILD pidl, DWORD flags, STRRET* name) override {
    if (!name) return E_INVALIDARG;
    IdPath relative;
    if (!Decode(pidl, &relative)) return E_INVALIDARG;
    IdPath combined = m_location;
    combined.insert(combined.end(), relative.begin(), relative.end());
    if (combined.empty()) return TextResult(u"Desktop", name);
    const ShellId& last = combined.back();
    bool parsing = flags & SHGDN_FORPARSING;
    switch (last.kind) {
      case IdKind::Computer: return TextResult(parsing ? kComputerParsingName : kComputerName, name);
      // A drive's parsing name is "C:\" even with SHGDN_INFOLDER.
      case IdKind::Drive: return TextResult(parsing ? PathOf(combined) : DriveLabel(last.name[0]), name);
      default:
        // Within its folder a name is itself; for parsing from anywhere else it is the full path.
        return TextResult(parsing && !(flags & SHGDN_INFOLDER) ? PathOf(combined) : last.name, name);
    }
  }

  HRESULT SetNameOf(HWND, PCUITEMID_CHILD pidl, LPCWSTR newName, DWORD, PITEMID_CHILD* out) override {
    if (out) *out = nullptr;
    IdPath relative;
    // Takes exactly one id, and only inside a drive or a folder: the computer and the drives are
    // not files that MoveFileW could rename.
    if (!newName || !Decode(pidl, &relative) || relative.size() != 1 || m_location.size() < 2) return E_INVALIDARG;
    IdPath old = m_location;
    old.push_back(relative.front());
    IdPath renamed = m_location;
    // newName is taken whole, extension included, and the kind is kept.
    renamed.push_back({relative.front().kind, std::u16string(text::View(newName))});
    if (!MoveFileW(PathOf(old).c_str(), PathOf(renamed).c_str())) return LastErrorResult();
    if (out) *out = Encode({renamed.back()});
    return S_OK;
  }

 private:
  IdPath m_location;  // empty: the desktop
};

}  // namespace
}  // namespace platform::shell

WINBASEAPI HRESULT WINAPI SHGetDesktopFolder(IShellFolder** folder) {
  if (!folder) return E_INVALIDARG;
  *folder = new platform::shell::ShellFolder({});
  return S_OK;
}

WINBASEAPI HRESULT WINAPI StrRetToBufW(STRRET* str, PCUITEMID_CHILD pidl, LPWSTR buffer, UINT size) {
  if (!str || !buffer || size == 0) return E_INVALIDARG;
  std::u16string value;
  switch (str->uType) {
    case STRRET_WSTR:
      value = text::View(str->pOleStr);
      // The string is freed here and the pointer cleared, so a STRRET_WSTR result can be converted
      // only once.
      CoTaskMemFree(str->pOleStr);
      str->pOleStr = nullptr;
      break;
    case STRRET_CSTR: value = text::FromAnsi(str->cStr); break;
    case STRRET_OFFSET:
      if (!pidl) return E_INVALIDARG;
      value = text::FromAnsi(reinterpret_cast<const char*>(pidl) + str->uOffset);
      break;
    default: return E_INVALIDARG;
  }
  // lstrcpynW copies at most size - 1 characters and adds the terminator, so longer text is cut
  // and the result is still S_OK.
  lstrcpynW(buffer, value.c_str(), static_cast<int>(size));
  return S_OK;
}
