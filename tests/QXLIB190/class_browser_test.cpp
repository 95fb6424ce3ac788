// The Class Browser on the sample workspace: reached through the Inherit From dialog's Browse as a person
// reaches it, and free-standing on a template of the test's own with the kind buttons and Print.
#include <automation.h>
#include <qxsys190.h>
#include <win/text.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "entrydialogs/itemdialogs/item_dialogs.h"
#include "entrydialogs/objectdialogs/object_dialogs.h"
#include "objectbrowser/class_browser.h"
#include "objectbrowser_fixture.h"
#include "testkit/printed_jobs.h"

namespace {

using namespace qxlib::browser;

// SetUp of the free-standing fixture registers its dialog under this id and Run opens it by the
// same id, so the two must stay in step.
constexpr UINT kFreeStandingTemplate = 9133;

// The class tree as a person reads it: two blanks per level.
void ClassTreeLevel(HWND tree, HTREEITEM first, int depth, std::vector<std::u16string>& lines) {
  // Each item is written before its children, so a class comes directly after its ancestor or
  // after a sibling's whole branch. At depth 2, as for u_deep, the name gets four blanks.
  for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(tree, item)) {
    lines.push_back(std::u16string(depth * 2, u' ') + BrowserTree_ItemText(tree, item, 400));
    // Children are asked for whether or not the item is expanded, so collapsed branches would be
    // in the lines as well.
    ClassTreeLevel(tree, TreeView_GetChild(tree, item), depth + 1, lines);
  }
}

// Takes a snapshot of the tree as it stands. Tests that change the kind or print must call it at
// the right moment, because the lines don't follow later refills.
std::vector<std::u16string> ClassTreeLines(HWND dialog) {
  std::vector<std::u16string> lines;
  HWND tree = automation::FindControl(dialog, kClassBrowserTree);
  ClassTreeLevel(tree, TreeView_GetRoot(tree), 0, lines);
  return lines;
}

// The lines of the tree that start with the prefix, indentation kept.
std::vector<std::u16string> LinesOf(const std::vector<std::u16string>& lines, std::u16string_view prefix) {
  std::vector<std::u16string> kept;
  for (const auto& line : lines) {
    // The prefix is compared after the indentation, but the whole line is kept. For "  w_orders"
    // and "w_" the text starts at 2, "w_orders" matches, and the line goes in with its two blanks,
    // so the expected lists can show the depth. A blank line gives npos and is skipped before
    // substr could throw.
    size_t text = line.find_first_not_of(u' ');
    if (text != std::u16string::npos && std::u16string_view(line).substr(text).starts_with(prefix)) kept.push_back(line);
  }
  return kept;
}

// The buffer holds 63 characters and the terminator, so a longer label would come back cut.
std::u16string LabelText(HWND dialog) {
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, kClassBrowserLabel, text, 64);
  return text;
}

// The first class whose name begins with the text.
bool ChooseClass(HWND dialog, std::u16string_view name) {
  HWND tree = automation::FindControl(dialog, kClassBrowserTree);
  // This steps through the items that are shown, from the first root downwards, so a class below a
  // collapsed ancestor isn't reached. The name is only a prefix: if one class name begins with
  // another, the upper of the two in the tree is taken.
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextVisible(tree, item))
    if (BrowserTree_ItemText(tree, item, 400).starts_with(name)) return automation::SelectTreeItem(tree, item);
  // Nothing is selected when no class matches, and the caller's EXPECT_TRUE reports it.
  return false;
}

// The smallest source that declares a class: the type stands once in the forward block and once
// after it, with the same name and ancestor both times. The class is called what this text says,
// not what the entry is called, which the long-name test relies on.
std::u16string UserObjectSource(const std::u16string& name, const std::u16string& ancestor) {
  return obtest::SourceLines({u"forward", u"global type " + name + u" from " + ancestor, u"end type", u"end forward", u"",
                              u"global type " + name + u" from " + ancestor, u"end type"});
}

class ClassBrowserTest : public obtest::ObjectBrowserTest {
 protected:
  // The base class goes first, since the paths are made with its Path. The tests write objects
  // into these libraries and also compare the paths with the library a dialog hands back, so both
  // must be spelled alike.
  void SetUp() override {
    ObjectBrowserTest::SetUp();
    m_app = Path(u"sample\\app.qxl");
    m_shared = Path(u"sample\\shared.qxl");
    m_style = Path(u"sample\\dxstyletradition190.qxl");
  }

