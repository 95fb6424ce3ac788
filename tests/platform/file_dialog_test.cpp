// Open and save dialogs and the folder picker: what the caller's buffers hold afterwards, buffer sizes, default
// extensions and prompts, hooks with child templates, and the folder picker's callback.
#include <windows.h>
#include <automation.h>
#include <win/dlgs.h>

#include <testkit/automation_guard.h>
#include <testkit/testkit.h>

#include "locked_folder.h"

namespace {

using Seq = std::vector<std::string>;

// A fixed number cast to a handle. It ties the registered template to the dialog that asks for it,
// so both must get it from here.
HINSTANCE FileDialogModule() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x5800)); }
constexpr int kEncodingTemplate = 8186;
constexpr int kEncodingCombo = 1001;

// Registers the child template while static variables are set up, before a test can run. The
// lambda returns a value only because a variable needs one to be initialized with.
const bool kFileDialogRegistered = [] {
  platform::RegisterDialog(FileDialogModule(), kEncodingTemplate,
                           {WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 280, 30, u"", u"MS Shell Dlg", 8, u"", {},
                            {{u"Static", -1, u"&Encoding:", WS_VISIBLE, 7, 8, 50, 8},
                             {u"ComboBox", kEncodingCombo, u"", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 60, 6, 150, 60}}});
  return true;
}();

// Pairs of shown text and patterns, each ended by a null; the literal's own terminator adds the
// second null that ends the list. Files are matched by the second half of a pair, so "*.sr*" in
// the shown text selects nothing.
const char16_t kFilter[] = u"Export files (*.sr*)\0*.srw;*.srd\0All files (*.*)\0*.*\0";

// Gives each test a folder T:\Export with two files the first filter matches, one it does not, and
// a subfolder, and a record ready to open a dialog there. The dialog calls return only when the
// dialog has closed, so a test first tells an AutomationGuard what to do and then makes the call.
// The handler runs inside that call; the buffers are checked after it. ChooseFiles returns false
// when the dialog stays open, and the handler must then choose again or cancel.
class FileDialogTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    // The base class comes first, because MakeFile needs its drive.
    DriveSandbox::SetUp();
    MakeFile("Export/w_main.srw", "w");
    MakeFile("Export/d_orders.srd", "d");
    MakeFile("Export/notes.txt", "n");
    MakeFile("Export/Sub/deep.srw", "x");
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFilter = kFilter;
    // Filters are counted from 1, so this is the export files pair.
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_file;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_title;
    m_ofn.nMaxFileTitle = 64;
    m_ofn.lpstrInitialDir = u"T:\\Export";
  }
  // Input as well as output: the dialog takes its first file name from here, so it starts out
  // empty.
  WCHAR m_file[MAX_PATH] = {};
  WCHAR m_title[64] = {};
  OPENFILENAMEW m_ofn{};
};

TEST_F(FileDialogTest, OneFileFillsPathOffsetsAndTitle) {
  testkit::AutomationGuard guard;
  // Filled by the handler while GetOpenFileNameW is still running and compared after it returns.
  Seq listed;
  guard.On(automation::ModalKind::FileDialog, u"Open", [&](const automation::Modal& dialog) {
    EXPECT_EQ(u"T:\\Export", automation::FileDialogFolder(dialog.window));
    HWND list = GetDlgItem(dialog.window, lst1);
    for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
      WCHAR row[64];
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
      listed.push_back(text::ToUtf8(row));
    }
    EXPECT_TRUE(automation::ChooseFiles(dialog.window, {u"w_main.srw"}));
  });
  m_ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  ASSERT_TRUE(GetOpenFileNameW(&m_ofn));
  EXPECT_EQ((Seq{"[..]", "[Sub]", "d_orders.srd", "w_main.srw"}), listed) << "folders, then files the filter matches";
  EXPECT_EQ(u"T:\\Export\\w_main.srw", std::u16string(m_file));
  // "T:\Export\" takes up 0 to 9, so the name starts at 10; "w_main." is 7 long, so the extension
  // starts at 17.
  EXPECT_EQ(10, m_ofn.nFileOffset);
  EXPECT_EQ(17, m_ofn.nFileExtension);
  EXPECT_EQ(u"w_main.srw", std::u16string(m_title));
  EXPECT_EQ(1u, m_ofn.nFilterIndex);
  EXPECT_EQ(0u, CommDlgExtendedError());
}

