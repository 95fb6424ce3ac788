// The commit confirmation dialogs as a user meets them: waiting for the task's list with only Cancel, the
// tree and labels once it arrives, ticks going back into the nodes, the comment rules, a pending merge, the
// diff on a double click and the layout; the engine is the scripted stand-in.
#include <painter_exports.h>
#include <gtest/gtest.h>

#include <automation.h>
#include <qxhost/host.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commit_dialog_reading.h"
#include "fakeengine/fake_engine.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "sourcecontrolui/commit_dialog_slots.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"


namespace {

using SourceControlNS::FileStatusNode;
using Clock = std::chrono::steady_clock;

// The task's side of the hand-over: the list is stored before the ready flag, as the worker does.
class HandOver final : public SourceControlNS::ITaskData {
 public:
  // The atomic flag is also what publishes m_list, a plain pointer: whoever sees 1 here may call
  // GetList and finds the pointer Deliver stored before raising the flag.
  BYTE IsReady() override { return m_ready.load() ? 1 : 0; }
  void* GetList() override { return m_list; }
  // Lowering the flag leaves the old pointer in m_list. Tests that open several dialogs in a row
  // lower it before each further one, and the next Deliver replaces the pointer before the flag
  // goes up again.
  void SetReady(BYTE flag) override { m_ready = flag != 0; }
  // The time is taken before the flag is raised, so a delay measured from DeliveredAt covers the
  // dialog's whole reaction. A null list is a valid delivery: ready, but with nothing to show.
  void Deliver(FileStatusNode* list) {
    m_list = list;
    m_deliveredAt = Clock::now();
    SetReady(1);
  }
  Clock::time_point DeliveredAt() const { return m_deliveredAt; }

