// providers_locked_test.cpp - a library locked by another process: its kind node expands empty and says it
// has no children, successfully and without a message, and lists again once the lock is gone.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "providers/kind_nodes.h"
#include "providers_fixture.h"

namespace providerstest {
namespace {

TEST_F(ProvidersTest, ALibraryLockedByAnotherProcessExpandsEmpty) {
  StartHost(0x1);
  std::u16string path = MakeLibrary(u"locked.qxl", {{u"w_main.win", u"compiled", 10}, {u"w_main.srw", u"main", 20}});
  auto node = KindNode(UB_CreateWindowExpansions, path);
  ASSERT_EQ(1u, Children(node.Get()).size()) << "unlocked, the window shows";

  int toHolder[2], fromHolder[2];
  ASSERT_EQ(0, ::pipe(toHolder));
  ASSERT_EQ(0, ::pipe(fromHolder));
  const std::string host = (HostPath() / "locked.qxl").string();
  // Another process holds the library's exclusive lock, as a writer in the middle of a commit does.
  pid_t holder = ::fork();
  if (holder == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(host.c_str(), &db) != SQLITE_OK) ::_exit(2);
    for (const char* step : {"BEGIN EXCLUSIVE", "ROLLBACK"}) {
      char command = 0;
      if (::read(toHolder[0], &command, 1) != 1) ::_exit(3);
      if (sqlite3_exec(db, step, nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(4);
      if (::write(fromHolder[1], &command, 1) != 1) ::_exit(5);
    }
    sqlite3_close(db);
    ::_exit(0);
  }
  ASSERT_GT(holder, 0);
  auto command = [&] {
    char c = 1;
    ASSERT_EQ(1, ::write(toHolder[1], &c, 1));
    ASSERT_EQ(1, ::read(fromHolder[0], &c, 1));
  };

  command();  // locked
  ExpectEmptyExpansion(node.Get());

  command();  // released
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {toHolder[0], toHolder[1], fromHolder[0], fromHolder[1]}) ::close(fd);
  EXPECT_EQ(1u, Children(node.Get()).size()) << "released, the window shows again";
  LONG flag = -1;
  EXPECT_EQ(S_OK, node->HasChildren(&flag));
  EXPECT_EQ(1, flag);
}

}  // namespace
}  // namespace providerstest