TEST_F(FileDialogTest, SeveralFilesGiveTheFolderThenEachName) {
  testkit::AutomationGuard guard;
  guard.OnFileDialog(u"Import", {u"T:\\Export\\w_main.srw", u"T:\\Export\\d_orders.srd"});
  m_ofn.lpstrTitle = u"Import";
  // The dialog starts in the root while the chosen files lie in Export, so the folder in the
  // result must come from the choice and not from this field.
  m_ofn.lpstrInitialDir = u"T:\\";
  m_ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST;
  ASSERT_TRUE(GetOpenFileNameW(&m_ofn));
  // The length is given because the text has nulls inside. It adds up as 9 + 1 for the folder, 12
  // + 1 and 10 + 1 for the names, and 1 for the null that ends the list: 35.
  std::u16string expected(u"T:\\Export\0d_orders.srd\0w_main.srw\0\0", 35);
  EXPECT_EQ(expected, std::u16string(m_file, expected.size())) << "in the order of the list";
  // The first name starts right after the null behind the folder. There is no single extension to
  // point at, so that offset is 0.
  EXPECT_EQ(10, m_ofn.nFileOffset);
  EXPECT_EQ(0, m_ofn.nFileExtension);
}

TEST_F(FileDialogTest, ABufferTooSmallSaysHowMuchItNeeds) {
  struct Case {
    const char* name;
    std::vector<std::u16string> chosen;
    DWORD flags;
    DWORD room;
    WCHAR needed;
  };
  // The path of w_main.srw is 20 characters and needs 21 with its null, so room for 10 fails and
  // room for 21 is just enough. The two files need the 35 counted in the test above. A needed size
  // of 0 means the call must succeed.
  const Case cases[] = {
      {"one file", {u"T:\\Export\\w_main.srw"}, 0, 10, 21},
      {"several files", {u"T:\\Export\\w_main.srw", u"T:\\Export\\d_orders.srd"}, OFN_ALLOWMULTISELECT | OFN_EXPLORER,
       30, 35},
      {"exactly enough", {u"T:\\Export\\w_main.srw"}, 0, 21, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& dialog) {
      automation::ChooseFiles(dialog.window, c.chosen);
    });
    // The array keeps its MAX_PATH characters while the record claims only c.room, so the
    // character just past the claimed end can be read back to see whether it was overwritten.
    std::fill(std::begin(m_file), std::end(m_file), u'#');
    m_ofn.nMaxFile = c.room;
    m_ofn.Flags = c.flags;
    BOOL chosen = GetOpenFileNameW(&m_ofn);
    if (c.needed) {
      EXPECT_FALSE(chosen);
      EXPECT_EQ(static_cast<DWORD>(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());
      EXPECT_EQ(c.needed, m_file[0]) << "the first character holds the size needed";
      EXPECT_EQ(u'#', m_file[c.room]) << "nothing written past the buffer";
    } else {
      EXPECT_TRUE(chosen);
      EXPECT_EQ(0u, CommDlgExtendedError());
    }
  }
}

