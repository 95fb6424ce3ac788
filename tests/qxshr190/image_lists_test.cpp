// Image lists of the browsers filled from a module's bitmap resources.
#include <gtest/gtest.h>
#include <qxshr190.h>
#include <qxshr190/image_lists.h>

namespace {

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
    EXPECT_EQ(c.count, ImageList_GetImageCount(list));
  }
  ImageList_Destroy(list);
}

}  // namespace
