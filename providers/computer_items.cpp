// computer_items.cpp - the computer, its "Drives" node and the drive items, through the shell's "My
// Computer" folder.
#include <string>

#include "providers/file_facts.h"
#include "providers/file_items.h"
#include "providers/provider_support.h"

namespace {

// Builds the upper levels of the file tree: the computer yields a single drives node, which
// enumerates the shell's folder and makes one item for each child that looks like a drive root.
// Each drive's path travels in the path part of its URL, and the drive hands the listing of its
// own content to the shared directory code. Labels come from the shell where it can give them.
// Image indexes sit in globals shared by all items of a class and are filled by the first live
// one.
constexpr LONG kCommandShow = 20108;
constexpr UINT kParsingNameCapacity = 256;
constexpr WORD kComputerIcon = 8003, kFixedIcon = 8004, kRemoteIcon = 8005, kRemovableIcon = 8006, kCdRomIcon = 8010;
// {0AFFB1BD-B9EB-11D1-A49D-080009DCA9DB} and {0AFFB1BE-...}: the computer's and the drives' image keys.
constexpr GUID kComputerImageKey = {0x0AFFB1BD, 0xB9EB, 0x11D1, {0xA4, 0x9D, 0x08, 0x00, 0x09, 0xDC, 0xA9, 0xDB}};
constexpr GUID kDriveImageKey = {0x0AFFB1BE, 0xB9EB, 0x11D1, {0xA4, 0x9D, 0x08, 0x00, 0x09, 0xDC, 0xA9, 0xDB}};

// The counts track live items: constructors raise them and destructors lower them. The images are
// looked up when a count goes from 0 to 1, so after the last item is gone the next one asks for
// them again. Until the first lookup they are -1.
LONG g_computers = 0;
LONG g_computerImage = -1;
LONG g_drives = 0;
LONG g_fixedImage = -1, g_removableImage = -1, g_remoteImage = -1, g_cdRomImage = -1;

// The text of a shell name: wide answers are freed with the shell's allocator, narrow ones converted.
bool NameText(STRRET& name, IMalloc* malloc, std::u16string& out) {
  if (name.uType == STRRET_WSTR) {
    // The assignment copies the characters, so it has to come before the free.
    out = text::View(name.pOleStr);
    if (malloc) malloc->Free(name.pOleStr);
    else CoTaskMemFree(name.pOleStr);
    return true;
  }
  if (name.uType == STRRET_CSTR) {
    out = text::FromAnsi(name.cStr);
    return true;
  }
  // STRRET_OFFSET ends here, since its text lies inside the item list, which this function is not
  // given. Callers then fall back: the computer loads a fixed text, a drive keeps no shell label,
  // and the enumeration skips the child.
  return false;
}

// The "My Computer" folder of the shell and its identifier list.
struct DrivesFolder {
  InterfacePtr<IMalloc> malloc;
  InterfacePtr<IShellFolder> desktop;
  LPITEMIDLIST list = nullptr;
  DrivesFolder() {
    SHGetMalloc(malloc.Out());
    // The shell allocates the list and this object owns it. Resetting it to null on failure keeps
    // the destructor from freeing an undefined pointer.
    if (FAILED(SHGetSpecialFolderLocation(GetDesktopWindow(), CSIDL_DRIVES, &list))) list = nullptr;
    SHGetDesktopFolder(desktop.Out());
  }
  ~DrivesFolder() {
    if (list) CoTaskMemFree(list);
  }
  // A copy would free the same list twice.
  DrivesFolder(const DrivesFolder&) = delete;
  DrivesFolder& operator=(const DrivesFolder&) = delete;
  // Gives an empty pointer when the desktop folder or the list is missing or the binding fails, so
  // callers need to test only the result.
  InterfacePtr<IShellFolder> Bind() const {
    InterfacePtr<IShellFolder> folder;
    if (desktop && list) desktop->BindToObject(list, nullptr, IID_IShellFolder, reinterpret_cast<void**>(folder.Out()));
    return folder;
  }
};

// The in-folder display name of a drive root as "My Computer" parses it; false when the shell cannot.
bool DriveDisplayName(std::u16string root, std::u16string& name) {
  // "C:" alone means the current directory on that drive, so it becomes "C:\"; a root of any other
  // length is left as it is. The parameter is taken by value because it is changed here and
  // ParseDisplayName wants a writable buffer.
  if (root.size() == 2) root += u'\\';
  DrivesFolder drives;
  InterfacePtr<IShellFolder> folder = drives.Bind();
  if (!folder) return false;
  LPITEMIDLIST item = nullptr;
  if (FAILED(folder->ParseDisplayName(GetDesktopWindow(), nullptr, root.data(), nullptr, &item, nullptr)) || !item)
    return false;
  STRRET shown = {};
  // NameText runs only after the shell has filled the structure. The result is kept in a variable
  // so that the item is freed on success and failure alike.
  bool named = SUCCEEDED(folder->GetDisplayNameOf(item, SHGDN_INFOLDER, &shown)) && NameText(shown, drives.malloc.Get(), name);
  CoTaskMemFree(item);
  return named;
}

HRESULT ShowCommand(IQX_ServiceContainer* services, IStringObject* url, IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  InterfacePtr<IUnknown> action;
  if (FAILED(LP_CreatePainterAction(services, url, qxlib::kTextShow, kCommandShow, IID_IQX_Action,
                                    reinterpret_cast<void**>(action.Out()))))
    return E_FAIL;
  list.Append(action.Get());
  return qxlib::HandOutEnumerator(list, out);
}

}  // namespace

