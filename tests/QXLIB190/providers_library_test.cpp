// providers_library_test.cpp - library items and their kind nodes over libraries written by qxshr190: the
// children each edition shows, the entries a node lists in order with the details of their listing lines,
// and the has-children probe through both listings.
#include <functional>

#include "providers/entry_items.h"
#include "providers/kind_nodes.h"
#include "providers/library_expansion_item.h"
#include "framework/url/item_url.h"
#include "providers/library_item.h"
#include "providers_fixture.h"

namespace providerstest {
namespace {

using Texts = std::vector<std::u16string>;

TEST_F(ProvidersTest, LibraryChildrenFollowTheContextFlags) {
  struct Case {
    DWORD flags;
    Texts types;
    Texts labels;
  };
  const Texts all = {u"^Parents", u"Applications", u"Gridlets", u"Functions", u"Menus", u"Pipelines", u"Projects",
                     u"Proxies", u"Queries", u"Structures", u"User Objects", u"Windows"};
  const Case cases[] = {
      {0x1, all, {u"Parents", u"Applications", u"Gridlets", u"Functions", u"Menus", u"Pipelines", u"Projects",
                  u"Proxies", u"Queries", u"Structures", u"User Objects", u"Windows"}},
      {0x2, {u"^Parents", u"Gridlets", u"Queries"}, {u"Parents", u"Reports", u"Queries"}},
      {0x102, {u"^Parents", u"Gridlets", u"Pipelines", u"Queries", u"Windows"},
       {u"Parents", u"Reports", u"Pipelines", u"Queries", u"Forms"}},
      {0x10A, {u"^Parents", u"Gridlets", u"Queries"}, {u"Parents", u"Gridlets", u"Queries"}},
      {0, {u"^Parents", u"Gridlets", u"Pipelines", u"Queries", u"Windows"},
       {u"Parents", u"Reports", u"Pipelines", u"Queries", u"Forms"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    StartHost(c.flags);
    std::u16string path = MakeLibrary(text::Format(u"lib%x.qxl", c.flags), {});
    auto library = LibraryItem(path);
    HRESULT result = E_FAIL;
    Items children = Children(library.Get(), &result);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ(c.types, Column(children, u"Type"));
    EXPECT_EQ(c.labels, Column(children, u"Label"));
    children.clear();
    library.Reset();
    m_host.reset();
  }
}

TEST_F(ProvidersTest, LibraryItemLabelCommentAndImages) {
  StartHost(0x1);
  std::u16string path = MakeLibrary(u"sales.qxl", {});
  auto plain = LibraryItem(path);
  auto withFolder = LibraryItem(path, 1);
  EXPECT_EQ(u"sales.qxl", Property(plain.Get(), u"Label"));
  EXPECT_EQ(u"sales.qxl (T:)", Property(withFolder.Get(), u"Label"));
  EXPECT_EQ(u" ", Property(plain.Get(), u"Comment"));
  EXPECT_EQ(u"Library", Property(plain.Get(), u"Type"));
  InterfacePtr<IUB_ProviderItem> inList;
  std::u16string url = u"file://" + path + u"?type=Library&parentType=Library List";
  ASSERT_EQ(S_OK, UB_CreateLibraryItem(Services(), Str(url.c_str()).Get(), 0, IID_IUB_ProviderItem,
                                       reinterpret_cast<void**>(inList.Out())));
  EXPECT_EQ(path, Property(inList.Get(), u"Label"));
  // A path of 1,000 characters is named whole, by its file name and in the list by the path itself.
  std::u16string deep = Drive();
  for (int level = 0; level < 4; ++level) deep += u"\\" + std::u16string(240, u'p');
  const std::u16string deepName = std::u16string(28, u'l') + u".qxl";
  deep += u"\\" + deepName;
  ASSERT_EQ(1000u, deep.size());
  EXPECT_EQ(deepName, Property(LibraryItem(deep).Get(), u"Label"));
  InterfacePtr<IUB_ProviderItem> deepInList;
  const std::u16string deepUrl = u"file://" + deep + u"?type=Library&parentType=Library List";
  ASSERT_EQ(S_OK, UB_CreateLibraryItem(Services(), Str(deepUrl.c_str()).Get(), 0, IID_IUB_ProviderItem,
                                       reinterpret_cast<void**>(deepInList.Out())));
  EXPECT_EQ(deep, Property(deepInList.Get(), u"Label"));
  LONG before = CUB_Library::ImageFetches();
  auto another = LibraryItem(path);
  EXPECT_EQ(before, CUB_Library::ImageFetches()) << "items made while others live reuse the images";
  EXPECT_EQ(Property(plain.Get(), u"ImageIndex"), Property(another.Get(), u"ImageIndex"));
  EXPECT_NE(u"<E_FAIL>", Property(plain.Get(), u"ExpandedImageIndex"));
}

// A listed entry hands a browser the keys of its URL (handedOver) or leaves the browser to read its URL; the
// keys handed over are those the URL gives.
void ExpectKeysOfItsUrl(IUB_ProviderItem* listed, bool handedOver) {
  const auto* provider = dynamic_cast<const CUB_ProviderItem*>(listed);
  ASSERT_NE(nullptr, provider);
  UrlKeyPieces pieces;
  ASSERT_EQ(handedOver, provider->GetUrlKeyPieces(pieces));
  if (!handedOver) return;
  const std::u16string url = Property(listed, u"URL");
  std::u16string identity;
  const auto parts = qxlib::ItemUrl::AppendPlainTextKeys(url, identity);
  ASSERT_TRUE(parts);
  EXPECT_EQ(identity, std::u16string(pieces.identityBefore) + std::u16string(pieces.name) + std::u16string(pieces.identityAfter));
  EXPECT_EQ(parts->path, pieces.path);
  EXPECT_EQ(parts->object, std::optional<std::u16string_view>(pieces.name));
}

// A window library: compiled and source entries, a compiled entry without source and a source without
// compiled entry.
class WindowNodeTest : public ProvidersTest {
 protected:
  std::u16string MakeWindows(const std::u16string& compiledComment, const std::u16string& sourceComment) {
    return MakeLibrary(u"win.qxl", {{u"w_main.win", compiledComment, 10},
                                    {u"w_main.srw", sourceComment, 20},
                                    {u"w_about.win", u"about box", 7},
                                    {u"w_old.srw", u"old", 5}});
  }
};

TEST_F(WindowNodeTest, ListsCompiledEntriesInOrderWithTheirDetails) {
  StartHost(0x1);
  struct Case {
    const char* name;
    std::u16string compiledComment;
    std::u16string sourceComment;
  };
  const Case cases[] = {
      {"plain comments", u"compiled", u"main window"},
      {"parentheses in both comments", u"(x) (y)", u"(old) (v2)"},
      {"no comments", u"", u""},
      {"the source's name in the compiled comment", u"see sw_main.srw", u"main window"},
      {"a line of the source in the compiled comment", u"sw_main.srw ( ) (99) 01/01/2000 00:00 not the source",
       u"main window"},
      {"the source's own comment reads like its line", u"compiled", u"sw_main.srw ( ) (99) 01/01/2000 00:00 x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string path = MakeWindows(c.compiledComment, c.sourceComment);
    auto node = KindNode(UB_CreateWindowExpansions, path);
    Items windows = Children(node.Get());
    ASSERT_EQ((Texts{u"w_about", u"w_main"}), Column(windows, u"Label"));
    IUB_ProviderItem* main = windows[1].Get();
    EXPECT_EQ(u"Window", Property(main, u"Type"));
    EXPECT_EQ(u"10", Property(main, u"Size"));
    EXPECT_EQ(EntryTime(path, u"w_main.win"), Property(main, u"CompilationDate"));
    EXPECT_EQ(EntryTime(path, u"w_main.srw"), Property(main, u"Modification Date"));
    EXPECT_EQ(c.sourceComment.empty() ? u" " : c.sourceComment, Property(main, u"Comment"));
    EXPECT_EQ(u"Window", itemstest::UrlPart(Property(main, u"URL"), u"type"));
    EXPECT_EQ(u"qxl", itemstest::UrlPart(Property(main, u"URL"), u"service"));
    IUB_ProviderItem* about = windows[0].Get();
    EXPECT_EQ(u"7", Property(about, u"Size"));
    EXPECT_EQ(u" ", Property(about, u"Comment")) << "a compiled entry without source keeps no comment";
    EXPECT_EQ(EntryTime(path, u"w_about.win"), Property(about, u"Modification Date"));
    windows.clear();
    node.Reset();
    {
      // The comment is made when first asked for, after the other details, from lines the item keeps when
      // its node and the other entries are gone.
      auto again = KindNode(UB_CreateWindowExpansions, path);
      Items listed = Children(again.Get());
      ASSERT_EQ(2u, listed.size());
      InterfacePtr<IUB_ProviderItem> kept = listed[1];
      EXPECT_EQ(u"10", Property(kept.Get(), u"Size"));
      listed.clear();
      again.Reset();
      EXPECT_EQ(c.sourceComment.empty() ? u" " : c.sourceComment, Property(kept.Get(), u"Comment"));
    }
    DeleteFileW(path.c_str());
  }
}

// The library is expanded, an entry added or deleted, and the library expanded again (a refresh): the Windows
// node made anew and the one kept from before both list the library as it is now.
TEST_F(WindowNodeTest, ARefreshAfterAChangeShowsTheChange) {
  StartHost(0x1);
  const std::u16string path = MakeWindows(u"compiled", u"main window");
  auto library = LibraryItem(path);
  const auto windowsNode = [&] {
    for (const auto& child : Children(library.Get()))
      if (Property(child.Get(), u"Label") == u"Windows") return child;
    return InterfacePtr<IUB_ProviderItem>();
  };
  InterfacePtr<IUB_ProviderItem> kept = windowsNode();
  ASSERT_TRUE(kept);
  ASSERT_EQ((Texts{u"w_about", u"w_main"}), Column(Children(kept.Get()), u"Label"));
  struct Step {
    const char* what;
    std::function<bool(HLIBRARY)> change;
    Texts expected;
  };
  const Step steps[] = {
      {"added", [](HLIBRARY l) {
         return ShrEntryOpen(l, u"w_new.win", SHR_ENTRY_WRITE, u"new") == 0 && ShrEntryWrite(l, "x", 1) == 1 &&
                ShrEntryClose(l) == 0;
       },
       {u"w_about", u"w_main", u"w_new"}},
      {"deleted", [](HLIBRARY l) { return ShrEntryDelete(l, u"w_about.win") == 0; }, {u"w_main", u"w_new"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    HLIBRARY handle = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(step.change(handle));
    ShrLibraryClose(handle);
    InterfacePtr<IUB_ProviderItem> fresh = windowsNode();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(step.expected, Column(Children(fresh.Get()), u"Label"));
    EXPECT_EQ(step.expected, Column(Children(kept.Get()), u"Label"));
  }
}

// A node makes its entries' URLs, labels and parent URLs once for all; they must be what the kind's creator
// makes from the URL of the entry in the library, whatever other parts the node's URL carries and in any order.
TEST_F(WindowNodeTest, ListedEntriesAreTheItemsTheirCreatorMakes) {
  StartHost(0x1);
  std::u16string path = MakeWindows(u"compiled", u"main window");
  for (const std::u16string& query : {std::u16string(u"type=Library"), std::u16string(u"view=1&type=Library&object=x&zoom=2")}) {
    SCOPED_TRACE(text::ToUtf8(query));
    std::u16string nodeUrl = u"file://" + path + u"?" + query;
    InterfacePtr<IUB_ProviderItem> node;
    ASSERT_EQ(S_OK, UB_CreateWindowExpansions(Services(), Str(nodeUrl.c_str()).Get(), IID_IUB_ProviderItem,
                                              reinterpret_cast<void**>(node.Out())));
    Items windows = Children(node.Get());
    ASSERT_EQ(2u, windows.size());
    for (const auto& listed : windows) {
      std::u16string name = Property(listed.Get(), u"Label");
      qxlib::ItemUrl entryUrl = qxlib::ItemUrl::Parse(nodeUrl.c_str());
      entryUrl.Replace(qxlib::kUrlObject, name.c_str());
      StringObjectPtr entryText;
      ASSERT_EQ(S_OK, entryUrl.Format(entryText.Out()));
      InterfacePtr<IUB_ProviderItem> made;
      ASSERT_EQ(S_OK, UB_CreateLibraryWindowItem(Services(), entryText.Get(), nullptr, IID_IUB_ProviderItem,
                                                 reinterpret_cast<void**>(made.Out())));
      for (const char16_t* property : {u"URL", u"Label", u"Type"})
        EXPECT_EQ(Property(made.Get(), property), Property(listed.Get(), property)) << text::ToUtf8(property);
      ExpectKeysOfItsUrl(listed.Get(), true);
      InterfacePtr<IUB_ProviderItem> listedParent, madeParent;
      ASSERT_EQ(S_OK, listed->CreateParentItem(listedParent.Out()));
      ASSERT_EQ(S_OK, made->CreateParentItem(madeParent.Out()));
      for (const char16_t* property : {u"URL", u"Label", u"Type"})
        EXPECT_EQ(Property(madeParent.Get(), property), Property(listedParent.Get(), property)) << text::ToUtf8(property);
      EXPECT_EQ(u"file", itemstest::UrlPart(Property(listedParent.Get(), u"URL"), u"service"));
    }
  }
}

// Entries of one node share the texts of equal sizes and dates: each entry still shows its own, whether its
// text came up just before, long before (after more other texts than are kept) or never, and in whatever order
// the entries' details are read.
TEST_F(WindowNodeTest, EveryEntryKeepsItsOwnSizeAmongSharedOnes) {
  StartHost(0x1);
  const DWORD sizes[] = {5, 6, 7, 8, 9, 5, 6, 6, 10, 5};
  std::vector<EntrySpec> entries;
  Texts labels, expected;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const std::u16string name = text::Format(u"w_%02d", static_cast<int>(i));
    entries.push_back({name + u".win", u"compiled", sizes[i]});
    entries.push_back({name + u".srw", u"source", sizes[i] + 100});
    labels.push_back(name);
    expected.push_back(text::Format(u"%u", sizes[i]));
  }
  std::u16string path = MakeLibrary(u"sizes.qxl", entries);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "read last to first" : "read in listing order");
    auto node = KindNode(UB_CreateWindowExpansions, path);
    Items windows = Children(node.Get());
    ASSERT_EQ(labels, Column(windows, u"Label"));
    Texts read(windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
      const size_t at = reversed ? windows.size() - 1 - i : i;
      read[at] = Property(windows[at].Get(), u"Size");
      EXPECT_EQ(EntryTime(path, labels[at] + u".win"), Property(windows[at].Get(), u"CompilationDate"));
      EXPECT_EQ(EntryTime(path, labels[at] + u".srw"), Property(windows[at].Get(), u"Modification Date"));
    }
    EXPECT_EQ(expected, read);
  }
}

// The node reads the library once for both its suffixes: entries of other kinds stay out, a suffix in any
// case counts, and a name with characters a URL escapes still gets the URL its creator makes.
TEST_F(WindowNodeTest, ListsItsOwnSuffixesInAnyCase) {
  StartHost(0x1);
  std::u16string path = MakeLibrary(u"mixed.qxl", {{u"W_Upper.WIN", u"upper", 1},
                                                   {u"w_a.win", u"compiled a", 2},
                                                   {u"w_a.srw", u"source a", 3},
                                                   {u"m_menu.men", u"menu", 4},
                                                   {u"m_menu.srm", u"menu source", 5},
                                                   {u"w_x&y=z.win", u"odd", 6},
                                                   {u"w_x&y=z.srw", u"odd source", 7}});
  auto node = KindNode(UB_CreateWindowExpansions, path);
  Items windows = Children(node.Get());
  ASSERT_EQ((Texts{u"w_a", u"W_Upper", u"w_x&y=z"}), Column(windows, u"Label"));
  EXPECT_EQ((Texts{u"source a", u" ", u"odd source"}), Column(windows, u"Comment"));
  EXPECT_EQ((Texts{u"2", u"1", u"6"}), Column(windows, u"Size"));
  for (const auto& listed : windows) {
    qxlib::ItemUrl entryUrl = qxlib::ItemUrl::Parse((u"file://" + path + u"?type=Library").c_str());
    entryUrl.Replace(qxlib::kUrlObject, Property(listed.Get(), u"Label").c_str());
    StringObjectPtr entryText;
    ASSERT_EQ(S_OK, entryUrl.Format(entryText.Out()));
    InterfacePtr<IUB_ProviderItem> made;
    ASSERT_EQ(S_OK, UB_CreateLibraryWindowItem(Services(), entryText.Get(), nullptr, IID_IUB_ProviderItem,
                                               reinterpret_cast<void**>(made.Out())));
    EXPECT_EQ(Property(made.Get(), u"URL"), Property(listed.Get(), u"URL"));
    // A name a URL writes escaped gets its URL parsed by the browser.
    ExpectKeysOfItsUrl(listed.Get(), Property(listed.Get(), u"Label") != u"w_x&y=z");
  }
}

TEST_F(ProvidersTest, StructuresQueriesAndProjectsTakeTheirOwnLines) {
  StartHost(0x1);
  std::u16string path = MakeLibrary(u"kinds.qxl", {{u"s_data.str", u"compiled structure", 3},
                                                   {u"s_data.srs", u"structure source", 4},
                                                   {u"d_sales.gto", u"grid", 6},
                                                   {u"d_sales.srd", u"grid source", 8},
                                                   {u"q_one.srq", u"the query", 9},
                                                   {u"p_one.srj", u"the project", 11},
                                                   {u"p_two.srj", u"", 0, u"TYPE:{B2862E0E-86F1-493E-85A0-173B0DE22A37}\r\n"},
                                                   {u"p_three.srj", u"", 0, u"TYPE:{93E9FD66-138B-11D3-BF8D-00C04F7947C2}\r\n"}});
  auto structures = Children(KindNode(UB_CreateStructureExpansions, path).Get());
  EXPECT_EQ((Texts{u"s_data"}), Column(structures, u"Label"));
  EXPECT_EQ((Texts{u"structure source"}), Column(structures, u"Comment"));
  auto gridlets = Children(KindNode(UB_CreateGridletExpansions, path).Get());
  EXPECT_EQ((Texts{u"d_sales"}), Column(gridlets, u"Label"));
  EXPECT_EQ((Texts{u"Gridlet"}), Column(gridlets, u"Type"));
  // The compiled query and project follow their sources: their own line carries the source's comment.
  auto queries = Children(KindNode(UB_CreateQueryExpansions, path).Get());
  EXPECT_EQ((Texts{u"q_one"}), Column(queries, u"Label"));
  EXPECT_EQ((Texts{u"the query"}), Column(queries, u"Comment"));
  EXPECT_EQ(Column(queries, u"CompilationDate"), Column(queries, u"Modification Date"));
  // Projects of the one unlisted target kind are left out.
  auto projects = Children(KindNode(UB_CreateProjectExpansions, path).Get());
  EXPECT_EQ((Texts{u"p_one", u"p_three"}), Column(projects, u"Label"));
  EXPECT_EQ((Texts{u"Project", u"Project"}), Column(projects, u"Type"));
  EXPECT_TRUE(Children(KindNode(UB_CreatePipeLineExpansions, path).Get()).empty());
}

TEST_F(ProvidersTest, HasChildrenThroughBothListings) {
  struct Case {
    const char* name;
    bool machineListing;
    HRESULT (*node)(IQX_ServiceContainer*, IStringObject*, REFIID, void**);
    std::vector<EntrySpec> entries;
    LONG expected;
  };
  const Case cases[] = {
      {"source-only window, shared listing", false, UB_CreateWindowExpansions, {{u"w_old.srw", u"", 5}}, 1},
      {"source-only window, machine listing", true, UB_CreateWindowExpansions, {{u"w_old.srw", u"", 5}}, 0},
      {"compiled window, machine listing", true, UB_CreateWindowExpansions, {{u"w_a.win", u"", 5}}, 1},
      {"structure source, machine listing", true, UB_CreateStructureExpansions, {{u"s_a.srs", u"", 5}}, 0},
      {"structure, machine listing", true, UB_CreateStructureExpansions, {{u"s_a.str", u"", 5}}, 1},
      {"no pipeline, shared listing", false, UB_CreatePipeLineExpansions, {{u"w_a.win", u"", 5}}, 0},
      {"empty library, shared listing", false, UB_CreateQueryExpansions, {}, 0},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartHost(0x1, c.machineListing);
    std::u16string path = MakeLibrary(text::Format(u"probe%d.qxl", number++), c.entries);
    auto node = KindNode(c.node, path);
    LONG flag = -1;
    EXPECT_EQ(S_OK, node->HasChildren(&flag));
    EXPECT_EQ(c.expected, flag != 0 ? 1 : 0);
    EXPECT_EQ(E_INVALIDARG, node->HasChildren(nullptr));
    node.Reset();
    m_host.reset();
  }
}

TEST_F(ProvidersTest, LibrariesThatDoNotOpenFailTheirExpansionWithTheReason) {
  StartHost(0x1);
  MakeFile("text.qxl", "this is not a library\n");
  MakeFile("empty.qxl", "");
  const struct {
    const char16_t* name;
    DWORD error;
  } cases[] = {{u"text.qxl", ERROR_BAD_FORMAT}, {u"empty.qxl", ERROR_BAD_FORMAT}, {u"missing.qxl", ERROR_FILE_NOT_FOUND}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    ExpectFailedExpansion(KindNode(UB_CreateWindowExpansions, Path(c.name)).Get(), c.error);
  }
}

// A file of a library list that is no library (a text file, a target file, a folder) says so in its label
// before it is expanded; a library, even an empty file that lost its contents, does not.
TEST_F(ProvidersTest, FilesThatAreNoLibraryAreLabelledSo) {
  StartHost(0x1);
  MakeFile("passwd", "root:x:0:0:root:/root:/bin/bash\n");
  MakeFile("app.qxt", "Save Format v1.0\nappname \"app\";\n");
  MakeFile("empty.qxl", "");
  std::filesystem::create_directory(HostPath() / "folder.qxl");
  const std::u16string library = MakeLibrary(u"app.qxl", {});
  const struct {
    std::u16string path;
    const char16_t* label;
  } cases[] = {{Path(u"passwd"), u"passwd (not a library)"},
               {Path(u"app.qxt"), u"app.qxt (not a library)"},
               {Path(u"folder.qxl"), u"folder.qxl (not a library)"},
               {Path(u"empty.qxl"), u"empty.qxl"},
               {library, u"app.qxl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    EXPECT_EQ(c.label, Property(LibraryItem(c.path).Get(), u"Label"));
  }
}

TEST_F(ProvidersTest, EntryImagesAreFetchedOncePerLiveClass) {
  StartHost(0x1);
  const std::u16string url = u"qxl://" + Path(u"a.qxl") + u"?object=w_main&type=Windows";
  auto make = [&](auto create) {
    InterfacePtr<IUB_ProviderItem> item;
    EXPECT_EQ(S_OK, create(Services(), Str(url.c_str()).Get(), nullptr, IID_IUB_ProviderItem,
                           reinterpret_cast<void**>(item.Out())));
    return item;
  };
  const LONG before = qxlib::EntryImageFetches(qxlib::EntryKind::Window);
  auto first = make(UB_CreateLibraryWindowItem);
  auto second = make(UB_CreateLibraryWindowItem);
  EXPECT_EQ(before + 1, qxlib::EntryImageFetches(qxlib::EntryKind::Window));
  EXPECT_EQ(u"w_main", Property(first.Get(), u"Label"));
  EXPECT_EQ(u"Window", Property(first.Get(), u"Type"));
  EXPECT_EQ(u"Window", itemstest::UrlPart(Property(first.Get(), u"URL"), u"type"));
  EXPECT_EQ(u" ", Property(first.Get(), u"Comment")) << "no details";
  first.Reset();
  second.Reset();
  auto third = make(UB_CreateLibraryWindowItem);
  EXPECT_EQ(before + 2, qxlib::EntryImageFetches(qxlib::EntryKind::Window)) << "fetched again after all died";
  third.Reset();

  // The proxy image is the module's bitmap, added to an image list once and then found by its key.
  InterfacePtr<IQX_ImageListService> images;
  ASSERT_EQ(S_OK, Services()->QueryService(IID_IQX_ImageListService, reinterpret_cast<void**>(images.Out())));
  auto proxy = make(UB_CreateLibraryProxyItem);
  std::u16string index = Property(proxy.Get(), u"ImageIndex");
  proxy.Reset();
  LONG found = -1;
  constexpr GUID kKey = {0xB0DB8F94, 0xCA3D, 0x11D1, {0xA4, 0xA6, 0x08, 0x00, 0x09, 0xDC, 0xA9, 0xDB}};
  ASSERT_EQ(S_OK, images->FindKey(reinterpret_cast<const BYTE*>(&kKey), &found));
  EXPECT_EQ(text::Format(u"%d", found), index);
  auto again = make(UB_CreateLibraryProxyItem);
  EXPECT_EQ(index, Property(again.Get(), u"ImageIndex"));
}

// A listing line's details are read by their places: the first "." and the blank after it, the mark's and
// the size's parentheses, the date's and the time's words and the rest as the comment.
TEST(ListingLineTest, FieldsAreReadByTheirPlaces) {
  struct Case {
    const char16_t* line;
    bool valid;
    const char16_t* size;
    const char16_t* date;
    const char16_t* comment;
  };
  const Case kCases[] = {
      {u"ww_a.win ( ) (256) 2026-01-02 10:11:12 my comment", true, u"256", u"2026-01-02 10:11:12", u"my comment"},
      {u"ww_a.win (x) (12) d t (a) (b)", true, u"12", u"d t", u"(a) (b)"},
      {u"ww_a.win ( ) (256)d t c", true, u"256", u"d t", u"c"},
      {u"ww_a.win ( ) (256) d  t c", true, u"256", u"d ", u"t c"},
      {u"ww_a.win ( ) (256) d", true, u"256", u"d ", u""},
      {u"wa.b.win ( ) () d t", true, u"", u"d t", u""},
      {u"ww_a ( ) (256) d t c", false, u"", u"", u""},
      {u"ww_a.win (256) d t", false, u"", u"", u""},
      {u"ww_a.win ( ) (256", false, u"", u"", u""},
      {u"ww_a.win ( ) (256) ", false, u"", u"", u""},
      {u"wa.b c.win ( ) (1) d t", false, u"", u"", u""},
      {u"ww_a.win", false, u"", u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    const qxlib::ListingLineFields fields = qxlib::ParseListingLine(c.line);
    EXPECT_EQ(c.valid, fields.valid);
    if (!c.valid) continue;
    EXPECT_EQ(c.size, fields.size);
    EXPECT_EQ(c.date, fields.date);
    EXPECT_EQ(c.comment, fields.comment);
  }
}

// The in-memory listing keeps the lines the shared collector writes into a sorted list window, in the
// window's order, and finds a line by its beginning as the window does: for listings that arrive in order
// (as a node's two patterns do), with ties in letter case and ignored hyphens, and out of order.
TEST(EntryListingTest, MatchesTheSortedListWindow) {
  struct Entry {
    const char16_t* name;
    DWORD size;
    LONG time;
    WCHAR mark;
    const char16_t* comment;
  };
  struct Case {
    const char* label;
    std::vector<Entry> entries;
  };
  const LONG kTime = 1767322800;
  const Case kCases[] = {
      {"two rising runs",
       {{u"w_a.win", 1, kTime, u'x', u"a"}, {u"w_b.win", 2, kTime, u'r', u""}, {u"w_c.win", 3, kTime + 61, 0, u"c"},
        {u"w_a.srw", 4, kTime, u'x', u"(x) (y)"}, {u"w_c.srw", 5, kTime + 3600, u'x', u"c"}}},
      {"ties by letter case and hyphens",
       {{u"W_A.win", 1, kTime, u'x', u"same"}, {u"w_a.win", 1, kTime, u'x', u"same"}, {u"w-a.win", 1, kTime, u'x', u"same"},
        {u"w_a.SRW", 1, kTime, u'x', u"same"}, {u"w_a.srw", 1, kTime, u'x', u"same"}}},
      {"out of order with every kind of marker",
       {{u"zeta.udo", 9, kTime, u'x', u"z"}, {u"readme", 0, kTime, u'x', u""}, {u"trail.", 4294967295u, kTime, u'x', u""},
        {u"q.srq", 1, kTime, u'r', u"q"}, {u"d.gto", 1, kTime, u'x', u"d"}, {u"x.srwx", 1, kTime, u'x', u"long suffix"},
        {u"x.srw", 1, kTime, u'x', u"source"}, {u"a.Win", 1, kTime, u'x', u"upper"}, {u"a.win", 2, kTime, u'x', u"lower"},
        {u"b.abc", 1, kTime, u'x', u"other"}, {u"x.win", 1, kTime, u'x', u"w"}}},
      {"sources whose comments hold the highest and accented characters",
       {{u"w_9.win", 1, kTime, u'x', u""}, {u"w_9.srw", 1, kTime, u'x', u"\uFFFF"}, {u"w_9.SRW", 2, kTime, u'x', u"\uFFFF\uFFFF"},
        {u"w\u0131.srw", 1, kTime, u'x', u"dotless"}, {u"wi.srw", 1, kTime, u'x', u"\u00e9t\u00e9"},
        {u"wI.srw", 1, kTime, u'x', u"upper"}}},
      {"more times than are kept formatted, taking turns",
       {{u"t1.win", 1, kTime, u'x', u""}, {u"t2.win", 1, kTime + 1, u'x', u""}, {u"t3.win", 1, kTime + 2, u'x', u""},
        {u"t4.win", 1, kTime + 3, u'x', u""}, {u"t5.win", 1, kTime + 4, u'x', u""}, {u"t6.win", 1, kTime, u'x', u""},
        {u"t7.win", 1, kTime + 4, u'x', u""}, {u"t8.win", 1, kTime + 1, u'x', u""}, {u"t9.win", 1, kTime + 86400, u'x', u""}}},
  };
  const std::u16string kWanted[] = {u"sw_a.srw", u"SW_C.SRW", u"sw_b.srw", u"sw-a.srw", u"sx.srw", u"sx.srwx",
                                    u"s",        u"sw_",      u"q",        u"sq.srq",   u"wa.win",  u"none.srw",
                                    u"sw_9.srw", u"SW_9.SRW", u"swi.srw",  u"sw\u0131.srw", u"SWI.SRW"};
  WCHAR date[] = u"yyyy-mm-dd";
  WCHAR time[] = u"hh:mm:ss";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    HWND window = CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(),
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    EntryListContext context = {date, time, window};
    qxlib::EntryListing listing(date, time);
    for (const Entry& entry : c.entries) {
      ShrEntryListRecordEx record{};
      std::u16string_view(entry.comment).copy(record.comment, SHR_COMMENT_MAX);
      record.modifiedTime = entry.time;
      record.size = entry.size;
      record.name = entry.name;
      record.mark = entry.mark;
      EXPECT_EQ(1, ShrCollectEntry(&record, &context));
      EXPECT_EQ(1, qxlib::EntryListing::Collect(&record, &listing));
    }
    listing.Sort();
    const Texts lines = testkit::ListBoxLines(window);
    ASSERT_EQ(c.entries.size(), lines.size());
    ASSERT_EQ(lines.size(), listing.Count());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], listing.Line(i)) << "line " << i;
    for (const std::u16string& wanted : kWanted) {
      const LRESULT found =
          SendMessageW(window, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wanted.c_str()));
      const size_t kept = listing.FindPrefix(wanted);
      EXPECT_EQ(found, kept == std::u16string_view::npos ? LB_ERR : static_cast<LRESULT>(kept)) << text::ToUtf8(wanted);
    }
    // As a node asks, line after line: each line's own beginning and its source's, one after the other.
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t dot = lines[i].find(u'.');
      if (dot == std::u16string::npos || dot + 4 > lines[i].size()) continue;
      for (const std::u16string& wanted : {lines[i].substr(0, dot + 4), u"s" + lines[i].substr(1, dot - 1) + u".srw"}) {
        const LRESULT found =
            SendMessageW(window, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wanted.c_str()));
        const size_t kept = listing.FindPrefix(wanted);
        EXPECT_EQ(found, kept == std::u16string_view::npos ? LB_ERR : static_cast<LRESULT>(kept))
            << "line " << i << ": " << text::ToUtf8(wanted);
      }
    }
    DestroyWindow(window);
  }
}

