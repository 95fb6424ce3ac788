// SVN Resolve, SVN Revert, SVN Get Lock and SVN Release Lock end to end: a working copy of the sample workspace
// served by svnserve to two users, ann (the engine's) and bob (another working copy's).
#include <gtest/gtest.h>

#include <qxsys190/ide_messages.h>

#include "bridges/painter_bridge.h"
#include "clients/status_converters.h"
#include "clients/svn_client.h"
#include "testkit/svn_server.h"
#include "workspace_tasks_fixture.h"

namespace {

using namespace enginetest;

// Forward slashes and a closing slash let a bare file name be appended. The path holds under
// either checkout and inside the repository alike, so Here, CommitAsBob and LockOwner all build on
// it.
const std::string kSourceFolder = "ws_objects/app.qxl.src/";

// Each test starts with ann's working copy ws and bob's elsewhere at the same revision. A test
// makes local changes in ws, or commits from elsewhere to put ws behind the server, then sets
// scannedPaths and runs a command by number. It checks the task's lines, the files the dialog
// offered (m_files), and what the svn tools say about the working copy or the repository, so the
// engine's own report is not the only evidence.
class SvnFileTaskTest : public WorkspaceTaskTest {
 protected:
  // The order matters: the server needs the repository, the export needs the sample in ws, and
  // bob's checkout has to follow ann's commit or it would hold no sources. Settings and client
  // objects are in place before the workspace is opened.
  void SetUp() override {
    WorkspaceTaskTest::SetUp();
    Tool("svnadmin create repo");
    m_server = std::make_unique<testkit::SvnServer>(HostPath() / "repo",
                                                   std::vector<std::pair<std::string, std::string>>{
                                                       {"ann", "secret"}, {"bob", "hidden"}});
    ASSERT_TRUE(m_server->Running());
    m_url = text::ToUtf8(m_server->Url());
    As("ann", "checkout -q " + m_url + " ws");
    WriteSample("ws");
    auto compiler = CreatePainterCompiler();
    ASSERT_TRUE(compiler);
    LONG error = 0;
    // Writes the library's objects out as source files, which gives the tests text files to
    // change, lock and conflict. It has to run before the add below, which takes in all of
    // ws_objects.
    ASSERT_EQ(1, compiler->ExportLibrarySources(Path(u"ws\\app.qxl").c_str(), Source("").c_str(), &error, 4));
    As("ann", "add -q --force ws/ws_objects ws/sample.qxw ws/app.qxt ws/app.qxl ws/shared.qxl");
    As("ann", "commit -q -m start ws");
    for (const auto& entry : std::filesystem::directory_iterator(HostPath() / "ws" / kSourceFolder))
      m_sources.push_back(entry.path().filename().string());
    // A directory iterator promises no order. Sorting makes m_sources[0] the same file in every
    // run and lets tests compare it with bob's copy by index.
    std::sort(m_sources.begin(), m_sources.end());
    // Five is the most that a test takes, in the one that locks files behind the server; the
    // others index no higher than 2.
    ASSERT_GE(m_sources.size(), 5u);
    As("bob", "checkout -q " + m_url + " elsewhere");
    State().SetText(u"Type", u"Subversion (SVN)");
    m_client = new CSvnClient();
    Helper().SetObject(kSvnClientName, m_client);
    Helper().SetObject(kStatusConverterName, new CSvnFileStatusConverter());
    ASSERT_EQ(0, Helper().SetServerInfo(1, u"ann", u"secret", m_server->Url().c_str()));
    m_workspace->SetPath(Path(u"ws\\sample.qxw"));
    ASSERT_EQ(u"", m_ide->OpenWorkspace(Path(u"ws\\sample.qxw")));
    m_fake->itemTarget = Path(u"ws\\app.qxt");
    m_fake->itemPaths[&m_libraryItem] = Path(u"ws\\app.qxl");
    // Starts the record empty, so that Compiles and the import count see the calls of a test's own
    // run and not those from opening the workspace.
    m_fake->compilerCalls.clear();
    qxsys::TakeIdeEvents();
    // The dialog: waits for its list as the painter's does, keeps the files it offers and answers.
    m_fake->commitDialog = [this](ITaskData* data) -> LONG {
      // Polls every 2 ms, for kWorkerWait at most, so a list that never gets ready ends in an
      // empty m_files and a failed expectation instead of a hang. With m_waitForList false the
      // loop is skipped and the dialog answers at once.
      const auto start = Clock::now();
      while (m_waitForList && !data->IsReady() && Clock::now() - start < kWorkerWait) Sleep(2);
      // Emptied for each dialog, so m_files speaks of the latest one. It stays empty if the list
      // is not ready, because the list is read only after IsReady says so.
      m_files.clear();
      if (data->IsReady())
        Walk(static_cast<FileStatusNode*>(data->GetList()), [this](FileStatusNode& node) {
          if (node.kind != 1) m_files.push_back(node.path);
        });
      return m_commitAnswer;
    };
  }

