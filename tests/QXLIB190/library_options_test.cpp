// The library painter's "General" and "Include" option pages in a sheet, and the toggle of a setting from a menu.
#include <automation.h>
#include <qxcmp190.h>
#include <qxhost/host.h>
#include <qxhost/workspace_files.h>
#include <qxsys190.h>
#include <win/drawing_record.h>
#include <win/text.h>

#include <filesystem>
#include <functional>
#include <string>

#include "entry_test_support.h"
#include "entrydialogs/options/library_options.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/module_instance.h"
#include "painter_windows.h"
#include "testkit/automation_guard.h"

namespace {

using paintertest::CommandSeen;

constexpr DWORD kReduced = kContextReducedA;

// Runs an option page in a real property sheet, with a handler that works the controls and closes
// the sheet, and then looks at the three places where a change arrives: the fields of the painter
// record, the profile, and the commands sent to the painter's window.
class LibraryOptionsTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    UsePainterOf(&m_context);
  }
  void TearDown() override {
    // The IDE goes first, because the workspace it has open lies on the drive of the base fixture.
    m_host.reset();
    EntryFixture::TearDown();
  }

  // Replaces the whole record, so a test has to set its fields after this call or after
  // OpenWorkspace, which calls it too.
  void UsePainterOf(IdeContext* context) {
    m_painter = PainterRecord{};
    m_painter.context = context;
    m_painter.pool = context->pool;
    m_painter.owner = m_windows.Owner();
  }

  // An IDE with T:\work\demo.qxw open, one target over T:\libs\app.qxl; the painter works for the IDE.
  IdeContext* OpenWorkspace() {
    m_host = qxhost::IdeHost::Create({kContextWorkspace});
    if (!m_host) return nullptr;
    std::filesystem::create_directories(HostPath() / "work");
    std::u16string library = MakeLibrary(u"app.qxl", {});
    std::u16string target = Path(u"work\\app.qxt");
    // The files are made from the inside out, library, target, workspace, since each names the one
    // before. A step that fails returns null, which the test asserts on.
    if (!qxhost::WriteTargetFile({target, u"app", library, {library}})) return nullptr;
    if (!qxhost::WriteWorkspaceFile({Path(u"work\\demo.qxw"), {target}, {}})) return nullptr;
    // An empty string means the workspace opened; anything else is treated as a failure.
    if (m_host->OpenWorkspace(Path(u"work\\demo.qxw")) != u"") return nullptr;
    UsePainterOf(m_host->Context());
    return qxlib::FirstWorkspaceTarget(m_host->Context());
  }

  // Runs a sheet of the one page; the answer acts on the page and closes the sheet. False when no sheet came.
  bool RunPage(UINT pageTemplate, DLGPROC procedure, std::function<void(HWND sheet, HWND page)> answer,
               testkit::AutomationGuard* outer = nullptr) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(page);
    page.hInstance = qxlib::ModuleInstance();
    page.pszTemplate = MAKEINTRESOURCEW(pageTemplate);
    page.pfnDlgProc = procedure;
    // The page's procedure receives this PROPSHEETPAGEW with WM_INITDIALOG and finds the painter
    // record in its lParam.
    page.lParam = reinterpret_cast<LPARAM>(&m_painter);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(header);
    // Tells the sheet to read the page from ppsp; without the flag it would take that member for
    // an array of page handles.
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.hwndParent = m_windows.Owner();
    header.hInstance = qxlib::ModuleInstance();
    header.pszCaption = u"Library Options";
    header.nPages = 1;
    header.ppsp = &page;
    bool answered = false;
    testkit::AutomationGuard own;
    // A test that expects a further box while the sheet is open passes its own guard, so that both
    // handlers sit on the same one.
    testkit::AutomationGuard& guard = outer ? *outer : own;
    guard.OnDialog(u"Library Options", [&](const automation::Modal& modal) {
      answered = true;
      // The answer gets two windows, because the option boxes belong to the page while OK and
      // Cancel belong to the sheet.
      answer(modal.window, automation::CurrentPropertyPage(modal.window));
    });
    // Returns once the sheet is closed, so an answer that does not click OK or Cancel would leave
    // the test waiting.
    ShrPropertySheet(&header);
    return answered;
  }

  std::u16string Profile(const char16_t* section, const char16_t* key) {
    WCHAR value[64] = {};
    SysReadProfileString(m_painter.context, section, key, u"<none>", value, 64);
    return value;
  }

  // Hands over the commands seen since the last call and empties the record, so each check covers
  // just the sheet before it.
  std::vector<WPARAM> Commands() {
    std::vector<WPARAM> ids;
    for (const CommandSeen& seen : m_windows.TakeCommands()) ids.push_back(seen.wParam);
    return ids;
  }

  paintertest::PainterWindows m_windows;
  PainterRecord m_painter{};
  std::unique_ptr<qxhost::IdeHost> m_host;
};

