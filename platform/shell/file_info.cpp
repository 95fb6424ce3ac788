// file_info.cpp - SHGetFileInfoW: display and type names, attributes, and icons from the shell's own image
// list, whose images the layer's image table holds.
#include <mutex>

#include "kernel/host_names.h"
#include "shell/id_list.h"
#include "win/commctrl.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/text.h"

namespace platform::shell {
namespace {

// The shell's images, in the order of its image lists.
enum ShellImage { kFile, kFolder, kOpenFolder, kDrive, kComputer, kImageCount };
// The order must match ShellImage: its values index this table and are also handed out as icon
// indexes into the image lists.
const char16_t* const kImageNames[kImageCount] = {u"SHELL_FILE", u"SHELL_FOLDER", u"SHELL_FOLDER_OPEN",
                                                   u"SHELL_DRIVE", u"SHELL_COMPUTER"};

HIMAGELIST SystemImageList(bool small) {
  static std::once_flag made;
  static HIMAGELIST lists[2] = {};
  // Both lists are built once, on first use, and every later call returns the same handles.
  // Callers share them, so none may destroy one.
  std::call_once(made, [] {
    for (int size = 0; size < 2; ++size) {
      int pixels = size ? 16 : 32;
      lists[size] = ImageList_Create(pixels, pixels, ILC_COLOR32 | ILC_MASK, kImageCount, 4);
      for (const char16_t* name : kImageNames) {
        auto icon = static_cast<HICON>(NewImage(IMAGE_ICON, pixels, pixels, nullptr, ResourceName(name)));
        ImageList_AddIcon(lists[size], icon);
        // The image list keeps its own copy of the picture, so the icon can go at once.
        DestroyIcon(icon);
      }
    }
  });
  return lists[small ? 1 : 0];
}

// The result includes the dot: "a.tar.gz" gives ".gz". A name whose only dot comes first, such as
// ".profile", has no extension.
std::u16string ExtensionOf(std::u16string_view name) {
  size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos || dot == 0 ? std::u16string() : std::u16string(name.substr(dot));
}

// The null value name selects the key's default value. Any failure, including text too long for
// the 256-character buffer, gives an empty string, which TypeNameOf treats as not registered.
std::u16string RegistryDefault(const std::u16string& key) {
  WCHAR value[256] = {};
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return {};
  return value;
}

// As the shell names a kind of file: the description of its class when one is registered, else "EXT File".
std::u16string TypeNameOf(std::u16string_view name) {
  std::u16string extension = ExtensionOf(name);
  if (extension.empty()) return u"File";
  // The lookup takes two steps: the extension's key names a class, and that class's key holds the
  // description. If either is empty, the extension is used, so ".abc" becomes "ABC File".
  std::u16string progId = RegistryDefault(extension);
  if (!progId.empty()) {
    std::u16string description = RegistryDefault(progId);
    if (!description.empty()) return description;
  }
  return text::ToUpper(extension.substr(1)) + u" File";
}

// What SHGetFileInfoW was asked about: a list, an existing path, or a name taken as it is.
bool Resolve(LPCWSTR path, DWORD attributes, UINT flags, IdPath* out) {
  if (flags & SHGFI_PIDL) return Decode(reinterpret_cast<LPCITEMIDLIST>(path), out);
  std::u16string_view text = text::View(path);
  if (text.empty() || (text.size() > 1 && text[0] == u'\\' && text[1] == u'\\')) return false;
  if (!(flags & SHGFI_USEFILEATTRIBUTES)) return FromPath(text, out);
  // Nothing is looked up: the name and the attributes given decide.
  out->clear();
  // Two or three characters with a colon second, such as "c:" or "c:\", mean a drive, stored as
  // the upper-case letter alone.
  if (text.size() <= 3 && text.size() >= 2 && text[1] == u':') {
    *out = {{IdKind::Computer, {}}, {IdKind::Drive, std::u16string(1, text::ToUpper(text[0]))}};
    return true;
  }
  *out = {{IdKind::Computer, {}},
          {(attributes & FILE_ATTRIBUTE_DIRECTORY) ? IdKind::Folder : IdKind::File, platform::PathLastName(text)}};
  return true;
}

}  // namespace
}  // namespace platform::shell

using namespace platform::shell;

