// workspace_test.cpp - workspaces and targets written by the host and read back by it, through the
// workspace service's numbered operations, and files the host must refuse or report.
#include <string>
#include <vector>

#include <ide_services.h>
#include <ide_target_folders.h>
#include <ide_target_settings.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>

#include "host_fixture.h"

namespace {

using qxhost::TargetDefinition;
using qxhost::WorkspaceDefinition;

class WorkspaceTest : public HostTest {
 protected:
  // A workspace with two targets, the second in a folder of its own, and their libraries.
  void WriteSample() {
    // The libraries have to exist, even if empty, because opening the workspace reports each
    // missing one and the round trip expects no problems.
    for (auto name : {"app.qxl", "shared.qxl", "sub/tools.qxl"}) MakeFile(name, "");
    // The capital in "App" is there on purpose: the round trip expects the name back in lower
    // case.
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"App", Path(u"app.qxl"), {Path(u"app.qxl"), Path(u"shared.qxl")}}));
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"sub\\tools.qxt"), u"tools", Path(u"sub\\tools.qxl"), {Path(u"shared.qxl")}}));
    // The second target is the current one, so a host that merely took the first in the file would
    // fail the checks.
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt"), Path(u"sub\\tools.qxt")}, Path(u"sub\\tools.qxt")}));
  }
  // The caller owns the returned reference and must release it; the pointer is null while no
  // workspace is open.
  IUnknown* Workspace() { return QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace); }
};

// Once the enumeration has started, the list is released here, so a caller hands over its
// reference and must not use the list again. A null list gives an empty result, and the loop stops
// at the first fetch that does not bring exactly one item.
std::vector<std::u16string> Texts(ICollectionObject* list) {
  std::vector<std::u16string> texts;
  IEnumObjects* items = nullptr;
  if (!list || FAILED(list->Enumerate(&items))) return texts;
  IUnknown* item = nullptr;
  ULONG fetched = 0;
  while (items->Next(1, &item, &fetched) == S_OK && fetched == 1) texts.push_back(TextOf(static_cast<IStringObject*>(item)));
  items->Release();
  list->Release();
  return texts;
}

