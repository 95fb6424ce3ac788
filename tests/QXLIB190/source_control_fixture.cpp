// source_control_fixture.cpp - the workspace, host, painter service and engine of the Git/Subversion user
// interface's tests.
#include "source_control_fixture.h"

#include <qxhost/workspace_files.h>

#include "fakes/scc_fakes.h"
#include "framework/browser/painter_service.h"
#include "providers/workspace_items.h"

namespace providerstest {

// Builds the surroundings the source-control tests share and takes them down again. SetUp resets
// the fakes and switches the module's workspace items on; a test then calls StartWorkspace, which
// writes libraries, targets and workspaces to the test drive, opens one workspace in the host and
// adds the painter service and the engine. The item helpers turn paths into provider items through
// the host's services, so they come after StartWorkspace. TearDown undoes the steps, with the base
// class last.
void SourceControlWorkspaceTest::SetUp() {
  FileProviderTest::SetUp();
  fakes::ResetSccFakes();
  treetest::g_moduleWorkspaceItems = true;
}

void SourceControlWorkspaceTest::TearDown() {
  // The engine was built on the host's context, so it goes while that context still exists.
  m_engine.reset();
  // The painter is null when a test never called StartWorkspace or when an ASSERT there ended it
  // early.
  if (m_painter) {
    Services()->RevokeService(qxlib::kPainterService);
    m_painter->Release();
    m_painter = nullptr;
  }
  fakes::ResetSccFakes();
  treetest::g_moduleWorkspaceItems = false;
  FileProviderTest::TearDown();
}

void SourceControlWorkspaceTest::StartWorkspace(DWORD flags) {
  StartFileHost(flags);
  MakeFolder("demo/site");
  MakeFolder("other");
  MakeLibrary(u"demo\\app.qxl", {{u"w_main.win", u""}, {u"p_app.jjj", u""}, {u"x_proxy.xxy", u""}});
  MakeLibrary(u"demo\\shared.qxl", {{u"f_tax.fun", u""}});
  // No target below lists this library, so a workspace scan must not report it.
  MakeLibrary(u"demo\\run.qxd", {{u"w_main.win", u""}});
  MakeLibrary(u"other\\other.qxl", {{u"w_other.win", u""}});
  qxhost::TargetDefinition app{Path(u"demo\\app.qxt"), u"app", Path(u"demo\\app.qxl"),
                               {Path(u"demo\\app.qxl"), Path(u"demo\\shared.qxl")}};
  // This target has no libraries; its content is the folder set on the next line.
  qxhost::TargetDefinition site{Path(u"demo\\site.qxt"), u"site", {}, {}};
  site.folder = Path(u"demo\\site");
  ASSERT_TRUE(qxhost::WriteTargetFile(app));
  ASSERT_TRUE(qxhost::WriteTargetFile(site));
  qxhost::WorkspaceDefinition workspace{Path(u"demo\\demo.qxw"), {app.path, site.path}, app.path};
  ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
  qxhost::WorkspaceDefinition elsewhere{Path(u"other\\other.qxw"), {}, {}};
  ASSERT_TRUE(qxhost::WriteWorkspaceFile(elsewhere));
  // OpenWorkspace answers with a text that is empty on success. The target and workspace files
  // must be on the drive by now.
  ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
  m_painter = new treetest::FakePainter();
  Services()->RegisterService(qxlib::kPainterService, m_painter);
  m_engine = std::make_unique<fakeengine::FakeEngine>(Context());
  ASSERT_TRUE(m_engine->Loaded()) << "qxtestengine.so must lie beside the test program";
}

// The path goes into the URL unchecked, so a test can pass a name that matches no file. On failure
// the returned pointer may be empty.
InterfacePtr<IUB_ProviderItem> SourceControlWorkspaceTest::WorkspaceItem(const std::u16string& path) {
  InterfacePtr<IUB_ProviderItem> item;
  EXPECT_EQ(S_OK, FP_CreateWorkspaceItem(Services(), Str((u"file://" + path).c_str()).Get(), 0, IID_IUB_ProviderItem,
                                         reinterpret_cast<void**>(item.Out())));
  return item;
}

InterfacePtr<IUB_ProviderItem> SourceControlWorkspaceTest::TargetItem(const std::u16string& path) {
  InterfacePtr<IUB_ProviderItem> item;
  EXPECT_EQ(S_OK, FP_CreateTargetItem(Services(), Str((u"file://" + path).c_str()).Get(), -1, 0, IID_IUB_ProviderItem,
                                      reinterpret_cast<void**>(item.Out())));
  return item;
}

InterfacePtr<IUB_ProviderItem> SourceControlWorkspaceTest::EntryItem(const std::u16string& library,
                                                                     const char16_t* object, const char16_t* type) {
  return ItemOf(u"qxl://" + library + u"?object=" + object + u"&type=" + type);
}

}  // namespace providerstest