 private:
  std::atomic<bool> m_ready{false};
  FileStatusNode* m_list = nullptr;
  Clock::time_point m_deliveredAt;
};

// A list as the engine builds it: one workspace folder, folders and files below, every node checked.
class NodeList {
 public:
  // Appends the node behind the parent's last child, so rows appear in the order of the Add calls.
  // A null parent makes a top node that is linked to nothing.
  FileStatusNode* Add(FileStatusNode* parent, std::u16string path, LONG kind, LONG status = 0, LONG lockFlags = 0) {
    auto node = std::make_unique<FileStatusNode>();
    // copy() writes no terminator and does not check the target's size. The path has to be shorter
    // than node->path, and the zeroes of the fresh node end the string.
    path.copy(node->path, path.size());
    node->kind = kind;
    node->status = status;
    node->extra = lockFlags;
    node->checked = 1;
    node->parent = parent;
    if (parent) {
      // The link points at the slot to fill, not at a node, so the first child and later siblings
      // are stored by the same assignment. Adding old.qxt below T:\ws starts at firstChild, steps
      // over app.qxl.src to its empty next, and leaves app.qxl.src as previous; for a first child
      // previous stays null.
      FileStatusNode** link = &parent->firstChild;
      FileStatusNode* previous = nullptr;
      for (; *link; link = &(*link)->next) previous = *link;
      node->previous = previous;
      *link = node.get();
    }
    // The vector may move its unique_ptrs when it grows, but the nodes stay where they are, so the
    // raw parent, sibling and child pointers remain valid as long as the NodeList lives.
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
  }
  FileStatusNode* Root() const { return m_nodes.empty() ? nullptr : m_nodes.front().get(); }
  // Compares the whole path exactly, case included. The tests dereference the result at once, so
  // the path has to be spelled as it was added.
  FileStatusNode* Find(std::u16string_view path) const {
    for (const auto& node : m_nodes)
      if (path == node->path) return node.get();
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<FileStatusNode>> m_nodes;
};

using committest::Rows;
using committest::WaitUntil;

// Returns at most 1023 characters; a longer text is cut to leave room for the terminator.
std::u16string TextOf(HWND window) {
  WCHAR text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

// Runs each dialog inside a modal call: an Open helper registers a callback for the dialog's title
// and then blocks in the call that shows it. The callback plays the user, delivers the list, and
// has to press a button, because the helper returns after the dialog has ended. Results are
// usually collected in locals of the test and checked afterwards, next to the nodes and the
// comment buffer the dialog wrote to.
class CommitDialogTest : public testkit::Sandbox {
 protected:
  // The host comes before the engine, and TearDown releases them in the opposite order.
  void SetUp() override {
    Sandbox::SetUp();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    m_engine = std::make_unique<fakeengine::FakeEngine>();
    ASSERT_TRUE(m_engine->Loaded()) << "qxtestengine.so must lie beside the test program";
    (*m_engine)->system = SourceControlNS::kSystemGit;
    // Kind 1 is a folder and kind 2 a file. Statuses 3, 1 and 2 appear in the tree as (modified),
    // (added) and (deleted). Fully expanded this list gives five rows, a number several tests
    // count on.
    m_root = m_list.Add(nullptr, u"T:\\ws", 1);
    FileStatusNode* sources = m_list.Add(m_root, u"T:\\ws\\app.qxl.src", 1);
    m_list.Add(sources, u"T:\\ws\\app.qxl.src\\w_main.srw", 2, 3);
    m_list.Add(sources, u"T:\\ws\\app.qxl.src\\f_new.srf", 2, 1);
    m_list.Add(m_root, u"T:\\ws\\old.qxt", 2, 2);
  }
  // Runs even when an assertion in SetUp stopped it halfway; resetting an empty pointer does
  // nothing. The explicit resets end the engine and the host before the sandbox goes, while plain
  // member destruction would come after it.
  void TearDown() override {
    m_engine.reset();
    m_host.reset();
    Sandbox::TearDown();
  }

  // The object the dialog functions take as their IDE context. With null in its place they return
  // 0 without showing anything.
  IUnknown* IdeObject() const { return SysGetContext()->serviceProvider; }

  // Opens the comment dialog with the caption id's title; the answer runs while it is open.
  LONG OpenWithComment(LONG titleId, const std::u16string& title, std::function<void(HWND)> answer,
                       LONG capacity = 1000) {
    // The guard has to exist before the dialog opens and last until it closes. Capturing the
    // answer by reference is enough, since the callback runs within the call below.
    testkit::AutomationGuard guard;
    guard.OnDialog(title, [&](const automation::Modal& modal) { answer(modal.window); });
    // Filled with a visible character so that the terminator has to come from the dialog: if none
    // were written, Comment() would show the leftover # signs. The extra character lies beyond the
    // capacity the dialog is told.
    m_comment.assign(static_cast<size_t>(capacity) + 1, u'#');
    return SourceControlNS::ShowCommitDialogFor(m_comment.data(), capacity, &m_keepLocks, IdeObject(), &m_handOver,
                                                title.c_str(), u"https://example.org/repo.git", titleId);
  }
  // Same pattern without a comment buffer or a keep-locks result; the answer and the ticks in the
  // nodes are all that comes back.
  LONG OpenWithoutComment(LONG titleId, const std::u16string& title, std::function<void(HWND)> answer) {
    testkit::AutomationGuard guard;
    guard.OnDialog(title, [&](const automation::Modal& modal) { answer(modal.window); });
    return SourceControlNS::ShowCommitDialogNoCommentFor(IdeObject(), &m_handOver, title.c_str(), u"T:\\ws",
                                                         titleId);
  }
  // Delivers the list at once and waits for the dialog to show it.
  void Deliver(HWND dialog, FileStatusNode* list) {
    // The tree is disabled while the dialog waits, so its becoming enabled shows that the list was
    // taken over, even a null one. A failed assertion here leaves this helper alone; the calling
    // callback goes on and can still close the dialog.
    m_handOver.Deliver(list);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, SourceControlNS::kCommitTree)); }));
  }
  // Going through c_str() ends the text at the first terminator; m_comment itself keeps its full
  // size of capacity plus one.
  std::u16string Comment() const { return m_comment.c_str(); }

  std::unique_ptr<qxhost::IdeHost> m_host;
  std::unique_ptr<fakeengine::FakeEngine> m_engine;
  NodeList m_list;
  FileStatusNode* m_root = nullptr;
  HandOver m_handOver;
  std::u16string m_comment;
  // Starts at -1, which differs from both results the dialog hands out, 0 for unticked and 1 for
  // ticked.
  LONG m_keepLocks = -1;
};

