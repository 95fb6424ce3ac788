// Deleting objects of the report-and-form kinds: what each kind deletes, a form's numbered parts, the
// failure message, the notice the IDE reads, and the "Delete <kind>" dialog on the application library.
#include <automation.h>
#include <qxdev190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/deletion/delete_entry.h"
#include "entrydialogs/entrylists/entry_lists.h"
#include "testkit/automation_guard.h"

namespace {

// The text the guard looks for in the failure box. It stops at the colon, so these tests do not
// depend on how the causes are worded.
constexpr char16_t kFailed[] = u"Delete failed. Possible causes:";

// A top-level window with a title that records the 0x409 messages it is sent.
std::vector<WPARAM> g_frameNotices;

// Notes the message and still passes it on, so the window otherwise behaves like a plain one. A
// window procedure has no access to the fixture, which is why the list it fills is global.
LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x409) g_frameNotices.push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// The class is registered once for the process, through the static, because registering the same
// name again would fail and give 0. The title matters: the failure box is expected to carry it as
// its caption.
HWND MakeFrame(LPCWSTR title) {
  static const ATOM registered = [] {
    WNDCLASSW frameClass = {};
    frameClass.lpfnWndProc = FrameProcedure;
    frameClass.lpszClassName = u"EntryDeleteTestFrame";
    return RegisterClassW(&frameClass);
  }();
  EXPECT_NE(0, registered);
  return CreateWindowExW(0, u"EntryDeleteTestFrame", title, WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

// Turns literals into strings for the case tables. Its parentheses also let a braced list pass
// through EXPECT_EQ, where bare commas would split the macro's arguments.
std::vector<std::u16string> Names(std::initializer_list<const char16_t*> names) {
  return std::vector<std::u16string>(names.begin(), names.end());
}

// Gives every test a frame window that counts notices, and an application library built from entry
// names. Tests delete entries, then read the library back and compare names, so the check rests on
// what was stored.
class EntryDeleteTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    // The list outlives a test, so notices from the preceding one must go.
    g_frameNotices.clear();
    m_frame = MakeFrame(u"Orvanta - app");
    m_context.frameWindow = m_frame;
    // Taking the events empties their queue. What the set-up itself caused is then not counted by
    // TakeNotices.
    qxsys::TakeIdeEvents();
  }
  void TearDown() override {
    // Goes before the base class is torn down, as the context still points to this window. The
    // check covers a window that was never made.
    if (m_frame) DestroyWindow(m_frame);
    EntryFixture::TearDown();
  }

  // Writes app.qxl with the given entries and makes it the context's object library. An entry
  // q_all.srq gets the comment "comment of q_all.srq", which later tells the dialog test whose
  // comment is on show.
  std::u16string MakeApp(const std::vector<std::u16string>& entries) {
    std::vector<entrytest::EntrySpec> specs;
    for (const auto& name : entries) specs.push_back({name, u"comment of " + name});
    std::u16string path = MakeLibrary(u"app.qxl", specs);
    EXPECT_EQ(1, DevSetObjectLibrary(&m_context, path.c_str()));
    return path;
  }

  std::vector<std::u16string> EntriesOf(const std::u16string& library) {
    std::vector<std::u16string> names;
    HLIBRARY handle = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READ, 0);
    // A marker and not an empty list, so that a library that cannot be opened is not taken for one
    // whose entries were all deleted.
    if (!handle) return {u"<no library>"};
    ShrLibraryListEntries(
        handle, u".*",
        [](const ShrEntryListRecord* entry, void* context) {
          // The callback is a plain function pointer and cannot capture, so the vector comes in
          // through the context argument.
          static_cast<std::vector<std::u16string>*>(context)->push_back(entry->name);
          return 1;
        },
        &names);
    ShrLibraryClose(handle);
    // Sorted by code unit, so expected lists must be in that order too.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The IDE events of the deletion notices since the last call.
  size_t TakeNotices() {
    size_t notices = 0;
    // Events of other sorts are taken from the queue as well and dropped.
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
      if (event.call == "SysNotifyIde" && event.message == 0x409 && event.wParam == 3) ++notices;
    return notices;
  }

  HWND m_frame = nullptr;
};