CFP_Computer::CFP_Computer(IQX_ServiceContainer* services, IStringObject* url) : CUB_ObjectItem(services, url) {
  m_hasChildren = 1;
  SetTypeFromString(qxlib::kTextComputer);
  std::u16string label;
  DrivesFolder drives;
  STRRET shown = {};
  // The tests run left to right, so the shell is asked only when both the folder and the list
  // exist.
  if (!drives.desktop || !drives.list || FAILED(drives.desktop->GetDisplayNameOf(drives.list, SHGDN_INFOLDER, &shown)) ||
      !NameText(shown, drives.malloc.Get(), label))
    label = qxlib::LoadTextString(qxlib::kTextMyComputer, qxlib::kShortTextCapacity);
  m_label.Assign(label.c_str());
  if (++g_computers == 1) g_computerImage = qxlib::KeyedIcons(services, kComputerImageKey, {kComputerIcon})[0];
  m_imageIndex = m_expandedImageIndex = g_computerImage;
}

CFP_Computer::~CFP_Computer() { --g_computers; }

HRESULT CFP_Computer::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  InterfacePtr<IUB_ProviderItem> drives;
  // The drives node receives the computer's own URL; its path part is filled in only when the
  // drives themselves are made.
  if (FAILED(FP_CreateDriveExpansions(m_services.Get(), m_url.Get(), IID_IUB_ProviderItem,
                                      reinterpret_cast<void**>(drives.Out()))))
    return E_FAIL;
  list.Append(drives.Get());
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CFP_Computer::GetCommands(IEnumObjects** out) { return ShowCommand(m_services.Get(), m_url.Get(), out); }

CFP_DriveExpansions::CFP_DriveExpansions(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url) {
  m_hasChildren = 1;
  SetTypeFromString(qxlib::kTextDrives);
  m_label.Assign(qxlib::LoadTextString(qxlib::kTextDrives, qxlib::kShortTextCapacity).c_str());
}

HRESULT CFP_DriveExpansions::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  DrivesFolder drives;
  InterfacePtr<IShellFolder> folder = drives.Bind();
  InterfacePtr<IEnumIDList> children;
  if (!folder || FAILED(folder->EnumObjects(GetDesktopWindow(), SHCONTF_FOLDERS, children.Out())) || !children)
    return E_FAIL;
  ListObjectPtr list;
  bool any = false;
  LPITEMIDLIST child = nullptr;
  // Passing null for the fetched count is allowed because one item is asked for at a time. Any
  // result but S_OK, such as S_FALSE at the end, stops the loop.
  while (children->Next(1, &child, nullptr) == S_OK) {
    STRRET parsing = {};
    std::u16string name;
    const bool named = SUCCEEDED(folder->GetDisplayNameOf(child, SHGDN_FORPARSING, &parsing)) &&
                       NameText(parsing, drives.malloc.Get(), name);
    // Freed before the checks below, since their continue would otherwise leak it. The name is
    // already a copy.
    CoTaskMemFree(child);
    // Virtual folders of the computer have parsing names that do not end in a backslash.
    if (!named || name.size() >= kParsingNameCapacity || name.empty() || name.back() != u'\\') continue;
    // A parsing name such as "C:\" gets this far.
    StringObjectPtr driveUrl;
    InterfacePtr<IUB_ProviderItem> drive;
    // A drive that cannot be made is left out and the others are still listed.
    if (FAILED(qxlib::RewriteUrlPart(m_url.Get(), qxlib::kUrlPath, name.c_str(), driveUrl.Out())) ||
        FAILED(FP_CreateDriveItem(m_services.Get(), driveUrl.Get(), IID_IUB_ProviderItem,
                                  reinterpret_cast<void**>(drive.Out()))))
      continue;
    list.Append(drive.Get());
    any = true;
  }
  // Finding no drive counts as a failure, not as an empty list.
  if (!any) return E_FAIL;
  return qxlib::HandOutEnumerator(list, out);
}