TEST_F(WorkspaceTest, RoundTripThroughTheService) {
  WriteSample();
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  EXPECT_TRUE(m_host->TakeProblems().empty());
  IUnknown* workspace = Workspace();
  ASSERT_NE(nullptr, workspace);

  IStringObject* text = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 5, &text));
  EXPECT_EQ(Path(u"demo.qxw"), TextOf(text));
  IQX_WorkspaceInfo* info = nullptr;
  ASSERT_EQ(S_OK, workspace->QueryInterface(IID_IQX_WorkspaceInfo, reinterpret_cast<void**>(&info)));
  // 4: the display text, the name and then the folder in brackets; 5: no image of the IDE's own.
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(info, 4, &text));
  EXPECT_EQ(u"demo (T:\\)", TextOf(text));
  LONG image = 0;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(info, 5, &image));
  EXPECT_EQ(-1, image);
  info->Release();

  // 10: the targets in file order.
  IEnumObjects* targets = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 10, &targets));
  std::vector<std::u16string> labels;
  IUnknown* item = nullptr;
  ULONG fetched = 0;
  while (targets->Next(1, &item, &fetched) == S_OK && fetched == 1) {
    CallSlot<HRESULT>(item, 3, &text);
    labels.push_back(TextOf(text));
    item->Release();
  }
  targets->Release();
  EXPECT_EQ((std::vector<std::u16string>{u"app", u"tools"}), labels);

  // 12 and 15: the current target, as the workspace file names it.
  for (int slot : {12, 15}) {
    IUnknown* current = nullptr;
    ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, slot, &current));
    CallSlot<HRESULT>(current, 4, &text);
    EXPECT_EQ(Path(u"sub\\tools.qxt"), TextOf(text));
    current->Release();
  }

  // 9: by label without regard to case, or by path; the target's own operations.
  IUnknown* app = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 9, static_cast<LPCWSTR>(u"APP"), &app));
  CallSlot<HRESULT>(app, 5, &text);
  EXPECT_EQ(u"app", TextOf(text));  // application names read back in lower case
  ICollectionObject* list = nullptr;
  CallSlot<HRESULT>(app, 7, &list);
  EXPECT_EQ((std::vector<std::u16string>{Path(u"app.qxl"), Path(u"shared.qxl")}), Texts(list));
  // 12: a project is listed when its library is one of the target's, whatever the flag held before.
  const struct {
    std::u16string library;
    LONG before, include;
  } projectCases[] = {{u"x.qxl", 1, 0}, {Path(u"SHARED.QXL"), 0, 1}, {Path(u"app.qxl"), 1, 1}};
  // The flag starts at the opposite of the expected answer in the first two cases, so an operation
  // that left it alone would fail: 1 must become 0 for x.qxl, and 0 must become 1 for SHARED.QXL,
  // which also shows that case does not matter.
  for (const auto& c : projectCases) {
    LONG include = c.before;
    EXPECT_EQ(S_OK, CallSlot<HRESULT>(app, 12, LONG{0}, static_cast<LPCWSTR>(u"p"), c.library.c_str(), &include));
    EXPECT_EQ(c.include, include) << text::ToUtf8(c.library);
  }
  IUnknown* byPath = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 9, Path(u"APP.QXT").c_str(), &byPath));
  // Both ways of asking lead to one and the same object, but each call gave a reference of its
  // own, hence the separate release.
  EXPECT_EQ(app, byPath);
  byPath->Release();
  IUnknown* none = nullptr;
  EXPECT_EQ(E_FAIL, CallSlot<HRESULT>(workspace, 9, static_cast<LPCWSTR>(u"nothing"), &none));

  // 11: the target is read again after its file changed.
  ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app2", Path(u"app.qxl"), {Path(u"sub\\tools.qxl")}}));
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 11, app));
  CallSlot<HRESULT>(app, 5, &text);
  EXPECT_EQ(u"app2", TextOf(text));
  CallSlot<HRESULT>(app, 7, &list);
  EXPECT_EQ((std::vector<std::u16string>{Path(u"sub\\tools.qxl")}), Texts(list));
  app->Release();
  workspace->Release();

  EXPECT_TRUE(m_host->CloseWorkspace());
  EXPECT_EQ(nullptr, Workspace());  // no workspace: no service
}

