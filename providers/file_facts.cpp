// file_facts.cpp - file facts, keyed icons and the listing helpers of the file provider.
#include "providers/file_facts.h"

#include <qxshr190.h>

#include "framework/framework_texts.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/path_policy.h"
#include "framework/utilities/service_query.h"

namespace qxlib {
namespace {

constexpr int kDateCapacity = 255;
constexpr int kPatternCapacity = 64;

// The date pattern, prepared once from the template.
const std::u16string& DatePattern() {
  // The function-local static is filled on the first call and reused for the life of the process,
  // so later changes to the date settings do not reach it.
  static const std::u16string pattern = [] {
    WCHAR prepared[kPatternCapacity] = {};
    ShrFormatDateTime(u"[SHORTDATE] [TIME]", prepared, kPatternCapacity);
    return std::u16string(prepared);
  }();
  return pattern;
}

}  // namespace

std::u16string ModificationDateText(std::u16string_view path) {
  const std::u16string copy = ActingPath(path);
  // Reads the directory entry instead of opening the file, so it works for folders and for files
  // that others hold open.
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(copy.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return {};
  FindClose(find);
  FILETIME local;
  SYSTEMTIME system;
  ShrTime time;
  // Each conversion feeds the next, and the first failure stops the chain. ShrFileTimeToText
  // reports success with 0, unlike the two Windows calls, which return non-zero.
  if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &system) ||
      ShrFileTimeToText(&system, &time) != 0)
    return {};
  WCHAR text[kDateCapacity] = {};
  ShrFormatFileTime(&time, DatePattern().c_str(), text, kDateCapacity);
  return text;
}

std::u16string ReadOnlyText(std::u16string_view path) {
  const std::u16string copy = ActingPath(path);
  DWORD attributes = GetFileAttributesW(copy.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would be
  // shown as read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) ? u"Read Only" : u"";
}

std::u16string SizeText(ShrPool* pool, std::u16string_view path) {
  const std::u16string copy = ActingPath(path);
  ShrFileInfoRecord record = {};
  // Here 0 means success, so a non-zero result leaves nothing to close.
  if (ShrFileOpen(pool, 0, &record, copy.c_str(), 0) != 0) return {};
  const DWORD size = ShrFileGetSize(&record);
  ShrFileClose(&record, 1);
  WCHAR text[64] = {};
  // The wording comes from the string resource, which must hold exactly one format for an unsigned
  // number: a size of 1536 gives "1536 bytes".
  wsprintfW(text, LoadTextString(kTextBytes).c_str(), size);
  return text;
}

// Both "C:" and "C:\" joined with "src" give "C:\src". An empty folder yields a leading backslash,
// "\src".
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string joined(folder);
  if (joined.empty() || joined.back() != u'\\') joined += u'\\';
  joined += name;
  return joined;
}

// The icon list must not be empty, since the first slot is written without a test. When the key is
// already registered, the slots after the first stay -1, so a caller that needs them has to check
// *known.
std::vector<LONG> KeyedIcons(IQX_ServiceContainer* services, const GUID& key, std::initializer_list<WORD> icons,
                             bool* known) {
  std::vector<LONG> indexes(icons.size(), -1);
  if (known) *known = false;
  InterfacePtr<IQX_ImageListService> images =
      QueryServiceAs<IQX_ImageListService>(services, IID_IQX_ImageListService);
  if (!images) return indexes;
  const BYTE* keyBytes = reinterpret_cast<const BYTE*>(&key);
  LONG registered = -1;
  if (SUCCEEDED(images->FindKey(keyBytes, &registered)) && registered >= 0) {
    indexes[0] = registered;
    if (known) *known = true;
    return indexes;
  }
  size_t at = 0;
  for (WORD id : icons) {
    HICON icon = LoadIconW(ModuleInstance(), MAKEINTRESOURCEW(id));
    LONG index = -1;
    // A failed add puts the index back to -1, in case the call wrote to it.
    if (icon && FAILED(images->AddIcon(icon, &index))) index = -1;
    if (icon) DestroyIcon(icon);
    indexes[at++] = index;
  }
  // The key is registered only if the first icon was added. Otherwise the next call finds no key
  // and tries the icons again.
  if (indexes[0] >= 0) images->RegisterKey(keyBytes, indexes[0]);
  return indexes;
}

CurrentDirectoryKeeper::CurrentDirectoryKeeper() : m_saved(CurrentDirectoryPath()) {}

CurrentDirectoryKeeper::~CurrentDirectoryKeeper() {
  // When the current directory could not be read, the saved text is empty and nothing is restored.
  if (!m_saved.empty()) SetCurrentDirectoryW(ActingPath(m_saved).c_str());
}

// Without WS_VISIBLE the window is never drawn, and LBS_SORT puts the lines in order as they
// arrive. For a child window the menu argument carries the control id. If creation fails the
// handle is null, so users test Get() before listing.
HiddenListBox::HiddenListBox()
    : m_window(CreateWindowExW(0, u"listbox", u"", WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListBoxId)), nullptr, nullptr)) {}

HiddenListBox::~HiddenListBox() {
  if (m_window) DestroyWindow(m_window);
}

int HiddenListBox::Count() const {
  return m_window ? static_cast<int>(SendMessageW(m_window, LB_GETCOUNT, 0, 0)) : 0;
}

// LB_GETTEXTLEN leaves out the terminating zero, which LB_GETTEXT then writes into the string's
// own terminator. A bad index gives a negative length and an empty line.
std::u16string HiddenListBox::Line(int index) const {
  LRESULT length = SendMessageW(m_window, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::u16string line(static_cast<size_t>(length), u'\0');
  SendMessageW(m_window, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line.data()));
  return line;
}

LRESULT HiddenListBox::Data(int index) const {
  return SendMessageW(m_window, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

}  // namespace qxlib
