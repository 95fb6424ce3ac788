// The compiler object on real working copies: a clone of a bare Git remote and a checkout of a Subversion
// repository by a file:// URL, each holding a library decomposed into its workspace's source tree.
#include <gtest/gtest.h>

#include "clients/git_client.h"
#include "clients/svn_client.h"
#include "compiler.h"
#include "output/error_texts.h"
#include "real_clients_fixture.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

// Checks the compiler object while real version control tools change the files around it. Each
// test class makes a working copy, has the engine export three objects into its source tree and
// commits that state; a test then deletes sources, or brings in a change committed from a second
// copy. The base class holds the workspace, the import loop and the checks common to both systems,
// and the derived classes add the client and its commands. Deletes are judged by the status the
// tool prints, imports by the calls the fake painter recorded.
const std::vector<std::pair<std::u16string, std::u16string>> kObjects = {
    {u"w_main.srw", u"forward\r\nglobal type w_main from window\r\nend type\r\n"},
    {u"m_menu.srm", u"forward\r\nglobal type m_menu from menu\r\nend type\r\n"},
    {u"f_calc.srf", u"global function long f_calc (long al_value)\r\nreturn al_value\r\n"},
};

// The workspace and its source tree, as the tree and the library paths read inside the working copy.
class WorkingCopyCompilerTest : public RealClientTest {
 protected:
  void TearDown() override {
    // Null if SetUp stopped before the compiler was created, for TearDown runs even then.
    if (m_compiler) m_compiler->Release();
    RealClientTest::TearDown();
  }

  // Without a name this is the library's source folder, with one the file in it.
  std::u16string Sources(std::u16string_view name = {}) const {
    return Path(u"ws\\ws_objects\\lib\\app.qxl.src") + (name.empty() ? u"" : u"\\" + std::u16string(name));
  }
  // The same place as in Sources, but as the tools print and take it: from the root of the working
  // copy, with forward slashes. The two must be changed together.
  std::string SourcesOnHost(const std::string& name) const { return "ws_objects/lib/app.qxl.src/" + name; }

  // The library with three objects, and each object's export file written by the engine.
  void MakeDecomposedWorkspace(const char16_t* type) {
    // The objects are fragments, not compilable sources: the painter's answer is scripted.
    m_fake->importForReal = false;
    Write(u"ws\\sales.qxw", "workspace\n");
    MakeLibrary(u"ws\\lib\\app.qxl", kObjects);
    m_workspace->SetPath(Path(u"ws\\sales.qxw"));
    m_fake->itemTarget = Path(u"ws\\app.qxt");
    InitializeEngine();
    State().SetText(u"Type", type);
    m_compiler = CCompiler::Create();
    // The names already carry their source suffixes, hence the 0. A failed ASSERT leaves only this
    // helper, not the SetUp that called it.
    for (const auto& [name, text] : kObjects) ASSERT_EQ(0, m_compiler->ExportObjects(m_library.c_str(), name.c_str(), 0));
    // Drops the three exports, so that a test's record starts empty.
    m_fake->compilerCalls.clear();
  }

  // What another developer's commit does to the file: one word of its source changed.
  std::string ChangedExport(const std::string& name) {
    // Starts from the file as the engine exported it, so the changed word is the only difference
    // from the library's source.
    std::string content = Read(u"ws\\" + text::FromUtf8(SourcesOnHost(name)));
    const size_t at = content.find("end type");
    EXPECT_NE(std::string::npos, at);
    // The 8 characters of "end type" become 9 with a second space. The source must contain them:
    // w_main.srw and m_menu.srm do, f_calc.srf does not.
    return content.replace(at, 8, "end  type");
  }

  // Imports each source file as the tasks do after a pull or an update; the painter's imports.
  std::vector<fakeide::CompilerCall> ImportAll(const std::vector<std::u16string>& names) {
    // Emptied first, so the list returned belongs to this run alone.
    m_fake->compilerCalls.clear();
    for (const auto& name : names)
      EXPECT_EQ(0, ImportFile(m_host.get(), Sources(name), *m_compiler, &m_items[0], m_library)) << text::ToUtf8(name);
    return m_fake->compilerCalls;
  }

