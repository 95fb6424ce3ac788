// image_list.cpp - image lists as data: each image keeps its size, where it came from and, when its source had
// them, its pixels, which drawing leaves in a memory DC's bitmap.
#include "commctrl/image_list.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "gdi/gdi_table.h"
#include "win/error.h"
#include "win/resources.h"
#include "win/text.h"

namespace {

using platform::ResourceName;

// Keeps image lists in a process-wide table keyed by handle value, behind one mutex. Bitmaps and
// icons are turned into Image records, with copied pixels where the source has them, and then
// appended to or stored in a list. Reads go through WithList and most changes through
// ChangingList, which also raises the list's version. Drawing copies the pixels out under the lock
// and paints after it is released. The mutex is not recursive, so sizes and source images are
// fetched before a change begins.
struct Image {
  UINT type = IMAGE_BITMAP;
  HINSTANCE instance = nullptr;
  ResourceName name;      // empty: made in memory
  int stripIndex = -1;    // its place in a strip of several images, or -1
  int width = 0, height = 0;
  bool masked = false;
  COLORREF maskColor = CLR_NONE;
  platform::gdi::Pixels pixels;  // empty when the source had none
};

// One list. The cx and cy apply to images added from now on, which is why changing them empties
// the list. An overlay slot of -1 is unset.
struct List {
  int cx = 16, cy = 16;
  UINT flags = 0;
  int grow = 4;
  std::vector<Image> images;
  int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  COLORREF background = CLR_NONE;
  // Starts at 1 so that ImageListVersion can return 0 for a handle without a list.
  unsigned long long version = 1;
};

struct ListTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, List> lists;
  // Only counts upward, in steps of 4, so the handle of a destroyed list is not given to a later
  // one.
  uintptr_t next = 0x38000010;
};

ListTable& Table() {
  // Allocated once and not freed, so the table still works for code that runs during static
  // destruction.
  static auto* table = new ListTable;
  return *table;
}

using Lock = std::lock_guard<std::mutex>;

