// The save dialogs on real libraries, answered as a person would: the library and object lists, the comment
// of an existing object, the checks of OK in their order (name, library, replacement, source control), the
// new application's library, the proxy template, the remembered size, the notice to the IDE and the silent
// mode; and the save-item dialog over classes the virtual machine compiled.
#include <automation.h>
#include <qxdev190.h>
#include <qxhost/host.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <qxvm190/compile.h>
#include <win/text.h>

#include <functional>
#include <string>
#include <vector>

#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/savedialogs/save_dialogs.h"
#include "fakes/scc_fakes.h"
#include "object_dialog_fixture.h"

namespace {

using objectdialogtest::Click;
using Act = std::function<void(HWND dialog)>;

// Every test answers its dialog through a handler registered beforehand. The dialog call is modal,
// so it does not return until the handler has closed the window, and the checks on the result come
// after that.
class SaveDialogTest : public objectdialogtest::ObjectDialogFixture {
 protected:
  // The base part is set up first, because the libraries and the session below are built on it.
  // w_main is stored both as a source with a comment and as a compiled entry, and w_list only
  // compiled; the object list has to show one row for each.
  void SetUp() override {
    ObjectDialogFixture::SetUp();
    m_app = MakeLibrary(u"app.qxl", {{u"w_main.srw", u"main window"}, {u"w_main.win", u""}, {u"w_list.win", u""}});
    m_other = MakeLibrary(u"other.qxl", {{u"w_other.win", u""}});
    m_runtime = MakeLibrary(u"app.qxd", {{u"w_main.win", u""}});
    // The five paths are chosen for the library list: app.qxl comes twice, app.qxd is a runtime
    // library, and missing.qxl has no file behind it. Three rows must be left: app.qxl, other.qxl
    // and missing.qxl.
    OpenSession({m_app, m_other, m_runtime, m_app, Path(u"missing.qxl")});
    // Drops the events gathered while the session opened, so that a test reading them later sees
    // those of its own save.
    qxsys::TakeIdeEvents();
  }
  void TearDown() override {
    // A save leaves its notice in the context. The pointer is cleared before the base part is
    // taken down, so that nothing there meets the notice of the last save.
    m_context.savedEntryNotice = nullptr;
    ObjectDialogFixture::TearDown();
  }

  // Runs the dialog of the type; act answers it when it comes with the caption. The result.
  SaveObjectResult Save(LONG type, LPCWSTR name, LPCWSTR library, std::u16string caption, Act act) {
    // Without this flag a dialog that did not come would let the test pass, since the expectations
    // inside act would simply not run. The handler refers to this local and to act, which holds
    // because the modal call below ends before Save returns.
    bool shown = false;
    m_guard.OnDialog(caption, [&](const automation::Modal& modal) {
      shown = true;
      EXPECT_EQ(caption, modal.caption);
      act(modal.window);
    });
    SaveObjectResult result;
    // With this pattern each character of the strings reads 0x5a5a, so a check for an empty name
    // or library fails unless the dialog really wrote the field.
    std::fill_n(reinterpret_cast<char*>(&result), sizeof(result), '\x5a');  // a run clears what was there
    // The last argument, 0, asks for the dialog; SilentModeChecksWithoutADialog passes 1 and gets
    // the checks alone.
    PL_SaveObjectDlg(&result, &m_context, type, nullptr, name, library, 0);
    EXPECT_TRUE(shown) << text::ToUtf8(caption);
    return result;
  }
  static void TypeName(HWND dialog, std::u16string_view name) {
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), name));
  }
  static std::vector<std::u16string> Lines(HWND dialog, int id) {
    return testkit::ListBoxLines(automation::FindControl(dialog, id));
  }
  // LB_GETCURSEL answers LB_ERR when no row is selected. The text returned then contains '<',
  // which a Windows file name cannot, so it is not mistaken for a library's path.
  static std::u16string Selected(HWND dialog, int id) {
    HWND list = automation::FindControl(dialog, id);
    LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? u"<none>" : testkit::ListBoxLines(list)[static_cast<size_t>(index)];
  }

  // These stay members because tests hand their c_str() to the dialog, which needs the text alive
  // for the whole modal run.
  std::u16string m_app, m_other, m_runtime;
};