TEST_F(FileDialogTest, SavingAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  testkit::AutomationGuard guard;
  int prompts = 0;
  guard.On(automation::ModalKind::FileDialog, u"Save", [&](const automation::Modal& dialog) {
    // The question box opens while ChooseFiles is at work in the save dialog, so it needs a
    // handler of its own, put in place before the choice.
    automation::SetUnexpectedModalHandler(nullptr);
    int handler = automation::AddModalHandler([&](const automation::Modal& box) {
      // Returning false leaves other kinds of dialog to other handlers.
      if (box.kind != automation::ModalKind::MessageBox) return false;
      ++prompts;
      EXPECT_NE(std::u16string::npos, box.text.find(u"already exists"));
      // The count has already gone up, so the first box gets No and the second Yes.
      automation::Click(GetDlgItem(box.window, prompts == 1 ? IDNO : IDYES));
      return true;
    });
    // "w_main" becomes w_main.srw through the default extension, and that file exists, so the
    // question comes up.
    EXPECT_FALSE(automation::ChooseFiles(dialog.window, {u"w_main"})) << "No keeps the dialog open";
    EXPECT_TRUE(automation::ChooseFiles(dialog.window, {u"w_main"}));
    automation::RemoveModalHandler(handler);
  });
  m_ofn.lpstrDefExt = u"srw";
  m_ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  ASSERT_TRUE(GetSaveFileNameW(&m_ofn));
  EXPECT_EQ(2, prompts);
  EXPECT_EQ(u"T:\\Export\\w_main.srw", std::u16string(m_file));
  // The flag is written by the call. It stays clear here because the result ends in the default
  // "srw", and is set for new.txt below.
  EXPECT_FALSE(m_ofn.Flags & OFN_EXTENSIONDIFFERENT);
  // The second dialog reuses the record as the first one left it. new.txt is not there yet, so no
  // question is expected.
  testkit::AutomationGuard again;
  again.OnFileDialog(u"", {u"new.txt"});
  ASSERT_TRUE(GetSaveFileNameW(&m_ofn));
  EXPECT_EQ(u"T:\\Export\\new.txt", std::u16string(m_file));
  EXPECT_TRUE(m_ofn.Flags & OFN_EXTENSIONDIFFERENT);
}

// The hook of an export dialog: it keeps a log, and refuses the first OK.
struct HookLog {
  Seq seen;
  // Counts the OKs the hook was asked about; the first is refused and the second let through.
  int fileOks = 0;
  // Kept as an address, so the test can tell the caller's own record from a copy.
  OPENFILENAMEW* given = nullptr;
  std::u16string folderFromHook;
  bool parentHasTypeControls = false;
};
// Lets the hooks reach the log of the running test. It must point to a living log while a hooked
// dialog is open, and is cleared afterwards because the log is a local variable.
HookLog* g_hook = nullptr;

// For an Explorer-style dialog the hook belongs to the child window made from the template. The
// dialog with the standard controls is therefore the parent, and the folder question below goes
// there as well.
UINT_PTR CALLBACK ExportHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (!g_hook) return 0;
  if (message == WM_INITDIALOG) {
    g_hook->seen.push_back("WM_INITDIALOG");
    g_hook->given = reinterpret_cast<OPENFILENAMEW*>(lParam);
    HWND dialog = GetParent(hook);
    // Looked up during WM_INITDIALOG, so the standard controls have to exist before the child is
    // set up.
    g_hook->parentHasTypeControls = GetDlgItem(dialog, stc2) && GetDlgItem(dialog, cmb1) && GetDlgItem(dialog, stc3);
    return TRUE;
  }
  if (message != WM_NOTIFY) return 0;
  auto* notify = reinterpret_cast<OFNOTIFYW*>(lParam);
  switch (notify->hdr.code) {
    case CDN_INITDONE: g_hook->seen.push_back("CDN_INITDONE"); break;
    case CDN_FOLDERCHANGE: {
      g_hook->seen.push_back("CDN_FOLDERCHANGE");
      WCHAR folder[MAX_PATH] = {};
      SendMessageW(GetParent(hook), CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
      g_hook->folderFromHook = folder;
      break;
    }
    case CDN_SELCHANGE: g_hook->seen.push_back("CDN_SELCHANGE"); break;
    case CDN_TYPECHANGE: g_hook->seen.push_back("CDN_TYPECHANGE"); break;
    case CDN_FILEOK:
      // The record already holds the full path at this point, before the dialog has closed.
      g_hook->seen.push_back("CDN_FILEOK " + text::ToUtf8(notify->lpOFN->lpstrFile));
      // The first OK is refused: the dialog stays open.
      SetWindowLongPtrW(hook, DWLP_MSGRESULT, ++g_hook->fileOks == 1 ? 1 : 0);
      // TRUE only says that the message was handled. The verdict is the value stored in
      // DWLP_MSGRESULT: 1 for the first OK, which keeps the dialog open, and 0 for the second.
      return TRUE;
    default: break;
  }
  return 0;
}

