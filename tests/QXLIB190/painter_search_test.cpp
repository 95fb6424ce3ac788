// painter_search_test.cpp - the painter's Search commands on the sample as a person runs them: the dialog's
// OK rule, the lines of the output window "Search" in the full IDE, the list of matches or the not-found
// message in the other edition, and the libraries a search of a target or a library looks in.
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <win/text.h>

#include <algorithm>

#include "entrydialogs/search/library_search.h"
#include "fakes/provider_fakes.h"
#include "providers/file_items.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/search_output.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"
#include "painter_fixture.h"
#include "testkit/automation_guard.h"
#include "testkit/damaged_library.h"

namespace paintertest {
namespace {

using SearchLines = std::vector<std::u16string>;

// What a person sets in "Search Library Entries" before pressing OK.
struct SearchChoice {
  // The defaults are the boxes a new user's dialog opens with, case off and the rest on. The text
  // starts empty, and with it OK stays disabled.
  std::u16string text;
  bool matchCase = false;
  bool entryName = true;
  bool controlName = true;
  bool eventName = true;
  bool lineNumber = true;
  bool lineWhereFound = true;
  bool properties = true;
  bool scripts = true;
  bool variables = true;
};

// Every box is set on or off explicitly, so nothing left over from an earlier search or case gets
// into the choice. The ids tie each field to its box in the dialog.
void SetSearchChoice(HWND dialog, const SearchChoice& choice) {
  const std::pair<int, bool> boxes[] = {{10085, choice.matchCase},   {10077, choice.entryName},
                                        {10076, choice.controlName}, {10078, choice.eventName},
                                        {10079, choice.lineNumber},  {10080, choice.lineWhereFound},
                                        {10082, choice.properties},  {10083, choice.scripts},
                                        {10090, choice.variables}};
  for (auto [id, on] : boxes) automation::SetCheck(GetDlgItem(dialog, id), on ? BST_CHECKED : BST_UNCHECKED);
  automation::ReplaceText(GetDlgItem(dialog, 10056), choice.text);
}

class PainterSearchTest : public PainterTest {
 protected:
  // The fakes may hold a library-list node built on a target of the running host, so they are
  // emptied before the base class takes the rest down.
  void TearDown() override {
    fakes::ResetProviderFakes();
    PainterTest::TearDown();
  }
  // The sample library is selected last, once there is a painter to select it in. A command sent
  // right after this therefore works on that library.
  void OpenOnSample(DWORD flags = kContextWorkspace, bool workspace = true) {
    StartHost(flags, workspace);
    OpenPainter();
    SelectSampleLibrary();
  }
  // The test program stands in for the file provider's library-list node: the sample target's real one.
  void UseTargetLibraryList(const char16_t* file = u"sample\\app.qxt") {
    InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host->Services());
    ASSERT_TRUE(workspace);
    InterfacePtr<IQX_Target> target;
    ASSERT_EQ(S_OK, workspace->FindTarget(Path(file).c_str(), target.Out()));
    IdeContext* record = qxlib::ContextOfTarget(qxlib::AsSettingsTarget(target.Get()).Get());
    ASSERT_NE(nullptr, record);
    StringObjectPtr url(u"file://");
    // The node is tied to the services of this one target. A test that searches another target, or
    // opens the workspace again, has to call this again before its search.
    auto* node = new CFP_LibraryListExpansions(record->serviceProvider, url.Get());
    fakes::Providers().libraryList.AssignRaw(static_cast<IUB_ProviderItem*>(node));
    // This gives up the reference that came with new, leaving the node to the fake it was assigned
    // to.
    node->Release();
  }
  // The selected items' labels in the order the browser hands them out.
  std::u16string SelectedNames(CPL_View* view) const {
    std::u16string names;
    InterfacePtr<IEnumObjects> selection;
    if (FAILED(view->Browser()->GetSelection(selection.Out())) || !selection) return names;
    // Each object handed out carries a reference, which Adopt() takes over without adding another.
    // The loop ends at the first call that gives no object.
    for (;;) {
      IUnknown* next = nullptr;
      if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
      InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
      std::u16string label;
      qxlib::ReadItemText(item.Get(), u"Label", label);
      // Every label gets a comma in front, the first included, because the search's header writes
      // the names that way: ",w_main,w_orders".
      names += u"," + label;
    }
    return names;
  }
  // The cast is unchecked and relies on the painter's context being the search state. The state is
  // read after a search to see the pattern, the filter and the record that the search left in it.
  LibrarySearchState* State() const { return static_cast<LibrarySearchState*>(Painter()->GetContext()); }
  // Runs the command; the dialog is answered with the choice and OK, then closed with Cancel when it stays.
  // Whether the dialog stayed after OK.
  bool Search(WORD command, const SearchChoice& choice, testkit::AutomationGuard& guard) {
    // The handler works on this call's locals by reference and runs while Command() is under way,
    // so stayed is settled by the time it is returned.
    bool stayed = false;
    guard.OnDialog(u"Search Library Entries", [&](const automation::Modal& dialog) {
      SetSearchChoice(dialog.window, choice);
      automation::ClickButton(dialog.window, u"OK");
      // The click may only queue the closing, so the messages are handled before the window is
      // asked whether it is still there.
      automation::PumpMessages();
      // A dialog that is destroyed and one that is merely hidden both count as closed.
      stayed = IsWindow(dialog.window) && IsWindowVisible(dialog.window);
      // A dialog that stays has to be dismissed here, or the modal command would not return to the
      // test.
      if (stayed) automation::ClickButton(dialog.window, u"Cancel");
    });
    Command(command);
    return stayed;
  }
  SearchLines Output() const { return m_host->OutputLines(u"Search", u"Search"); }
  // The lines after header and summary.
  SearchLines MatchLines(size_t skip = 2) const {
    // With no more lines than are skipped the result is empty, and a loop over it would check
    // nothing. Tests that loop over the matches therefore first require at least three output
    // lines.
    SearchLines lines = Output();
    return lines.size() > skip ? SearchLines(lines.begin() + static_cast<long>(skip), lines.end()) : SearchLines{};
  }
};

TEST_F(PainterSearchTest, ANewUsersFirstSearchStartsFromTheOpenDialogsOptions) {
  OpenOnSample();
  SelectEntries({u"w_main"});
  std::vector<std::pair<int, UINT>> boxes;
  bool okEnabled = false;
  testkit::AutomationGuard guard;
  // The boxes are read before anything is typed, so they show the dialog as it opened. If no
  // dialog came, the vector stays empty and the comparison below fails.
  guard.OnDialog(u"Search Library Entries", [&](const automation::Modal& dialog) {
    for (int id : {10085, 10077, 10076, 10078, 10079, 10080, 10082, 10083, 10090})
      boxes.emplace_back(id, IsDlgButtonChecked(dialog.window, id));
    automation::ReplaceText(GetDlgItem(dialog.window, 10056), u"w_main");
    okEnabled = IsWindowEnabled(GetDlgItem(dialog.window, IDOK));
    automation::ClickButton(dialog.window, u"Cancel");
  });
  Command(1612);
  const std::vector<std::pair<int, UINT>> expected = {
      {10085, BST_UNCHECKED}, {10077, BST_CHECKED}, {10076, BST_CHECKED}, {10078, BST_CHECKED}, {10079, BST_CHECKED},
      {10080, BST_CHECKED},   {10082, BST_CHECKED}, {10083, BST_CHECKED}, {10090, BST_CHECKED}};
  EXPECT_EQ(expected, boxes);
  EXPECT_TRUE(okEnabled) << "a text is all a first search needs";
}

TEST_F(PainterSearchTest, OkNeedsATextADisplayBoxAndASearchInBox) {
  OpenOnSample();
  SelectEntries({u"w_main"});
  struct OkCase {
    const char* name;
    SearchChoice choice;
    bool enabled;
  };
  // Only the five Display boxes are cleared; the three Search In boxes keep their default, so the
  // missing Display box is the sole reason for a disabled OK.
  SearchChoice none;
  none.text = u"x";
  none.entryName = none.controlName = none.eventName = none.lineNumber = none.lineWhereFound = false;
  SearchChoice onlyNumbers = none;
  onlyNumbers.lineNumber = true;
  SearchChoice noSearchIn;
  noSearchIn.text = u"x";
  noSearchIn.properties = noSearchIn.scripts = noSearchIn.variables = false;
  // One Search In box is enough, and turning case on at the same time shows that this box does not
  // get in the way.
  SearchChoice onlyVariables;
  onlyVariables.text = u"x";
  onlyVariables.properties = onlyVariables.scripts = false;
  onlyVariables.matchCase = true;
  const OkCase cases[] = {
      {"every box, no text", SearchChoice{}, false},
      {"text, no Display box", none, false},
      {"text, Line Number alone", onlyNumbers, true},
      {"text, no Search In box", noSearchIn, false},
      {"text, Variables alone, case on", onlyVariables, true},
  };
  testkit::AutomationGuard guard;
  // All cases run in one open dialog, so OK has to follow the boxes both ways, from disabled to
  // enabled and back. No search is started, as the dialog ends with Cancel.
  guard.OnDialog(u"Search Library Entries", [&](const automation::Modal& dialog) {
    for (const OkCase& c : cases) {
      SCOPED_TRACE(c.name);
      SetSearchChoice(dialog.window, c.choice);
      EXPECT_EQ(c.enabled, IsWindowEnabled(GetDlgItem(dialog.window, IDOK)) != FALSE);
    }
    automation::ClickButton(dialog.window, u"Cancel");
  });
  Command(1612);
}

TEST_F(PainterSearchTest, SelectedEntriesGiveHeaderSummaryAndLinesAsTyped) {
  OpenOnSample();
  SelectEntries({u"w_main", u"w_orders"});
  SearchChoice choice;
  // The text is in capitals while the script has il_row, so the match relies on case being off.
  // Header, summary and dialog must still show the text as it was typed.
  choice.text = u"IL_ROW = al_row";
  testkit::AutomationGuard guard;
  EXPECT_FALSE(Search(1612, choice, guard));
  const SearchLines lines = Output();
  ASSERT_GE(lines.size(), 3u);
  // The names are taken from the view because the selection's order is not fixed here. The length
  // check makes sure both are in it: 7 characters for ",w_main" and 9 for ",w_orders" make 16.
  const std::u16string names = SelectedNames(Painter()->GetListView());
  ASSERT_EQ(16u, names.size()) << text::ToUtf8(names);  // ",w_main" and ",w_orders"
  EXPECT_EQ(u"Searching Object " + names + u" for 'IL_ROW = al_row' ", lines[0]);
  EXPECT_EQ(u"1 Match Found On \"IL_ROW = al_row\":", lines[1]);
  // A script's lines carry no number: the colon stands alone.
  EXPECT_EQ((SearchLines{u"sample\\app.qxl(w_main)ue_refresh.:  il_row = al_row"}), MatchLines());
  // The text comes back in the dialog as typed, with the boxes as they were left.
  EXPECT_EQ(u"IL_ROW = al_row", std::u16string(text::View(State()->pattern)));
  const std::vector<std::u16string> locators = m_host->OutputLocators(u"Search", u"Search");
  // Header and summary have a locator slot too, so the single match is at index 2.
  ASSERT_EQ(3u, locators.size());
  EXPECT_NE(std::u16string::npos, locators[2].find(u"w_main")) << text::ToUtf8(locators[2]);
}

TEST_F(PainterSearchTest, NoMatchInTheFullIdeKeepsTheDialogAndCountsZero) {
  OpenOnSample();
  SelectEntries({u"w_main"});
  SearchChoice choice;
  choice.text = u"no such text anywhere";
  testkit::AutomationGuard guard;
  // With nothing found the dialog stays open after OK, unlike after a search with matches. The
  // output then holds exactly the header and the summary, which says "Matches" for zero.
  EXPECT_TRUE(Search(1612, choice, guard));
  EXPECT_EQ((SearchLines{u"Searching Object ,w_main for 'no such text anywhere' ",
                         u"0 Matches Found On \"no such text anywhere\":"}),
            Output());
}

TEST_F(PainterSearchTest, TheOtherEditionListsMatchesOrSaysNoneWasFound) {
  OpenOnSample(0, false);
  SelectEntries({u"w_main"});
  std::u16string message, caption;
  testkit::AutomationGuard guard;
  // The message is taken whatever its text and checked after the run, so a wrong wording shows up
  // in the comparison.
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    message = box.text;
    caption = box.caption;
    automation::Click(GetDlgItem(box.window, IDOK));
  });
  SearchChoice missing;
  missing.text = u"Nowhere";
  EXPECT_TRUE(Search(1612, missing, guard));
  EXPECT_EQ(u"Match not found on \"Nowhere\" in selected entries.", message);
  // The painter's parent has no text here.
  EXPECT_EQ(u"Library", caption);

  SearchChoice found;
  found.text = u"il_row = al_row";
  EXPECT_FALSE(Search(1612, found, guard));
  // The window of matches is still open after the command has returned, so it is looked up among
  // the top-level windows and the test destroys it itself.
  HWND matches = automation::FindTopLevel(u"Matching Library Entries");
  ASSERT_NE(nullptr, matches);
  WCHAR heading[260] = {};
  GetDlgItemTextW(matches, 10088, heading, 260);
  EXPECT_EQ(u"1 Match Found On \"il_row = al_row\":", std::u16string(heading));
  EXPECT_GT(SendMessageW(GetDlgItem(matches, 10058), LB_GETCOUNT, 0, 0), 0);
  DestroyWindow(matches);
  // In this edition neither search writes to the output window.
  EXPECT_TRUE(Output().empty());
}

