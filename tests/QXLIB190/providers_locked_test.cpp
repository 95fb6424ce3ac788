// providers_locked_test.cpp - a library locked by another process: its kind node fails its expansion as busy
// and says it has no children, and lists again once the lock is gone. A library that is damaged, missing or
// locked, or whose entries' data cannot be read, says so when it is expanded: its label names the state, a
// message gives its path and the reason, a listing that stops part-way is marked incomplete, and the file is
// left as it was.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "providers/kind_nodes.h"
#include "providers_fixture.h"
#include "testkit/automation_guard.h"
#include "testkit/damaged_library.h"

namespace providerstest {
namespace {

TEST_F(ProvidersTest, ALibraryLockedByAnotherProcessFailsItsExpansionAsBusy) {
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
  ExpectFailedExpansion(node.Get(), ERROR_BUSY);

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

bool EndsWith(const std::u16string& text, std::u16string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ProvidersTest, ALibraryThatCannotBeReadSaysWhyWhenExpanded) {
  StartHost(0x1);
  const std::u16string path = Path(u"app.qxl");
  for (const auto& c : testkit::DamageCases()) {
    SCOPED_TRACE(c.name);
    testkit::DamagedLibrary damaged(HostPath() / "app.qxl", c.damage);
    ASSERT_TRUE(damaged.Ready());
    const std::string bytes = damaged.Bytes();
    const std::u16string reason = testkit::ReasonOf(c);
    ASSERT_FALSE(reason.empty());

    auto item = LibraryItem(path);
    std::u16string shown;
    {
      testkit::AutomationGuard guard;
      guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
        shown = box.text;
        automation::Click(GetDlgItem(box.window, IDOK));
      });
      const auto started = std::chrono::steady_clock::now();
      HRESULT result = E_FAIL;
      Items nodes = Children(item.Get(), &result);
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
      if (c.listsInPart || c.listsWhole) {
        EXPECT_EQ(S_OK, result);
        EXPECT_FALSE(nodes.empty());
      } else {
        EXPECT_EQ(HRESULT_FROM_WIN32(c.error), result);
        EXPECT_TRUE(nodes.empty());
      }
    }
    EXPECT_NE(std::u16string::npos, shown.find(path)) << text::ToUtf8(shown);
    EXPECT_NE(std::u16string::npos, shown.find(reason)) << text::ToUtf8(shown);
    const std::u16string label = Property(item.Get(), u"Label");
    EXPECT_EQ(u"app.qxl (" + text::FromUtf8(c.state) + u")", label);

    // The objects' node lists what it can, and says when that is not all.
    auto node = KindNode(UB_CreateLibraryUserObjectExpansions, path);
    HRESULT listed = E_FAIL;
    Items objects = Children(node.Get(), &listed);
    if (c.listsInPart) {
      EXPECT_EQ(S_OK, listed);
      EXPECT_FALSE(objects.empty());
      EXPECT_LT(objects.size(), testkit::DamagedLibrarySources().size());
      EXPECT_TRUE(EndsWith(Property(node.Get(), u"Label"), u" (incomplete)"));
    } else if (c.listsWhole) {
      EXPECT_EQ(S_OK, listed);
      EXPECT_EQ(objects.size(), testkit::DamagedLibrarySources().size());
      EXPECT_FALSE(EndsWith(Property(node.Get(), u"Label"), u" (incomplete)"));
    } else {
      EXPECT_EQ(HRESULT_FROM_WIN32(c.error), listed);
      EXPECT_TRUE(objects.empty());
    }
    EXPECT_EQ(bytes, damaged.Bytes());
  }
}

TEST_F(ProvidersTest, AWholeLibraryKeepsItsLabelAndShowsNoMessage) {
  StartHost(0x1);
  const std::u16string path =
      MakeLibrary(u"app.qxl", {{u"u_one.sru", u"", 4, u"global type u_one from nonvisualobject\r\nend type\r\n"},
                               {u"u_one.udo", u""}});
  auto item = LibraryItem(path);
  HRESULT result = E_FAIL;
  EXPECT_FALSE(Children(item.Get(), &result).empty());
  EXPECT_EQ(S_OK, result);
  EXPECT_EQ(u"app.qxl", Property(item.Get(), u"Label"));
  auto node = KindNode(UB_CreateLibraryUserObjectExpansions, path);
  EXPECT_EQ(1u, Children(node.Get()).size());
  EXPECT_FALSE(EndsWith(Property(node.Get(), u"Label"), u" (incomplete)"));
}

}  // namespace
}  // namespace providerstest
