// namespace_items_test.cpp - the namespaces of a workspace target's entries: the target's namespace listing,
// a namespace's folders, nested namespaces and the kind folders, on real libraries of the test's drive.
#include <qxhost/workspace_files.h>
#include <qxsys190/context.h>

#include <fstream>
#include <sstream>

#include "file_provider_fixture.h"
#include "framework/tree/tree_browser.h"
#include "providers/file_items.h"
#include "providers/namespace_items.h"
#include "providers/provider_support.h"

namespace providerstest {
namespace {

// Both the label of the item that gathers entries outside every namespace and the nsName value
// that selects it in a URL.
constexpr char16_t kNoNamespace[] = u"<No Namespace Items>";

// Tests write libraries with Library, tie them to targets with OpenWorkspace, and then walk down
// the provider items: Files gives a target's namespaces, Namespace makes one of them directly,
// Folder picks one of its folders and FolderLabels lists what that folder holds.
class NamespaceItemsTest : public FileProviderTest {
 protected:
  void TearDown() override {
    // Short labels are static state of the tree class. Listing namespaces turns them on, and
    // without this reset they would carry over into the next test.
    CUB_TreeBrowser::SetShortLabels(false);
    FileProviderTest::TearDown();
  }

  // demo.qxw with one target per definition, named as given, each listing its libraries.
  void OpenWorkspace(const std::vector<std::pair<std::u16string, std::vector<std::u16string>>>& targets) {
    StartFileHost(kContextWorkspace);
    MakeFolder("demo");
    qxhost::WorkspaceDefinition workspace{Path(u"demo\\demo.qxw"), {}, {}};
    for (const auto& [name, libraries] : targets) {
      std::vector<std::u16string> paths;
      for (const auto& library : libraries) paths.push_back(Path(u"demo\\" + library));
      // The third field is the target's first library, or empty when it has none: for app with
      // one.qxl and two.qxl it is T:\demo\one.qxl.
      qxhost::TargetDefinition target{Path(u"demo\\" + name + u".qxt"), name, paths.empty() ? u"" : paths[0], paths};
      ASSERT_TRUE(qxhost::WriteTargetFile(target));
      workspace.targets.push_back(target.path);
    }
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    // The host answers with a text, and an empty one means the workspace opened. A failed ASSERT
    // in this helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
  }
  void Library(const std::u16string& name, const std::vector<EntrySpec>& entries) {
    // Repeated here because tests write their libraries before OpenWorkspace makes the folder.
    MakeFolder("demo");
    MakeLibrary(u"demo\\" + name, entries);
  }
  std::u16string TargetPath(const std::u16string& name) { return Path(u"demo\\" + name + u".qxt"); }