  // Runs the Inherit From dialog of the kind; its answer runs inside, the Class Browser's after it.
  OpenObjectResult Inherit(LONG kind, const std::u16string& caption, std::function<void(HWND)> inInherit) {
    OpenObjectResult result{};
    // The answer has to be registered before the call below, because that call doesn't return
    // until the dialog has been closed. Capturing inInherit by reference is enough for the same
    // reason.
    m_guard.OnDialog(caption, [&](const automation::Modal& modal) { inInherit(modal.window); });
    PL_InheritObjectDlg(&result, TargetContext(), kind, nullptr);
    return result;
  }

  std::u16string m_app, m_shared, m_style;
};

TEST_F(ClassBrowserTest, BrowseFromInheritPlacesAClassUnderItsAncestorsAndHandsBackItsLibrary) {
  // u_deep comes into the library before its ancestor's ancestor does.
  ASSERT_TRUE(PutObject(m_app, u"u_mid.sru", UserObjectSource(u"u_mid", u"u_toolbar")));
  ASSERT_TRUE(PutObject(m_app, u"u_deep.sru", UserObjectSource(u"u_deep", u"u_mid")));
  // U_upper and u_b both descend straight from userobject, so they are roots beside u_toolbar and
  // show the sorting: "U" comes before "u", and "u_b" before "u_toolbar".
  ASSERT_TRUE(PutObject(m_app, u"U_upper.sru", UserObjectSource(u"U_upper", u"userobject")));
  ASSERT_TRUE(PutObject(m_app, u"u_b.sru", UserObjectSource(u"u_b", u"userobject")));

  bool browserHidInherit = false;
  HWND inheritDialog = nullptr;
  // Registered before Inherit runs, since the browser opens from within the Browse click, while
  // the Inherit From dialog's own answer is still running.
  m_guard.OnDialog(u"User Object Class Browser", [&](const automation::Modal& modal) {
    EXPECT_EQ(u"User Object Class Browser", modal.caption);
    EXPECT_EQ(u"&User Objects:", LabelText(modal.window));
    // inheritDialog is set just before Browse is clicked. The null test keeps the flag false if
    // the browser should open without that dialog having been seen, so the check after the call
    // can't pass by accident.
    browserHidInherit = inheritDialog && !IsWindowVisible(inheritDialog);
    // Code-unit order within a level: the upper-case initial first.
    EXPECT_EQ((std::vector<std::u16string>{u"U_upper", u"u_b", u"u_toolbar", u"  u_mid", u"    u_deep"}),
              ClassTreeLines(modal.window));
    EXPECT_TRUE(ChooseClass(modal.window, u"u_deep"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"&Inherit From"));
  });
  OpenObjectResult result = Inherit(15, u"Inherit From User Object", [&](HWND dialog) {
    // Has to come before the click: the browser's answer runs during it and reads this handle.
    inheritDialog = dialog;
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Browse..."));
  });
  EXPECT_TRUE(browserHidInherit);
  EXPECT_EQ(kOpenOutcomeInherit, LONG{result.outcome});
  // The kind asked for comes back with the answer, and the library is app.qxl, the one u_deep was
  // put into above.
  EXPECT_EQ(15, LONG{result.kind});
  EXPECT_EQ(u"u_deep", std::u16string(result.name));
  EXPECT_EQ(m_app, std::u16string(result.library));

  // The library is the first of the list that holds the class.
  ASSERT_TRUE(PutObject(m_style, u"u_twin.sru", UserObjectSource(u"u_twin", u"userobject")));
  // shared.qxl gets its copy after the style library did and is still the one expected, so the
  // place in the library list decides and not the order of writing.
  ASSERT_TRUE(PutObject(m_shared, u"u_twin.sru", UserObjectSource(u"u_twin", u"userobject")));
  for (auto [kind, caption, name, library] :
       {std::tuple{15, u"Inherit From User Object", u"u_twin", m_shared},
        std::tuple{16, u"Inherit From Window", u"w_qxstyle_logon", m_style}}) {
    SCOPED_TRACE(text::ToUtf8(name));
    // The shorter caption serves both rounds, the User Object and the Window browser. name is
    // copied into the closure as a variable of its own, because it is a structured binding of the
    // loop.
    m_guard.OnDialog(u"Class Browser", [&, name = name](const automation::Modal& modal) {
      EXPECT_TRUE(ChooseClass(modal.window, name));
      EXPECT_TRUE(automation::ClickButton(modal.window, u"&Inherit From"));
    });
    // Inherit returns a fresh, zeroed result each time, so nothing of the round before can satisfy
    // the checks below.
    result = Inherit(kind, caption, [&](HWND dialog) { EXPECT_TRUE(automation::ClickButton(dialog, u"&Browse...")); });
    EXPECT_EQ(name, std::u16string(result.name));
    EXPECT_EQ(library, std::u16string(result.library));
  }
}