  // The svn tool as one of the two users.
  std::string As(const std::string& user, const std::string& arguments) {
    // Any name other than ann gets bob's password, so a third user would need a case of his own
    // here as well as in the server's list.
    return Svn("--username " + user + " --password " + (user == "ann" ? "secret" : "hidden") + " " + arguments);
  }
  // An empty name gives the folder itself without a closing backslash, the form used for the
  // export and for scanning the whole folder.
  std::u16string Source(const std::string& name) const {
    return Path(u"ws\\ws_objects\\app.qxl.src") + (name.empty() ? u"" : u"\\" + text::FromUtf8(name));
  }
  // The same file as Source gives, but relative and with forward slashes, as the command line
  // tools take it and as svn status prints it.
  std::string Here(const std::string& name) const { return "ws/" + kSourceFolder + name; }
  // The line becomes part of a quoted printf format, so it must hold no single quote or percent
  // sign. Text goes at the end of the file, which is why two users' appends to one file collide.
  void Append(const std::string& file, const std::string& line = "more") {
    Tool("printf '\\r\\n// " + line + "\\r\\n' >> " + file);
  }
  // bob's commit of changes to the sources.
  void CommitAsBob(const std::vector<std::string>& names) {
    // All names go into a single commit, and ws stays at its old revision until something updates
    // it.
    for (const auto& name : names) Append("elsewhere/" + kSourceFolder + name, "bob");
    As("bob", "commit -q -m bob elsewhere");
  }
  // Asks the repository directly, not a working copy's memory of its locks. The result keeps its
  // line end: "ann\n" for a lock of ann's, and an empty string when there is none.
  std::string LockOwner(const std::string& name) {
    return Tool("svnlook lock repo " + kSourceFolder + name + " | sed -n 's/^Owner: //p'");
  }
  // Gives mode and path of each import-and-compile in call order, such as "3 " followed by the
  // library's path. Other operations, import-file among them, are passed over.
  std::vector<std::string> Compiles() {
    std::vector<std::string> found;
    for (const auto& call : m_fake->compilerCalls)
      if (call.operation == "import-and-compile") found.push_back(std::to_string(call.mode) + " " + text::ToUtf8(call.first));
    return found;
  }
  // Compares the text alone and ignores the line's number, so tests that care about that number
  // compare whole TaskLine values instead.
  static size_t Count(const TaskLines& lines, const std::u16string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const TaskLine& l) { return l.text == text; }));
  }

  std::unique_ptr<testkit::SvnServer> m_server;
  std::string m_url;
  CSvnClient* m_client = nullptr;  // owned by the engine's context
  std::vector<std::string> m_sources;
  std::vector<std::u16string> m_files;  // the files the dialog offered
  bool m_waitForList = true;
  // SetUp maps the library item to app.qxl. The folder item gets a path only in the viewer test;
  // the other tests steer its runs through scannedPaths.
  FakeItem m_libraryItem, m_folderItem;
  FakeSelection m_librarySelection{{&m_libraryItem}}, m_folderSelection{{&m_folderItem}};
};

// ---- Resolve and revert ----

TEST_F(SvnFileTaskTest, ResolveOffersTheConflictAfterAnUpdateAndMarksItResolved) {
  // Both users append to the end of the first source, and postpone leaves the clash standing as a
  // conflict. The second source is merely modified, so it must not turn up in the dialog.
  CommitAsBob({m_sources[0]});
  Append(Here(m_sources[0]));
  Append(Here(m_sources[1]));
  As("ann", "update -q --accept postpone ws");
  ASSERT_EQ(kStatusConflicted, State().GetFileStatus(Source(m_sources[0]).c_str()));
  m_fake->scannedPaths = {Source("")};
  // The resolved source still holds the markers: what its import into the library says is not this test's.
  m_fake->importForReal = false;
  const TaskLines lines = Run(1651, &m_folderSelection);
  EXPECT_EQ((TaskLines{{u"SVN resolve", 0},
                       {u"SVN client is finding files. Please wait...", 1},
                       {u"SVN client has finished finding files. 1 file(s) found.", 1},
                       {u"SVN client is resolving files. Please wait...", 1},
                       {u"SVN resolve success", 1},
                       {u"SVN resolve completed.", 2}}),
            Without(lines, u"Resolving "));
  // The client library's report of the resolved path: a file on the disk, worded as one.
  ASSERT_EQ(1u, CountPrefix(lines, u"Resolving "));
  // Index 4 follows from the list above: title, finding, found and resolving take 0 to 3, and the
  // line left out of that comparison comes next.
  EXPECT_EQ(u"Resolving file: " + Source(m_sources[0]) + u".", lines[4].text);
  EXPECT_EQ(std::vector<std::u16string>{Source(m_sources[0])}, m_files) << "the changed file is not offered";
  // The newline put in front lets a search for "\nC" find a status letter on the very first line
  // too.
  const std::string status = "\n" + Svn("status ws");
  EXPECT_EQ(std::string::npos, status.find("\nC")) << status;
  EXPECT_NE(std::string::npos, status.find("\nM       " + Here(m_sources[0]))) << "resolved with the working text";
}