TEST_F(EntryDeleteTest, EachKindDeletesItsEntries) {
  struct Case {
    const char* name;
    LONG kind;
    const char16_t* object;
    std::vector<std::u16string> before;
    std::vector<std::u16string> after;
    // Zero stands for a kind that sends no notice at all.
    WORD objectType;
  };
  // Put into every library and expected to survive, so a deletion that reaches beyond its object
  // is seen.
  const std::vector<std::u16string> others = {u"keep.srw", u"keep.win"};
  // A report loses its .srd and .gto but keeps d_rep.bin. A form takes its parts @1 and @2 along;
  // @3 does not exist, so the search stops there and the entries of @4 stay.
  const Case kCases[] = {
      {"report", 25, u"d_rep", Names({u"d_rep.srd", u"d_rep.gto", u"d_rep.bin"}), Names({u"d_rep.bin"}), 1034},
      {"Gridlet", 1, u"d_rep", Names({u"d_rep.srd", u"d_rep.gto"}), {}, 1006},
      // The library keeps a query's, pipeline's and project's compiled entry with its source.
      {"query", 26, u"q_all", Names({u"q_all.srq", u"q_all.bin"}), Names({u"q_all.bin"}), 1032},
      {"pipeline", 34, u"p_copy", Names({u"p_copy.srp"}), {}, 1064},
      {"project", 35, u"j_exe", Names({u"j_exe.srj"}), {}, 1076},
      {"proxy", 36, u"x_proxy", Names({u"x_proxy.srx", u"x_proxy.xxy"}), {}, 0},
      {"window", 16, u"w_main", Names({u"w_main.srw", u"w_main.win"}), {}, 1002},
      {"function", 2, u"f_sum", Names({u"f_sum.srf", u"f_sum.fun"}), {}, 1018},
      {"menu", 7, u"m_main", Names({u"m_main.srm", u"m_main.men"}), {}, 1004},
      {"user object", 15, u"u_base", Names({u"u_base.sru", u"u_base.udo"}), {}, 1022},
      {"form and its parts 1 and 2",
       23,
       u"w_form",
       Names({u"w_form.srw", u"w_form.win", u"w_form@1.srd", u"w_form@1.gto", u"w_form@2.srd", u"w_form@2.gto",
              u"w_form@4.srd", u"w_form@4.gto"}),
       Names({u"w_form@4.gto", u"w_form@4.srd"}),
       1030},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> all = c.before;
    all.insert(all.end(), others.begin(), others.end());
    // The cases share one path, so the library of the preceding case goes first. A missing file is
    // no matter here.
    DeleteFileW(Path(u"app.qxl").c_str());
    std::u16string library = MakeApp(all);
    // Cleared so that the pointer left by an earlier case cannot satisfy the checks below.
    m_context.savedEntryNotice = nullptr;
    testkit::AutomationGuard guard;  // nothing is asked or shown
    // The three numbers at the end are whether to ask first, whether to show a failure, and the
    // kind. Zero is success.
    EXPECT_EQ(0, PL_DeleteObjectEntry(&m_context, m_frame, library.c_str(), c.object, 0, 1, c.kind));
    std::vector<std::u16string> expected = c.after;
    expected.insert(expected.end(), others.begin(), others.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, EntriesOf(library));
    if (c.objectType == 0) {
      EXPECT_EQ(nullptr, m_context.savedEntryNotice) << "no notice for this kind";
      EXPECT_EQ(0u, TakeNotices());
      continue;
    }
    // The context points at the one global record, which the next deletion overwrites. The test
    // stops here if it does not, since the fields below would be stale.
    ASSERT_EQ(&DeletedObjectNotice, m_context.savedEntryNotice);
    // For a form this shows that the record ends up describing the form itself, although its parts
    // were announced too.
    EXPECT_EQ(c.object, std::u16string(DeletedObjectNotice.entryName));
    EXPECT_EQ(library, std::u16string(DeletedObjectNotice.libraryPath));
    EXPECT_EQ(c.objectType, DeletedObjectNotice.objectType);
    // Each deleted part is an object the IDE hears of too.
    size_t notices = c.kind == 23 ? 3 : 1;
    // For the form that is w_form, w_form@1 and w_form@2. The same number must reach the frame
    // window, each message with 3 as its wParam.
    EXPECT_EQ(notices, TakeNotices());
    EXPECT_EQ(std::vector<WPARAM>(notices, 3), g_frameNotices);
    // SetUp runs once for the whole table, so the loop has to empty the list itself.
    g_frameNotices.clear();
  }
}

// Reads the record at fixed byte offsets and not through its members. A member moved or resized
// would still compile everywhere but would fail here.
TEST_F(EntryDeleteTest, TheNoticeKeepsItsLayout) {
  std::u16string library = MakeApp({u"d_rep.srd", u"d_rep.gto"});
  ASSERT_EQ(0, PL_DeleteObjectEntry(&m_context, m_frame, library.c_str(), u"d_rep", 0, 0, 25));
  const auto* bytes = reinterpret_cast<const unsigned char*>(&DeletedObjectNotice);
  // Five is the length of d_rep.
  std::u16string name(reinterpret_cast<const char16_t*>(bytes), 5);
  std::u16string path(reinterpret_cast<const char16_t*>(bytes + 520), library.size());
  WORD type = 0;
  std::memcpy(&type, bytes + 1046, sizeof(type));
  EXPECT_EQ(u"d_rep", name);
  // Five characters take bytes 0 to 9, so the terminator is bytes 10 and 11. Joined by or, they
  // give zero only when both are zero.
  EXPECT_EQ(0, bytes[10] | bytes[11]) << "the name ends";
  EXPECT_EQ(library, path);
  EXPECT_EQ(1034, type);
  EXPECT_EQ(1052u, sizeof(DeletedObjectNotice));
}

