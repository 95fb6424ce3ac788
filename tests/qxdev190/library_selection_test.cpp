// The libraries last selected in the entry dialogs: kept in the profile per application, handed back through
// a buffer that the caller grows when told to.
#include <qxsys190/profile.h>

#include <fstream>
#include <sstream>

#include "dev_fixture.h"

namespace {

using devtest::DemoWorkspaceTest;

// The tests store a selection of libraries with DevGetObjectKind and read it back with
// DevFindObject, which is what these calls do whatever their names say. Restore wraps the reading
// and its second try with a larger buffer. The size argument goes in as the room the buffer has
// and comes out as the room needed, in characters with the terminator. Selections of different
// targets must not mix, and the IDE's record stands for the current target.
class LibrarySelectionTest : public DemoWorkspaceTest {
 protected:
  // As the dialogs ask: 1024 characters first, then the size they are told.
  static std::u16string Restore(IdeContext* context) {
    std::vector<WCHAR> buffer(1024);
    LONG size = static_cast<LONG>(buffer.size());
    LONG answer = DevFindObject(context, buffer.data(), &size);
    // A size above 0 beside -1 means the buffer was too short; -1 with size 0 is a refusal, and
    // asking again would not help.
    if (answer == -1 && size > 0) {
      buffer.resize(size);
      answer = DevFindObject(context, buffer.data(), &size);
    }
    // The marker keeps a failure apart from an empty selection, which is a valid answer.
    return answer < 0 ? u"<failed>" : std::u16string(buffer.data());
  }
};

TEST_F(LibrarySelectionTest, ASelectionIsKeptPerApplicationInTheProfile) {
  EXPECT_EQ(u"", Restore(m_appRecord));
  std::u16string selection = m_app + u";" + m_shared + u";";
  ASSERT_EQ(1, DevGetObjectKind(m_appRecord, selection.c_str()));
  EXPECT_EQ(selection, Restore(m_appRecord));
  EXPECT_EQ(selection, Restore(m_host->Context())) << "the IDE's record, for the current target";
  EXPECT_EQ(u"", Restore(m_toolsRecord));
  ASSERT_EQ(1, DevGetObjectKind(m_toolsRecord, m_tools.c_str()));
  EXPECT_EQ(m_tools, Restore(m_toolsRecord));
  EXPECT_EQ(selection, Restore(m_appRecord));

  // Reads the profile itself, so a selection held only in memory would not pass.
  std::ifstream profile(qxsys::ProfilePath());
  std::stringstream stored;
  stored << profile.rdbuf();
  EXPECT_NE(std::string::npos, stored.str().find(text::ToUtf8(selection))) << stored.str();

  // An empty selection forgets it.
  ASSERT_EQ(1, DevGetObjectKind(m_appRecord, u""));
  EXPECT_EQ(u"", Restore(m_appRecord));
  EXPECT_EQ(m_tools, Restore(m_toolsRecord));
}

TEST_F(LibrarySelectionTest, AShortBufferIsToldTheRoomNeeded) {
  std::u16string selection;
  // Each piece has 24 characters even without the drive's part, so 50 of them make at least 1200,
  // more than the first buffer's 1024.
  for (int i = 0; i < 50; ++i) selection += Path(u"libraries\\library" + text::Format(u"%02d", i) + u".qxl;");
  ASSERT_GT(selection.size(), 1024u);
  ASSERT_EQ(1, DevGetObjectKind(m_appRecord, selection.c_str()));

  struct Case {
    const char* name;
    LONG size;
    LONG answer;
    LONG sizeAfter;
  };
  const LONG needed = static_cast<LONG>(selection.size() + 1);
  // On success the answer is the length without the terminator, while the size still counts it. A
  // size of 0 comes back as 0, so it cannot be used to ask for the room needed.
  const Case cases[] = {
      {"the dialogs' first buffer", 1024, -1, needed},
      {"one short of the terminator", needed - 1, -1, needed},
      {"just the room", needed, static_cast<LONG>(selection.size()), needed},
      {"more room", needed + 100, static_cast<LONG>(selection.size()), needed},
      {"no room", 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is large in all cases, so only the size passed in sets the limit. The filler is
    // not zero, so the terminator must come from the call.
    std::vector<WCHAR> buffer(needed + 100, u'#');
    LONG size = c.size;
    EXPECT_EQ(c.answer, DevFindObject(m_appRecord, buffer.data(), &size));
    EXPECT_EQ(c.sizeAfter, size);
    if (c.answer >= 0) {
      EXPECT_EQ(selection, std::u16string(buffer.data()));
    }
  }
  EXPECT_EQ(selection, Restore(m_appRecord));
}

TEST_F(LibrarySelectionTest, MissingArgumentsAreRefused) {
  WCHAR buffer[16];
  LONG size = 16;
  EXPECT_EQ(-1, DevFindObject(nullptr, buffer, &size));
  EXPECT_EQ(0, size);
  // Set again because the refused call has just cleared it.
  size = 16;
  EXPECT_EQ(-1, DevFindObject(m_appRecord, nullptr, &size));
  EXPECT_EQ(0, size);
  EXPECT_EQ(-1, DevFindObject(m_appRecord, buffer, nullptr));
  EXPECT_EQ(0, DevGetObjectKind(nullptr, m_app.c_str()));
  // A record of no target keeps one selection of its own.
  IdeContext alone = {};
  ASSERT_EQ(1, DevGetObjectKind(&alone, m_shared.c_str()));
  EXPECT_EQ(m_shared, Restore(&alone));
  EXPECT_EQ(u"", Restore(m_appRecord));
}

}  // namespace