TEST_F(SvnFileTaskTest, RevertGivesUpTheChangesAndImportsTheLibrarysSources) {
  Append(Here(m_sources[1]));
  Append(Here(m_sources[2]));
  // Bob's checkout is untouched in this test, so it supplies the committed text that the revert
  // has to bring back.
  const std::string before = Read(u"elsewhere\\ws_objects\\app.qxl.src\\" + text::FromUtf8(m_sources[1]));
  m_fake->scannedPaths = {Path(u"ws\\app.qxl")};
  const TaskLines lines = Run(1653, &m_librarySelection);
  EXPECT_EQ((std::vector<std::u16string>{Source(m_sources[1]), Source(m_sources[2])}), m_files);
  EXPECT_EQ(before, Read(u"ws\\ws_objects\\app.qxl.src\\" + text::FromUtf8(m_sources[1])));
  EXPECT_EQ("", Svn("status -q ws"));
  // Only the closing two lines are compared in order; the lines for single files are counted
  // below, wherever they stand.
  EXPECT_EQ((TaskLines{{u"SVN revert success.", 1}, {u"SVN revert completed.", 2}}), TaskLines(lines.end() - 2, lines.end()));
  EXPECT_EQ(1u, Count(lines, u"Reverting file: " + Source(m_sources[1]) + u".")) << testing::PrintToString(lines);
  EXPECT_EQ(1u, Count(lines, u"Reverting file: " + Source(m_sources[2]) + u"."));
  EXPECT_EQ(0u, CountPrefix(lines, u"Reverting directory: "));
  // Two reverted files still lead to one import of the library, not one for each file.
  EXPECT_EQ(std::vector<std::string>{"3 " + text::ToUtf8(Path(u"ws\\app.qxl"))}, Compiles());

  // A file the revert takes out of the working copy has the library's sources imported once more.
  m_fake->compilerCalls.clear();
  // The file is scheduled for addition and then deleted from disk, so reverting it simply drops
  // the entry and there is no text to restore. The calls were cleared above, so the two imports
  // expected below both belong to this second run.
  Write(u"ws\\ws_objects\\app.qxl.src\\n_new.srw", "forward\r\n");
  As("ann", "add -q " + Here("n_new.srw"));
  std::filesystem::remove(HostPath() / "ws" / kSourceFolder / "n_new.srw");
  Run(1653, &m_librarySelection);
  EXPECT_EQ(std::vector<std::u16string>{Source("n_new.srw")}, m_files);
  EXPECT_EQ("", Svn("status -q ws"));
  EXPECT_EQ((std::vector<std::string>{"3 " + text::ToUtf8(Path(u"ws\\app.qxl")), "3 " + text::ToUtf8(Path(u"ws\\app.qxl"))}),
            Compiles());
}

TEST_F(SvnFileTaskTest, CancellingWhileTheFilesAreCollectedEndsEitherRun) {
  Append(Here(m_sources[0]));
  m_fake->scannedPaths = {Source("")};
  // The dialog now answers without waiting, and the answer 0 cancels. The 300 ms pause after the
  // finding line keeps the collecting unfinished when that answer arrives.
  m_waitForList = false;
  m_commitAnswer = 0;
  m_fake->afterLine = [](const std::u16string& line) {
    if (line == u"SVN client is finding files. Please wait...") Sleep(300);
  };
  for (const auto& [command, title] : {std::pair{1651, std::u16string(u"SVN resolve")}, {1653, u"SVN revert"}}) {
    SCOPED_TRACE(command);
    const TaskLines lines = Run(command, &m_folderSelection);
    // Guards front and back below against an empty result, and leaves room for the cancel line
    // between title and end.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ((TaskLine{title, 0}), lines.front());
    EXPECT_EQ(1u, Count(lines, u"User has cancelled the operation."));
    EXPECT_EQ((TaskLine{title + u" completed.", 2}), lines.back());
  }
  EXPECT_EQ("M       " + Here(m_sources[0]) + "\n", Svn("status -q ws")) << "nothing reverted";
}

