// The library as the adapter meets it: exports by name, start-up, handles and arguments.
#include <dlfcn.h>

#include <functional>
#include <thread>

#include "git_fixture.h"

namespace gittest {
namespace {

// Checks the library's outer contract: the names it exports, its counted start-up and shut-down,
// and how it treats bad handles and arguments. The first two tests run without the fixture, as
// they need no repository and one of them needs the library not yet started. The HandleTest cases
// work on real repositories and expect error codes where a stale or invented handle could
// otherwise crash the process.
TEST(Exports, EveryExportIsFoundByItsName) {
  Dl_info info{};
  // Finds the file that libgit_int was loaded from, so that dlopen returns the library already in
  // use and no path has to be written here.
  ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&libgit_int), &info));
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, library) << dlerror();
  const char* const names[] = {
      "libgit_int", "libgit_shutdown", "repository_open", "create_local_repo", "repository_close",
      "repository_free", "clone", "add", "commit", "push", "pull", "revert", "resolve", "git_remove",
      "status_select", "CreateStatusListObject", "status_list", "DestoryStatusListObject", "remote_connect",
      "remote_free", "setproxy", "setserverinfo", "getserverinfo", "savesignatureconfig", "getsignatureconfig",
      "IsNeedRevert", "IsNeedMergeCommit", "GetBaseTempFilePath", "GetBaseFileVision", "IsCanShowDiff",
      "IsCanShowLog", "last_error_text",
  };
  for (const char* name : names) EXPECT_NE(nullptr, dlsym(library, name)) << name;
  // "clone" is the library's, not the C library's call of the same name.
  EXPECT_EQ(reinterpret_cast<void*>(&CloneRepository), dlsym(library, "clone"));
  dlclose(library);
}

// The start-up count is returned by both calls: 1 and 2 going up, 1 and 0 coming down. Calls made
// at zero, before the first start or after the last shut-down, give a negative result.
TEST(Exports, NothingRunsBeforeStartUpAndShutDownsBalanceStartUps) {
  // A value other than null, so the check below proves that a failed open clears the caller's
  // handle.
  GitRepoHandle repo = reinterpret_cast<GitRepoHandle>(1);
  EXPECT_LT(repository_open(&repo, "C:\\"), 0);
  EXPECT_EQ(nullptr, repo);
  EXPECT_LT(libgit_shutdown(), 0);
  EXPECT_EQ(1, libgit_int());
  EXPECT_EQ(2, libgit_int());
  EXPECT_EQ(1, libgit_shutdown());
  EXPECT_EQ(0, libgit_shutdown());
  EXPECT_LT(setproxy(nullptr, "", "", "", ""), 0);
}

class HandleTest : public GitFixture {};

// The other arguments are well formed, so a refusal can only be due to the handle. Sixteen calls
// with three handles make 48 combinations, and following the closed or the invented pointer would
// touch memory that is not a repository.
TEST_F(HandleTest, ClosedForeignAndNullHandlesAreRefusedNotFollowed) {
  GitRepoHandle closed = nullptr;
  ASSERT_EQ(0, create_local_repo(&closed, Win("ws").c_str())) << LastError();
  EXPECT_EQ(0, repository_close(closed));
  EXPECT_EQ(0, repository_free(closed));  // after close there is nothing left to free
  Write("ws/a.srw", "a");
  PathArray files{Win("ws/a.srw")};
  char buffer[260];
  unsigned int status = 0;
  GitStatusList* list = CreateStatusListObject();
  // repository_free is left out because it answers 0 for a closed handle, as shown above, where
  // these calls answer GIT_EINVALID.
  const std::pair<const char*, std::function<int(GitRepoHandle)>> calls[] = {
      {"add", [&](GitRepoHandle h) { return add(h, files.Data(), files.Count(), nullptr, nullptr); }},
      {"commit", [&](GitRepoHandle h) { return commit(h, files.Data(), files.Count(), "c", nullptr, nullptr); }},
      {"push", [&](GitRepoHandle h) { return push(h, Win("remote.git").c_str(), nullptr, nullptr); }},
      {"pull", [&](GitRepoHandle h) { return pull(h, files.Data(), files.Count(), nullptr, nullptr); }},
      {"revert", [&](GitRepoHandle h) { return revert(h, files.Data(), files.Count(), nullptr, nullptr); }},
      {"resolve", [&](GitRepoHandle h) { return resolve(h, files.Data(), files.Count(), nullptr, nullptr); }},
      {"git_remove", [&](GitRepoHandle h) { return git_remove(h, files.Data(), files.Count(), 0, nullptr, nullptr); }},
      {"status_select", [&](GitRepoHandle h) { return status_select(h, files.Data(), files.Count(), &status); }},
      {"status_list", [&](GitRepoHandle h) { return status_list(h, files.Data(), files.Count(), 4, list); }},
      {"setserverinfo", [&](GitRepoHandle h) { return setserverinfo(h, Win("remote.git").c_str(), "", ""); }},
      {"getserverinfo", [&](GitRepoHandle h) { return getserverinfo(h, buffer, 260, buffer, 260, buffer, 260); }},
      {"savesignatureconfig", [&](GitRepoHandle h) { return savesignatureconfig(h, "a", "b"); }},
      {"getsignatureconfig", [&](GitRepoHandle h) { return getsignatureconfig(h, buffer, 260, buffer, 260); }},
      {"GetBaseTempFilePath", [&](GitRepoHandle h) { return GetBaseTempFilePath(h, files.Data()[0], buffer, 260); }},
      {"GetBaseFileVision", [&](GitRepoHandle h) { return GetBaseFileVision(h, files.Data()[0], buffer, 260); }},
      {"repository_close", [&](GitRepoHandle h) { return repository_close(h); }},
  };
  const GitRepoHandle handles[] = {closed, nullptr, reinterpret_cast<GitRepoHandle>(0x1234)};
  for (auto& [name, call] : calls) {
    for (GitRepoHandle handle : handles) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(reinterpret_cast<uintptr_t>(handle)));
      EXPECT_EQ(GIT_EINVALID, call(handle));
    }
  }
  // These functions answer a question and do not return an error code, so a bad handle simply
  // means no.
  for (GitRepoHandle handle : handles) {
    EXPECT_EQ(0, IsNeedMergeCommit(handle, nullptr));
    EXPECT_EQ(0, IsCanShowDiff(handle, files.Data()[0]));
    EXPECT_EQ(0, IsCanShowLog(handle, files.Data()[0]));
  }
  DestoryStatusListObject(list);
}

