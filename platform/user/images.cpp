// images.cpp - icon, cursor and bitmap handles loaded from module resources or from the system's set.
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

#include "user/resource_store.h"
#include "win/error.h"
#include "win/files.h"
#include "win/sync.h"
#include "win/input.h"

namespace {

using platform::ImageInfo;
using platform::ImageResource;
using platform::ResourceName;

struct Image {
  UINT type = IMAGE_BITMAP;
  int width = 0;
  int height = 0;
  HINSTANCE instance = nullptr;
  ResourceName name;
  bool shared = false;
  std::vector<BYTE> pixels;
};

// The mutex guards all three members. Shared images are found again by module, type, number and
// name, so a numbered resource and a named one have different keys. Handle values start above zero
// and go up by 4, and a freed value isn't given out again.
struct ImageTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Image> images;
  std::map<std::tuple<HINSTANCE, UINT, WORD, std::u16string>, uintptr_t> shared;
  uintptr_t next = 0x60010;
};

// Never deleted, so handles still work for code that runs during process exit.
ImageTable& Images() {
  static auto* table = new ImageTable;
  return *table;
}

// The system's own icons and cursors, by number.
bool IsSystemImage(UINT type, const ResourceName& name) {
  if (!name.IsId()) return false;
  WORD id = name.Id();
  if (type == IMAGE_CURSOR) return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651);
  if (type == IMAGE_ICON) return id >= 32512 && id <= 32518;
  return false;
}

// The shared handles of the system's icons and cursors, by type and number from 32512, once loaded: wait
// cursors are asked for around every long command, and a shared image is never freed.
constexpr WORD kFirstSystemImage = 32512;
// Reaches exactly to the last system cursor: 32651 - 32512 + 1 = 140.
constexpr WORD kSystemImageSlots = 140;
// Zero means not loaded yet. The first index is 0 for icons and 1 for cursors.
std::atomic<uintptr_t> g_systemImages[2][kSystemImageSlots];

// Null means the image has no slot and takes the ordinary path. Numbers between the system ranges
// do get a slot, but Load never fills it, so it keeps reading as not loaded.
std::atomic<uintptr_t>* SystemImageSlot(HINSTANCE instance, UINT type, WORD id) {
  if (instance || (type != IMAGE_ICON && type != IMAGE_CURSOR)) return nullptr;
  if (id < kFirstSystemImage || id >= kFirstSystemImage + kSystemImageSlots) return nullptr;
  return &g_systemImages[type - IMAGE_ICON][id - kFirstSystemImage];
}

HANDLE NewFromFile(UINT type, int width, int height, std::vector<BYTE> pixels) {
  auto& table = Images();
  std::lock_guard lock(table.mutex);
  uintptr_t value = table.next;
  table.next += 4;
  table.images.emplace(value, Image{type, width, height, nullptr, ResourceName(), false, std::move(pixels)});
  return reinterpret_cast<HANDLE>(value);
}

// An icon (".ico") or cursor (".cur") file: a directory header (0, type 1 icon or 2 cursor, count) and one
// 16-byte record per image whose first bytes are width and height (0 for 256). Bitmaps are not loaded from
// files here, and a file of the other kind is refused as Windows does.
HANDLE LoadFromFile(LPCWSTR path, UINT type, int cx, int cy) {
  if (type == IMAGE_BITMAP) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // also for a missing folder, as the image loader says
    return nullptr;
  }
  std::vector<BYTE> bytes;
  BYTE chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.insert(bytes.end(), chunk, chunk + read);
  CloseHandle(file);
  // Joins two bytes, low one first, so 01 00 reads as 1. It doesn't check the range, so the size
  // has to be tested before it is used.
  auto word = [&](size_t at) { return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8)); };
  WORD wanted = type == IMAGE_ICON ? 1 : 2;
  // The order matters: the first test makes sure of the 22 bytes that the header and one record
  // take, and only then are the words read. The last test covers the whole directory; three images
  // need 6 + 48 = 54 bytes.
  if (bytes.size() < 6 + 16 || word(0) != 0 || word(2) != wanted || word(4) == 0 || bytes.size() < 6 + 16u * word(4)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  int width = bytes[6] ? bytes[6] : 256;
  int height = bytes[7] ? bytes[7] : 256;
  // The size comes from the first record unless the caller asks for another. Everything after the
  // directory is kept as it stands, from byte 22 on in a file with one image.
  return NewFromFile(type, cx > 0 ? cx : width, cy > 0 ? cy : height, {bytes.begin() + 6 + 16u * word(4), bytes.end()});
}