TEST_F(FileDialogTest, AHookedSaveDialogVetoesTheFirstOk) {
  HookLog log;
  g_hook = &log;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& dialog) {
    EXPECT_NE(nullptr, automation::FindControl(dialog.window, kEncodingCombo)) << "the child template is inside";
    EXPECT_FALSE(automation::ChooseFiles(dialog.window, {u"d_orders.srd"})) << "refused by the hook";
    EXPECT_TRUE(automation::ChooseFiles(dialog.window, {u"d_orders.srd"}));
  });
  // OFN_EXPLORER selects the notifying kind of hook, and OFN_ENABLETEMPLATE makes the dialog look
  // up the child template by hInstance and lpTemplateName.
  m_ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  m_ofn.hInstance = FileDialogModule();
  m_ofn.lpTemplateName = MAKEINTRESOURCEW(kEncodingTemplate);
  m_ofn.lpfnHook = ExportHook;
  ASSERT_TRUE(GetSaveFileNameW(&m_ofn));
  g_hook = nullptr;
  EXPECT_EQ(&m_ofn, log.given) << "the hook gets the caller's record";
  EXPECT_TRUE(log.parentHasTypeControls) << "a child template can place itself beside the standard controls";
  EXPECT_EQ(u"T:\\Export", log.folderFromHook);
  // Three entries come from opening the dialog. Each of the two choices then adds a selection
  // change and an OK, the refused one just like the accepted one.
  EXPECT_EQ((Seq{"WM_INITDIALOG", "CDN_INITDONE", "CDN_FOLDERCHANGE", "CDN_SELCHANGE",
                 "CDN_FILEOK T:\\Export\\d_orders.srd", "CDN_SELCHANGE", "CDN_FILEOK T:\\Export\\d_orders.srd"}),
            log.seen);
  EXPECT_EQ(u"T:\\Export\\d_orders.srd", std::u16string(m_file));
}

// The old kind of hook learns of OK through a registered message, whose number is known only at
// run time but is the same for everyone who registers that string. It answers with its return
// value and not through DWLP_MSGRESULT.
UINT_PTR CALLBACK OldStyleHook(HWND, UINT message, WPARAM, LPARAM) {
  static UINT fileOk = RegisterWindowMessageW(FILEOKSTRINGW);
  if (message == fileOk && g_hook) return ++g_hook->fileOks == 1;  // nonzero refuses
  return 0;
}

TEST_F(FileDialogTest, OldStyleHooksHookTheDialogItself) {
  HookLog log;
  g_hook = &log;
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& dialog) {
    EXPECT_FALSE(automation::ChooseFiles(dialog.window, {u"w_main.srw"}));
    EXPECT_TRUE(automation::ChooseFiles(dialog.window, {u"w_main.srw"}));
  });
  // Without OFN_EXPLORER and without a template the hook is the old kind.
  m_ofn.Flags = OFN_ENABLEHOOK | OFN_NOCHANGEDIR;
  m_ofn.lpfnHook = OldStyleHook;
  EXPECT_TRUE(GetOpenFileNameW(&m_ofn));
  EXPECT_EQ(2, log.fileOks);
  g_hook = nullptr;
}