void Check(HWND page, int id, bool on) {
  EXPECT_TRUE(automation::SetCheck(automation::FindControl(page, id), on ? BST_CHECKED : BST_UNCHECKED)) << id;
}

// A box in the third, undetermined state counts as not checked, and so does one the page does not
// have.
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

TEST_F(LibraryOptionsTest, GeneralPageWritesOnlyWhatChangedAndRedrawsForTheDisplay) {
  m_context.ContextFlags = kReduced;
  // Two settings start at 1 and the others at 0, so the first sheet shows that the boxes are
  // filled from the record and not from a fixed default.
  m_painter.displaySizes = 1;
  m_painter.confirmOnDelete = 1;
  // Unchanged: nothing is written and the list is not redrawn.
  EXPECT_TRUE(RunPage(qxlib::kGeneralOptionsPageReduced, PL_OptGeneral, [](HWND sheet, HWND page) {
    EXPECT_TRUE(Checked(page, 10092));
    EXPECT_TRUE(Checked(page, 10104));
    EXPECT_FALSE(Checked(page, 10091));
    EXPECT_EQ(nullptr, automation::FindControl(page, 10127)) << "the reduced page has no message boxes";
    EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
  }));
  for (const char16_t* key : {u"DisplayDates", u"DisplaySizes", u"DeletePrompt", u"SaveBackupsOnOptimize"})
    EXPECT_EQ(u"<none>", Profile(u"Library", key)) << text::ToUtf8(key);
  EXPECT_TRUE(Commands().empty());

  struct Case {
    const char* name;
    int box;
    bool on;
    LONG PainterRecord::*field;
    const char16_t* key;
    bool redraw;
  };
  // The rows build on one another in the same painter, and each changes a box from its present
  // state: sizes starts at 1 and is switched off, the dates start at 0 and are switched on. A row
  // that repeated the present state would write nothing and fail.
  const Case kCases[] = {
      {"compilation date on", 10091, true, &PainterRecord::displayCompilationDate, u"DisplayDates", true},
      {"sizes off", 10092, false, &PainterRecord::displaySizes, u"DisplaySizes", true},
      {"modification date on", 10143, true, &PainterRecord::displayModificationDate, u"DisplayModDate", true},
      {"comments on", 10105, true, &PainterRecord::displayComments, u"DisplayComments", true},
      {"backups on", 10084, true, &PainterRecord::saveOptimizedBackups, u"SaveBackupsOnOptimize", false},
      {"delete prompt off", 10104, false, &PainterRecord::confirmOnDelete, u"DeletePrompt", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(RunPage(qxlib::kGeneralOptionsPageReduced, PL_OptGeneral, [&](HWND sheet, HWND page) {
      Check(page, c.box, c.on);
      EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
    }));
    EXPECT_EQ(c.on ? 1 : 0, m_painter.*c.field);
    EXPECT_EQ(c.on ? u"1" : u"0", Profile(u"Library", c.key));
    // Settings that change what the list displays send exactly one redraw command; backups and the
    // delete prompt do not show in the list and send none.
    EXPECT_EQ(c.redraw ? std::vector<WPARAM>{qxlib::kDisplayChangedCommand} : std::vector<WPARAM>{}, Commands());
  }
}

TEST_F(LibraryOptionsTest, FullEnvironmentWithoutWorkspaceKeepsTheMessagesAndAppliesTheRest) {
  m_context.ContextFlags = kContextWorkspace;
  m_painter.informationMessages = 1;
  testkit::AutomationGuard guard;
  std::u16string shown;
  guard.On(automation::ModalKind::MessageBox, u"open workspace", [&](const automation::Modal& box) {
    shown = box.text;
    // The box comes up while OK is being handled, so it has to be closed before the sheet can
    // finish.
    automation::Click(GetDlgItem(box.window, IDOK));
  });
  EXPECT_TRUE(RunPage(
      qxlib::kGeneralOptionsPage, PL_OptGeneral,
      [](HWND sheet, HWND page) {
        EXPECT_TRUE(Checked(page, 10127));
        // This switch needs a target to act on, and there is no workspace; the two after it do
        // not, and have to be applied all the same.
        Check(page, 10127, false);
        Check(page, 10181, true);
        Check(page, 10084, true);
        EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
      },
      &guard));
  EXPECT_EQ(u"There must be an open workspace with Orvanta targets to complete this operation.", shown);
  // The refused switch keeps its old value in the record and is not written to the profile either,
  // so the two cannot disagree.
  EXPECT_EQ(1, m_painter.informationMessages);
  EXPECT_EQ(u"<none>", Profile(u"qx", u"InformationMessages"));
  EXPECT_EQ(1, m_painter.displayVersion);
  EXPECT_EQ(u"1", Profile(u"Library", u"DisplayVersion"));
  EXPECT_EQ(u"1", Profile(u"Library", u"SaveBackupsOnOptimize"));
}

TEST_F(LibraryOptionsTest, MessageSwitchesSetAndClearTheTargetCompilersBits) {
  IdeContext* target = OpenWorkspace();
  ASSERT_NE(nullptr, target);
  auto* compiler = static_cast<CmpCompiler*>(target->compiler);
  ASSERT_NE(nullptr, compiler);
  // Set after OpenWorkspace, which has cleared the record. Both switches start on, so the first
  // row changes only one of them.
  m_painter.informationMessages = 1;
  m_painter.obsoleteMessages = 1;
  struct Case {
    const char* name;
    bool information;
    bool obsolete;
    const char16_t* informationKey;  // as the profile holds it
    const char16_t* obsoleteKey;
  };
  const Case kCases[] = {
      {"information off", false, true, u"0", u"<none>"},
      {"both off", false, false, u"0", u"0"},
      {"information back on", true, false, u"1", u"0"},
      {"obsolete back on", true, true, u"1", u"1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(RunPage(qxlib::kGeneralOptionsPage, PL_OptGeneral, [&](HWND sheet, HWND page) {
      Check(page, 10127, c.information);
      Check(page, 10128, c.obsolete);
      EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
    }));
    // The compiler's bits are the reverse of the boxes: a cleared box sets the NO_ bit, a checked
    // one clears it. The mask leaves the compiler's other options out of the comparison.
    EXPECT_EQ(c.information ? 0u : DWORD{CMP_OPTION_NO_INFORMATION}, compiler->options & CMP_OPTION_NO_INFORMATION);
    EXPECT_EQ(c.obsolete ? 0u : DWORD{CMP_OPTION_NO_OBSOLETE}, compiler->options & CMP_OPTION_NO_OBSOLETE);
    EXPECT_EQ(c.informationKey, Profile(u"qx", u"InformationMessages"));
    EXPECT_EQ(c.obsoleteKey, Profile(u"qx", u"ObsoleteMessages"));
  }
}