TEST_F(CommitDialogTest, WaitsWithOnlyCancelThenShowsTheListAndHandsBackTicksAndComment) {
  // Collects the ids that are enabled too early, so a failure names the controls at fault instead
  // of giving a bare false.
  std::vector<int> enabledWhileWaiting;
  std::vector<std::u16string> rows;
  bool cancelEnabled = false, animating = false, animationGone = false, okEnabled = false;
  Clock::duration shownAfter{};
  std::u16string header, caption, pathLine, dialogCaption;
  bool keepLocksVisible = true;
  LONG answer = OpenWithComment(231, u"Git Commit", [&](HWND dialog) {
    // 1013 is the file tree, 1015 the comment box, 1022 the switch that links folders with their
    // contents, and 1023 select all.
    for (int id : {IDOK, 1013, 1015, 1022, 1023})
      if (IsWindowEnabled(GetDlgItem(dialog, id))) enabledWhileWaiting.push_back(id);
    cancelEnabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
    HWND tree = GetDlgItem(dialog, SourceControlNS::kCommitTree);
    // The waiting animation is a child window of the tree, so it is looked up there and not among
    // the dialog's controls. Without such a child, animating stays false and the test fails.
    HWND picture = GetWindow(tree, GW_CHILD);
    animating = picture && IsWindowVisible(picture);
    automation::PumpMessages();
    Sleep(300);  // a few polls find nothing
    automation::PumpMessages();
    m_handOver.Deliver(m_root);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(tree); }));
    // Measured from the hand-over, so the 300 ms of waiting before it does not count. The limit of
    // 600 ms has to cover the dialog's next poll, the filling of the tree and the 5 ms steps of
    // WaitUntil.
    shownAfter = Clock::now() - m_handOver.DeliveredAt();
    animationGone = !picture || !IsWindowVisible(picture);
    rows = Rows(tree);
    okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    header = TextOf(GetDlgItem(dialog, 116));
    caption = TextOf(GetDlgItem(dialog, 1010));
    pathLine = TextOf(GetDlgItem(dialog, 128));
    dialogCaption = TextOf(dialog);
    keepLocksVisible = IsWindowVisible(GetDlgItem(dialog, 1024));
    ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, 1015), u"Fix the main window"));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  });
  EXPECT_EQ(1, answer);
  EXPECT_TRUE(enabledWhileWaiting.empty());
  EXPECT_TRUE(cancelEnabled);
  EXPECT_TRUE(animating);
  EXPECT_TRUE(animationGone);
  EXPECT_LT(shownAfter, std::chrono::milliseconds(600));
  // Two blanks per level and the state image in brackets: 3 stands for checked, the state in which
  // the list was built.
  EXPECT_EQ((std::vector<std::u16string>{u"T:\\ws [3]", u"  T:\\ws\\app.qxl.src [3]",
                                         u"    T:\\ws\\app.qxl.src\\w_main.srw (modified) [3]",
                                         u"    T:\\ws\\app.qxl.src\\f_new.srf (added) [3]",
                                         u"  T:\\ws\\old.qxt (deleted) [3]"}),
            rows);
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(u"Commit to corresponding folders in the repository:", header);
  EXPECT_EQ(u"Files with changes:", caption);
  EXPECT_EQ(u"https://example.org/repo.git", pathLine);
  EXPECT_EQ(u"Git Commit", dialogCaption);
  EXPECT_FALSE(keepLocksVisible);
  EXPECT_EQ(u"Fix the main window", Comment());
  EXPECT_EQ(1, m_list.Find(u"T:\\ws\\old.qxt")->checked);
  EXPECT_EQ(nullptr, m_root->binding) << "the dialog frees its bindings when it goes";
}

// A click on a file's check box unticks it alone; its folder then shows partly checked while linked and its own
// tick once the link is off; unticking the top folder unticks everything and greys OK.
TEST_F(CommitDialogTest, StateIconClicksTickFilesAndFoldersAsLinked) {
  // One snapshot of the tree for each position of the link switch, taken while the dialog is open.
  std::vector<std::u16string> afterFile, independent, linkedAgain;
  bool selectAllAfterFile = false, okAfterTop = true, selectAllAfterTop = true;
  LONG answer = OpenWithoutComment(233, u"Git Revert", [&](HWND dialog) {
    Deliver(dialog, m_root);
    HWND tree = GetDlgItem(dialog, 1013);
    // Caption id 233 opens the tree expanded all the way, so the file already has an item and no
    // folder has to be opened first. The handle is used again for the last click.
    HTREEITEM file = committest::FindEndingWith(tree, TreeView_GetRoot(tree), u"w_main.srw (modified)");
    ASSERT_NE(nullptr, file);
    ASSERT_TRUE(automation::ClickTreeItemStateIcon(tree, file));
    // Lets any message posted by the click be handled before the rows are read.
    automation::PumpMessages();
    afterFile = Rows(tree);
    selectAllAfterFile = IsDlgButtonChecked(dialog, 1023) == BST_CHECKED;
    // 1022 starts out linked: the first click turns the link off, the second turns it on again.
    // Neither click changes a node, which is why the third snapshot equals the first.
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1022)));
    independent = Rows(tree);
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1022)));
    linkedAgain = Rows(tree);
    // The top folder shows partly checked here but its own node still counts as checked, so the
    // click unticks it and everything below. That leaves nothing to revert, and OK goes grey.
    ASSERT_TRUE(automation::ClickTreeItemStateIcon(tree, TreeView_GetRoot(tree)));
    automation::PumpMessages();
    okAfterTop = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    selectAllAfterTop = IsDlgButtonChecked(dialog, 1023) == BST_CHECKED;
    // The node is unticked now, so this click ticks the whole tree, w_main.srw included. The next
    // click takes that file out again, which gives the final values 0 for it and 1 for the others.
    ASSERT_TRUE(automation::ClickTreeItemStateIcon(tree, TreeView_GetRoot(tree)));
    automation::PumpMessages();
    ASSERT_TRUE(automation::ClickTreeItemStateIcon(tree, file));
    automation::PumpMessages();
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  });
  EXPECT_EQ(1, answer);
  const std::vector<std::u16string> partly{u"T:\\ws [2]", u"  T:\\ws\\app.qxl.src [2]",
                                           u"    T:\\ws\\app.qxl.src\\w_main.srw (modified) [1]",
                                           u"    T:\\ws\\app.qxl.src\\f_new.srf (added) [3]",
                                           u"  T:\\ws\\old.qxt (deleted) [3]"};
  EXPECT_EQ(partly, afterFile);
  EXPECT_TRUE(selectAllAfterFile) << "the top folder is partly checked";
  // Only the two folder rows differ from the linked look: their nodes are still checked, so they
  // turn from 2 to 3, while the files keep their images.
  std::vector<std::u16string> own = partly;
  own[0] = u"T:\\ws [3]";
  own[1] = u"  T:\\ws\\app.qxl.src [3]";
  EXPECT_EQ(own, independent) << "without the link each folder shows its own tick";
  EXPECT_EQ(partly, linkedAgain);
  EXPECT_FALSE(okAfterTop);
  EXPECT_FALSE(selectAllAfterTop);
  // Top folder ticked again (everything), then the window unticked: it alone stays out.
  EXPECT_EQ(0, m_list.Find(u"T:\\ws\\app.qxl.src\\w_main.srw")->checked);
  EXPECT_EQ(1, m_list.Find(u"T:\\ws\\app.qxl.src\\f_new.srf")->checked);
  EXPECT_EQ(1, m_list.Find(u"T:\\ws\\app.qxl.src")->checked) << "a partly checked folder counts as checked";
}

