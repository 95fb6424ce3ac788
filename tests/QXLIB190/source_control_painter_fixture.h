// source_control_painter_fixture.h - the sample workspace under Git or Subversion, the real engine attached to the
// IDE with the settings the workspace upload leaves, and the library painter open in single-view mode 1025:
// what a person has in front of them before a source-control command.
#pragma once

#include <memory>
#include <string>

#include "painter_fixture.h"
#include "sourcecontrol_interfaces.h"
#include "testkit/sample_repositories.h"
#include "testkit/svn_server.h"

namespace sctest {

// The registry key under which the IDE keeps the engine's workspace settings.
inline constexpr char16_t kSettingsKey[] = u"Software\\Orvanta\\190\\SourceControl";

class SourceControlPainterTest : public paintertest::PainterTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The workspace T:\ws\sample.qxw is a clone of T:\remote.git, opened with the engine on Git.
  void UseGit();
  // The workspace T:\ws\sample.qxw is a working copy of T:\repo, by file:// or, with a server, through
  // svnserve as "ann" (users "ann" and "bob").
  void UseSvn(bool throughServer = false);
  // The workspace T:\ws\sample.qxw under no source control, the engine attached; an empty bare remote
  // T:\remote.git and an empty Subversion repository T:\repo wait for it.
  void UseNoSystem();

  std::u16string Workspace() const { return Path(u"ws\\sample.qxw"); }
  // Runs git or svn in the clone or working copy; the output.
  std::string Git(const std::string& arguments) const;
  std::string Svn(const std::string& arguments) const;
  // Appends a line to a file of the clone or working copy, as an edit would.
  void Edit(const std::string& relative, const std::string& line = "// changed") const;

  HMODULE Engine() const { return m_engine; }
  SourceControlNS::IHelper* Helper() const { return m_helper; }

 private:
  void WriteSampleSources();
  void AttachEngine(LONG system, const std::u16string& url, const std::u16string& user,
                    const std::u16string& password);

  std::unique_ptr<testkit::ToolEnvironment> m_tools;
  std::unique_ptr<testkit::SvnServer> m_server;
  HMODULE m_engine = nullptr;
  HMODULE m_previousEngine = nullptr;
  SourceControlNS::IHelper* m_helper = nullptr;
  IUnknown* m_workspaceObject = nullptr;
  SourceControlNS::SourceControlHostRecord m_record{};
};

}  // namespace sctest
