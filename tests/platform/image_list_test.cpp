// Image lists: images kept as data (size and source), strips split into images, overlays, drawing on the null
// device and stale handles.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Exercises image lists through the common controls calls and reads the result back through
// platform functions that tell where an image came from. A bitmap strip, a single bitmap and an
// icon are registered under one module handle at startup, and the tests load them by id. Sources
// turns a list into short strings, so its content can be compared at a glance. Each list belongs
// to the test that made it, and several tests go on using a handle after destroying it to see the
// call refused.
HINSTANCE ImageListModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5500)); }
constexpr int kStateBitmap = 8030, kStrip = 8109, kIcon = 300;

// Runs with this file's global initialization, before the tests load these ids.
const bool kImageListRegistered = [] {
  platform::RegisterBitmap(ImageListModule(), kStateBitmap, {7, 16, {}});
  platform::RegisterBitmap(ImageListModule(), kStrip, {48, 16, {}});  // three 16-pixel images side by side
  platform::RegisterIcon(ImageListModule(), kIcon, {32, 32, {}});
  return true;
}();

// Gives one string per image in list order, such as "bitmap #8109:1 16x16" for the second image
// cut from the strip, with " masked" added where there is a mask. A failed description is reported
// as a test failure and does not stop the caller.
std::vector<std::string> Sources(HIMAGELIST list) {
  std::vector<platform::ImageListImage> images;
  EXPECT_TRUE(platform::DescribeImageList(list, &images));
  std::vector<std::string> out;
  for (auto& image : images)
    out.push_back(text::ToUtf8(image.source) + " " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                  (image.masked ? " masked" : ""));
  return out;
}

TEST(ImageList, ImagesKeepTheirSourceAndSize) {
  HIMAGELIST states = ImageList_Create(7, 16, ILC_COLOR24 | ILC_MASK, 10, 10);
  ASSERT_NE(nullptr, states);
  HBITMAP bitmap = LoadBitmapW(ImageListModule(), MAKEINTRESOURCEW(kStateBitmap));
  EXPECT_EQ(0, ImageList_AddMasked(states, bitmap, RGB(255, 0, 255)));
  EXPECT_EQ(1, ImageList_AddMasked(states, bitmap, RGB(255, 0, 255))) << "the same bitmap twice is two images";
  // The bitmap goes before the list is described, so the list has to keep its own record of the
  // source.
  DeleteObject(bitmap);
  HIMAGELIST icons = ImageList_Create(16, 16, ILC_COLOR32, 4, 4);
  HBITMAP strip = LoadBitmapW(ImageListModule(), MAKEINTRESOURCEW(kStrip));
  // Add returns the index of the first new image. The strip is 48 wide and yields 48 / 16 = 3
  // images, so the icon added next gets index 3.
  EXPECT_EQ(0, ImageList_Add(icons, strip, nullptr)) << "the first of the strip's images";
  HICON icon = LoadIconW(ImageListModule(), MAKEINTRESOURCEW(kIcon));
  EXPECT_EQ(3, ImageList_AddIcon(icons, icon));
  EXPECT_EQ((std::vector<std::string>{"bitmap #8030 7x16 masked", "bitmap #8030 7x16 masked"}), Sources(states));
  EXPECT_EQ((std::vector<std::string>{"bitmap #8109:0 16x16", "bitmap #8109:1 16x16", "bitmap #8109:2 16x16",
                                      "icon #300 16x16 masked"}),
            Sources(icons))
      << "icons are scaled to the list's size";
  EXPECT_TRUE(ImageList_Replace(icons, 0, strip, nullptr));
  // Four images less one leave three; the replacement before it does not change the count.
  EXPECT_TRUE(ImageList_Remove(icons, 1));
  EXPECT_EQ(3, ImageList_GetImageCount(icons));
  EXPECT_EQ(0, ImageList_ReplaceIcon(icons, 0, icon));
  EXPECT_EQ("icon #300 16x16 masked", Sources(icons).front());
  // The extracted icon is a separate object that still names its resource, and it must be
  // destroyed apart from the list.
  HICON extracted = ImageList_GetIcon(icons, 0, ILD_NORMAL);
  platform::ImageInfo info;
  ASSERT_TRUE(platform::DescribeImage(extracted, &info));
  EXPECT_EQ(16, info.width);
  EXPECT_EQ(kIcon, info.name.Id());
  EXPECT_TRUE(DestroyIcon(extracted)) << "the caller's own icon";
  EXPECT_TRUE(ImageList_RemoveAll(icons));
  EXPECT_EQ(0, ImageList_GetImageCount(icons));
  DeleteObject(strip);
  ImageList_Destroy(states);
  ImageList_Destroy(icons);
}