// Labels, "Keep locks" and the expand-all flag by the caption id each opener gives.
TEST_F(CommitDialogTest, LabelsByCaptionId) {
  // One opener with one caption id and what the dialog has to show for it. The same id may look
  // different in the two dialogs, as 225 does.
  struct Case {
    LONG titleId;
    bool withComment;
    const char16_t* header;
    const char16_t* listCaption;
    bool keepLocksShown;
    bool expandAll;
  };
  // Id 999 stands for an id the dialog has no labels for: the header is empty, the list caption is
  // the general one, Keep locks is shown and the tree is not expanded all the way. With a comment,
  // 225 differs from that only in its list caption.
  const Case cases[] = {
      {211, true, u"Add to corresponding folders in the repository:", u"Files with changes:", false, true},
      {212, true, u"Create local working repository and add folders and files in it:", u"Files with changes:", false,
       true},
      {223, true, u"Commit to corresponding folders in the repository:", u"Files with changes:", true, true},
      {224, true, u"Lock corresponding folders in the repository:", u"Select the files you want to lock:", false,
       true},
      {244, true, u"Upload to corresponding folders in the repository:", u"Files with changes:", false, true},
      {225, true, u"", u"Select the files you want to release lock:", true, false},
      {999, true, u"", u"Files with changes:", true, false},
      {221, false, u"Resolve corresponding folders in the repository:", u"Files with changes:", false, true},
      {225, false, u"Release lock on corresponding folders in the repository:",
       u"Select the files you want to release lock:", false, true},
      {233, false, u"Revert corresponding folders in the repository:", u"Files with changes:", false, true},
      {234, false, u"Push corresponding folders in the repository:", u"Files with changes:", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.titleId << (c.withComment ? " with comment" : " without"));
    std::u16string header, listCaption;
    bool keepLocksShown = false;
    std::vector<std::u16string> rows;
    // The labels are read before the list is delivered, since they depend on the caption id alone;
    // the rows have to wait for the list. Cancel then makes the answer 0.
    auto read = [&](HWND dialog) {
      header = TextOf(GetDlgItem(dialog, 116));
      listCaption = TextOf(GetDlgItem(dialog, 1010));
      HWND keepLocks = GetDlgItem(dialog, 1024);
      // A dialog without this control counts as not showing it.
      keepLocksShown = keepLocks && IsWindowVisible(keepLocks);
      Deliver(dialog, m_root);
      rows = Rows(GetDlgItem(dialog, 1013));
      automation::ClickButton(dialog, u"Cancel");
    };
    // The flag is still up from the previous pass. Lowered, it makes each dialog start in its
    // waiting state.
    m_handOver.SetReady(0);
    // The window title is the same in all passes, so differences in the labels can come from
    // nothing but the id and the opener.
    LONG answer = c.withComment ? OpenWithComment(c.titleId, u"Title", read) : OpenWithoutComment(c.titleId, u"Title", read);
    EXPECT_EQ(0, answer);
    EXPECT_EQ(c.header, header);
    EXPECT_EQ(c.listCaption, listCaption);
    EXPECT_EQ(c.keepLocksShown, keepLocksShown);
    // Expanded all the way, every file has its item; otherwise the top folder's children, a folder among
    // them holding only the placeholder that gives it its expand button.
    EXPECT_EQ(c.expandAll ? 5u : 4u, rows.size());
    // The exported functions that decide the expansion have to agree with the row counts just
    // seen: five for ws, app.qxl.src, its two files and old.qxt, or four when a placeholder stands
    // in for the two files.
    EXPECT_EQ(c.withComment ? SourceControlNS::CommitDialogExpandsAll(c.titleId)
                            : SourceControlNS::NoCommentDialogExpandsAll(c.titleId),
              c.expandAll ? TRUE : FALSE);
  }
}