TEST_F(PainterSearchTest, ALibrarySearchLooksInThatLibraryOnly) {
  OpenOnSample();
  UseTargetLibraryList();
  SearchChoice choice;
  choice.text = u"return";
  // The entry name stays on, as it is what puts the library and the entry at the front of each
  // line checked below.
  choice.controlName = choice.eventName = choice.lineNumber = choice.lineWhereFound = false;
  testkit::AutomationGuard guard;
  EXPECT_FALSE(Search(20090, choice, guard));
  const std::u16string app = Path(u"sample\\app.qxl");
  const SearchLines lines = Output();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(u"Searching Library " + app + u" for 'return' ", lines[0]);
  for (const std::u16string& line : MatchLines())
    EXPECT_EQ(0u, line.rfind(u"sample\\app.qxl(", 0)) << text::ToUtf8(line);
  // The filter kept in the state is the full path, while the output lines show the library as
  // sample\app.qxl.
  EXPECT_EQ(app, std::u16string(text::View(State()->libraryFilter)));

  // Nothing selected: every library of the current target, shared.qxl among them.
  HWND tree = TreeControl();
  // Clearing the tree's selection takes away the library that the first search was limited to. The
  // pumped messages let the painter notice this before the next command.
  TreeView_SelectItem(tree, nullptr);
  automation::PumpMessages();
  EXPECT_FALSE(Search(20090, choice, guard));
  EXPECT_EQ(nullptr, State()->libraryFilter);
  // Only the header is skipped. The summary may stay in, since it cannot begin with a library's
  // name and so cannot satisfy the check.
  const SearchLines all = MatchLines(1);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::u16string& line) {
    return line.rfind(u"sample\\shared.qxl(", 0) == 0;
  }));
}

