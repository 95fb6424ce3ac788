// real_clients_fixture.h - an engine on the real Git and Subversion client libraries, with repositories in
// the test's own drive and the tools' configuration kept inside the test's home.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine_fixture.h"
#include "testkit/sample_repositories.h"
#include "clients/git_client.h"
#include "settings/reg_info.h"
#include "clients/status_converters.h"

namespace enginetest {

using namespace SourceControlNS;

using Texts = std::vector<std::u16string>;

class RealClientTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Neither the tools nor the libraries may read or write the user's own configuration.
    m_tools = std::make_unique<testkit::ToolEnvironment>(Home());
  }

  void TearDown() override {
    EngineTest::TearDown();
    m_tools.reset();
  }

  // Runs a tool in the drive's folder; the test fails when it fails.
  std::string Tool(const std::string& command) { return testkit::RunTool(HostPath(), command); }
  std::string Svn(const std::string& arguments) {
    return Tool(testkit::SvnCommand(Home(), arguments));
  }
  std::string SvnUrl(const std::string& inside = "") const {
    const std::string url = "file://" + (HostPath() / "repo").string();
    return inside.empty() ? url : url + "/" + inside;
  }

  void Write(std::u16string_view relative, const std::string& content) { MakeFile(relative, content); }
  std::string Read(std::u16string_view relative) {
    std::ifstream in(HostPath(relative), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  // The one record the viewer wrote, waited for: the engine does not wait for the viewer.
  // A program that is built beside the test programs, by its Windows path.
  static std::u16string BesideTests(const std::u16string& name) {
    WCHAR program[MAX_PATH] = {};
    std::u16string self(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
    return self.substr(0, self.rfind(u'\\') + 1) + name;
  }

  std::string TakeViewerRecord() {
    const std::filesystem::path folder = Home() / "viewers";
    for (int i = 0; i < 500; ++i) {
      if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
          std::string content = HostFileText(entry.path());
          if (content.find("\noutput:\n") == std::string::npos) continue;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the record's last write
          content = HostFileText(entry.path());
          std::filesystem::remove(entry.path());
          return content;
        }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the viewer wrote no record";
    return {};
  }
  static std::string HostFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Stores the workspace's settings as the painter's settings dialog would have.
  void SaveWorkspaceSettings(const std::u16string& workspace, const std::vector<std::pair<std::u16string, std::u16string>>& settings) {
    for (const auto& [name, value] : settings) State().SetText(name, value);
    ASSERT_EQ(0, Helper().GetObjectAs<CSourceControlRegInfo>(kRegInfoName)->Save(workspace));
    State().ClearSettings();
  }

 private:
  std::unique_ptr<testkit::ToolEnvironment> m_tools;
};

class RealGitTest : public RealClientTest {
 protected:
  void SetUp() override {
    RealClientTest::SetUp();
    Tool("git init -q --bare remote.git");
  }

  // The engine's state of a file as the Git client and the converter tell it.
  static LONG EngineStatus(CGitClient& client, const std::u16string& path) {
    LONG flags = -1;
    if (client.GetFileStatus(path.c_str(), &flags) != 0) return -1;
    return CGitFileStatusConverter().FromClientStatus(flags);
  }

  // Another developer's change, pushed with the git tool.
  void PushFromElsewhere(const std::string& file, const std::string& content) {
    Tool("rm -rf elsewhere && git clone -q remote.git elsewhere");
    Write(u"elsewhere\\" + text::FromUtf8(file), content);
    Tool("cd elsewhere && git add -A && git -c user.name=Other -c user.email=other@example.org commit -q -m other "
         "&& git push -q origin HEAD");
  }
};

}  // namespace enginetest
