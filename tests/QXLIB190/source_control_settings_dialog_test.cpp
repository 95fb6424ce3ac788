// The source-control settings dialog as the user meets it through the user-interface callbacks' slot 8: the
// diff tool list and its fields, the program checks on a page switch and on OK, and what OK and Cancel leave
// in the profile.
#include <painter_exports.h>
#include <gtest/gtest.h>

#include <automation.h>
#include <qxhost/host.h>
#include <qxsys190.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sourcecontrol_interfaces.h"
#include "sourcecontrolui/settings_pages.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"


namespace {

using SourceControlNS::ISourceControlUserUI;

// Open passes this text to ShowSettingsDialog and also uses it to recognise the window that
// appears, so the two must stay the same string. The default-row test reads it back from the title
// bar.
constexpr char16_t kCaption[] = u"Source Control Advanced Settings";
constexpr char16_t kInvalidProgram[] = u"Please specify the path to the program's executable file.";

// Works for the edits, the combo box and the dialog itself; for the combo box it gives the chosen
// row's label. Text beyond 1023 characters would be cut off.
std::u16string TextOf(HWND window) {
  WCHAR text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

// The italic font is what tells a grey hint from text that was typed or stored, since both come
// back as ordinary window text. A control without a font of its own answers WM_GETFONT with null
// and counts as not italic.
bool IsItalic(HWND edit) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  return font && GetObjectW(font, sizeof(logical), &logical) && logical.lfItalic;
}

bool IsReadOnly(HWND edit) { return (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0; }

// The two pages inside the open dialog.
struct Pages {
  // Control ids are unique only within their parent: 121 is the page tree in the dialog but the
  // path field on the diff page, and 128 is the tool name on the diff page but the program path on
  // the log page. Look a control up through the window it belongs to.
  HWND dialog, diff, log;
  HWND Diff(int id) const { return GetDlgItem(diff, id); }
  HWND Log(int id) const { return GetDlgItem(log, id); }
};

// Tells the pages apart by a control that each must contain, the tool list 125 or the description
// 136, so it finds a hidden page as well as the shown one. A page not found stays null, which Open
// turns into a failure.
Pages PagesOf(HWND dialog) {
  Pages pages{dialog, nullptr, nullptr};
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgItem(child, 125)) pages.diff = child;
    if (GetDlgItem(child, 136)) pages.log = child;
  }
  return pages;
}

// Each test fills the profile through Store, runs the dialog through Open with a handler that
// plays the user, then checks the return value and what Read finds in the profile.
class SettingsDialogTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    m_ui = static_cast<ISourceControlUserUI*>(CreateSourceControlInterface(0));
    ASSERT_NE(nullptr, m_ui);
    MakeFile("tools/diff.exe", "program");
    MakeFile("tools/log.exe", "program");
    // Where file names ignore case this is diff.exe again, otherwise a second file. Either way the
    // capital spelling exists, so its refusal in ProgramPathChecks cannot come from a missing
    // file.
    MakeFile("tools/DIFF.EXE", "program");
    // An existing file with no extension, whose folder name holds the only point in the path.
    MakeFile("my.tools/diffprog", "program");
  }
  // The interface is released while the host still exists. The null check covers a SetUp that
  // stopped before the interface was created.
  void TearDown() override {
    if (m_ui) m_ui->Release();
    m_host.reset();
    DriveSandbox::TearDown();
  }

  IUnknown* IdeObject() const { return SysGetContext()->serviceProvider; }

  // The dialog is modal, so the handlers are registered first and answer runs inside
  // ShowSettingsDialog. It has to close the dialog, or the call does not return. The result is 1
  // after OK and 0 after Cancel. A failed ASSERT in answer leaves only that handler, not the test.
  LONG Open(LONG system, std::function<void(const Pages&)> answer,
            std::function<void(testkit::AutomationGuard&)> alsoExpect = {}) {
    testkit::AutomationGuard guard;
    guard.OnDialog(kCaption, [&](const automation::Modal& modal) {
      const Pages pages = PagesOf(modal.window);
      ASSERT_NE(nullptr, pages.diff);
      ASSERT_NE(nullptr, pages.log);
      answer(pages);
    });
    // Message boxes and file dialogs raised from within the settings dialog must be expected
    // before it opens; an empty function means none are.
    if (alsoExpect) alsoExpect(guard);
    return m_ui->ShowSettingsDialog(IdeObject(), system, 0, kCaption);
  }
  // Callers register this once for each box they expect. The counter is kept by pointer and must
  // outlive the guard.
  static void ExpectWarning(testkit::AutomationGuard& guard, int* count) {
    guard.On(automation::ModalKind::MessageBox, kInvalidProgram, [count](const automation::Modal& box) {
      EXPECT_EQ(u"Source Control", box.caption);
      ++*count;
      automation::ClickButton(box.window, u"OK");
    });
  }

  static std::u16string Read(LPCWSTR key) {
    WCHAR value[520] = {};
    SysReadProfileString(SysGetContext(), u"SourceControl", key, u"<none>", value, 520);
    return value;
  }
  static void Store(LPCWSTR key, const std::u16string& value) {
    ASSERT_TRUE(SysWriteProfileString(SysGetContext(), u"SourceControl", key, value.c_str()));
  }
  // True means the tree item was found and selected, not that the page changed: with a bad program
  // path the click still succeeds while the diff page stays in view.
  static bool ClickPage(const Pages& pages, std::u16string_view name) {
    HWND tree = GetDlgItem(pages.dialog, 121);
    HTREEITEM item = automation::FindTreeItem(tree, name);
    return item && automation::SelectTreeItem(tree, item);
  }

  std::unique_ptr<qxhost::IdeHost> m_host;
  ISourceControlUserUI* m_ui = nullptr;
};

