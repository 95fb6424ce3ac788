// menus_record_urls_test.cpp - the URL and type questions a record answers for the menus: its URL, its path
// or object part (one blank when there is none) and whether it is a drive.
#include "framework/menus/browser_menu.h"
#include "menus_fixture.h"

namespace menustest {
namespace {

class RecordUrlsTest : public MenusTest {};

TEST_F(RecordUrlsTest, PartsAndDriveOfTheRecordsItem) {
  struct Case {
    std::u16string url;
    LPCWSTR type;
    std::u16string path;
    std::u16string object;
    BOOL drive;
  };
  const Case kCases[] = {
      {u"qxl://T:\\work\\app.qxl?object=w_main.win&type=Window", u"Window", u"T:\\work\\app.qxl", u"w_main.win", FALSE},
      {u"file://T:\\?type=Drive", u"Drive", u"T:\\", u" ", TRUE},
      {u"file://T:\\?type=drive", u"drive", u"T:\\", u" ", TRUE},  // type words compare without case
      {u"file://?type=Computer", u"Computer", u" ", u" ", FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.url));
    InterfacePtr<MenuItem> item = Item(c.url, u"x", c.type);
    CUB_BrowserItem* record = TreeRootedAt(item.Get());
    ASSERT_NE(nullptr, record);
    StringObjectPtr url(u"stale");
    qxlib::GetURL(record, url);
    EXPECT_EQ(c.url, browsertest::Text(url));
    StringObjectPtr part;
    qxlib::GetUrlPathOrObject(record, part, FALSE);
    EXPECT_EQ(c.path, browsertest::Text(part));
    qxlib::GetUrlPathOrObject(record, part, TRUE);
    EXPECT_EQ(c.object, browsertest::Text(part));
    EXPECT_EQ(c.drive, qxlib::IsDriveItem(record));
  }
}

TEST_F(RecordUrlsTest, ItemWithoutUrlGivesNothing) {
  auto bare = InterfacePtr<MenuItem>::Adopt(new MenuItem(Services(), nullptr, &Engine()));
  bare->SetLabel(u"bare");
  CUB_BrowserItem* record = TreeRootedAt(bare.Get());
  ASSERT_NE(nullptr, record);
  StringObjectPtr url(u"stale");
  qxlib::GetURL(record, url);
  EXPECT_FALSE(url);
  StringObjectPtr part;
  qxlib::GetUrlPathOrObject(record, part, FALSE);
  EXPECT_EQ(u" ", browsertest::Text(part));
}

}  // namespace
}  // namespace menustest