WINBASEAPI DWORD_PTR WINAPI SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
  // Without info only the image list can be returned, so SHGFI_SYSICONINDEX is then required.
  if (!path || (info && size < sizeof(SHFILEINFOW)) || (!info && !(flags & SHGFI_SYSICONINDEX))) return 0;
  // With SHGFI_PIDL the pointer leads to an item list rather than text, so its characters must not
  // be tested.
  if (!(flags & SHGFI_PIDL) && path[0] == u'\\' && path[1] == u'\\') {
    // The root of a mapped share has a name of its own; nothing below a share is known to the shell.
    std::u16string label = ShareLabel(text::View(path));
    if (label.empty() || platform::ShareFolder(text::View(path)).empty()) return 0;
    if (info && (flags & SHGFI_DISPLAYNAME)) lstrcpynW(info->szDisplayName, label.c_str(), MAX_PATH);
    if (info && (flags & (SHGFI_ICON | SHGFI_SYSICONINDEX | SHGFI_ICONLOCATION))) info->iIcon = kDrive;
    return (flags & SHGFI_SYSICONINDEX) ? reinterpret_cast<DWORD_PTR>(SystemImageList(flags & SHGFI_SMALLICON)) : 1;
  }
  IdPath item;
  if (!Resolve(path, attributes, flags, &item)) return 0;
  // An empty path has no last element and is treated as the computer. The Computer cases below
  // must therefore never call item.back().
  IdKind kind = item.empty() ? IdKind::Computer : item.back().kind;
  // Only a folder has an open form; SHGFI_OPENICON leaves the other kinds unchanged.
  ShellImage image = kind == IdKind::File       ? kFile
                     : kind == IdKind::Drive    ? kDrive
                     : kind == IdKind::Computer ? kComputer
                     : (flags & SHGFI_OPENICON) ? kOpenFolder
                                                : kFolder;
  bool small = flags & SHGFI_SMALLICON;
  if (info) {
    if (flags & SHGFI_DISPLAYNAME) {
      std::u16string name = kind == IdKind::Computer ? kComputerName
                            : kind == IdKind::Drive  ? DriveLabel(item.back().name[0])
                                                     : item.back().name;
      // The copy is cut to fit: at most MAX_PATH - 1 characters and the terminator.
      lstrcpynW(info->szDisplayName, name.c_str(), MAX_PATH);
    }
    if (flags & SHGFI_TYPENAME) {
      std::u16string type = kind == IdKind::File     ? TypeNameOf(item.back().name)
                            : kind == IdKind::Folder ? u"File folder"
                            : kind == IdKind::Drive  ? u"Local Disk"
                                                     : u"System Folder";
      lstrcpynW(info->szTypeName, type.c_str(), 80);
    }
    if (flags & (SHGFI_ICON | SHGFI_SYSICONINDEX | SHGFI_ICONLOCATION)) info->iIcon = image;
    if (flags & SHGFI_ICON) {
      int pixels = small ? 16 : 32;
      // Each call makes a new icon, separate from the shared image lists, and the caller has to
      // destroy it.
      info->hIcon = static_cast<HICON>(
          platform::NewImage(IMAGE_ICON, pixels, pixels, nullptr, platform::ResourceName(kImageNames[image])));
    }
    if (flags & SHGFI_ICONLOCATION) info->szDisplayName[0] = 0;  // the shell's own images have no file
    if (flags & SHGFI_ATTRIBUTES) {
      // With SHGFI_ATTR_SPECIFIED, dwAttributes is input as well as output: it names the
      // attributes the caller wants, so it must be read before the result overwrites it.
      ULONG wanted = (flags & SHGFI_ATTR_SPECIFIED) ? info->dwAttributes : 0xFFFFFFFF;
      // Files are streams that can be copied and moved. Drives and folders are containers within
      // the file system, while the computer is a container that only leads to it, hence no
      // SFGAO_FILESYSTEM.
      ULONG found = kind == IdKind::File ? SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_CANCOPY | SFGAO_CANMOVE
                    : kind == IdKind::Computer ? SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR
                                               : SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR |
                                                     SFGAO_FILESYSTEM;
      info->dwAttributes = found & wanted;
    }
  }
  // The image list handle takes precedence over the plain success value; the index into it is in
  // info->iIcon.
  if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(SystemImageList(small));
  if (flags & SHGFI_EXETYPE) return 0;
  return 1;
}