// The caller must hold the table's lock, and the pointer is good only as long as it does, since
// another thread could destroy the list afterwards. A miss sets the last error.
List* Find(ListTable& table, HIMAGELIST handle) {
  auto it = table.lists.find(reinterpret_cast<uintptr_t>(handle));
  if (it != table.lists.end()) return &it->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// Runs f on the list under the table's lock; failed when the handle names no list.
template <typename R, typename F>
R WithList(HIMAGELIST handle, R failed, F&& f) {
  auto& table = Table();
  // Held for the whole of f, so f must not call anything that takes this lock again, such as
  // ImageSizeOf or Append; that would deadlock.
  Lock lock(table.mutex);
  List* list = Find(table, handle);
  return list ? f(*list) : failed;
}

// Runs f on the list, which it changes, under the table's lock.
template <typename R, typename F>
R ChangingList(HIMAGELIST handle, R failed, F&& f) {
  return WithList(handle, failed, [&](List& list) {
    // Raised before f runs, even if f then refuses the change. A new version therefore means the
    // list may have changed, while an equal one means it has not.
    ++list.version;
    return f(list);
  });
}

bool Holds(const List& list, int index) { return index >= 0 && index < static_cast<int>(list.images.size()); }

// Gives texts such as "icon #101", "bitmap #5:2" for the third image of a strip, or "bitmap 16x16"
// for an image made in memory, which has no name to show.
std::u16string SourceText(const Image& image) {
  std::u16string out = image.type == IMAGE_ICON ? u"icon " : image.type == IMAGE_CURSOR ? u"cursor " : u"bitmap ";
  if (image.name.Empty()) return out + text::Format(u"%dx%d", image.width, image.height);
  out += image.name.IsId() ? text::Format(u"#%u", static_cast<unsigned>(image.name.Id())) : image.name.Name();
  if (image.stripIndex >= 0) out += text::Format(u":%d", image.stripIndex);
  return out;
}

// The part of the source's pixels that image `index` of a strip covers; the mask colour becomes transparent.
platform::gdi::Pixels ImagePixels(const platform::gdi::Pixels& source, int index, int cx, int cy, COLORREF mask) {
  // Starts as all zero bytes, so any part of the image the source does not cover stays
  // transparent.
  platform::gdi::Pixels pixels{cx, cy, std::vector<BYTE>(static_cast<size_t>(cx) * cy * 4, 0)};
  for (int y = 0; y < cy && y < source.height; ++y)
    for (int x = 0; x < cx && index * cx + x < source.width; ++x) {
      // Four bytes per pixel, rows without padding. For image 2 of a strip 64 wide with cx 16, the
      // pixel x 3, y 1 is number 64 + 32 + 3 = 99, at byte 396.
      const BYTE* from = source.bgra.data() + (static_cast<size_t>(y) * source.width + index * cx + x) * 4;
      BYTE* to = pixels.bgra.data() + (static_cast<size_t>(y) * cx + x) * 4;
      std::copy_n(from, 4, to);
      // Pixels are stored blue first, so the bytes are swapped round to compare with a COLORREF.
      // Only the alpha is cleared; DrawImage looks for that zero.
      if (mask != CLR_NONE && RGB(from[2], from[1], from[0]) == mask) to[3] = 0;
    }
  return pixels;
}

// The images a bitmap handle holds for a list with images cx wide; empty when the handle is not a bitmap.
std::vector<Image> ImagesOfBitmap(HBITMAP bitmap, int cx, int cy, COLORREF mask = CLR_NONE) {
  Image image;
  platform::ImageInfo info;
  int width = 0;
  // A bitmap that DescribeImage knows brings its resource name along; others must answer
  // GetObjectW, and they stay nameless. A handle that passes neither test gives no images, which
  // Append reports as -1.
  if (platform::DescribeImage(bitmap, &info) && info.type == IMAGE_BITMAP) {
    image.instance = info.instance;
    image.name = info.name;
    width = info.width;
  } else {
    BITMAP described{};
    if (GetObjectW(bitmap, sizeof(described), &described) != static_cast<int>(sizeof(described))) return {};
    width = described.bmWidth;
  }
  // Only whole images count: a bitmap 70 wide with cx 16 holds 4, and the last 6 columns are
  // dropped. A cx of 0, which ImageSizeOf returns for a bad handle, gives none.
  int count = cx > 0 ? width / cx : 0;
  platform::gdi::Pixels source;
  bool hasPixels = count > 0 && platform::gdi::BitmapPixels(bitmap, &source);
  std::vector<Image> images;
  for (int i = 0; i < count; ++i) {
    Image one = image;
    one.width = cx;
    one.height = cy;
    // A bitmap that is exactly one image is not a strip, so it keeps -1 and its text has no
    // suffix.
    if (count > 1) one.stripIndex = i;
    if (hasPixels) one.pixels = ImagePixels(source, i, cx, cy, mask);
    images.push_back(one);
  }
  return images;
}

// Takes icons and cursors and refuses bitmaps. The record gets the list's size; pixels are copied
// only when the source has exactly that size, since nothing is scaled here, and otherwise the
// image stays without pixels.
bool ImageOfIcon(HICON icon, int cx, int cy, Image* out) {
  platform::ImageInfo info;
  if (!platform::DescribeImage(icon, &info) || info.type == IMAGE_BITMAP) return false;
  *out = Image{info.type, info.instance, info.name, -1, cx, cy, true, CLR_NONE, {}};
  // An icon's own alpha says what is transparent.
  if (info.pixels && info.width == cx && info.height == cy && info.pixels->size() >= static_cast<size_t>(cx) * cy * 4)
    out->pixels = {cx, cy, std::vector<BYTE>(info.pixels->begin(), info.pixels->begin() + cx * cy * 4)};
  return true;
}

// Returns the index of the first image added, as a strip can add several. An empty vector fails
// with -1, so callers can pass on a failed conversion unchecked.
int Append(HIMAGELIST handle, std::vector<Image> images) {
  return ChangingList(handle, -1, [&](List& list) {
    if (images.empty()) return -1;
    int first = static_cast<int>(list.images.size());
    list.images.insert(list.images.end(), images.begin(), images.end());
    return first;
  });
}

// The lock is released before the DC is examined. Only display and memory DCs qualify.
bool Drawable(HIMAGELIST handle, int index, HDC dc) {
  if (!WithList(handle, false, [&](List& list) { return Holds(list, index); })) return false;
  DWORD kind = GetObjectType(dc);
  return kind == OBJ_DC || kind == OBJ_MEMDC;
}

// Leaves the image's pixels at (x, y) of the DC, at most width by height of them (0: the whole image). Drawn
// without ILD_TRANSPARENT, a masked image's transparent pixels take the list's background colour when it has one.
BOOL DrawImage(HIMAGELIST handle, int index, HDC dc, int x, int y, int width, int height, UINT style) {
  if (!Drawable(handle, index, dc)) return FALSE;
  platform::gdi::Pixels pixels;
  COLORREF background = CLR_NONE;
  // The index is checked again because the list may have changed since Drawable let go of the
  // lock. Working on a copy lets the cutting and painting run without the lock.
  WithList(handle, false, [&](List& list) {
    if (!Holds(list, index)) return false;
    pixels = list.images[static_cast<size_t>(index)].pixels;
    background = list.background;
    return true;
  });
  // An image without pixels counts as drawn, though nothing reaches the DC.
  if (pixels.bgra.empty()) return TRUE;
  // Narrowing has to copy row by row because the rows are contiguous. Cutting 16 columns to 10
  // takes bytes 64 to 104 for row 1. A width of at least the image's own leaves it whole.
  if (width > 0 && width < pixels.width) {
    platform::gdi::Pixels cut{width, pixels.height, {}};
    for (int row = 0; row < pixels.height; ++row)
      cut.bgra.insert(cut.bgra.end(), pixels.bgra.begin() + row * pixels.width * 4,
                      pixels.bgra.begin() + (row * pixels.width + width) * 4);
    pixels = std::move(cut);
  }
  // Rows lie one after the other, so cutting the height is just dropping the tail. This uses
  // pixels.width as already narrowed above.
  if (height > 0 && height < pixels.height) {
    pixels.height = height;
    pixels.bgra.resize(static_cast<size_t>(pixels.width) * height * 4);
  }
  // Only fully transparent pixels are filled, and they become opaque; partial alpha is left as it
  // is.
  if (!(style & ILD_TRANSPARENT) && background != CLR_NONE)
    for (size_t at = 0; at < pixels.bgra.size(); at += 4)
      if (pixels.bgra[at + 3] == 0)
        pixels.bgra[at] = GetBValue(background), pixels.bgra[at + 1] = GetGValue(background),
        pixels.bgra[at + 2] = GetRValue(background), pixels.bgra[at + 3] = 0xFF;
  platform::gdi::PaintPixels(dc, x, y, pixels);
  return TRUE;
}

struct DragState {
  HIMAGELIST list = nullptr;
  bool dragging = false;
};
// One drag state serves the whole process, so beginning a new drag replaces the one before.
DragState& Drag() {
  static DragState drag;
  return drag;
}

}  // namespace