TEST_F(FileDialogTest, CancelAndBadRecords) {
  testkit::AutomationGuard guard;
  // An empty list of files stands for Cancel.
  guard.OnFileDialog(u"", {});
  EXPECT_FALSE(GetOpenFileNameW(&m_ofn));
  // Cancel and failure both return FALSE; only the extended error tells them apart.
  EXPECT_EQ(0u, CommDlgExtendedError()) << "cancelled is no error";
  // Each bad record is a fresh copy with one thing wrong, so the error can be traced to that one
  // field.
  OPENFILENAMEW small = m_ofn;
  small.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameW(&small));
  EXPECT_EQ(static_cast<DWORD>(CDERR_STRUCTSIZE), CommDlgExtendedError());
  OPENFILENAMEW noHook = m_ofn;
  // The copied record has no lpfnHook, so the flag promises a hook that is not there.
  noHook.Flags = OFN_ENABLEHOOK;
  EXPECT_FALSE(GetOpenFileNameW(&noHook));
  EXPECT_EQ(static_cast<DWORD>(CDERR_NOHOOK), CommDlgExtendedError());
  OPENFILENAMEW noBuffer = m_ofn;
  noBuffer.lpstrFile = nullptr;
  EXPECT_FALSE(GetSaveFileNameW(&noBuffer));
  EXPECT_EQ(static_cast<DWORD>(CDERR_INITIALIZATION), CommDlgExtendedError());
}

TEST_F(FileDialogTest, MissingFilesAreReportedAndTheDialogStays) {
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& dialog) {
    // The message box opens inside ChooseFiles, so its answer is prepared here in the handler,
    // before the name is typed.
    testkit::AutomationGuard inner;
    inner.OnMessageBox(u"File not found", IDOK);
    EXPECT_FALSE(automation::ChooseFiles(dialog.window, {u"nothing.srw"}));
    // A full path is taken even though the dialog still shows the folder above.
    EXPECT_TRUE(automation::ChooseFiles(dialog.window, {u"T:\\Export\\Sub\\deep.srw"}));
  });
  m_ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  ASSERT_TRUE(GetOpenFileNameW(&m_ofn));
  EXPECT_EQ(u"T:\\Export\\Sub\\deep.srw", std::u16string(m_file));
}

// A folder that cannot be listed (it may be read but not entered) is not opened: the dialog says why and stays
// in the folder it showed.
TEST_F(FileDialogTest, AFolderThatCannotBeListedIsReportedAndTheDialogStays) {
  LockedFolder locked(HostPath() / "Export" / "Sub");
  // Some users, root among them, may enter a folder whatever its permissions say. Nothing would be
  // refused then, so the test is skipped.
  if (locked.EnteredAllTheSame()) GTEST_SKIP() << locked.WhyEntered();
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& dialog) {
    {
      // This guard lives only for the refused step; the choice of w_main.srw further down needs no
      // answer to a box.
      testkit::AutomationGuard inner;
      inner.OnMessageBox(u"T:\\Export\\Sub\nAccess is denied.", IDOK);
      EXPECT_FALSE(automation::ChooseFiles(dialog.window, {u"Sub"}));
    }
    // Folder and list must both be as before, with Sub still shown.
    EXPECT_EQ(u"T:\\Export", automation::FileDialogFolder(dialog.window));
    HWND list = GetDlgItem(dialog.window, lst1);
    Seq listed;
    for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
      WCHAR row[64];
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
      listed.push_back(text::ToUtf8(row));
    }
    EXPECT_EQ((Seq{"[..]", "[Sub]", "d_orders.srd", "w_main.srw"}), listed);
    EXPECT_TRUE(automation::ChooseFiles(dialog.window, {u"w_main.srw"}));
  });
  m_ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  ASSERT_TRUE(GetOpenFileNameW(&m_ofn));
  EXPECT_EQ(u"T:\\Export\\w_main.srw", std::u16string(m_file));
}