TEST_F(LibraryOptionsTest, IncludePageStoresTheKindsAndTheFilterAndRefreshesTheList) {
  m_context.ContextFlags = kContextWorkspace;
  for (LONG& flag : m_painter.includeFlags) flag = 1;
  // Allocated from the painter's pool, as the page puts another string in its place when the
  // filter changes.
  m_painter.nameFilter = ShrHeapStrDup(m_painter.pool, u"*", 0);
  // Drops the events from the setup, so that the search below finds only what this sheet caused.
  qxsys::TakeIdeEvents();

  // Unchanged: nothing written, no refresh, but the IDE hears of the painter's settings.
  EXPECT_TRUE(RunPage(qxlib::kIncludePage, PL_DlgIncBoxProc, [](HWND sheet, HWND page) {
    EXPECT_TRUE(Checked(page, 10065));
    EXPECT_FALSE(Checked(page, 10169));
    EXPECT_EQ(u"*", entrytest::ControlText(page, qxlib::kIncludeNameFilter));
    EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
  }));
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(u"<none>", Profile(u"Library", u"IncludeGridlets"));
  bool told = false;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    told = told || (event.call == "SysRefreshIde" && event.wParam == reinterpret_cast<WPARAM>(m_windows.Painter()));
  EXPECT_TRUE(told);

  // A kind and an item off.
  EXPECT_TRUE(RunPage(qxlib::kIncludePage, PL_DlgIncBoxProc, [](HWND sheet, HWND page) {
    Check(page, 10028, false);
    Check(page, 10170, true);
    EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
  }));
  EXPECT_EQ(0, m_painter.includeFlags[6]) << "queries";
  EXPECT_EQ(1, m_painter.includeItems[1]) << "workspaces";
  EXPECT_EQ(u"0", Profile(u"Library", u"IncludeQueries"));
  EXPECT_EQ(u"1", Profile(u"Library", u"IncludeWorkspaces"));
  // Two boxes changed in one sheet, yet the list is refreshed once.
  EXPECT_EQ(std::vector<WPARAM>{qxlib::kIncludeChangedCommand}, Commands());

  // Only the filter: an empty one disables OK, another one is stored and refreshes.
  EXPECT_TRUE(RunPage(qxlib::kIncludePage, PL_DlgIncBoxProc, [](HWND sheet, HWND page) {
    HWND filter = automation::FindControl(page, qxlib::kIncludeNameFilter);
    // The sheet's OK button follows the text while it is typed: it is disabled for the empty
    // filter and comes back with "w_*", without the sheet being closed.
    EXPECT_TRUE(automation::ReplaceText(filter, u""));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDOK)));
    EXPECT_TRUE(automation::ReplaceText(filter, u"w_*"));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, IDOK)));
    EXPECT_TRUE(automation::ClickButton(sheet, u"OK"));
  }));
  EXPECT_EQ(std::u16string(u"w_*"), text::View(m_painter.nameFilter));
  EXPECT_EQ(std::vector<WPARAM>{qxlib::kIncludeChangedCommand}, Commands());
}

