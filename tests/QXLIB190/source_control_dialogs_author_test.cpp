// The Git author dialog and the system choice as the engine opens them, through the user-interface
// callbacks' slots 3 and 9, answered as a person would; and what the dialog callbacks (3, 4, 5, 8, 9) do
// without a context or with a title left out.
#include <painter_exports.h>
#include <gtest/gtest.h>

#include <automation.h>
#include <qxhost/host.h>
#include <qxshr190/services.h>
#include <qxsys190/context.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "sourcecontrol_interfaces.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"


namespace {

using namespace SourceControlNS;

std::u16string TextOf(HWND window) {
  WCHAR text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

class AuthorAndSystemDialogTest : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    // The returned pointer carries a reference that the fixture owns and gives back in TearDown.
    m_ui = static_cast<ISourceControlUserUI*>(CreateSourceControlInterface(0));
    ASSERT_NE(nullptr, m_ui);
  }
  void TearDown() override {
    // The check is needed because a failed assertion in SetUp can leave the pointer null. The
    // interface is released while the host still exists.
    if (m_ui) m_ui->Release();
    m_host.reset();
    Sandbox::TearDown();
  }

  // The object the dialogs get their IDE context from. It is read anew on each call, so it needs
  // the host that SetUp created.
  IUnknown* IdeObject() const { return SysGetContext()->serviceProvider; }

  // Slot 9 with the engine's 1024-character record fields, answered while it is open.
  LONG AskAuthor(std::function<void(HWND)> answer, LONG capacity = 1024,
                 std::function<void(testkit::AutomationGuard&)> alsoExpect = {}) {
    // The dialog is modal and ShowGitUserInfoDialog returns only when it closes, so the handler
    // that answers it has to be registered before the call.
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Author Information", [&](const automation::Modal& modal) { answer(modal.window); });
    // Further expectations go into the same guard, which lets a message box raised while the
    // dialog is open be answered as well.
    if (alsoExpect) alsoExpect(guard);
    // Both buffers go in and out: the dialog opens with their texts and OK writes the fields back.
    // The capacity passed may be smaller than the 1024 characters really there.
    return m_ui->ShowGitUserInfoDialog(IdeObject(), m_author.data(), capacity, m_email.data(), capacity, 0);
  }
  LONG ChooseSystem(std::function<void(HWND)> answer) {
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Add to Source Control", [&](const automation::Modal& modal) { answer(modal.window); });
    return m_ui->SelectSystemType(&m_system, &m_upload, IdeObject());
  }
  // Refills both buffers with zeros first, so nothing of an earlier case remains. The copy adds no
  // terminator; the zeros behind the text serve as one, so a text must be shorter than 1024
  // characters.
  void SetRecord(const std::u16string& author, const std::u16string& email) {
    m_author.assign(1024, u'\0');
    m_email.assign(1024, u'\0');
    author.copy(m_author.data(), author.size());
    email.copy(m_email.data(), email.size());
  }
  // Going through c_str cuts the 1024-character buffer at its first zero, so it compares equal to
  // a plain text.
  std::u16string Author() const { return m_author.c_str(); }
  std::u16string Email() const { return m_email.c_str(); }

  std::unique_ptr<qxhost::IdeHost> m_host;
  ISourceControlUserUI* m_ui = nullptr;
  std::u16string m_author = std::u16string(1024, u'\0');
  std::u16string m_email = std::u16string(1024, u'\0');
  // The start value -1 is none of the systems the dialog reports, so a test can tell whether the
  // call wrote here.
  LONG m_system = -1;
  LONG m_upload = -1;
};

// The fields open with the record's texts and OK hands back what they hold: unchanged, blanks as they are,
// and at most 120 characters.
TEST_F(AuthorAndSystemDialogTest, AuthorOkHandsBackTheFieldsCutTo120) {
  const std::u16string long121(121, u'a');
  struct Case {
    const char* name;
    std::u16string typedName, typedEmail;  // empty: leave the field as it opened
    std::u16string author, email;
  };
  // In the last case the name has 121 characters and the email 123. Both are cut to 120, so the
  // email loses its "@x" and comes back as 120 times "a".
  const Case cases[] = {
      {"unchanged", u"", u"", u"Ada Lovelace", u"ada@example.org"},
      {"blanks only", u"   ", u"  ", u"   ", u"  "},
      {"121 characters", long121, long121 + u"@x", long121.substr(0, 120), (long121 + u"@x").substr(0, 120)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OK of the previous case has overwritten the record, so each case needs it set again.
    SetRecord(u"Ada Lovelace", u"ada@example.org");
    std::u16string shownName, shownEmail;
    LONG answer = AskAuthor([&](HWND dialog) {
      // The fields are read before anything is typed, to catch what the dialog opened with.
      // Control 1004 holds the name and 1006 the email.
      shownName = TextOf(GetDlgItem(dialog, 1004));
      shownEmail = TextOf(GetDlgItem(dialog, 1006));
      if (!c.typedName.empty()) {
        ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, 1004), c.typedName));
      }
      if (!c.typedEmail.empty()) {
        ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, 1006), c.typedEmail));
      }
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    });
    EXPECT_EQ(1, answer);
    EXPECT_EQ(u"Ada Lovelace", shownName);
    EXPECT_EQ(u"ada@example.org", shownEmail);
    EXPECT_EQ(c.author, Author());
    EXPECT_EQ(c.email, Email());
  }
}