TEST_F(CommitDialogTest, ABlankCommentIsRefusedWhenCommentsAreRequired) {
  (*m_engine)->commentsRequired = 1;
  testkit::AutomationGuard guard;
  std::u16string selectedAfterRefusal;
  int refusals = 0;
  guard.OnDialog(u"Git Commit", [&](const automation::Modal& modal) {
    HWND dialog = modal.window;
    Deliver(dialog, m_root);
    HWND box = GetDlgItem(dialog, 1015);
    SetWindowTextW(box, u" \r\n\t ");
    // A second guard inside the first callback, because the message box opens while the click on
    // OK is still being handled. It stays active until the callback ends, so a second refusal
    // would be counted too.
    testkit::AutomationGuard refusal;
    refusal.On(automation::ModalKind::MessageBox, u"Comment cannot be empty", [&](const automation::Modal& message) {
      EXPECT_EQ(u"Source Control", message.caption);
      EXPECT_EQ(u"Comment cannot be empty or blank. Please enter some visible characters in it.", message.text);
      ++refusals;
      automation::ClickButton(message.window, u"OK");
    });
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    automation::PumpMessages();
    ASSERT_TRUE(IsWindow(dialog)) << "the dialog stays open";
    EXPECT_EQ(box, GetFocus());
    // The selection has to span the whole refused text, ready to be typed over. Cutting the text
    // by the reported start and end shows that: the result must equal all five blank characters.
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    selectedAfterRefusal = TextOf(box).substr(start, end - start);
    // One visible character is enough to pass, and the text comes back untrimmed, with its leading
    // blank and line break.
    ASSERT_TRUE(automation::ReplaceText(box, u" .\r\n"));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  });
  // Opened directly, since this test has its own guard. As in OpenWithComment the buffer is one
  // larger than the capacity of 1000; the path line is null here.
  m_comment.assign(1001, u'#');
  LONG answer = SourceControlNS::ShowCommitDialogFor(m_comment.data(), 1000, &m_keepLocks, IdeObject(), &m_handOver,
                                                     u"Git Commit", nullptr, 231);
  EXPECT_EQ(1, answer);
  EXPECT_EQ(1, refusals);
  EXPECT_EQ(u" \r\n\t ", selectedAfterRefusal);
  EXPECT_EQ(u" .\r\n", Comment());
}

// The capacity counts the terminator. With 8, the twelve characters typed come back as the first
// seven, "Twelve " with its blank; with 1000, the empty text comes back empty.
TEST_F(CommitDialogTest, WithoutRequiredCommentAnEmptyOneIsAcceptedAndALongOneIsCut) {
  for (LONG capacity : {1000L, 8L}) {
    SCOPED_TRACE(capacity);
    const std::u16string typed = capacity == 1000 ? u"" : u"Twelve chars";
    LONG answer = OpenWithComment(231, u"Git Commit", [&](HWND dialog) {
      Deliver(dialog, m_root);
      ASSERT_TRUE(automation::ReplaceText(GetDlgItem(dialog, 1015), typed));
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    }, capacity);
    EXPECT_EQ(1, answer);
    EXPECT_EQ(typed.substr(0, static_cast<size_t>(capacity - 1)), Comment());
    // Makes the second dialog wait for its own delivery instead of finding the first one still
    // ready.
    m_handOver.SetReady(0);
  }
  EXPECT_EQ(2, (*m_engine)->CountOf("GetComments")) << "each dialog reads the setting from the engine";
  // Each settings object the dialogs obtain has to be released once.
  EXPECT_EQ((*m_engine)->CountOf("GetComments"), (*m_engine)->CountOf("Config.Release"));
}

