// Builds of a target's application through the compiler: clean builds go on, errors are presented in the
// IDE's output window and stop the caller; migration and the text conversions work on the same objects.
#include <qxcmp190.h>

#include <chrono>
#include <thread>

#include "dev_fixture.h"
#include "testkit/damaged_library.h"

namespace {

using devtest::DevTest;
using devtest::FunctionSource;
using devtest::Lines;

// Builds a small target of two libraries through DevBuild and its relatives, and checks the return
// value, the compiled entries, the compiler's messages and the calls the IDE received. SetUp
// writes the sources, opens the workspace and takes the record of the target, which holds the
// session and compiler that the builds use. A return of 1 lets the caller go on and 0 stops it.
// Events are taken out as they are counted, so each count covers the time since the one before.
class BuildTest : public DevTest {
 protected:
  void SetUp() override {
    DevTest::SetUp();
    MakeLibrary(m_app,
                {{u"app.sra", Lines({u"global type app from application", u"end type"})},
                 {u"f_one.srf", FunctionSource(u"f_one")},
                 {u"s_point.srs", Lines({u"global type s_point from structure", u"long x", u"long y", u"end type"})}});
    MakeLibrary(m_shared, {{u"f_two.srf", FunctionSource(u"f_two")}});
    OpenWorkspace({{m_appTarget, u"app", m_app, {m_app, m_shared}}});
    m_record = RecordOf(m_appTarget);
    ASSERT_TRUE(m_record && m_record->vm && m_record->compiler);
    // Drops the events of opening the workspace, so that the first count in a test sees only the
    // test's own calls.
    qxsys::TakeIdeEvents();
  }
  CmpCompiler* Compiler() { return static_cast<CmpCompiler*>(m_record->compiler); }
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (CmpMessage* message = CmpGetErrorList(Compiler()); message; message = message->next)
      texts.push_back(message->text);
    return texts;
  }
  // Counting empties the record of events: a second count right after this one gives 0, even for
  // another call.
  static size_t CountCalls(const char* call) {
    auto events = qxsys::TakeIdeEvents();
    return std::count_if(events.begin(), events.end(), [&](const auto& event) { return event.call == call; });
  }
  // Replaces the source with one that does not compile; the entry compiled earlier, if there is
  // one, is not touched here.
  void BreakFunctionOne() { WriteEntries(m_app, {{u"f_one.srf", FunctionSource(u"f_one", true)}}); }

  IdeContext* m_record = nullptr;
};