TEST_F(HandleTest, MalformedArgumentsAreRefused) {
  GitRepoHandle repo = NewRepo("ws");
  std::string folder = Win("ws");
  // The count decides what the library sees: with 1 the list is valid and another argument is at
  // fault, with 2 the null entry is reached.
  const char* const holes[] = {folder.c_str(), nullptr};
  unsigned int status = 0;
  EXPECT_EQ(GIT_EINVALID, repository_open(nullptr, Win("ws").c_str()));
  EXPECT_EQ(GIT_EINVALID, add(repo, nullptr, 1, nullptr, nullptr));
  EXPECT_EQ(GIT_EINVALID, add(repo, holes, 2, nullptr, nullptr));
  EXPECT_EQ(GIT_EINVALID, commit(repo, holes, -1, "c", nullptr, nullptr));
  EXPECT_EQ(GIT_EINVALID, status_select(repo, holes, 1, nullptr));
  EXPECT_EQ(GIT_EINVALID, status_list(repo, holes, 1, 0, nullptr));
  EXPECT_EQ(GIT_EINVALID, status_select(repo, holes, 2, &status));
  EXPECT_EQ(GIT_EINVALID, getsignatureconfig(repo, nullptr, 0, nullptr, 0));
  // GIT_EINVALID is -21 in libgit2, and the error text has to carry that number.
  EXPECT_NE(std::string::npos, LastError().find("-21"));
}

// ws/sub lies inside a repository, but open does not search the parent folders as git does on the
// command line. A missing folder is reported as not found, a drive without a mapping as an invalid
// argument.
TEST_F(HandleTest, OpenTakesOnlyTheFolderThatHoldsTheRepository) {
  NewRepo("ws");
  Write("ws/sub/a.srw", "a");
  GitRepoHandle repo = reinterpret_cast<GitRepoHandle>(1);
  EXPECT_EQ(GIT_ENOTFOUND, repository_open(&repo, Win("ws/sub").c_str()));
  EXPECT_EQ(nullptr, repo);
  EXPECT_EQ(GIT_ENOTFOUND, repository_open(&repo, Win("missing").c_str()));
  EXPECT_EQ(GIT_EINVALID, repository_open(&repo, "Q:\\nodrive"));
  EXPECT_EQ(0, repository_open(&repo, Win("WS").c_str())) << LastError();  // the name's case does not matter
  Track(repo);
  GitRepoHandle made = nullptr;
  // None of the folders deep, er and ws exists yet; creating the repository makes them all.
  EXPECT_EQ(0, create_local_repo(&made, Win("deep/er/ws").c_str())) << LastError();
  Track(made);
  EXPECT_TRUE(Exists("deep/er/ws/.git/HEAD"));
}

TEST_F(HandleTest, TheLastShutDownReleasesHandlesStillOpen) {
  GitRepoHandle repo = NewRepo("ws");
  ASSERT_EQ(0, libgit_shutdown());
  // Without this restart the refusal below could come from the library not running, and would say
  // nothing about the old handle.
  ASSERT_EQ(1, libgit_int());
  unsigned int status = 0;
  PathArray files{Win("ws")};
  EXPECT_EQ(GIT_EINVALID, status_select(repo, files.Data(), files.Count(), &status));
}

// One thread commits while the other lists the status through the same handle, and neither may see
// an error from the other's work.
TEST_F(HandleTest, OneHandleServesTwoThreads) {
  GitRepoHandle repo = NewRepo("ws");
  CommitFiles(repo, "ws", {"a.srw"}, "a\n");
  std::thread writer([&] {
    for (int i = 0; i < 20; ++i) {
      // The content changes in every round, since an unchanged file would make commit return
      // GITCLIENT_ENOTHINGNEW.
      Write("ws/b.srw", std::to_string(i));
      PathArray files{Win("ws/b.srw")};
      EXPECT_EQ(0, commit(repo, files.Data(), files.Count(), "w", nullptr, nullptr)) << LastError();
    }
  });
  for (int i = 0; i < 40; ++i) {
    GitStatusList* list = CreateStatusListObject();
    PathArray folder{Win("ws")};
    EXPECT_EQ(0, status_list(repo, folder.Data(), folder.Count(), 0, list)) << LastError();
    DestoryStatusListObject(list);
  }
  writer.join();
  // One commit from CommitFiles and twenty from the writer make 21, so none was lost. The join
  // above has to come first, or the count could be taken too early.
  EXPECT_EQ("21\n", Git("ws", "rev-list --count HEAD"));
}

}  // namespace
}  // namespace gittest