namespace platform {

// With a null vector this only tells whether the handle names a list. On failure the caller's
// vector is not touched.
bool DescribeImageList(HIMAGELIST handle, std::vector<ImageListImage>* images) {
  return WithList(handle, false, [&](List& list) {
    if (images) {
      images->clear();
      for (auto& image : list.images) images->push_back({image.width, image.height, SourceText(image), image.masked});
    }
    return true;
  });
}

// Callers can compare two results to learn whether a list may have changed between them; 0 means
// there is no such list.
unsigned long long ImageListVersion(HIMAGELIST handle) {
  return WithList(handle, 0ULL, [](List& list) { return list.version; });
}

}  // namespace platform

namespace platform::commctrl {

// The 0 by 0 result for a bad handle makes the bitmap conversions yield nothing, so the functions
// that add need no handle check of their own.
SIZE ImageSizeOf(HIMAGELIST handle) {
  return WithList(handle, SIZE{0, 0}, [](List& list) { return SIZE{list.cx, list.cy}; });
}

int ImageCountOf(HIMAGELIST handle) {
  return WithList(handle, 0, [](List& list) { return static_cast<int>(list.images.size()); });
}

// Empty for a bad handle as well as for an index out of range.
std::u16string ImageSourceOf(HIMAGELIST handle, int index) {
  return WithList(handle, std::u16string(), [&](List& list) {
    return Holds(list, index) ? SourceText(list.images[static_cast<size_t>(index)]) : std::u16string();
  });
}

}  // namespace platform::commctrl

WINBASEAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0 || initial < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& table = Table();
  Lock lock(table.mutex);
  uintptr_t handle = table.next;
  table.next += 4;
  List list;
  list.cx = cx;
  list.cy = cy;
  list.flags = flags;
  list.grow = std::max(grow, 1);
  // The initial count only reserves room, capped at 1024 so that a huge request costs little; the
  // new list still has 0 images.
  list.images.reserve(static_cast<size_t>(std::min(initial, 1024)));
  table.lists.emplace(handle, std::move(list));
  return reinterpret_cast<HIMAGELIST>(handle);
}

WINBASEAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST handle) {
  auto& table = Table();
  Lock lock(table.mutex);
  // The records own their pixels, so erasing the entry frees everything the list held.
  if (!table.lists.erase(reinterpret_cast<uintptr_t>(handle))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI int WINAPI ImageList_GetImageCount(HIMAGELIST handle) { return platform::commctrl::ImageCountOf(handle); }

WINBASEAPI BOOL WINAPI ImageList_SetImageCount(HIMAGELIST handle, UINT count) {
  return ChangingList(handle, FALSE, [&](List& list) {
    Image blank;
    blank.width = list.cx;
    blank.height = list.cy;
    // Shrinking drops images from the end. Growing adds blanks of the list's size without pixels,
    // which draw successfully but leave nothing.
    list.images.resize(count, blank);
    return TRUE;
  });
}

// The bitmap's pixels are copied, so it stays the caller's to delete. Of the mask only its
// presence is recorded.
WINBASEAPI int WINAPI ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
  // Takes and releases the lock by itself, before Append takes it again.
  SIZE size = platform::commctrl::ImageSizeOf(handle);
  auto images = ImagesOfBitmap(image, size.cx, size.cy);
  for (auto& one : images) one.masked = mask != nullptr;
  return Append(handle, std::move(images));
}

WINBASEAPI int WINAPI ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF maskColor) {
  SIZE size = platform::commctrl::ImageSizeOf(handle);
  // The colour is passed on here so that matching pixels turn transparent as they are copied; the
  // loop below only records the fact.
  auto images = ImagesOfBitmap(image, size.cx, size.cy, maskColor);
  for (auto& one : images) {
    one.masked = true;
    one.maskColor = maskColor;
  }
  return Append(handle, std::move(images));
}

WINBASEAPI int WINAPI ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon) {
  SIZE size = platform::commctrl::ImageSizeOf(handle);
  Image image;
  if (!ImageOfIcon(icon, size.cx, size.cy, &image)) return -1;
  // An index of -1 appends and returns the new index; any other index must already exist.
  if (index == -1) return Append(handle, {image});
  return ChangingList(handle, -1, [&](List& list) {
    if (!Holds(list, index)) return -1;
    list.images[static_cast<size_t>(index)] = image;
    return index;
  });
}