// With nothing stored, row 0 of the system is chosen, its program and arguments shown read-only and the path
// empty; Cancel writes nothing.
TEST_F(SettingsDialogTest, NothingStoredShowsTheDefaultRowAndCancelWritesNothing) {
  struct Case {
    LONG system;
    const char16_t *label, *executable, *description;
  };
  const Case cases[] = {
      {1, u"Default (TortoiseSVN 1.9.7)", u"TortoiseProc.exe",
       u"You must use TortoiseSVN for viewing file revision logs. Please specify the path to the TortoiseSVN "
       u"executable (TortoiseProc.exe):"},
      {2, u"Default (TortoiseGit 2.6.0.0)", u"TortoiseGitProc.exe",
       u"You must use TortoiseGit for viewing file revision logs. Please specify the path to the TortoiseGit "
       u"executable (TortoiseGitProc.exe):"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    std::vector<std::u16string> treeItems;
    LRESULT rows = 0;
    // These start at the opposite of what is expected, so a handler that never ran cannot pass.
    bool logHidden = false, readOnly = false, hintShown = true;
    std::u16string label, executable, arguments, path, note, description, title;
    LONG answer = Open(c.system, [&](const Pages& pages) {
      title = TextOf(pages.dialog);
      HWND tree = GetDlgItem(pages.dialog, 121);
      // Both pages are root items, so walking the siblings lists the whole tree without
      // descending.
      for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) {
        WCHAR text[64] = {};
        TVITEMW data{};
        data.mask = TVIF_TEXT;
        data.hItem = item;
        data.pszText = text;
        data.cchTextMax = 64;
        TreeView_GetItem(tree, &data);
        treeItems.push_back(text);
      }
      // Ten rows means indexes 0 to 9; the later tests pick 5 for KDiff3 and 9 for "Other".
      rows = SendMessageW(pages.Diff(125), CB_GETCOUNT, 0, 0);
      label = TextOf(pages.Diff(125));
      executable = TextOf(pages.Diff(128));
      arguments = TextOf(pages.Diff(126));
      path = TextOf(pages.Diff(121));
      note = TextOf(pages.Diff(131));
      readOnly = IsReadOnly(pages.Diff(128)) && IsReadOnly(pages.Diff(126));
      hintShown = IsItalic(pages.Diff(128));
      logHidden = IsWindowVisible(pages.diff) && !IsWindowVisible(pages.log);
      description = TextOf(pages.Log(136));
      ASSERT_TRUE(automation::ClickButton(pages.dialog, u"Cancel"));
    });
    EXPECT_EQ(0, answer);
    EXPECT_EQ(kCaption, title);
    EXPECT_EQ((std::vector<std::u16string>{u"Diff Viewer", u"Show Log"}), treeItems);
    EXPECT_EQ(10, rows);
    EXPECT_EQ(c.label, label);
    EXPECT_EQ(c.executable, executable);
    EXPECT_EQ(u"/command:diff /path:%mine", arguments);
    EXPECT_EQ(u"", path);
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(hintShown);
    EXPECT_TRUE(logHidden);
    EXPECT_NE(std::u16string::npos, note.find(u"recommended version")) << text::ToUtf8(note);
    EXPECT_EQ(c.description, description);
    // Keys of both systems are read in each pass, so opening the dialog for one must not write the
    // other's either.
    for (LPCWSTR key : {u"SvnDiffProgram", u"SVNDiffTools", u"GitDiffProgram", u"GitDiffTools", u"SvnShowLogProgram",
                        u"GitShowLogProgram", u"GitToolName", u"SvnToolName"})
      EXPECT_EQ(u"<none>", Read(key)) << text::ToUtf8(key);
  }
}

