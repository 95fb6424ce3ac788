// ole_exports.cpp - the object browser's OLE tab: the classes of the registry in the browser's panes, and the
// machine's error display.
#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qxvm190.h"

namespace {

// The browse of a left pane hangs on the pane itself, so that two browsers never share one.
constexpr char16_t kOleBrowseProperty[] = u"QXVM.OleBrowse";
// A registry key name has at most 255 characters; the extra place is for the terminator
// RegEnumKeyExW writes.
constexpr size_t kOleKeyNameMax = 256;

// The kind decides two things: only a Class line can be opened, and only an Interface line gives
// its own text to a script.
enum class OleLineKind { Class, ProgId, Interface };

// Filled once by ReadOleClass. After that only opened changes, so opening a class in the pane
// needs no further registry access.
struct OleClass {
  std::u16string clsid;  // "{...}", as its key is named
  std::u16string name;
  std::u16string progId;
  std::vector<std::u16string> interfaces;  // by name
  bool opened = false;                     // its lines are in the pane
};

// The owner is an index into OleBrowse::classes. It stays valid because that vector no longer
// changes once lines are recorded.
struct OleLine {
  OleLineKind kind;
  size_t owner;  // the class, by position
  std::u16string text;
};

// One heap object per left pane, owned through the pane's window property from a successful
// VmOleBrowseBegin until VmReleaseObject deletes it. The map ties each tree item to its meaning,
// since the items carry no data of their own.
struct OleBrowse {
  std::vector<OleClass> classes;
  std::map<HTREEITEM, OleLine> lines;
  std::u16string selectionText;
};

// Null for a null or destroyed window and for a pane without a browse, so the exports that start
// here need just one test.
OleBrowse* OleBrowseOf(HWND left) {
  return left && IsWindow(left) ? static_cast<OleBrowse*>(GetPropW(left, kOleBrowseProperty)) : nullptr;
}

// The default value of a key below HKEY_CLASSES_ROOT; empty when it has none.
std::u16string OleDefaultText(const std::u16string& path) {
  // The first call asks only for the size in bytes, terminator included: a value "Doc" reports 8
  // bytes, which makes a buffer of 4 characters.
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
      bytes < sizeof(char16_t))
    return {};
  std::u16string value(bytes / sizeof(char16_t), u'\0');
  // bytes now tells the buffer's capacity. A value that has grown since the first call fails here
  // and is treated as absent.
  if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
      ERROR_SUCCESS)
    return {};
  // Drops the terminator that was counted in the size. Callers test the result with empty(), which
  // would be false for a string holding just a null character.
  value.resize(text::Length(value.c_str()));
  return value;
}

// The names of a key's subkeys, in the registry's order; a missing key has none.
LSTATUS OleSubkeyNames(const std::u16string& path, std::vector<std::u16string>* names) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kOleKeyNameMax];
    // RegEnumKeyExW takes the capacity in this variable and returns the name's length in it, so it
    // must be set again on every pass.
    DWORD length = kOleKeyNameMax;
    status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) break;
    names->emplace_back(name, length);
  }
  RegCloseKey(key);
  // The loop ends only on a status other than success. Running out of subkeys is the normal end;
  // another status goes to the caller.
  return status == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : status;
}

// A class without a name takes its identifier as name, while a missing ProgID stays empty so that
// later steps can tell it is absent. Only a failure to read the interface list fails the class.
LSTATUS ReadOleClass(const std::u16string& clsid, OleClass* read) {
  std::u16string path = u"CLSID\\" + clsid;
  read->clsid = clsid;
  read->name = OleDefaultText(path);
  if (read->name.empty()) read->name = clsid;
  read->progId = OleDefaultText(path + u"\\ProgID");
  std::vector<std::u16string> iids;
  if (LSTATUS status = OleSubkeyNames(path + u"\\Interfaces", &iids); status != ERROR_SUCCESS) return status;
  for (const auto& iid : iids) {
    std::u16string name = OleDefaultText(u"Interface\\" + iid);
    read->interfaces.push_back(name.empty() ? iid : name);
  }
  // Sorted here because OpenOleClass appends the lines in this order and does not ask the tree
  // view to sort them.
  std::sort(read->interfaces.begin(), read->interfaces.end(),
            [](const std::u16string& a, const std::u16string& b) { return text::CompareLinguistic(a, b, true) < 0; });
  return ERROR_SUCCESS;
}

