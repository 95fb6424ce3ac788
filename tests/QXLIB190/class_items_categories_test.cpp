// class_items_categories_test.cpp - the "Browse Categories" folder of each kind of entry and the category
// items it holds: labels, images, the letters without a collector, and items made again from their URLs.
#include "class_items_fixture.h"
#include "framework/browser/action_interface.h"

namespace classitemstest {
namespace {

// Builds on the class items fixture and adds a way to make a single category straight from a URL,
// without walking down to it.
class CategoriesTest : public ClassItemsTest {
 protected:
  // Makes the item from the URL of the window w_main with extra appended, so a case only names its
  // own parameters, such as "&browse=p". A failure is reported with EXPECT because ASSERT can't be
  // used in a function that returns a value; the pointer handed back may then be null.
  InterfacePtr<IUB_ProviderItem> Category(const std::u16string& extra) {
    InterfacePtr<IUB_ProviderItem> item;
    EXPECT_EQ(S_OK,
              CBR_CreateCategoryItem(
                  Services(), Str((EntryUrl(u"app.qxl", u"w_main", u"Window") + extra).c_str()).Get(), item.Out()));
    return item;
  }
};

TEST_F(CategoriesTest, EachKindOfEntryOffersItsCategories) {
  // The order counts: it is the order in which the folder must list its categories.
  const std::vector<std::u16string> all = {u"Properties", u"Events", u"Functions", u"Structures", u"Controls"};
  struct Case {
    const char16_t* type;
    const char16_t* browse;
    std::vector<std::u16string> labels;
  };
  const Case cases[] = {
      {u"Window", nullptr, all},
      {u"user object", nullptr, all},
      {u"Menu", nullptr, all},
      {u"Application", nullptr, {u"Properties", u"Events", u"Functions", u"Structures"}},
      {u"Gridlet", nullptr, {u"Properties", u"Controls"}},
      {u"Function", nullptr, {u"Functions", u"Structures"}},
      {u"Proxy", nullptr, {u"Properties", u"Events", u"Functions"}},
      {u"Structure", nullptr, {u"Properties"}},
      {u"Controls", nullptr, {u"Properties", u"Events"}},
      {u"Query", nullptr, {}},
      {u"Pipeline", nullptr, {}},
      {u"Project", nullptr, {}},
      // The letter of a control, structure or Gridlet object goes before the kind.
      {u"Window", u"B", {u"Properties", u"Events"}},
      {u"Window", u"d", {u"Properties"}},
      {u"Window", u"w", {u"Properties"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.type) + (c.browse ? " browse=" + text::ToUtf8(c.browse) : ""));
    std::u16string url =
        EntryUrl(u"app.qxl", u"w_main", c.type) + (c.browse ? u"&browse=" + std::u16string(c.browse) : u"");
    InterfacePtr<IUB_ProviderItem> folder;
    ASSERT_EQ(S_OK, CBR_CreateCategoryExpansion(Services(), Str(url.c_str()).Get(), folder.Out()));
    EXPECT_EQ(u"Browse Categories", Property(folder.Get(), u"Label"));
    EXPECT_EQ(u"Browse Categories", Property(folder.Get(), u"Type"));
    // Starts at -1, so a call that leaves the value alone can't be taken for a 0 or a 1.
    LONG children = -1;
    EXPECT_EQ(S_OK, folder->HasChildren(&children));
    EXPECT_EQ(c.labels.empty() ? 0 : 1, children);
    HRESULT result = S_OK;
    Items categories = Children(folder.Get(), &result);
    // A folder without categories, such as that of a Query, says beforehand that it has no
    // children, and asking for them anyway fails instead of giving an empty list.
    EXPECT_EQ(c.labels.empty() ? E_FAIL : S_OK, result);
    EXPECT_EQ(c.labels, LabelsOf(categories));
    // The folder's URL with the category's letter.
    const std::u16string entry = c.browse ? url.substr(0, url.find(u"&browse=")) : url;
    for (size_t i = 0; i < categories.size(); ++i) {
      EXPECT_EQ(u"Category", Property(categories[i].Get(), u"Type"));
      // The expected letter is the label's first one in lower case, "Properties" giving p. This
      // works as long as the labels in the table begin with the letter of their category.
      std::u16string letter(1, static_cast<char16_t>(text::ToLower(c.labels[i].substr(0, 1))[0]));
      EXPECT_EQ(entry + u"&browse=" + letter, Property(categories[i].Get(), u"URL"));
    }
  }
}

TEST_F(CategoriesTest, CategoriesAreLabelledByLetterAndOnlySomeCollect) {
  struct Case {
    const char16_t* extra;
    const char16_t* label;
    bool collects;
  };
  // The last two cases have no known letter, once a strange one and once none at all. The label
  // then falls back to the subitem.
  const Case cases[] = {
      {u"&browse=p", u"Properties", true},
      {u"&browse=e", u"Events", true},
      {u"&browse=f", u"Functions", true},
      {u"&browse=x", u"External Functions", false},
      {u"&browse=g", u"Global Variables", false},
      {u"&browse=i", u"Instance Variables", false},
      {u"&browse=v", u"Shared Variables", false},
      {u"&browse=s", u"Structures", true},
      {u"&browse=c", u"Controls", true},
      {u"&browse=z&subitem=other", u"other", false},
      {u"&subitem=unbrowsed", u"unbrowsed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.extra));
    auto category = Category(c.extra);
    EXPECT_EQ(c.label, Property(category.Get(), u"Label"));
    // Folders: the closed and open images every item registered.
    EXPECT_EQ(CUB_ProviderItem::DefaultImageIndex(0), ImageOf(category.Get()));
    EXPECT_EQ(CUB_ProviderItem::DefaultImageIndex(1), ImageOf(category.Get(), u"ExpandedImageIndex"));
    LONG children = 0;
    EXPECT_EQ(S_OK, category->HasChildren(&children));
    // Each category claims to have children, also the ones that can't collect any. Only asking for
    // them, below, tells the two sorts apart.
    EXPECT_EQ(1, children);
    HRESULT result = S_OK;
    Items found = Children(category.Get(), &result);
    EXPECT_EQ(c.collects, SUCCEEDED(result));
    // The collecting categories must also find something in w_main, so the sample window needs at
    // least one item for each of them.
    EXPECT_EQ(c.collects, !found.empty());
    HRESULT commands = S_OK;
    EXPECT_TRUE(Commands(category.Get(), &commands).empty());
    // A category has no menu, and that is reported as a failure and not as an empty list of
    // commands.
    EXPECT_EQ(E_FAIL, commands);
  }
}

TEST_F(CategoriesTest, GridletObjectsAndClassesShowTheImageOfTheirKind) {
  // Stays alive through the loop, which keeps the class images in place. Without it they would be
  // added anew for each case, at other positions, and base would no longer fit.
  auto anchor = Category(u"&browse=w&subitem=a&gttype=column");
  // The column image is number 37 of its set, so subtracting 37 gives the start of the set. If the
  // anchor had 90, the set would begin at 53 and the compute image would be 91.
  const LONG base = ImageOf(anchor.Get()) - 37;
  struct Case {
    const char16_t* extra;
    LONG image;
  };
  // The kind is compared with regard to case: "Column" isn't known and gets image 1, just like an
  // object without a gttype.
  const Case cases[] = {
      {u"&browse=w&subitem=b&gttype=compute", 38},
      {u"&browse=w&subitem=b&gttype=text", 10},
      {u"&browse=w&subitem=b&gttype=roundrectangle", 27},
      {u"&browse=w&subitem=b&gttype=button", 12},
      {u"&browse=w&subitem=b&gttype=Column", 1},
      {u"&browse=w&subitem=b", 1},
      // A class the target's machine does not know.
      {u"&browse=d&subitem=nothing&classid=900&classhnd=1,900", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.extra));
    auto category = Category(c.extra);
    EXPECT_EQ(base + c.image, ImageOf(category.Get()));
    // Closed and open look the same here, unlike the folders in the test before.
    EXPECT_EQ(base + c.image, ImageOf(category.Get(), u"ExpandedImageIndex"));
  }
}

TEST_F(CategoriesTest, TheClassImagesComeBackWhenTheLastCategoryWent) {
  // A category left over from elsewhere would already have brought the images in, and the counts
  // below would be wrong from the start.
  ASSERT_EQ(0, CBR_CategoryItem::LiveCount());
  // A folder keeps the images every item shares in place.
  auto folder = Categories(u"app.qxl", u"w_main", u"Window");
  // Counted after the folder was made, so the shared images are already in the number and only the
  // 53 class images come on top.
  const int before = ImageCount();
  LONG first = -1;
  {
    auto category = Category(u"&browse=w&subitem=a&gttype=column");
    EXPECT_EQ(before + 53, ImageCount());
    first = ImageOf(category.Get());
    auto second = Category(u"&browse=w&subitem=b&gttype=column");
    EXPECT_EQ(before + 53, ImageCount()) << "added once while one lives";
  }
  auto again = Category(u"&browse=w&subitem=a&gttype=column");
  // Both categories went at the end of the block, so this one adds a second set of 53. The earlier
  // set still counts, and the same column image is therefore 53 places further on.
  EXPECT_EQ(before + 2 * 53, ImageCount());
  EXPECT_EQ(first + 53, ImageOf(again.Get()));
}

TEST_F(CategoriesTest, ItemsMadeAgainFromTheirUrlsShowTheSame) {
  // Everything a window's categories hold, two levels down, as a browser remakes it from the URL.
  std::vector<InterfacePtr<IUB_ProviderItem>> shown;
  for (auto& category : Children(Categories(u"app.qxl", u"w_main", u"Window").Get())) {
    shown.push_back(category);
    for (auto& item : Children(category.Get()))
      if (Property(item.Get(), u"Type") == u"ControlItem") shown.push_back(Children(item.Get()).at(0));
  }
  // Five categories, a structure and three controls.
  ASSERT_EQ(9u, shown.size());
  for (auto& item : shown) {
    SCOPED_TRACE(text::ToUtf8(Property(item.Get(), u"URL")));
    // Checked before use, so that a URL which gives no item ends the test instead of reading
    // through a null pointer.
    auto remade = Remade(item.Get());
    ASSERT_TRUE(remade);
    for (const char16_t* property : {u"Label", u"Type", u"URL"})
      EXPECT_EQ(Property(item.Get(), property), Property(remade.Get(), property));
    EXPECT_EQ(ImageOf(item.Get()), ImageOf(remade.Get()));
    // The children are compared by label only, one level down, which shows that the remade item
    // still finds the same entry.
    EXPECT_EQ(LabelsOf(Children(item.Get())), LabelsOf(Children(remade.Get())));
  }
}

TEST_F(CategoriesTest, AStructureOffersEdit) {
  // Has to exist before Edit is executed and stay until the commands are read, since it stands in
  // for the painter that receives them.
  fakes::PainterRegistration painter(Services());
  auto structures = Walk(Categories(u"app.qxl", u"w_main", u"Window").Get(), u"Structures/ControlItem/s_placement");
  ASSERT_TRUE(structures);
  EXPECT_EQ((std::vector<providerstest::MenuLine>{{u"&Edit", 1630}}), Commands(structures.Get()));
  InterfacePtr<IEnumObjects> actions;
  ASSERT_EQ(S_OK, structures->GetCommands(actions.Out()));
  InterfacePtr<IUnknown> action;
  // The count of fetched items may be null only because a single item is asked for.
  ASSERT_EQ(S_OK, actions->Next(1, action.Out(), nullptr));
  InterfacePtr<IQX_Action> edit;
  ASSERT_EQ(S_OK, action->QueryInterface(IID_IQX_Action, reinterpret_cast<void**>(edit.Out())));
  EXPECT_EQ(S_OK, edit->Execute());
  // The command is looked for only after pumping, and it must be the one the menu line showed,
  // 1630, received once.
  painter.Pump();
  EXPECT_EQ((std::vector<WPARAM>{1630}), fakes::Painter().commands);
}

TEST_F(CategoriesTest, WithoutItsTargetACategoryCollectsNothing) {
  struct Case {
    const char* name;
    std::u16string url;
  };
  // Put together by hand so that it names no target. The second case adds one that isn't part of
  // the workspace.
  const std::u16string entry = u"qxl://" + Path(u"sample\\app.qxl") + u"?object=w_main&type=Window";
  const Case cases[] = {{"no target", entry}, {"a target the workspace lacks", entry + u"&target=" + Path(u"other.qxt")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IUB_ProviderItem> folder;
    ASSERT_EQ(S_OK, CBR_CreateCategoryExpansion(Services(), Str(c.url.c_str()).Get(), folder.Out()));
    Items categories = Children(folder.Get());
    // The five categories depend on the entry's type alone, so they show without a target. Only
    // what lies below them needs one, and each then fails with E_FAIL.
    ASSERT_EQ(5u, categories.size());
    for (auto& category : categories) {
      HRESULT result = S_OK;
      EXPECT_TRUE(Children(category.Get(), &result).empty());
      EXPECT_EQ(E_FAIL, result) << text::ToUtf8(Property(category.Get(), u"Label"));
    }
  }
}

}  // namespace
}  // namespace classitemstest