TEST_F(SaveDialogTest, ListsShowEachLibraryOnceAndNoRuntimeLibraries) {
  struct Case {
    const char* name;
    LPCWSTR library;
    std::u16string selected;
    std::vector<std::u16string> objects;
  };
  // In the second case T:\elsewhere.qxl is not a row, so the selection falls to row 0, app.qxl.
  // Its objects come sorted, w_list before w_main, although they were stored the other way round.
  const Case kCases[] = {
      {"the given library", m_other.c_str(), m_other, {u"w_other"}},
      {"a library not listed gives the first", u"T:\\elsewhere.qxl", m_app, {u"w_list", u"w_main"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SaveObjectResult result = Save(16, nullptr, c.library, u"Save Window", [&](HWND dialog) {
      // A library whose file is missing keeps its row; it is refused only when OK tries to open
      // it, as OkRefusesInTheOrderOfItsChecks shows.
      EXPECT_EQ((std::vector<std::u16string>{m_app, m_other, Path(u"missing.qxl")}), Lines(dialog, kLibraryList));
      EXPECT_EQ(c.selected, Selected(dialog, kLibraryList));
      EXPECT_EQ(c.objects, Lines(dialog, kEntryList));
      // The label over the object list follows the type: type 16 gives windows here, and the
      // save-item dialog puts functions in the same control.
      EXPECT_EQ(u"&Windows:", entrytest::ControlText(dialog, 10018));
      Click(dialog, IDCANCEL);
    });
    // Cancel has to write the result too: exactly 1 here and an empty name, both over the pattern
    // Save filled in.
    EXPECT_EQ(1, result.cancelled);
    EXPECT_EQ(u"", std::u16string(result.name));
  }
}

TEST_F(SaveDialogTest, AnExistingObjectShowsItsCommentAndIsReplacedOnlyOnYes) {
  // The two answers are used in the order they are given: the first OK meets No, the second meets
  // Yes. They must be in place before Save, since the questions come while its modal call is
  // running.
  m_guard.OnMessageBox(u"Replace existing w_main?", IDNO);
  m_guard.OnMessageBox(u"Replace existing w_main?", IDYES);
  SaveObjectResult result = Save(16, u"w_main", m_app.c_str(), u"Save Window", [&](HWND dialog) {
    // Nothing was typed yet: the name passed in was found in app.qxl, and the comment stored with
    // w_main.srw filled the edit.
    EXPECT_EQ(u"main window", entrytest::ControlText(dialog, kCommentEdit));
    EXPECT_EQ(u"w_main", entrytest::ControlText(dialog, kEntryNameEdit));
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kCommentEdit), u"the new comment"));
    Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog)) << "No keeps the dialog";
    // After No the focus is back in the name edit, ready for another name.
    EXPECT_EQ(automation::FindControl(dialog, kEntryNameEdit), GetFocus());
    // The refusal is not remembered: the second OK asks the same question again and this time gets
    // Yes.
    Click(dialog, IDOK);
  });
  EXPECT_EQ(0, result.cancelled);
  EXPECT_EQ(u"w_main", std::u16string(result.name));
  EXPECT_EQ(m_app, std::u16string(result.library));
  EXPECT_EQ(u"the new comment", std::u16string(result.comment));
  EXPECT_EQ(m_app, CurrentLibrary()) << "the library the object went to is the current one";
}

