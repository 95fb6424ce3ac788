// git_fixture.cpp - sandboxed repositories for the Git client library's tests.
#include "git_fixture.h"

#include <git2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gittest {

namespace fs = std::filesystem;

void GitFixture::SetUp() {
  Sandbox::SetUp();
  // Nothing of the user's own Git configuration may reach the tests, nor the tests reach it.
  std::string home = Home().string();
  fs::create_directories(home + "/tmp");
  const std::pair<const char*, std::string> environment[] = {
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + "/.config"},
      {"GIT_CONFIG_NOSYSTEM", "1"},
      {"GIT_CONFIG_GLOBAL", home + "/gitconfig"},
      {"GIT_TERMINAL_PROMPT", "0"},
      {"TMPDIR", home + "/tmp"},  // the library's temporary copies stay in the sandbox
  };
  for (auto& [name, value] : environment) {
    const char* old = std::getenv(name);
    m_savedEnvironment.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  ASSERT_GE(libgit_int(), 0);
  for (int level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL,
                    GIT_CONFIG_LEVEL_PROGRAMDATA})
    ASSERT_EQ(0, git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, home.c_str()));

  m_drive = std::make_unique<testkit::TempFolder>();
  m_root = m_drive->Path().string();
  platform::MapDrive(u'T', m_root);
  Git("", "init -q --bare remote.git");
}

void GitFixture::TearDown() {
  for (GitRepoHandle handle : m_handles) repository_free(handle);
  m_handles.clear();
  libgit_shutdown();
  platform::UnmapDrive(u'T');
  m_drive.reset();
  for (auto& [name, value] : m_savedEnvironment) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  m_savedEnvironment.clear();
  Sandbox::TearDown();
}

std::string GitFixture::Win(const std::string& relative) {
  std::string path = "T:\\" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string GitFixture::Host(const std::string& relative) const {
  return relative.empty() ? m_root : m_root + "/" + relative;
}

void GitFixture::Write(const std::string& relative, const std::string& content) const {
  fs::path path = Host(relative);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string GitFixture::Read(const std::string& relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool GitFixture::Exists(const std::string& relative) const { return fs::exists(Host(relative)); }

std::string GitFixture::Git(const std::string& folder, const std::string& args, bool mayFail) const {
  std::string command = "git -C '" + Host(folder) + "' " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  int status = pipe ? ::pclose(pipe) : -1;
  if (!mayFail) {
    EXPECT_EQ(0, status) << command << "\n" << out;
  }
  return out;
}

std::string GitFixture::Rev(const std::string& folder, const std::string& revision) const {
  std::string id = Git(folder, "rev-parse " + revision);
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
  return id;
}

GitRepoHandle GitFixture::Track(GitRepoHandle handle) {
  if (handle) m_handles.push_back(handle);
  return handle;
}

GitRepoHandle GitFixture::NewRepo(const std::string& folder) {
  GitRepoHandle repo = nullptr;
  EXPECT_EQ(0, create_local_repo(&repo, Win(folder).c_str())) << LastError();
  EXPECT_EQ(0, savesignatureconfig(repo, "Ann Author", "ann@example.org")) << LastError();
  return Track(repo);
}

GitRepoHandle GitFixture::Open(const std::string& folder) {
  GitRepoHandle repo = nullptr;
  EXPECT_EQ(0, repository_open(&repo, Win(folder).c_str())) << LastError();
  return Track(repo);
}

GitRepoHandle GitFixture::CloneRemote(const std::string& folder) {
  GitRepoHandle repo = nullptr;
  EXPECT_EQ(0, CloneRepository(&repo, Win("remote.git").c_str(), Win(folder).c_str(), nullptr, nullptr))
      << LastError();
  Track(repo);
  EXPECT_EQ(0, savesignatureconfig(repo, "Ann Author", "ann@example.org")) << LastError();
  EXPECT_EQ(0, setserverinfo(repo, Win("remote.git").c_str(), "", "")) << LastError();
  return repo;
}

void GitFixture::CommitFiles(GitRepoHandle repo, const std::string& folder, const std::vector<std::string>& files,
                             const std::string& content, const std::string& message) {
  std::vector<std::string> paths;
  for (auto& file : files) {
    Write(folder + "/" + file, content);
    paths.push_back(Win(folder + "/" + file));
  }
  PathArray list(paths);
  ASSERT_EQ(0, add(repo, list.Data(), list.Count(), nullptr, nullptr)) << LastError();
  ASSERT_EQ(0, commit(repo, list.Data(), list.Count(), message.c_str(), nullptr, nullptr)) << LastError();
}

void GitFixture::PushFromElsewhere(const std::string& file, const std::string& content) {
  std::string folder = "elsewhere" + std::to_string(++m_elsewhere);
  Git("", "clone -q remote.git " + folder);
  Write(folder + "/" + file, content);
  Git(folder, "add -A");
  Git(folder, "-c user.name=Other -c user.email=other@example.org commit -q -m 'from elsewhere'");
  Git(folder, "push -q origin HEAD");
}

std::string GitFixture::LastError() {
  char text[1024];
  int code = last_error_text(text, sizeof text);
  return "last failure " + std::to_string(code) + ": " + text;
}

long long StatusOf(GitRepoHandle repo, const std::string& path) {
  PathArray list{path};
  unsigned int status = 0xdeadbeef;
  int error = status_select(repo, list.Data(), list.Count(), &status);
  return error < 0 ? error : static_cast<long long>(status);
}

int Progress::OnFile(const char* path, void* context) {
  auto* self = static_cast<Progress*>(context);
  self->paths.emplace_back(path);
  return static_cast<int>(self->paths.size()) == self->stopAfter ? 1 : 0;
}

void Progress::OnFileProgress(const char* path, int completed, int total, unsigned int status, void* context) {
  auto* self = static_cast<Progress*>(context);
  self->paths.emplace_back(path);
  self->statuses.push_back(status);
  self->counts.emplace_back(completed, total);
}

int Progress::OnTransfer(int current, int total, void* context) {
  auto* self = static_cast<Progress*>(context);
  self->counts.emplace_back(current, total);
  return static_cast<int>(self->counts.size()) == self->stopAfter ? 1 : 0;
}

}  // namespace gittest
