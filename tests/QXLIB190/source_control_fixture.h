// source_control_fixture.h - a workspace on the test's drive, open in a host with the painter's service and
// the scripted source-control engine, for the Git/Subversion user interface's tests.
#pragma once

#include <memory>
#include <string>

#include "fakeengine/fake_engine.h"
#include "file_provider_fixture.h"
#include "tree_fixture.h"

namespace providerstest {

class SourceControlWorkspaceTest : public FileProviderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // demo.qxw with the targets app (libraries app.qxl and shared.qxl) and site (bound to the folder site),
  // open in a host of the flags; other\other.qxl and other\other.qxw lie outside it, demo\run.qxd is a runtime
  // library.
  void StartWorkspace(DWORD flags);
  fakeengine::Script& Engine() { return **m_engine; }

  InterfacePtr<IUB_ProviderItem> WorkspaceItem(const std::u16string& path);
  InterfacePtr<IUB_ProviderItem> TargetItem(const std::u16string& path);
  InterfacePtr<IUB_ProviderItem> EntryItem(const std::u16string& library, const char16_t* object,
                                           const char16_t* type);

  treetest::FakePainter* m_painter = nullptr;
  std::unique_ptr<fakeengine::FakeEngine> m_engine;
};

}  // namespace providerstest
