// context_test.cpp - the workspace object that a context's services hold.
#include <ide_objects.h>
#include <qxsys190.h>

#include "testkit/testkit.h"

namespace {

class ContextTest : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    ASSERT_EQ(S_OK, ShrCreateServiceContainer(&m_services));
    m_context.serviceProvider = m_services;
    m_previous = SysGetContext();
  }
  void TearDown() override {
    SysSetContext(m_previous);
    if (m_services) m_services->Release();
    Sandbox::TearDown();
  }
  IQX_ServiceContainer* m_services = nullptr;
  IdeContext m_context{};
  IdeContext* m_previous = nullptr;
};

TEST_F(ContextTest, TheWorkspaceComesFromTheContextsServices) {
  SysSetContext(nullptr);
  EXPECT_EQ(nullptr, SysGetWorkspace(nullptr));
  EXPECT_EQ(nullptr, SysGetWorkspace(&m_context));  // no workspace service yet

  IStringObject* workspace = nullptr;
  ASSERT_EQ(S_OK, ShrStringCreate(u"T:\\demo.qxw", &workspace));
  ASSERT_EQ(S_OK, m_services->RegisterService(IID_IQX_IdeWorkspace, workspace));
  for (IdeContext* asked : {&m_context, static_cast<IdeContext*>(nullptr)}) {
    SysSetContext(&m_context);
    IUnknown* found = SysGetWorkspace(asked);
    EXPECT_EQ(static_cast<IUnknown*>(workspace), found);
    // The caller's reference: after it and the container's go, only the test's is left.
    if (found) found->Release();
  }
  m_services->RevokeService(IID_IQX_IdeWorkspace);
  EXPECT_EQ(0u, workspace->Release());
}

}  // namespace