// {4D291CC4-...} is the target's settings interface, laid out apart from IQX_Target: 5 the library list as
// one text, 7 the projects of the target's file (recorded by name), 9 a value kept by name.
TEST_F(WorkspaceTest, ATargetsSettingsInterfaceIsItsOwn) {
  WriteSample();
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  IUnknown* workspace = Workspace();
  ASSERT_NE(nullptr, workspace);
  IUnknown* app = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 9, static_cast<LPCWSTR>(u"app"), &app));
  const IID settingsId = {0x4D291CC4, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
  IUnknown* settings = nullptr;
  ASSERT_EQ(S_OK, app->QueryInterface(settingsId, reinterpret_cast<void**>(&settings)));
  IQX_Target* target = nullptr;
  ASSERT_EQ(S_OK, settings->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(&target)));
  // The two interfaces need different pointers because their slots differ: slot 5 is the
  // application name on the target, as the round trip shows, but the library list here.
  EXPECT_NE(static_cast<void*>(target), static_cast<void*>(settings));

  IStringObject* text = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(settings, 5, &text));
  EXPECT_EQ(Path(u"app.qxl") + u";" + Path(u"shared.qxl"), TextOf(text));

  ShrList* projects = ShrListCreate(nullptr, 0);
  // Named strings keep the characters alive until the list is destroyed, so the pointers appended
  // below stay valid throughout.
  const std::u16string first = u"orders.gtp", second = u"billing.gtp";
  ShrListAppend(projects, const_cast<char16_t*>(first.c_str()));
  ShrListAppend(projects, const_cast<char16_t*>(second.c_str()));
  // Throws away the events recorded so far, so that the loop below sees only what the call to slot
  // 7 adds.
  qxsys::TakeIdeEvents();
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(settings, 7, projects));
  ShrListDestroy(projects);
  std::vector<std::u16string> recorded;
  for (const auto& event : qxsys::TakeIdeEvents())
    if (event.call == "TargetSettings.SetProjects") recorded.push_back(event.text);
  // One call makes one event, whatever the number of projects: the names are joined by a line
  // feed, in list order.
  EXPECT_EQ(std::vector<std::u16string>{u"orders.gtp\nbilling.gtp"}, recorded);
  // The target's own slot 7 still gives the library list.
  ICollectionObject* list = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(target, 7, &list));
  EXPECT_EQ((std::vector<std::u16string>{Path(u"app.qxl"), Path(u"shared.qxl")}), Texts(list));

  IStringObject* name = nullptr;
  IStringObject* value = nullptr;
  ASSERT_EQ(S_OK, ShrStringCreate(u"Comment", &name));
  ASSERT_EQ(S_OK, ShrStringCreate(u"nightly", &value));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(settings, 9, name, value));
  IStringObject* kept = nullptr;
  // Written through the settings interface and read through the target's, so both must work on the
  // same kept values.
  EXPECT_EQ(S_OK, target->GetValue(name, &kept));
  EXPECT_EQ(u"nightly", TextOf(kept));
  value->Release();
  name->Release();

  target->Release();
  settings->Release();
  app->Release();
  workspace->Release();
}

TEST_F(WorkspaceTest, FilesHaveTheFormTheSystemReads) {
  WriteSample();
  std::string workspace = HostContents("demo.qxw");
  // Paths are written relative to the workspace's folder, in the order given, with CR LF at the
  // line ends.
  EXPECT_NE(std::string::npos, workspace.find("@begin Targets\r\n 0 \"app.qxt\";\r\n 0 \"sub\\tools.qxt\";\r\n@end;"))
      << workspace;
  std::string target = HostContents("sub/tools.qxt");
  // Here the paths are relative to the target file's own folder, not the workspace's:
  // T:\sub\tools.qxl becomes tools.qxl, and T:\shared.qxl becomes ..\shared.qxl.
  EXPECT_NE(std::string::npos, target.find("applib \"tools.qxl\";")) << target;
  EXPECT_NE(std::string::npos, target.find("liblist \"..\\shared.qxl\";")) << target;
}

// A semicolon is a character of a Windows name: a workspace's target and a target's application library keep it,
// while the library list is still split at it.
TEST_F(WorkspaceTest, PathsWithASemicolonReadBackWhole) {
  // None of these targets is created: writing and reading the definition does not need the files
  // it names. Were the semicolon taken as a separator, "a;b\app.qxt" would come back cut or as two
  // targets.
  const WorkspaceDefinition workspace{Path(u"demo.qxw"), {Path(u"a;b\\app.qxt"), Path(u"c.qxt")}, Path(u"a;b\\app.qxt")};
  ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
  WorkspaceDefinition read;
  ASSERT_EQ(u"", qxhost::ReadWorkspaceFile(workspace.path, read));
  EXPECT_EQ(workspace.targets, read.targets);
  EXPECT_EQ(workspace.currentTarget, read.currentTarget);

  ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", Path(u"my;app.qxl"), {Path(u"x.qxl"), Path(u"y.qxl")}}));
  TargetDefinition target;
  ASSERT_EQ(u"", qxhost::ReadTargetFile(Path(u"app.qxt"), target));
  EXPECT_EQ(Path(u"my;app.qxl"), target.applicationLibrary);
  // The list holds just what was written; the reader does not add the application library to it.
  EXPECT_EQ((std::vector<std::u16string>{Path(u"x.qxl"), Path(u"y.qxl")}), target.libraries);
}

