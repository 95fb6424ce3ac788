// The log-on and Connect to Workspace dialog as the engine opens it through the painter's callbacks, on the
// sample under Git (bare remote) and Subversion (file://), with the real engine answering: what it shows,
// what it refuses and why, what it hands the engine, and what it leaves in the caller's records.
#include <painter_exports.h>
#include <gtest/gtest.h>
#include <module_export.h>

#include <automation.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "source_control_e2e.h"
#include "source_control_painter_fixture.h"
#include "sourcecontrolui/dialog_helpers.h"
#include "sourcecontrolui/workspace_connect_dialog.h"
#include "testkit/automation_guard.h"
#include "testkit/sample_repositories.h"


namespace sctest {
namespace {

using namespace SourceControlNS;

constexpr char16_t kTitle[] = u"Workspace Dialog Title";
enum : LONG { kLoginSlot = 4, kConnectSlot = 5 };
// The engine's setting ids as its configuration object reads them.
enum : LONG { kServerUrlSetting = 3, kLocalPathSetting = 4 };

class WorkspaceDialogTest : public SourceControlPainterTest {
 protected:
  void SetUp() override {
    SourceControlPainterTest::SetUp();
    m_records[0] = m_svn.get();
    m_records[1] = m_git.get();
  }

  static void Put(WCHAR* field, const std::u16string& text) {
    std::copy(text.begin(), text.end(), field);
    field[text.size()] = 0;
  }

  // Opens the dialog through the callback slot and lets the test act in it; the slot's answer.
  LONG Open(LONG slot, LONG system, const std::function<void(HWND)>& act, IUnknown* ideObject = nullptr) {
    auto* ui = static_cast<ISourceControlUserUI*>(CreateSourceControlInterface(0));
    EXPECT_NE(nullptr, ui);
    if (!ui) return -1;
    if (!ideObject) ideObject = m_context->serviceProvider;
    LONG answer = 0;
    {
      testkit::AutomationGuard guard;
      guard.OnDialog(kTitle, [&](const automation::Modal& dialog) { act(dialog.window); });
      answer = slot == kLoginSlot ? ui->ShowLoginDialog(ideObject, system, &m_list, kTitle)
                                  : ui->ShowConnectWorkspaceDialog(ideObject, system, &m_list, kTitle);
    }
    ui->Release();
    return answer;
  }

  static std::u16string Text(HWND dialog, int id) {
    WCHAR text[2048] = {};
    GetDlgItemTextW(dialog, id, text, 2048);
    return text;
  }
  static void Type(HWND dialog, int id, const std::u16string& text) {
    EXPECT_TRUE(automation::ReplaceText(GetDlgItem(dialog, id), text)) << id;
  }
  static int Height(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
  }
  // What the dialog answers an edit that asks for its colours before painting.
  static LRESULT PaintColours(HWND dialog, HWND edit, HDC dc) {
    return SendMessageW(dialog, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit));
  }
  static bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
  static bool AuthorRowsShown(HWND dialog) {
    return Visible(dialog, kWsAuthorName) && Visible(dialog, kWsAuthorEmail) && Visible(dialog, kWsAuthorNameLabel) &&
           Visible(dialog, kWsAuthorEmailLabel);
  }
  // The control has the focus and all of its text is selected.
  static bool FocusedAndSelected(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    DWORD start = 0, end = 0;
    SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return GetFocus() == control && start == 0 && end == static_cast<DWORD>(GetWindowTextLengthW(control));
  }
  static bool Italic(HWND control) {
    LOGFONTW font{};
    auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    return handle && GetObjectW(handle, sizeof(font), &font) && font.lfItalic;
  }

  std::u16string EngineSetting(LONG id) const {
    auto create = QX_EXPORT(Engine(), CreateSourceControlInterface);
    auto* config = create ? static_cast<IConfig*>(create(2)) : nullptr;
    if (!config) return u"<no engine>";
    WCHAR text[1024] = {};
    config->GetProperty(id, 0, text, sizeof(text));
    config->Release();
    return text;
  }