TEST_F(SaveDialogTest, OkRefusesInTheOrderOfItsChecks) {
  fakes::Scc().workspaceHasClient = true;
  struct Case {
    const char* name;
    std::u16string typed;
    std::u16string library;  // selected in the list
    LONG status;             // of the source-control provider
    std::u16string message;
  };
  // The first three rows have status 0, so their refusals owe nothing to source control. w_other
  // is refused although app.qxl is selected, because the name belongs to an object of other.qxl.
  // The last two rows differ only in the status, which alone picks the message.
  const Case kCases[] = {
      {"an invalid name", u"1bad name", m_app, 0, u"'1bad name' is an invalid name."},
      {"the name of another object", u"w_other", m_app, 0, u"'w_other' is an invalid name."},
      {"a library that does not open", u"w_new", Path(u"missing.qxl"), 0,
       u"'" + Path(u"missing.qxl") + u"' is an invalid library name. Library may be read only."},
      {"not checked out", u"w_main", m_app, 0x1, u"'w_main' is not checked out and therefore cannot be overwritten."},
      {"checked out by another user", u"w_main", m_app, 0x5, u"'w_main' is checked out by another user."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fakes::Scc().status = c.status;
    m_guard.OnMessageBox(c.message, IDOK);
    SaveObjectResult result = Save(16, nullptr, m_app.c_str(), u"Save Window", [&](HWND dialog) {
      // Save is given app.qxl in every row, so missing.qxl can only be reached by selecting it in
      // the list, as a user would.
      EXPECT_TRUE(automation::SelectRowByText(automation::FindControl(dialog, kLibraryList), c.library));
      TypeName(dialog, c.typed);
      Click(dialog, IDOK);
      EXPECT_TRUE(IsWindow(dialog)) << "a refusal keeps the dialog";
      // A refused dialog stays open, so the handler has to cancel it; otherwise the modal call
      // inside Save would not return.
      Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(1, result.cancelled);
  }
  EXPECT_EQ(nullptr, m_context.savedEntryNotice) << "nothing saved, nothing told";
}

TEST_F(SaveDialogTest, ANewApplicationGoesToTheLibraryChosenForIt) {
  // The folder is created but the file is not, so the path is well formed while the library does
  // not exist. The capitals in New and Demo show that the list and the result carry the path in
  // lower case.
  std::u16string chosen = Path(u"New\\Demo.qxl");
  CreateDirectoryW(Path(u"New").c_str(), nullptr);
  // With type 0 and no library given, the file dialog comes before the save dialog, and its answer
  // becomes the one row of the library list.
  m_guard.OnFileDialog(u"Select New Application Library", {chosen});
  SaveObjectResult result = Save(0, u"demo", nullptr, u"Save Application", [&](HWND dialog) {
    std::u16string lower = text::ToLower(chosen);
    EXPECT_EQ(std::vector<std::u16string>{lower}, Lines(dialog, kLibraryList));
    EXPECT_EQ(lower, Selected(dialog, kLibraryList));
    Click(dialog, IDOK);
  });
  EXPECT_EQ(0, result.cancelled) << "a well-formed path of a library that does not exist yet";
  EXPECT_EQ(text::ToLower(chosen), std::u16string(result.library));

  // Cancelled, the save dialog closes before it is seen.
  m_guard.OnFileDialog(u"Select New Application Library", {});
  // Called directly and not through Save, which would report a failure when no save dialog
  // appears. The result still holds the library of the first run, so the empty library below
  // proves that it was cleared.
  PL_SaveObjectDlg(&result, &m_context, 0, nullptr, u"demo", nullptr, 0);
  EXPECT_EQ(1, result.cancelled) << "cancelling the library's choice cancels the save";
  EXPECT_EQ(u"", std::u16string(result.library));
}

TEST_F(SaveDialogTest, TheProxyTemplateHasNoListsAndSendsNoNotice) {
  // Type 36 is saved by name only: the two list controls are absent from its dialog, and the
  // result names no library even after OK.
  SaveObjectResult result = Save(36, u"px_orders", nullptr, u"Save Proxy", [&](HWND dialog) {
    EXPECT_EQ(nullptr, automation::FindControl(dialog, kLibraryList));
    EXPECT_EQ(nullptr, automation::FindControl(dialog, kEntryList));
    EXPECT_EQ(u"px_orders", entrytest::ControlText(dialog, kEntryNameEdit));
    Click(dialog, IDOK);
  });
  EXPECT_EQ(0, result.cancelled);
  EXPECT_EQ(u"px_orders", std::u16string(result.name));
  EXPECT_EQ(u"", std::u16string(result.library));
  EXPECT_EQ(nullptr, m_context.savedEntryNotice);
}

TEST_F(SaveDialogTest, AFormWithoutALibraryInAReducedModeIsRefused) {
  m_context.ContextFlags = kContextReducedA;
  // An empty session leaves the library list without a row, so OK finds no library selected. The
  // message prints the missing path as a single blank between the quotes.
  OpenSession({});
  m_guard.OnMessageBox(u"' ' is an invalid library name. Library may be read only.", IDOK);
  m_guard.OnMessageBox(u"'1bad' is an invalid name.", IDOK);
  // Type 23 insists on a library and is refused for lack of one, whatever the name. Type 16 below,
  // in the same session, is accepted without one as soon as its name is valid.
  Save(23, u"w_form", nullptr, u"Save Form", [&](HWND dialog) {
    EXPECT_EQ(u"&Library:", entrytest::ControlText(dialog, 10157));
    Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog));
    Click(dialog, IDCANCEL);
  });
  // Any other type without a library: the name check still holds.
  SaveObjectResult result = Save(16, u"1bad", nullptr, u"Save Window", [&](HWND dialog) {
    Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog));
    // The same dialog goes on after the refusal: 1bad starts with a digit and fails, w_fine passes
    // on the next OK.
    TypeName(dialog, u"w_fine");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(0, result.cancelled);
  EXPECT_EQ(u"w_fine", std::u16string(result.name));
}

TEST_F(SaveDialogTest, TheSizeIsKeptForTheNextRun) {
  Save(16, nullptr, m_app.c_str(), u"Save Window", [&](HWND dialog) {
    // The position 0, 0 is ignored because of SWP_NOMOVE; only the size changes. The run ends with
    // Cancel, so the size has to be kept whether or not something is saved.
    SetWindowPos(dialog, nullptr, 0, 0, 640, 520, SWP_NOMOVE | SWP_NOZORDER);
    Click(dialog, IDCANCEL);
  });
  // The default of 0 makes a setting that was not written fail the check instead of passing by
  // chance.
  EXPECT_EQ(640, SysReadSettingInt(SysGetContext(), u"Settings\\SelectObject", u"Width", 0));
  EXPECT_EQ(520, SysReadSettingInt(SysGetContext(), u"Settings\\SelectObject", u"Height", 0));
  Save(16, nullptr, m_app.c_str(), u"Save Window", [&](HWND dialog) {
    // The second run must open at the outer size, borders included, that SetWindowPos gave the
    // first one, so it is the window rectangle that is compared and not the client area.
    RECT window{};
    GetWindowRect(dialog, &window);
    EXPECT_EQ(640, window.right - window.left);
    EXPECT_EQ(520, window.bottom - window.top);
    RECT client{}, name{};
    GetClientRect(dialog, &client);
    GetWindowRect(automation::FindControl(dialog, kEntryNameEdit), &name);
    // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points brings it
    // into the dialog's client area, where it can be compared with client.right.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&name), 2);
    RECT ok{};
    GetWindowRect(automation::FindControl(dialog, IDOK), &ok);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_LT(name.right, ok.left) << "the name edit widened up to the buttons, not past them";
    EXPECT_GT(ok.left, client.right / 2) << "the buttons kept to the right edge";
    Click(dialog, IDCANCEL);
  });
}

TEST_F(SaveDialogTest, ASaveTellsTheIdeWhatWasSaved) {
  auto host = qxhost::IdeHost::Create();
  ASSERT_TRUE(host);
  m_context.frameWindow = host->Frame();
  // Clears what the frame received while the host started, so that the messages read at the end
  // come from the save.
  host->TakeFrameMessages();
  SaveObjectResult result = Save(16, nullptr, m_app.c_str(), u"Save Window", [&](HWND dialog) {
    TypeName(dialog, u"w_new");
    Click(dialog, IDOK);
  });
  ASSERT_EQ(0, result.cancelled);
  // The context holds the notice as an untyped pointer. The assertion below stops the test before
  // a null one is read.
  auto* notice = static_cast<SavedEntryNotice*>(m_context.savedEntryNotice);
  ASSERT_NE(nullptr, notice);
  EXPECT_EQ(u"w_new", std::u16string(notice->name));
  EXPECT_EQ(m_app, std::u16string(notice->library));
  // The notice has its own number for the kind: a save of type 16 is reported as 1002.
  EXPECT_EQ(1002, notice->kind);
  bool notified = false;
  // The IDE is told in two ways with the same message and parameter: by the SysNotifyIde call
  // checked here, and by a message to the frame window checked below.
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    notified = notified || (event.call == "SysNotifyIde" && event.message == 0x409 && event.wParam == 2);
  EXPECT_TRUE(notified);
  bool sent = false;
  for (const auto& message : host->TakeFrameMessages()) sent = sent || (message.message == 0x409 && message.wParam == 2);
  EXPECT_TRUE(sent) << "the frame window is told too";
  // The host and its frame end with this test, while the context lives on into TearDown, so the
  // handle must not stay behind in it.
  m_context.frameWindow = nullptr;
}

TEST_F(SaveDialogTest, SilentModeChecksWithoutADialog) {
  fakes::Scc().workspaceHasClient = true;
  struct Case {
    const char* name;
    LONG type;
    LPCWSTR library;
    DWORD flags;
    LONG status;
    const char16_t* message;  // null: saved
  };
  // No such library is ever made. The rows that save into it show that the silent mode does not
  // look whether the file exists; only the list test stands in the way.
  std::u16string outside = Path(u"outside.qxl");
  // The first three rows share the library and the status, so the type and the flags alone decide:
  // the list test falls away with kContextNoLibraryListTest or for type 0. The last three share
  // everything but the status, where 0x1 and 0x5 refuse and 0x1001 lets the save through without a
  // replacement question, although w_main exists.
  const Case kCases[] = {
      {"a library outside the list", 16, outside.c_str(), kContextWorkspace, 0,
       u"Destination library must be\n in the current library list."},
      {"no list test asked for", 16, outside.c_str(), kContextWorkspace | kContextNoLibraryListTest, 0, nullptr},
      {"an application needs no list", 0, outside.c_str(), kContextWorkspace, 0, nullptr},
      {"not checked out", 16, m_app.c_str(), kContextWorkspace, 0x1,
       u"'w_main' is not checked out and therefore cannot be overwritten."},
      {"checked out by another user", 16, m_app.c_str(), kContextWorkspace, 0x5,
       u"'w_main' is checked out by another user."},
      {"allowed", 16, m_app.c_str(), kContextWorkspace, 0x1001, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_context.ContextFlags = c.flags;
    fakes::Scc().status = c.status;
    if (c.message) m_guard.OnMessageBox(c.message, IDOK);
    SaveObjectResult result{};
    PL_SaveObjectDlg(&result, &m_context, c.type, nullptr, u"w_main", c.library, 1);
    // A refusal looks like a cancelled dialog: 1, with name and library empty. A pass gives back
    // the name and the library as they were passed in.
    EXPECT_EQ(c.message ? 1 : 0, result.cancelled);
    EXPECT_EQ(c.message ? u"" : u"w_main", std::u16string(result.name));
    EXPECT_EQ(c.message ? u"" : std::u16string(c.library), std::u16string(result.library));
  }
}

TEST_F(SaveDialogTest, TheReducedVariantSavesIntoTheObjectsOwnLibrary) {
  // reports.qxl is not in the session's library list. The dialog can only know it through
  // DevSetObjectLibrary, which is why the result's library is checked at the end.
  std::u16string reports = MakeLibrary(u"reports.qxl", {{u"d_sales.srd", u"sales"}});
  DevSetObjectLibrary(&m_context, reports.c_str());
  SaveObjectResult result{};
  // Starts as cancelled, so that the 0 expected below can only come from the accepted OK.
  result.cancelled = 1;
  // This variant is run by its dialog procedure and not through PL_SaveObjectDlg, so the test
  // fills the record itself. The record and the result stay on the stack, which is enough for a
  // modal run.
  EntryDialogRecord record{};
  record.result = &result;
  record.objectType = 25;
  record.context = &m_context;
  record.heap = m_context.pool;
  m_guard.OnMessageBox(u"Replace existing d_sales?", IDNO);
  m_guard.OnMessageBox(u"Replace existing d_sales?", IDYES);
  m_guard.OnDialog(u"Save Report", [&](const automation::Modal& modal) {
    HWND dialog = modal.window;
    EXPECT_EQ(std::vector<std::u16string>{u"d_sales"}, Lines(dialog, kEntryList));
    // Selecting the row is all the input there is: it fills in the name and the comment that OK
    // then uses.
    EXPECT_TRUE(automation::SelectRow(automation::FindControl(dialog, kEntryList), 0));
    EXPECT_EQ(u"sales", entrytest::ControlText(dialog, kCommentEdit)) << "the comment of the object's own library";
    Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog));
    Click(dialog, IDOK);
  });
  EXPECT_EQ(1, PL_UtilRunDialog(reinterpret_cast<LPARAM>(&record), nullptr, kSaveObjectTemplate,
                                PL_SaveObjectDlgBartProc));
  EXPECT_EQ(0, result.cancelled);
  EXPECT_EQ(u"d_sales", std::u16string(result.name));
  EXPECT_EQ(reports, std::u16string(result.library));
}