TEST_F(WorkspaceTest, FilesTheHostRefuses) {
  MakeFile("app.qxl", "");
  // A sound target and library, so that a refusal below can come only from the workspace file.
  MakeFile("app.qxt", "appname \"app\";\napplib \"app.qxl\";\nliblist \"app.qxl\";\n");
  const struct {
    const char* name;
    std::string contents;
    const char16_t* problem;
  } kCases[] = {
      {"empty", "", u"is empty"},
      {"no format line", "@begin targets\n 0 \"app.qxt\";\n@end;\n", u"first line is not \"Save Format v1.0\""},
      {"no target block", "Save Format v1.0\n@begin Projects\n@end;\n", u"no target block"},
      {"block without end", "Save Format v1.0\n@begin targets\n 0 \"app.qxt\";\n", u"has no end"},
      {"an end marker inside a target's name", "Save Format v1.0\n@begin targets\n 0 \"my@end.qxt\";\n", u"has no end"},
      {"blank line in the block", "Save Format v1.0\n@BEGIN Targets\n\n 0 \"app.qxt\";\n@end;\n", u"Line 3"},
      {"a colon where no drive can be", "Save Format v1.0\n@begin Targets\n\"/:/\"\n@end\n", u"Line 3"},
      {"a drive without a separator", "Save Format v1.0\n@begin Targets\n 0 \"app.qxt\";\n 0 \"C:app.qxt\";\n@end;\n",
       u"Line 4"},
      {"a colon inside a relative name", "Save Format v1.0\n@begin Targets\n 0 \"sub\\a:b.qxt\";\n@end;\n", u"Line 3"},
      {"a default target that names no file", "Save Format v1.0\n@begin Targets\n@end;\nDefaultTarget \"x:y:z\";\n",
       u"Line 4"},
      {"line too long", "Save Format v1.0\n@begin targets\n 0 \"" + std::string(10300, 'a') + "\";\n@end;\n",
       u"longer than 10,240"},
      {"binary", std::string("@begin targets\0\x01\x02\n", 18), u"not a text file"},
      {"not UTF-8", "Save Format v1.0\n@begin targets\n 0 \"\xFF\xFE.qxt\";\n@end;\n", u"not a text file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The same file is overwritten for each case, so the cases cannot be told apart by path; the
    // trace names the one that failed.
    MakeFile("bad.qxw", c.contents);
    std::u16string problem = m_host->OpenWorkspace(Path(u"bad.qxw"));
    EXPECT_NE(std::u16string::npos, problem.find(c.problem)) << text::ToUtf8(problem);
    EXPECT_FALSE(m_host->HasWorkspace());
    auto problems = m_host->TakeProblems();
    // Exactly one problem for each case, the same text that the call returned. Taking the problems
    // also has to empty the host's list, or the second case would already find two.
    ASSERT_EQ(1u, problems.size());
    EXPECT_EQ(problem, problems[0]);
  }
  // A path with no file and an empty path are both answered with a message, not with the empty
  // text that means success.
  EXPECT_NE(u"", m_host->OpenWorkspace(Path(u"missing.qxw")));
  EXPECT_NE(u"", m_host->OpenWorkspace(u""));
  // A line of exactly 10,240 characters is still taken.
  MakeFile("long.qxw", "Save Format v1.0\n@begin targets\n 0 \"app.qxt\"" + std::string(10240 - 14, ' ') + "\n@end;\n");
  EXPECT_EQ(u"", m_host->OpenWorkspace(Path(u"long.qxw")));
}

// The block ends only at a line of its own; a target whose name holds the marker is a target like any other.
TEST_F(WorkspaceTest, TargetNamesHoldingTheMarkersAreTargets) {
  // The end marker is taken in any case, with blanks around it and with or without the semicolon.
  // In the last case the relative path is put behind the workspace's folder while the full path
  // stands by itself: "T:/b.qxt" gives T:\b.qxt, both with backslashes.
  const struct {
    const char* name;
    std::string contents;
    std::vector<std::u16string> targets;
  } kCases[] = {
      {"the end marker in a name", "Save Format v1.0\r\n@begin Targets\r\n 0 \"my@endgame.qxt\";\r\n@end;\r\n",
       {Path(u"my@endgame.qxt")}},
      {"the begin marker in a name", "Save Format v1.0\n@begin Targets\n 0 \"@begin targets.qxt\";\n  @END  \n",
       {Path(u"@begin targets.qxt")}},
      {"forward slashes and a full path", "Save Format v1.0\n@begin Targets\n 0 \"sub/a.qxt\";\n 0 \"T:/b.qxt\";\n@end\n",
       {Path(u"sub\\a.qxt"), Path(u"b.qxt")}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeFile("marks.qxw", c.contents);
    qxhost::WorkspaceDefinition read;
    // Only the definition is read, without opening the workspace, so the targets need not exist.
    ASSERT_EQ(u"", qxhost::ReadWorkspaceFile(Path(u"marks.qxw"), read));
    EXPECT_EQ(c.targets, read.targets);
  }
}

TEST_F(WorkspaceTest, MissingTargetsAndLibrariesAreReported) {
  MakeFile("app.qxl", "");
  // Each target brings one problem of its own: app.qxt lists a library that does not exist,
  // lost.qxt is never written, and nolib.qxt names no application library. The problems are
  // expected in the order of the targets.
  MakeFile("app.qxt", "appname \"app\";\napplib \"app.qxl\";\nliblist \"gone.qxl;app.qxl\";\n");
  MakeFile("nolib.qxt", "appname \"x\";\n");
  MakeFile("ws.qxw", "Save Format v1.0\n@begin targets\n 0 \"app.qxt\";\n 0 \"lost.qxt\";\n 0 \"nolib.qxt\";\n@end;\n");
  // Faults in targets or libraries do not stop the workspace from opening; the call still returns
  // the empty text and the faults are collected beside it.
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"ws.qxw")));
  auto problems = m_host->TakeProblems();
  ASSERT_EQ(3u, problems.size());
  EXPECT_NE(std::u16string::npos, problems[0].find(Path(u"gone.qxl")));
  EXPECT_NE(std::u16string::npos, problems[1].find(Path(u"lost.qxt")));
  EXPECT_NE(std::u16string::npos, problems[2].find(u"no application library"));
  // The problems also reach the output window; every target stays listed in file order.
  EXPECT_EQ(problems, m_host->OutputLines(u"Default"));
  IUnknown* workspace = Workspace();
  IUnknown* lost = nullptr;
  // The target is still found by its label though its file could not be read; reading it again
  // fails as long as the file is missing.
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(workspace, 9, static_cast<LPCWSTR>(u"lost"), &lost));
  EXPECT_EQ(E_FAIL, CallSlot<HRESULT>(workspace, 11, lost));
  lost->Release();
  workspace->Release();
}

