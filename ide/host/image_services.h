// image_services.h - IDE image ids and 16-byte keys to indexes of the browsers' image list.
#pragma once

#include <ide_services.h>

#include <array>
#include <string>
#include <utility>
#include <map>
#include <memory>
#include <mutex>

#include "com_object.h"

namespace qxhost {

// The browsers' small image list: the host copies every icon and bitmap into it, so callers may destroy
// theirs right after adding. IDE images get a blank place of their own the first time they are asked for.
struct ImageStore {
  ImageStore();
  ~ImageStore();
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  std::mutex lock;
  HIMAGELIST list = nullptr;
  std::map<LONG, LONG> ideImages;  // IDE image id to index
  std::map<std::array<BYTE, 16>, LONG> keys;
  std::map<HICON, LONG> icons;  // an icon added again keeps the index it got first
  std::map<std::pair<std::u16string, LONG>, LONG> fileIcons;  // upper-case icon file and index to index
};

class ImageService final : public ComObject<IQX_ImageService> {
 public:
  explicit ImageService(std::shared_ptr<ImageStore> store) : m_store(std::move(store)) {}
  HRESULT GetImageIndex(LONG imageId, LONG* index) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  std::shared_ptr<ImageStore> m_store;
};

class ImageListService final : public ComObject<IQX_ImageListService> {
 public:
  explicit ImageListService(std::shared_ptr<ImageStore> store) : m_store(std::move(store)) {}
  HRESULT AddIcon(HICON icon, LONG* index) override;
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT AddBitmap(HBITMAP bitmap, LONG, LONG, COLORREF, LONG* index) override;
  HRESULT GetSmallImageList(void** list) override;
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT FindKey(const BYTE* key, LONG* index) override;
  HRESULT RegisterKey(const BYTE* key, LONG index) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  template <typename AddImage>
  HRESULT Add(bool haveImage, LONG* index, AddImage add);
  std::shared_ptr<ImageStore> m_store;
};

class ShellIconService final : public ComObject<IQX_ShellIconService> {
 public:
  explicit ShellIconService(std::shared_ptr<ImageStore> store) : m_store(std::move(store)) {}
  HRESULT GetIconImage(LPCWSTR iconFile, LONG iconIndex, LONG* imageIndex) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  std::shared_ptr<ImageStore> m_store;
};

}  // namespace qxhost