WINBASEAPI BOOL WINAPI ImageList_Replace(HIMAGELIST handle, int index, HBITMAP image, HBITMAP mask) {
  SIZE size = platform::commctrl::ImageSizeOf(handle);
  auto images = ImagesOfBitmap(image, size.cx, size.cy);
  if (images.empty()) return FALSE;
  return ChangingList(handle, FALSE, [&](List& list) {
    if (!Holds(list, index)) return FALSE;
    images.front().masked = mask != nullptr;
    // Just the first image of the bitmap is used, even if it is wide enough for several.
    list.images[static_cast<size_t>(index)] = images.front();
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI ImageList_Remove(HIMAGELIST handle, int index) {
  return ChangingList(handle, FALSE, [&](List& list) {
    // An index of -1 empties the list and succeeds even when it is already empty. Removing a
    // single image moves every later one down by one.
    if (index == -1) {
      list.images.clear();
      return TRUE;
    }
    if (!Holds(list, index)) return FALSE;
    list.images.erase(list.images.begin() + index);
    return TRUE;
  });
}

WINBASEAPI HICON WINAPI ImageList_GetIcon(HIMAGELIST handle, int index, UINT) {
  Image image;
  // The record is copied out so that NewImage runs without the table's lock. The icon is made from
  // the image's size and origin.
  if (!WithList(handle, false, [&](List& list) {
        if (!Holds(list, index)) return false;
        image = list.images[static_cast<size_t>(index)];
        return true;
      }))
    return nullptr;
  return static_cast<HICON>(platform::NewImage(IMAGE_ICON, image.width, image.height, image.instance, image.name));
}

WINBASEAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
  if (!cx || !cy) return FALSE;
  // The outputs are written only when the handle is good.
  return WithList(handle, FALSE, [&](List& list) {
    *cx = list.cx;
    *cy = list.cy;
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI ImageList_SetIconSize(HIMAGELIST handle, int cx, int cy) {
  if (cx <= 0 || cy <= 0) return FALSE;
  return ChangingList(handle, FALSE, [&](List& list) {
    list.cx = cx;
    list.cy = cy;
    // The stored images were cut to the old size, so they go, even if the new size is the same.
    list.images.clear();
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST handle, int index, IMAGEINFO* info) {
  if (!info) return FALSE;
  return WithList(handle, FALSE, [&](List& list) {
    if (!Holds(list, index)) return FALSE;
    // The images lie side by side in one row of the list's own bitmap, which is not handed out.
    *info = IMAGEINFO{nullptr, nullptr, 0, 0, {index * list.cx, 0, (index + 1) * list.cx, list.cy}};
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT style) {
  return DrawImage(handle, index, dc, x, y, 0, 0, style);
}

WINBASEAPI BOOL WINAPI ImageList_DrawEx(HIMAGELIST handle, int index, HDC dc, int x, int y, int dx, int dy, COLORREF,
                                        COLORREF, UINT style) {
  return DrawImage(handle, index, dc, x, y, dx, dy, style);
}

WINBASEAPI BOOL WINAPI ImageList_DrawIndirect(IMAGELISTDRAWPARAMS* params) {
  return params ? DrawImage(params->himl, params->i, params->hdcDst, params->x, params->y, params->cx, params->cy,
                            params->fStyle)
                : FALSE;
}

WINBASEAPI BOOL WINAPI ImageList_SetOverlayImage(HIMAGELIST handle, int index, int overlay) {
  return ChangingList(handle, FALSE, [&](List& list) {
    // Slot 0 is not accepted, so overlays are numbered from 1 to 15, and the image must already be
    // in the list.
    if (overlay < 1 || overlay > 15 || !Holds(list, index)) return FALSE;
    list.overlays[overlay] = index;
    return TRUE;
  });
}

WINBASEAPI COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  // Returns the previous colour. CLR_NONE can mean that there was no background or that the handle
  // is bad.
  return ChangingList(handle, CLR_NONE, [&](List& list) { return std::exchange(list.background, color); });
}

WINBASEAPI COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST handle) {
  return WithList(handle, CLR_NONE, [](List& list) { return list.background; });
}

WINBASEAPI HIMAGELIST WINAPI ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask,
                                                  UINT type, UINT flags) {
  HANDLE image = LoadImageW(instance, name, type, 0, 0, flags);
  if (!image) return nullptr;
  platform::ImageInfo info;
  platform::DescribeImage(image, &info);
  if (cx <= 0) cx = info.height;  // square images when no width is given
  UINT listFlags = ILC_COLOR | (mask != CLR_NONE ? ILC_MASK : 0);
  // A bitmap is cut into pieces cx wide, while an icon or cursor sets the width itself. A bitmap
  // of 64 by 16 with no cx given becomes 4 images of 16 by 16.
  HIMAGELIST list = ImageList_Create(type == IMAGE_BITMAP ? cx : info.width, info.height, listFlags, 4, grow);
  int added = -1;
  if (type == IMAGE_BITMAP)
    added = mask != CLR_NONE ? ImageList_AddMasked(list, static_cast<HBITMAP>(image), mask)
                             : ImageList_Add(list, static_cast<HBITMAP>(image), nullptr);
  else
    added = ImageList_ReplaceIcon(list, -1, static_cast<HICON>(image));
  // The list has its own copy of the pixels by now, so the source can go whether or not adding
  // worked. A shared icon is left alone because others may hold the same handle.
  if (type == IMAGE_BITMAP)
    DeleteObject(image);
  else if (!info.shared)
    DestroyIcon(static_cast<HICON>(image));
  // Also reached when no list could be created: the add then failed on the null handle, and
  // destroying null only sets the last error.
  if (added < 0) {
    ImageList_Destroy(list);
    return nullptr;
  }
  return list;
}

WINBASEAPI HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST handle) {
  auto& table = Table();
  Lock lock(table.mutex);
  List* list = Find(table, handle);
  if (!list) return nullptr;
  // A full copy, pixels and version included, so later changes to either list do not show in the
  // other.
  List copy = *list;
  uintptr_t value = table.next;
  table.next += 4;
  table.lists.emplace(value, std::move(copy));
  return reinterpret_cast<HIMAGELIST>(value);
}

WINBASEAPI BOOL WINAPI ImageList_Copy(HIMAGELIST dst, int dstIndex, HIMAGELIST src, int srcIndex, UINT flags) {
  auto& table = Table();
  // Locks directly because two handles have to be looked up under the same lock; nested WithList
  // calls would deadlock.
  Lock lock(table.mutex);
  List* to = Find(table, dst);
  List* from = Find(table, src);
  if (!to || !from || to != from) return FALSE;  // Windows copies only within one list
  int count = static_cast<int>(to->images.size());
  if (dstIndex < 0 || srcIndex < 0 || dstIndex >= count || srcIndex >= count) return FALSE;
  // Raised only after all checks have passed, unlike in ChangingList.
  ++to->version;
  auto& a = to->images[static_cast<size_t>(dstIndex)];
  auto& b = to->images[static_cast<size_t>(srcIndex)];
  // With ILCF_SWAP the two images trade places; otherwise the source stays and overwrites the
  // destination. The image count does not change either way.
  if (flags & ILCF_SWAP)
    std::swap(a, b);
  else
    a = b;
  return TRUE;
}

WINBASEAPI BOOL WINAPI ImageList_BeginDrag(HIMAGELIST handle, int index, int, int) {
  // A bad handle counts 0 images, so this one test refuses it along with any index out of range.
  if (index < 0 || index >= ImageList_GetImageCount(handle)) return FALSE;
  Drag() = {handle, true};
  return TRUE;
}

WINBASEAPI void WINAPI ImageList_EndDrag() { Drag() = {}; }
// Enter, leave, move and show draw nothing; each just reports whether a drag is in progress, so
// they fail before BeginDrag and after EndDrag.
WINBASEAPI BOOL WINAPI ImageList_DragEnter(HWND, int, int) { return Drag().dragging ? TRUE : FALSE; }
WINBASEAPI BOOL WINAPI ImageList_DragLeave(HWND) { return Drag().dragging ? TRUE : FALSE; }
WINBASEAPI BOOL WINAPI ImageList_DragMove(int, int) { return Drag().dragging ? TRUE : FALSE; }
WINBASEAPI BOOL WINAPI ImageList_DragShowNolock(BOOL) { return Drag().dragging ? TRUE : FALSE; }