// The application library is in the library list as well: a missing one is reported once, and a folder in its
// place as what it is.
TEST_F(WorkspaceTest, ALibraryIsReportedOnceAndAFolderAsAFolder) {
  // A folder under the library's name tells the two messages apart: a plain test for existence
  // would pass here. app.qxl is not created at all.
  std::filesystem::create_directories(HostPath() / "shared.qxl");
  MakeFile("app.qxt", "appname \"app\";\napplib \"app.qxl\";\nliblist \"app.qxl;shared.qxl\";\n");
  MakeFile("ws.qxw", "Save Format v1.0\n@begin targets\n 0 \"app.qxt\";\n@end;\n");
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"ws.qxw")));
  // Two messages from three mentions: app.qxl stands in both applib and liblist, but is named
  // once.
  EXPECT_EQ((std::vector<std::u16string>{
                u"The library " + Path(u"app.qxl") + u" of the target " + Path(u"app.qxt") + u" does not exist.",
                u"The library " + Path(u"shared.qxl") + u" of the target " + Path(u"app.qxt") +
                    u" is a folder, not a library."}),
            m_host->TakeProblems());
}

TEST_F(WorkspaceTest, AddTargetWritesTheWorkspace) {
  WriteSample();
  auto* adder = QueryService<IUnknown>(Services(), IID_IQX_AddTargetService);
  // Starts at -1, a value the call is not expected to give, so that the 0 checked below must have
  // been written by it.
  LONG added = -1;
  EXPECT_EQ(S_FALSE, CallSlot<HRESULT>(adder, 3, Path(u"app.qxt").c_str(), &added));  // no workspace yet
  EXPECT_EQ(0, added);
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  // The target file has to exist before it is added; none.qxt further down, which has no file, is
  // turned away with S_FALSE.
  ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"third.qxt"), u"third", Path(u"app.qxl"), {}}));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(adder, 3, Path(u"third.qxt").c_str(), &added));
  EXPECT_EQ(1, added);
  EXPECT_EQ(S_FALSE, CallSlot<HRESULT>(adder, 3, Path(u"third.qxt").c_str(), &added));  // already there
  EXPECT_EQ(S_FALSE, CallSlot<HRESULT>(adder, 3, Path(u"none.qxt").c_str(), &added));
  adder->Release();
  // Read back by a fresh host.
  m_host.reset();
  // The old host is let go first, so the new one has nothing but the file on disk to read the
  // added target from.
  m_host = qxhost::IdeHost::Create();
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  qxhost::WorkspaceDefinition read;
  ASSERT_EQ(u"", qxhost::ReadWorkspaceFile(Path(u"demo.qxw"), read));
  // The new target goes to the end of the list, and adding it leaves the current target as it was.
  EXPECT_EQ((std::vector<std::u16string>{Path(u"app.qxt"), Path(u"sub\\tools.qxt"), Path(u"third.qxt")}), read.targets);
  EXPECT_EQ(Path(u"sub\\tools.qxt"), read.currentTarget);
}