TEST_F(ClassBrowserTest, CancelShowsTheInheritDialogAgainAndAnswersOne) {
  bool shownAgain = false;
  m_guard.OnDialog(u"Window Class Browser", [&](const automation::Modal& modal) {
    // Only the lines beginning with w_ are compared, so other classes in the window tree don't
    // matter to this test.
    std::vector<std::u16string> lines = ClassTreeLines(modal.window);
    EXPECT_EQ((std::vector<std::u16string>{u"w_customers", u"w_daily", u"w_main", u"  w_orders",
                                           u"w_qxstyle_frame_ancestor", u"w_qxstyle_logon"}),
              LinesOf(lines, u"w_"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
  });
  OpenObjectResult result = Inherit(16, u"Inherit From Window", [&](HWND dialog) {
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Browse..."));
    // The Browse click comes back only after the browser has been cancelled, so this sees the
    // dialog as the person finds it again. It must be read before Cancel closes the dialog.
    shownAgain = IsWindow(dialog) && IsWindowVisible(dialog);
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  EXPECT_TRUE(shownAgain);
  EXPECT_EQ(kOpenOutcomeCancelled, LONG{result.outcome});

  // Directly: Cancel ends with 1 and no name; "&Inherit From" without a chosen class leaves it open.
  ClassBrowserResult answer;
  // Filling the answer with a non-zero byte proves that the call writes it: an end code or a name
  // left untouched would read as 0x5a bytes and fail the checks for 1 and for empty strings.
  std::fill_n(reinterpret_cast<char*>(&answer), sizeof(answer), '\x5a');
  m_guard.OnDialog(u"Menu Class Browser", [&](const automation::Modal& modal) {
    EXPECT_EQ(u"&Menus:", LabelText(modal.window));
    EXPECT_EQ(
        (std::vector<std::u16string>{u"m_customers", u"m_daily", u"m_main", u"  m_orders", u"m_qxstyle_frame_ancestor",
                                     u"m_qxstyle_menu_ancestor"}),
        LinesOf(ClassTreeLines(modal.window), u"m_"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"&Inherit From"));
    EXPECT_TRUE(IsWindow(modal.window));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"&Help"));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel"));
  });
  // Empties the event list, so that the help request found below can only come from this dialog.
  qxsys::TakeIdeEvents();
  // The function hands back the pointer it was given, also when the person cancels.
  EXPECT_EQ(&answer, PL_BrowseClassDialog(&answer, TargetContext(), 7, nullptr));
  EXPECT_EQ(1, answer.endCode);
  EXPECT_EQ(u'\0', answer.name[0]);
  EXPECT_EQ(u'\0', answer.library[0]);
  // The browser opened for a kind asks for help with number 59; the free-standing dialog further
  // down asks with 58.
  bool helped = false;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    helped = helped || (event.call == "SysShowDialogHelp" && event.message == 59);
  EXPECT_TRUE(helped);
}

// No answer is registered with the guard here: each call has to return by itself, with end code 1
// as after Cancel.
TEST_F(ClassBrowserTest, OtherKindsAreRefusedWithoutADialog) {
  for (LONG kind : {0, 1, 23, 38}) {
    SCOPED_TRACE(kind);
    ClassBrowserResult answer{};
    PL_BrowseClassDialog(&answer, TargetContext(), kind, nullptr);
    EXPECT_EQ(1, answer.endCode);
    EXPECT_EQ(u'\0', answer.name[0]);
  }
  ClassBrowserResult answer{};
  // Kind 15 is a good one, as the tests above show, so here the missing context alone is the
  // reason for the refusal.
  PL_BrowseClassDialog(&answer, nullptr, 15, nullptr);
  EXPECT_EQ(1, answer.endCode);
  // Without a place for the answer there is no end code to read, and the null pointer comes back.
  EXPECT_EQ(nullptr, PL_BrowseClassDialog(nullptr, TargetContext(), 15, nullptr));
}

TEST_F(ClassBrowserTest, ALongClassNameComesBackCutTo255) {
  // 2 + 298 makes 300 characters, 45 more than the answer's name can hold.
  std::u16string name = u"u_" + std::u16string(298, u'x');
  // Entry names stop at 255 characters; the class a source declares does not.
  ASSERT_TRUE(PutObject(m_app, u"u_long.sru", UserObjectSource(name, u"userobject")));
  m_guard.OnDialog(u"User Object Class Browser", [&](const automation::Modal& modal) {
    // Its label runs past the tree's edge: the class above it is clicked, then the arrow key moves down.
    EXPECT_TRUE(ChooseClass(modal.window, u"u_toolbar"));
    // One step down is enough because "u_x..." sorts after "u_toolbar" and so stands directly
    // below it. A further class between the two would need another key press.
    EXPECT_TRUE(automation::PressKey(VK_DOWN));
    EXPECT_TRUE(automation::ClickButton(modal.window, u"&Inherit From"));
  });
  ClassBrowserResult answer{};
  PL_BrowseClassDialog(&answer, TargetContext(), 15, nullptr);
  EXPECT_EQ(0, answer.endCode);
  // The cut leaves "u_" and 253 of the 298 x's. The end code is 0 all the same: cutting the name
  // isn't a failure.
  EXPECT_EQ(name.substr(0, 255), std::u16string(answer.name));
  EXPECT_EQ(u"", std::u16string(answer.library)) << "no library holds the cut name";
}

// The free-standing dialog on a template of the test's own: a radio button per kind, the switch the kinds
// enable, and Print.
class FreeStandingClassBrowserTest : public ClassBrowserTest {
 protected:
  void SetUp() override {
    ClassBrowserTest::SetUp();
    // The template is registered for the same module that Run passes to DialogBoxParamW. Only the
    // first radio button has WS_GROUP, so the four form one group and checking one clears the
    // others. The caption is the one the guard waits for.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    platform::RegisterDialog(
        instance, kFreeStandingTemplate,
        {WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 300, 180, u"Class Hierarchy", u"Tahoma", 8, u"",
         {},
         {{u"Button", 7000, u"&Menus", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 6, 4, 50, 10},
          {u"Button", 7001, u"&All", BS_AUTORADIOBUTTON | WS_VISIBLE, 60, 4, 50, 10},
          {u"Button", 7002, u"&User Objects", BS_AUTORADIOBUTTON | WS_VISIBLE, 114, 4, 60, 10},
          {u"Button", 7003, u"&Windows", BS_AUTORADIOBUTTON | WS_VISIBLE, 178, 4, 50, 10},
          {u"Static", kClassBrowserLabel, u"Classes:", SS_LEFT | WS_VISIBLE, 6, 18, 200, 8},
          {u"QXTreeView32_100", kClassBrowserTree, u"", WS_BORDER | WS_VSCROLL | WS_VISIBLE | 0x13, 6, 28, 200, 146},
          {u"Button", kClassBrowserKindSwitch, u"&Open", BS_PUSHBUTTON | WS_VISIBLE, 212, 28, 52, 14},
          {u"Button", kClassBrowserPrint, u"&Print", BS_PUSHBUTTON | WS_VISIBLE, 212, 46, 52, 14},
          {u"Button", 2, u"Cancel", BS_PUSHBUTTON | WS_VISIBLE, 212, 64, 52, 14},
          {u"Button", 10116, u"&Help", BS_PUSHBUTTON | WS_VISIBLE, 212, 82, 52, 14}}});
  }

  // The state lives on this stack frame and the dialog gets its address. That holds because
  // DialogBoxParamW returns only once the dialog has ended. The return value is the dialog's end
  // code, 1 after Cancel.
  INT_PTR Run() {
    ClassBrowserState state{};
    state.context = TargetContext();
    // The pool is taken from the context, so the context must be set first.
    state.pool = state.context->pool;
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kFreeStandingTemplate), nullptr,
                           PL_BrowseClassDlgProc, reinterpret_cast<LPARAM>(&state));
  }
};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

