// painter_program_test.cpp - `orvanta painter` driven from the command line as a person would: a node
// selected, commands from its context menu, each window printed and answered.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <win/paths.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "painter_fixture.h"
#include "source_control_painter_fixture.h"
#include "testkit/testkit.h"

namespace {

using paintertest::LibraryEntryNames;

class PainterProgramTest : public paintertest::PainterTest {
 protected:
  void SetUp() override {
    PainterTest::SetUp();
    ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "s").string()},
                                                HostPath() / "out.txt", HostPath() / "err.txt"));
  }
  // The program's exit code; what it printed is in Output() and Errors().
  int Painter(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"painter", (HostPath() / "s" / "sample.qxw").string()});
    return testkit::RunProgramBesideTests("orvanta", arguments, HostPath() / "out.txt", HostPath() / "err.txt");
  }
  std::string Output() { return HostContents("out.txt"); }
  std::string Errors() { return HostContents("err.txt"); }
  bool SharedHolds(const std::u16string& entry) {
    const auto names = LibraryEntryNames(Path(u"s\\shared.qxl"));
    return std::find(names.begin(), names.end(), entry) != names.end();
  }
};

TEST_F(PainterProgramTest, ACommandOfTheSelectedNodeTakesItsAnswersInOrder) {
  ASSERT_FALSE(SharedHolds(u"w_main.win"));
  // Copy asks for the library in a file dialog; the copy is then in it.
  ASSERT_EQ(0, Painter({"--select", "sample/app/app.qxl/w_main", "--command", "1262", "--answer", "shared.qxl"}))
      << Errors() << Output();
  const std::string out = Output();
  EXPECT_NE(std::string::npos, out.find("file dialog \"Select Library\":")) << out;
  EXPECT_NE(std::string::npos, out.find("\"shared.qxl\"")) << out;
  EXPECT_NE(std::string::npos, out.find("answer: shared.qxl")) << out;
  EXPECT_NE(std::string::npos, out.find("\"w_main\" [collapsed selected]")) << out;
  EXPECT_TRUE(SharedHolds(u"w_main.win"));
}

TEST_F(PainterProgramTest, AWindowWithoutAnAnswerIsCancelledAndTheRunFails) {
  // The terminal is empty: nothing answers the file dialog.
  EXPECT_EQ(1, Painter({"--select", "sample/app/app.qxl/w_main", "--command", "1262"})) << Output();
  EXPECT_NE(std::string::npos, Output().find("(no answer: cancelled)")) << Output();
  EXPECT_FALSE(SharedHolds(u"w_main.win"));
}

TEST_F(PainterProgramTest, WhatTheRunCannotFindIsNamed) {
  struct Case {
    std::vector<std::string> arguments;
    int exit;
    std::string message;
  };
  const Case cases[] = {
      {{"--select", "sample/app/nowhere.qxl"}, 1, "the tree has no node \"nowhere.qxl\" there"},
      {{"--select"}, 2, "usage: orvanta painter WORKSPACE [--select TREEPATH]"},
      {{"--answer"}, 2, "usage: orvanta painter"},
      {{"--command", "x"}, 2, "x is no command number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.exit, Painter(c.arguments));
    EXPECT_NE(std::string::npos, Errors().find(c.message)) << Errors();
  }
}

// The engine comes back with the workspace that was put under Git, as it does in the IDE: Git Commit from the
// workspace's menu commits what the answer ticks, with its comment.
class PainterProgramGitTest : public sctest::SourceControlPainterTest {
 protected:
  // The program sees the test's drive as this process does, so the workspace keeps its path and with it the
  // engine's settings.
  int Painter(std::vector<std::string> arguments) {
    ::setenv(platform::kDriveMapVariable, platform::HandedDriveMap().c_str(), 1);
    arguments.insert(arguments.begin(), {"painter", (HostPath() / "ws" / "sample.qxw").string()});
    const int exit = testkit::RunProgramBesideTests("orvanta", arguments, HostPath() / "out.txt", HostPath() / "err.txt");
    ::unsetenv(platform::kDriveMapVariable);
    return exit;
  }
};

TEST_F(PainterProgramGitTest, GitCommitRunsFromTheCommandLine) {
  UseGit();
  ClosePainter();
  Edit("ws_objects/app.qxl.src/w_main.srw");
  Edit("ws_objects/app.qxl.src/m_main.srm");
  const int exit = Painter({"--select", "sample", "--command", "1646", "--answer",
                            "-m_main.srm; Comment=Only the window;; not the menu; OK"});
  const std::string out = HostContents("out.txt");
  ASSERT_EQ(0, exit) << HostContents("err.txt") << out;
  EXPECT_NE(std::string::npos, out.find("dialog \"Git Commit\":")) << out;
  const std::string log = Git("log -1 --name-status --format=%s");
  EXPECT_NE(std::string::npos, log.find("Only the window; not the menu")) << log;
  EXPECT_NE(std::string::npos, log.find("w_main.srw")) << log;
  EXPECT_EQ(std::string::npos, log.find("m_main.srm")) << log;
}

// The README's walk-through, run as written: its shell block, with the program beside this test.
TEST_F(PainterProgramTest, TheReadmeWalkThroughPutsTheSampleUnderGit) {
  std::ifstream readme(QX_README_PATH);
  ASSERT_TRUE(readme) << QX_README_PATH;
  std::stringstream whole;
  whole << readme.rdbuf();
  const std::string text = whole.str();
  const size_t intro = text.find("To put the sample under Git");
  ASSERT_NE(std::string::npos, intro);
  const size_t start = text.find("```sh\n", intro);
  const size_t end = text.find("```", start + 6);
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos);
  std::string script = text.substr(start + 6, end - start - 6);
  const std::string program = "build/bin/orvanta";
  const std::string beside = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvanta").string();
  for (size_t at = script.find(program); at != std::string::npos; at = script.find(program, at + beside.size()))
    script.replace(at, program.size(), beside);
  std::ofstream(HostPath() / "walk.sh") << "set -e\n" << script;
  const std::string command = "cd '" + HostPath().string() + "' && bash walk.sh > walk.txt 2>&1 < /dev/null";
  ASSERT_EQ(0, std::system(command.c_str())) << HostContents("walk.txt");
  const std::string printed = HostContents("walk.txt");
  EXPECT_TRUE(printed.ends_with("A better window\nFirst version\n")) << printed;
  EXPECT_NE(std::string::npos, printed.find("dialog \"Author Information\":")) << printed;
  EXPECT_NE(std::string::npos, printed.find("dialog \"Git Login\":")) << printed;
}

}  // namespace
