// Output lines for the IDE's pane and the activity log beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "engine_fixture.h"
#include "output/file_log.h"
#include "output/output.h"

using namespace SourceControlNS;
using namespace enginetest;

// Checks that a line sent through the output functions reaches the pane, whose lines the fake
// painter records for TakeLines, and also a UTF-16 log file when the state's settings ask for one.
// Tests that need the log call EnableActivityLog, write their lines, decode the file with ReadLog,
// cut off the byte-order mark and split the rest with Lines. Others use CFileLog and
// ComposeLogLine directly, or build lines from the painter's string table.
class OutputTest : public EngineTest {
 protected:
  // The log needs the switch at "1" as well as a path, so both are set, after the engine is
  // initialized.
  void EnableActivityLog(const std::u16string& path) {
    InitializeEngine();
    State().SetText(u"LogAllActivity", u"1");
    State().SetText(u"LogFilePath", path);
  }

  // The log's UTF-16 content.
  std::u16string ReadLog(std::u16string_view relative) {
    std::ifstream in(HostPath(relative), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two bytes make one unit, so an odd last byte would be dropped: 7 bytes give 3 units.
    std::u16string text(bytes.size() / 2, u'\0');
    // The low byte comes first. Without the unsigned casts a byte such as FF could be
    // sign-extended and overwrite the high half; with them FF FE gives 0xFEFF.
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return text;
  }

  // Text after the last CR LF is not returned but fails the test: "a\r\nb" yields only "a", and
  // start stops at 3 while the size is 4. Callers remove the mark first, or it would become part
  // of the first line.
  static std::vector<std::string> Lines(const std::u16string& log) {
    std::vector<std::string> lines;
    std::string all = text::ToUtf8(log);
    size_t start = 0;
    for (size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(all.substr(start, end - start));
    EXPECT_EQ(all.size(), start) << "every line ends with CR LF";
    return lines;
  }
};

TEST_F(OutputTest, LinesGoToTheOutputPaneOnlyWithTheirKind) {
  WriteOutputMessage(u"Git commit", kOutputStart);
  WriteOutputMessage(u"Git commit success.", kOutputProgress);
  WriteOutputString(u"plain");
  WriteOutputMessage(u"Git commit completed.", kOutputEnd);
  auto lines = m_fake->TakeLines();
  ASSERT_EQ(4u, lines.size());
  // WriteOutputString takes no kind, and its line arrives with 1, the same as a progress line.
  const LONG kinds[] = {0, 1, 1, 2};
  const char16_t* texts[] = {u"Git commit", u"Git commit success.", u"plain", u"Git commit completed."};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(texts[i], lines[i].text);
    EXPECT_EQ(4, lines[i].level) << "the pane only, not the painter's own log";
    EXPECT_EQ(kinds[i], lines[i].mode);
  }
}

TEST_F(OutputTest, TheActivityLogGetsEveryLineWithTimeStampAndLevel) {
  EnableActivityLog(Path(u"activity.log"));
  WriteOutputMessage(u"first line", kOutputStart);
  WriteOutputMessage(u"second line", kOutputEnd);
  std::u16string log = ReadLog(u"activity.log");
  // On an empty text the substr(1) below would throw, so the test stops here instead.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(u'\uFEFF', log[0]);
  EXPECT_EQ(1, std::count(log.begin(), log.end(), u'\uFEFF')) << "the byte-order mark opens the file only";
  auto lines = Lines(log.substr(1));
  ASSERT_EQ(2u, lines.size());
  // The start or end kind does not show in the log; both lines are written as INFO.
  const std::regex form(R"(\d\d-\d\d-\d\d \d\d:\d\d:\d\d INFO: (.*))");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[0], match, form)) << lines[0];
  EXPECT_EQ("first line", match[1]);
  ASSERT_TRUE(std::regex_match(lines[1], match, form)) << lines[1];
  EXPECT_EQ("second line", match[1]);
  EXPECT_EQ(2u, m_fake->TakeLines().size());
}

TEST_F(OutputTest, NoLogWhenSwitchedOffUnsetOrWithoutAHost) {
  EnableActivityLog(Path(u"off.log"));
  State().SetText(u"LogAllActivity", u"0");
  WriteOutputMessage(u"line", kOutputProgress);
  EXPECT_FALSE(std::filesystem::exists(HostPath(u"off.log")));

  State().SetText(u"LogAllActivity", u"1");
  State().SetText(u"LogFilePath", u"");
  WriteOutputMessage(u"line", kOutputProgress);

  // Both settings are made valid again after the release, so only the released engine can explain
  // the missing file.
  Helper().Release();
  State().SetText(u"LogAllActivity", u"1");
  State().SetText(u"LogFilePath", Path(u"off.log"));
  WriteOutputMessage(u"line", kOutputProgress);
  EXPECT_FALSE(std::filesystem::exists(HostPath(u"off.log")));
}