  std::unique_ptr<SVN_USER_INFO> m_svn = std::make_unique<SVN_USER_INFO>();
  std::unique_ptr<GIT_USER_INFO> m_git = std::make_unique<GIT_USER_INFO>();
  USER_INFO* m_records[2] = {};
  USER_INFO_LIST m_list{m_records, 2};
};

// ---- Connect to Workspace ----

struct CheckoutCase {
  const char* name;
  std::u16string typed;  // below the test's drive when it starts with "T:"
  bool accepted;
  std::u16string made;   // the folder that must exist afterwards
};

class CheckoutFolderTest : public WorkspaceDialogTest, public testing::WithParamInterface<CheckoutCase> {};

TEST_P(CheckoutFolderTest, IsMadeOrRefusedBeforeTheEngineHearsOfIt) {
  const CheckoutCase& c = GetParam();
  UseGit();
  std::ofstream(HostPath() / "file.txt") << "x";
  Put(m_git->fields[GIT_USER_INFO::kUrl], Path(u"remote.git"));
  Put(m_git->fields[GIT_USER_INFO::kRepository], u"sample");
  Put(m_git->fields[GIT_USER_INFO::kAuthor], u"Ann");
  Put(m_git->fields[GIT_USER_INFO::kEmail], u"ann@example.org");
  const std::u16string before = EngineSetting(kLocalPathSetting);
  const LONG answer = Open(kConnectSlot, kSystemGit, [&](HWND dialog) {
    Type(dialog, kWsCheckoutFolder, c.typed);
    if (c.accepted) {
      EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
      return;
    }
    const Box box = PressForBox(dialog, IDOK);
    EXPECT_EQ(u"Source Control", box.caption);
    EXPECT_EQ(u"The specified directory does not exist.", box.text);
    EXPECT_TRUE(FocusedAndSelected(dialog, kWsCheckoutFolder));
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDCANCEL)));
  });
  EXPECT_EQ(c.accepted ? 1 : 0, answer);
  if (c.accepted) {
    EXPECT_TRUE(std::filesystem::is_directory(HostPath() / text::ToUtf8(c.made)));
    EXPECT_EQ(c.typed, EngineSetting(kLocalPathSetting));
  } else {
    EXPECT_EQ(before, EngineSetting(kLocalPathSetting)) << "nothing handed over";
  }
  // The checkout folder is the engine's to keep, never written back into the record.
  EXPECT_EQ(std::u16string(), m_git->fields[GIT_USER_INFO::kLocalFolder]);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, CheckoutFolderTest,
    testing::Values(CheckoutCase{"DriveAndOneLetter", u"T:\\a", true, u"a"},
                    CheckoutCase{"Deeper", u"T:\\a\\b\\c", true, u"a/b/c"},
                    CheckoutCase{"DriveAlone", u"T:", false, u""},
                    CheckoutCase{"NetworkPath", u"\\\\srv\\x", false, u""},
                    CheckoutCase{"Relative", u"rel\\x", false, u""},
                    CheckoutCase{"BelowAFile", u"T:\\file.txt\\sub", false, u""}),
    [](const testing::TestParamInfo<CheckoutCase>& info) { return std::string(info.param.name); });