// A search made after the lines change sees them: lines collected or read in after an earlier search (a node
// listed again) are found where the sorted list window finds them, whether they came in order after the others
// or out of order and were sorted in.
TEST(EntryListingTest, ASearchAfterMoreLinesCameFindsThem) {
  struct Case {
    const char* label;
    bool byLine;  // the lines come as a list window's lines (Add) rather than as the library's records
  };
  struct Step {
    const char* when;
    std::vector<const char16_t*> names;
    bool sort;  // false: the names come in order after every line before
  };
  const std::vector<Step> kSteps = {{"first listing", {u"w_a.srw", u"w_b.srw"}, true},
                                    {"more lines in order", {u"w_c.srw", u"w_d.win"}, false},
                                    {"more lines out of order", {u"w_b.SRW", u"w_0.srw"}, true}};
  const std::u16string kWanted[] = {u"sw_0.srw", u"sw_a.srw", u"sw_b.srw", u"sw_c.srw", u"ww_d.win", u"sw_e.srw"};
  WCHAR date[] = u"yyyy-mm-dd";
  WCHAR time[] = u"hh:mm:ss";
  const auto makeWindow = [] {
    return CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(), nullptr,
                           nullptr, nullptr);
  };
  for (const Case c : {Case{"records", false}, Case{"lines", true}}) {
    SCOPED_TRACE(c.label);
    HWND window = makeWindow();
    ASSERT_NE(nullptr, window);
    EntryListContext context = {date, time, window};
    qxlib::EntryListing listing(date, time);
    for (const Step& step : kSteps) {
      SCOPED_TRACE(step.when);
      for (const char16_t* name : step.names) {
        ShrEntryListRecordEx record{};
        record.modifiedTime = 1767322800;
        record.size = 1;
        record.name = name;
        record.mark = u'x';
        EXPECT_EQ(1, ShrCollectEntry(&record, &context));
        if (!c.byLine) {
          EXPECT_EQ(1, qxlib::EntryListing::Collect(&record, &listing));
          continue;
        }
        HWND single = makeWindow();
        EntryListContext alone = {date, time, single};
        EXPECT_EQ(1, ShrCollectEntry(&record, &alone));
        for (const std::u16string& line : testkit::ListBoxLines(single)) listing.Add(line);
        DestroyWindow(single);
      }
      if (step.sort) listing.Sort();
      const Texts lines = testkit::ListBoxLines(window);
      ASSERT_EQ(lines.size(), listing.Count());
      for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], listing.Line(i)) << "line " << i;
      for (const std::u16string& wanted : kWanted) {
        const LRESULT found =
            SendMessageW(window, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wanted.c_str()));
        const size_t kept = listing.FindPrefix(wanted);
        EXPECT_EQ(found, kept == std::u16string_view::npos ? LB_ERR : static_cast<LRESULT>(kept))
            << text::ToUtf8(wanted);
      }
    }
    DestroyWindow(window);
  }
}

}  // namespace
}  // namespace providerstest
