// class_item_support.h - what the class-browser items and their collectors share: texts cut to the buffers
// the items keep them in, the image strips they add to the browsers' image list, and the children they hand
// out.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "framework/holders/list_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "framework/url/item_url.h"

namespace qxlib::classitems {

// Buffers of the items and collectors, in characters with the terminator.
inline constexpr size_t kNameCapacity = 250;
inline constexpr size_t kGridletNameCapacity = 200;
inline constexpr size_t kMessageCapacity = 2048;
inline constexpr int kResourceLabelCapacity = 80;
inline constexpr int kFolderLabelCapacity = 250;

// A class handle: the class id above, a second part the machine gives below; 0xC000 above is no class.
inline constexpr WORD kNoClassWord = 0xC000;
inline constexpr DWORD kInvalidHandle = 0xC000FFFFu;
inline WORD HighWordOf(DWORD handle) { return static_cast<WORD>(handle >> 16); }
inline WORD LowWordOf(DWORD handle) { return static_cast<WORD>(handle & 0xFFFF); }
inline bool NoClass(DWORD handle) { return HighWordOf(handle) == kNoClassWord; }
// URL parts of the class browser: the class id in decimal, and the handle's two parts "low,high".
inline constexpr WCHAR kClassIdPart[] = u"classid";
inline constexpr WCHAR kClassHandlePart[] = u"classhnd";

// The commands of the items: their labels and numbers.
inline constexpr UINT kEditLabel = 30459, kPropertiesLabel = 30464;
inline constexpr LONG kEditCommand = 1630, kPropertiesCommand = 20114;

// A number as the C run-time reads it: leading digits after blanks and a sign; 0 without any.
LONG NumberOf(std::u16string_view text);

// The text as a buffer of that capacity keeps it: cut, never overrun.
inline std::u16string CutText(std::u16string_view text, size_t capacity) {
  return std::u16string(text.substr(0, capacity - 1));
}

// A part of the URL cut to a buffer of that capacity; empty when absent.
std::u16string UrlPart(const ItemUrl& url, LPCWSTR name, size_t capacity = kNameCapacity);

// Adds the module's strip bitmap to the browsers' image list: the index of its first image, or -1.
LONG AddImageStrip(IQX_ServiceContainer* services, WORD bitmapId, COLORREF mask);

// Makes a child item; the list keeps its own reference and the creator's is dropped. A child that cannot be
// made is left out.
template <typename Item, typename... Args>
void AppendChild(ListObjectPtr& list, Args&&... args) {
  Item* child = nullptr;
  try {
    child = new Item(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    child = nullptr;
  }
  if (!child) return;
  list.Append(static_cast<IUB_ProviderItem*>(child));
  child->Release();
}

// Actions that post their commands (label string, command number) to the painter window; E_FAIL when one
// cannot be made.
HRESULT HandOutActions(IQX_ServiceContainer* services, IStringObject* url,
                       std::initializer_list<std::pair<UINT, LONG>> actions, IEnumObjects** out);

// The URL with its parts written back as text; empty when that fails.
StringObjectPtr FormatUrl(const ItemUrl& url);

}  // namespace qxlib::classitems