TEST_F(WorkspaceDialogTest, SwitchingSystemsRefillsTheFieldsAndResizesByTheAuthorRows) {
  UseGit();
  Put(m_svn->fields[SVN_USER_INFO::kUrl], u"file:///login-url");
  Put(m_svn->fields[SVN_USER_INFO::kServerUrl], u"file:///connect-url");
  Put(m_svn->fields[SVN_USER_INFO::kUserName], u"svn-user");
  Put(m_svn->fields[SVN_USER_INFO::kLocalFolder], u"T:\\svn-folder");
  Put(m_git->fields[GIT_USER_INFO::kUrl], u"T:\\remote.git");
  Put(m_git->fields[GIT_USER_INFO::kRepository], u"gitname");
  Put(m_git->fields[GIT_USER_INFO::kUserName], u"git-user");
  Put(m_git->fields[GIT_USER_INFO::kAuthor], u"Ann");
  Put(m_git->fields[GIT_USER_INFO::kLocalFolder], u"T:\\git-folder");
  const LONG answer = Open(kConnectSlot, kSystemSubversion, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, kWsSystemList);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_FALSE(Visible(dialog, kWsSystemName));
    EXPECT_FALSE(AuthorRowsShown(dialog));
    EXPECT_EQ(u"Connect to Workspace", Text(dialog, kWsUpperGroup));
    EXPECT_EQ(u"file:///connect-url", Text(dialog, kWsUrl)) << "the connect dialog's URL of the record";
    EXPECT_EQ(u"svn-user", Text(dialog, kWsUserId));
    EXPECT_EQ(u"T:\\svn-folder", Text(dialog, kWsCheckoutFolder));
    const int svnHeight = Height(dialog);

    Type(dialog, kWsUrl, u"file:///typed");
    EXPECT_TRUE(automation::SelectRowByText(list, u"Git"));
    EXPECT_TRUE(AuthorRowsShown(dialog));
    EXPECT_EQ(u"T:\\remote.git", Text(dialog, kWsUrl));
    EXPECT_EQ(u"gitname", Text(dialog, kWsRepositoryName));
    EXPECT_EQ(u"Ann", Text(dialog, kWsAuthorName));
    EXPECT_EQ(u"T:\\git-folder", Text(dialog, kWsCheckoutFolder));
    const int gitHeight = Height(dialog);
    EXPECT_LT(svnHeight, gitHeight);

    EXPECT_TRUE(automation::SelectRowByText(list, u"Subversion (SVN)"));
    EXPECT_FALSE(AuthorRowsShown(dialog));
    EXPECT_EQ(u"file:///connect-url", Text(dialog, kWsUrl)) << "text typed for the other system is not kept";
    EXPECT_EQ(svnHeight, Height(dialog));
    EXPECT_TRUE(automation::SelectRowByText(list, u"Git"));
    EXPECT_EQ(gitHeight, Height(dialog));
    EXPECT_TRUE(automation::SelectRowByText(list, u"Subversion (SVN)"));

    // Cancel after edits: the records take the fields of the final system, never the checkout folder.
    Type(dialog, kWsUrl, u"file:///edited");
    Type(dialog, kWsUserId, std::u16string(1100, u'u'));
    Type(dialog, kWsCheckoutFolder, u"T:\\elsewhere");
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDCANCEL)));
  });
  EXPECT_EQ(0, answer);
  EXPECT_EQ(std::u16string(u"file:///edited"), m_svn->fields[SVN_USER_INFO::kServerUrl]);
  EXPECT_EQ(std::u16string(u"file:///login-url"), m_svn->fields[SVN_USER_INFO::kUrl]);
  EXPECT_EQ(std::u16string(1023, u'u'), m_svn->fields[SVN_USER_INFO::kUserName]) << "cut to 1023 characters";
  EXPECT_EQ(std::u16string(u"T:\\svn-folder"), m_svn->fields[SVN_USER_INFO::kLocalFolder]);
  EXPECT_EQ(std::u16string(u"gitname"), m_git->fields[GIT_USER_INFO::kRepository]) << "the other record untouched";
}