// A stored label that matches no row selects "Other"; it shows the hints unless "Other" was stored with a tool
// name. Another row empties the path; the stored row brings its program back.
TEST_F(SettingsDialogTest, OtherToolAndSwitchingRows) {
  Store(u"GitDiffTools", u"Some tool of my own");
  Store(u"GitDiffProgram", Path(u"tools\\diff.exe"));
  std::u16string label, executable, afterOther, afterStored;
  bool editable = false, hint = false;
  Open(2, [&](const Pages& pages) {
    label = TextOf(pages.Diff(125));
    executable = TextOf(pages.Diff(128));
    hint = IsItalic(pages.Diff(128));
    editable = !IsReadOnly(pages.Diff(128)) && !IsReadOnly(pages.Diff(126));
    // Row 5 is not the stored row, so its path comes up empty; row 9, "Other", is where the
    // unmatched label landed, and choosing it again restores the stored path.
    ASSERT_TRUE(automation::SelectRow(pages.Diff(125), 5));
    afterOther = TextOf(pages.Diff(121));
    ASSERT_TRUE(automation::SelectRow(pages.Diff(125), 9));
    afterStored = TextOf(pages.Diff(121));
    ASSERT_TRUE(automation::ClickButton(pages.dialog, u"Cancel"));
  });
  EXPECT_EQ(u"Other", label);
  EXPECT_EQ(u"Please specify the tool name", executable);
  EXPECT_TRUE(hint);
  EXPECT_TRUE(editable);
  EXPECT_EQ(u"", afterOther);
  EXPECT_EQ(Path(u"tools\\diff.exe"), afterStored);

  // GitDiffProgram is still stored from above; now the label really is "Other" and a tool name
  // exists, so the fields show stored text instead of hints.
  Store(u"GitDiffTools", u"Other");
  Store(u"GitToolName", u"mydiff.exe");
  Store(u"GitDiffProgramArguments", u"%mine %base");
  std::u16string arguments;
  Open(2, [&](const Pages& pages) {
    executable = TextOf(pages.Diff(128));
    arguments = TextOf(pages.Diff(126));
    hint = IsItalic(pages.Diff(128));
    ASSERT_TRUE(automation::ClickButton(pages.dialog, u"Cancel"));
  });
  EXPECT_EQ(u"mydiff.exe", executable);
  EXPECT_EQ(u"%mine %base", arguments);
  EXPECT_FALSE(hint);
}

