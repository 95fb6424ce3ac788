// What a context is told of its target: the application library, the target's library list and the list its
// session searches, as texts in the caller's buffer or in the context's pool.
#include "dev_fixture.h"

namespace {

using devtest::DemoWorkspaceTest;

class TargetListsTest : public DemoWorkspaceTest {
 protected:
  // A list text of the pool, freed into it.
  static std::u16string TargetList(IdeContext* context) {
    // The text is allocated in the context's pool and belongs to the caller, so it is copied first
    // and then freed into that same pool. A null answer becomes "<null>", which keeps it apart
    // from an empty list.
    LPWSTR text = DevGetTargetLibraryList(context, nullptr, nullptr);
    if (!text) return u"<null>";
    std::u16string copy = text;
    ShrHeapFree(context->pool, text);
    return copy;
  }
};

TEST_F(TargetListsTest, EachContextIsToldOfItsOwnTarget) {
  IdeContext* app = m_appRecord;
  IdeContext* tools = m_toolsRecord;
  struct Case {
    const char* name;
    IdeContext* context;
    std::u16string applicationLibrary;
    std::u16string list;
  };
  // The tools target lists the shared library before its own, so an application library taken from
  // the head of the list would fail there. The IDE's context has to give the same answers as the
  // current target.
  const Case cases[] = {
      {"the current target", app, m_app, m_app + u";" + m_shared + u";"},
      {"another target", tools, m_tools, m_shared + u";" + m_tools + u";"},
      {"the IDE, for its current target", m_host->Context(), m_app, m_app + u";" + m_shared + u";"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WCHAR library[DEV_PATH_CHARS] = {};
    EXPECT_EQ(1, DevGetApplicationLibrary(c.context, library));
    EXPECT_EQ(c.applicationLibrary, std::u16string(library));
    std::vector<WCHAR> list(DEV_LIST_CHARS);
    EXPECT_EQ(1, DevGetApplicationLibraryList(c.context, list.data()));
    EXPECT_EQ(c.list, std::u16string(list.data()));
    EXPECT_EQ(1, DevGetFullLibraryList(c.context, list.data()));
    EXPECT_EQ(c.list, std::u16string(list.data())) << "the session's list, the machine's own library left out";
    EXPECT_EQ(c.list, TargetList(c.context));
    // This variant's text is only read, not freed here, unlike the one TargetList gets from the
    // pool.
    EXPECT_EQ(c.list, std::u16string(DevTargetLibraryList(c.context, nullptr, nullptr)));
  }
}

// The session's list is what the session searches now, which a build may change for a while.
TEST_F(TargetListsTest, TheFullListFollowsTheSessionAndTheTargetListTheFile) {
  IdeContext* app = m_appRecord;
  auto list = SessionList(app->vm);
  // The extra library goes in front, so the session's list and the target's list differ from their
  // first path on.
  list.insert(list.begin(), m_tools);
  std::vector<LPCWSTR> table;
  for (const auto& path : list) table.push_back(path.c_str());
  // The table holds pointers into the strings of the list, so the list must not change between
  // filling the table and this call.
  ASSERT_EQ(1, VmSetSessionLibraryList(app->vm, table.data(), static_cast<LONG>(table.size()), 0));
  std::vector<WCHAR> buffer(DEV_LIST_CHARS);
  DevGetFullLibraryList(app, buffer.data());
  EXPECT_EQ(m_tools + u";" + m_app + u";" + m_shared + u";", std::u16string(buffer.data()));
  DevGetApplicationLibraryList(app, buffer.data());
  EXPECT_EQ(m_app + u";" + m_shared + u";", std::u16string(buffer.data()));
}

TEST_F(TargetListsTest, AListLongerThanTheBufferKeepsOnlyWholePaths) {
  std::vector<std::u16string> libraries;
  // The paths have equal length, which the arithmetic below relies on. The letter repeats after
  // 26, so path 26 equals path 0, and the full count of 40 further down shows that repeated paths
  // are kept.
  for (int i = 0; i < 40; ++i) libraries.push_back(Path(u"lib" + std::u16string(200, u'a' + i % 26) + u".qxl"));
  // The file is rewritten while the workspace is open, and the calls below must already answer
  // with the new list.
  ASSERT_TRUE(qxhost::WriteTargetFile({m_appTarget, u"app", m_app, libraries}));
  std::vector<WCHAR> buffer(DEV_LIST_CHARS, u'#');
  EXPECT_EQ(1, DevGetApplicationLibraryList(RecordOf(m_appTarget), buffer.data()));
  std::u16string list(buffer.data());
  ASSERT_LT(list.size(), static_cast<size_t>(DEV_LIST_CHARS));
  ASSERT_TRUE(list.ends_with(u";"));
  // One unit is a path with its semicolon. The division rounds down, so multiplying back gives the
  // list's size only if no path was cut: three units and a half would come back as three.
  size_t whole = list.size() / (libraries[0].size() + 1);
  EXPECT_EQ(list.size(), whole * (libraries[0].size() + 1));
  EXPECT_TRUE(list.starts_with(libraries[0] + u";" + libraries[1] + u";"));
  // The pool's text has room for all of it.
  IdeContext* app = RecordOf(m_appTarget);
  LPWSTR all = DevGetTargetLibraryList(app, nullptr, nullptr);
  ASSERT_NE(nullptr, all);
  EXPECT_EQ(40 * (libraries[0].size() + 1), std::u16string(all).size());
  ShrHeapFree(app->pool, all);
}

TEST_F(TargetListsTest, WithoutTargetOnlyTheSessionIsKnown) {
  ASSERT_TRUE(m_host->CloseWorkspace());
  // This context is put together by hand with a pool and a session but no target. The session's
  // second library is the machine's own, which the answers below leave out.
  IdeContext context = {};
  context.serviceProvider = m_host->Services();
  context.pool = ShrHeapCreate(0);
  LPCWSTR libraries[] = {m_shared.c_str(), u"qxvm190.dll"};
  context.vm = VmOpenSession(nullptr, 0, libraries, 2, context.pool, 0, nullptr, nullptr);
  ASSERT_NE(nullptr, context.vm);
  // The buffers start with old content to show that a call answering 0 still leaves an empty text
  // in them.
  WCHAR library[DEV_PATH_CHARS] = u"stale";
  EXPECT_EQ(0, DevGetApplicationLibrary(&context, library));
  EXPECT_EQ(u"", std::u16string(library));
  std::vector<WCHAR> list(DEV_LIST_CHARS, u'#');
  EXPECT_EQ(0, DevGetApplicationLibraryList(&context, list.data()));
  EXPECT_EQ(u"", std::u16string(list.data()));
  EXPECT_EQ(1, DevGetFullLibraryList(&context, list.data()));
  EXPECT_EQ(m_shared + u";", std::u16string(list.data()));
  // Without a target the pool's list falls back to what the session searches.
  EXPECT_EQ(m_shared + u";", TargetList(&context));
  // No session either: an empty text the caller still frees.
  IdeContext bare = {};
  bare.pool = context.pool;
  EXPECT_EQ(u"", TargetList(&bare));
  EXPECT_EQ(0, DevGetFullLibraryList(&bare, list.data()));
  EXPECT_EQ(nullptr, DevGetTargetLibraryList(nullptr, nullptr, nullptr));
  // The pool goes last, because both contexts and the session were given it.
  ShrHeapDestroy(context.pool);
}

}  // namespace