// ---- Viewers ----

TEST_F(SvnFileTaskTest, DiffAndShowLogStartTheViewersOnTheWorkingCopy) {
  Append(Here(m_sources[0]), "mine");
  m_fake->itemPaths[&m_folderItem] = Source(m_sources[0]);
  m_fake->settings[u"SvnDiffProgram"] = BesideTests(u"qxdiffview");
  m_fake->settings[u"SvnDiffProgramArguments"] = u"%base %mine";
  EXPECT_EQ((TaskLines{{u"SVN Diff", 0}, {u"Started the diff viewer successfully.", 1}, {u"SVN Diff completed.", 2}}),
            Run(1661, &m_folderSelection));
  const std::string diff = TakeViewerRecord();
  // The plus sign checks the direction: with %base and %mine swapped, the appended line would show
  // up as a removed one.
  EXPECT_NE(std::string::npos, diff.find("\n+// mine")) << diff;
  EXPECT_EQ(TaskLines{}, Run(1661, &m_librarySelection)) << "a library has nothing to compare";

  m_fake->settings[u"SvnShowLogProgram"] = BesideTests(u"qxlogview");
  EXPECT_EQ((TaskLines{{u"SVN Show Log", 0}, {u"Started the log viewer successfully.", 1}, {u"SVN Show Log completed.", 2}}),
            Run(1663, &m_librarySelection));
  // The viewer asks the server itself, with credentials of its own: only its request is ours to check.
  const std::string log = TakeViewerRecord();
  EXPECT_NE(std::string::npos, log.find("argument: /path:" + text::ToUtf8(Source("")) + "\n")) << log;
}

// ---- Locks ----

TEST_F(SvnFileTaskTest, ALibraryThatNeedsALockIsMadeWritableAndMarkedWithoutTheServerAndBack) {
  As("ann", "propset -q svn:needs-lock '*' ws/app.qxl");
  As("ann", "commit -q -m needs-lock ws");
  // Deleting the file and updating fetches it anew, and Subversion writes a file with
  // svn:needs-lock read-only while no lock is held. The assertion on the attributes below confirms
  // that starting point.
  std::filesystem::remove(HostPath() / "ws/app.qxl");
  As("ann", "update -q ws");
  const std::u16string library = Path(u"ws\\app.qxl");
  ASSERT_EQ(DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY}, GetFileAttributesW(library.c_str()));
  m_fake->scannedPaths = {library, Path(u"ws\\shared.qxl")};
  EXPECT_EQ((TaskLines{{u"SVN Get Lock", 0}, {u"SVN Get Lock completed.", 2}}), Run(1659, &m_librarySelection));
  EXPECT_EQ(std::vector<std::u16string>{library}, m_files) << "a writable library is not offered";
  // Read-only has given way to the temporary attribute. That is the mark left on the file, as the
  // server knows of no lock.
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY}, GetFileAttributesW(library.c_str()));
  EXPECT_EQ("", Tool("svnlook lock repo app.qxl")) << "no lock on the server";

  // scannedPaths still names both libraries, yet only the marked one is offered, and its
  // attributes return to exactly what they were before the first run.
  EXPECT_EQ((TaskLines{{u"SVN Release Lock", 0}, {u"SVN Release Lock completed.", 2}}), Run(1660, &m_librarySelection));
  EXPECT_EQ(std::vector<std::u16string>{library}, m_files);
  EXPECT_EQ(DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY}, GetFileAttributesW(library.c_str()));
}