// OK writes the four diff keys of the system and the log program; hints count as empty.
TEST_F(SettingsDialogTest, OkWritesTheSystemsKeys) {
  LONG answer = Open(1, [&](const Pages& pages) {
    // The tool name and arguments are left at their hints, which is why both keys are expected to
    // be written as empty strings.
    ASSERT_TRUE(automation::SelectRow(pages.Diff(125), 9));
    ASSERT_TRUE(automation::ReplaceText(pages.Diff(121), Path(u"tools\\diff.exe")));
    // Leaving the diff page runs the program check, which passes here because diff.exe exists.
    ASSERT_TRUE(ClickPage(pages, u"Show Log"));
    ASSERT_TRUE(automation::ReplaceText(pages.Log(128), Path(u"tools\\log.exe")));
    ASSERT_TRUE(automation::ClickButton(pages.dialog, u"OK"));
  });
  EXPECT_EQ(1, answer);
  EXPECT_EQ(u"", Read(u"SvnToolName")) << "the hint is no tool name";
  EXPECT_EQ(u"Other", Read(u"SVNDiffTools"));
  EXPECT_EQ(Path(u"tools\\diff.exe"), Read(u"SvnDiffProgram"));
  EXPECT_EQ(u"", Read(u"SvnDiffProgramArguments"));
  EXPECT_EQ(Path(u"tools\\log.exe"), Read(u"SvnShowLogProgram"));
  EXPECT_EQ(u"<none>", Read(u"GitDiffProgram"));

  // Row 5 brings its own tool name and arguments, and OK writes them with the label although only
  // the path was typed.
  answer = Open(2, [&](const Pages& pages) {
    ASSERT_TRUE(automation::SelectRow(pages.Diff(125), 5));
    ASSERT_TRUE(automation::ReplaceText(pages.Diff(121), Path(u"tools\\diff.exe")));
    ASSERT_TRUE(automation::ClickButton(pages.dialog, u"OK"));
  });
  EXPECT_EQ(1, answer);
  EXPECT_EQ(u"kdiff3.exe", Read(u"GitToolName"));
  EXPECT_EQ(u"KDiff3 0.9.98", Read(u"GitDiffTools"));
  EXPECT_EQ(u"%base %mine  --L1 %bname --L2 %yname", Read(u"GitDiffProgramArguments"));
  EXPECT_EQ(u"<none>", Read(u"GitShowLogProgram")) << "an empty log path writes nothing";

  // A system of neither kind has no tools and writes nothing.
  LRESULT rows = -1;
  // The list is empty but must still exist, since Open finds the diff page by control 125.
  answer = Open(3, [&](const Pages& pages) {
    rows = SendMessageW(pages.Diff(125), CB_GETCOUNT, 0, 0);
    ASSERT_TRUE(ClickPage(pages, u"Show Log"));
    ASSERT_TRUE(automation::ReplaceText(pages.Log(128), Path(u"tools\\log.exe")));
    ASSERT_TRUE(automation::ClickButton(pages.dialog, u"OK"));
  });
  EXPECT_EQ(1, answer);
  EXPECT_EQ(0, rows);
}