CFP_Drive::CFP_Drive(IQX_ServiceContainer* services, IStringObject* url) : CUB_ObjectItem(services, url) {
  m_hasChildren = 1;
  SetTypeFromString(qxlib::kTextDrive);
  const std::u16string path = qxlib::UrlText(qxlib::ItemUrl::Parse(m_url.Get()), qxlib::kUrlPath);
  // With null, GetDriveTypeW judges the root of the current directory.
  m_entryType = GetDriveTypeW(path.empty() ? nullptr : path.c_str());
  if (++g_drives == 1) {
    bool known = false;
    // The order of this icon list has to match the offsets below: if a registered key gives 12 as
    // its first image, fixed is 12, removable 13, remote 14 and CD-ROM 15.
    std::vector<LONG> images =
        qxlib::KeyedIcons(services, kDriveImageKey, {kFixedIcon, kRemovableIcon, kRemoteIcon, kCdRomIcon}, &known);
    g_fixedImage = images[0];
    // The four icons were added in a row, so a registered key tells where each of them is.
    g_removableImage = known ? images[0] + 1 : images[1];
    g_remoteImage = known ? images[0] + 2 : images[2];
    g_cdRomImage = known ? images[0] + 3 : images[3];
  }
  const bool network = path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
  // Types without a picture, such as a RAM disk or an unknown drive, borrow the remote one for
  // paths starting with two backslashes and the removable one otherwise. m_entryType keeps the
  // real type.
  m_imageIndex = m_expandedImageIndex = DriveImage(m_entryType == DRIVE_FIXED || m_entryType == DRIVE_REMOTE ||
                                                           m_entryType == DRIVE_REMOVABLE || m_entryType == DRIVE_CDROM
                                                       ? m_entryType
                                                       : (network ? DRIVE_REMOTE : DRIVE_REMOVABLE));
  if (path.empty()) return;
  if (network) {
    SHFILEINFOW info = {};
    // The structure starts zeroed, so a failed call leaves an empty label.
    SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_DISPLAYNAME);
    m_label.Assign(info.szDisplayName);
    m_sortOn.Assign(path.c_str());
    return;
  }
  std::u16string name;
  if (!DriveDisplayName(path, name)) return;
  m_label.Assign(name.c_str());
  // For "Local Disk (C:)" the sort text is "(C:)", which orders drives by letter instead of by
  // volume name. Without a parenthesis no sort text is set here.
  if (size_t open = name.find(u'('); open != std::u16string::npos) m_sortOn.Assign(name.c_str() + open);
}

CFP_Drive::~CFP_Drive() { --g_drives; }

LONG CFP_Drive::DriveImage(UINT driveType) {
  switch (driveType) {
    case DRIVE_FIXED: return g_fixedImage;
    case DRIVE_REMOTE: return g_remoteImage;
    case DRIVE_CDROM: return g_cdRomImage;
    default: return g_removableImage;
  }
}

HRESULT CFP_Drive::GetProperty(IStringObject* name, IStringObject** value) {
  LPCWSTR wanted = nullptr;
  if (value && name && SUCCEEDED(name->GetBuffer(&wanted)) && text::View(wanted) == u"SortOn") {
    // A drive without a sort text answers E_FAIL instead of passing the name on to the base.
    if (!m_sortOn) return E_FAIL;
    m_sortOn.Get()->AddRef();
    *value = m_sortOn.Get();
    return S_OK;
  }
  return CUB_ObjectItem::GetProperty(name, value);
}

// "EntryType" is the raw GetDriveTypeW number, for example 3 for a fixed drive, whatever picture
// was chosen.
HRESULT CFP_Drive::GetLongProperty(IStringObject* name, LONG* value) {
  LPCWSTR wanted = nullptr;
  if (value && name && SUCCEEDED(name->GetBuffer(&wanted)) && text::View(wanted) == u"EntryType") {
    *value = static_cast<LONG>(m_entryType);
    return S_OK;
  }
  return CUB_ObjectItem::GetLongProperty(name, value);
}

HRESULT CFP_Drive::GetChildren(IEnumObjects** out) {
  return qxlib::DirectoryChildren(this, m_services.Get(), m_url.Get(), false, out);
}

HRESULT CFP_Drive::GetCommands(IEnumObjects** out) { return ShowCommand(m_services.Get(), m_url.Get(), out); }

HRESULT PL_CreateComputerItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_Computer>(riid, out, services, url);
}

HRESULT FP_CreateDriveItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_Drive>(riid, out, services, url);
}

// CFP_Computer::GetChildren comes here on each call, so the node is made anew every time and not
// kept by the computer.
HRESULT FP_CreateDriveExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CFP_DriveExpansions>(riid, out, services, url);
}
