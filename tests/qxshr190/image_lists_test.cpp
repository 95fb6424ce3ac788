// Image lists of the browsers filled from a module's bitmap resources.
#include <gtest/gtest.h>
#include <qxshr190.h>
#include <qxshr190/image_lists.h>

#include <fstream>

#include "testkit/testkit.h"

namespace {

// Fills image lists from bitmaps and icons registered for the test's own module and draws from
// them. ThisModule finds that module by its own address, so the calls under test look up resources
// where the tests registered them. Adding returns the index of the first new image or -1, and the
// tests follow the image count to show that a refused call changes nothing. The caller keeps its
// handles: lists, icons, bitmaps and device contexts are released by the test that made them.
HINSTANCE ThisModule() { return platform::ModuleOf(reinterpret_cast<const void*>(&ThisModule)); }

TEST(ImageLists, BitmapsAreCutIntoImagesOfTheListsSize) {
  platform::RegisterBitmap(ThisModule(), 61001, {7, 16});
  platform::RegisterBitmap(ThisModule(), 61002, {21, 16});
  HIMAGELIST list = ShrImageListCreate(7, 16, ILC_COLOR24 | ILC_MASK, 10, 10);
  ASSERT_NE(nullptr, list);
  struct Case {
    const char* name;
    HIMAGELIST list;
    UINT bitmap;
    int index;  // of the first image added
    int count;  // in the list afterwards
  };
  // The rows share one list and build on each other, so their order matters. The strip is 21
  // pixels wide and an image 7, which adds 21 / 7 = 3 images: the first gets index 1 and the count
  // goes from 1 to 4.
  const Case kCases[] = {
      {"one picture", list, 61001, 0, 1},
      {"a strip of three", list, 61002, 1, 4},
      {"the same bitmap again", list, 61001, 4, 5},
      {"a bitmap the module lacks", list, 61999, -1, 5},
      {"no list", nullptr, 61001, -1, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.index, ShrImageListAddMasked(c.list, ThisModule(), c.bitmap, RGB(0xFF, 0, 0xFF)));
    // Counts list rather than c.list, so the row without a list also shows that the real one was
    // left alone.
    EXPECT_EQ(c.count, ImageList_GetImageCount(list));
  }
  ImageList_Destroy(list);
}

TEST(ImageLists, IconsAreAppendedOrReplaceAnImage) {
  platform::RegisterIcon(ThisModule(), 61010, {15, 15});
  HICON icon = LoadIconW(ThisModule(), MAKEINTRESOURCEW(61010));
  ASSERT_NE(nullptr, icon);
  HIMAGELIST list = ShrImageListCreate(15, 15, ILC_COLOR32, 4, 4);
  ASSERT_NE(nullptr, list);
  struct Case {
    const char* name;
    HIMAGELIST list;
    int index;
    HICON icon;
    int result;
    int count;  // in the list afterwards
  };
  // Index -1 appends, and the index of an existing image replaces it, which keeps the count at 2.
  // Index 5 lies past the two images and is refused, not taken as an append.
  const Case kCases[] = {
      {"appended", list, -1, icon, 0, 1},
      {"appended again", list, -1, icon, 1, 2},
      {"replacing image 0", list, 0, icon, 0, 2},
      {"an index past the end", list, 5, icon, -1, 2},
      {"no icon", list, -1, nullptr, -1, 2},
      {"no list", nullptr, -1, icon, -1, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, ShrImageListAddIcon(c.list, c.index, c.icon));
    EXPECT_EQ(c.count, ImageList_GetImageCount(list));
  }
  platform::ImageInfo info;
  EXPECT_TRUE(platform::DescribeImage(icon, &info)) << "the caller still owns the icon";
  DestroyIcon(icon);
  ImageList_Destroy(list);
}

TEST(ImageLists, ImagesAndBitmapsAreDrawnWhereTheyExist) {
  platform::RegisterBitmap(ThisModule(), 61003, {16, 15});
  HBITMAP bitmap = LoadBitmapW(ThisModule(), MAKEINTRESOURCEW(61003));
  ASSERT_NE(nullptr, bitmap);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(nullptr, dc);
  HIMAGELIST list = ShrImageListCreate(16, 15, ILC_COLOR24 | ILC_MASK, 1, 1);
  ASSERT_EQ(0, ShrImageListAddMasked(list, ThisModule(), 61003, RGB(0xFF, 0, 0xFF)));

  // Despite its name ShrDrawText draws no text here: it takes a list, an image index, a device
  // context and a position.
  EXPECT_TRUE(ShrDrawText(list, 0, dc, 10, 14));
  EXPECT_FALSE(ShrDrawText(list, 1, dc, 10, 14));  // no such image
  EXPECT_FALSE(ShrDrawText(nullptr, 0, dc, 10, 14));
  EXPECT_FALSE(ShrDrawText(list, 0, nullptr, 10, 14));

  EXPECT_TRUE(ShrDrawBitmap(dc, bitmap, 3, 4, RGB(0xFF, 0, 0xFF)));
  BITMAP after{};
  // The bitmap has to come through the masked drawing still valid and still 16 by 15, since it
  // stays the caller's and is deleted below.
  ASSERT_NE(0, GetObjectW(bitmap, sizeof(after), &after));
  EXPECT_EQ(16, after.bmWidth);
  EXPECT_EQ(15, after.bmHeight);
  EXPECT_FALSE(ShrDrawBitmap(nullptr, bitmap, 3, 4, RGB(0xFF, 0, 0xFF)));
  EXPECT_FALSE(ShrDrawBitmap(dc, nullptr, 3, 4, RGB(0xFF, 0, 0xFF)));

  ImageList_Destroy(list);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

namespace {

TEST(ImageListsFromFiles, BitmapsAddAsTheyAreAndIconFilesLoadForAPreview) {
  testkit::TempFolder folder;
  platform::MapDrive(u'R', folder.Path().string());
  HINSTANCE instance = ThisModule();
  platform::RegisterBitmap(instance, 8909, {48, 16});
  HIMAGELIST list = ShrImageListCreate(16, 16, ILC_COLOR24, 2, 0);
  // Without a mask colour the bitmap is still cut to the list's width: 48 / 16 = 3 images, the
  // first at index 0.
  EXPECT_EQ(0, ShrImageListAddBitmap(list, instance, 8909));
  EXPECT_EQ(3, ImageList_GetImageCount(list));
  EXPECT_EQ(-1, ShrImageListAddBitmap(list, instance, 8910)) << "no such bitmap";
  EXPECT_EQ(-1, ShrImageListAddBitmap(nullptr, instance, 8909));
  ImageList_Destroy(list);

  // The length 22 is given because the bytes begin with null characters, where a string made from
  // a bare pointer would end. The two files differ in a single byte, 1 against 2, and the stream
  // is a temporary that closes at the end of the statement, so the data is written out before it
  // is loaded.
  std::ofstream(folder.Path() / "a.ico", std::ios::binary)
      << std::string("\0\0\1\0\1\0\x20\x20\0\0\1\0\x20\0\0\0\0\0\x16\0\0\0", 22);
  std::ofstream(folder.Path() / "a.cur", std::ios::binary)
      << std::string("\0\0\2\0\1\0\x20\x20\0\0\1\0\x20\0\0\0\0\0\x16\0\0\0", 22);
  HICON icon = ShrLoadIconFile(nullptr, 0, nullptr, u"R:\\a.ico", 0, 0, 0, 0);
  EXPECT_NE(nullptr, icon);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(nullptr, ShrLoadIconFile(nullptr, 0, nullptr, u"R:\\a.cur", 0, 0, 0, 0)) << "a cursor is no icon";
  EXPECT_EQ(nullptr, ShrLoadIconFile(nullptr, 0, nullptr, u"", 0, 0, 0, 0));
  platform::UnmapDrive(u'R');
}

}  // namespace