TEST_F(WorkspaceDialogTest, TheRepositoryNameHintCountsAsEmpty) {
  UseSvn();
  Put(m_svn->fields[SVN_USER_INFO::kServerUrl], text::FromUtf8(testkit::SvnFileUrl(HostPath())));
  Put(m_svn->fields[SVN_USER_INFO::kLocalFolder], Path(u"copy"));
  const LONG answer = Open(kConnectSlot, kSystemSubversion, [&](HWND dialog) {
    HWND name = GetDlgItem(dialog, kWsRepositoryName);
    EXPECT_EQ(u"Repository Name", Text(dialog, kWsRepositoryName));
    EXPECT_TRUE(Italic(name));
    // The dialog paints the hint grey on white; the other fields keep their own colours.
    HDC dc = GetDC(name);
    const COLORREF own = RGB(0, 0, 0);
    SetTextColor(dc, own);
    EXPECT_EQ(reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH)), PaintColours(dialog, name, dc));
    EXPECT_EQ(CHintTextEdit::kHintColour, GetTextColor(dc));
    SetTextColor(dc, own);
    PaintColours(dialog, GetDlgItem(dialog, kWsUrl), dc);
    EXPECT_EQ(own, GetTextColor(dc));
    ReleaseDC(name, dc);
    for (int button : {int(kWsTestConnection), IDOK}) {
      SetFocus(GetDlgItem(dialog, kWsUrl));
      const Box box = PressForBox(dialog, button);
      EXPECT_EQ(u"Source Control", box.caption);
      EXPECT_EQ(u"Repository name cannot be empty.", box.text);
      EXPECT_EQ(name, GetFocus());
      EXPECT_EQ(u"", Text(dialog, kWsRepositoryName)) << "the hint goes with the focus";
      EXPECT_FALSE(Italic(name));
    }
    // Left empty the hint comes back; left with text the text stays.
    SetFocus(GetDlgItem(dialog, kWsUrl));
    EXPECT_EQ(u"Repository Name", Text(dialog, kWsRepositoryName));
    SetFocus(name);
    EXPECT_TRUE(automation::Type(name, u"sample"));
    SetFocus(GetDlgItem(dialog, kWsUrl));
    EXPECT_EQ(u"sample", Text(dialog, kWsRepositoryName));
    EXPECT_FALSE(Italic(name));
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
  });
  EXPECT_EQ(1, answer);
  EXPECT_EQ(Path(u"copy"), EngineSetting(kLocalPathSetting));
  EXPECT_EQ(std::u16string(u"sample"), m_svn->fields[SVN_USER_INFO::kRepository]);
}

TEST_F(WorkspaceDialogTest, ASubversionWorkspaceTheRepositoryLacksIsReportedAndNotHandedOver) {
  UseSvn();
  const std::u16string url = text::FromUtf8(testkit::SvnFileUrl(HostPath()));
  Put(m_svn->fields[SVN_USER_INFO::kServerUrl], url);
  Put(m_svn->fields[SVN_USER_INFO::kRepository], u"missing");
  Put(m_svn->fields[SVN_USER_INFO::kLocalFolder], Path(u"copy"));
  const std::u16string before = EngineSetting(kLocalPathSetting);
  const LONG answer = Open(kConnectSlot, kSystemSubversion, [&](HWND dialog) {
    // The hint is withdrawn for a name the record holds.
    EXPECT_EQ(u"missing", Text(dialog, kWsRepositoryName));
    const Box box = PressForBox(dialog, IDOK);
    EXPECT_EQ(u"Source Control", box.caption);
    EXPECT_EQ(u"Failed to find the workspace in the specified repository!", box.text);
    EXPECT_TRUE(FocusedAndSelected(dialog, kWsCheckoutFolder));
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDCANCEL)));
  });
  EXPECT_EQ(0, answer);
  EXPECT_EQ(before, EngineSetting(kLocalPathSetting)) << "nothing handed over";
}

// ---- Log-on ----

