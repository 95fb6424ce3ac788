// orvanta_windows_test.cpp - what a person meets running orvanta: every window a command opens is printed and
// answered, or cancelled with exit code 1; nothing waits for ever; the output window's lines are printed.
#include <qxsys190.h>

#include <filesystem>
#include <fstream>

#include "orvanta_fixture.h"
#include "testkit/sample_repositories.h"

namespace {

namespace fs = std::filesystem;

class OrvantaWindowsTest : public OrvantaTest {
 protected:
  void SetUp() override {
    OrvantaTest::SetUp();
    ASSERT_EQ(0, Run({"sample", Folder()}));
  }
  std::string Folder() { return (HostPath() / "sample").string(); }
  std::string Workspace() { return Folder() + "/sample.qxw"; }
  // The painter's workspace view with the library app.qxl selected, running one command.
  std::vector<std::string> OnAppLibrary(const char* command, std::vector<std::string> answers) {
    std::vector<std::string> arguments{"painter", Workspace(), "--select", "sample/app/app.qxl", "--command", command};
    for (auto& answer : answers) arguments.insert(arguments.end(), {"--answer", answer});
    return arguments;
  }
};

TEST_F(OrvantaWindowsTest, ABrokenApplicationLibraryIsShownNotWaitedOn) {
  const fs::path library = HostPath() / "sample" / "app.qxl";
  const fs::path kept = HostPath() / "app.qxl.kept";
  fs::copy_file(library, kept);
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& library);
  };
  const Case kCases[] = {
      {"missing", [](const fs::path& file) { fs::remove(file); }},
      {"zero bytes", [](const fs::path& file) { fs::resize_file(file, 0); }},
      {"cut in half", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
      {"a folder", [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(library);
    fs::copy_file(kept, library);
    c.spoil(library);
    EXPECT_EQ(1, Run({"objects", Workspace()})) << Output() << Errors();
    const std::string shown = Output();
    EXPECT_NE(std::string::npos, shown.find("message box \"Orvanta\":")) << shown;
    EXPECT_NE(std::string::npos, shown.find("A build has been interrupted and some objects are invalid")) << shown;
    EXPECT_NE(std::string::npos, shown.find("(no answer: cancelled)")) << shown;
  }
}

TEST_F(OrvantaWindowsTest, AnOfflineWorkspaceAsksWhileItOpens) {
  const std::string server = (HostPath() / "server").string(), folder = (HostPath() / "scc").string();
  ASSERT_EQ(0, Run({"scc-server", server, "--user", "ann", "--project", "sample"})) << Errors();
  ASSERT_EQ(0, Run({"sample", folder, "--scc", server, "--user", "ann"})) << Errors();
  // Offline, as pl_setsourcecontrolinfo stores it; the store is named by the path the program sees (drive C:).
  std::u16string workspace = u"C:" + text::FromUtf8(folder + "/sample.qxw");
  std::replace(workspace.begin(), workspace.end(), u'/', u'\\');
  IQX_WorkspaceSettings* store = nullptr;
  ASSERT_EQ(S_OK, SysOpenWorkspaceSettings(workspace.c_str(), nullptr, KEY_WRITE, &store));
  IQX_WorkspaceSettingsKey* key = nullptr;
  ASSERT_EQ(S_OK, store->CreateKey(u"SourceControl", KEY_WRITE, &key));
  EXPECT_EQ(S_OK, key->SetNumber(u"Offline", 1));
  key->Release();
  store->Release();

  for (const char* command : {"objects", "browse"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(1, Run({command, folder + "/sample.qxw"})) << Output();
    EXPECT_NE(std::string::npos, Output().find("dialog \"Connect to Source Control\":")) << Output();
    EXPECT_NE(std::string::npos, Output().find("(no answer: cancelled)")) << Output();
  }
  EXPECT_EQ(0, Run({"painter", folder + "/sample.qxw", "--answer", "OK"})) << Output() << Errors();
  EXPECT_NE(std::string::npos, Output().find("dialog \"Connect to Source Control\":\n")) << Output();
  EXPECT_NE(std::string::npos, Output().find("answer: OK\n")) << Output();
}

// The source-control command dialog shows the rows a command will act on, each with its tick.
TEST_F(OrvantaWindowsTest, TheSccCommandDialogPrintsItsRowsWithTheirTicks) {
  const std::string server = (HostPath() / "server").string(), folder = (HostPath() / "scc").string();
  ASSERT_EQ(0, Run({"scc-server", server, "--user", "ann", "--project", "sample"})) << Errors();
  ASSERT_EQ(0, Run({"sample", folder, "--scc", server, "--user", "ann"})) << Errors();
  EXPECT_EQ(0, Run({"painter", folder + "/sample.qxw", "--select", "sample/app/app.qxl", "--command", "20028",
                    "--answer", "Cancel"}))
      << Output() << Errors();
  const std::string shown = Output();
  EXPECT_NE(std::string::npos, shown.find("dialog \"Add to Source Control\":")) << shown;
  EXPECT_NE(std::string::npos, shown.find("(w_main.srw)\"\n")) << shown;
  EXPECT_NE(std::string::npos, shown.find("    - [x] \"")) << shown;
}

// A dialog that refuses its answer and stays open takes the next answer, or is cancelled; its output shows.
TEST_F(OrvantaWindowsTest, ADialogThatStaysOpenTakesTheNextAnswer) {
  const std::string search = "; +Entry Name; +Line Where Found; +Scripts; OK";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exit;
    std::vector<std::string> shown;
  };
  const Case kCases[] = {
      {"a search with matches",
       OnAppLibrary("20090", {"Search For=w_main" + search}),
       0,
       {"[Search] 15 Matches Found On \"w_main\":\n", "(w_orders).w_orders:  global type w_orders from w_main\n"}},
      {"a search that finds nothing, then nothing to answer",
       OnAppLibrary("20090", {"Search For=zzqq" + search}),
       1,
       {"[Search] 0 Matches Found On \"zzqq\":\n", "dialog \"Search Library Entries\" is still open:\n",
        "(no answer: cancelled)\n"}},
      {"a search that finds nothing, then Cancel",
       OnAppLibrary("20090", {"Search For=zzqq" + search, "Cancel"}),
       0,
       {"dialog \"Search Library Entries\" is still open:\n", "answer: Cancel\n"}},
      {"a Connect to a repository that is not there",
       {"painter", Workspace(), "--select", "sample", "--command", "1643", "--answer",
        "Source Control System=Git; Repository URL=" + (HostPath() / "nowhere.git").string() +
            "; Checkout Directory=" + (HostPath() / "checkout").string() + "; OK"},
       1,
       {"message box \"Source Control\":\n", "dialog \"Connect to Workspace\" is still open:\n"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.exit, Run(c.arguments)) << Output() << Errors();
    for (const std::string& part : c.shown) EXPECT_NE(std::string::npos, Output().find(part)) << part << "\n" << Output();
  }
}

// A window whose OK never becomes enabled (a search without a text) is cancelled after the step's wait.
TEST_F(OrvantaWindowsTest, ADialogWhoseOKStaysGrayedIsCancelled) {
  EXPECT_EQ(1, Run(OnAppLibrary("20090", {"OK"}))) << Output() << Errors();
  EXPECT_NE(std::string::npos, Output().find("dialog \"Search Library Entries\":\n")) << Output();
  EXPECT_NE(std::string::npos, Errors().find("orvanta: \"Search Library Entries\": \"OK\" stays disabled\n"))
      << Errors();
  EXPECT_EQ(std::string::npos, Output().find("[Search]")) << "nothing was searched:\n" << Output();
}

// A target's build whose sources do not compile shows the compiler's line and fails.
TEST_F(OrvantaWindowsTest, AFailedBuildShowsTheCompilersLine) {
  const std::u16string prototype = u"global function decimal f_total (readonly s_order astr_orders[], ref long al_count)";
  const std::u16string source = u"global type f_total from globalfunction\r\nend type\r\n\r\nforward prototypes\r\n" +
                                prototype + u"\r\nend prototypes\r\n\r\n" + prototype +
                                u"\r\nif al_count > 0 then\r\nreturn 0\r\nend function\r\n";
  HLIBRARY library = ShrLibraryOpen(nullptr, Path(u"sample\\app.qxl").c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  ASSERT_EQ(0, ShrEntryOpen(library, u"f_total.srf", SHR_ENTRY_WRITE, u"Sum of an order's lines"));
  const auto bytes = static_cast<DWORD>(source.size() * sizeof(char16_t));
  EXPECT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, source.data(), bytes));
  EXPECT_EQ(0, ShrEntryClose(library));
  ShrLibraryClose(library);

  EXPECT_EQ(3, Run({"painter", Workspace(), "--select", "sample/app", "--command", "20094"})) << Output() << Errors();
  EXPECT_NE(std::string::npos, Output().find("[Errors] ")) << Output();
  EXPECT_NE(std::string::npos, Output().find("app.qxl(f_total.fun) line 9: \"if\" is not closed by \"end if\"\n"))
      << Output();
}

TEST_F(OrvantaWindowsTest, AnImportOfABrokenSourceShowsTheCompilersLine) {
  // Typed as a host path from the root, from another folder than the one the file lies in.
  MakeFile("sources/f_broken.srf",
           "\xef\xbb\xbf$QXExportHeader$f_broken.srf\r\nglobal type f_broken from globalfunction\r\nend type\r\n\r\n"
           "forward prototypes\r\nglobal function long f_broken (long al_value)\r\nend prototypes\r\n\r\n"
           "global function long f_broken (long al_value)\r\nif al_value > 0 then\r\nreturn al_value + 1\r\n"
           "end function\r\n");
  EXPECT_EQ(3, Run(OnAppLibrary("1616", {(HostPath() / "sources" / "f_broken.srf").string()}))) << Output();
  EXPECT_NE(std::string::npos, Output().find("[Errors] ")) << Output();
  EXPECT_NE(std::string::npos, Output().find("(f_broken.fun) line 9: \"if\" is not closed by \"end if\"\n")) << Output();
}

// A file chosen for an import that does not reach the library fails the run, whatever the answer to the question
// it asks; a file that does leaves the run a success.
TEST_F(OrvantaWindowsTest, AnImportThatLeavesAChosenFileOutFails) {
  const std::string function = "global type f_new from globalfunction\r\nend type\r\n\r\nforward prototypes\r\n"
                               "global function long f_new (long al_value)\r\nend prototypes\r\n\r\n"
                               "global function long f_new (long al_value)\r\nreturn al_value + 1\r\nend function\r\n";
  MakeFile("sources/f_new.srf", "$QXExportHeader$f_new.srf\r\n" + function);
  MakeFile("sources/notes.srf", "no header here\r\n");
  MakeFile("sources/bad.srf", "$QXExportHeader$1st function.srf\r\n" + function);
  const std::string sources = (HostPath() / "sources").string();
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    int exit;
    std::string shown;
  };
  const Case kCases[] = {
      {"a file without a header, answered No", {sources + "/notes.srf", "No"}, 3, "Import failed."},
      {"a file without a header, answered Yes", {sources + "/notes.srf", "Yes"}, 3, "Import failed."},
      {"an invalid object name", {sources + "/bad.srf", "OK"}, 3, "'1st function' is an invalid name."},
      {"a good file", {sources + "/f_new.srf"}, 0, "answer: " + sources + "/f_new.srf"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.exit, Run(OnAppLibrary("1616", c.answers))) << Output() << Errors();
    EXPECT_NE(std::string::npos, Output().find(c.shown)) << Output();
  }
}

TEST_F(OrvantaWindowsTest, AFailingGitPullShowsItsLinesAndFails) {
  // Under Git without a remote: a pull has nowhere to pull from.
  ASSERT_EQ(0, Run({"painter", Workspace(), "--select", "sample", "--command", "1644", "--answer", "provider=Git; OK",
                    "--answer", "Author Name=Ann Lee; Author Email=ann@example.org; OK", "--answer",
                    "Comment=First version; OK"}))
      << Output() << Errors();
  // The namespaced objects went too, each as a file whose name has "~" for each ":" of the object's name.
  const fs::path sources = HostPath() / "sample" / "ws_objects" / "shared.qxl.src";
  for (const char* file : {"sales~~w_customers.srw", "sales~~reports~~f_total.srf", "j_build.srj"}) {
    EXPECT_TRUE(fs::exists(sources / file)) << file << "\n" << Output();
    EXPECT_NE(std::string::npos, Output().find(std::string("shared.qxl.src\\") + file + ".\n")) << file << "\n" << Output();
  }
  EXPECT_EQ(3, Run({"painter", Workspace(), "--select", "sample", "--command", "1648"})) << Output() << Errors();
  EXPECT_NE(std::string::npos, Output().find("[Source Control] Git pull\n")) << Output();
  EXPECT_NE(std::string::npos, Output().find("[Source Control] Failed to do Git pull.\n")) << Output();
}

// Under Git each object's source lives in the workspace's own source folder; importing one from there brings it
// into its library and writes it back in place, with no failure shown.
TEST_F(OrvantaWindowsTest, AnImportFromTheWorkspacesOwnSourceFolderShowsNoFailure) {
  ASSERT_EQ(0, Run({"painter", Workspace(), "--select", "sample", "--command", "1644", "--answer", "provider=Git; OK",
                    "--answer", "Author Name=Ann Lee; Author Email=ann@example.org; OK", "--answer",
                    "Comment=First version; OK"}))
      << Output() << Errors();
  EXPECT_EQ(0, Run(OnAppLibrary("1616", {Folder() + "/ws_objects/app.qxl.src/w_orders.srw"}))) << Output() << Errors();
  EXPECT_EQ(std::string::npos, Output().find("Failed")) << Output();
  EXPECT_EQ(std::string::npos, Output().find("message box")) << Output();
}

// The Git walk-through a team lives by: the uploader logs on before the first push, a colleague's clone pushes,
// and the uploader's pull brings the colleague's commit; a push the remote refuses is mended by a pull.
TEST_F(OrvantaWindowsTest, TheUploaderPullsWhatAColleaguePushed) {
  const fs::path root = HostPath();
  auto tool = [&](const std::string& command) { return testkit::RunTool(root, command); };
  auto onWorkspace = [&](const char* command, std::vector<std::string> answers) {
    std::vector<std::string> arguments{"painter", Workspace(), "--select", "sample", "--command", command};
    for (auto& answer : answers) arguments.insert(arguments.end(), {"--answer", answer});
    return Run(arguments);
  };
  const std::string colleagueCommit = "git -C colleague -c user.name=Bo -c user.email=bo@example.org commit -q -m ";
  tool("git init -q --bare remote.git");
  ASSERT_EQ(0, onWorkspace("1644", {"provider=Git; OK", "Author Name=Ann Lee; Author Email=ann@example.org; OK",
                                    "Comment=First version; OK"}))
      << Output() << Errors();
  ASSERT_EQ(0, onWorkspace("1645", {"Repository URL=" + (root / "remote.git").string() + "; OK"}))
      << Output() << Errors();
  EXPECT_EQ("First version\n", tool("git --git-dir=remote.git log --format=%s"));

  tool("git clone -q remote.git colleague && printf 'colleague\\n' > colleague/notes.txt && git -C colleague add notes.txt && " +
       colleagueCommit + "'A note' && git -C colleague push -q origin HEAD");
  EXPECT_EQ(0, onWorkspace("1648", {})) << Output() << Errors();
  EXPECT_NE(std::string::npos, Output().find("[Source Control] Git pull success.\n")) << Output();
  EXPECT_EQ(std::string::npos, Output().find("Failed to do Git pull.")) << Output();
  EXPECT_EQ("A note\n", tool("git -C sample log -1 --format=%s"));
  EXPECT_EQ("colleague\n", HostContents("sample/notes.txt"));

  // Both push: the colleague first, so the uploader's push is refused until a pull merges the two.
  tool("printf 'more\\n' >> colleague/notes.txt && " + colleagueCommit + "'Another note' -a && git -C colleague push -q origin HEAD");
  tool("printf 'mine\\n' > sample/mine.txt && git -C sample add mine.txt && git -C sample commit -q -m 'My note'");
  EXPECT_EQ(3, onWorkspace("1645", {})) << Output() << Errors();
  EXPECT_NE(std::string::npos, Output().find("Git client error code: Reference was not fast-forwardable.")) << Output();
  EXPECT_EQ(0, onWorkspace("1648", {})) << Output() << Errors();
  EXPECT_NE(std::string::npos, Output().find("[Source Control] Git pull success.\n")) << Output();
  EXPECT_EQ(0, onWorkspace("1645", {})) << Output() << Errors();
  EXPECT_NE(std::string::npos, Output().find("Push workspace success.")) << Output();
  const std::string log = tool("git --git-dir=remote.git log --format=%s");
  EXPECT_NE(std::string::npos, log.find("My note\n")) << log;
  EXPECT_NE(std::string::npos, log.find("Another note\n")) << log;
}

// Create Executable from the painter, as a person runs it on the sample: the host gives the wizard the current
// target's application and session; a name without a folder goes to the workspace's folder, and a folder that is
// not there is named before anything is built.
TEST_F(OrvantaWindowsTest, CreateExecutableWritesTheExecutableBesideTheWorkspace) {
  MakeFile("sample/demo.ico", std::string("\0\0\1\0\1\0\x20\x20\0\0\1\0\x20\0\0\0\0\0\x16\0\0\0", 22));
  const std::string icon = "Executable Icon=" + (HostPath() / "sample" / "demo.ico").string();
  EXPECT_EQ(0, Run({"painter", Workspace(), "--command", "2288", "--answer",
                    "Executable File Name=nowhere\\demo.exe; " + icon + "; Next >", "--answer", "OK", "--answer",
                    "Executable File Name=demo.exe; Next >", "--answer", "Select All; Next >", "--answer", "Finish"}))
      << Output() << Errors();
  EXPECT_NE(std::string::npos, Output().find("\\sample\\nowhere\\ does not exist")) << Output();
  const std::u16string exe = Path(u"sample\\demo.exe");
  HLIBRARY library = ShrLibraryOpen(nullptr, exe.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, library) << "the executable is beside the workspace:\n" << Output();
  for (const char16_t* entry : {u"w_main.win", u"w_orders.win"})
    EXPECT_EQ(0, ShrEntryFind(library, entry)) << text::ToUtf8(entry);
  ShrLibraryClose(library);
  EXPECT_TRUE(fs::exists(HostPath() / "sample" / "demo.ini"));
  library = ShrLibraryOpen(nullptr, Path(u"sample\\app.qxl").c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, library);
  EXPECT_EQ(0, ShrEntryFind(library, u"default.srj")) << "the project of the run";
  ShrLibraryClose(library);
}

}  // namespace