TEST_F(OutputTest, TheLogIsWrittenEvenWithoutAPainter) {
  SetLibraryNamesForTesting(u"nopainter.dll", u"nosystem.dll");
  EnableActivityLog(Path(u"alone.log"));
  WriteOutputMessage(u"still logged", kOutputProgress);
  EXPECT_EQ(1u, Lines(ReadLog(u"alone.log").substr(1)).size());
  EXPECT_TRUE(m_fake->TakeLines().empty());
}

TEST_F(OutputTest, ConcurrentWritersLoseNoLine) {
  EnableActivityLog(Path(u"busy.log"));
  constexpr int kThreads = 8;
  constexpr int kEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) WriteOutputMessage(text::Format(u"t%d line %d", t, i), kOutputProgress);
    });
  for (auto& thread : threads) thread.join();
  // 8 threads with 40 lines each must give 320. A write that landed between another line's CR and
  // LF would lower the count.
  auto lines = Lines(ReadLog(u"busy.log").substr(1));
  EXPECT_EQ(static_cast<size_t>(kThreads * kEach), lines.size());
  EXPECT_EQ(static_cast<size_t>(kThreads * kEach), m_fake->TakeLines().size());
}

TEST_F(OutputTest, FileLogModesAppendOverwriteOrNothing) {
  const std::u16string path = Path(u"modes.log");
  { CFileLog(path, kLogOverwrite).Write(kLogInfo, u"one"); }
  { CFileLog(path, kLogAppend).Write(kLogWarning, u"two"); }
  // Each log above is a temporary, destroyed before the next one opens the same path. Had the
  // append emptied the file, only one line would be left.
  auto lines = Lines(ReadLog(u"modes.log").substr(1));
  ASSERT_EQ(2u, lines.size());
  EXPECT_NE(std::string::npos, lines[1].find(" WARNING: two"));

  { CFileLog(path, kLogOverwrite).Write(kLogError, u"three"); }
  std::u16string log = ReadLog(u"modes.log");
  EXPECT_EQ(u'\uFEFF', log[0]) << "an emptied log starts again with the mark";
  lines = Lines(log.substr(1));
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find(" ERROR: three"));

  // 3 is neither of the modes used above: the log stays closed, and writing to it creates no file.
  CFileLog none(Path(u"never.log"), 3);
  EXPECT_FALSE(none.IsOpen());
  none.Write(kLogInfo, u"lost");
  EXPECT_FALSE(std::filesystem::exists(HostPath(u"never.log")));

  // Opening does not create missing folders; IsOpen tells the caller that it failed.
  CFileLog missingFolder(Path(u"no\\such\\folder.log"), kLogAppend);
  EXPECT_FALSE(missingFolder.IsOpen());
}

TEST(LogLine, LevelWords) {
  struct Case {
    DWORD level;
    const char* word;
  };
  // Level 7 has no word of its own and gets the fallback, spelled exactly like this.
  const Case cases[] = {{0, " DEBUG: "}, {1, " INFO: "}, {2, " WARNING: "}, {3, " ERROR: "}, {7, " UnknowLogType: "}};
  for (const auto& c : cases) {
    std::string line = text::ToUtf8(ComposeLogLine(c.level, u"x"));
    EXPECT_NE(std::string::npos, line.find(c.word)) << line;
    // The text comes last and the line brings its own ending, so the final three characters are
    // "x\r\n".
    EXPECT_EQ("x\r\n", line.substr(line.size() - 3));
  }
}

TEST_F(OutputTest, LinesFromThePaintersTable) {
  SetPainterString(144, u"Finding file: %s.");
  SetPainterString(150, u"A painter line");
  ReportFindingFile(u"T:\\ws\\a.srw");
  WriteOutputMessageById(150);
  WriteOutputMessageById(151);  // not in the table: nothing
  auto lines = m_fake->TakeLines();
  // Three calls give two lines, because the unknown id 151 adds not even an empty one.
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(u"Finding file: T:\\ws\\a.srw.", lines[0].text);
  EXPECT_EQ(1, lines[0].mode);
  EXPECT_EQ(u"A painter line", lines[1].text);
  EXPECT_EQ(0, m_fake->liveObjects);
}