// The merge message goes into the comment once, when the list arrives; ticking and unticking later leaves
// what the user typed, and OK stays enabled with nothing ticked while the merge waits.
TEST_F(CommitDialogTest, APendingMergeFillsTheCommentOnceAndAllowsOkWithNothingTicked) {
  (*m_engine)->mergePending = true;
  (*m_engine)->mergeMessage = u"Merge branch 'topic'";
  std::u16string offered, afterTicks;
  bool okWithNothingTicked = false;
  LONG answer = OpenWithComment(231, u"Git Commit", [&](HWND dialog) {
    Deliver(dialog, m_root);
    HWND box = GetDlgItem(dialog, 1015);
    offered = TextOf(box);
    // The user's own text replaces the offered message, so a second filling, triggered by the
    // ticks below, would show up as a difference.
    ASSERT_TRUE(automation::ReplaceText(box, u"Merged the topic, kept our window"));
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1023)));  // deselect all
    okWithNothingTicked = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1023)));  // select all
    afterTicks = TextOf(box);
    // The third click leaves everything unticked, so OK is pressed in the very state that is
    // refused when no merge is pending.
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1023)));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  });
  EXPECT_EQ(1, answer);
  EXPECT_EQ(u"Merge branch 'topic'", offered);
  EXPECT_TRUE(okWithNothingTicked);
  EXPECT_EQ(u"Merged the topic, kept our window", afterTicks);
  EXPECT_EQ(u"Merged the topic, kept our window", Comment());
  EXPECT_EQ(0, m_root->checked);
  EXPECT_EQ(0, m_list.Find(u"T:\\ws\\old.qxt")->checked);
}

TEST_F(CommitDialogTest, KeepLocksIsOfferedOnlyWithALockedFile) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    // The list belongs to this pass and has to outlive its dialog, which writes ticks into the
    // nodes.
    NodeList list;
    FileStatusNode* root = list.Add(nullptr, u"T:\\ws", 1);
    list.Add(root, u"T:\\ws\\a.srw", 2, 0, locked ? 1 : 0);
    list.Add(root, u"T:\\ws\\b.srw", 2, 3);
    // Starts as the wrong result, so the test also fails if the callback never gets to set it.
    bool enabled = !locked;
    std::vector<std::u16string> rows;
    // The hand-over still points at the list of the previous pass, which is gone by now; the flag
    // has to be down before another dialog polls it.
    m_handOver.SetReady(0);
    LONG answer = OpenWithComment(223, u"SVN Commit", [&](HWND dialog) {
      Deliver(dialog, root);
      HWND keepLocks = GetDlgItem(dialog, 1024);
      // Caption id 223 shows the box in both passes; the locked file decides whether it is
      // enabled.
      enabled = IsWindowVisible(keepLocks) && IsWindowEnabled(keepLocks);
      rows = Rows(GetDlgItem(dialog, 1013));
      if (locked) {
        ASSERT_TRUE(automation::Click(keepLocks));
      }
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    });
    EXPECT_EQ(1, answer);
    EXPECT_EQ(locked, enabled);
    EXPECT_EQ(locked ? 1 : 0, m_keepLocks);
    // Row 1 is a.srw, the first child. Its status is 0, so the lock suffix is the one it can show.
    EXPECT_EQ(locked ? u"  T:\\ws\\a.srw (locked) [3]" : u"  T:\\ws\\a.srw [3]", rows.at(1));
  }
}

TEST_F(CommitDialogTest, WithoutCommentOkFollowsTheTicks) {
  // In order: everything ticked, nothing ticked, everything ticked again. Each click on 1023 turns
  // all the ticks over.
  std::vector<bool> okStates;
  LONG answer = OpenWithoutComment(222, u"SVN Revert", [&](HWND dialog) {
    Deliver(dialog, m_root);
    HWND ok = GetDlgItem(dialog, IDOK);
    okStates.push_back(IsWindowEnabled(ok));
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1023)));
    okStates.push_back(IsWindowEnabled(ok));
    ASSERT_TRUE(automation::Click(GetDlgItem(dialog, 1023)));
    okStates.push_back(IsWindowEnabled(ok));
    // This dialog has no comment box, so nothing can be typed and OK depends on the ticks.
    EXPECT_EQ(nullptr, GetDlgItem(dialog, 1015));
    ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
  });
  EXPECT_EQ(1, answer);
  EXPECT_EQ((std::vector<bool>{true, false, true}), okStates);
  EXPECT_EQ(0, (*m_engine)->CountOf("GetGitMergeMessageLength")) << "no merge is looked for without comment";
}