TEST_F(WorkspaceTest, EngineReopensTheWorkspaceThroughTheSystemLibrary) {
  WriteSample();
  // These functions answer 1 for success and 0 for failure, not an HRESULT. No host is passed in,
  // yet the fixture's host is the one that must open and close the workspace.
  EXPECT_EQ(1, QX_OpenWorkspace_SrcCtrl(nullptr, Path(u"demo.qxw").c_str()));
  EXPECT_TRUE(m_host->HasWorkspace());
  EXPECT_EQ(1, QX_CloseWorkspace_SrcCtrl(nullptr));
  EXPECT_FALSE(m_host->HasWorkspace());
  EXPECT_EQ(0, QX_CloseWorkspace_SrcCtrl(nullptr));  // nothing was open
  EXPECT_EQ(0, QX_OpenWorkspace_SrcCtrl(nullptr, Path(u"none.qxw").c_str()));
}

}  // namespace

namespace {

TEST_F(WorkspaceTest, ATargetsKindAndFolderAreItsOwnLines) {
  MakeFile("app.qxl", "");
  MakeFile("site/index.html", "");
  // A target with no application library and no list; what it has instead is a kind and a folder,
  // set below.
  TargetDefinition site{Path(u"site.qxt"), u"site", {}, {}};
  site.kind = 4;
  site.folder = Path(u"site");
  ASSERT_TRUE(qxhost::WriteTargetFile(site));
  // The library is listed twice on purpose: the list text expected below repeats it, so duplicates
  // must survive writing and reading.
  ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", Path(u"app.qxl"), {Path(u"app.qxl"), Path(u"app.qxl")}}));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt"), Path(u"site.qxt")}, {}}));
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  struct Case {
    const char16_t* target;
    LONG kind;
    LONG listFlag;
    std::u16string list;
    bool folderInterfaces;
  } cases[] = {
      {u"app", 0, 1, Path(u"app.qxl") + u";" + Path(u"app.qxl"), false},
      {u"site", 4, 0, u"", true},
  };
  auto* workspace = static_cast<IQX_Workspace*>(Workspace());
  for (const Case& test : cases) {
    IQX_Target* target = nullptr;
    ASSERT_EQ(S_OK, workspace->FindTarget(test.target, &target));
    LONG value = -1;
    EXPECT_EQ(S_OK, target->GetKind(&value));
    EXPECT_EQ(test.kind, value);
    // The same variable is used again without a reset. The check still holds because kind and flag
    // differ in both cases, 0 and 1 for app, 4 and 0 for site, so a value left from the kind would
    // be noticed.
    EXPECT_EQ(S_OK, target->GetLibraryListFlag(&value));
    EXPECT_EQ(test.listFlag, value);
    IStringObject* text = nullptr;
    ASSERT_EQ(S_OK, target->GetLibraryListText(&text));
    EXPECT_EQ(test.list, TextOf(text));
    for (const IID* id : {&IID_IQX_TargetFolder, &IID_IQX_TargetDeployFolder}) {
      IQX_TargetFolder* folder = nullptr;
      // Only the target with a folder answers these two interfaces. For the other one the query
      // must fail and leave the pointer null, which the next line relies on to skip the rest.
      EXPECT_EQ(test.folderInterfaces, SUCCEEDED(target->QueryInterface(*id, reinterpret_cast<void**>(&folder))));
      if (!folder) continue;
      ASSERT_EQ(S_OK, folder->GetFolder(&text));
      EXPECT_EQ(Path(u"site"), TextOf(text));
      folder->Release();
    }
    // Every target's settings interface gives its file at slot 5.
    IUnknown* settings = nullptr;
    ASSERT_EQ(S_OK, target->QueryInterface(kTargetSettingsService, reinterpret_cast<void**>(&settings)));
    // This interface is not the one in ATargetsSettingsInterfaceIsItsOwn: there slot 5 gives the
    // library list, here the path of the target file.
    ASSERT_EQ(S_OK, CallSlot<HRESULT>(settings, 5, &text));
    EXPECT_EQ(Path(std::u16string(test.target) + u".qxt"), TextOf(text));
    settings->Release();
    target->Release();
  }
  workspace->Release();
}