// A path whose folder is not there is not cut to that folder's name, which the dialog would take for a file in
// the folder above: the whole path is typed, and the dialog says the path does not exist.
TEST_F(FileDialogTest, APathInAMissingFolderIsNotTakenForAFileAbove) {
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& dialog) {
    testkit::AutomationGuard inner;
    inner.OnMessageBox(u"Path does not exist", IDOK);
    EXPECT_FALSE(automation::ChooseFiles(dialog.window, {u"T:\\Export\\Missing\\w_new.srw"}));
    EXPECT_FALSE(automation::ChooseFiles(dialog.window, {u"T:\\Export\\Missing\\a.srw", u"T:\\Export\\Missing\\b.srw"}))
        << "several names have no folder to be picked in";
    // The file is new but its folder exists, and the folder is what OFN_PATHMUSTEXIST asks for.
    // Nothing is replaced, so no question comes up either.
    EXPECT_TRUE(automation::ChooseFiles(dialog.window, {u"T:\\Export\\Sub\\w_new.srw"}));
  });
  m_ofn.lpstrDefExt = u"srw";
  m_ofn.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
  ASSERT_TRUE(GetSaveFileNameW(&m_ofn));
  EXPECT_EQ(u"T:\\Export\\Sub\\w_new.srw", std::u16string(m_file));
}

// What is checked of the one file typed, looked at once: a name without an extension, read-only files and
// files yet to be made. A prompt that keeps the dialog open is followed by choosing d_orders.srd.
TEST_F(FileDialogTest, TheChecksOfOneTypedFile) {
  // Stands beside notes.txt and has no extension, so a typed "notes" can mean this file itself or,
  // when saving, notes.srw.
  MakeFile("Export/notes", "n");
  MakeFile("Export/locked.srw", "l");
  ASSERT_TRUE(SetFileAttributesW(u"T:\\Export\\locked.srw", FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* what;
    bool save;
    DWORD flags;
    // prompt is a part of the expected message, empty if no box may appear. chosen is the final
    // path, which is d_orders.srd where the typed name is refused.
    std::u16string typed, prompt, chosen;
  };
  // In the last row "notes" does exist, but as a file, so it cannot serve as a folder.
  const Case cases[] = {
      {"an existing name without an extension opens as it is", false, OFN_FILEMUSTEXIST, u"notes", u"",
       u"T:\\Export\\notes"},
      {"a name that is not there gets the default extension", false, OFN_FILEMUSTEXIST, u"w_main", u"",
       u"T:\\Export\\w_main.srw"},
      {"saving adds the extension even to a name that is there", true, 0, u"notes", u"", u"T:\\Export\\notes.srw"},
      {"a read-only file is refused", true, OFN_NOREADONLYRETURN, u"locked.srw", u"set to read-only",
       u"T:\\Export\\d_orders.srd"},
      {"a read-only file may be opened without that flag", false, OFN_FILEMUSTEXIST, u"locked.srw", u"",
       u"T:\\Export\\locked.srw"},
      {"a file yet to be made is asked about", false, OFN_CREATEPROMPT, u"fresh.srw", u"Do you want to create it?",
       u"T:\\Export\\fresh.srw"},
      {"a file yet to be made in a folder that is there is taken", true, OFN_PATHMUSTEXIST, u"Sub\\fresh.srw", u"",
       u"T:\\Export\\Sub\\fresh.srw"},
      {"a name in a folder that is not there is refused", true, OFN_PATHMUSTEXIST, u"Gone\\fresh.srw",
       u"Path does not exist", u"T:\\Export\\d_orders.srd"},
      {"a name below a file is refused", true, OFN_PATHMUSTEXIST, u"notes\\fresh.srw", u"Path does not exist",
       u"T:\\Export\\d_orders.srd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the path from the round before would be the name the next dialog starts with.
    std::fill(std::begin(m_file), std::end(m_file), u'\0');
    // Stays empty if no box appears, which is how the rows without a prompt are checked.
    std::u16string told;
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::FileDialog, u"", [&](const automation::Modal& dialog) {
      automation::SetUnexpectedModalHandler(nullptr);
      int handler = automation::AddModalHandler([&](const automation::Modal& box) {
        if (box.kind != automation::ModalKind::MessageBox) return false;
        told = box.text;
        // Yes is clicked where there is such a button, so the file yet to be made is accepted.
        // Boxes that only report an error get OK, and the typed name is refused.
        automation::Click(GetDlgItem(box.window, GetDlgItem(box.window, IDYES) ? IDYES : IDOK));
        return true;
      });
      // A refused name leaves the dialog open, and the call would not return without a second
      // choice.
      if (!automation::ChooseFiles(dialog.window, {c.typed})) automation::ChooseFiles(dialog.window, {u"d_orders.srd"});
      automation::RemoveModalHandler(handler);
    });
    m_ofn.lpstrDefExt = u"srw";
    m_ofn.Flags = c.flags | OFN_NOCHANGEDIR;
    ASSERT_TRUE(c.save ? GetSaveFileNameW(&m_ofn) : GetOpenFileNameW(&m_ofn));
    EXPECT_EQ(c.chosen, std::u16string(m_file));
    if (c.prompt.empty())
      EXPECT_EQ(u"", told);
    else
      EXPECT_NE(std::u16string::npos, told.find(c.prompt)) << text::ToUtf8(told);
  }
}

struct PickerLog {
  Seq seen;
  // The folder to select when the picker opens; empty leaves the picker where it starts.
  std::u16string start;
};
// The log arrives through the lParam of BROWSEINFOW, so no global is needed as for the file dialog
// hooks.
int CALLBACK PickerCallback(HWND picker, UINT message, LPARAM lParam, LPARAM data) {
  auto* log = reinterpret_cast<PickerLog*>(data);
  if (message == BFFM_INITIALIZED) {
    log->seen.push_back("BFFM_INITIALIZED");
    // TRUE says that the last argument is a path and not an item list. Selecting the folder brings
    // on a BFFM_SELCHANGED of its own, which the log shows.
    if (!log->start.empty()) SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(log->start.c_str()));
  }
  if (message == BFFM_SELCHANGED) {
    // Zeroed, so a selection without a path on the disk is logged with an empty one.
    WCHAR path[MAX_PATH] = {};
    SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lParam), path);
    log->seen.push_back("BFFM_SELCHANGED " + text::ToUtf8(path));
  }
  return 0;
}

