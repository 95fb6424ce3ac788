// utilities_workspace_test.cpp - the workspace, target and library of the current work that an item
// stands for, on a workspace the host writes and opens, and on targets bound to folders.
#include <qxdev190.h>

#include "fakes/workspace_fakes.h"
#include "framework/utilities/service_query.h"
#include "utilities_fixture.h"

namespace itemstest {
namespace {

std::u16string PathOf(IQX_Target* target) {
  StringObjectPtr path;
  if (!target || FAILED(target->GetPath(path.Out()))) return u"<none>";
  return TextOf(path.Get());
}

class WorkspaceLookupTest : public UtilitiesTest {};

TEST_F(WorkspaceLookupTest, AWorkspacesItemNamesTheOpenWorkspaceByItsFile) {
  OpenWorkspace();
  // Held as IUnknown so that its address can be compared with the pointer the lookup hands out.
  InterfacePtr<IUnknown> open = qxlib::QueryServiceAs<IUnknown>(Services(), IID_IQX_IdeWorkspace);
  struct Case {
    const char* name;
    const char16_t* type;
    const char16_t* url;
    BOOL found;
  };
  // The URL is matched against the display text, without regard to case, and not against the
  // file's path: T:\work\demo.qxw is the file that is open, yet it gives 0. The type has to be
  // Workspaces as well.
  const Case cases[] = {
      // The browsers' root of the open workspace carries the IDE's display text with the extension.
      {"the open workspace", u"Workspaces", u"file://demo (T:\\work).qxw?type=Workspaces", 1},
      {"in another letter case", u"Workspaces", u"file://DEMO (t:\\WORK).QXW?type=Workspaces", 1},
      {"the workspace file itself", u"Workspaces", u"file://T:\\work\\demo.qxw?type=Workspaces", 0},
      {"another workspace file", u"Workspaces", u"file://T:\\work\\other.qxw?type=Workspaces", 0},
      {"the file without extension", u"Workspaces", u"file://T:\\work\\demo?type=Workspaces", 0},
      {"another type", u"Workspace", u"file://T:\\work\\demo.qxw?type=Workspace", 0},
      {"no path", u"Workspaces", u"file://?type=Workspaces", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IUB_ProviderItem> item = Item(c.type, u"demo", c.url);
    EXPECT_EQ(c.found, m_utilities->FindWorkspaceItem(item.Get()));
    // A pointer that is neither null nor valid shows that a miss writes null; if it were left
    // alone, the comparison would fail and the Release below would run on address 1.
    IQX_Workspace* workspace = reinterpret_cast<IQX_Workspace*>(1);
    EXPECT_EQ(c.found, m_utilities->FindWorkspaceItem(item.Get(), &workspace));
    EXPECT_EQ(c.found ? open.Get() : nullptr, static_cast<IUnknown*>(workspace));
    // A found workspace comes with a reference that the caller gives back.
    if (workspace) workspace->Release();
  }
}

TEST_F(WorkspaceLookupTest, WithoutAnOpenWorkspaceNothingIsFound) {
  InterfacePtr<IUB_ProviderItem> workspace = Item(u"Workspaces", u"demo", u"file://T:\\work\\demo.qxw?type=Workspaces");
  InterfacePtr<IUB_ProviderItem> target = Item(u"Targets", u"app", u"file://T:\\work\\app.qxt?type=Targets");
  // OpenWorkspace was not called, so the lookups have nothing to search and must return 0 for
  // well-formed items.
  EXPECT_EQ(0, m_utilities->FindWorkspaceItem(workspace.Get()));
  EXPECT_EQ(0, m_utilities->FindTargetItem(target.Get()));
  EXPECT_EQ(0, m_utilities->ResolveItemUrlPath(Item(u"Library", u"app.qxl", u"file://T:\\libs\\app.qxl").Get()));
}

TEST_F(WorkspaceLookupTest, ATargetsItemNamesATargetOfTheOpenWorkspace) {
  OpenWorkspace();
  struct Case {
    const char* name;
    const char16_t* type;
    const char16_t* url;
    const char16_t* target;  // null: none found
  };
  // The last row has the path of a real target but the type File, so a matching path alone is not
  // enough.
  const Case cases[] = {
      {"first target", u"Targets", u"file://T:\\work\\app.qxt?type=Targets", u"T:\\work\\app.qxt"},
      {"second target", u"Targets", u"file://T:\\work\\tools.qxt?type=Targets", u"T:\\work\\tools.qxt"},
      {"not a target of the workspace", u"Targets", u"file://T:\\work\\gone.qxt?type=Targets", nullptr},
      {"a target file of another type", u"File", u"file://T:\\work\\app.qxt?type=File", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IQX_Target> target;
    EXPECT_EQ(c.target ? 1 : 0, m_utilities->FindTargetItem(Item(c.type, u"x", c.url).Get(), target.Out()));
    EXPECT_EQ(c.target ? c.target : u"<none>", PathOf(target.Get()));
  }
}

TEST_F(WorkspaceLookupTest, ALibraryOfATargetResolvesToTheFirstTargetListingIt) {
  OpenWorkspace();
  struct Case {
    const char* name;
    const char16_t* url;
    const char16_t* target;
  };
  // Targets are searched in workspace order: shared.qxl is listed by app.qxt and tools.qxt, and
  // app.qxt comes first. An entry's URL counts by its library part, T:\tools\tools.qxl. The whole
  // path must match, so the folder T:\libs is not found although listed libraries lie in it.
  const Case cases[] = {
      {"only in the first target", u"file://T:\\libs\\app.qxl?type=Library", u"T:\\work\\app.qxt"},
      {"only in the second", u"file://T:\\tools\\tools.qxl?type=Library", u"T:\\work\\tools.qxt"},
      {"in both", u"file://T:\\libs\\shared.qxl?type=Library", u"T:\\work\\app.qxt"},
      {"another letter case", u"file://t:\\LIBS\\Shared.QXL?type=Library", u"T:\\work\\app.qxt"},
      {"an entry of a listed library", u"qxl://T:\\tools\\tools.qxl?object=w_a&type=Window", u"T:\\work\\tools.qxt"},
      {"in no target", u"file://T:\\libs\\other.qxl?type=Library", nullptr},
      {"a folder of the libraries", u"file://T:\\libs?type=Folder", nullptr},
      {"no path", u"file://?type=Computer", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IQX_Target> target;
    EXPECT_EQ(c.target ? 1 : 0, m_utilities->ResolveItemUrlPath(Item(u"Library", u"x", c.url).Get(), target.Out()));
    EXPECT_EQ(c.target ? c.target : u"<none>", PathOf(target.Get()));
  }
}

TEST_F(WorkspaceLookupTest, WithoutWorkspacesTheIdesLibraryListDecides) {
  // The reduced modes have no targets: the IDE's list is its current library.
  m_host->Context()->ContextFlags = kContextReducedA;
  // Makes app.qxl the current library, which is the one path the lookup can find in this mode.
  ASSERT_EQ(1, DevSetObjectLibrary(m_host->Context(), u"T:\\libs\\app.qxl"));
  // 3 + 400 + 4 = 407 characters, well over MAX_PATH; such a path has to come back as not listed.
  std::u16string longPath = u"T:\\" + std::u16string(400, u'l') + u".qxl";
  struct Case {
    const char* name;
    std::u16string path;
    BOOL found;
  };
  const Case cases[] = {
      {"listed", u"T:\\libs\\app.qxl", 1},
      {"listed, in another case", u"t:\\LIBS\\APP.qxl", 1},
      {"not listed", u"T:\\libs\\shared.qxl", 0},
      {"a long path", longPath, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must become null in every row, even where the library is found, because there is no target
    // to hand out.
    IQX_Target* target = reinterpret_cast<IQX_Target*>(1);
    InterfacePtr<IUB_ProviderItem> item = Item(u"Library", u"x", (u"file://" + c.path + u"?type=Library").c_str());
    EXPECT_EQ(c.found, m_utilities->ResolveItemUrlPath(item.Get(), &target));
    EXPECT_EQ(nullptr, target);
  }
}

class TargetSearchTest : public UtilitiesTest {
 protected:
  void SetUp() override {
    UtilitiesTest::SetUp();
    ASSERT_EQ(S_OK, ShrCreateServiceContainer(m_services.Out()));
    m_lookup = std::make_unique<qxlib::ItemUtilities>(m_host->Context(), m_services.Get());
  }
  // The utilities were built on the container, so they go first; the container is closed before
  // its last reference here is dropped, and the host is torn down after that.
  void TearDown() override {
    m_lookup.reset();
    m_services->Close();
    m_services.Reset();
    UtilitiesTest::TearDown();
  }

  InterfacePtr<IQX_ServiceContainer> m_services;
  std::unique_ptr<qxlib::ItemUtilities> m_lookup;
};

TEST_F(TargetSearchTest, ALibraryListTextIsSplitOnACopy) {
  // The doubled and the trailing semicolon make empty parts. A search for b.qxl has to get past
  // the empty part in the middle, and one for c.qxl runs through the whole list without an empty
  // part counting as a match.
  InterfacePtr<IStringObject> list = Str(u"T:\\libs\\a.qxl;;T:\\libs\\b.qxl;");
  // The first target has no list text at all, and the search must go on to the second.
  fakes::FakeWorkspace workspace(m_services.Get(), {{u"T:\\work\\one.qxt", u"", false, nullptr},
                                                    {u"T:\\work\\two.qxt", u"", false, list.Get()}});
  for (const char16_t* library : {u"T:\\libs\\b.qxl", u"T:\\LIBS\\A.QXL"}) {
    SCOPED_TRACE(text::ToUtf8(library));
    InterfacePtr<IQX_Target> target;
    InterfacePtr<IUB_ProviderItem> item =
        Item(u"Library", u"x", (std::u16string(u"file://") + library + u"?type=Library").c_str());
    EXPECT_EQ(1, m_lookup->ResolveItemUrlPath(item.Get(), target.Out()));
    EXPECT_EQ(u"T:\\work\\two.qxt", PathOf(target.Get()));
  }
  EXPECT_EQ(0, m_lookup->ResolveItemUrlPath(Item(u"Library", u"x", u"file://T:\\libs\\c.qxl").Get()));
  // The target's own text is whole after every search.
  EXPECT_EQ(u"T:\\libs\\a.qxl;;T:\\libs\\b.qxl;", TextOf(list.Get()));
}

TEST_F(TargetSearchTest, FolderTargetsHoldTheItemsBelowTheirFolder) {
  fakes::FakeWorkspace workspace(m_services.Get(), {
      {u"T:\\work\\plain.qxt", u"", false, nullptr},
      {u"T:\\work\\one.qxt", u"T:\\proj\\one", false, nullptr},
      {u"T:\\work\\two.qxt", u"T:\\proj\\two", false, nullptr},
      {u"T:\\work\\deploy.qxt", u"T:\\deploy", true, nullptr},
  });
  struct Case {
    const char* name;
    const char16_t* url;
    int byPath;    // index of the target FindItemByPath gives, -1 for none
    int ofItem;    // the same for FindTargetOfItem
  };
  // The two lookups divide the targets by the flag in the third field. FindItemByPath goes by
  // folder alone and passes over the flagged deploy target. FindTargetOfItem takes the flagged
  // one, and just when the URL names a target: T:\deploy\a.txt gives 3 with target= and -1
  // without. T:\proj\one\a.txt gives 1 by path and -1 from the other lookup, because one.qxt is
  // not flagged. The folder itself counts as inside, while its parent T:\proj does not.
  const Case cases[] = {
      {"file below the second folder", u"file://T:\\proj\\two\\a.txt?type=File", 2, -1},
      {"the folder itself, another case", u"file://t:\\PROJ\\ONE?type=Folder", 1, -1},
      {"beside every folder", u"file://T:\\proj\\three\\a.txt?type=File", -1, -1},
      {"shorter than the folder", u"file://T:\\proj?type=Folder", -1, -1},
      {"below the deploy folder, shown under a target", u"file://T:\\deploy\\a.txt?type=File&target=T:\\work\\deploy.qxt",
       -1, 3},
      {"below the deploy folder, not under a target", u"file://T:\\deploy\\a.txt?type=File", -1, -1},
      {"below a folder target, under a target", u"file://T:\\proj\\one\\a.txt?type=File&target=T:\\work\\one.qxt", 1,
       -1},
      {"no path", u"file://?type=Computer&target=T:\\work\\deploy.qxt", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IUB_ProviderItem> item = Item(u"File", u"x", c.url);
    InterfacePtr<IUnknown> found;
    EXPECT_EQ(c.byPath >= 0 ? 1 : 0, m_lookup->FindItemByPath(item.Get(), found.Out()));
    EXPECT_EQ(c.byPath >= 0 ? workspace.Target(c.byPath) : nullptr, found.Get());
    // The same pointer takes both answers, so a miss here has to leave it null and not the target
    // found by path.
    EXPECT_EQ(c.ofItem >= 0 ? 1 : 0, m_lookup->FindTargetOfItem(item.Get(), found.Out()));
    EXPECT_EQ(c.ofItem >= 0 ? workspace.Target(c.ofItem) : nullptr, found.Get());
    EXPECT_EQ(c.byPath >= 0 ? 1 : 0, m_lookup->FindItemByPath(item.Get()));  // the out is optional
  }
}

TEST_F(TargetSearchTest, ATargetWithAnEmptyFolderHoldsNothing) {
  // An empty text is a prefix of every path, so a plain prefix test would put T:\any\a.txt in this
  // target. The flag and the target= part are both set, which leaves the empty folder as the
  // reason for the miss.
  fakes::FakeWorkspace workspace(m_services.Get(), {{u"T:\\work\\odd.qxt", u"", true, nullptr}});
  InterfacePtr<IUB_ProviderItem> item = Item(u"File", u"x", u"file://T:\\any\\a.txt?type=File&target=T:\\work\\odd.qxt");
  EXPECT_EQ(0, m_lookup->FindTargetOfItem(item.Get()));
}

TEST_F(WorkspaceLookupTest, TheHostsTargetsAreBoundToNoFolder) {
  OpenWorkspace();
  // The URL names an open target and the file lies beside it, but neither counts without a folder
  // bound to the target.
  InterfacePtr<IUB_ProviderItem> item = Item(u"File", u"x", u"file://T:\\work\\notes.txt?type=File&target=T:\\work\\app.qxt");
  EXPECT_EQ(0, m_utilities->FindItemByPath(item.Get()));
  EXPECT_EQ(0, m_utilities->FindTargetOfItem(item.Get()));
}

}  // namespace
}  // namespace itemstest