// A failure can still have removed something: the first case loses d_half.srd and nevertheless
// answers nonzero, without a notice.
TEST_F(EntryDeleteTest, FailuresShowTheMessageAndSendNoNotice) {
  struct Case {
    const char* name;
    const char16_t* library;
    LONG kind;
    const char16_t* object;
    std::vector<std::u16string> after;
  };
  const Case kCases[] = {
      // The source goes; the missing object entry makes it a failure.
      {"report without its Gridlet entry", u"app.qxl", 25, u"d_half", Names({u"keep.srw"})},
      {"missing source", u"app.qxl", 26, u"q_none", Names({u"d_half.srd", u"keep.srw"})},
      {"window the machine cannot find", u"app.qxl", 16, u"w_none", Names({u"d_half.srd", u"keep.srw"})},
      {"no such library", u"missing.qxl", 25, u"d_half", Names({u"d_half.srd", u"keep.srw"})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(Path(u"app.qxl").c_str());
    std::u16string library = MakeApp({u"d_half.srd", u"keep.srw"});
    // Both passes work on the same library. In the first case the source is already gone on the
    // second pass, which must fail as well, this time silently.
    for (LONG report : {1, 0}) {
      SCOPED_TRACE(report);
      testkit::AutomationGuard guard;
      std::u16string caption;
      // The handler is set up only for the pass that should show a box. It keeps the caption for
      // the check after the call and closes the box so that the call can return.
      if (report)
        guard.On(automation::ModalKind::MessageBox, kFailed, [&](const automation::Modal& modal) {
          caption = modal.caption;
          modal.cancel();
        });
      // Uses the case's own library name: the last case asks for missing.qxl, and app.qxl must
      // then stay as it was.
      EXPECT_NE(0, PL_DeleteObjectEntry(&m_context, m_frame, Path(c.library).c_str(), c.object, 0, report, c.kind));
      EXPECT_EQ(report ? 1u : 0u, guard.Seen().size());
      if (report) {
        EXPECT_EQ(u"Orvanta - app", caption) << "the owner's own title";
      }
    }
    EXPECT_EQ(c.after, EntriesOf(library));
    EXPECT_EQ(0u, TakeNotices());
    EXPECT_TRUE(g_frameNotices.empty());
  }
}

TEST_F(EntryDeleteTest, ConfirmationAndEmptyNames) {
  std::u16string library = MakeApp({u"d_rep.srd", u"d_rep.gto"});
  {
    testkit::AutomationGuard guard;
    // Both asking and reporting are switched on, yet an empty or null name shows neither question
    // nor failure box. The nonzero answer is the sole sign.
    EXPECT_NE(0, PL_DeleteObjectEntry(&m_context, m_frame, library.c_str(), u"", 1, 1, 25));
    EXPECT_NE(0, PL_DeleteObjectEntry(&m_context, m_frame, library.c_str(), nullptr, 1, 1, 25));
    EXPECT_TRUE(guard.Seen().empty());
  }
  testkit::AutomationGuard guard;
  // Answering No gives the same nonzero result as a failure, and the entries stay.
  guard.OnMessageBox(u"Delete d_rep?", IDNO);
  EXPECT_NE(0, PL_DeleteObjectEntry(&m_context, m_frame, library.c_str(), u"d_rep", 1, 1, 25));
  EXPECT_EQ(Names({u"d_rep.gto", u"d_rep.srd"}), EntriesOf(library));
  // The same question comes again, so this answer has to take over from the No above.
  guard.OnMessageBox(u"Delete d_rep?", IDYES);
  EXPECT_EQ(0, PL_DeleteObjectEntry(&m_context, m_frame, library.c_str(), u"d_rep", 1, 1, 25));
  EXPECT_TRUE(EntriesOf(library).empty());
}

TEST_F(EntryDeleteTest, TheDialogShowsTheKindAndDeletesOneAtATime) {
  struct Case {
    LONG kind;
    const char16_t* caption;
    const char16_t* label;
    std::u16string source;  // whose comment is shown
    std::vector<std::u16string> listed;
  };
  const std::u16string longName = u"d_" + std::u16string(38, u'x');  // 40 characters, more than can be typed
  const std::u16string shortName = u"d_" + std::u16string(30, u'x');  // its first 32 characters
  // The form dialog lists w_main beside w_form, since both are .srw entries. The long report name
  // and its first 32 characters are both listed, so a name cut to the typed length would pick the
  // wrong report.
  const Case kCases[] = {
      {23, u"Delete Form", u"&Forms:", u"srw", Names({u"w_form", u"w_main"})},
      {25, u"Delete Report", u"&Reports:", u"srd", {longName, shortName}},
      {26, u"Delete Query", u"&Queries:", u"srq", Names({u"q_all"})},
      {34, u"Delete Data Pipeline", u"&Data Pipelines:", u"srp", Names({u"p_copy"})},
      {35, u"Delete Project", u"&Projects:", u"srj", Names({u"j_exe"})},
  };
  // Every case gets the same full library, so each dialog has to choose its own kind from among
  // the others.
  std::vector<std::u16string> all = {u"w_form.srw", u"w_form.win", u"w_main.srw", u"w_main.win", u"q_all.srq",
                                     u"p_copy.srp", u"j_exe.srj",  longName + u".srd", longName + u".gto",
                                     shortName + u".srd", shortName + u".gto"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.caption));
    DeleteFileW(Path(u"app.qxl").c_str());
    std::u16string library = MakeApp(all);
    const std::vector<std::u16string> before = EntriesOf(library);
    std::vector<std::u16string> listed = c.listed;
    // Ordered without regard to case, to match the rows of the list box; EntriesOf uses plain
    // code-unit order, hence the two sorts.
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
    // The last: for reports the 40-character name, whose first 32 characters name the other report.
    const std::u16string& victim = listed.back();
    testkit::AutomationGuard guard;
    bool answered = false;
    // The handler runs while PL_DeleteObjectDlg is still in its modal loop, so everything that
    // needs the open window is checked inside it.
    guard.OnDialog(c.caption, [&](const automation::Modal& modal) {
      answered = true;
      HWND list = automation::FindControl(modal.window, kEntryList);
      EXPECT_EQ(c.label, entrytest::ControlText(modal.window, qxlib::kDeleteListLabel));
      EXPECT_EQ(listed, testkit::ListBoxLines(list));
      // Choosing the row puts the whole 40-character name into the edit, although that many could
      // not be typed.
      EXPECT_TRUE(automation::SelectRowByText(list, victim));
      EXPECT_EQ(victim, entrytest::ControlText(modal.window, kEntryNameEdit));
      EXPECT_EQ(u"comment of " + victim + u"." + c.source, entrytest::ControlText(modal.window, kCommentEdit));
      // The question box comes up during this click and is answered by the handler set below, so
      // the deletion is done when the next checks run.
      EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
      // Still open, with the deleted object gone from the list.
      EXPECT_TRUE(IsWindow(modal.window));
      std::vector<std::u16string> rest(listed.begin(), listed.end() - 1);
      EXPECT_EQ(rest, testkit::ListBoxLines(list));
      EXPECT_EQ(u"", entrytest::ControlText(modal.window, kCommentEdit));
      // Ends the modal loop; without it the call that opened the dialog would not return.
      EXPECT_TRUE(automation::ClickButton(modal.window, u"Close"));
    });
    guard.OnMessageBox(u"Delete " + victim + u"?", IDYES);
    PL_DeleteObjectDlg(&m_context, c.kind, m_frame);
    // Without this, a dialog that never appeared would skip the checks above and pass.
    EXPECT_TRUE(answered);
    std::vector<std::u16string> expected = before;
    // Compares the name before the last dot as a whole. A comparison by prefix would also drop
    // entries of other objects from the expected list.
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [&](const std::u16string& entry) { return entry.substr(0, entry.rfind(u'.')) == victim; }),
                   expected.end());
    // Makes sure that something was taken out, so the next comparison cannot succeed on an
    // unchanged library.
    EXPECT_LT(expected.size(), before.size());
    EXPECT_EQ(expected, EntriesOf(library)) << "the chosen object only";
  }
}

TEST_F(EntryDeleteTest, OkWithAnEmptyNameAndHelp) {
  MakeApp({u"q_all.srq"});
  testkit::AutomationGuard guard;
  // OK on an empty name must ask nothing and leave the dialog open: Help and Close can still be
  // clicked after it.
  guard.OnDialog(u"Delete Query", [&](const automation::Modal& modal) {
    automation::ReplaceText(automation::FindControl(modal.window, kEntryNameEdit), u"");
    EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Help"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Close"));
  });
  PL_DeleteObjectDlg(&m_context, 26, m_frame);
  EXPECT_EQ(1u, guard.Seen().size()) << "only the dialog itself";
  EXPECT_TRUE(entrytest::HelpPageShown(82));
}

}  // namespace