TEST_F(FileDialogTest, TheFolderPickerTellsItsCallbackAndReturnsTheFolder) {
  PickerLog log;
  log.start = u"T:\\Export";
  WCHAR display[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.pszDisplayName = display;
  info.lpszTitle = u"Select the folder of the workspace";
  // With this flag OK is only enabled for folders of the file system, which both handlers below
  // check.
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = PickerCallback;
  info.lParam = reinterpret_cast<LPARAM>(&log);
  testkit::AutomationGuard guard;
  guard.On(automation::ModalKind::FolderPicker, u"", [&](const automation::Modal& picker) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(picker.window, IDOK)));
    EXPECT_TRUE(automation::ChooseFolder(picker.window, u"t:\\export\\sub"));
  });
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  ASSERT_NE(nullptr, chosen);
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
  EXPECT_EQ(u"T:\\Export\\Sub", std::u16string(path)) << "as the disk spells it";
  EXPECT_EQ(u"Sub", std::u16string(display));
  // The returned list belongs to the caller, who frees it once the path has been read from it.
  CoTaskMemFree(chosen);
  // The first change comes from the callback's own selection of Export, the second from the choice
  // made by the handler.
  EXPECT_EQ((Seq{"BFFM_INITIALIZED", "BFFM_SELCHANGED T:\\Export", "BFFM_SELCHANGED T:\\Export\\Sub"}), log.seen);

  testkit::AutomationGuard cancel;
  cancel.On(automation::ModalKind::FolderPicker, u"", [](const automation::Modal& picker) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(picker.window, IDOK))) << "the computer is no file system folder";
    picker.cancel();
  });
  // This empties start as well, so the callback selects nothing and the picker stays on the
  // computer. The address of log does not change, so info still points to it.
  log = {};
  EXPECT_EQ(nullptr, SHBrowseForFolderW(&info));
}

}  // namespace
