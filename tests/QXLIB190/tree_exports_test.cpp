// tree_exports_test.cpp - making a tree browser through its export, and the refresh export the
// source-control engine calls.
#include <gtest/gtest.h>

#include "framework/tree/tree_browser.h"
#include "tree_fixture.h"

namespace treetest {
namespace {

using TreeExportsTest = TreeBrowserTest;

// Trees are made through the creating export and refreshed through the engine's one, and both are
// tried in good and bad conditions. A creation that fails must clear the caller's pointer and
// leave no browser alive; one that succeeds must give an object reachable through each interface
// it offers. The refresh must read the tree again while the window exists and do nothing once it
// is closed.
TEST_F(TreeExportsTest, AFailedCreationLeavesNothingBehind) {
  // Destroyed on the next line, which leaves a handle that is not null but names no window.
  HWND gone = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  struct Case {
    const char* name;
    IID iid;
    HWND host;
    HRESULT result;
  };
  const Case kCases[] = {
      {"an interface the browser lacks", IID_IQX_IdleService, m_window, E_NOINTERFACE},
      {"a host window that is gone", IID_IUB_Browser, gone, E_FAIL},
  };
  LONG browsers = CUB_Browser::LiveCount();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A non-null start value shows that the export itself writes null on failure and does not
    // leave the pointer as it was.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(c.result, PL_CreateTreeBrowser(Services(), c.iid, c.host, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(browsers, CUB_Browser::LiveCount());
  }
  EXPECT_EQ(E_POINTER, PL_CreateTreeBrowser(Services(), IID_IUB_Browser, m_window, nullptr));
}

TEST_F(TreeExportsTest, TheBrowserAnswersItsInterfaces) {
  struct Case {
    const char* name;
    IID iid;
  };
  const Case kCases[] = {{"browser", IID_IUB_Browser}, {"property set", IID_IQX_PropertySet},
                         {"subscriber", IID_IQX_Subscriber}, {"unknown", IID_IUnknown}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    IUnknown* out = nullptr;
    ASSERT_EQ(S_OK, PL_CreateTreeBrowser(Services(), c.iid, m_window, reinterpret_cast<void**>(&out)));
    ASSERT_TRUE(out);
    InterfacePtr<IUB_Browser> browser;
    // Whatever interface was asked for, the browser must be reachable from it.
    ASSERT_EQ(S_OK, out->QueryInterface(IID_IUB_Browser, reinterpret_cast<void**>(browser.Out())));
    HWND control = nullptr;
    browser->GetControl(&control);
    WCHAR className[64] = {};
    GetClassNameW(control, className, 64);
    EXPECT_EQ(std::u16string(qxlib::kTreeControlClass), className);
    HWND window = nullptr;
    browser->GetWindow(&window);
    // Each case makes its own browser in the same host window, so its window is destroyed before
    // the next one is made. The references are let go after that.
    DestroyWindow(window);
    out->Release();
  }
}

TEST_F(TreeExportsTest, TheEnginesRefreshRebuildsTheTree) {
  m_model->AddChild(u"T:\\root", u"T:\\root\\a");
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  int before = m_model->Listings(u"T:\\root");
  EXPECT_EQ(S_OK, QX_TreeBrowser_OnNotify(m_browser.Get()));
  // One refresh is one more listing of the root.
  EXPECT_EQ(before + 1, m_model->Listings(u"T:\\root"));
  EXPECT_EQ(E_FAIL, QX_TreeBrowser_OnNotify(nullptr));
}

TEST_F(TreeExportsTest, AClosedBrowserIgnoresTheEngine) {
  // The engine holds the browser after its window went, as it keeps the first tree it was given.
  m_model->AddChild(u"T:\\root", u"T:\\root\\a");
  ASSERT_EQ(S_OK, OpenRoot(u"T:\\root"));
  // This extra reference keeps the object alive after its window is closed, as the engine's would.
  InterfacePtr<IUB_Browser> held = m_browser;
  CloseBrowser();
  int before = m_model->Listings(u"T:\\root");
  EXPECT_EQ(S_FALSE, QX_TreeBrowser_OnNotify(held.Get()));
  for (LONG event : {qxlib::kEventRebuild, qxlib::kEventRebuildToTop, qxlib::kEventCurrentTargetChanged}) {
    InterfacePtr<IQX_Subscriber> subscriber;
    ASSERT_EQ(S_OK, held->QueryInterface(IID_IQX_Subscriber, reinterpret_cast<void**>(subscriber.Out())));
    EXPECT_EQ(S_FALSE, subscriber->OnNotify(event, 0, 0));
  }
  EXPECT_EQ(before, m_model->Listings(u"T:\\root"));
  // A plain refresh reports success on a closed browser, while the notices above report S_FALSE.
  // Its result therefore does not tell a caller that the tree is gone.
  EXPECT_EQ(S_OK, held->Refresh(0));
  InterfacePtr<IUB_ProviderItem> root;
  EXPECT_EQ(E_FAIL, held->GetRootItem(root.Out()));
}

}  // namespace
}  // namespace treetest
