// The engine's dialog callbacks (slots 3, 4, 5, 8 and 9) when the IDE object cannot give them a context, and
// when the engine leaves out the title or caption.
#include <gtest/gtest.h>

#include <automation.h>
#include <qxhost/host.h>
#include <qxshr190/services.h>
#include <qxsys190/context.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/holders/interface_ptr.h"
#include "sourcecontrol_interfaces.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

extern "C" void* CreateSourceControlInterface(SHORT type);

namespace {

using namespace SourceControlNS;

// The IDE host is created before the dialogs' interface is asked for, and the interface is
// released before the host goes.
class DialogCallbacksTest : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    m_ui = static_cast<ISourceControlUserUI*>(CreateSourceControlInterface(0));
    ASSERT_NE(nullptr, m_ui);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp has failed, so the interface may still be
    // null.
    if (m_ui) m_ui->Release();
    m_host.reset();
    Sandbox::TearDown();
  }

  std::unique_ptr<qxhost::IdeHost> m_host;
  ISourceControlUserUI* m_ui = nullptr;
  std::unique_ptr<SVN_USER_INFO> m_svn = std::make_unique<SVN_USER_INFO>();
  std::unique_ptr<GIT_USER_INFO> m_git = std::make_unique<GIT_USER_INFO>();
  // These are plain pointers into the two records above, and the list below points to this array.
  // Members are initialized in the order they are declared, so the records must stay before the
  // array.
  USER_INFO* m_records[2] = {m_svn.get(), m_git.get()};
  USER_INFO_LIST m_list{m_records, 2};
};

// Neither no object nor an object that answers no context opens anything; each slot answers 0 and leaves the
// caller's out values alone.
TEST_F(DialogCallbacksTest, WithoutAContextNothingOpens) {
  InterfacePtr<IQX_ServiceContainer> empty;
  ASSERT_EQ(S_OK, ShrCreateServiceContainer(empty.Out()));
  // Filled to the full length passed to the slot, so that even a single terminator written into
  // either buffer would show in the comparison below.
  std::u16string author(1024, u'a'), email(1024, u'e');
  LONG system = 7, upload = 7;
  struct Slot {
    const char* name;
    std::function<LONG(IUnknown*)> call;
  };
  const Slot slots[] = {
      {"3 system type", [&](IUnknown* object) { return m_ui->SelectSystemType(&system, &upload, object); }},
      {"4 log-on", [&](IUnknown* object) { return m_ui->ShowLoginDialog(object, 2, &m_list, u"Git Login"); }},
      {"5 connect",
       [&](IUnknown* object) { return m_ui->ShowConnectWorkspaceDialog(object, 1, &m_list, u"Connect to Workspace"); }},
      {"8 settings", [&](IUnknown* object) { return m_ui->ShowSettingsDialog(object, 2, 0, u"Settings"); }},
      {"9 author",
       [&](IUnknown* object) { return m_ui->ShowGitUserInfoDialog(object, author.data(), 1024, email.data(), 1024, 0); }},
  };
  const std::pair<const char*, IUnknown*> objects[] = {{"no object", nullptr}, {"an empty container", empty.Get()}};
  // Stays in place for all slots and both objects, so the empty list of seen dialogs at the end
  // covers every call.
  testkit::AutomationGuard none;  // any dialog fails the test
  for (const auto& [objectName, object] : objects) {
    for (const Slot& slot : slots) {
      SCOPED_TRACE(std::string(slot.name) + ", " + objectName);
      EXPECT_EQ(0, slot.call(object));
    }
  }
  EXPECT_EQ(std::u16string(1024, u'a'), author);
  EXPECT_EQ(std::u16string(1024, u'e'), email);
  EXPECT_EQ(7, upload);
  EXPECT_EQ(std::vector<std::string>{}, none.Seen());
}

// A title or caption the engine leaves out gives the dialog an empty title (their templates have none).
TEST_F(DialogCallbacksTest, TitlesLeftOut) {
  // The running host's own service provider, so that here the dialogs do find a context and open.
  IUnknown* ideObject = SysGetContext()->serviceProvider;
  struct Case {
    const char* name;
    std::function<LONG()> call;
  };
  const Case cases[] = {
      {"4 log-on", [&] { return m_ui->ShowLoginDialog(ideObject, 2, &m_list, nullptr); }},
      {"5 connect", [&] { return m_ui->ShowConnectWorkspaceDialog(ideObject, 2, &m_list, nullptr); }},
      {"8 settings", [&] { return m_ui->ShowSettingsDialog(ideObject, 2, 0, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tells a dialog with an empty title from no dialog at all. The answer could not do that,
    // since a cancelled dialog and a missing context both give 0.
    std::u16string shown = u"<not shown>";
    LONG answer = -1;
    {
      testkit::AutomationGuard guard;
      // The handler has to be in place before the call, which does not return until the dialog is
      // closed; the click on Cancel closes it.
      guard.OnDialog(u"", [&](const automation::Modal& modal) {
        shown = modal.caption;
        ASSERT_TRUE(automation::Click(GetDlgItem(modal.window, IDCANCEL)));
      });
      answer = c.call();
    }
    EXPECT_EQ(0, answer);
    EXPECT_EQ(u"", shown);
  }
}

}  // namespace
