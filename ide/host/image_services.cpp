// image_services.cpp - the image and image-list services over one list of images.
#include "image_services.h"

#include <win/text.h>

#include <cstring>

namespace qxhost {
namespace {

// Turns image ids, icons, bitmaps, 16-byte keys and icon files into indexes of one image list.
// Services given the same ImageStore share its list and maps, both guarded by its lock, so an
// index got from one service holds in the others. Indexes stay good because images are only
// appended, not removed, while the store lives.
std::array<BYTE, 16> KeyOf(const BYTE* key) {
  std::array<BYTE, 16> copy;
  std::memcpy(copy.data(), key, copy.size());
  return copy;
}

constexpr int kSmallImageSize = 16;

}  // namespace

ImageStore::ImageStore() : list(ImageList_Create(kSmallImageSize, kSmallImageSize, ILC_COLOR32 | ILC_MASK, 32, 32)) {}

ImageStore::~ImageStore() {
  if (list) ImageList_Destroy(list);
}

void* ImageService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_ImageService) ? static_cast<IQX_ImageService*>(this) : nullptr;
}

// Every IDE image has its place in the list, given the first time it is asked for and kept.
HRESULT ImageService::GetImageIndex(LONG imageId, LONG* index) {
  if (!index) return E_POINTER;
  if (imageId < 0) return E_INVALIDARG;
  std::lock_guard guard(m_store->lock);
  auto found = m_store->ideImages.find(imageId);
  if (found == m_store->ideImages.end()) {
    // The old count is the index of the new place: with 5 images the count becomes 6 and the id
    // gets index 5. The id is recorded only once the list has grown, so a failure leaves no entry
    // behind.
    const int count = ImageList_GetImageCount(m_store->list);
    if (!ImageList_SetImageCount(m_store->list, static_cast<UINT>(count + 1))) return E_OUTOFMEMORY;
    found = m_store->ideImages.emplace(imageId, count).first;
  }
  *index = found->second;
  return S_OK;
}

void* ImageListService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_ImageListService) ? static_cast<IQX_ImageListService*>(this) : nullptr;
}

// Runs add with the lock held, so add must not take the lock itself. It answers the new index, or
// a negative number on failure, which leaves *index at -1.
template <typename AddImage>
HRESULT ImageListService::Add(bool haveImage, LONG* index, AddImage add) {
  if (!index) return E_POINTER;
  *index = -1;
  if (!haveImage) return E_INVALIDARG;
  std::lock_guard guard(m_store->lock);
  const int added = add(m_store->list);
  if (added < 0) return E_FAIL;
  *index = added;
  return S_OK;
}

// Icon handles are never reused, and a module's icon loaded again is the same handle: a repeated handle is
// the same picture, so it keeps its place and the list does not grow.
HRESULT ImageListService::AddIcon(HICON icon, LONG* index) {
  {
    // This block ends before Add is called, because Add locks the same std::mutex, which a thread
    // cannot lock twice.
    std::lock_guard guard(m_store->lock);
    if (auto found = m_store->icons.find(icon); icon && index && found != m_store->icons.end()) {
      *index = found->second;
      return S_OK;
    }
  }
  HRESULT result = Add(icon != nullptr, index, [icon](HIMAGELIST list) { return ImageList_AddIcon(list, icon); });
  if (SUCCEEDED(result)) {
    std::lock_guard guard(m_store->lock);
    m_store->icons.emplace(icon, *index);
  }
  return result;
}

// The list's width decides how many images a bitmap holds: one 48 pixels wide adds three, and
// *index is the first of them.
HRESULT ImageListService::AddBitmap(HBITMAP bitmap, LONG, LONG, COLORREF transparent, LONG* index) {
  return Add(bitmap != nullptr, index,
             [bitmap, transparent](HIMAGELIST list) { return ImageList_AddMasked(list, bitmap, transparent); });
}

// The list stays the host's: the browsers set it on their controls and never destroy it.
HRESULT ImageListService::GetSmallImageList(void** list) {
  if (!list) return E_POINTER;
  *list = m_store->list;
  return m_store->list ? S_OK : E_FAIL;
}

HRESULT ImageListService::FindKey(const BYTE* key, LONG* index) {
  if (!key || !index) return E_POINTER;
  *index = -1;
  std::lock_guard guard(m_store->lock);
  auto found = m_store->keys.find(KeyOf(key));
  if (found == m_store->keys.end()) return E_FAIL;
  *index = found->second;
  return S_OK;
}

HRESULT ImageListService::RegisterKey(const BYTE* key, LONG index) {
  if (!key) return E_POINTER;
  std::lock_guard guard(m_store->lock);
  // The image must already be in the list: with 4 images, 0 to 3 are accepted. Registering a key
  // again replaces its index.
  if (index < 0 || index >= ImageList_GetImageCount(m_store->list)) return E_INVALIDARG;
  m_store->keys[KeyOf(key)] = index;
  return S_OK;
}

}  // namespace qxhost

namespace qxhost {

void* ShellIconService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_ShellIconService) ? static_cast<IQX_ShellIconService*>(this) : nullptr;
}

HRESULT ShellIconService::GetIconImage(LPCWSTR iconFile, LONG iconIndex, LONG* imageIndex) {
  if (!imageIndex) return E_POINTER;
  *imageIndex = -1;
  if (!iconFile || !*iconFile) return E_INVALIDARG;
  // Upper case lets spellings that differ only in case share one entry. A negative index loses its
  // sign: -101 becomes 101, the resource id loaded below.
  const auto key = std::make_pair(text::ToUpper(iconFile), iconIndex < 0 ? -iconIndex : iconIndex);
  {
    std::lock_guard guard(m_store->lock);
    if (auto found = m_store->fileIcons.find(key); found != m_store->fileIcons.end()) {
      *imageIndex = found->second;
      return S_OK;
    }
  }
  // Loaded as data, so the resources can be read without running the module's code.
  HMODULE module = LoadLibraryExW(iconFile, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return E_FAIL;
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(key.second), IMAGE_ICON, 16, 16, 0));
  HRESULT result = E_FAIL;
  if (icon) {
    std::lock_guard guard(m_store->lock);
    const int added = ImageList_AddIcon(m_store->list, icon);
    if (added >= 0) {
      m_store->fileIcons[key] = added;
      *imageIndex = added;
      result = S_OK;
    }
  }
  // The list has its own copy of the picture, so the icon is destroyed whether or not adding it
  // worked.
  if (icon) DestroyIcon(icon);
  FreeLibrary(module);
  return result;
}

}  // namespace qxhost