TEST_F(WorkspaceTest, AProjectOpensInProjectModeAndTheApplicationObjectAnswersIt) {
  MakeFile("gt/a.qxl", "");
  // One library to a line. The blank line is skipped and the spaces around the second path are cut
  // off; a.qxl is taken relative to the project's folder, while the full path stays as it is.
  MakeFile("gt/gt.gtp", "a.qxl\n\n  T:\\gt\\b.qxl  \n");
  EXPECT_NE(u"", m_host->OpenProject(Path(u"gt\\gt.gtp"))) << "not in project mode";
  m_host->Context()->ContextFlags = kContextGridletProject;
  // The refused call before must have left no application object behind; setting the flag alone
  // does not make one either.
  EXPECT_EQ(nullptr, m_host->Context()->application);
  ASSERT_EQ(u"", m_host->OpenProject(Path(u"gt\\gt.gtp")));
  IUnknown* application = m_host->Context()->application;
  ASSERT_NE(nullptr, application);
  IQX_IdeProject* project = nullptr;
  ASSERT_EQ(S_OK, application->QueryInterface(IID_IQX_IdeProject, reinterpret_cast<void**>(&project)));
  IQX_IdeProject* offered = QueryService<IQX_IdeProject>(Services(), IID_IQX_IdeProject);
  // The application object and the service container must hand out the same project. The service's
  // pointer is released on its own, and only if there is one, since the check above does not end
  // the test.
  EXPECT_EQ(project, offered);
  if (offered) offered->Release();
  IStringObject* text = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(project, 5, &text));
  EXPECT_EQ(Path(u"gt\\gt.gtp"), TextOf(text));
  IQX_WorkspaceInfo* info = nullptr;
  ASSERT_EQ(S_OK, project->QueryInterface(IID_IQX_ProjectInfo, reinterpret_cast<void**>(&info)));
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(info, 4, &text));
  // The folder is shown without a closing backslash, unlike the root in the workspace's text,
  // "demo (T:\)", where it belongs to the drive.
  EXPECT_EQ(u"gt (T:\\gt)", TextOf(text));
  info->Release();
  qxhost::ProjectDefinition read;
  ASSERT_EQ(u"", qxhost::ReadProjectFile(Path(u"gt\\gt.gtp"), read));
  // b.qxl was never created, so reading a project does not ask whether its libraries exist.
  EXPECT_EQ((std::vector<std::u16string>{Path(u"gt\\a.qxl"), Path(u"gt\\b.qxl")}), read.libraries);
  project->Release();
  EXPECT_TRUE(m_host->CloseProject());
  EXPECT_EQ(nullptr, m_host->Context()->application);
  IUnknown* none = nullptr;
  // Closing the project also withdraws its service; before, the same query gave the project.
  EXPECT_NE(S_OK, Services()->QueryService(IID_IQX_IdeProject, reinterpret_cast<void**>(&none)));
}

