// utilities_source_control_test.cpp - the source-control status of the file an item stands for: which
// file is asked about, in which mode, and who is told afterwards.
#include "utilities_fixture.h"

namespace itemstest {
namespace {

using fakes::RefreshCall;

// Checks which file ItemUtilities derives from an item when source control is asked about it, and
// what the caller gets back. SetUp opens the fixture's workspace, makes a fake client and installs
// a fake status view. The fakes log refreshes, cached queries and view notifications in the shared
// fakes::Scc() state, which the tests read back. ResolveItemContext is the path that refreshes
// through a given client; ResolveItemLocation takes no client and uses the workspace's own.
class SourceControlStatusTest : public UtilitiesTest {
 protected:
  void SetUp() override {
    UtilitiesTest::SetUp();
    OpenWorkspace();
    m_client = fakes::NewSccClient(true);
    m_utilities->SetStatusView(fakes::NewStatusView().Get());
  }
  void TearDown() override {
    m_client.Reset();
    UtilitiesTest::TearDown();
  }

  InterfacePtr<IUB_ProviderItem> WorkspaceItem() {
    return Item(u"Workspaces", u"demo", u"file://T:\\work\\demo.qxw?type=Workspaces");
  }

  InterfacePtr<IUnknown> m_client;
};

TEST_F(SourceControlStatusTest, EachKindOfItemIsAskedByItsFile) {
  struct Case {
    const char* name;
    const char16_t* type;
    const char16_t* url;
    // Passed on as the last argument. The fourth field of the expected call shows its effect: 0
    // gives 4, while 1 and 7 both give 5, so the flag's value is not handed through as it is.
    LONG flag;
    RefreshCall call;
    // True in the rows for the open workspace and its target; a library entry, a plain file and a
    // workspace file that is not open are refreshed without telling the view.
    bool statusViewTold;
  };
  // For a library entry the file sits beside the library: T:\libs\app.qxl with object w_main and
  // type Window gives T:\libs\w_main.srw, and the library and the bare file name go along as
  // second and third field.
  const Case cases[] = {
      // The open workspace's root item carries the IDE's display text; its status is that of its file.
      {"workspace", u"Workspaces", u"file://demo (T:\\work).qxw?type=Workspaces", 0,
       {u"T:\\work\\demo.qxw", u"<null>", u"<null>", 4, 1}, true},
      {"workspace, flagged", u"Workspaces", u"file://demo (T:\\work).qxw?type=Workspaces", 1,
       {u"T:\\work\\demo.qxw", u"<null>", u"<null>", 5, 1}, true},
      {"target", u"Targets", u"file://T:\\work\\tools.qxt?type=Targets", 0,
       {u"T:\\work\\tools.qxt", u"<null>", u"<null>", 4, 1}, true},
      {"library entry", u"Window", u"qxl://T:\\libs\\app.qxl?object=w_main&type=Window", 0,
       {u"T:\\libs\\w_main.srw", u"T:\\libs\\app.qxl", u"w_main.srw", 4, 1}, false},
      {"plain file", u"File", u"file://T:\\work\\notes.txt?type=File", 7,
       {u"T:\\work\\notes.txt", u"<null>", u"<null>", 5, 1}, false},
      {"a workspace file that is not the open one", u"Workspaces", u"file://T:\\work\\old.qxw?type=Workspaces", 0,
       {u"T:\\work\\old.qxw", u"<null>", u"<null>", 4, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log grows with each call and the check below wants exactly one refresh, so it is emptied
    // for each row.
    fakes::ResetSccFakes();
    LONG status = 0;
    WCHAR version[qxlib::kEntryPartCapacity] = u"stale";
    m_utilities->ResolveItemContext(m_client.Get(), Item(c.type, u"x", c.url).Get(), &status, version, c.flag);
    EXPECT_EQ((std::vector<RefreshCall>{c.call}), fakes::Scc().refreshes);
    EXPECT_EQ(0x1001, status);
    EXPECT_EQ(std::u16string(u"1.4"), version);
    EXPECT_EQ(c.statusViewTold ? std::vector<std::u16string>{c.call.path} : std::vector<std::u16string>{},
              fakes::Scc().statusViewPaths);
  }
}

TEST_F(SourceControlStatusTest, NothingIsAskedUnlessTheIdeWorksWithWorkspacesAndTheClientHasOperations) {
  struct Case {
    const char* name;
    DWORD flags;
    bool client;
    bool operations;
  };
  // Each row breaks one condition and keeps the other two.
  const Case cases[] = {{"reduced mode", kContextReducedA, true, true},
                        {"no client", kContextWorkspace, false, true},
                        {"client without its operations", kContextWorkspace, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_host->Context()->ContextFlags = c.flags;
    InterfacePtr<IUnknown> client = c.client ? fakes::NewSccClient(c.operations) : InterfacePtr<IUnknown>();
    LONG status = 0;
    // Text that must be gone afterwards: the outputs are set to -1 and an empty version even
    // though nothing is asked.
    WCHAR version[qxlib::kEntryPartCapacity] = u"stale";
    m_utilities->ResolveItemContext(client.Get(), WorkspaceItem().Get(), &status, version, 0);
    EXPECT_EQ(-1, status);
    EXPECT_EQ(0, version[0]);
    EXPECT_TRUE(fakes::Scc().refreshes.empty());
  }
}

TEST_F(SourceControlStatusTest, AFailedRefreshTellsNobody) {
  // The fake still logs a refresh that it fails, so one call is expected together with status -1
  // and no notification. The version buffer is left out here.
  fakes::Scc().refreshResult = E_FAIL;
  LONG status = 0;
  m_utilities->ResolveItemContext(m_client.Get(), WorkspaceItem().Get(), &status, nullptr, 0);
  EXPECT_EQ(1u, fakes::Scc().refreshes.size());
  EXPECT_EQ(-1, status);
  EXPECT_TRUE(fakes::Scc().statusViewPaths.empty());
}

TEST_F(SourceControlStatusTest, AnItemWithoutFileIsNotAskedAbout) {
  LONG status = 0;
  m_utilities->ResolveItemContext(m_client.Get(), Item(u"Computer", u"x", u"file://?type=Computer").Get(), &status,
                                  nullptr, 0);
  EXPECT_EQ(-1, status);
  EXPECT_TRUE(fakes::Scc().refreshes.empty());
}

TEST_F(SourceControlStatusTest, CachedStatusOfTheSameFileFromTheWorkspacesClient) {
  LONG status = 0;
  WCHAR version[260] = {};
  m_utilities->ResolveItemLocation(WorkspaceItem().Get(), &status, version);
  EXPECT_TRUE(fakes::Scc().cachedPaths.empty());  // the workspace has no client

  fakes::Scc().workspaceHasClient = true;
  m_utilities->ResolveItemLocation(WorkspaceItem().Get(), &status, version);
  m_utilities->ResolveItemLocation(Item(u"Window", u"x", u"qxl://T:\\libs\\app.qxl?object=w_main&type=Window").Get(),
                                   &status, nullptr);
  // This URL has no path, so three calls leave two logged paths, and the values from the earlier
  // calls still stand below.
  m_utilities->ResolveItemLocation(Item(u"Computer", u"x", u"file://?type=Computer").Get(), &status, version);
  EXPECT_EQ((std::vector<std::u16string>{u"T:\\work\\demo.qxw", u"T:\\libs\\w_main.srw"}), fakes::Scc().cachedPaths);
  EXPECT_EQ(3, status);
  // The version text goes to the caller's buffer, which may be left out.
  EXPECT_EQ(u"4", std::u16string(version));
}

}  // namespace
}  // namespace itemstest