// The children flag makes the tree view show an expand button although no child exists yet; the
// child lines are inserted at the first expansion. Null when the insertion fails.
HTREEITEM InsertOleLine(HWND pane, HTREEITEM parent, HTREEITEM after, const std::u16string& text, bool children) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  insert.item.pszText = const_cast<LPWSTR>(text.c_str());
  insert.item.cChildren = children ? 1 : 0;
  return TreeView_InsertItem(pane, &insert);
}

void EmptyOlePane(HWND pane) {
  if (pane && IsWindow(pane)) TreeView_DeleteAllItems(pane);
}

// Reads all classes before inserting a line, so a registry failure is met while the pane is still
// empty. A count of 0 or more is success; a negative value is an HRESULT.
LONG ListOleClasses(HWND left, OleBrowse* browse) {
  std::vector<std::u16string> clsids;
  if (LSTATUS status = OleSubkeyNames(u"CLSID", &clsids); status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  for (const auto& clsid : clsids) {
    OleClass read;
    if (LSTATUS status = ReadOleClass(clsid, &read); status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    browse->classes.push_back(std::move(read));
  }
  for (size_t i = 0; i < browse->classes.size(); ++i) {
    const OleClass& oleClass = browse->classes[i];
    bool children = !oleClass.progId.empty() || !oleClass.interfaces.empty();
    // TVI_SORT places the line by its text, so the order in the pane differs from that of the
    // vector. The map entry below leads from the item back to position i.
    HTREEITEM item = InsertOleLine(left, TVI_ROOT, TVI_SORT, oleClass.name, children);
    if (!item) return E_OUTOFMEMORY;
    browse->lines[item] = {OleLineKind::Class, i, oleClass.name};
  }
  return static_cast<LONG>(browse->classes.size());
}

void OpenOleClass(HWND left, OleBrowse* browse, HTREEITEM item, size_t owner) {
  OleClass& oleClass = browse->classes[owner];
  if (oleClass.opened) return;
  // Set before the lines are inserted, so that closing and opening the class again does not list
  // them twice.
  oleClass.opened = true;
  if (!oleClass.progId.empty()) {
    if (HTREEITEM line = InsertOleLine(left, item, TVI_LAST, oleClass.progId, false))
      browse->lines[line] = {OleLineKind::ProgId, owner, oleClass.progId};
  }
  for (const auto& name : oleClass.interfaces) {
    if (HTREEITEM line = InsertOleLine(left, item, TVI_LAST, name, false))
      browse->lines[line] = {OleLineKind::Interface, owner, name};
  }
}

// What a script writes for the line: a class is created by its ProgID, an interface named.
std::u16string OleScriptTextOf(const OleBrowse& browse, const OleLine& line) {
  // For a class with ProgID "Sample.Document" both the class line and its ProgID line give
  // "Sample.Document" in quotes; without a ProgID the class line gives the quoted identifier.
  if (line.kind == OleLineKind::Interface) return line.text;
  const OleClass& oleClass = browse.classes[line.owner];
  return u"\"" + (oleClass.progId.empty() ? oleClass.clsid : oleClass.progId) + u"\"";
}

// The system's text of the Windows error inside a code, without its line end; empty when it has none.
std::u16string VmErrorText(LONG code) {
  DWORD error = static_cast<DWORD>(code);
  // An HRESULT of the Win32 facility carries the Windows error in its low word: 0x80070005 becomes
  // 5. Another HRESULT, such as 0x80004005, stays above 0xFFFF and gets no text.
  if ((error & 0xFFFF0000u) == 0x80070000u) error &= 0xFFFF;
  if (error == 0 || error > 0xFFFF) return {};
  WCHAR buffer[512];
  // FORMAT_MESSAGE_IGNORE_INSERTS is needed because no arguments are passed for placeholders such
  // as %1 in a system text.
  if (!FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer, 512,
                      nullptr))
    return {};
  std::u16string message(buffer);
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n')) message.pop_back();
  return message;
}

}  // namespace