// An empty field warns, owned by the dialog, and takes the focus with its text selected; the dialog stays.
TEST_F(AuthorAndSystemDialogTest, AuthorEmptyFieldWarnsAndTakesTheFocus) {
  struct Case {
    int emptied;
    std::u16string warning;
  };
  const Case cases[] = {{1004, u"Author Name cannot be empty."}, {1006, u"Author Email cannot be empty."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emptied);
    SetRecord(u"Ada", u"ada@example.org");
    std::u16string warned;
    HWND warningOwner = nullptr, focus = nullptr, shownDialog = nullptr, shownField = nullptr;
    DWORD selection = 0;
    bool stillOpen = false;
    auto expectWarning = [&](testkit::AutomationGuard& guard) {
      // The box is matched by its warning text. Its caption and owner are kept in locals and
      // checked after the dialog has closed, and OK lets the author dialog carry on.
      guard.On(automation::ModalKind::MessageBox, c.warning, [&](const automation::Modal& box) {
        warned = box.caption;
        warningOwner = box.owner;
        automation::ClickButton(box.window, u"OK");
      });
    };
    LONG answer = AskAuthor([&](HWND dialog) {
      HWND field = GetDlgItem(dialog, c.emptied);
      shownDialog = dialog;
      shownField = field;
      ASSERT_TRUE(automation::ReplaceText(field, u""));
      // The other field gets a text of its own, so just one field is empty and only its warning
      // can come.
      SetWindowTextW(GetDlgItem(dialog, c.emptied == 1004 ? 1006 : 1004), u"kept");
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
      // By now the warning has been raised and answered inside the click, so this shows that the
      // first OK did not close the dialog.
      stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
      focus = GetFocus();
      // EM_GETSEL packs the start of the selection into the low word and the end into the high
      // word. In an emptied field a selection can only start at 0.
      selection = static_cast<DWORD>(SendMessageW(field, EM_GETSEL, 0, 0));
      // With the field filled again the second OK passes the check and ends the dialog, which is
      // where the answer 1 comes from.
      ASSERT_TRUE(automation::ReplaceText(field, u"typed later"));
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    }, 1024, expectWarning);
    EXPECT_EQ(1, answer);
    EXPECT_EQ(u"Source Control", warned);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shownDialog, warningOwner);
    EXPECT_EQ(shownField, focus) << "the field that was empty has the focus";
    EXPECT_EQ(0u, LOWORD(selection));
    // With 1004 emptied the author is what was typed after the warning; with 1006 emptied it is
    // the "kept" put into the name field before the first OK.
    EXPECT_EQ(c.emptied == 1004 ? u"typed later" : u"kept", Author());
  }
}

// Cancel leaves the buffers; a smaller buffer than the field's text gets no more than it holds; without an
// IDE context nothing opens.
TEST_F(AuthorAndSystemDialogTest, AuthorCancelSmallBufferAndNoContext) {
  SetRecord(u"Ada", u"ada@example.org");
  EXPECT_EQ(0, AskAuthor([](HWND dialog) {
              automation::ReplaceText(GetDlgItem(dialog, 1004), u"Somebody else");
              ASSERT_TRUE(automation::ClickButton(dialog, u"Cancel"));
            }));
  EXPECT_EQ(u"Ada", Author());
  EXPECT_EQ(u"ada@example.org", Email());

  SetRecord(u"", u"");
  // Index 8 is the first character past a capacity of 8. A write beyond the limit, even of a
  // terminator, would replace the mark.
  m_author[8] = m_email[8] = u'#';  // guards behind a capacity of 8
  EXPECT_EQ(1, AskAuthor(
                   [](HWND dialog) {
                     automation::ReplaceText(GetDlgItem(dialog, 1004), u"Grace Hopper");
                     automation::ReplaceText(GetDlgItem(dialog, 1006), u"grace@example.org");
                     ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
                   },
                   8));
  // "Grace H" has 7 characters and with its terminator fills the indexes 0 to 7 exactly.
  EXPECT_EQ(u"Grace H", Author());
  EXPECT_EQ(u'#', m_author[8]);
  EXPECT_EQ(u"grace@e", Email());
  EXPECT_EQ(u'#', m_email[8]);

  testkit::AutomationGuard none;  // any dialog would fail the test
  EXPECT_EQ(0, m_ui->ShowGitUserInfoDialog(nullptr, m_author.data(), 1024, m_email.data(), 1024, 0));
  m_system = 7;
  EXPECT_EQ(0, m_ui->SelectSystemType(&m_system, &m_upload, nullptr));
}