// A target's library that cannot be opened, listed whole or read is named in the output window and in a
// message, with the reason; the count says it is incomplete, and the file is left as it was.
TEST_F(PainterSearchTest, ASearchNamesWhatItCouldNotReadAndCallsItsCountIncomplete) {
  OpenOnSample();
  UseTargetLibraryList();
  // With nothing selected the search covers all of the target's libraries, so the damaged
  // shared.qxl is met along with the whole app.qxl.
  TreeView_SelectItem(TreeControl(), nullptr);
  automation::PumpMessages();
  const std::u16string shared = Path(u"sample\\shared.qxl");
  SearchChoice choice;
  choice.text = u"global type";
  for (const auto& c : testkit::DamageCases()) {
    SCOPED_TRACE(c.name);
    testkit::DamagedLibrary damaged(HostPath() / "sample" / "shared.qxl", c.damage);
    ASSERT_TRUE(damaged.Ready());
    // The bytes are taken after the damage is done, so the comparison at the end shows whether the
    // search itself changed the file.
    const std::string bytes = damaged.Bytes();
    const std::u16string reason = testkit::ReasonOf(c);
    std::u16string unread;
    {
      // The search names the library in its own message: the library item does not say it again as the
      // search lists it.
      int itemBoxes = 0;
      // This handler counts boxes that name the library but are not the search's own message. It
      // answers them with OK, so that an unwanted box shows as a count rather than holding up the
      // run, and returns false to leave other boxes alone.
      const int libraryBoxes = automation::AddModalHandler([&](const automation::Modal& box) {
        if (box.kind != automation::ModalKind::MessageBox || box.text.find(shared) == std::u16string::npos ||
            box.text.find(u"count is incomplete") != std::u16string::npos)
          return false;
        ++itemBoxes;
        automation::Click(GetDlgItem(box.window, IDOK));
        return true;
      });
      testkit::AutomationGuard guard;
      guard.On(automation::ModalKind::MessageBox, u"count is incomplete", [&](const automation::Modal& box) {
        unread = box.text;
        automation::Click(GetDlgItem(box.window, IDOK));
      });
      Search(20090, choice, guard);
      // The handler refers to itemBoxes, so it has to go before this block ends.
      automation::RemoveModalHandler(libraryBoxes);
      EXPECT_EQ(0, itemBoxes);
    }
    const SearchLines lines = Output();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(std::u16string::npos, lines[1].find(u"(incomplete")) << text::ToUtf8(lines[1]);
    // A line counts only if it begins with the library's name after "Not searched: " and also
    // holds the reason that belongs to this kind of damage.
    const auto namesShared = [&](const std::u16string& line) {
      return line.rfind(u"Not searched: " + shared, 0) == 0 && line.find(reason) != std::u16string::npos;
    };
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), namesShared));
    EXPECT_NE(std::u16string::npos, unread.find(shared + u": ")) << text::ToUtf8(unread);
    // The whole libraries still answer: app.qxl's objects are found.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::u16string& line) {
      return line.rfind(u"sample\\app.qxl(", 0) == 0;
    }));
    EXPECT_EQ(bytes, damaged.Bytes());
  }
}