TEST_F(WorkspaceDialogTest, GitLogOnTestsTheRemoteAndHandsItOver) {
  UseGit();
  const std::u16string remote = Path(u"remote.git");
  Put(m_git->fields[GIT_USER_INFO::kUrl], u"nonsense://remote");
  Put(m_git->fields[GIT_USER_INFO::kRepository], u"sample");
  Put(m_git->fields[GIT_USER_INFO::kLocalFolder], Path(u"ws"));
  Put(m_git->fields[GIT_USER_INFO::kAuthor], u"Ann");
  Put(m_git->fields[GIT_USER_INFO::kEmail], u"ann@example.org");
  const LONG answer = Open(kLoginSlot, kSystemGit, [&](HWND dialog) {
    EXPECT_EQ(u"Source Control Login", Text(dialog, kWsUpperGroup));
    EXPECT_TRUE(Visible(dialog, kWsSystemName));
    EXPECT_EQ(u"Git", Text(dialog, kWsSystemName));
    EXPECT_FALSE(Visible(dialog, kWsSystemList));
    EXPECT_TRUE(AuthorRowsShown(dialog));
    EXPECT_EQ(u"You must create the remote repository before adding the workspace source files to it.",
              Text(dialog, kWsFooter));
    EXPECT_EQ(u"sample", Text(dialog, kWsRepositoryName));
    EXPECT_EQ(Path(u"ws"), Text(dialog, kWsCheckoutFolder));
    for (int id : {int(kWsRepositoryName), int(kWsCheckoutFolder), int(kWsBrowse)}) EXPECT_FALSE(Enabled(dialog, id)) << id;

    for (int button : {int(kWsTestConnection), IDOK}) {
      const Box bad = PressForBox(dialog, button);
      EXPECT_EQ(u"Source Control", bad.caption);
      EXPECT_EQ(u"Repository URL is invalid.", bad.text);
      EXPECT_TRUE(FocusedAndSelected(dialog, kWsUrl));
    }
    Type(dialog, kWsUrl, u"   ");
    EXPECT_EQ(u"Repository URL is invalid.", PressForBox(dialog, kWsTestConnection).text) << "blanks are the engine's to judge";
    Type(dialog, kWsUrl, u"");
    EXPECT_EQ(u"Repository URL cannot be empty.", PressForBox(dialog, kWsTestConnection).text);
    Type(dialog, kWsUrl, remote);
    const Box good = PressForBox(dialog, kWsTestConnection);
    EXPECT_EQ(u"Test Connection", good.caption);
    EXPECT_EQ(u"Test connection succeeded.", good.text);
    Type(dialog, kWsAuthorName, u"");
    EXPECT_EQ(u"Author Name cannot be empty.", PressForBox(dialog, IDOK).text);
    EXPECT_TRUE(FocusedAndSelected(dialog, kWsAuthorName));
    Type(dialog, kWsAuthorName, u"Ann");
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
  });
  EXPECT_EQ(1, answer);
  EXPECT_EQ(remote, EngineSetting(kServerUrlSetting));
  EXPECT_EQ(remote, std::u16string(m_git->fields[GIT_USER_INFO::kUrl]));
}

TEST_F(WorkspaceDialogTest, SubversionLogOnHasNoAuthorRowsAndNeedsNoUser) {
  UseSvn();
  const std::u16string url = text::FromUtf8(testkit::SvnFileUrl(HostPath()));
  Put(m_svn->fields[SVN_USER_INFO::kUrl], url);
  Put(m_svn->fields[SVN_USER_INFO::kRepository], std::u16string(130, u'n'));
  Put(m_svn->fields[SVN_USER_INFO::kLocalFolder], Path(u"ws"));
  int svnHeight = 0;
  const LONG answer = Open(kLoginSlot, kSystemSubversion, [&](HWND dialog) {
    svnHeight = Height(dialog);
    EXPECT_EQ(u"Subversion (SVN)", Text(dialog, kWsSystemName));
    EXPECT_FALSE(AuthorRowsShown(dialog));
    EXPECT_EQ(u"A folder named \"" + std::u16string(120, u'n') +
                  u"\" will be created under the repository URL for storing the workspace source files.",
              Text(dialog, kWsFooter));
    EXPECT_EQ(u"", Text(dialog, kWsUserId));
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDOK)));
  });
  EXPECT_EQ(1, answer);
  EXPECT_EQ(url, EngineSetting(kServerUrlSetting));
  int gitHeight = 0;
  Open(kLoginSlot, kSystemGit, [&](HWND dialog) {
    gitHeight = Height(dialog);
    const RECT author = [&] {
      RECT rect{};
      GetWindowRect(GetDlgItem(dialog, kWsAuthorName), &rect);
      return rect;
    }();
    RECT group{};
    GetWindowRect(GetDlgItem(dialog, kWsLocalGroup), &group);
    EXPECT_EQ(gitHeight - svnHeight, group.bottom - author.top) << "shorter by the author rows";
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDCANCEL)));
  });
  EXPECT_LT(svnHeight, gitHeight);
}

