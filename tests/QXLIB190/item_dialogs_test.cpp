// The function and structure choosers of an object, on the sample the program writes and a window of the
// test's own compiled by the virtual machine: listing, choosing, deleting, and their failures.
#include <automation.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <qxvm190/compile.h>
#include <win/text.h>

#include <functional>
#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/itemdialogs/item_dialogs.h"
#include "testkit/automation_guard.h"

namespace {

// Joins the lines into one source text and ends each with CR LF, the last one too, so an empty
// string in the list becomes a blank line of the source.
std::u16string PickSourceLines(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  for (auto line : lines) (text += line) += u"\r\n";
  return text;
}

// A window whose structures and functions nothing else uses, so that each can go.
const std::u16string kPickWindow = PickSourceLines({
    u"forward",
    u"global type w_pick from window",
    u"end type",
    u"type s_first from structure within w_pick",
    u"end type",
    u"type s_second from structure within w_pick",
    u"end type",
    u"end forward",
    u"",
    u"type s_first from structure within w_pick",
    u"long a",
    u"end type",
    u"",
    u"type s_second from structure within w_pick",
    u"string b",
    u"end type",
    u"",
    u"global type w_pick from window",
    u"end type",
    u"global w_pick w_pick",
    u"",
    u"forward prototypes",
    u"public function long of_one (long al_x)",
    u"public subroutine of_two ()",
    u"end prototypes",
    u"",
    u"public function long of_one (long al_x)",
    u"return al_x",
    u"end function",
    u"",
    u"public subroutine of_two ()",
    u"end subroutine",
});

// Gives each test a written sample, an open session over its two libraries, and w_pick imported
// into the first. The tests work through m_context, whose pool holds the session and whose vm is
// the machine the dialogs ask. Run scripts the answer to a chooser before opening it, because the
// call returns only when the dialog is gone. AnswerBox does the same for message boxes that come
// up on top of it.
class ItemDialogTest : public entrytest::EntryFixture {
 protected:
  // The order matters: the log folder must exist before the program's output is sent there, the
  // sample must be written before w_pick can be added to its library, and the import needs both
  // the source entry and the open session.
  void SetUp() override {
    EntryFixture::SetUp();
    std::filesystem::create_directories(HostPath() / "logs");
    ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                                HostPath() / "logs" / "out.txt", HostPath() / "logs" / "err.txt"));
    m_app = Path(u"sample\\app.qxl");
    m_shared = Path(u"sample\\shared.qxl");
    WriteSource(m_app, u"w_pick.srw", kPickWindow);
    // The library list of the session, app.qxl before shared.qxl. The pointers are borrowed from
    // the two member strings, so these must be set first.
    const LPCWSTR paths[] = {m_app.c_str(), m_shared.c_str()};
    LONG error = 0;
    m_context.vm = VmOpenSession(nullptr, 0, paths, 2, m_context.pool, 0, nullptr, &error);
    // A fatal failure here ends SetUp, but the framework still calls TearDown, which is why that
    // one tests vm before freeing it.
    ASSERT_NE(nullptr, m_context.vm);
    ASSERT_NE(0, VmImportEntry(m_context.vm, m_app.c_str(), u"w_pick.srw", 1));
  }
  // The session was opened on the context's pool and is given back to that pool, so this must come
  // before the base class tears down what it set up.
  void TearDown() override {
    if (m_context.vm) ShrHeapFree(m_context.pool, m_context.vm);
    EntryFixture::TearDown();
  }

  // Stores the text as a source entry only; nothing is compiled until VmImportEntry is called for
  // it. The text is written as UTF-16 without a terminating null.
  static void WriteSource(const std::u16string& library, LPCWSTR entry, const std::u16string& source) {
    HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(0, ShrEntryOpen(file, entry, SHR_ENTRY_WRITE, u""));
    // The size is in bytes, two for each character: a source of 100 characters is written as 200
    // bytes.
    ASSERT_GT(ShrEntryWrite(file, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t))), 0);
    ASSERT_EQ(0, ShrEntryClose(file));
    ShrLibraryClose(file);
  }
  // Reads a source entry back as text. When the library or the entry does not open the result is
  // empty, so a test that looks for the absence of a name should also look for something that must
  // be there.
  static std::u16string EntryText(const std::u16string& library, LPCWSTR entry) {
    std::u16string value;
    HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    if (file && ShrEntryOpen(file, entry, SHR_ENTRY_READ, nullptr) == 0) {
      char16_t chunk[512];
      // The count that comes back is in bytes: a full chunk is 1024 bytes and adds 512 characters.
      // Zero ends the loop at the end of the entry, a negative value on an error.
      for (int read; (read = ShrEntryRead(file, chunk, sizeof(chunk))) > 0;) value.append(chunk, read / 2);
      ShrEntryClose(file);
    }
    ShrLibraryClose(file);
    return value;
  }

  // Looks a class up by name and kind in the running machine. A miss fails the test but does not
  // stop it, and VM_NO_CLASS is then handed on. The number is good for the moment of the call: a
  // deletion in the dialog can change it, so tests ask again afterwards.
  WORD Group(LPCWSTR name, LONG kind) {
    WORD id = VmFindClassByName(m_context.vm, nullptr, name, kind);
    EXPECT_NE(VM_NO_CLASS, id) << text::ToUtf8(name);
    return id;
  }

  // Asks the machine itself, not the dialog, which structures a class has. The names are copied
  // into strings before the array goes back to the machine, so the result stays good after VmFree.
  std::vector<std::u16string> StructureNames(WORD group) {
    LONG count = 0;
    VmClassPair* pairs = VmFindClass(m_context.vm, group, VM_KIND_STRUCTURE, &count);
    std::vector<std::u16string> names;
    for (LONG i = 0; i < count; ++i) names.push_back(pairs[i].name);
    VmFree(m_context.vm, pairs);
    return names;
  }

  // Runs the chooser of the mode on the group; the answer acts on the dialog, which must come with the
  // caption. The result record; its outcome is -2 when no dialog came though one was expected.
  OpenItemResult Run(LONG mode, WORD group, std::u16string caption, std::function<void(HWND dialog)> answer,
                     testkit::AutomationGuard* outer = nullptr) {
    bool answered = false;
    // A guard of its own is made only when the caller brings none. A test that expects message
    // boxes during the dialog passes the guard on which it has scripted them, so that one guard
    // handles both. The pointer lives to the end of the function and so covers the whole modal
    // call.
    std::unique_ptr<testkit::AutomationGuard> own;
    testkit::AutomationGuard* guard = outer;
    if (!guard) guard = (own = std::make_unique<testkit::AutomationGuard>()).get();
    // The handler must be in place before the dialog opens, since it runs inside the call below,
    // from the dialog's own modal loop.
    guard->OnDialog(caption, [&](const automation::Modal& modal) {
      answered = true;
      EXPECT_EQ(caption, modal.caption);
      answer(modal.window);
    });
    OpenItemResult result;
    // With every byte set to 0x5a, no field is zero by accident, so a later check for 0 or an
    // empty name proves that the call wrote it.
    std::fill_n(reinterpret_cast<char*>(&result), sizeof(result), '\x5a');  // a run clears what was there
    // The group goes in by address because the dialog may change it: deleting a member can leave
    // the class under another number.
    PL_OpenObjectItemDlg(&result, &m_context, mode, nullptr, &group);
    // Kept for the tests, as group is this function's own copy and the caller's variable does not
    // see the change.
    m_lastGroup = group;
    if (!answered) result.outcome = -2;
    return result;
  }

  std::u16string m_app, m_shared;
  // The class number as the last Run left it, which can differ from the one passed in.
  WORD m_lastGroup = 0;
};