// The engine reaches the dialogs through the factory's callback object by slot: 6 with comment, 7 without, each
// with the expand-all flag of its caption ids; both answer 0 without an IDE object.
TEST_F(CommitDialogTest, TheCallbackSlotsOpenTheDialogs) {
  auto* ui = static_cast<SourceControlNS::ISourceControlUserUI*>(CreateSourceControlInterface(0));
  ASSERT_NE(nullptr, ui);
  WCHAR comment[16] = {};
  // A value the dialog does not produce, so the first call below proves that nothing was written,
  // and the last check that the dialogs did write.
  LONG keepLocks = 5;
  // A call by slot number is not checked against the interface, so the template arguments have to
  // spell the signature in full: the result first, then the parameters in order.
  EXPECT_EQ(0, (testkit::CallSlot<LONG, LPWSTR, LONG, LONG*, IUnknown*, SourceControlNS::ITaskData*, LPCWSTR, LPCWSTR,
                                  LONG>(ui, 6, comment, 16, &keepLocks, nullptr, &m_handOver, u"t", u"p", 223)));
  EXPECT_EQ(5, keepLocks) << "nothing shown, nothing handed out";
  EXPECT_EQ(0, (testkit::CallSlot<LONG, IUnknown*, SourceControlNS::ITaskData*, LPCWSTR, LPCWSTR, LONG>(
                   ui, 7, nullptr, &m_handOver, u"t", u"p", 225)));
  struct Case {
    int slot;
    LONG titleId;
    size_t rows;  // every item when expanded all the way
  };
  // Id 225 is tried through both slots because the flag differs there: four rows with a comment,
  // five without.
  for (const Case& c : {Case{6, 224, 5}, Case{6, 225, 4}, Case{7, 225, 5}, Case{7, 234, 4}}) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " title " << c.titleId);
    m_handOver.SetReady(0);
    std::vector<std::u16string> rows;
    testkit::AutomationGuard guard;
    guard.OnDialog(u"Locks", [&](const automation::Modal& modal) {
      Deliver(modal.window, m_root);
      rows = Rows(GetDlgItem(modal.window, 1013));
      ASSERT_TRUE(automation::ClickButton(modal.window, u"OK"));
    });
    LONG answer =
        c.slot == 6
            ? testkit::CallSlot<LONG, LPWSTR, LONG, LONG*, IUnknown*, SourceControlNS::ITaskData*, LPCWSTR, LPCWSTR,
                                LONG>(ui, 6, comment, 16, &keepLocks, IdeObject(), &m_handOver, u"Locks", u"p",
                                      c.titleId)
            : testkit::CallSlot<LONG, IUnknown*, SourceControlNS::ITaskData*, LPCWSTR, LPCWSTR, LONG>(
                  ui, 7, IdeObject(), &m_handOver, u"Locks", u"p", c.titleId);
    EXPECT_EQ(1, answer);
    EXPECT_EQ(c.rows, rows.size());
  }
  EXPECT_EQ(0, keepLocks) << "the dialog's Keep locks result, unticked";
  ui->Release();
}

