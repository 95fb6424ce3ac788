// A new library list for a target: the session takes it at once, and, when it is to be kept, the target file
// holds it, as the host's reader reads it back.
#include "dev_fixture.h"

namespace {

using devtest::DemoWorkspaceTest;

// The tests change the library list of the demo workspace's app target and then compare the places
// that hold it: the target file, the host's own list and the session. SetUp opens the workspace,
// then takes the target's record and the machine's library from the session's list. A test builds
// a text of paths split by ";", passes it to the library's calls and reads the places back. Where
// a list is kept, the file is expected without the machine's library and the session with it at
// the end.
class LibraryListUpdateTest : public DemoWorkspaceTest {
 protected:
  // The base goes first, because it opens the workspace and fills the m_appRecord copied here.
  void SetUp() override {
    DemoWorkspaceTest::SetUp();
    m_record = m_appRecord;
    // Later tests use this path as the tail of the lists they expect, so its place is checked
    // first; if the check fails, the test's body does not run.
    ASSERT_TRUE(IsMachine(SessionList(m_record->vm).back()));
    m_machine = SessionList(m_record->vm).back();
  }
  // Reads the file from disk through the host's reader. The check is not a fatal one, since ASSERT
  // cannot return from a function that has a value to give.
  qxhost::TargetDefinition ReadBack() {
    qxhost::TargetDefinition target;
    EXPECT_EQ(u"", qxhost::ReadTargetFile(m_appTarget, target));
    return target;
  }
  // The list text that a removal builds from the session: every member but one, each followed by ";".
  std::u16string ListWithout(const std::u16string& removed) {
    std::u16string text;
    // Case is ignored, so an upper-case path still finds its member. An empty argument matches no
    // path and yields the whole session list, the machine's library included.
    for (const auto& path : SessionList(m_record->vm))
      if (!text::EqualNoCase(path, removed)) text += path + u";";
    return text;
  }

  IdeContext* m_record = nullptr;
  std::u16string m_machine;
};

// Without shared.qxl the text is app.qxl, then the machine's library, each with its ";". The
// second must reach neither the file nor the host's list, though the text names it.
TEST_F(LibraryListUpdateTest, ARemovedLibraryLeavesTheTargetFileTheHostAndTheSession) {
  std::u16string text = ListWithout(text::ToUpper(m_shared));
  ASSERT_EQ(1, DevSetLibraryList(m_record, m_app.c_str(), nullptr, text.c_str()));
  // The last argument 1 asks for the list to be kept in the target file.
  ASSERT_EQ(1, DevApplyLibraryList(m_record, m_app.c_str(), nullptr, text.c_str(), 1));

  qxhost::TargetDefinition target = ReadBack();
  EXPECT_EQ(std::vector<std::u16string>{m_app}, target.libraries) << "the machine's library is no library file";
  EXPECT_EQ(m_app, target.applicationLibrary);
  EXPECT_EQ(u"app", target.applicationName);
  EXPECT_EQ(std::vector<std::u16string>{m_app}, HostTargetList(m_appTarget));
  EXPECT_EQ((std::vector<std::u16string>{m_app, m_machine}), SessionList(m_record->vm));
  // The other target keeps its list.
  EXPECT_EQ((std::vector<std::u16string>{m_shared, m_tools}), HostTargetList(m_toolsTarget));
}

TEST_F(LibraryListUpdateTest, ANewLibraryStandsLastEverywhere) {
  MakeLibrary(Path(u"new.qxl"));
  // The text puts new.qxl behind the machine's library: app, shared, machine, new. The session
  // must still end with the machine's library, so the order is not simply taken over.
  std::u16string text = ListWithout(u"") + Path(u"new.qxl");
  ASSERT_EQ(1, DevCreateLibrary(m_record, m_app.c_str(), nullptr, text.c_str()));
  ASSERT_EQ(1, DevAddLibrary(m_record, m_app.c_str(), nullptr, text.c_str(), 1));
  const std::vector<std::u16string> expected{m_app, m_shared, Path(u"new.qxl")};
  EXPECT_EQ(expected, ReadBack().libraries);
  EXPECT_EQ(expected, HostTargetList(m_appTarget));
  EXPECT_EQ((std::vector<std::u16string>{m_app, m_shared, Path(u"new.qxl"), m_machine}), SessionList(m_record->vm));
}

// A list read from the target file (after a refresh) goes to the session only: the file is left as it was.
TEST_F(LibraryListUpdateTest, AListNotToBeKeptChangesTheSessionOnly) {
  // The raw contents are compared, so even a rewrite that means the same would show.
  std::string before = HostContents("app.qxt");
  // The order is swapped and the case lowered, so the session's new list cannot be mistaken for
  // the old one. The machine's library is not named, yet is expected at the end.
  std::u16string text = text::ToLower(m_shared) + u";" + text::ToLower(m_app) + u";";
  ASSERT_EQ(1, DevCreateLibrary(m_record, m_app.c_str(), u"app", text.c_str()));
  ASSERT_EQ(1, DevAddLibrary(m_record, m_app.c_str(), u"app", text.c_str(), 0));
  EXPECT_EQ(before, HostContents("app.qxt"));
  EXPECT_EQ((std::vector<std::u16string>{text::ToLower(m_shared), text::ToLower(m_app), m_machine}),
            SessionList(m_record->vm));
}

TEST_F(LibraryListUpdateTest, ListTextsAreReadAsTheIdeWritesThem) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> libraries;
  };
  // For the path listed twice, shared;app;SHARED gives shared, app: the comparison ignores case,
  // and the first spelling and place win.
  const Case cases[] = {
      {"each path followed by a separator", m_app + u";" + m_shared + u";", {m_app, m_shared}},
      {"the last path without one", m_app + u";" + m_shared, {m_app, m_shared}},
      {"blanks and empty pieces", u" " + m_app + u" ;;\t" + m_shared + u"\t;", {m_app, m_shared}},
      {"a path listed twice counts where it stands first",
       m_shared + u";" + m_app + u";" + text::ToUpper(m_shared) + u";",
       {m_shared, m_app}},
      {"the machine's library wherever it is", m_machine + u";" + m_app + u";", {m_app}},
  };
  // The cases share one target, so each list must fully replace the one left by the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, DevApplyLibraryList(m_record, m_app.c_str(), nullptr, c.text.c_str(), 1));
    EXPECT_EQ(c.libraries, ReadBack().libraries);
    auto session = c.libraries;
    session.push_back(m_machine);
    EXPECT_EQ(session, SessionList(m_record->vm));
  }
}