// A user and password typed into the URL leave it for their own fields: the next log-on, the record and whatever
// keeps the URL have it without them, and the password is kept where the Password field's value is.
TEST_F(WorkspaceDialogTest, APasswordTypedIntoTheUrlLeavesItForItsField) {
  UseSvn();
  Put(m_svn->fields[SVN_USER_INFO::kUrl], u"svn://ann:old@host/repo");
  Put(m_svn->fields[SVN_USER_INFO::kRepository], u"sample");
  Put(m_svn->fields[SVN_USER_INFO::kLocalFolder], Path(u"ws"));
  Open(kLoginSlot, kSystemSubversion, [&](HWND dialog) {
    EXPECT_EQ(u"svn://host/repo", Text(dialog, kWsUrl));
    EXPECT_EQ(u"ann", Text(dialog, kWsUserId));
    EXPECT_EQ(u"old", Text(dialog, kWsPassword));
    Type(dialog, kWsUserId, u"");
    Type(dialog, kWsPassword, u"");
    Type(dialog, kWsUrl, u"svn://bob:secret@host/repo");
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDCANCEL)));
  });
  EXPECT_EQ(u"svn://host/repo", std::u16string(m_svn->fields[SVN_USER_INFO::kUrl]));
  EXPECT_EQ(u"bob", std::u16string(m_svn->fields[SVN_USER_INFO::kUserName]));
  EXPECT_EQ(u"secret", std::u16string(m_svn->fields[SVN_USER_INFO::kPassword]));
  Open(kLoginSlot, kSystemSubversion, [&](HWND dialog) {
    EXPECT_EQ(u"svn://host/repo", Text(dialog, kWsUrl));
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDCANCEL)));
  });
}

TEST_F(WorkspaceDialogTest, ALogOnWithoutAWorkspaceNameIsRefused) {
  UseSvn();
  Put(m_svn->fields[SVN_USER_INFO::kUrl], text::FromUtf8(testkit::SvnFileUrl(HostPath())));
  const LONG answer = Open(kLoginSlot, kSystemSubversion, [&](HWND dialog) {
    EXPECT_FALSE(Enabled(dialog, kWsRepositoryName));
    const Box box = PressForBox(dialog, IDOK);
    EXPECT_EQ(u"Source Control", box.caption);
    EXPECT_EQ(u"Repository name cannot be empty.", box.text);
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDCANCEL)));
  });
  EXPECT_EQ(0, answer);
}

// ---- The callbacks without what they need ----

TEST_F(WorkspaceDialogTest, WithoutAnIdeObjectNoDialogOpens) {
  StartHost(kContextWorkspace, false);
  auto* ui = static_cast<ISourceControlUserUI*>(CreateSourceControlInterface(0));
  ASSERT_NE(nullptr, ui);
  testkit::AutomationGuard guard;  // any dialog fails the test
  EXPECT_EQ(0, ui->ShowLoginDialog(nullptr, kSystemGit, &m_list, kTitle));
  EXPECT_EQ(0, ui->ShowConnectWorkspaceDialog(nullptr, kSystemGit, &m_list, kTitle));
  ui->Release();
}

TEST_F(WorkspaceDialogTest, WithoutAnEngineNeitherTestNorOkGetsThrough) {
  StartHost(kContextWorkspace, false);
  ASSERT_EQ(nullptr, m_context->engineModule);
  Put(m_git->fields[GIT_USER_INFO::kUrl], u"T:\\remote.git");
  Put(m_git->fields[GIT_USER_INFO::kRepository], u"sample");
  Put(m_git->fields[GIT_USER_INFO::kAuthor], u"Ann");
  Put(m_git->fields[GIT_USER_INFO::kEmail], u"ann@example.org");
  const LONG answer = Open(kLoginSlot, kSystemGit, [&](HWND dialog) {
    for (int button : {int(kWsTestConnection), IDOK}) {
      const Box box = PressForBox(dialog, button);
      EXPECT_EQ(u"Login", box.caption);
      EXPECT_EQ(u"Failed to perform the specified operation. Please make sure you can connect to the server "
                u"repository.",
                box.text);
    }
    EXPECT_TRUE(automation::Click(GetDlgItem(dialog, IDCANCEL)));
  });
  EXPECT_EQ(0, answer);
}

}  // namespace
}  // namespace sctest