HWND ItemList(HWND dialog) { return automation::FindControl(dialog, kEntryList); }
bool ControlEnabled(HWND dialog, int id) { return IsWindowEnabled(automation::FindControl(dialog, id)) != 0; }

// Presses the button in the next message box whose text holds that text; its caption must be the one given.
void AnswerBox(testkit::AutomationGuard& guard, std::u16string caption, std::u16string text, int button) {
  // Caption and button are captured by value because the handler runs later, when this function
  // has long returned. The text only needs to be part of the box's text, so the start of a long
  // message is enough.
  guard.On(automation::ModalKind::MessageBox, text, [caption, button](const automation::Modal& box) {
    EXPECT_EQ(caption, box.caption);
    // The button is found by its id, such as IDYES, and not by its label.
    EXPECT_TRUE(automation::Click(GetDlgItem(box.window, button)));
  });
}

TEST_F(ItemDialogTest, FunctionsOfTheSampleWindowAreListedAsPrototypes) {
  WORD group = Group(u"w_main", VM_KIND_WINDOW);
  // The mode selects both the kind of member and the kind of object: 6 is for the functions of a
  // window, 14 for the structures of a window, 10 for the structures of an application.
  OpenItemResult result = Run(6, group, u"Select Function in Window", [&](HWND dialog) {
    EXPECT_EQ(u"&Functions:", entrytest::ControlText(dialog, qxlib::kItemPrompt));
    std::vector<std::u16string> lines = testkit::ListBoxLines(ItemList(dialog));
    // The three cover the forms a row can take: arguments with a return type, a ref argument
    // without a return type, and no arguments at all. The return type follows after two spaces,
    // and a subroutine has none.
    for (std::u16string_view prototype :
         {u"of_set_status ( readonly string as_text )  returns integer",
          u"of_remember ( ref s_placement astr_placement )", u"of_ticks ( )  returns ulong"})
      EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), prototype)) << text::ToUtf8(prototype);
    // On opening, the first row is selected and the list has the focus, so the keyboard works at
    // once.
    EXPECT_EQ(0, SendMessageW(ItemList(dialog), LB_GETCURSEL, 0, 0));
    EXPECT_EQ(ItemList(dialog), GetFocus());
    EXPECT_GT(SendMessageW(ItemList(dialog), LB_GETHORIZONTALEXTENT, 0, 0), 0) << "wide prototypes scroll";
    EXPECT_TRUE(automation::SelectRowByText(ItemList(dialog), u"of_set_status ( readonly string as_text )  returns integer"));
    EXPECT_TRUE(automation::ClickButton(dialog, u"OK"));
  });
  // The braces make a LONG copy of the field, so the macro compares a value instead of binding a
  // reference to the record's member.
  EXPECT_EQ(kItemOutcomeChosen, LONG{result.outcome});
  EXPECT_EQ(std::u16string(u"of_set_status"), result.name);
  // The record holds the same index in two widths. Going through WORD widens the short one without
  // a sign, so both must be the same non-negative number.
  EXPECT_EQ(LONG{result.memberIndex}, static_cast<LONG>(WORD{result.memberIndex16}));
  LONG argCount = 0;
  LPCWSTR name = nullptr;
  // The index is checked against the machine: the member it names must be the function picked in
  // the list, whatever its row there was.
  VmArgumentRecord* arguments =
      VmGetClassMember(m_context.vm, group, result.memberIndex16, &argCount, &name, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // This has to stop the test, as building a string from a null pointer below is undefined.
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(std::u16string(u"of_set_status"), name) << "the index names the chosen member";
  VmFree(m_context.vm, arguments);
  EXPECT_EQ(0, LONG{result.deleted});
}