// The save-item dialog over a window of the test's own, compiled by the virtual machine.
class SaveItemTest : public objectdialogtest::ObjectDialogFixture {
 protected:
  // Builds a class the dialog can read: the source is written into an empty library, the session
  // is opened on it, and the import compiles it. A fatal failure at one of these steps keeps the
  // test body from running against a missing class.
  void SetUp() override {
    ObjectDialogFixture::SetUp();
    m_app = MakeLibrary(u"app.qxl", {});
    // The tests depend on this source: one structure, s_first, one function with an argument and
    // one subroutine without. A further member would change the lists they expect.
    Write(u"w_pick.srw",
          u"forward\r\nglobal type w_pick from window\r\nend type\r\ntype s_first from structure within w_pick\r\n"
          u"end type\r\nend forward\r\n\r\ntype s_first from structure within w_pick\r\nlong a\r\nend type\r\n\r\n"
          u"global type w_pick from window\r\nend type\r\nglobal w_pick w_pick\r\n\r\nforward prototypes\r\n"
          u"public function long of_one (long al_x)\r\npublic subroutine of_two ()\r\nend prototypes\r\n\r\n"
          u"public function long of_one (long al_x)\r\nreturn al_x\r\nend function\r\n\r\n"
          u"public subroutine of_two ()\r\nend subroutine\r\n");
    OpenSession({m_app});
    ASSERT_NE(0, VmImportEntry(m_context.vm, m_app.c_str(), u"w_pick.srw", 1));
    m_class = VmFindClassByName(m_context.vm, nullptr, u"w_pick", VM_KIND_WINDOW);
    ASSERT_NE(VM_NO_CLASS, m_class);
  }
  void Write(LPCWSTR entry, std::u16string_view source) {
    HLIBRARY file = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(0, ShrEntryOpen(file, entry, SHR_ENTRY_WRITE, u""));
    // The length is in bytes, two for each character, and leaves out a terminating zero.
    ShrEntryWrite(file, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t)));
    ASSERT_EQ(0, ShrEntryClose(file));
    ShrLibraryClose(file);
  }
  SaveItemResult SaveItem(LONG kind, std::u16string caption, Act act) {
    bool shown = false;
    m_guard.OnDialog(caption, [&](const automation::Modal& modal) {
      shown = true;
      EXPECT_EQ(caption, modal.caption);
      act(modal.window);
    });
    SaveItemResult result;
    std::fill_n(reinterpret_cast<char*>(&result), sizeof(result), '\x5a');
    // The dialog takes a pointer to a LONG, while the class id is kept as a WORD, so it is widened
    // into a local first.
    LONG id = m_class;
    PL_SaveObjectItemDlg(&result, &m_context, kind, nullptr, nullptr, &id);
    EXPECT_TRUE(shown) << text::ToUtf8(caption);
    return result;
  }

  std::u16string m_app;
  WORD m_class = 0;
};