TEST_F(LibraryListUpdateTest, TheApplicationLibraryGivenReplacesTheTargets) {
  std::u16string text = m_shared + u";" + m_app + u";";
  ASSERT_EQ(1, DevApplyLibraryList(m_record, m_shared.c_str(), nullptr, text.c_str(), 1));
  EXPECT_EQ(m_shared, ReadBack().applicationLibrary);
  // The record's answer is checked beside the file, so both must have taken the new application
  // library.
  WCHAR library[DEV_PATH_CHARS] = {};
  DevGetApplicationLibrary(m_record, library);
  EXPECT_EQ(m_shared, std::u16string(library));
  // An empty one keeps it.
  ASSERT_EQ(1, DevApplyLibraryList(m_record, u"", nullptr, text.c_str(), 1));
  // This is the library stored by the call above, not the app.qxl that the workspace began with.
  EXPECT_EQ(m_shared, ReadBack().applicationLibrary);
}

// The IDE's record changes the workspace's current target, whose session it works with.
TEST_F(LibraryListUpdateTest, TheIdesRecordChangesTheCurrentTarget) {
  // The app target is the first in the workspace and so the current one; that is why the IDE's
  // record is expected to change m_record's session.
  std::u16string text = m_app + u";";
  ASSERT_EQ(1, DevSetLibraryList(m_host->Context(), m_app.c_str(), nullptr, text.c_str()));
  EXPECT_EQ((std::vector<std::u16string>{m_app, m_machine}), SessionList(m_record->vm));
  ASSERT_EQ(1, DevApplyLibraryList(m_host->Context(), m_app.c_str(), nullptr, (text + m_tools).c_str(), 1));
  EXPECT_EQ((std::vector<std::u16string>{m_app, m_tools}), ReadBack().libraries);
}

TEST_F(LibraryListUpdateTest, NothingChangesWhenTheListCannotBeTaken) {
  std::string before = HostContents("app.qxt");
  auto session = SessionList(m_record->vm);
  std::u16string good = m_app + u";";
  struct Case {
    const char* name;
    IdeContext* context;
    LPCWSTR text;
  };
  IdeContext alone = {};
  // A list that holds nothing but blanks, separators or the machine's library counts as empty and
  // is refused, as a missing one is.
  const Case cases[] = {
      {"no context", nullptr, good.c_str()},
      {"no list", m_record, nullptr},
      {"an empty list", m_record, u" ; ;"},
      {"only the machine's library", m_record, m_machine.c_str()},
      {"a record of no target and no session", &alone, good.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, DevSetLibraryList(c.context, m_app.c_str(), nullptr, c.text));
    EXPECT_EQ(0, DevApplyLibraryList(c.context, m_app.c_str(), nullptr, c.text, 1));
    // Checked after each case, so a refused call that still changed something is pinned to its
    // case.
    EXPECT_EQ(before, HostContents("app.qxt"));
    EXPECT_EQ(session, SessionList(m_record->vm));
  }
  // A target file that no longer reads is not written over, and the session keeps what the file named.
  MakeFile("app.qxt", "Save Format v1.0\r\nliblist \"app.qxl\";\r\n");
  EXPECT_EQ(0, DevApplyLibraryList(m_record, m_app.c_str(), nullptr, good.c_str(), 1));
  EXPECT_EQ("Save Format v1.0\r\nliblist \"app.qxl\";\r\n", HostContents("app.qxt"));
  // The list given was good, so a failure at the file must also keep the session from taking it.
  EXPECT_EQ(session, SessionList(m_record->vm));
}

}  // namespace