// Tries the cheapest source first: a file if asked for, then the slot of a system image already
// loaded, and last the system set or the module's resources, recorded in the table.
HANDLE Load(HINSTANCE instance, LPCWSTR nameText, UINT type, int cx, int cy, UINT flags) {
  if (!nameText || type > IMAGE_CURSOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (flags & LR_LOADFROMFILE) return LoadFromFile(nameText, type, cx, cy);
  if (IS_INTRESOURCE(nameText)) {
    auto* slot = SystemImageSlot(instance, type, static_cast<WORD>(reinterpret_cast<uintptr_t>(nameText)));
    // Returns without the table lock or a ResourceName being built. The acquire pairs with the
    // release store at the end of this function.
    if (uintptr_t known = slot ? slot->load(std::memory_order_acquire) : 0) return reinterpret_cast<HANDLE>(known);
  }
  ResourceName name(nameText);
  ImageResource resource;
  // A system image is recorded by size alone, with no pixels, and is made shared even if the
  // caller didn't ask for it.
  if (!instance && IsSystemImage(type, name)) {
    int size = type == IMAGE_BITMAP ? 16 : 32;
    resource = ImageResource{size, size, {}};
    flags |= LR_SHARED;
  } else if (auto found = platform::user::FindImageResource(instance, type, name)) {
    resource = std::move(*found);
  } else {
    return nullptr;
  }
  auto& table = Images();
  std::lock_guard lock(table.mutex);
  auto key = std::make_tuple(instance, type, name.Id(), name.Name());
  // Looked up under the same lock that covers the insert below, so two threads loading the same
  // image get one handle. The size of the first load stays; a later call asking for another size
  // gets the same image.
  if (flags & LR_SHARED) {
    auto it = table.shared.find(key);
    if (it != table.shared.end()) return reinterpret_cast<HANDLE>(it->second);
  }
  Image image{type, cx > 0 ? cx : resource.width, cy > 0 ? cy : resource.height, instance, name,
              (flags & LR_SHARED) != 0, std::move(resource.pixels)};
  uintptr_t value = table.next;
  table.next += 4;
  table.images.emplace(value, std::move(image));
  if (flags & LR_SHARED) {
    table.shared[key] = value;
    // Published only after the image is in the table, so a handle read from the slot can be looked
    // up at once.
    if (name.IsId() && IsSystemImage(type, name))
      if (auto* slot = SystemImageSlot(instance, type, name.Id())) slot->store(value, std::memory_order_release);
  }
  return reinterpret_cast<HANDLE>(value);
}

BOOL Destroy(HANDLE handle, UINT type) {
  auto& table = Images();
  std::lock_guard lock(table.mutex);
  auto it = table.images.find(reinterpret_cast<uintptr_t>(handle));
  // A handle of the wrong type is refused like an unknown one, so DestroyIcon can't free a cursor.
  if (it == table.images.end() || it->second.type != type) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  if (!it->second.shared) table.images.erase(it);  // shared images live as long as the process
  return TRUE;
}

}  // namespace

namespace platform {

// With a null info it only tells whether the handle exists. The pixels pointer leads into the
// table and holds until the image is released; adding other images doesn't move it.
bool DescribeImage(HANDLE handle, ImageInfo* info) {
  auto& table = Images();
  std::lock_guard lock(table.mutex);
  auto it = table.images.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.images.end()) return false;
  if (info) {
    auto& image = it->second;
    *info = ImageInfo{image.type, image.width, image.height, image.instance, image.name, image.shared, &image.pixels};
  }
  return true;
}

// Takes an image of whatever type, and returns false for a shared one, where Destroy reports
// success and keeps it.
bool ReleaseImage(HANDLE handle) {
  auto& table = Images();
  std::lock_guard lock(table.mutex);
  auto it = table.images.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.images.end() || it->second.shared) return false;
  table.images.erase(it);
  return true;
}

HANDLE NewImage(UINT type, int width, int height, HINSTANCE instance, ResourceName name) {
  auto& table = Images();
  std::lock_guard lock(table.mutex);
  uintptr_t value = table.next;
  table.next += 4;
  table.images.emplace(value, Image{type, width, height, instance, std::move(name), false, {}});
  return reinterpret_cast<HANDLE>(value);
}

}  // namespace platform

WINBASEAPI HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  return Load(instance, name, type, cx, cy, flags);
}

WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
  // Zero sizes mean the image's own size. Being shared, repeated loads give the same handle.
  return static_cast<HICON>(Load(instance, name, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

WINBASEAPI HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  return static_cast<HCURSOR>(Load(instance, name, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  // Not shared, so each call adds a new image that stays in the table until it is released.
  return static_cast<HBITMAP>(Load(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

WINBASEAPI BOOL WINAPI DestroyIcon(HICON icon) { return Destroy(icon, IMAGE_ICON); }
WINBASEAPI BOOL WINAPI DestroyCursor(HCURSOR cursor) { return Destroy(cursor, IMAGE_CURSOR); }

WINBASEAPI HICON WINAPI CopyIcon(HICON icon) {
  auto& table = Images();
  std::lock_guard lock(table.mutex);
  auto it = table.images.find(reinterpret_cast<uintptr_t>(icon));
  if (it == table.images.end()) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
  }
  Image copy = it->second;
  // The copy is private even if the source is a shared system icon, so its owner can destroy it.
  // The type is copied unchecked, so a cursor handle works here too and stays a cursor.
  copy.shared = false;
  uintptr_t value = table.next;
  table.next += 4;
  table.images.emplace(value, std::move(copy));
  return reinterpret_cast<HICON>(value);
}