TEST_F(LibraryOptionsTest, IncludePagesOfTheReducedModesShowTheirKindsAndIcons) {
  struct Case {
    const char* name;
    DWORD flags;
    UINT page;
    std::vector<int> visible;  // boxes shown
    std::vector<int> hidden;
    std::u16string gridletLabel;
    std::vector<UINT> icons;
  };
  // The last two rows use the same template with different flags, and box 10067 is shown in one
  // and hidden in the other, so it is the procedure that hides it and not the template.
  const std::vector<Case> kCases = {
      {"full environment", kContextWorkspace, qxlib::kIncludePage, {10064, 10196, 10067}, {}, u"&Gridlets",
       {8040, 8041, 8042, 8043, 8044, 8045, 8046, 8047, 8048, 8055, 8054, 8057, 8049, 8050, 8051, 8052, 8053, 8054,
        8055, 8056}},
      {"Gridlet mode", kContextGridletProject, qxlib::kIncludePageGridlets, {10065, 10028}, {}, u"Gridlet",
       {8049, 8053}},
      {"reduced, windows and pipelines", kReduced | kContextWindowsPipelines | 0x200, qxlib::kIncludePagePipelines,
       {10031, 10067}, {}, u"&Report", {8049, 8052, 8053, 8056}},
      {"reduced without windows", kReduced, qxlib::kIncludePagePipelines, {10031}, {10067}, u"&Report",
       {8049, 8053}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_context.ContextFlags = c.flags;
    EXPECT_TRUE(RunPage(c.page, PL_DlgIncBoxProc, [&](HWND sheet, HWND page) {
      for (int id : c.visible) EXPECT_TRUE(IsWindowVisible(automation::FindControl(page, id))) << id;
      for (int id : c.hidden) EXPECT_FALSE(IsWindowVisible(automation::FindControl(page, id))) << id;
      EXPECT_FALSE(IsWindowVisible(automation::FindControl(page, 10074)));
      EXPECT_EQ(c.gridletLabel, entrytest::ControlText(page, 10065));
      std::vector<UINT> icons;
      for (const std::u16string& line : platform::DrawingsOn(page)) {
        unsigned id = 0;
        // The prefix is ten characters long, so the number starts at position 10: "kind icon 8049"
        // gives 8049. Other drawings keep id 0 and are skipped.
        if (line.rfind(u"kind icon ", 0) == 0) id = static_cast<unsigned>(std::stoul(text::ToUtf8(line.substr(10))));
        // Takes no more icons than the row expects, so a page painted a second time does not add
        // its icons again; too few or another order still fails.
        if (id && icons.size() < c.icons.size()) icons.push_back(id);
      }
      EXPECT_EQ(c.icons, icons);
      // Cancel applies nothing, so the next row starts with the same settings.
      EXPECT_TRUE(automation::ClickButton(sheet, u"Cancel"));
    }));
  }
}

TEST_F(LibraryOptionsTest, ASettingTogglesFromThePaintersMenu) {
  constexpr UINT kMenuItem = 10092;
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, kMenuItem, u"&Sizes");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&View");
  HWND frame = CreateWindowExW(0, u"Static", u"IDE", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, bar, nullptr, nullptr);
  // The call below passes no window, so the toggle has to find the menu through the context's
  // frame.
  m_context.frameWindow = frame;
  // The setting starts at 0, so three calls give 1, 0, 1. The record, the profile and the check
  // mark have to agree after each.
  for (LONG expected : {1, 0, 1}) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(1, PL_OptToggleSetting(&m_painter, nullptr, &m_painter.displaySizes, 10092, 0, 0, kMenuItem));
    EXPECT_EQ(expected, m_painter.displaySizes);
    EXPECT_EQ(expected ? u"1" : u"0", Profile(u"Library", u"DisplaySizes"));
    // The item sits in the popup, but a lookup by command on the bar searches the submenus too.
    EXPECT_EQ(expected ? UINT{MF_CHECKED} : 0u, GetMenuState(bar, kMenuItem, MF_BYCOMMAND) & MF_CHECKED);
  }
  // A menu item the painter does not have changes nothing.
  EXPECT_EQ(0, PL_OptToggleSetting(&m_painter, nullptr, &m_painter.displaySizes, 10092, 0, 0, 4711));
  EXPECT_EQ(1, m_painter.displaySizes);
  // Destroying the frame also frees the menu bar assigned to it, together with its popup.
  DestroyWindow(frame);
}

}  // namespace