  // The "Files" node of a target, listing namespaces with tag 1.
  Items Files(const std::u16string& target, bool namespaces, HRESULT* result = nullptr) {
    InterfacePtr<IUB_ProviderItem> node;
    // The tag alone decides what the node lists: with ?tag=1 the target's namespaces, without it
    // the target's libraries.
    const std::u16string url = u"file://" + TargetPath(target) + (namespaces ? u"?tag=1" : u"");
    EXPECT_EQ(S_OK, FP_CreateFileExpansions(Services(), Str(url.c_str()).Get(), IID_IUB_ProviderItem,
                                            reinterpret_cast<void**>(node.Out())));
    return Children(node.Get(), result);
  }
  // The namespace item of the target, as the target's namespace listing makes it.
  InterfacePtr<IUB_ProviderItem> Namespace(const std::u16string& target, const std::u16string& name) {
    const std::u16string url = u"file://" + TargetPath(target) + u"?tag=1&target=" + TargetPath(target) +
                               u"&nsName=" + name;
    InterfacePtr<IUB_ProviderItem> item;
    EXPECT_EQ(S_OK, CUB_CreateNamespace(Services(), Str(url.c_str()).Get(), 1, IID_IUB_ProviderItem,
                                        reinterpret_cast<void**>(item.Out())));
    return item;
  }
  static std::u16string UrlPart(IUB_ProviderItem* item, const char16_t* part) {
    // Parses the URL the item has at this moment, so a call made after a listing sees what the
    // listing changed in it.
    return qxlib::UrlText(qxlib::ItemUrl::Parse(Property(item, u"URL").c_str()), part);
  }
  static std::vector<std::u16string> LabelsOf(const Items& items) {
    std::vector<std::u16string> labels;
    for (const auto& item : items) labels.push_back(Property(item.Get(), u"Label"));
    return labels;
  }
  // The child of the namespace labelled so.
  InterfacePtr<IUB_ProviderItem> Folder(IUB_ProviderItem* item, const std::u16string& label) {
    // Labels are compared exactly and the first match wins. A miss is recorded as a failure
    // without ending the test, and the caller gets an empty pointer.
    for (auto& child : Children(item))
      if (Property(child.Get(), u"Label") == label) return child;
    ADD_FAILURE() << "no folder " << text::ToUtf8(label);
    return {};
  }
  std::vector<std::u16string> FolderLabels(const std::u16string& target, const std::u16string& name,
                                           const std::u16string& folder) {
    InterfacePtr<IUB_ProviderItem> node = Folder(Namespace(target, name).Get(), folder);
    // An empty pointer from Folder becomes an empty list here, so a missing folder shows up as the
    // failure Folder recorded and not as a crash.
    return node ? LabelsOf(Children(node.Get())) : std::vector<std::u16string>{};
  }
};

TEST_F(NamespaceItemsTest, ATargetListsItsTopNamespacesOnceInOrderAndTheNoNamespaceItemLast) {
  // Namespaces are read from the entries' sources.
  Library(u"one.qxl", {{u"a::w_one.win", u""}, {u"a::w_one.srw", u""}, {u"w_plain.srw", u"not in a::b. really"},
                       {u"q::w_compiled.win", u""}});
  Library(u"two.qxl", {{u"A::u_two.sru", u""}, {u"b::f_x.srf", u""}, {u"c::d_report.srd", u""}});
  // Only the first part of a name counts at this level: z::y::w_deep adds z, which z::m_main has
  // already given, so solo lists z once and no y.
  Library(u"solo.qxl", {{u"z::m_main.srm", u""}, {u"z::y::w_deep.srw", u""}});
  OpenWorkspace({{u"app", {u"one.qxl", u"two.qxl"}}, {u"solo", {u"solo.qxl"}}, {u"bare", {}}});
  // a and A are one namespace, the first met stays; Gridlets cannot lie in a namespace, and a comment names
  // none. A compiled entry without its source names none either.
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b", kNoNamespace}), LabelsOf(Files(u"app", true)));
  EXPECT_TRUE(CUB_TreeBrowser::ShortLabels());
  // A target of one library is scanned as well.
  EXPECT_EQ((std::vector<std::u16string>{u"z", kNoNamespace}), LabelsOf(Files(u"solo", true)));
  // Without libraries there is nothing to show.
  HRESULT result = E_FAIL;
  // Without libraries even the no-namespace item is left out, yet the listing succeeds. The result
  // starts as E_FAIL so that S_OK can only come from the call.
  EXPECT_TRUE(Files(u"bare", true, &result).empty());
  EXPECT_EQ(S_OK, result);
  // Listing libraries turns the tree's short labels off again.
  EXPECT_EQ((std::vector<std::u16string>{u"one.qxl (T:\\demo)", u"two.qxl (T:\\demo)"}), LabelsOf(Files(u"app", false)));
  EXPECT_FALSE(CUB_TreeBrowser::ShortLabels());
  // Each namespace names its target.
  Items listed = Files(u"app", true);
  // The entries are a, b and the no-namespace item; the checks below read the first, so the count
  // has to hold before indexing.
  ASSERT_EQ(3u, listed.size());
  EXPECT_EQ(u"Namespace", Property(listed[0].Get(), u"Type"));
  EXPECT_EQ(TargetPath(u"app"), UrlPart(listed[0].Get(), u"target"));
  // A namespace has no comment of its own and answers with a single blank, not with an empty text.
  EXPECT_EQ(u" ", Property(listed[0].Get(), u"Comment"));
}

TEST_F(NamespaceItemsTest, ANamespaceShowsTheFoldersTheEnvironmentAllows) {
  Library(u"one.qxl", {{u"a::w_one.win", u""}});
  OpenWorkspace({{u"app", {u"one.qxl"}}});
  const std::vector<std::u16string> full = {u"Functions", u"Menus", u"Structures", u"User Objects", u"Windows"};
  struct Case {
    const char* name;
    DWORD flags;
    std::u16string space;
    std::vector<std::u16string> folders;  // after the parent link
  };
  // The flags choose the set of folders and the name narrows it. With the full IDE a named
  // namespace gets five kinds and the Namespace folder, while the no-namespace item adds six kinds
  // more. With flags 8 a named namespace keeps nothing but its parent link.
  const Case cases[] = {
      {"named, full IDE", kContextWorkspace, u"a", {u"Functions", u"Menus", u"Structures", u"User Objects", u"Windows", u"Namespace"}},
      {"no namespace, full IDE", kContextWorkspace, kNoNamespace,
       {u"Functions", u"Menus", u"Structures", u"User Objects", u"Windows", u"Applications", u"Gridlets", u"Pipelines",
        u"Projects", u"Proxies", u"Queries", u"Namespace"}},
      {"other case, full IDE", kContextWorkspace, u"<no namespace ITEMS>",
       {u"Functions", u"Menus", u"Structures", u"User Objects", u"Windows", u"Applications", u"Gridlets", u"Pipelines",
        u"Projects", u"Proxies", u"Queries", u"Namespace"}},
      {"no namespace, flags 0", 0, kNoNamespace, {u"Forms", u"Reports", u"Pipelines", u"Queries", u"Namespace"}},
      {"named, flags 0", 0, u"a", {u"Forms", u"Namespace"}},
      {"no namespace, flags 8", 8, kNoNamespace, {u"Gridlets", u"Queries"}},
      {"named, flags 8", 8, u"a", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the item is made and listed, since the folders depend on the flags in force then.
    Context()->ContextFlags = c.flags;
    Items children = Children(Namespace(u"app", c.space).Get());
    // Stops the test before children[0] is read from an empty list. Even the case that expects no
    // folders has one child, the parent link.
    ASSERT_FALSE(children.empty());
    // The parent link comes first and is known by the ^ in its type. It is removed next so that
    // the folders alone are compared.
    EXPECT_NE(std::u16string::npos, Property(children[0].Get(), u"Type").find(u"^"));
    children.erase(children.begin());
    EXPECT_EQ(c.folders, LabelsOf(children));
  }
  // The last case left the flags at 8; the checks that follow run under the full IDE again.
  Context()->ContextFlags = kContextWorkspace;
  // The no-namespace item has its own pair of icons in any letter case; others share theirs.
  InterfacePtr<IUB_ProviderItem> none = Namespace(u"app", kNoNamespace);
  InterfacePtr<IUB_ProviderItem> other = Namespace(u"app", u"<NO NAMESPACE items>");
  InterfacePtr<IUB_ProviderItem> a = Namespace(u"app", u"a");
  InterfacePtr<IUB_ProviderItem> b = Namespace(u"app", u"b");
  for (const char16_t* image : {u"ImageIndex", u"ExpandedImageIndex"}) {
    SCOPED_TRACE(text::ToUtf8(image));
    EXPECT_GE(LongProperty(none.Get(), image), 0);
    EXPECT_EQ(LongProperty(none.Get(), image), LongProperty(other.Get(), image));
    EXPECT_EQ(LongProperty(a.Get(), image), LongProperty(b.Get(), image));
    // Together with the two lines above: a and b share one picture, both spellings of the
    // no-namespace item share another, and the two pictures differ.
    EXPECT_NE(LongProperty(a.Get(), image), LongProperty(none.Get(), image));
  }
  EXPECT_NE(LongProperty(a.Get(), u"ImageIndex"), LongProperty(a.Get(), u"ExpandedImageIndex"));
  // Items made again and again take no new places in the image list.
  HIMAGELIST list = nullptr;
  InterfacePtr<IQX_ImageListService> images =
      qxlib::QueryServiceAs<IQX_ImageListService>(Services(), IID_IQX_ImageListService);
  ASSERT_EQ(S_OK, images->GetSmallImageList(reinterpret_cast<void**>(&list)));
  // Counted after the items above have brought in their pictures, so growth in the loop could only
  // come from making c again.
  const int count = ImageList_GetImageCount(list);
  for (int i = 0; i < 5; ++i) Namespace(u"app", u"c");
  EXPECT_EQ(count, ImageList_GetImageCount(list));
  // A namespace without a name is the bare item, still with children to show.
  InterfacePtr<IUB_ProviderItem> bare;
  ASSERT_EQ(S_OK, CUB_CreateNamespace(Services(), Str(u"file://T:\\demo\\app.qxt").Get(), 1, IID_IUB_ProviderItem,
                                      reinterpret_cast<void**>(bare.Out())));
  // The URL has no nsName, so the label falls back to the type word, and asking for the picture
  // fails instead of giving some default index.
  EXPECT_EQ(u"Namespace", Property(bare.Get(), u"Label"));
  HRESULT noImage = S_OK;
  LongProperty(bare.Get(), u"ImageIndex", &noImage);
  EXPECT_TRUE(FAILED(noImage));
  LONG flag = 0;
  EXPECT_EQ(S_OK, bare->HasChildren(&flag));
  EXPECT_EQ(1, flag);
  EXPECT_EQ((std::vector<MenuLine>{{u"S&how", 20108, true}}), Commands(a.Get()));
}

TEST_F(NamespaceItemsTest, WithoutAnOpenWorkspaceANamespaceFailsQuietly) {
  // Starts the host but opens no workspace. Making an item needs none and succeeds; the lack shows
  // only when its children are listed.
  StartFileHost(kContextWorkspace);
  InterfacePtr<IUB_ProviderItem> item;
  ASSERT_EQ(S_OK, CUB_CreateNamespace(Services(), Str(u"file://T:\\app.qxt?target=T:\\app.qxt&nsName=a").Get(), 1,
                                      IID_IUB_ProviderItem, reinterpret_cast<void**>(item.Out())));
  HRESULT result = S_OK;
  EXPECT_TRUE(Children(item.Get(), &result).empty());
  // The value is E_FAIL. The cast is needed because the literal is unsigned while HRESULT is
  // signed.
  EXPECT_EQ(static_cast<HRESULT>(0x80004005), result);
  InterfacePtr<IUB_ProviderItem> windows;
  ASSERT_EQ(S_OK, CUB_NSWindowExpansions::Create(Services(), Str(u"file://T:\\app.qxt?target=T:\\app.qxt&nsName=a").Get(),
                                                 IID_IUB_ProviderItem, reinterpret_cast<void**>(windows.Out())));
  EXPECT_TRUE(Children(windows.Get(), &result).empty());
  EXPECT_EQ(static_cast<HRESULT>(0x80004005), result);
}

TEST_F(NamespaceItemsTest, NestedNamespacesAreListedOnceBelowTheirParent) {
  // Entries directly in a, such as a::u_three and a::x, add nothing to its Namespace folder. Those
  // of a::b and a::b::c both add a::b, as only the next level is listed.
  Library(u"one.qxl", {{u"a::b::w_one.srw", u""}, {u"a::b::c::m_two.srm", u""}, {u"a::b::c::m_two.men", u""},
                       {u"a::u_three.sru", u""}, {u"a::x.srf", u""}, {u"A::B::y.srf", u""}});
  Library(u"two.qxl", {{u"a::b::s_four.srs", u""}, {u"A::b::f_five.srf", u""}, {u"a::q::w_six.srw", u"in a::z::"}});
  OpenWorkspace({{u"app", {u"one.qxl", u"two.qxl"}}});
  // B of A::B::y and b of a::b are one namespace: the first line in sorted order names it.
  const std::vector<std::u16string> nestedInA = FolderLabels(u"app", u"a", u"Namespace");
  ASSERT_EQ(2u, nestedInA.size());
  // Compared without case because the spelling shown is that of whichever line sorts first, a::b,
  // A::b or A::B.
  EXPECT_TRUE(text::EqualNoCase(nestedInA[0], u"a::b")) << text::ToUtf8(nestedInA[0]);
  // Comes from w_six.srw, whose comment mentions a::z:: without making a namespace of it.
  EXPECT_EQ(u"a::q", nestedInA[1]);
  // m_two appears as .srm and as .men, and both lie in a::b::c, which is still listed once.
  EXPECT_EQ((std::vector<std::u16string>{u"a::b::c"}), FolderLabels(u"app", u"a::b", u"Namespace"));
  EXPECT_TRUE(FolderLabels(u"app", u"a::b::c", u"Namespace").empty());
  // The nested namespace's items carry the whole name and answer for the same target.
  InterfacePtr<IUB_ProviderItem> folder = Folder(Namespace(u"app", u"a::b").Get(), u"Namespace");
  Items nested = Children(folder.Get());
  ASSERT_EQ(1u, nested.size());
  EXPECT_EQ(u"Namespace", Property(nested[0].Get(), u"Type"));
  // The label keeps the full namespace path, and the source and compiled forms of m_two make one
  // item.
  EXPECT_EQ((std::vector<std::u16string>{u"a::b::c::m_two"}), LabelsOf(Children(Folder(nested[0].Get(), u"Menus").Get())));
}

TEST_F(NamespaceItemsTest, KindFoldersListTheEntriesThatLieDirectlyInTheirNamespace) {
  Library(u"x.qxl", {{u"w_a.win", u"compiled"},
                     {u"w_a.srw", u"the window's source"},
                     {u"w_b.srw", u""},
                     {u"a::w_x.win", u""},
                     {u"a::b::w_y.win", u""},
                     {u"w_z.win", u"see a::b::w_y. and c::w."},
                     {u"s_x.str", u""},
                     {u"s_x.srs", u"the structure's source"},
                     {u"orvdemo.apl", u""},
                     {u"d_orders.gto", u""},
                     {u"p_copy.pip", u""},
                     {u"a::f_tax.fun", u"f.g::h"},
                     {u"a::f_tax.srf", u"f.g::h"}});
  Library(u"y.qxl", {{u"w_z.win", u""}, {u"other.apl", u""}});
  OpenWorkspace({{u"app", {u"x.qxl", u"y.qxl"}}});
  // Source lines become no items of their own; the entry's source line follows its own.
  InterfacePtr<IUB_ProviderItem> windows = Folder(Namespace(u"app", kNoNamespace).Get(), u"Windows");
  Items noNamespaceWindows = Children(windows.Get());
  // w_a.win and w_a.srw become one item, w_b.srw has only source and gives none, and w_z stands in
  // both libraries and so appears twice.
  EXPECT_EQ((std::vector<std::u16string>{u"w_a", u"w_z", u"w_z"}), LabelsOf(noNamespaceWindows));
  ASSERT_EQ(3u, noNamespaceWindows.size());
  // The source line's comment replaces "compiled", the one on the entry's own line.
  EXPECT_EQ(u"the window's source", Property(noNamespaceWindows[0].Get(), u"Comment"));
  // The same entry in two libraries is two items, each of its library.
  EXPECT_EQ(Path(u"demo\\x.qxl"), UrlPart(noNamespaceWindows[1].Get(), u"path"));
  EXPECT_EQ(Path(u"demo\\y.qxl"), UrlPart(noNamespaceWindows[2].Get(), u"path"));
  // a::b::w_y is left out, as it lies one level deeper; the next line finds it under a::b.
  EXPECT_EQ((std::vector<std::u16string>{u"a::w_x"}), FolderLabels(u"app", u"a", u"Windows"));
  EXPECT_EQ((std::vector<std::u16string>{u"a::b::w_y"}), FolderLabels(u"app", u"a::b", u"Windows"));
  // A comment holding "." or "::" neither makes a namespace nor hides the entry.
  EXPECT_EQ((std::vector<std::u16string>{u"a::f_tax"}), FolderLabels(u"app", u"a", u"Functions"));
  // a::b is nested and so not listed here, and the c::w. in the comment of w_z adds no c.
  EXPECT_EQ((std::vector<std::u16string>{u"a", kNoNamespace}), LabelsOf(Files(u"app", true)));
  Items structures = Children(Folder(Namespace(u"app", kNoNamespace).Get(), u"Structures").Get());
  ASSERT_EQ(1u, structures.size());
  EXPECT_EQ(u"s_x", Property(structures[0].Get(), u"Label"));
  EXPECT_EQ(u"the structure's source", Property(structures[0].Get(), u"Comment"));
  EXPECT_EQ((std::vector<std::u16string>{u"d_orders"}), FolderLabels(u"app", kNoNamespace, u"Gridlets"));
  EXPECT_EQ((std::vector<std::u16string>{u"p_copy"}), FolderLabels(u"app", kNoNamespace, u"Pipelines"));
  // The applications folder lists from its own URL, which names the last library afterwards.
  InterfacePtr<IUB_ProviderItem> applications = Folder(Namespace(u"app", kNoNamespace).Get(), u"Applications");
  EXPECT_EQ((std::vector<std::u16string>{u"orvdemo", u"other"}), LabelsOf(Children(applications.Get())));
  // Read from the same item after its listing. The target's libraries are gone through in order,
  // x.qxl and then y.qxl, so the path left behind is y.qxl.
  EXPECT_EQ(Path(u"demo\\y.qxl"), UrlPart(applications.Get(), u"path"));
  // Has-children comes from the target's libraries.
  struct Probe {
    std::u16string space, folder;
    LONG has;
  };
  // a has a window but no menu. Its function a::f_tax does not count for a::b, just as the listing
  // keeps to entries directly in the namespace.
  for (const auto& probe : {Probe{u"a", u"Windows", 1}, Probe{u"a", u"Menus", 0}, Probe{kNoNamespace, u"Queries", 0},
                            Probe{kNoNamespace, u"Structures", 1}, Probe{u"a::b", u"Functions", 0}}) {
    SCOPED_TRACE(text::ToUtf8(probe.space + u"/" + probe.folder));
    // Neither 0 nor 1, so a call that leaves the flag alone fails both kinds of probe.
    LONG flag = -1;
    InterfacePtr<IUB_ProviderItem> folder = Folder(Namespace(u"app", probe.space).Get(), probe.folder);
    ASSERT_TRUE(folder);
    EXPECT_EQ(S_OK, folder->HasChildren(&flag));
    EXPECT_EQ(probe.has, flag);
  }
}

TEST_F(NamespaceItemsTest, ListingNamespacesLeavesTheWorkspaceAsItWas) {
  Library(u"one.qxl", {{u"a::w_one.win", u""}, {u"w_two.win", u""}});
  // Nothing below lists the second target; it is there to be looked up at the end, after all the
  // work on app.
  OpenWorkspace({{u"app", {u"one.qxl"}}, {u"other", {u"one.qxl"}}});
  auto read = [](const std::filesystem::path& file) {
    // Read as binary so that the comparison covers the exact bytes, line ends included.
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  const std::string before = read(HostPath() / "demo" / "demo.qxw");
  // A file that cannot be read gives an empty text, and two such reads would compare equal.
  ASSERT_FALSE(before.empty());
  // The children are thrown away: these listings run only for what they might do to the workspace.
  for (const char16_t* space : {u"a", kNoNamespace})
    for (const char16_t* folder : {u"Windows", u"Functions", u"Namespace"}) Children(Folder(Namespace(u"app", space).Get(), folder).Get());
  Files(u"app", true);
  EXPECT_EQ(before, read(HostPath() / "demo" / "demo.qxw"));
  InterfacePtr<IQX_Workspace> workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_Target> target;
  // The file can be intact while the open workspace has changed, so the untouched target is also
  // looked up in the workspace service.
  EXPECT_EQ(S_OK, workspace->FindTarget(u"other", target.Out()));
}

}  // namespace
}  // namespace providerstest