// Subversion is preselected, the upload box is never shown and always reported set; the system is written on
// OK only.
TEST_F(AuthorAndSystemDialogTest, SystemChoice) {
  struct Case {
    const char* name;
    int pick;  // -1: leave the preselection
    const char16_t* button;
    LONG answer, system, upload;
  };
  // Rows count from 0 and systems from 1, so row 1, Git, reports system 2. After Cancel the system
  // is 0 although it went in as -1, while the upload value keeps its -1.
  const Case cases[] = {
      {"default", -1, u"OK", 1, 1, 1},
      {"Git", 1, u"OK", 1, 2, 1},
      {"Git then Subversion", 0, u"OK", 1, 1, 1},
      {"cancel after a change", 1, u"Cancel", 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_system = -1;
    m_upload = -1;
    std::vector<std::u16string> rows;
    std::u16string prompt, selected;
    bool boxVisible = true, boxEnabled = true, boxChecked = false;
    LONG answer = ChooseSystem([&](HWND dialog) {
      HWND list = GetDlgItem(dialog, 1036);
      // Collects the rows in list order, because the picks below go by row number.
      for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
        WCHAR row[64] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
        rows.push_back(row);
      }
      prompt = TextOf(GetDlgItem(dialog, 114));
      selected = TextOf(list);
      HWND box = GetDlgItem(dialog, 241);
      // The box is hidden and disabled but still checked, so its three states are read apart from
      // each other while the dialog is open.
      boxVisible = IsWindowVisible(box);
      boxEnabled = IsWindowEnabled(box);
      boxChecked = IsDlgButtonChecked(dialog, 241) == BST_CHECKED;
      // Row 0 is already selected when the dialog opens. Selecting Git first makes the pick of
      // Subversion a real change back.
      if (c.pick == 0) {
        ASSERT_TRUE(automation::SelectRow(list, 1));
      }
      if (c.pick >= 0) {
        ASSERT_TRUE(automation::SelectRow(list, c.pick));
      }
      ASSERT_TRUE(automation::ClickButton(dialog, c.button));
    });
    EXPECT_EQ(c.answer, answer);
    EXPECT_EQ(c.system, m_system);
    EXPECT_EQ(c.upload, m_upload);
    EXPECT_EQ((std::vector<std::u16string>{u"Subversion (SVN)", u"Git"}), rows);
    EXPECT_EQ(u"Please select the source control provider you want to use for the current workspace.", prompt);
    EXPECT_EQ(u"Subversion (SVN)", selected);
    EXPECT_FALSE(boxVisible);
    EXPECT_FALSE(boxEnabled);
    EXPECT_TRUE(boxChecked);
  }
}

// The dialog callbacks with the engine's records of both systems, for the slots that open the workspace
// dialog.
class DialogCallbacksTest : public AuthorAndSystemDialogTest {
 protected:
  std::unique_ptr<SVN_USER_INFO> m_svn = std::make_unique<SVN_USER_INFO>();
  std::unique_ptr<GIT_USER_INFO> m_git = std::make_unique<GIT_USER_INFO>();
  // These are plain pointers into the records above, and m_list points at this array. Members are
  // initialised in the order they are declared, so the four must stay in this order.
  USER_INFO* m_records[2] = {m_svn.get(), m_git.get()};
  USER_INFO_LIST m_list{m_records, 2};
};

// With no object, or one that answers no context, nothing opens: each slot answers 0 and leaves the
// caller's out values alone.
TEST_F(DialogCallbacksTest, WithoutAContextNothingOpens) {
  // The container is a valid object holding no services, so it covers the case where the object
  // exists but asking it for the context fails.
  InterfacePtr<IQX_ServiceContainer> empty;
  ASSERT_EQ(S_OK, ShrCreateServiceContainer(empty.Out()));
  // Filled to the full length with letters, so that a single terminator written at the front would
  // show in the comparison at the end.
  std::u16string author(1024, u'a'), email(1024, u'e');
  LONG system = 7, upload = 7;
  struct Slot {
    const char* name;
    std::function<LONG(IUnknown*)> call;
  };
  // The calls capture the locals by reference, so every slot works on the same out values and one
  // check after the loops covers them.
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
  // The guard's own record of dialogs is empty, so the zeros did not come from a dialog that
  // opened and was cancelled.
  EXPECT_EQ(std::vector<std::string>{}, none.Seen());
}

// A title or caption the engine leaves out gives the dialog an empty title (their templates have none).
TEST_F(DialogCallbacksTest, TitlesLeftOut) {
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
    // Starts as a text no dialog has as its title. An empty string would pass the check below even
    // if the dialog never opened.
    std::u16string shown = u"<not shown>";
    LONG answer = -1;
    {
      // Each case has its own guard in an inner block, so its handler is gone before the checks
      // and the next case.
      testkit::AutomationGuard guard;
      guard.OnDialog(u"", [&](const automation::Modal& modal) {
        shown = modal.caption;
        // Cancel is found by its standard id, which works alike for the three different dialogs
        // and makes each answer 0.
        ASSERT_TRUE(automation::Click(GetDlgItem(modal.window, IDCANCEL)));
      });
      answer = c.call();
    }
    EXPECT_EQ(0, answer);
    EXPECT_EQ(u"", shown);
  }
}

}  // namespace
