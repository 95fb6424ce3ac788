// sample_repositories.h - a workspace folder put under source control as a team would have it: under Git a
// bare remote with the folder pushed and a clone of it, under Subversion a repository made by svnadmin with
// the folder imported and a working copy checked out. The tools run for real; their configuration stays in
// the test's home.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// While it lives, Git and Subversion read and write their configuration inside the home folder only and
// never prompt.
class ToolEnvironment {
 public:
  explicit ToolEnvironment(const std::filesystem::path& home);
  ~ToolEnvironment();
  ToolEnvironment(const ToolEnvironment&) = delete;
  ToolEnvironment& operator=(const ToolEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Runs a shell command in the folder; a failure fails the test with the command and its output. The output.
std::string RunTool(const std::filesystem::path& folder, const std::string& command);

// The author every sample commit and clone uses.
inline constexpr char kSampleAuthor[] = "Ann Author";
inline constexpr char kSampleEmail[] = "ann@example.org";

// root/remote.git, a bare repository holding the seed folder's files in one commit on "master", and
// root/<clone>, a clone of it with the sample author configured.
void MakeGitSample(const std::filesystem::path& root, const std::filesystem::path& seed,
                   const std::string& clone = "ws");

// root/repo, made by svnadmin, with the seed folder's files imported at its top, and root/<checkout>, a
// working copy of it reached by file://. Its URL is "file://<root>/repo".
void MakeSvnSample(const std::filesystem::path& root, const std::filesystem::path& seed,
                   const std::string& checkout = "ws");
std::string SvnFileUrl(const std::filesystem::path& root);
// The svn tool with its configuration in the home folder, never interactive.
std::string SvnCommand(const std::filesystem::path& home, const std::string& arguments);

}  // namespace testkit