TEST_F(ItemDialogTest, StructuresAreFoundInAnyLetterCaseAndKeepTheTypedForm) {
  WORD group = Group(u"w_main", VM_KIND_WINDOW);
  struct Case {
    const char* name;
    // The text put into the name field. When it is found it comes back as typed: S_Placement is
    // accepted for s_placement and the result says S_Placement.
    std::u16string typed;
    bool found;
  };
  const Case kCases[] = {{"listed form", u"s_placement", true},
                         {"other letter case", u"S_Placement", true},
                         {"not a structure of the window", u"s_order", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testkit::AutomationGuard guard;
    // The box is scripted only for the case that needs it. It carries the caption of the dialog it
    // belongs to.
    if (!c.found) AnswerBox(guard, u"Select Structure in Window", u"Structure " + c.typed + u" not found.", IDOK);
    OpenItemResult result = Run(14, group, u"Select Structure in Window", [&](HWND dialog) {
      EXPECT_EQ(u"&Structures:", entrytest::ControlText(dialog, qxlib::kItemPrompt));
      EXPECT_EQ(std::vector<std::u16string>{u"s_placement"}, testkit::ListBoxLines(ItemList(dialog)));
      EXPECT_EQ(u"s_placement", entrytest::ControlText(dialog, kEntryNameEdit)) << "the first is proposed";
      HWND edit = automation::FindControl(dialog, kEntryNameEdit);
      EXPECT_TRUE(automation::ReplaceText(edit, c.typed));
      EXPECT_TRUE(automation::ClickButton(dialog, u"OK"));
      // In the found cases OK has ended the dialog, so its controls must not be touched any more.
      if (c.found) return;
      // Not found: the dialog stays, with the typed name selected for another try.
      EXPECT_TRUE(IsWindow(dialog));
      EXPECT_EQ(edit, GetFocus());
      DWORD end = 0;
      // Only the end of the selection is asked for, the start pointer being 0. For s_order the end
      // must be 7, the length of the name.
      SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(c.typed.size(), end);
      EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
    }, &guard);
    EXPECT_EQ(c.found ? kItemOutcomeChosen : kItemOutcomeCancelled, LONG{result.outcome});
    // After the failed try and Cancel the name is empty: what was typed does not leak into a
    // cancelled result.
    EXPECT_EQ(c.found ? c.typed : u"", std::u16string(result.name));
  }
}

TEST_F(ItemDialogTest, AnEmptyNameDisablesTheChoice) {
  WORD group = Group(u"w_main", VM_KIND_WINDOW);
  OpenItemResult result = Run(14, group, u"Select Structure in Window", [&](HWND dialog) {
    EXPECT_TRUE(ControlEnabled(dialog, IDOK));
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), u""));
    EXPECT_FALSE(ControlEnabled(dialog, IDOK));
    EXPECT_FALSE(ControlEnabled(dialog, qxlib::kItemDelete));
    // A single letter that names no structure is enough to enable the buttons again. They depend
    // on the field being non-empty; whether the name exists is looked up when a button is pressed.
    EXPECT_TRUE(automation::Type(automation::FindControl(dialog, kEntryNameEdit), u"s"));
    EXPECT_TRUE(ControlEnabled(dialog, IDOK));
    EXPECT_TRUE(ControlEnabled(dialog, qxlib::kItemDelete));
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  EXPECT_EQ(kItemOutcomeCancelled, LONG{result.outcome});
  EXPECT_EQ(u'\0', result.name[0]);
  EXPECT_EQ(0, LONG{result.deleted});
}

