// git_workspace_fixture.h - a clone of a bare remote that holds the sample workspace with the sources of its
// main library, opened in the IDE, with workspace, target and file items for the commands' selections.
#pragma once

#include <gtest/gtest.h>

#include <qxsys190/ide_messages.h>

#include "bridges/painter_bridge.h"
#include "clients/git_client.h"
#include "clients/status_converters.h"
#include "workspace_tasks_fixture.h"

namespace enginetest {

// Written with forward slashes and a closing one, so that file names can be appended for git and
// the shell. SourcePath spells the same folder with backslashes for the engine.
inline const std::string kSources = "ws_objects/app.qxl.src/";

// SetUp builds a seed workspace, exports its sources, pushes both to a bare remote and opens a
// clone of it in the IDE. Tests work in "ws", and ChangeElsewhere plays the other developer.
class GitWorkspaceTaskTest : public WorkspaceTaskTest {
 protected:
  void SetUp() override {
    WorkspaceTaskTest::SetUp();
    Tool("git init -q --bare remote.git");
    WriteSample("seed");
    auto compiler = CreatePainterCompiler();
    ASSERT_TRUE(compiler);
    LONG error = 0;
    // The sources are exported before the seed is committed, so the remote holds the library and
    // its sources from the same state.
    ASSERT_EQ(1, compiler->ExportLibrarySources(Path(u"seed\\app.qxl").c_str(),
                                                Path(u"seed\\ws_objects\\app.qxl.src").c_str(), &error, 4));
    // The push names the branch on the remote, so it does not matter what git calls the first
    // branch of a new repository.
    Tool("cd seed && git init -q && git add -A && " + Commit("seed") + " && git push -q ../remote.git HEAD:refs/heads/master");
    m_source = FirstSource();
    ASSERT_FALSE(m_source.empty());
    m_client = new CGitClient();
    ASSERT_EQ(0, m_client->Clone(Path(u"remote.git").c_str(), Path(u"ws").c_str(), nullptr, nullptr));
    ASSERT_EQ(0, m_client->SaveSignatureConfig(u"Ann Author", u"ann@example.org"));
    State().SetText(u"Type", u"Git");
    Helper().SetObject(kGitClientName, m_client);
    Helper().SetObject(kStatusConverterName, new CGitFileStatusConverter());
    m_workspace->SetPath(Path(u"ws\\sample.qxw"));
    ASSERT_EQ(u"", m_ide->OpenWorkspace(Path(u"ws\\sample.qxw")));
    m_fake->workspaceItems = {&m_workspaceItem};
    m_fake->targetItems = {&m_targetItem};
    m_fake->itemPaths[&m_targetItem] = Path(u"ws\\app.qxt");
    m_fake->itemTarget = Path(u"ws\\app.qxt");
    // Opening the workspace leaves events and perhaps compiler calls behind. Both records are
    // emptied so that tests count only what their own commands cause.
    qxsys::TakeIdeEvents();
    m_fake->compilerCalls.clear();
  }

  // The author is given on the command line, so no configuration is needed. The message is not
  // quoted and must therefore be a single word.
  static std::string Commit(const std::string& message) {
    return "git -c user.name=Other -c user.email=other@example.org commit -q -m " + message;
  }
  // Returns an empty name when no .srw file was exported, which SetUp turns into a failure.
  std::string FirstSource() {
    for (const auto& entry : std::filesystem::directory_iterator(HostPath() / "seed" / kSources))
      if (entry.path().extension() == ".srw") return entry.path().filename().string();
    return {};
  }
  // Another developer's change of the files, pushed.
  void ChangeElsewhere(const std::vector<std::string>& files) {
    // Each call starts from a new clone, so the push builds on the remote's present state even
    // after earlier pushes.
    Tool("rm -rf elsewhere && git clone -q remote.git elsewhere");
    for (const auto& file : files) Tool("cd elsewhere && printf '\\r\\n// other\\r\\n' >> " + file);
    Tool("cd elsewhere && git add -A && " + Commit("other") + " && git push -q origin HEAD");
  }
  std::u16string SourcePath() const { return Path(u"ws\\ws_objects\\app.qxl.src\\" + text::FromUtf8(m_source)); }
  // A call is written as mode, first and second argument with spaces between, so an empty second
  // argument leaves a space at the end.
  std::vector<std::string> Calls(const std::string& operation) {
    std::vector<std::string> found;
    for (const auto& call : m_fake->compilerCalls)
      if (call.operation == operation)
        found.push_back(std::to_string(call.mode) + " " + text::ToUtf8(call.first) + " " + text::ToUtf8(call.second));
    return found;
  }
  // The events are taken out as they are counted, so a second call reports only later reopenings.
  size_t Reopens() { return TakeIdeEvents("QX_OpenWorkspace_SrcCtrl").size(); }

  // The selections keep the addresses of these items, so the items are declared first and are
  // destroyed last.
  FakeItem m_workspaceItem, m_targetItem, m_fileItem;
  FakeSelection m_workspaceSelection{{&m_workspaceItem}}, m_targetSelection{{&m_targetItem}},
      m_fileSelection{{&m_fileItem}};
  CGitClient* m_client = nullptr;  // owned by the engine's context
  std::string m_source;
};

}  // namespace enginetest
