// sample_repositories.cpp - sample workspaces under Git and Subversion, made with the tools themselves.
#include "testkit/sample_repositories.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testkit {
namespace {

// Builds small Git and Subversion workspaces by running the real command-line tools through the
// shell. The sample makers compose command lines from quoted paths and hand each one to RunTool,
// which records a failing command as a non-fatal test failure, so the steps after it still run.
// ToolEnvironment changes the environment of the whole process, so it has to be alive before a
// sample is made for the tools to see its home.
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

ToolEnvironment::ToolEnvironment(const std::filesystem::path& home) {
  const std::string folder = home.string();
  const std::pair<const char*, std::string> environment[] = {
      {"HOME", folder},
      {"XDG_CONFIG_HOME", folder + "/.config"},
      {"GIT_CONFIG_NOSYSTEM", "1"},
      {"GIT_CONFIG_GLOBAL", folder + "/gitconfig"},
      {"GIT_TERMINAL_PROMPT", "0"},
  };
  // The old value is saved before it is overwritten, and nullopt marks a variable that was not
  // set, so the destructor removes it again instead of leaving it empty.
  for (const auto& [name, value] : environment) {
    const char* old = std::getenv(name);
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
}

ToolEnvironment::~ToolEnvironment() {
  for (const auto& [name, value] : m_saved) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

std::string RunTool(const std::filesystem::path& folder, const std::string& command) {
  const std::string line = "cd " + Quoted(folder) + " && " + command + " 2>&1";
  FILE* pipe = ::popen(line.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose returns a wait status, not the bare exit code, so a command that exits with 1 shows up
  // as 256 in the failure; -1 also covers a pipe that never opened.
  const int status = pipe ? ::pclose(pipe) : -1;
  EXPECT_EQ(0, status) << line << "\n" << output;
  return output;
}

void MakeGitSample(const std::filesystem::path& root, const std::filesystem::path& seed, const std::string& clone) {
  const std::string author = std::string("-c user.name='") + kSampleAuthor + "' -c user.email=" + kSampleEmail;
  RunTool(root, "git init -q --bare remote.git");
  // Pushing HEAD to a full ref name gives the remote a "master" branch whatever name git init
  // chose for the local one.
  RunTool(seed, "git init -q && git add -A && git " + author + " commit -q -m seed && git push -q " +
                    Quoted(root / "remote.git") + " HEAD:refs/heads/master");
  RunTool(root, "git clone -q remote.git " + clone + " && cd " + clone + " && git config user.name '" + kSampleAuthor +
                    "' && git config user.email " + kSampleEmail);
}

std::string SvnFileUrl(const std::filesystem::path& root) { return "file://" + (root / "repo").string(); }

std::string SvnCommand(const std::filesystem::path& home, const std::string& arguments) {
  return "svn --non-interactive --config-dir " + Quoted(home / "svn-tool") + " " + arguments;
}

void MakeSvnSample(const std::filesystem::path& root, const std::filesystem::path& seed, const std::string& checkout) {
  // Under a live ToolEnvironment HOME is the test's folder, so svn keeps its settings there; root
  // stands in when HOME is unset.
  const std::filesystem::path home = std::getenv("HOME") ? std::filesystem::path(std::getenv("HOME")) : root;
  RunTool(root, "svnadmin create repo");
  RunTool(root, SvnCommand(home, "import -q -m seed " + Quoted(seed) + " " + SvnFileUrl(root)));
  RunTool(root, SvnCommand(home, "checkout -q " + SvnFileUrl(root) + " " + checkout));
}

}  // namespace testkit