QXVMAPI LONG VmOleBrowseBegin(HWND left, HWND right, LONG reserved1, LONG reserved2) {
  if (!left || !IsWindow(left)) return E_INVALIDARG;
  // An earlier browse of this pane must be ended first, or its object would be lost when the
  // property is set anew. The panes are emptied again below because this call leaves them alone
  // when no browse ran.
  VmReleaseObject(left, right);
  EmptyOlePane(left);
  EmptyOlePane(right);
  try {
    auto browse = std::make_unique<OleBrowse>();
    LONG listed = ListOleClasses(left, browse.get());
    if (listed < 0) {
      // Lines inserted before the failure would otherwise stay in the pane with no browse behind
      // them.
      EmptyOlePane(left);
      return listed;
    }
    if (!SetPropW(left, kOleBrowseProperty, browse.get())) {
      EmptyOlePane(left);
      return HRESULT_FROM_WIN32(GetLastError());
    }
    // From here the window property owns the object. Until SetPropW has succeeded the unique_ptr
    // frees it on every way out.
    browse.release();
    return listed;
  } catch (const std::bad_alloc&) {
    EmptyOlePane(left);
    return E_OUTOFMEMORY;
  }
}

QXVMAPI LONG VmOleBrowseExpand(HWND left, HWND right, const NMTREEVIEWW* notification) {
  OleBrowse* browse = OleBrowseOf(left);
  if (!browse || !notification || notification->hdr.hwndFrom != left) return 0;
  // TVE_TOGGLE (3) serves as a mask over TVE_COLLAPSE (1) and TVE_EXPAND (2): an expansion with
  // extra flag bits still gives 2, a collapse gives 1 and is ignored.
  if ((notification->action & TVE_TOGGLE) != TVE_EXPAND) return 0;
  auto line = browse->lines.find(notification->itemNew.hItem);
  if (line == browse->lines.end() || line->second.kind != OleLineKind::Class) return 0;
  try {
    OpenOleClass(left, browse, line->first, line->second.owner);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return 0;
}

QXVMAPI LONG VmReleaseObject(HWND left, HWND right) {
  OleBrowse* browse = OleBrowseOf(left);
  if (!browse) return 0;
  // Detached before the panes are emptied, so that a notification sent while items are being
  // deleted no longer finds the browse.
  RemovePropW(left, kOleBrowseProperty);
  EmptyOlePane(left);
  EmptyOlePane(right);
  delete browse;
  return 1;
}

QXVMAPI LPCWSTR VmGetOleSelectionText(HWND left, HWND right) {
  OleBrowse* browse = OleBrowseOf(left);
  if (!browse) return nullptr;
  // Without a selection the item is null, which is not in the map, so the answer is null.
  auto line = browse->lines.find(TreeView_GetSelection(left));
  if (line == browse->lines.end()) return nullptr;
  try {
    browse->selectionText = OleScriptTextOf(*browse, line->second);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The pointer leads into the browse itself; the next ask, VmFreeOleSelectionText or
  // VmReleaseObject makes it invalid.
  return browse->selectionText.c_str();
}

QXVMAPI void VmFreeOleSelectionText(HWND left, HWND right) {
  // Swapping with a temporary gives the storage back, which clear() need not do.
  if (OleBrowse* browse = OleBrowseOf(left)) std::u16string().swap(browse->selectionText);
}

QXVMAPI LONG VmShowError(HWND window, LONG code) {
  HWND owner = window && IsWindow(window) ? GetAncestor(window, GA_ROOT) : nullptr;
  // Code 5 gives "Error 0x00000005: " and the system's text; a code without known text ends in a
  // period, as in "Error 0x80004005."
  std::u16string message = text::Format(u"Error 0x%08X", static_cast<unsigned>(code));
  std::u16string known = VmErrorText(code);
  message += known.empty() ? u"." : u": " + known;
  MessageBoxW(owner, message.c_str(), u"Virtual Machine", MB_OK | MB_ICONSTOP);
  return code;
}
