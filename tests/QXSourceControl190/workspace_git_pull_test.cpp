// Git Pull end to end on a clone of a bare remote holding the sample workspace with its library sources:
// each kind of selection, nothing new, a conflict, open painters, and failures that end the pull.
#include <gtest/gtest.h>

#include <qxsys190/ide_messages.h>

#include "bridges/painter_bridge.h"
#include "clients/git_client.h"
#include "clients/status_converters.h"
#include "compiler.h"
#include "output/error_texts.h"
#include "git_workspace_fixture.h"

namespace {

using namespace enginetest;

class GitPullTaskTest : public GitWorkspaceTaskTest {};

TEST_F(GitPullTaskTest, AWorkspacePullCompilesTheWorkspaceAndReopensItUnlessNothingIsNew) {
  // The change reaches the remote through another clone in the folder "elsewhere", so the
  // workspace is one step behind and the pull has something to bring in.
  ChangeElsewhere({kSources + m_source});
  const TaskLines lines = Run(1648, &m_workspaceSelection);
  // Ends the test on a wrong count, since the checks below read the lines by index.
  ASSERT_EQ(5u, lines.size()) << testing::PrintToString(lines);
  EXPECT_EQ((TaskLine{u"Git pull", 0}), lines[0]);
  EXPECT_EQ((TaskLine{u"Git client is pulling workspace. Please wait...", 1}), lines[1]);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The text after "Status: " is left open.
  EXPECT_EQ(0u, lines[2].text.rfind(u"Pulling file: " + SourcePath() + u".Completed: 1, total: 1. Status: ", 0))
      << text::ToUtf8(lines[2].text);
  EXPECT_EQ((TaskLines{{u"Git pull success.", 1}, {u"Git pull completed.", 2}}), TaskLines(lines.begin() + 3, lines.end()));
  EXPECT_EQ(Read(u"elsewhere\\" + text::FromUtf8(kSources + m_source)), Read(u"ws\\" + text::FromUtf8(kSources + m_source)));
  EXPECT_EQ((std::vector<std::string>{"1 " + text::ToUtf8(Path(u"ws\\sample.qxw")) + " "}), Calls("import-and-compile"));
  // Asking also resets the count: after the second pull the same question expects 0, not 1.
  EXPECT_EQ(1u, Reopens());
  EXPECT_TRUE(m_ide->HasWorkspace());
  EXPECT_EQ(std::vector<IUnknown*>{&m_items[0]}, m_fake->notifiedBrowsers);

  // The second run meets a remote without news. It still reports success, but names no file,
  // compiles nothing and leaves the workspace open.
  m_fake->compilerCalls.clear();
  EXPECT_EQ((TaskLines{{u"Git pull", 0},
                       {u"Git client is pulling workspace. Please wait...", 1},
                       {u"Git pull success.", 1},
                       {u"Git pull completed.", 2}}),
            Run(1648, &m_workspaceSelection));
  EXPECT_TRUE(Calls("import-and-compile").empty());
  EXPECT_EQ(0u, Reopens()) << "nothing new: not reopened";
}

TEST_F(GitPullTaskTest, AConflictingPullResolvesTheLibraryAndFails) {
  ChangeElsewhere({kSources + m_source, "app.qxl"});
  // The local changes are committed, so the pull has to merge two histories and meets a real
  // conflict in both files. Changes left uncommitted would end the pull in another way, as the
  // target test below shows.
  Tool("cd ws && printf 'mine\\r\\n' >> " + kSources + m_source + " && printf 'mine' >> app.qxl && git add -A && " +
       Commit("mine"));
  const TaskLines lines = Run(1648, &m_workspaceSelection);
  // Indexes 0 to 3 are looked at from the front and four lines from the back, which makes 8. With
  // fewer lines the two parts would overlap; what stands between them is left open.
  ASSERT_GE(lines.size(), 8u) << testing::PrintToString(lines);
  EXPECT_EQ(0u, lines[2].text.rfind(u"Pulling file: " + SourcePath() + u".Completed: ", 0)) << text::ToUtf8(lines[2].text);
  EXPECT_TRUE(lines[2].text.ends_with(u". Conflicted.")) << text::ToUtf8(lines[2].text);
  EXPECT_EQ(u"Warning! One or more files are in a conflicted state.", lines[3].text);
  // The pull's own failure, not the last answer of the resolve that followed it.
  EXPECT_EQ((TaskLines{{u"Git client error code: File status conflict.", 1},
                       {u"Failed to update: " + Path(u"ws"), 1},
                       {u"Failed to do Git pull.", 1},
                       {u"Git pull completed.", 2}}),
            TaskLines(lines.end() - 4, lines.end()));
  // Git marks a file changed on both sides and not yet resolved with "UU". The library must have
  // lost the mark, while the source file in the next check keeps it for the developer to settle.
  EXPECT_EQ(std::string::npos, Tool("cd ws && git status --porcelain app.qxl").find("UU")) << "the library is resolved";
  EXPECT_NE(std::string::npos, Tool("cd ws && git status --porcelain").find("UU " + kSources + m_source));
  EXPECT_EQ(0u, Reopens());
}

TEST_F(GitPullTaskTest, ATargetPullCompilesTheTargetWhenALibraryFolderChanged) {
  ChangeElsewhere({kSources + m_source});
  // The lines for single files are filtered out, so the comparison covers the frame of the task
  // whatever the pull reports for each file.
  EXPECT_EQ((TaskLines{{u"Git pull", 0},
                       {u"Git client is pulling target. Please wait...", 1},
                       {u"Git pull success.", 1},
                       {u"Git pull completed.", 2}}),
            Without(Run(1648, &m_targetSelection), u"Pulling file: "));
  EXPECT_EQ((std::vector<std::string>{"2 " + text::ToUtf8(Path(u"ws\\app.qxt")) + " "}), Calls("import-and-compile"));
  EXPECT_EQ(1u, Reopens());
}

TEST_F(GitPullTaskTest, ATargetFileThatCannotBePulledEndsThePull) {
  ChangeElsewhere({"app.qxt"});
  // This change is not committed. Bringing in the remote's app.qxt would overwrite it, so the pull
  // ends with a failure for that file and there is no talk of a conflict.
  Tool("printf 'local\\r\\n' >> ws/app.qxt");
  EXPECT_EQ((TaskLines{{u"Git pull", 0},
                       {u"Git client is pulling target. Please wait...", 1},
                       {u"Failed to update file: " + Path(u"ws\\app.qxt") + u".", 1},
                       {u"Failed to do Git pull.", 1},
                       {u"Git pull completed.", 2}}),
            Run(1648, &m_targetSelection));
  EXPECT_TRUE(Calls("import-and-compile").empty());
  EXPECT_EQ(0u, Reopens());
}

TEST_F(GitPullTaskTest, AFolderPullImportsTheFolderIntoItsLibraryWithTheTarget) {
  ChangeElsewhere({kSources + m_source});
  const std::u16string folder = Path(u"ws\\ws_objects\\app.qxl.src");
  // The pull of files works on the paths the scan delivers. The folder ws\ws_objects\app.qxl.src
  // leads to the library ws\app.qxl, which is imported together with its target.
  m_fake->scannedPaths = {folder};
  EXPECT_EQ((TaskLines{{u"Git pull", 0},
                       {u"Git client is pulling files. Please wait...", 1},
                       {u"Git pull success.", 1},
                       {u"Git pull completed.", 2}}),
            Without(Run(1648, &m_fileSelection), u"Pulling file: "));
  EXPECT_EQ((std::vector<std::string>{"3 " + text::ToUtf8(Path(u"ws\\app.qxl")) + " " + text::ToUtf8(Path(u"ws\\app.qxt"))}),
            Calls("import-and-compile"));
  // Unlike the pull of a workspace or a target, the pull of a folder leaves the workspace open.
  EXPECT_EQ(0u, Reopens());

  // The pulled source goes into its library through the painter's own import, one file, as the folder's
  // import does for each changed object; the library's object then equals the file.
  const std::u16string library = Path(u"ws\\app.qxl"), entry = text::FromUtf8(m_source);
  // The answer 0 means the texts differ. The import-and-compile call above was recorded but left
  // the library's object as it was; after ImportFile the same question must give 1.
  EXPECT_EQ(0, QX_IsObjectSrcSame(m_workspace.get(), library.c_str(), 0, entry.c_str()));
  std::unique_ptr<CCompiler> compiler(CCompiler::Create());
  EXPECT_EQ(0, ImportFile(m_host.get(), SourcePath(), *compiler, &m_fileSelection, library));
  EXPECT_EQ(1u, Calls("import-file").size());
  EXPECT_EQ(1, QX_IsObjectSrcSame(m_workspace.get(), library.c_str(), 0, entry.c_str()));
  m_fake->compilerCalls.clear();

  // Nothing new in the folder, then a folder the repository does not hold: the pull fails even though the
  // folder before it was fine.
  MakeFolder(u"outside\\lib.qxl.src");
  m_fake->scannedPaths = {folder, Path(u"outside\\lib.qxl.src")};
  EXPECT_EQ((TaskLines{{u"Git pull", 0},
                       {u"Git client is pulling files. Please wait...", 1},
                       {u"No file updated at directory: " + folder + u".", 1},
                       {u"Failed to update directory: " + Path(u"outside\\lib.qxl.src") + u".", 1},
                       {u"Failed to do Git pull.", 1},
                       {u"Git pull completed.", 2}}),
            Run(1648, &m_fileSelection));
  // Now the first folder has news and the second one still fails. The pull as a whole fails, but
  // the import of the first folder has taken place and is not withheld.
  ChangeElsewhere({kSources + m_source});
  m_fake->compilerCalls.clear();
  const auto texts = Texts(Run(1648, &m_fileSelection));
  // The last text is the closing line, so the result of the pull is the one before it.
  EXPECT_EQ(u"Failed to do Git pull.", texts[texts.size() - 2]) << "after a folder that was imported";
  EXPECT_EQ(1u, Calls("import-and-compile").size());
}

TEST_F(GitPullTaskTest, OpenPaintersStopThePullWithOneAnsweredBox) {
  ChangeElsewhere({kSources + m_source});
  qxsys::AddOpenPainter(Path(u"ws\\app.qxl"));
  testkit::AutomationGuard guard;
  guard.OnMessageBox(u"Please close all the open painters.", IDOK);
  EXPECT_EQ((TaskLines{{u"Git pull", 0}, {u"Please close all the open painters.", 1}, {u"Git pull completed.", 2}}),
            Run(1648, &m_workspaceSelection));
  qxsys::RemoveOpenPainter(Path(u"ws\\app.qxl"));
  EXPECT_EQ(1u, guard.Seen().size());
  // There was a change to fetch, so texts that still differ show that the command stopped before
  // it touched the working files.
  EXPECT_NE(Read(u"elsewhere\\" + text::FromUtf8(kSources + m_source)), Read(u"ws\\" + text::FromUtf8(kSources + m_source)));
}

}  // namespace