TEST_F(WorkspaceTest, AnOpenProjectGivesTheIdesRecordASessionOverItsLibraries) {
  // Writing the project file comes first because it also makes the gt folder in which the
  // libraries are then created.
  MakeFile("gt/gt.gtp", "a.qxl\nb.qxl\n");
  for (const char16_t* name : {u"a.qxl", u"b.qxl"})
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, Path(u"gt\\" + std::u16string(name)).c_str(), u"a project library"));
  IdeContext* context = m_host->Context();
  context->ContextFlags = kContextGridletProject;
  // Remembered before the project opens, since opening puts the session's compiler in its place
  // and closing has to bring this one back.
  void* ownCompiler = context->compiler;
  EXPECT_EQ(nullptr, context->vm);
  ASSERT_EQ(u"", m_host->OpenProject(Path(u"gt\\gt.gtp")));
  ASSERT_NE(nullptr, context->vm);
  EXPECT_NE(nullptr, context->targetRecord);
  EXPECT_NE(ownCompiler, context->compiler) << "the session's own compiler";
  HMODULE machine = LoadLibraryW(u"qxvm190.dll");
  ASSERT_NE(nullptr, machine);
  using ListFunction = LPWSTR* (*)(void*, LONG*);
  using FreeFunction = void (*)(void*, void*);
  // The step through void (*)() keeps compilers that warn about casts between unlike function
  // types quiet.
  auto list = reinterpret_cast<ListFunction>(reinterpret_cast<void (*)()>(GetProcAddress(machine, "VmGetLibraryList")));
  auto release = reinterpret_cast<FreeFunction>(reinterpret_cast<void (*)()>(GetProcAddress(machine, "VmFree")));
  ASSERT_TRUE(list && release);
  LONG count = 0;
  LPWSTR* libraries = list(context->vm, &count);
  std::vector<std::u16string> listed;
  // The names are copied before the array is given back to the session that made it. A null array
  // is not read, and leaves the list empty for the size check below.
  for (LONG i = 0; libraries && i < count; ++i) listed.emplace_back(libraries[i]);
  release(context->vm, libraries);
  FreeLibrary(machine);
  // At least two, not exactly two: the session may list more libraries, but the project's own must
  // come first and in file order. The assertion also guards the two index accesses that follow.
  ASSERT_LE(2u, listed.size());
  EXPECT_EQ(Path(u"gt\\a.qxl"), listed[0]);
  EXPECT_EQ(Path(u"gt\\b.qxl"), listed[1]);
  EXPECT_TRUE(m_host->CloseProject());
  EXPECT_EQ(nullptr, context->vm);
  EXPECT_EQ(nullptr, context->targetRecord);
  EXPECT_EQ(ownCompiler, context->compiler);
}

}  // namespace