TEST(ImageList, BadIndexesAndHandlesAreRefused) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 2, 2);
  ImageList_SetImageCount(list, 2);
  HDC dc = GetDC(nullptr);
  struct Case {
    const char* name;
    int index;
    BOOL drawn;
  };
  // The list holds two images when a case starts, so 0 and 1 are the valid indexes.
  const Case cases[] = {{"first", 0, TRUE}, {"last", 1, TRUE}, {"past the end", 2, FALSE}, {"negative", -1, FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.drawn, ImageList_Draw(list, c.index, dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(c.drawn, ImageList_DrawEx(list, c.index, dc, 0, 0, 0, 0, CLR_NONE, CLR_DEFAULT, ILD_TRANSPARENT));
    EXPECT_EQ(c.drawn, ImageList_SetOverlayImage(list, c.index, 1));
    EXPECT_EQ(c.drawn || c.index == -1, ImageList_Remove(list, c.index) != FALSE) << "-1 removes them all";
    // A successful removal shrinks the list, so the count is set back to two for the next case and
    // for the checks after the loop.
    ImageList_SetImageCount(list, 2);
  }
  EXPECT_FALSE(ImageList_SetOverlayImage(list, 0, 16)) << "overlays are 1 to 15";
  EXPECT_FALSE(ImageList_Draw(list, 0, reinterpret_cast<HDC>(0x999), 0, 0, ILD_NORMAL)) << "no such DC";
  EXPECT_EQ(-1, ImageList_Add(list, reinterpret_cast<HBITMAP>(0x1234), nullptr));
  EXPECT_EQ(-1, ImageList_AddIcon(list, nullptr));
  IMAGEINFO image{};
  // Images are laid out side by side, which puts image 1 at x = 16.
  ASSERT_TRUE(ImageList_GetImageInfo(list, 1, &image));
  EXPECT_EQ(16, image.rcImage.left);
  EXPECT_TRUE(ImageList_SetIconSize(list, 24, 24));
  EXPECT_EQ(0, ImageList_GetImageCount(list)) << "a new size empties the list";
  ReleaseDC(nullptr, dc);
  // From here on the handle is stale: a second destroy fails, the count reads 0 and the size query
  // is refused.
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(0, ImageList_GetImageCount(list));
  int cx = 0, cy = 0;
  EXPECT_FALSE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(nullptr, ImageList_Create(0, 16, ILC_COLOR, 1, 1));
}

TEST(ImageList, VersionChangesWithEveryChangeAndOnlyThen) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
  HBITMAP strip = LoadBitmapW(ImageListModule(), MAKEINTRESOURCEW(kStrip));
  HICON icon = LoadIconW(ImageListModule(), MAKEINTRESOURCEW(kIcon));
  ASSERT_NE(0ULL, platform::ImageListVersion(list));
  struct Case {
    const char* name;
    std::function<void()> act;
    bool changes;
  };
  // The cases run in this order on one list and build on each other: two strips and an icon make 7
  // images, so the indexes used by replace, copy and overlay exist. Resizing comes last because it
  // empties the list.
  const Case cases[] = {
      {"add", [&] { ImageList_Add(list, strip, nullptr); }, true},
      {"add masked", [&] { ImageList_AddMasked(list, strip, RGB(255, 0, 255)); }, true},
      {"add an icon", [&] { ImageList_AddIcon(list, icon); }, true},
      {"replace", [&] { ImageList_Replace(list, 0, strip, nullptr); }, true},
      {"replace by an icon", [&] { ImageList_ReplaceIcon(list, 1, icon); }, true},
      {"copy", [&] { ImageList_Copy(list, 0, list, 2, ILCF_SWAP); }, true},
      {"overlay", [&] { ImageList_SetOverlayImage(list, 0, 1); }, true},
      {"background", [&] { ImageList_SetBkColor(list, RGB(1, 2, 3)); }, true},
      {"remove", [&] { ImageList_Remove(list, 0); }, true},
      {"count", [&] { ImageList_SetImageCount(list, 5); }, true},
      {"draw", [&] {
         HDC dc = GetDC(nullptr);
         ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL);
         ReleaseDC(nullptr, dc);
       }, false},
      {"read", [&] {
         int cx = 0, cy = 0;
         ImageList_GetIconSize(list, &cx, &cy);
         ImageList_GetImageCount(list);
         ImageList_GetBkColor(list);
       }, false},
      {"size", [&] { ImageList_SetIconSize(list, 24, 24); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The version is read just before the action, so a change is charged to the case that made it.
    const unsigned long long before = platform::ImageListVersion(list);
    c.act();
    EXPECT_EQ(c.changes, platform::ImageListVersion(list) != before);
  }
  HIMAGELIST copy = ImageList_Duplicate(list);
  EXPECT_NE(0ULL, platform::ImageListVersion(copy));
  EXPECT_TRUE(ImageList_Destroy(copy));
  EXPECT_TRUE(ImageList_Destroy(list));
  // Zero stands for no list, which is why a live list and its duplicate must both report something
  // else.
  EXPECT_EQ(0ULL, platform::ImageListVersion(list)) << "a destroyed list";
  EXPECT_EQ(0ULL, platform::ImageListVersion(nullptr));
  DeleteObject(strip);
}

TEST(ImageList, LoadedStripsSplitIntoImages) {
  // The width of 16 tells the loader where to cut, and the mask colour makes the images masked.
  HIMAGELIST list = ImageList_LoadImageW(ImageListModule(), MAKEINTRESOURCEW(kStrip), 16, 2, RGB(255, 0, 255), IMAGE_BITMAP, 0);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(3, ImageList_GetImageCount(list));
  EXPECT_EQ("bitmap #8109:2 16x16 masked", Sources(list).back());
  HIMAGELIST copy = ImageList_Duplicate(list);
  ImageList_Destroy(list);
  EXPECT_EQ(3, ImageList_GetImageCount(copy)) << "a duplicate stands alone";
  ImageList_Destroy(copy);
  // Nothing is registered under 4444, so no list is created.
  EXPECT_EQ(nullptr, ImageList_LoadImageW(ImageListModule(), MAKEINTRESOURCEW(4444), 16, 2, CLR_NONE, IMAGE_BITMAP, 0));
}

}  // namespace