TEST_F(PainterSearchTest, ATargetSearchNamesItsTargetWhichThenBecomesCurrent) {
  // A second target whose list names shared.qxl alone.
  qxhost::TargetDefinition other{Path(u"sample\\other.qxt"), u"other", Path(u"sample\\shared.qxl"),
                                 {Path(u"sample\\shared.qxl")}};
  ASSERT_TRUE(qxhost::WriteTargetFile(other));
  qxhost::WorkspaceDefinition two{Path(u"sample\\two.qxw"), {Path(u"sample\\app.qxt"), other.path}, {}};
  ASSERT_TRUE(qxhost::WriteWorkspaceFile(two));
  // The host starts without a workspace because the test opens its own, which is written to disk
  // above together with the second target.
  StartHost(kContextWorkspace, false);
  ASSERT_EQ(u"", m_host->OpenWorkspace(two.path));
  OpenPainter();
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host->Services());
  InterfacePtr<IQX_Target> app;
  ASSERT_EQ(S_OK, workspace->FindTarget(u"app", app.Out()));
  // app is made current explicitly, so that the target searched differs from the current one and
  // the change afterwards can be seen.
  ASSERT_EQ(S_OK, workspace->ActivateTarget(app.Get()));
  // The node has to come from the target that the tree is about to show, not from the current one.
  UseTargetLibraryList(u"sample\\other.qxt");
  // The tree rooted at the other target's file, its root selected.
  StringObjectPtr root((u"[file://" + other.path + u"?type=Targets]").c_str());
  ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(root.Get()));
  automation::PumpMessages();
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), TreeView_GetRoot(TreeControl())));
  automation::PumpMessages();

  SearchChoice choice;
  choice.text = u"return";
  choice.controlName = choice.eventName = false;
  testkit::AutomationGuard guard;
  EXPECT_FALSE(Search(20090, choice, guard));
  const SearchLines lines = Output();
  ASSERT_GE(lines.size(), 3u);
  // The header names the IDE's current target, which the search makes current only once it is over.
  EXPECT_EQ(u"Searching Target app for 'return' ", lines[0]);
  for (const std::u16string& line : MatchLines())
    EXPECT_EQ(0u, line.rfind(u"sample\\shared.qxl(", 0)) << text::ToUtf8(line);
  InterfacePtr<IQX_Target> current;
  InterfacePtr<IStringObject> label;
  // The current target is asked for only after the command has returned, when the search has
  // already switched it from app to other.
  ASSERT_EQ(S_OK, workspace->GetCurrentTarget(current.Out()));
  ASSERT_EQ(S_OK, current->GetLabel(label.Out()));
  EXPECT_EQ(u"other", std::u16string(text::View(StringObjectPtr::Share(label.Get()).GetText())));
}