  void ExpectImportedOnly(const std::vector<fakeide::CompilerCall>& calls, const std::u16string& name) {
    // ASSERT and not EXPECT: with no call recorded, calls[0] below would read past the end.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("import-file", calls[0].operation);
    EXPECT_EQ(Sources(name), calls[0].first);
    EXPECT_EQ(m_library, calls[0].second) << "its library";
    EXPECT_EQ(Path(u"ws\\app.qxt"), calls[0].target) << "the item's target, never a result word";
    EXPECT_EQ(static_cast<IUnknown*>(m_host.get()), calls[0].ideObject);
  }

  // Refused imports: the painter's 115 and another code, each worded; the file is named in the last line.
  void ExpectRefusalsWorded() {
    // The file has to differ from the library, or the import would be skipped and the painter
    // could not refuse it.
    MakeFile(u"ws\\ws_objects\\lib\\app.qxl.src\\w_main.srw", "does not compile");
    // Reading the texts also empties them; whatever came before is dropped here.
    OutputTexts();
    m_fake->importAnswer = 0;
    m_fake->importError = 115;
    EXPECT_EQ(-1, ImportFile(m_host.get(), Sources(u"w_main.srw"), *m_compiler, &m_items[0], m_library));
    m_fake->importError = 313;
    EXPECT_EQ(-1, ImportFile(m_host.get(), Sources(u"w_main.srw"), *m_compiler, &m_items[0], m_library));
    // ImportFile adds this line, with the file's path, after the compiler's own text, so two
    // refusals leave four texts.
    const std::u16string failed =
        u"Failed to import file: " + Sources(u"w_main.srw") + u". Error code: " + GetErrorText(kEngineError, -1) + u".";
    EXPECT_EQ((Texts{u"Failed to open [ w_main.srw ]due to illegal code in it. Please open the source file of [ "
                     u"w_main.srw ] in the checkout directory, and locate and fix the illegal code.",
                     failed, u"Failed to import file. Error code: Failed to import the QXL object file.", failed}),
              OutputTexts());
    // Back to accepting, so that imports after this check are not refused.
    m_fake->importAnswer = 1;
  }

  void ExpectExportOutsideRefused() {
    // A real library that holds w_main.srw, so its place outside the workspace is the only reason
    // left for the refusal.
    MakeLibrary(u"outside\\x.qxl", kObjects);
    OutputTexts();
    EXPECT_EQ(-1, m_compiler->ExportObjects(Path(u"outside\\x.qxl").c_str(), u"w_main.srw", 0));
    EXPECT_TRUE(OutputTexts().empty());
    EXPECT_FALSE(PathExists(Path(u"outside\\x.qxl.src")));
  }

  const std::u16string m_library = Path(u"ws\\lib\\app.qxl");
  CCompiler* m_compiler = nullptr;
};

class GitWorkingCopyTest : public WorkingCopyCompilerTest {
 protected:
  void SetUp() override {
    WorkingCopyCompilerTest::SetUp();
    // The clone comes before the workspace files, since Git does not clone into a folder that has
    // content. The redirection hides its warning about an empty repository.
    Tool("git init -q --bare remote.git && git clone -q remote.git ws 2>/dev/null");
    MakeDecomposedWorkspace(u"Git");
    // The identity is given with the command, so the commit does not need one configured on the
    // machine. Pushing HEAD uses the current branch under its own name, whatever the default is.
    Tool("cd ws && git add -A && git -c user.name=Ann -c user.email=ann@example.org commit -q -m start && "
         "git push -q origin HEAD");
    m_client = new CGitClient();
    ASSERT_TRUE(m_client->OpenRepository(Path(u"ws").c_str()));
    Helper().SetObject(kGitClientName, m_client);
    // Texts from the setup are dropped; the tests compare complete lists.
    OutputTexts();
  }
  void PushFromElsewhere(const std::string& command) {
    // Cloned afresh for every call, because a test may call this twice and the second commit has
    // to build on the first. The && chain ends at the first command that fails.
    Tool("rm -rf elsewhere && git clone -q remote.git elsewhere && cd elsewhere && " + command +
         " && git add -A && git -c user.name=Other -c user.email=other@example.org commit -q -m other && "
         "git push -q origin HEAD");
  }
  // Handed to the helper in SetUp and kept here for direct calls; the fixture does not free it.
  CGitClient* m_client = nullptr;
};