TEST_F(ItemDialogTest, AClassWithoutMembersLeavesOnlyCancel) {
  // The sample application declares no structures.
  WORD group = Group(u"orvdemo", VM_KIND_APPLICATION);
  OpenItemResult result = Run(10, group, u"Select Structure in Application", [&](HWND dialog) {
    EXPECT_TRUE(testkit::ListBoxLines(ItemList(dialog)).empty());
    // With nothing to pick or delete, every control that could make a choice is off, the name
    // field included.
    for (int id : {IDOK, qxlib::kItemDelete, kEntryNameEdit, kEntryList}) EXPECT_FALSE(ControlEnabled(dialog, id)) << id;
    EXPECT_TRUE(ControlEnabled(dialog, IDCANCEL));
    HWND cancel = automation::FindControl(dialog, IDCANCEL);
    EXPECT_EQ(cancel, GetFocus());
    // The default button moves along with the focus: Cancel must have the style and OK must have
    // lost it, so that Enter closes the dialog.
    EXPECT_NE(0, GetWindowLongPtrW(cancel, GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_EQ(0, GetWindowLongPtrW(automation::FindControl(dialog, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  EXPECT_EQ(kItemOutcomeCancelled, LONG{result.outcome});
}

TEST_F(ItemDialogTest, DeletingStructuresTakesThemFromTheSourceAndTheMachine) {
  WORD group = Group(u"w_pick", VM_KIND_WINDOW);
  // Fatal, because the steps below depend on exactly these two structures in this order.
  ASSERT_EQ((std::vector<std::u16string>{u"s_first", u"s_second"}), StructureNames(group));
  testkit::AutomationGuard guard;
  // The two questions about s_first have the same text, so only their order tells them apart: the
  // first is answered No, the second Yes.
  AnswerBox(guard, u"Select Structure in Window", u"Delete structure s_first?", IDNO);
  AnswerBox(guard, u"Select Structure in Window", u"Delete structure s_first?", IDYES);
  AnswerBox(guard, u"Select Structure in Window", u"Delete structure s_second?", IDYES);
  OpenItemResult result = Run(14, group, u"Select Structure in Window", [&](HWND dialog) {
    HWND edit = automation::FindControl(dialog, kEntryNameEdit);
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Delete"));  // declined
    EXPECT_EQ((std::vector<std::u16string>{u"s_first", u"s_second"}), testkit::ListBoxLines(ItemList(dialog)));
    // The button still says Cancel after a declined deletion. It turns to Close once something is
    // really gone, as closing does not bring it back.
    EXPECT_EQ(u"Cancel", entrytest::ControlText(dialog, IDCANCEL));
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Delete"));
    EXPECT_EQ(std::vector<std::u16string>{u"s_second"}, testkit::ListBoxLines(ItemList(dialog)));
    EXPECT_EQ(u"&Close", entrytest::ControlText(dialog, IDCANCEL));
    // A deletion empties the name field, so the next name has to be entered before Delete can be
    // pressed again.
    EXPECT_EQ(u"", entrytest::ControlText(dialog, kEntryNameEdit));
    // Typed in capitals, while the box scripted above asks about s_second: the question uses the
    // listed form and not the typed one.
    EXPECT_TRUE(automation::ReplaceText(edit, u"S_SECOND"));
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Delete"));
    EXPECT_TRUE(testkit::ListBoxLines(ItemList(dialog)).empty());
    EXPECT_FALSE(ControlEnabled(dialog, IDOK)) << "the last one gone";
    EXPECT_FALSE(ControlEnabled(dialog, qxlib::kItemDelete));
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Close"));
  }, &guard);
  EXPECT_EQ(kItemOutcomeCancelled, LONG{result.outcome});
  // A flag and not a count: two structures were deleted and the value is 1.
  EXPECT_EQ(1, LONG{result.deleted});
  // The class is looked up anew and must have the number that the dialog wrote back through the
  // group pointer.
  EXPECT_EQ(Group(u"w_pick", VM_KIND_WINDOW), m_lastGroup) << "the caller's group follows the machine";
  EXPECT_TRUE(StructureNames(m_lastGroup).empty());
  std::u16string source = EntryText(m_app, u"w_pick.srw");
  EXPECT_EQ(std::u16string::npos, source.find(u"s_first"));
  EXPECT_EQ(std::u16string::npos, source.find(u"s_second"));
  // This also shows that the source was really read, since an empty text would pass the two checks
  // above.
  EXPECT_NE(std::u16string::npos, source.find(u"of_one")) << "the rest stays";
}

TEST_F(ItemDialogTest, DeletingAFunctionAndRefusingOneStillNeeded) {
  WORD pick = Group(u"w_pick", VM_KIND_WINDOW);
  testkit::AutomationGuard guard;
  // The question names a function by its whole prototype, not by its bare name as with structures.
  AnswerBox(guard, u"Select Function in Window", u"Delete function of_two ( )?", IDYES);
  OpenItemResult result = Run(6, pick, u"Select Function in Window", [&](HWND dialog) {
    EXPECT_TRUE(automation::SelectRowByText(ItemList(dialog), u"of_two ( )"));
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Delete"));
    std::vector<std::u16string> lines = testkit::ListBoxLines(ItemList(dialog));
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), u"of_two ( )"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), u"of_one ( long al_x )  returns long"));
    // Unlike the structure chooser, which clears its name field, the function list goes back to a
    // selected row, so OK stays enabled while any function is left.
    EXPECT_EQ(0, SendMessageW(ItemList(dialog), LB_GETCURSEL, 0, 0)) << "the first is selected again";
    EXPECT_TRUE(ControlEnabled(dialog, IDOK));
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Close"));
  }, &guard);
  EXPECT_EQ(1, LONG{result.deleted});
  EXPECT_EQ(std::u16string::npos, EntryText(m_app, u"w_pick.srw").find(u"of_two"));

  // The sample window's structure is used by its variables: it stays, and the user is told.
  WORD main = Group(u"w_main", VM_KIND_WINDOW);
  testkit::AutomationGuard refused;
  AnswerBox(refused, u"Select Structure in Window", u"Delete structure s_placement?", IDYES);
  // Two boxes come in turn for one press of Delete: first the question, then, after Yes, the
  // refusal.
  AnswerBox(refused, u"Select Structure in Window", u"s_placement could not be deleted", IDOK);
  result = Run(14, main, u"Select Structure in Window", [&](HWND dialog) {
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Delete"));
    EXPECT_EQ(std::vector<std::u16string>{u"s_placement"}, testkit::ListBoxLines(ItemList(dialog)));
    // Nothing was deleted, so the caption does not change to Close, and the deleted flag below
    // stays 0.
    EXPECT_EQ(u"Cancel", entrytest::ControlText(dialog, IDCANCEL));
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  }, &refused);
  EXPECT_EQ(0, LONG{result.deleted});
  EXPECT_EQ(std::vector<std::u16string>{u"s_placement"}, StructureNames(main));
}

TEST_F(ItemDialogTest, HelpAndModesWithoutTemplate) {
  // Takes out the events gathered so far, so that the help page found below comes from this test's
  // own click.
  qxsys::TakeIdeEvents();
  WORD group = Group(u"w_main", VM_KIND_WINDOW);
  Run(6, group, u"Select Function in Window", [](HWND dialog) {
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Help"));
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  EXPECT_TRUE(entrytest::HelpPageShown(86));

  // No dialog comes for these (nor without an IDE context); the record says cancelled, never chosen with an
  // empty name.
  for (LONG mode : {0, 7, 15, 25, -6}) {
    SCOPED_TRACE(mode);
    OpenItemResult result;
    std::fill_n(reinterpret_cast<char*>(&result), sizeof(result), '\x5a');
    PL_OpenObjectItemDlg(&result, mode < 0 ? nullptr : &m_context, mode < 0 ? -mode : mode, nullptr, &group);
    EXPECT_EQ(kItemOutcomeCancelled, LONG{result.outcome});
    EXPECT_EQ(u'\0', result.name[0]);
    EXPECT_EQ(0, LONG{result.deleted});
  }
}

TEST_F(ItemDialogTest, CaptionsByMode) {
  // The same window serves for all modes, although the captions speak of menus, forms or
  // applications: the caption follows from the mode alone and not from the class passed in.
  WORD group = Group(u"w_main", VM_KIND_WINDOW);
  const std::pair<LONG, std::u16string> kModes[] = {
      {3, u"Select Function in Application"},  {24, u"Select Function in Form"},
      {4, u"Select Function in Menu"},         {5, u"Select Function in User Object"},
      {11, u"Select Structure in Function"},   {12, u"Select Structure in Menu"},
      {13, u"Select Structure in User Object"}, {10, u"Select Structure in Application"}};
  for (const auto& [mode, caption] : kModes) {
    SCOPED_TRACE(mode);
    // Run waits for a dialog with exactly this caption, so a wrong caption leaves the outcome at
    // -2 and fails the check below.
    OpenItemResult result = Run(mode, group, caption, [](HWND dialog) {
      EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
    });
    EXPECT_EQ(kItemOutcomeCancelled, LONG{result.outcome});
  }
}

// An object of the sample kept only compiled, in an older format than the machine's.
void WriteOlderEntry(const std::u16string& library, LPCWSTR entry) {
  // Builds only the head of a compiled entry, which is all that is needed for its version to be
  // read; there is no object behind it that could be opened.
  HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, file);
  // The length 8 takes in the literal's terminating null after its seven letters. With the 4 bytes
  // of the version and the 16 zero bytes the entry is 28 bytes long.
  std::string bytes("QXVMCMP", 8);
  DWORD version = 1;
  bytes.append(reinterpret_cast<const char*>(&version), 4);
  bytes.append(16, '\0');
  ASSERT_EQ(0, ShrEntryOpen(file, entry, SHR_ENTRY_WRITE, u""));
  ASSERT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(file, bytes.data(), static_cast<DWORD>(bytes.size())));
  ASSERT_EQ(0, ShrEntryClose(file));
  ShrLibraryClose(file);
}

// The general ending of the message, for failures with no more exact reason. It is compared
// character by character, so the line breaks and spaces count.
const char16_t kCauses[] = u"Possible causes:\n 1 - Object does not exist\n 2 - Its ancestor has been deleted\n 3 - "
                           u"An object it references has been deleted\n 4 - Object was created in newer version of "
                           u"Orvanta\n 5 - One of its ancestors or descendants is open";

TEST_F(ItemDialogTest, OpenFailuresGiveTheLibrarysReason) {
  WriteOlderEntry(m_app, u"w_older.win");
  WriteOlderEntry(m_app, u"f_older.fun");
  struct Case {
    const char* name;
    LONG kind;
    std::u16string object;
    // Brings the session into the state the case needs. All cases share one session, so their
    // order matters: the migration runs over the whole library list and therefore comes last,
    // after the case that needs an object not yet migrated.
    std::function<void()> before;
    std::u16string caption, text;
  };
  const Case kCases[] = {
      {"an object that does not exist", 2, u"f_gone", [] {}, u"Select Function",
       u"Open of Function f_gone failed. " + std::u16string(kCauses)},
      {"a current object that would not open", 15, u"u_toolbar", [] {}, u"Select User Object",
       u"Open of User Object u_toolbar failed. " + std::u16string(kCauses)},
      {"an older object in a session not yet migrated", 16, u"w_older",
       [this] {
         LONG flag = 0;
         // The flag that comes back is not looked at; the case only needs the session to have been
         // asked about the entry before the error is reported.
         VmGetEntryInfo(m_context.vm, m_app.c_str(), u"w_older.win", &flag);
       },
       u"Select Window", u"Open of Window w_older failed. It must be migrated to current version format."},
      {"an older object after the list was migrated", 2, u"f_older",
       [this] { VmRebuildObjects(m_context.vm, VM_REBUILD_MIGRATE); }, u"Select Function",
       u"Open of Function f_older failed. It has been migrated to current version format, but must also be "
       u"successfully regenerated."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.before();
    testkit::AutomationGuard guard;
    bool shown = false;
    // The guard finds the box by text it contains, and the comparison inside then makes sure that
    // nothing stands before or after that text.
    guard.On(automation::ModalKind::MessageBox, c.text, [&](const automation::Modal& box) {
      shown = true;
      EXPECT_EQ(c.caption, box.caption);
      EXPECT_EQ(c.text, box.text);
      EXPECT_TRUE(automation::Click(GetDlgItem(box.window, IDOK)));
    });
    // This call only reports a failure and opens nothing itself, so u_toolbar gets its message
    // although the sample does have that object.
    PL_OpenObjectError(&m_context, c.kind, nullptr, c.object.c_str(), m_app.c_str());
    EXPECT_TRUE(shown);
  }
}

TEST_F(ItemDialogTest, OpenFailureCaptionsByKind) {
  // The last pair has a number that is no known kind: 99 falls back to the label Window, the same
  // as 16.
  const std::pair<LONG, std::u16string> kKinds[] = {
      {0, u"Application"}, {7, u"Menu"}, {9, u"Structure"}, {23, u"Form"}, {34, u"Data Pipeline"},
      {35, u"Project"},    {36, u"Proxy"}, {16, u"Window"}, {99, u"Window"}};
  for (const auto& [kind, label] : kKinds) {
    SCOPED_TRACE(kind);
    testkit::AutomationGuard guard;
    // The label appears twice, in the caption and in the sentence. Only the start of the text is
    // given here, as the full list of causes is compared in the test before.
    AnswerBox(guard, u"Select " + label, u"Open of " + label + u" x_none failed. Possible causes:", IDOK);
    PL_OpenObjectError(&m_context, kind, nullptr, u"x_none", m_app.c_str());
  }
  // Nothing to say without a context, a name or a library: any box would fail the test.
  PL_OpenObjectError(nullptr, 2, nullptr, u"f_gone", m_app.c_str());
  PL_OpenObjectError(&m_context, 2, nullptr, nullptr, m_app.c_str());
  PL_OpenObjectError(&m_context, 2, nullptr, u"f_gone", nullptr);
}

TEST_F(ItemDialogTest, AmbiguousAncestorsAreReportedPerKind) {
  // Kind 38 is reported under the caption for windows here, while the inherit dialog itself opens
  // for 38 as Inherit From Object.
  const std::pair<LONG, std::u16string> kKinds[] = {
      {7, u"Inherit From Menu"}, {15, u"Inherit From User Object"}, {16, u"Inherit From Window"},
      {38, u"Inherit From Window"}};
  for (const auto& [kind, caption] : kKinds) {
    SCOPED_TRACE(kind);
    testkit::AutomationGuard guard;
    AnswerBox(guard, caption,
              u"'w_base' was found defined in multiple objects of different types within the current library "
              u"list. Object cannot be inherited from.",
              IDOK);
    PL_InheritTypeError(&m_context, kind, nullptr, u"w_base");
  }
  // Without a name or without a context the call must come back with no box; nobody is there to
  // answer one.
  PL_InheritTypeError(&m_context, 7, nullptr, nullptr);
  PL_InheritTypeError(nullptr, 7, nullptr, u"w_base");
}

TEST(ItemDialogExports, TheModuleExportsTheItemDialogs) {
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  ASSERT_NE(nullptr, module);
  // The names are looked up exactly as written, so an export under a decorated name counts as
  // absent. The check does not stop the loop, and each name that fails is reported.
  for (const char* name : {"PL_OpenObjectItemDlg", "PL_OpenObjectItemDlgProc", "PL_OpenObjectError",
                           "PL_InheritTypeError", "PL_InheritObjectDlg", "PL_InheritDlgProc"})
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(module, name))) << name;
  FreeLibrary(module);
}

// Uses the same sample and session for the dialog that picks an ancestor. Its own Run hides the
// inherited one, as a name declared in a derived class does whatever its parameters, so the tests
// below call the inherit dialog and pass a kind instead of a mode and group.
class InheritDialogTest : public ItemDialogTest {
 protected:
  void SetUp() override {
    ItemDialogTest::SetUp();
  }

  OpenObjectResult Run(LONG kind, std::u16string caption, std::function<void(HWND dialog)> answer) {
    bool answered = false;
    testkit::AutomationGuard guard;
    guard.OnDialog(caption, [&](const automation::Modal& modal) {
      answered = true;
      EXPECT_EQ(caption, modal.caption);
      answer(modal.window);
    });
    OpenObjectResult result;
    // The same filling as for the item dialogs, so that an empty name or a cancelled outcome must
    // have been written by the call.
    std::fill_n(reinterpret_cast<char*>(&result), sizeof(result), '\x5a');
    PL_InheritObjectDlg(&result, &m_context, kind, nullptr);
    if (!answered) result.outcome = -2;
    return result;
  }
};

HWND KindCombo(HWND dialog) { return automation::FindControl(dialog, qxlib::kInheritKindList); }

TEST_F(InheritDialogTest, EachKindListsItsAncestorsAndHandsBackTheChoice) {
  struct Case {
    LONG kind;
    std::u16string caption, label, kindRow;
    std::vector<std::u16string> entries;
    bool kindListEnabled;
  };
  // A fixed kind shows its row in the kind list but keeps that list disabled; only 38 leaves the
  // kind open and starts with menus. The window lists include w_pick, which SetUp added to the
  // sample's library.
  const Case kCases[] = {
      {7, u"Inherit From Menu", u"&Menus:", u"Menus", {u"m_main", u"m_orders"}, false},
      {15, u"Inherit From User Object", u"&User Objects:", u"User Objects", {u"u_toolbar"}, false},
      {16, u"Inherit From Window", u"&Windows:", u"Windows", {u"w_main", u"w_orders", u"w_pick"}, false},
      {23, u"Inherit From Window", u"&Windows:", u"Windows", {u"w_main", u"w_orders", u"w_pick"}, false},
      {38, u"Inherit From Object", u"&Object:", u"Menus", {u"m_main", u"m_orders"}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    OpenObjectResult result = Run(c.kind, c.caption, [&](HWND dialog) {
      EXPECT_EQ(c.label, entrytest::ControlText(dialog, qxlib::kInheritPrompt));
      EXPECT_EQ(c.kindListEnabled, ControlEnabled(dialog, qxlib::kInheritKindList));
      EXPECT_EQ(c.kindRow, entrytest::ControlText(dialog, qxlib::kInheritKindList));
      EXPECT_EQ(c.entries, testkit::ListBoxLines(ItemList(dialog)));
      EXPECT_EQ(c.entries.front(), entrytest::ControlText(dialog, kEntryNameEdit)) << "the first is proposed";
      // The last row is taken so that the result differs from the proposed first name where there
      // are several entries: for windows this is row 2, w_pick. With a single entry it is row 0
      // again.
      EXPECT_TRUE(automation::SelectRow(ItemList(dialog), static_cast<int>(c.entries.size()) - 1));
      EXPECT_TRUE(automation::ClickButton(dialog, u"OK"));
    });
    EXPECT_EQ(kOpenOutcomeInherit, LONG{result.outcome});
    // The result names a real kind and not the one asked for: 38 gives 7 because the menus were
    // showing, and 23 gives 16 because its list holds windows.
    EXPECT_EQ(c.kind == 38 ? 7 : c.kind == 23 ? 16 : c.kind, LONG{result.kind});
    EXPECT_EQ(c.entries.back(), std::u16string(result.name));
    EXPECT_EQ(m_app, std::u16string(result.library));
  }
}

TEST_F(InheritDialogTest, TheFreeKindRemembersItsRowAndAnEmptyNameCannotBeChosen) {
  SysWriteProfileString(&m_context, u"qx", u"InheritSelection", u"7");  // out of range: the first row
  OpenObjectResult result = Run(38, u"Inherit From Object", [&](HWND dialog) {
    EXPECT_EQ(u"Menus", entrytest::ControlText(dialog, qxlib::kInheritKindList));
    EXPECT_TRUE(automation::SelectRowByText(KindCombo(dialog), u"User Objects"));
    // Choosing another kind fills the list anew at once, without a further button.
    EXPECT_EQ(std::vector<std::u16string>{u"u_toolbar"}, testkit::ListBoxLines(ItemList(dialog)));
    EXPECT_TRUE(automation::ReplaceText(automation::FindControl(dialog, kEntryNameEdit), u""));
    EXPECT_FALSE(ControlEnabled(dialog, IDOK));
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  EXPECT_EQ(kOpenOutcomeCancelled, LONG{result.outcome});
  EXPECT_EQ(u'\0', result.name[0]);
  // Rows count from 0, so User Objects after Menus is 1. The row is stored although the dialog was
  // cancelled, and the default of -1 would show up if nothing had been written.
  EXPECT_EQ(1, SysReadProfileInt(&m_context, u"qx", u"InheritSelection", -1));
  // The next free run starts on that row; a fixed kind keeps its own.
  Run(38, u"Inherit From Object", [&](HWND dialog) {
    EXPECT_EQ(u"User Objects", entrytest::ControlText(dialog, qxlib::kInheritKindList));
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  Run(7, u"Inherit From Menu", [&](HWND dialog) {
    EXPECT_EQ(u"Menus", entrytest::ControlText(dialog, qxlib::kInheritKindList));
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
}

TEST_F(InheritDialogTest, HelpAndNoContext) {
  qxsys::TakeIdeEvents();
  Run(7, u"Inherit From Menu", [](HWND dialog) {
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Help"));
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  EXPECT_TRUE(entrytest::HelpPageShown(67));
  OpenObjectResult result;
  std::fill_n(reinterpret_cast<char*>(&result), sizeof(result), '\x5a');
  // Without a context no dialog opens, but the record must still be cleared and marked as
  // cancelled, so a caller can read it without checking first.
  PL_InheritObjectDlg(&result, nullptr, 7, nullptr);
  EXPECT_EQ(kOpenOutcomeCancelled, LONG{result.outcome});
  EXPECT_EQ(u'\0', result.name[0]);
}

}  // namespace