TEST_F(PainterSearchTest, TheLibraryFilterLivesInThePoolOfTheRecordSearched) {
  OpenOnSample();
  UseTargetLibraryList();
  // This is the record before any search. The check that it has been replaced gives the pool
  // comparison its meaning, as the filter must follow the record searched and not the one the
  // painter began with.
  IdeContext* home = State()->context;
  SearchChoice choice;
  choice.text = u"return";
  testkit::AutomationGuard guard;
  EXPECT_FALSE(Search(20090, choice, guard));
  // The filter lives in the pool of the record searched, which stays the state's.
  ASSERT_NE(home, State()->context);
  EXPECT_EQ(State()->context->pool, State()->filterPool);
  // The workspace opened again: the filter of the next search is in the pool of the record it searches.
  ASSERT_TRUE(m_host->CloseWorkspace());
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
  // The earlier node belongs to a target of the closed workspace, so a new one is made, and the
  // library is selected again, before the next search.
  UseTargetLibraryList();
  SelectSampleLibrary();
  EXPECT_FALSE(Search(20090, choice, guard));
  ASSERT_NE(nullptr, State()->libraryFilter);
  EXPECT_EQ(State()->context->pool, State()->filterPool);
}

// The lines one match gives under the Display boxes, written as the full IDE writes them.
TEST_F(PainterSearchTest, OutputLinesFollowTheDisplayBoxes) {
  // No painter is opened: the states and matches are built by hand, which lets each case fix the
  // boxes, the kinds and the number on its own.
  StartHost();
  struct LineCase {
    const char* name;
    LONG entryName, controlName, eventName, lineNumber, lineWhereFound;
    LONG entryKind;
    const char16_t* owner;
    LONG groupKind;
    LONG number;
    const char16_t* expected;
  };
  // Numbers are filled up to four digits but not cut: 7 becomes 0007 and 12345 keeps all five. The
  // cases also show that a control named like its entry is left out, and that the text and
  // variables groups write their owner with the control box off and no number with the line box
  // on.
  const LineCase cases[] = {
      {"line 7 without its text", 1, 0, 0, 1, 0, 1, u"w_main", kScriptEvent, 7, u"sample\\app.qxl(w_main)0007:  "},
      {"five digits in full", 1, 0, 0, 1, 1, 1, u"w_main", kScriptEvent, 12345,
       u"sample\\app.qxl(w_main)12345:  x = 1"},
      {"control and event", 1, 1, 1, 1, 1, 1, u"cb_ok", kScriptEvent, 7,
       u"sample\\app.qxl(w_main).cb_ok.clicked.0007:  x = 1"},
      {"control named as the entry", 1, 1, 0, 1, 1, 1, u"w_main", kScriptEvent, 7,
       u"sample\\app.qxl(w_main)0007:  x = 1"},
      {"menu item", 0, 1, 0, 0, 1, 9, u"m_file", kScriptEvent, 0, u".m_file.:  x = 1"},
      {"text group ignores the control box", 0, 0, 0, 0, 1, 13, u"q_orders", kScriptText, 3, u".q_orders:  x = 1"},
      {"variables group", 1, 0, 0, 1, 1, 1, u"w_main", kScriptVariables, 0, u"sample\\app.qxl(w_main).w_main:  x = 1"},
      {"no line options", 1, 1, 0, 0, 0, 1, u"cb_ok", kScriptEvent, 7, u"sample\\app.qxl(w_main).cb_ok."},
  };
  auto service = qxlib::QueryServiceAs<IQX_OutputService>(m_host->Services(), IID_IQX_OutputService);
  ASSERT_TRUE(service);
  IQX_OutputWindow* opened = nullptr;
  ASSERT_EQ(S_OK, service->GetWindow(u"Search", 0, &opened));
  // The window came with a reference, which Adopt() takes over so that it is released at the end
  // of the test.
  InterfacePtr<IQX_OutputWindow> window = InterfacePtr<IQX_OutputWindow>::Adopt(opened);
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Braces zero the whole state, so a field not set below starts empty. Context and pool are
    // filled in before any result is added.
    LibrarySearchState state{};
    state.context = m_context;
    state.pool = m_context->pool;
    state.showEntryNames = c.entryName;
    state.showControlNames = c.controlName;
    state.showEventNames = c.eventName;
    state.showLineNumbers = c.lineNumber;
    state.showMatchingLines = c.lineWhereFound;
    // The order matters: the result has to exist before a match can be added to it, and the match
    // before its text. The library is given by its full path, yet the lines show only
    // sample\app.qxl.
    ResultListRecord* result = PL_UtilAddSearchResult(&state, Path(u"sample\\app.qxl").c_str(), u"w_main", c.entryKind);
    ASSERT_NE(nullptr, result);
    ScriptMatchRecord* match = AddScriptMatch(&state, result, c.owner, u"clicked", c.groupKind, nullptr, nullptr,
                                              u"file://T:\\sample\\app.qxl?entry=w_main", 0, c.number);
    ASSERT_NE(nullptr, match);
    WCHAR line[] = u"x = 1";
    PL_UtilAddMatchText(&state, match, line, c.number);
    window->AddTab(u"Search", u"");
    qxlib::WriteSearchResultsToOutput(&state, window.Get());
    // All cases write to the same page, and each must find its own line there alone, with nothing
    // left from the case before.
    EXPECT_EQ((SearchLines{c.expected}), Output());
    const SearchLines locators = m_host->OutputLocators(u"Search", u"Search");
    ASSERT_EQ(1u, locators.size());
    // The locator is compared with the address stored in the match, not with the literal passed in
    // above.
    EXPECT_EQ(std::u16string(text::View(match->url)), locators[0]);
    // The results are freed while the state that owns them still exists, since each case makes a
    // new one.
    PL_UtilFreeSearchResults(&state);
  }
}

}  // namespace
}  // namespace paintertest