// The program paths that pass and fail the check, on leaving the diff page and on OK: a failure warns, the
// page and the dialog stay, and nothing is written.
TEST_F(SettingsDialogTest, ProgramPathChecks) {
  struct Case {
    const char* name;
    std::u16string path;
    bool valid;
  };
  const Case cases[] = {
      {"program", Path(u"tools\\diff.exe"), true},
      {"empty", u"", true},
      {"capital extension", Path(u"tools\\DIFF.EXE"), false},
      {"point in a folder name", Path(u"my.tools\\diffprog"), false},
      {"missing", Path(u"tools\\missing.exe"), false},
      {"folder without extension", Path(u"tools"), false},
  };
  std::u16string stored = u"<none>";  // an empty path leaves what an earlier OK wrote
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The check function is called directly too, so the dialog and the function must agree on each
    // path, the empty one included.
    EXPECT_EQ(c.valid, SourceControlNS::IsValidProgramPath(c.path));
    int warnings = 0;
    bool logShown = false, diffStayed = false, openAfterOk = false;
    // For a bad path the switch to "Show Log" warns once and OK warns again, giving two warnings,
    // and Cancel then ends with 0. A good or empty path switches there and back, and OK closes
    // with 1.
    LONG answer = Open(2, [&](const Pages& pages) {
      ASSERT_TRUE(automation::ReplaceText(pages.Diff(121), c.path));
      ASSERT_TRUE(ClickPage(pages, u"Show Log"));
      logShown = IsWindowVisible(pages.log) && !IsWindowVisible(pages.diff);
      ASSERT_TRUE(ClickPage(pages, u"Diff Viewer"));
      diffStayed = IsWindowVisible(pages.diff);
      ASSERT_TRUE(automation::ClickButton(pages.dialog, u"OK"));
      // After a successful OK the handle may be gone, so IsWindow is asked first. If the dialog is
      // still open, Cancel must close it for Open to return.
      openAfterOk = IsWindow(pages.dialog) && IsWindowVisible(pages.dialog);
      if (openAfterOk) {
        ASSERT_TRUE(automation::ClickButton(pages.dialog, u"Cancel"));
      }
    }, c.valid ? std::function<void(testkit::AutomationGuard&)>() : [&](testkit::AutomationGuard& guard) {
      ExpectWarning(guard, &warnings);
      ExpectWarning(guard, &warnings);
    });
    EXPECT_EQ(c.valid ? 1 : 0, answer);
    EXPECT_EQ(c.valid, logShown);
    EXPECT_TRUE(diffStayed);
    EXPECT_EQ(!c.valid, openAfterOk);
    EXPECT_EQ(c.valid ? 0 : 2, warnings);
    // The profile carries over between cases: the first stores diff.exe, the empty path leaves it,
    // and the refused paths must leave it too, so the last four reads all expect diff.exe.
    if (c.valid && !c.path.empty()) stored = c.path;
    EXPECT_EQ(stored, Read(u"GitDiffProgram"));
  }
}

// A bad log path fails OK after the diff page saved: the diff settings stay written, the log program not.
TEST_F(SettingsDialogTest, ABadLogPathAfterAGoodDiffKeepsTheDiffSettings) {
  // Only one warning is expected, because the page switch checks the good diff path and OK
  // stumbles only on the log path. The Cancel that follows gives 0 but does not undo the diff
  // keys, so 0 does not mean that the profile is unchanged.
  int warnings = 0;
  LONG answer = Open(
      1,
      [&](const Pages& pages) {
        ASSERT_TRUE(automation::ReplaceText(pages.Diff(121), Path(u"tools\\diff.exe")));
        ASSERT_TRUE(ClickPage(pages, u"Show Log"));
        ASSERT_TRUE(automation::ReplaceText(pages.Log(128), Path(u"tools\\DIFF.EXE")));
        ASSERT_TRUE(automation::ClickButton(pages.dialog, u"OK"));
        ASSERT_TRUE(automation::ClickButton(pages.dialog, u"Cancel"));
      },
      [&](testkit::AutomationGuard& guard) { ExpectWarning(guard, &warnings); });
  EXPECT_EQ(0, answer);
  EXPECT_EQ(1, warnings);
  EXPECT_EQ(Path(u"tools\\diff.exe"), Read(u"SvnDiffProgram"));
  EXPECT_EQ(u"<none>", Read(u"SvnShowLogProgram"));
}

// The "..." buttons choose a program through the open-file dialog; without an IDE context nothing opens.
TEST_F(SettingsDialogTest, ProgramChooserAndNoContext) {
  LONG answer = Open(
      2,
      [&](const Pages& pages) {
        ASSERT_TRUE(ClickPage(pages, u"Show Log"));
        // The chosen file lands in the log path field, and it is the OK after it that writes the
        // key.
        ASSERT_TRUE(automation::Click(pages.Log(129)));
        ASSERT_TRUE(automation::ClickButton(pages.dialog, u"OK"));
      },
      [&](testkit::AutomationGuard& guard) {
        guard.OnFileDialog(u"Select show log application", {Path(u"tools\\log.exe")});
      });
  EXPECT_EQ(1, answer);
  EXPECT_EQ(Path(u"tools\\log.exe"), Read(u"GitShowLogProgram"));

  // No handler is registered, because the call is expected to return 0 without showing a window;
  // the system is a valid one, so the null context alone decides.
  testkit::AutomationGuard none;
  EXPECT_EQ(0, m_ui->ShowSettingsDialog(nullptr, 2, 0, kCaption));
}

}  // namespace