TEST_F(GitWorkingCopyTest, DeletedSourcesLeaveTheWorkingCopyAsGitSeesIt) {
  EXPECT_EQ(0, m_compiler->DeleteObjectSource(m_library.c_str(), u"w_main.win"));
  EXPECT_FALSE(PathExists(Sources(u"w_main.srw")));
  // The D in the first column is a staged delete, and the blank after it says the working tree
  // agrees. Nothing is committed yet.
  EXPECT_EQ("D  " + SourcesOnHost("w_main.srw") + "\n", Tool("cd ws && git status --porcelain"));
  EXPECT_EQ((Texts{u"Git delete", u"Git client is deleting file. Please wait...", u"Git delete success.",
                   u"Git delete completed."}),
            OutputTexts());

  // A file Git does not know: the client refuses it, the disk delete takes it.
  Write(u"ws\\ws_objects\\lib\\app.qxl.src\\u_new.sru", "new\n");
  EXPECT_EQ(0, m_compiler->DeleteObjectSource(m_library.c_str(), u"u_new.udo"));
  EXPECT_FALSE(PathExists(Sources(u"u_new.sru")));
  EXPECT_EQ("D  " + SourcesOnHost("w_main.srw") + "\n", Tool("cd ws && git status --porcelain"));
  const Texts untracked = OutputTexts();
  // One more than after a success: the error code and the failure line stand where the success
  // line was. The size is asserted because the lines below index the list.
  ASSERT_EQ(5u, untracked.size());
  EXPECT_EQ(u"Git delete", untracked[0]);
  EXPECT_EQ(u"Git client error code: " + GetErrorText(kGitError, m_client->GetLastResult()), untracked[2]);
  EXPECT_EQ(u"Failed to do Git delete.", untracked[3]);
  EXPECT_EQ(u"Git delete completed.", untracked[4]);

  // A folder in the file's place stays, and that is a failure; the client is not asked.
  MakeFolder(u"ws\\ws_objects\\lib\\app.qxl.src\\f_gone.srf");
  EXPECT_EQ(-1, m_compiler->DeleteObjectSource(m_library.c_str(), u"f_gone.fun"));
  // Only the opening and closing texts; the line about the client at work is absent.
  EXPECT_EQ((Texts{u"Git delete", u"Git delete completed."}), OutputTexts());
  EXPECT_EQ(-1, Helper().GitDelete(Sources(u"missing.srw").c_str())) << "a missing file";
  EXPECT_EQ((Texts{u"Git delete", u"Git delete completed."}), OutputTexts());
}

TEST_F(GitWorkingCopyTest, AfterAPullOnlyTheChangedSourceIsImported) {
  // A check of the starting point: each file still matches the library it was exported from.
  EXPECT_TRUE(ImportAll({u"w_main.srw", u"m_menu.srm", u"f_calc.srf"}).empty()) << "nothing changed yet";
  const std::string changed = ChangedExport("m_menu.srm");
  // Written beside the working copy and not in it, so it is no part of what Git sees there.
  Write(u"changed.srm", changed);
  PushFromElsewhere("cp ../changed.srm " + SourcesOnHost("m_menu.srm"));
  ASSERT_EQ(0, m_client->Pull(Path(u"ws").c_str(), nullptr)) << m_client->GetLastResult();
  // Compared byte for byte, so that the changed word, and not altered line ends, is what makes the
  // import below happen.
  ASSERT_EQ(changed, Read(u"ws\\ws_objects\\lib\\app.qxl.src\\m_menu.srm"));
  ExpectImportedOnly(ImportAll({u"w_main.srw", u"m_menu.srm", u"f_calc.srf"}), u"m_menu.srm");
  EXPECT_TRUE(OutputTexts().empty());

  PushFromElsewhere("git rm -q " + SourcesOnHost("f_calc.srf"));
  ASSERT_EQ(0, m_client->Pull(Path(u"ws").c_str(), nullptr)) << m_client->GetLastResult();
  ASSERT_FALSE(PathExists(Sources(u"f_calc.srf")));
  // Only f_calc.srf is asked for: the scripted painter did not update the library, so m_menu.srm
  // would be imported once more.
  EXPECT_TRUE(ImportAll({u"f_calc.srf"}).empty()) << "a deleted source imports nothing and fails nothing";
  EXPECT_TRUE(OutputTexts().empty());

  // Comes after the pulls, as it overwrites w_main.srw in the working copy.
  ExpectRefusalsWorded();
  ExpectExportOutsideRefused();
}

