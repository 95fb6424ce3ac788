// How the IDE shows its compiler's messages: the output window while an edit of objects shows them, any
// output window it is handed, and the message box of a failed build.
#include <qxhost/host.h>
#include <qxsys190.h>

#include "compiler_fixture.h"
#include "testkit/automation_guard.h"

namespace {

// Follows compiler messages from the list of the IDE's compiler to the places where a user sees
// them. SetUp creates a host, lends its context the session of the base fixture and writes a
// window that does not compile; FailCompile then puts a message on the list when a test wants one.
// The tests read the result back from the host's output windows or from a guard that answers
// message boxes.
class PresentationTest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    m_context = m_host->Context();
    ASSERT_NE(nullptr, m_context->compiler);
    m_ide = static_cast<CmpCompiler*>(m_context->compiler);
    m_context->vm = m_session;
    Write(m_app, {{u"w_bad.srw", std::u16string(kBrokenWindow)}});
  }
  void TearDown() override {
    // The session belongs to the base fixture, so the context lets go of it before the host is
    // destroyed and the base is torn down. The check is needed because TearDown also runs when
    // SetUp stopped at a failed assertion.
    if (m_context) m_context->vm = nullptr;
    m_host.reset();
    CompilerTest::TearDown();
  }
  void FailCompile() { ASSERT_EQ(0, VmRegenerateEntry(m_session, m_app.c_str(), u"w_bad.win")); }
  // The caller must release the window it gets. Null means that there is no output service or no
  // such window.
  IQX_OutputWindow* OutputWindow(const char16_t* name) {
    void* found = nullptr;
    if (FAILED(m_host->Services()->QueryService(IID_IQX_OutputService, &found))) return nullptr;
    auto* service = static_cast<IQX_OutputService*>(found);
    IQX_OutputWindow* window = nullptr;
    service->GetWindow(name, 0, &window);
    service->Release();
    return window;
  }

  std::unique_ptr<qxhost::IdeHost> m_host;
  IdeContext* m_context = nullptr;
  CmpCompiler* m_ide = nullptr;
};

TEST_F(PresentationTest, AnEditShowsTheListInTheOutputWindowWhileItLasts) {
  // Nothing to show: nothing is shown.
  SysObjectBeginEdit(m_context, nullptr);
  EXPECT_EQ(0u, m_ide->options & CMP_OPTION_LIST_SHOWN);
  EXPECT_TRUE(m_host->OutputTabs(u"Default").empty());

  FailCompile();
  // Set beforehand to show that beginning and ending an edit change only CMP_OPTION_LIST_SHOWN and
  // leave the other options alone.
  m_ide->options |= CMP_OPTION_NO_INFORMATION;
  // A null context still brings the list to the host's output window.
  SysObjectBeginEdit(nullptr, m_host->Frame());
  EXPECT_EQ(std::vector<std::u16string>{BrokenWindowMessage(m_app)}, m_host->OutputLines(u"Default", u"Errors"));
  EXPECT_EQ(static_cast<DWORD>(CMP_OPTION_LIST_SHOWN | CMP_OPTION_NO_INFORMATION), m_ide->options);
  SysObjectEndEdit(m_context, m_host->Frame());
  EXPECT_EQ(static_cast<DWORD>(CMP_OPTION_NO_INFORMATION), m_ide->options);

  // A window that shows a tab already gets the list in it.
  IQX_OutputWindow* window = OutputWindow(u"Default");
  ASSERT_NE(nullptr, window);
  window->StartTab(u"Regenerate", u"Regenerate");
  window->WriteLine(u"Regenerating Object w_bad");
  SysObjectBeginEdit(m_context, nullptr);
  window->Release();
  // The message follows the line already in the tab; no "Errors" tab is needed.
  EXPECT_EQ((std::vector<std::u16string>{u"Regenerating Object w_bad", BrokenWindowMessage(m_app)}),
            m_host->OutputLines(u"Default", u"Regenerate"));
  EXPECT_NE(0u, m_ide->options & CMP_OPTION_LIST_SHOWN);
}

TEST_F(PresentationTest, TheListIsHandedToAnyOutputWindow) {
  FailCompile();
  EXPECT_EQ(1, CmpCompileEntry(m_ide));
  EXPECT_EQ(1, CmpAddError(m_ide, 767, m_app.c_str(), u"w_main.win"));
  IQX_OutputWindow* window = OutputWindow(u"Painter");
  ASSERT_NE(nullptr, window);
  // Two messages are handed over: the one of the failed compile and the one added as 767. The
  // added one has no line number in its text.
  EXPECT_EQ(2, SysCollectCompileMessages(m_context, window));
  window->Release();
  EXPECT_EQ((std::vector<std::u16string>{BrokenWindowMessage(m_app), m_app + u"(w_main.win): entry open in a painter"}),
            m_host->OutputLines(u"Painter"));
  // Handing them over does not take them from the list.
  EXPECT_EQ(2, m_ide->messageCount);
}

TEST_F(PresentationTest, AFailedBuildShowsTheListInAMessageBox) {
  testkit::AutomationGuard guard;
  // The answer is registered before the call that opens the box. With an empty list the text is
  // the bare sentence.
  guard.OnMessageBox(u"The build failed.", IDOK);
  EXPECT_EQ(IDOK, SysBuildDynamicLibrary(m_context, nullptr));

  FailCompile();
  guard.OnMessageBox(u"The build failed.\r\n\r\n" + BrokenWindowMessage(m_app), IDOK);
  EXPECT_EQ(IDOK, SysReportBuildFailure(m_context, m_host->Frame()));

  // One message from FailCompile and 20 more make 21. The box ends with "(1 more)", so it shows 20
  // of them and counts the rest.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(1, CmpAddError(m_ide, 765, m_app.c_str(), u"w_main.win"));
  guard.OnMessageBox(u"regeneration failed\r\n(1 more)", IDOK);
  EXPECT_EQ(IDOK, SysBuildDynamicLibrary(m_context, nullptr));
}

}  // namespace