TEST_F(BuildTest, ACleanBuildCompilesEveryObjectAndGoesOn) {
  // 0 is an incremental build and 1 a full one. The libraries hold only sources at first, so the
  // incremental build has everything to compile too.
  for (LONG full : {0, 1}) {
    SCOPED_TRACE(full);
    EXPECT_EQ(1, DevBuild(m_record, full, 1));
    for (const auto& [library, entry] :
         {std::pair{m_app, u"f_one.fun"}, {m_app, u"s_point.str"}, {m_app, u"app.apl"}, {m_shared, u"f_two.fun"}})
      EXPECT_NE(u"<missing>", EntryText(library, entry)) << text::ToUtf8(entry);
    EXPECT_EQ(0, CountCalls("SysObjectBeginEdit"));
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(BuildTest, ErrorsArePresentedAndStopTheCaller) {
  BreakFunctionOne();
  struct Case {
    const char* name;
    IdeContext* context;
  };
  // Both contexts must reach the same build, as the target is the workspace's current one.
  const Case cases[] = {{"the target's record", m_record}, {"the IDE's, for its current target", m_host->Context()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, DevBuild(c.context, 1, 1));
    EXPECT_EQ(1u, CountCalls("SysObjectBeginEdit"));
    auto messages = Messages();
    // The second case finds the message of the first still listed. Two messages here would mean
    // that a build does not empty the list when it starts.
    ASSERT_EQ(1u, messages.size()) << "a build lists its own errors only";
    EXPECT_NE(std::u16string::npos, messages[0].find(u"(f_one.fun) line 9")) << text::ToUtf8(messages[0]);
    EXPECT_EQ(1, Compiler()->messageCount);
    EXPECT_TRUE(Compiler()->options & CMP_OPTION_LIST_SHOWN);
    auto output = m_host->OutputLines(u"Default");
    EXPECT_TRUE(std::any_of(output.begin(), output.end(), [&](const auto& line) { return line == messages[0]; }));
  }
  // Mended, the next build goes on with an empty list.
  WriteEntries(m_app, {{u"f_one.srf", FunctionSource(u"f_one")}});
  // An incremental build is enough to pick up the rewritten source.
  EXPECT_EQ(1, DevBuild(m_record, 0, 1));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(0, Compiler()->messageCount);
}

// A library of the list that cannot be opened or listed is a build error that names it and says why.
TEST_F(BuildTest, ALibraryThatCannotBeReadFailsTheBuildWithItsReason) {
  for (const auto& c : testkit::DamageCases()) {
    SCOPED_TRACE(c.name);
    testkit::DamagedLibrary damaged(HostPath() / "shared.qxl", c.damage);
    ASSERT_TRUE(damaged.Ready());
    // Kept to show at the end that neither the check nor the build wrote to the damaged file.
    const std::string bytes = damaged.Bytes();
    const std::u16string reason = testkit::ReasonOf(c);
    ASSERT_FALSE(reason.empty());
    const std::u16string expected = m_shared + u": " + reason;

    CmpCheckWork work{m_record, nullptr, 0};
    // Starts at a value that is no outcome, so the 2 expected below proves that the call stored
    // its result.
    LONG result = -1;
    Compiler()->messageCount = 0;  // a check lists after what the list holds
    EXPECT_EQ(2, CmpCheckEntry(m_record->vm, VM_REBUILD_FULL, &work, &result));
    EXPECT_EQ(2, result);
    EXPECT_EQ((std::vector<std::u16string>{expected}), Messages());

    EXPECT_EQ(0, DevBuild(m_record, 0, 1));
    EXPECT_EQ(1u, CountCalls("SysObjectBeginEdit"));
    // The list was not reset before this build, so a single message shows that DevBuild clears it
    // itself, unlike CmpCheckEntry.
    EXPECT_EQ((std::vector<std::u16string>{expected}), Messages());
    EXPECT_EQ(bytes, damaged.Bytes());
  }
}

// Incremental builds leave an object whose compiled entry is up to date; full builds compile it again.
TEST_F(BuildTest, OnlyAFullBuildCompilesUpToDateObjectsAgain) {
  ASSERT_EQ(1, DevBuild(m_record, 0, 1));
  LONG compiled = EntryTime(m_shared, u"f_two.fun");
  ASSERT_GT(compiled, 0);
  // 1100 milliseconds cross at least one full second, so an entry compiled again must get a later
  // time. With a shorter wait an equal time would prove nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // entry times count seconds
  ASSERT_EQ(1, DevBuild(m_record, 0, 0));
  EXPECT_EQ(compiled, EntryTime(m_shared, u"f_two.fun"));
  ASSERT_EQ(1, DevBuild(m_record, 1, 0));
  EXPECT_GT(EntryTime(m_shared, u"f_two.fun"), compiled);
}

TEST_F(BuildTest, MigrationCompilesTheApplicationOfThePainterContextsRecord) {
  // Passed as a plain pointer, so the layout counts: the context must be the first field.
  struct PainterContext {
    IdeContext* context;
    HWND owner;
  } painter{m_record, nullptr};
  EXPECT_EQ(1, DevMigrateApplication(nullptr, &painter));
  EXPECT_NE(u"<missing>", EntryText(m_app, u"f_one.fun"));
  BreakFunctionOne();
  EXPECT_EQ(0, DevMigrateApplication(nullptr, &painter));
  // The count covers both migrations above: the clean one presented nothing and the broken one
  // presented its errors once.
  EXPECT_EQ(1u, CountCalls("SysObjectBeginEdit"));
  EXPECT_EQ(0, DevMigrateApplication(nullptr, nullptr));
}

TEST_F(BuildTest, NothingIsBuiltWithoutASession) {
  ASSERT_TRUE(m_host->CloseWorkspace());
  // An empty record, without session or compiler. The build fails, but there are no errors to
  // present, so no edit may begin.
  IdeContext alone = {};
  EXPECT_EQ(0, DevBuild(&alone, 1, 0));
  EXPECT_EQ(0, DevBuild(nullptr, 1, 0));
  EXPECT_EQ(0, CountCalls("SysObjectBeginEdit"));
}

TEST_F(BuildTest, ToAnsiNarrowsTheSourcesAndToWideChecksThem) {
  struct PainterContext {
    IdeContext* context;
  } painter{m_record};
  const std::u16string kept = u"caf\u00e9 \u20ac5";  // in the ANSI code page
  WriteEntries(m_shared, {{u"f_text.srf", Lines({u"global type f_text from globalfunction", u"end type", u"",
                                                 u"forward prototypes", u"global function string f_text ()",
                                                 u"end prototypes", u"", u"global function string f_text ()",
                                                 u"return \"" + kept + u" \u03a9\u4e2d\"", u"end function"})}});
  // The check passes on the sources as they are, before anything is narrowed.
  EXPECT_EQ(1, DevToWide(nullptr, &painter));
  EXPECT_EQ(1, DevToAnsi(nullptr, &painter));
  std::u16string narrowed = EntryText(m_shared, u"f_text.srf");
  // The accented letter and the euro sign survive, while the two characters outside the code page
  // become one question mark each.
  EXPECT_NE(std::u16string::npos, narrowed.find(u"return \"" + kept + u" ??\"")) << text::ToUtf8(narrowed);
  // The object has a compiled entry as well, although only its source was written: the conversion
  // goes on to compile.
  EXPECT_NE(u"<missing>", EntryText(m_shared, u"f_text.fun"));
  EXPECT_EQ(1, DevToWide(nullptr, &painter));

  // Half a character is no text.
  HLIBRARY library = ShrLibraryOpen(nullptr, m_shared.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  ASSERT_EQ(0, ShrEntryOpen(library, u"f_odd.srf", SHR_ENTRY_WRITE, nullptr));
  // Three bytes are one 16-bit character and half of another, and that odd length is what
  // DevToWide must refuse. The entry is closed before the library, and both before the check reads
  // them.
  ASSERT_EQ(3, ShrEntryWrite(library, "abc", 3));
  ASSERT_EQ(0, ShrEntryClose(library));
  ShrLibraryClose(library);
  EXPECT_EQ(0, DevToWide(nullptr, &painter));
  // Without a painter context there is no target to work on, and both conversions answer 0.
  EXPECT_EQ(0, DevToWide(nullptr, nullptr));
  EXPECT_EQ(0, DevToAnsi(nullptr, nullptr));
}

}  // namespace
