// image_services.cpp - the image and image-list services over one list of images.
#include "image_services.h"

#include <cstring>

namespace qxhost {
namespace {

std::array<BYTE, 16> KeyOf(const BYTE* key) {
  std::array<BYTE, 16> copy;
  std::memcpy(copy.data(), key, copy.size());
  return copy;
}

}  // namespace

void* ImageService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_ImageService) ? static_cast<IQX_ImageService*>(this) : nullptr;
}

// Every IDE image has its place in the list, given the first time it is asked for and kept.
HRESULT ImageService::GetImageIndex(LONG imageId, LONG* index) {
  if (!index) return E_POINTER;
  if (imageId < 0) return E_INVALIDARG;
  std::lock_guard guard(m_store->lock);
  auto [found, added] = m_store->ideImages.try_emplace(imageId, static_cast<LONG>(m_store->images.size()));
  if (added) m_store->images.push_back(nullptr);
  *index = found->second;
  return S_OK;
}

void* ImageListService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_ImageListService) ? static_cast<IQX_ImageListService*>(this) : nullptr;
}

HRESULT ImageListService::Add(HANDLE image, LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  if (!image) return E_INVALIDARG;
  std::lock_guard guard(m_store->lock);
  *index = static_cast<LONG>(m_store->images.size());
  m_store->images.push_back(image);
  return S_OK;
}

HRESULT ImageListService::AddIcon(HICON icon, LONG* index) { return Add(icon, index); }

HRESULT ImageListService::AddBitmap(HBITMAP bitmap, LONG, LONG, COLORREF, LONG* index) { return Add(bitmap, index); }

// FIXME: the platform's image lists are not there yet; until they are, the browsers draw no images.
HRESULT ImageListService::GetSmallImageList(void** list) {
  if (!list) return E_POINTER;
  *list = nullptr;
  return E_NOTIMPL;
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
  if (index < 0 || static_cast<size_t>(index) >= m_store->images.size()) return E_INVALIDARG;
  m_store->keys[KeyOf(key)] = index;
  return S_OK;
}

}  // namespace qxhost