TEST_F(SaveItemTest, FunctionsAreListedAsPrototypesAndPickedByName) {
  SaveItemResult result = SaveItem(6, u"Save Function in Window", [](HWND dialog) {
    HWND ok = automation::FindControl(dialog, IDOK);
    EXPECT_FALSE(IsWindowEnabled(ok)) << "nothing typed yet";
    HWND list = automation::FindControl(dialog, kEntryList);
    std::vector<std::u16string> lines = testkit::ListBoxLines(list);
    // Finds the row by the name and the blank after it, so that a longer name with the same
    // beginning does not match. The row number, or -1, keeps the test free of the list's order.
    auto prototype = [&](std::u16string_view name) {
      auto found = std::find_if(lines.begin(), lines.end(), [&](const std::u16string& line) {
        return line.starts_with(std::u16string(name) + u" ");
      });
      return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
    };
    int one = prototype(u"of_one");
    int two = prototype(u"of_two");
    ASSERT_GE(one, 0) << testing::PrintToString(lines);
    ASSERT_GE(two, 0);
    EXPECT_NE(std::u16string::npos, lines[static_cast<size_t>(one)].find(u"long al_x")) << text::ToUtf8(lines[one]);
    EXPECT_EQ(u"&Functions:", entrytest::ControlText(dialog, 10018));
    EXPECT_TRUE(automation::SelectRow(list, one));
    // Selecting a prototype puts only its name in the edit, without the arguments, and that in
    // turn enables OK.
    EXPECT_EQ(u"of_one", entrytest::ControlText(dialog, kEntryNameEdit));
    EXPECT_TRUE(IsWindowEnabled(ok));
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), u""));
    EXPECT_FALSE(IsWindowEnabled(ok)) << "emptied again";
    // The double click picks the row and closes the dialog by itself: there is no click on OK, and
    // the result is of_two although the edit had just been emptied.
    EXPECT_TRUE(automation::DoubleClickRow(list, two));
  });
  EXPECT_EQ(0, result.cancelled);
  EXPECT_EQ(u"of_two", std::u16string(result.name));
}