class SvnWorkingCopyTest : public WorkingCopyCompilerTest {
 protected:
  void SetUp() override {
    WorkingCopyCompilerTest::SetUp();
    Tool("svnadmin create repo");
    Svn("checkout -q " + SvnUrl() + " ws");
    MakeDecomposedWorkspace(u"Subversion (SVN)");
    // The root of the working copy is versioned already, so its contents are named; folders are
    // added with all they hold.
    Svn("add -q --force ws/ws_objects ws/sales.qxw ws/lib");
    Svn("commit -q -m start ws");
    m_client = new CSvnClient();
    Helper().SetObject(kSvnClientName, m_client);
    OutputTexts();
  }
  void CommitFromElsewhere(const std::string& command) {
    Tool("rm -rf elsewhere");
    Svn("checkout -q " + SvnUrl() + " elsewhere");
    Tool("cd elsewhere && " + command);
    // Commits changes to known files and scheduled deletes. A new file would have to be added by
    // the command itself, unlike in the Git version, which runs git add -A.
    Svn("commit -q -m other elsewhere");
  }
  CSvnClient* m_client = nullptr;
};

TEST_F(SvnWorkingCopyTest, DeletedSourcesLeaveTheWorkingCopyAsSubversionSeesIt) {
  EXPECT_EQ(0, m_compiler->DeleteObjectSource(m_library.c_str(), u"w_main.win"));
  EXPECT_FALSE(PathExists(Sources(u"w_main.srw")));
  // A delete scheduled for the next commit. The command runs from outside the working copy, so the
  // path starts with ws/.
  EXPECT_EQ("D       ws/" + SourcesOnHost("w_main.srw") + "\n", Svn("status ws"));
  EXPECT_EQ((Texts{u"SVN delete", u"SVN client is deleting files. Please wait...", u"SVN delete success",
                   u"SVN delete completed."}),
            OutputTexts());

  Write(u"ws\\ws_objects\\lib\\app.qxl.src\\u_new.sru", "new\n");
  EXPECT_EQ(0, m_compiler->DeleteObjectSource(m_library.c_str(), u"u_new.udo"));
  EXPECT_FALSE(PathExists(Sources(u"u_new.sru"))) << "an unversioned file goes too";
  // An unversioned file that was still there would add a line starting with "?".
  EXPECT_EQ("D       ws/" + SourcesOnHost("w_main.srw") + "\n", Svn("status ws"));
  OutputTexts();

  MakeFolder(u"ws\\ws_objects\\lib\\app.qxl.src\\f_gone.srf");
  EXPECT_EQ(-1, m_compiler->DeleteObjectSource(m_library.c_str(), u"f_gone.fun"));
  EXPECT_EQ((Texts{u"SVN delete", u"SVN delete completed."}), OutputTexts());
  EXPECT_EQ(-1, Helper().SvnDelete(Sources(u"missing.srw").c_str())) << "a missing file";
  EXPECT_EQ((Texts{u"SVN delete", u"SVN delete completed."}), OutputTexts());
}

TEST_F(SvnWorkingCopyTest, AfterAnUpdateOnlyTheChangedSourceIsImported) {
  EXPECT_TRUE(ImportAll({u"w_main.srw", u"m_menu.srm", u"f_calc.srf"}).empty()) << "nothing changed yet";
  const std::string changed = ChangedExport("w_main.srw");
  Write(u"changed.srw", changed);
  CommitFromElsewhere("cp ../changed.srw " + SourcesOnHost("w_main.srw"));
  ASSERT_EQ(0, m_client->Update(Path(u"ws").c_str(), nullptr, nullptr));
  ASSERT_EQ(changed, Read(u"ws\\ws_objects\\lib\\app.qxl.src\\w_main.srw"));
  ExpectImportedOnly(ImportAll({u"w_main.srw", u"m_menu.srm", u"f_calc.srf"}), u"w_main.srw");

  // svn rm only schedules the delete; the commit that follows sends it, and the update below then
  // removes the file here.
  CommitFromElsewhere("svn rm -q " + SourcesOnHost("f_calc.srf"));
  ASSERT_EQ(0, m_client->Update(Path(u"ws").c_str(), nullptr, nullptr));
  ASSERT_FALSE(PathExists(Sources(u"f_calc.srf")));
  EXPECT_TRUE(ImportAll({u"f_calc.srf"}).empty()) << "a deleted source imports nothing and fails nothing";
  OutputTexts();

  ExpectRefusalsWorded();
  ExpectExportOutsideRefused();
}

}  // namespace