TEST_F(FreeStandingClassBrowserTest, TheKindButtonsRefillTheTreeAndPrintWritesTheHierarchy) {
  // Kept outside the answer because the printed job is compared with these lines after the dialog
  // has closed.
  std::vector<std::u16string> menus;
  m_guard.OnDialog(u"Class Hierarchy", [&](const automation::Modal& modal) {
    HWND dialog = modal.window;
    EXPECT_EQ(u"Class Hierarchy", modal.caption) << "no kind in the caption";
    // The state names no kind, and the dialog then starts with all classes.
    EXPECT_TRUE(Checked(dialog, 7001));
    // All classes: every one of the machine's, each a root, and every class of the target's libraries, a root
    // when its ancestor is the machine's.
    const std::set<std::u16string> machine = {
        u"application", u"checkbox", u"combobox", u"controlobject", u"corbaobject", u"corbaunion",
        u"dynamicdescriptionarea", u"dynamicstagingarea", u"dynamictab", u"ellipse", u"error", u"globalfunction",
        u"graph", u"gridlet", u"groupbox", u"hscrollbar", u"imagebutton", u"label", u"line", u"listbox",
        u"listview", u"maskedbox", u"menu", u"message", u"olebox", u"picture", u"pipeline", u"proxyobject",
        u"pushbutton", u"radiobutton", u"rectangle", u"ribbonspinitem", u"roundrectangle", u"serviceobject",
        u"shapeobject", u"statusbar", u"structure", u"submenu", u"systemobject", u"tab", u"textarea", u"textbox",
        u"timing", u"transaction", u"treeview", u"userobject", u"visualobject", u"vscrollbar", u"window",
        u"windowobject"};
    std::vector<std::u16string> machineLines, ownLines;
    // Only a line that equals a machine class exactly, without indentation, goes to machineLines.
    // A machine class shown below another would land in ownLines and fail the second comparison.
    for (const auto& line : ClassTreeLines(dialog)) (machine.count(line) ? machineLines : ownLines).push_back(line);
    // A std::set runs in code-unit order, the order the tree is expected to have within a level.
    EXPECT_EQ(std::vector<std::u16string>(machine.begin(), machine.end()), machineLines);
    // The shared library's namespaced entries (sales, sales::reports) show under their own names.
    EXPECT_EQ((std::vector<std::u16string>{u"f_discount", u"f_round", u"f_total", u"f_total", u"m_customers",
                                           u"m_daily", u"m_main", u"  m_orders", u"m_qxstyle_frame_ancestor",
                                           u"m_qxstyle_menu_ancestor", u"orvdemo", u"s_order", u"u_toolbar",
                                           u"w_customers", u"w_daily", u"w_main", u"  w_orders",
                                           u"w_qxstyle_frame_ancestor", u"w_qxstyle_logon", u"x_service"}),
              ownLines);

    EXPECT_TRUE(automation::ClickButton(dialog, u"&Menus"));
    EXPECT_TRUE(Checked(dialog, 7000));
    EXPECT_FALSE(Checked(dialog, 7001));
    // The switch is enabled while one kind is chosen and disabled for all classes, as the clicks
    // on All and Windows below confirm.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kClassBrowserKindSwitch)));
    // Read before Print is clicked and before another kind refills the tree, so it is the
    // hierarchy that gets printed.
    menus = ClassTreeLines(dialog);
    EXPECT_EQ(
        (std::vector<std::u16string>{u"m_customers", u"m_daily", u"m_main", u"  m_orders", u"m_qxstyle_frame_ancestor",
                                     u"m_qxstyle_menu_ancestor"}),
        LinesOf(menus, u"m_"));
    EXPECT_EQ(std::vector<std::u16string>{}, LinesOf(menus, u"menu")) << "the machine's own classes are left out";
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Print"));

    EXPECT_TRUE(automation::ClickButton(dialog, u"&All"));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kClassBrowserKindSwitch)));
    // Going from All to Windows also shows that the tree is emptied first: leftover lines would
    // make the w_ classes appear twice.
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Windows"));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kClassBrowserKindSwitch)));
    EXPECT_EQ((std::vector<std::u16string>{u"w_customers", u"w_daily", u"w_main", u"  w_orders",
                                           u"w_qxstyle_frame_ancestor", u"w_qxstyle_logon"}),
              LinesOf(ClassTreeLines(dialog), u"w_"));
    qxsys::TakeIdeEvents();
    EXPECT_TRUE(automation::ClickButton(dialog, u"&Help"));
    bool helped = false;
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
      helped = helped || (event.call == "SysShowDialogHelp" && event.message == 58);
    EXPECT_TRUE(helped);
    EXPECT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  // This call runs the whole conversation above; Cancel ends it with 1.
  EXPECT_EQ(1, Run());

  std::vector<std::string> jobs = testkit::PrintedJobs();
  // Print was clicked once, so there must be one job and no more.
  ASSERT_EQ(1u, jobs.size());
  std::string expected = "Object Class Hierarchy:\n\n";
  for (const auto& line : menus) {
    // The tree lines have two blanks per level and the print has three. "  m_orders" has 2 blanks,
    // so depth 1; it is printed as three blanks and the text from position 2, "m_orders".
    size_t depth = line.find_first_not_of(u' ') / 2;
    expected += std::string(depth * 3, ' ') + text::ToUtf8(line.substr(depth * 2)) + "\n";
  }
  // The hierarchy only has to be contained in the job, so other text around it does no harm.
  EXPECT_NE(std::string::npos, jobs[0].find(expected)) << jobs[0];
  // Written out by hand, so that one nested class is checked without the conversion above.
  EXPECT_NE(std::string::npos, jobs[0].find("m_main\n   m_orders\n")) << jobs[0];
}

}  // namespace