TEST_F(SvnFileTaskTest, FilesWithANewerVersionAreLockedAgainAfterTheUpdateTheTaskDialogOffers) {
  const std::vector<std::string> five(m_sources.begin(), m_sources.begin() + 5);
  // Bob's commit puts two of the five files behind the server, which refuses a lock on an outdated
  // file. The first round therefore locks three, and two are left for the retry.
  CommitAsBob({five[1], five[3]});
  for (const auto& name : five) m_fake->scannedPaths.push_back(Source(name));
  testkit::AutomationGuard guard;
  // The handler is set before Run because the dialog comes up during it. Clicking control 1 picks
  // the update and retry that the lines below report.
  guard.OnDialog(u"SVN Get Lock", [](const automation::Modal& dialog) {
    EXPECT_NE(std::u16string::npos, dialog.text.find(u"Locking failed because a newer version exists!")) << text::ToUtf8(dialog.text);
    EXPECT_TRUE(automation::Click(automation::FindControl(dialog.window, 1)));
  });
  m_fake->commitComment = u"mine now";
  const TaskLines lines = Run(1659, &m_folderSelection);
  EXPECT_EQ(1u, guard.Seen().size());
  EXPECT_EQ(5u, m_files.size());
  EXPECT_EQ(5u, Count(lines, u"Locked by ann.")) << testing::PrintToString(lines);
  EXPECT_EQ(1u, Count(lines, u"SVN Get Lock failed."));
  EXPECT_EQ(1u, Count(lines, u"Notice: Updating and retrying the lock..."));
  const auto retry = std::find(lines.begin(), lines.end(), TaskLine{u"Notice: Updating and retrying the lock...", 1});
  // Three locks before the notice and five in all leave two after it, so the files already locked
  // are not locked a second time.
  EXPECT_EQ(3, std::count(lines.begin(), retry, TaskLine{u"Locked by ann.", 1}));
  EXPECT_EQ((TaskLine{u"SVN Get Lock completed.", 2}), lines.back());
  for (const auto& name : five) EXPECT_EQ("ann\n", LockOwner(name)) << name;
  // Ann had not changed this file, so after the update it must equal bob's committed text exactly.
  EXPECT_EQ(Read(u"elsewhere\\ws_objects\\app.qxl.src\\" + text::FromUtf8(five[1])),
            Read(u"ws\\ws_objects\\app.qxl.src\\" + text::FromUtf8(five[1])))
      << "updated before the lock";
  const auto imports = std::count_if(m_fake->compilerCalls.begin(), m_fake->compilerCalls.end(),
                                     [](const fakeide::CompilerCall& call) { return call.operation == "import-file"; });
  EXPECT_EQ(2, imports) << "each updated source into its library";
}

TEST_F(SvnFileTaskTest, CancelInTheTaskDialogEndsTheRunWithTheOthersLocked) {
  CommitAsBob({m_sources[0]});
  m_fake->scannedPaths = {Source(m_sources[0]), Source(m_sources[1])};
  testkit::AutomationGuard guard;
  guard.OnDialog(u"SVN Get Lock", [](const automation::Modal& dialog) {
    // Cancelling refuses only the retry. The second source, locked in the first round, keeps its
    // lock, and the outdated one stays without.
    EXPECT_TRUE(automation::Click(automation::FindControl(dialog.window, IDCANCEL)));
  });
  const TaskLines lines = Run(1659, &m_folderSelection);
  EXPECT_EQ((TaskLine{u"SVN Get Lock completed.", 2}), lines.back());
  EXPECT_EQ(0u, Count(lines, u"Notice: Updating and retrying the lock..."));
  EXPECT_EQ("", LockOwner(m_sources[0]));
  EXPECT_EQ("ann\n", LockOwner(m_sources[1]));
}

TEST_F(SvnFileTaskTest, AFileTheOtherUserHoldsGivesTheLibrarysMessageAndReleaseGivesLocksBack) {
  As("bob", "lock -q elsewhere/" + kSourceFolder + m_sources[0]);
  m_fake->scannedPaths = {Source(m_sources[0]), Source(m_sources[1])};
  const TaskLines lines = Run(1659, &m_folderSelection);
  // The sentence comes from the client library, so only the two parts that matter are looked for:
  // that the file is locked, and by whom.
  EXPECT_EQ(1u, std::count_if(lines.begin(), lines.end(), [](const TaskLine& line) {
              return line.text.find(u"already locked") != std::u16string::npos && line.text.find(u"bob") != std::u16string::npos;
            })) << testing::PrintToString(lines);
  EXPECT_EQ(1u, Count(lines, u"SVN Get Lock failed."));
  EXPECT_EQ("bob\n", LockOwner(m_sources[0]));
  EXPECT_EQ("ann\n", LockOwner(m_sources[1]));

  // Only the lock held here is offered back.
  const TaskLines released = Run(1660, &m_folderSelection);
  EXPECT_EQ(std::vector<std::u16string>{Source(m_sources[1])}, m_files);
  EXPECT_EQ(1u, Count(released, u"SVN Release Lock succeeded."));
  EXPECT_EQ((TaskLine{u"SVN Release Lock completed.", 2}), released.back());
  EXPECT_EQ("", LockOwner(m_sources[1]));
  // LockOwner has shown the lock gone from the repository; this shows that the working copy has
  // forgotten it as well.
  EXPECT_EQ(std::string::npos, Svn("info " + Here(m_sources[1])).find("Lock Owner"));
}

}  // namespace
