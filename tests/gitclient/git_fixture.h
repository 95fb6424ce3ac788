// git_fixture.h - real repositories in a sandbox: drive T: on a temporary folder, a bare remote, and the git
// program as an independent witness of what the library did.
#pragma once

#include <git2.h>
#include <gitclient.h>

#include <optional>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace gittest {

class GitFixture : public testkit::Sandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "T:\<relative>" with backslashes, the form callers use.
  static std::string Win(const std::string& relative);
  std::string Host(const std::string& relative) const;

  void Write(const std::string& relative, const std::string& content) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

  // Runs git in a folder below the drive; fails the test when git fails unless allowed to.
  std::string Git(const std::string& folder, const std::string& args, bool mayFail = false) const;
  // The id HEAD (or another revision) names, by the git program.
  std::string Rev(const std::string& folder, const std::string& revision = "HEAD") const;

  // A new work tree with a signature set, closed when the test ends.
  GitRepoHandle NewRepo(const std::string& folder);
  GitRepoHandle Open(const std::string& folder);
  // A clone of the bare remote "remote.git", with a signature and the remote as its server.
  GitRepoHandle CloneRemote(const std::string& folder);
  // Keeps a handle the library gave for closing at the end.
  GitRepoHandle Track(GitRepoHandle handle);

  // Writes, adds and commits files through the library.
  void CommitFiles(GitRepoHandle repo, const std::string& folder, const std::vector<std::string>& files,
                   const std::string& content, const std::string& message = "change");
  // Another developer's commit, made and pushed with the git program in a clone of its own.
  void PushFromElsewhere(const std::string& file, const std::string& content);

  static std::string LastError();

  std::string m_root;

 private:
  std::unique_ptr<testkit::TempFolder> m_drive;
  std::vector<GitRepoHandle> m_handles;
  int m_elsewhere = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnvironment;
};

// A path list the way the adapter builds it: an array of pointers to UTF-8 texts.
class PathArray {
 public:
  PathArray(std::initializer_list<std::string> paths) : m_paths(paths) { Point(); }
  explicit PathArray(std::vector<std::string> paths) : m_paths(std::move(paths)) { Point(); }
  const char* const* Data() const { return m_pointers.data(); }
  int Count() const { return static_cast<int>(m_pointers.size()); }

 private:
  void Point() {
    for (auto& p : m_paths) m_pointers.push_back(p.c_str());
  }
  std::vector<std::string> m_paths;
  std::vector<const char*> m_pointers;
};

// The status flags of one file, or the failure code when status_select fails.
long long StatusOf(GitRepoHandle repo, const std::string& path);

// Collects what progress callbacks report.
struct Progress {
  std::vector<std::string> paths;
  std::vector<unsigned int> statuses;
  std::vector<std::pair<int, int>> counts;
  int stopAfter = -1;  // a file callback asks to stop at this call

  static int OnFile(const char* path, void* context);
  static void OnFileProgress(const char* path, int completed, int total, unsigned int status, void* context);
  static int OnTransfer(int current, int total, void* context);
};

}  // namespace gittest