// A list that is ready but empty leaves only Cancel to end the dialog; so does a null IDE object.
TEST_F(CommitDialogTest, AnEmptyListAndAMissingContextEndWithZero) {
  // Both locals start with values that must change: OK enabled and one row present.
  bool okEnabled = true;
  std::vector<std::u16string> rows{u"x"};
  LONG answer = OpenWithoutComment(232, u"Git Resolve", [&](HWND dialog) {
    Deliver(dialog, nullptr);
    okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    rows = Rows(GetDlgItem(dialog, 1013));
    ASSERT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  EXPECT_EQ(0, answer);
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(rows.empty());
  // Neither the buffer nor the result may be touched when there is no IDE object, hence contents
  // that can be recognised afterwards.
  WCHAR comment[8] = u"kept";
  LONG keep = 7;
  EXPECT_EQ(0, SourceControlNS::ShowCommitDialogFor(comment, 8, &keep, nullptr, &m_handOver, u"t", u"p", 231));
  EXPECT_EQ(0, SourceControlNS::ShowCommitDialogNoCommentFor(nullptr, &m_handOver, u"t", u"p", 232));
  EXPECT_EQ(std::u16string(u"kept"), comment);
  EXPECT_EQ(7, keep);
}

TEST_F(CommitDialogTest, DoubleClickOnAFileStartsTheDiffOfItsSystem) {
  struct Case {
    LONG system;
    const char* expected;  // the helper call, none for a system without diff
  };
  for (const Case& c : {Case{SourceControlNS::kSystemGit, "ShowGitDiff"}, Case{SourceControlNS::kSystemSubversion, "ShowSvnDiff"},
                        Case{SourceControlNS::kSystemNone, ""}}) {
    // The system is set before the dialog opens, and the recorded calls are cleared so that the
    // counts below concern this pass.
    SCOPED_TRACE(c.system);
    (*m_engine)->system = c.system;
    (*m_engine)->calls.clear();
    m_handOver.SetReady(0);
    OpenWithoutComment(232, u"Git Resolve", [&](HWND dialog) {
      Deliver(dialog, m_root);
      HWND tree = GetDlgItem(dialog, 1013);
      // The folder comes first and must start nothing; a diff begun here would make two calls
      // instead of one. The search path joins the item texts with slashes, status suffix included.
      ASSERT_TRUE(automation::DoubleClickTreeItem(tree, automation::FindTreeItem(tree, u"T:\\ws/T:\\ws\\app.qxl.src")));
      ASSERT_TRUE(automation::DoubleClickTreeItem(
          tree, automation::FindTreeItem(tree, u"T:\\ws/T:\\ws\\app.qxl.src/T:\\ws\\app.qxl.src\\w_main.srw (modified)")));
      ASSERT_TRUE(automation::ClickButton(dialog, u"Cancel"));
    });
    auto diffs = (*m_engine)->CallsOf("ShowGitDiff");
    auto svnDiffs = (*m_engine)->CallsOf("ShowSvnDiff");
    // Calls of both helpers go into one list, so the wrong helper, or both at once, fails as
    // surely as none.
    diffs.insert(diffs.end(), svnDiffs.begin(), svnDiffs.end());
    if (!*c.expected) {
      EXPECT_TRUE(diffs.empty());
      continue;
    }
    ASSERT_EQ(1u, diffs.size()) << "the folder starts none";
    EXPECT_EQ(c.expected, diffs[0].name);
    // The helper gets the node's plain path, without the suffix the tree shows, and the value 3
    // equals the status the file was given in SetUp.
    EXPECT_EQ(u"T:\\ws\\app.qxl.src\\w_main.srw", diffs[0].text);
    EXPECT_EQ(3, diffs[0].value);
  }
}

TEST_F(CommitDialogTest, ResizingMovesTheControlsAndNeverShrinksBelowTheFirstSize) {
  LONG answer = OpenWithComment(231, u"Git Commit", [&](HWND dialog) {
    Deliver(dialog, m_root);
    RECT first{}, okBefore{}, treeBefore{}, labelBefore{};
    GetWindowRect(dialog, &first);
    GetWindowRect(GetDlgItem(dialog, 116), &labelBefore);
    GetWindowRect(GetDlgItem(dialog, IDOK), &okBefore);
    GetWindowRect(GetDlgItem(dialog, 1013), &treeBefore);
    MINMAXINFO info{};
    // The dialog reports its opening size as the smallest one it may be dragged to.
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(first.right - first.left, info.ptMinTrackSize.x);
    EXPECT_EQ(first.bottom - first.top, info.ptMinTrackSize.y);
    HWND grip = GetDlgItem(dialog, SourceControlNS::kCommitSizeGrip);
    ASSERT_NE(nullptr, grip);
    RECT gripRect{};
    GetWindowRect(grip, &gripRect);
    EXPECT_EQ(12, gripRect.right - gripRect.left);
    // The grip is 12 wide and starts 20 inside the window's right and bottom edges, which leaves a
    // gap of 8.
    EXPECT_EQ(first.right - 20, gripRect.left);
    EXPECT_EQ(first.bottom - 20, gripRect.top);

    // The top left corner stays in place, so screen coordinates can be compared directly: OK moves
    // by 40 and 30, while the tree grows by the same amounts.
    MoveWindow(dialog, first.left, first.top, first.right - first.left + 40, first.bottom - first.top + 30, TRUE);
    RECT okAfter{}, treeAfter{}, label{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &okAfter);
    GetWindowRect(GetDlgItem(dialog, 1013), &treeAfter);
    GetWindowRect(GetDlgItem(dialog, 116), &label);
    EXPECT_EQ(labelBefore.left, label.left) << "the labels keep their places";
    EXPECT_EQ(labelBefore.right, label.right);
    EXPECT_EQ(okBefore.left + 40, okAfter.left);
    EXPECT_EQ(okBefore.top + 30, okAfter.top);
    EXPECT_EQ(treeBefore.right - treeBefore.left + 40, treeAfter.right - treeAfter.left);
    EXPECT_EQ(treeBefore.bottom - treeBefore.top + 30, treeAfter.bottom - treeAfter.top);
    EXPECT_TRUE(IsWindowVisible(grip));
    // A maximized window cannot be dragged larger, so the grip hides until the window is restored.
    ShowWindow(dialog, SW_MAXIMIZE);
    EXPECT_FALSE(IsWindowVisible(grip));
    ShowWindow(dialog, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(grip));
    ASSERT_TRUE(automation::ClickButton(dialog, u"Cancel"));
  });
  EXPECT_EQ(0, answer);
}

}  // namespace