TEST_F(SaveItemTest, StructuresAreListedByName) {
  SaveItemResult result = SaveItem(14, u"Save Structure in Window", [](HWND dialog) {
    // The source declares s_first twice, forward and in full, yet it has one row, and the row is
    // the bare name.
    EXPECT_EQ(std::vector<std::u16string>{u"s_first"},
              testkit::ListBoxLines(automation::FindControl(dialog, kEntryList)));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(1, result.cancelled);
}

TEST_F(SaveItemTest, UpdateAndTheContainersOwnName) {
  struct Case {
    const char* name;
    LONG kind;
    std::u16string caption;
    std::u16string typed;
    bool accepted;
  };
  // The class is w_pick in every row; the kind alone sets the caption. W_Pick is refused although
  // its case differs from the class name, and Update goes through for kinds 6 and 3 in either
  // spelling.
  const Case kCases[] = {
      {"update for a window's function", 6, u"Save Function in Window", u"Update", true},
      {"update for an application's function", 3, u"Save Function in Application", u"update", true},
      {"a form's function", 24, u"Save Function in Form", u"of_form", true},
      {"an invalid structure name", 14, u"Save Structure in Window", u"1s", false},
      {"the window's own name", 6, u"Save Function in Window", u"W_Pick", false},
      {"a plain name", 6, u"Save Function in Window", u"of_three", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (!c.accepted) m_guard.OnMessageBox(u"'" + c.typed + u"' is an invalid name.", IDOK);
    SaveItemResult result = SaveItem(c.kind, c.caption, [&](HWND dialog) {
      EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), c.typed));
      Click(dialog, IDOK);
      if (!c.accepted) {
        EXPECT_TRUE(IsWindow(dialog));
        Click(dialog, IDCANCEL);
      }
    });
    EXPECT_EQ(c.accepted ? 0 : 1, result.cancelled);
    if (c.accepted) {
      // The name comes back as typed, so Update keeps its capital.
      EXPECT_EQ(c.typed, std::u16string(result.name));
    }
  }
}

}  // namespace
