// Command lines, child processes, their exit codes and their standard streams through pipes.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Appends each chunk by the count ReadFile returned, so zero bytes survive and the total may far
// exceed the 512-byte buffer. The loop ends when ReadFile fails, which for a healthy pipe means
// every write end is closed, so a caller must close its own write handle first. A broken pipe is
// the one ending accepted; another error fails the test, but the bytes read so far are still
// returned.
std::string ReadAll(HANDLE pipe) {
  std::string all;
  char buffer[512];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr)) all.append(buffer, read);
  EXPECT_EQ(DWORD{ERROR_BROKEN_PIPE}, GetLastError());
  return all;
}

// The result of one RunChild call. When started is false, exitCode, out and err keep their
// defaults, so a test has to check started before it trusts an exit code of 0 or an empty stream.
struct Outcome {
  bool started = false;
  // Filled after success as well as failure, but it means something only when started is false.
  DWORD error = 0;
  DWORD exitCode = 0;
  std::string out;
  std::string err;
};

// Runs a command line with all three standard streams on pipes and waits for it.
Outcome RunChild(std::u16string line, const char16_t* folder = nullptr, const void* environment = nullptr,
                 DWORD flags = 0, const std::string& input = {}) {
  Outcome outcome;
  HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
  CreatePipe(&inRead, &inWrite, nullptr, 0);
  CreatePipe(&outRead, &outWrite, nullptr, 0);
  CreatePipe(&errRead, &errWrite, nullptr, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag CreateProcessW ignores the three handles set below.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  // Zeroed so the failure branch can check that a refused start left the process handle null.
  PROCESS_INFORMATION info{};
  // The line is a copy of its own: CreateProcessW may write into it.
  outcome.started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags | CREATE_NO_WINDOW,
                                   const_cast<void*>(environment), folder, &startup, &info) != FALSE;
  // Saved before the CloseHandle calls, which may change the last error.
  outcome.error = GetLastError();
  // Only the child keeps its ends now, so the reads below end when it does.
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (outcome.started) {
    // Fed from a thread of its own: a child echoing a lot would otherwise block on its full output pipe.
    std::thread feeder([inWrite, &input] {
      DWORD written = 0;
      // Empty input skips the write but not the close after it, so the child still sees an
      // immediate end of input.
      if (!input.empty()) WriteFile(inWrite, input.data(), DWORD(input.size()), &written, nullptr);
      // This close is what ends the helper's "cat": while a write end is open it waits for more
      // input, and the reads on the main thread would not finish either.
      CloseHandle(inWrite);
    });
    // Output is drained before the wait on the process, because a child with more to write than
    // the pipe holds can't exit until somebody reads.
    outcome.out = ReadAll(outRead);
    outcome.err = ReadAll(errRead);
    // The thread uses input by reference, so it has to finish before this function returns.
    feeder.join();
    // The ten-second limit turns a child that closed its streams but never exits into a test
    // failure instead of a hang.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 10000));
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &outcome.exitCode));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  } else {
    // On this path no feeder thread exists to close the write end of the input pipe.
    CloseHandle(inWrite);
    EXPECT_EQ(nullptr, info.hProcess);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return outcome;
}

// For tests that need the live process and thread handles, which RunChild closes before it
// returns. The child gets no pipes and inherits no handles, and the destructor ends it, so a test
// that leaves early through an ASSERT doesn't leave a sleeping helper behind.
struct Child {
  PROCESS_INFORMATION info{};
  explicit Child(std::u16string commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    EXPECT_TRUE(
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  }
  ~Child() {
    // The result is ignored because the child has often ended by now, in which case the call
    // merely fails.
    TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
};

}  // namespace

// Each line goes through platform::SplitCommandLine and CommandLineToArgvW, and both must give the
// expected list, so a change to one parser alone shows up here.
TEST(CommandLine, SplitsByTheWindowsRules) {
  struct Case {
    const char* name;
    std::u16string line;
    std::vector<std::u16string> arguments;
  };
  // Backslashes matter only in front of a quote: an even run halves and the quote then groups, an
  // odd run halves and the quote becomes literal. So a\\\"b, with three, gives a\"b, while a\\\\"b
  // c", with four, gives a\\b c. Inside quotes, a doubled quote yields one quote and also ends the
  // quoted part, which is why "a""b c" splits at its blank. The program name follows simpler
  // rules: its backslashes stay as written, and its closing quote ends it even with no blank after
  // it.
  const Case cases[] = {
      {"blanks separate", u"prog a  b\tc", {u"prog", u"a", u"b", u"c"}},
      {"quotes group", u"prog \"a b\" c", {u"prog", u"a b", u"c"}},
      {"quoted program path", u"\"C:\\Program Files\\x.exe\" arg", {u"C:\\Program Files\\x.exe", u"arg"}},
      {"program name keeps backslashes", u"C:\\dir\\prog.exe a", {u"C:\\dir\\prog.exe", u"a"}},
      {"argument right after a quoted program", u"\"prog\"x y", {u"prog", u"x", u"y"}},
      {"backslashes alone are literal", u"prog a\\\\b c\\", {u"prog", u"a\\\\b", u"c\\"}},
      {"escaped quote", u"prog a\\\"b", {u"prog", u"a\"b"}},
      {"odd backslashes before a quote", u"prog a\\\\\\\"b", {u"prog", u"a\\\"b"}},
      {"even backslashes before a quote", u"prog a\\\\\\\\\"b c\"", {u"prog", u"a\\\\b c"}},
      {"quoted trailing backslash", u"prog \"a\\\\\" b", {u"prog", u"a\\", u"b"}},
      {"doubled quote inside quotes", u"prog \"a\"\"b\"", {u"prog", u"a\"b"}},
      {"doubled quote also ends the quoted part", u"prog \"a\"\"b c\"", {u"prog", u"a\"b", u"c"}},
      {"tripled quotes", u"prog \"\"\"a\"\"\"", {u"prog", u"\"a\""}},
      {"empty quoted argument", u"prog \"\" x", {u"prog", u"", u"x"}},
      {"trailing blanks add nothing", u"prog a   ", {u"prog", u"a"}},
      {"program alone", u"prog", {u"prog"}},
      {"unterminated quote runs to the end", u"prog \"a b", {u"prog", u"a b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.arguments, platform::SplitCommandLine(c.line));
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(c.line.c_str(), &count);
    ASSERT_NE(nullptr, argv);
    // An ASSERT, because the loop below indexes both lists with count.
    ASSERT_EQ(c.arguments.size(), size_t(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(c.arguments[i], argv[i]);
    // The array carries a null pointer after its last argument, as argv in main does.
    EXPECT_EQ(nullptr, argv[count]);
    // The pointers and the strings share one block, so a single LocalFree releases them all.
    LocalFree(argv);
  }
}

// Pins no particular quoted form, only that splitting undoes joining. The path comes first because
// the program name is parsed without escapes, so the entries with quotes in them must stay behind
// it. "ends \" is a hard one: its blank forces quotes, and its final backslash must then be
// doubled or it would escape the closing quote.
TEST(CommandLine, QuotingRoundTripsAnyArguments) {
  const std::vector<std::u16string> arguments = {u"C:\\Program Files\\tool.exe",
                                                 u"",
                                                 u"plain",
                                                 u"two words",
                                                 u"quote\"inside",
                                                 u"ends\\",
                                                 u"ends \\",
                                                 u"\\\"",
                                                 u"tab\there",
                                                 u"many\\\\\\\"\"",
                                                 u"ünï cödé"};
  std::u16string line = platform::JoinCommandLine(arguments);
  EXPECT_EQ(arguments, platform::SplitCommandLine(line)) << text::ToUtf8(line);
}

// An empty line is a special case: it gives one argument, the full path of the running program,
// not an empty list.
TEST(CommandLine, EmptyLineGivesTheProgramAndBadArgumentsFail) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(u"", &count);
  ASSERT_NE(nullptr, argv);
  ASSERT_EQ(1, count);
  WCHAR program[1024];
  GetModuleFileNameW(nullptr, program, 1024);
  EXPECT_EQ(std::u16string(program), argv[0]);
  LocalFree(argv);
  EXPECT_EQ(nullptr, CommandLineToArgvW(u"x", nullptr));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
}

TEST(CommandLine, OwnLineGivesBackTheProgramsArguments) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  ASSERT_NE(nullptr, argv);
  ASSERT_GE(count, 1);
  WCHAR program[1024];
  GetModuleFileNameW(nullptr, program, 1024);
  std::u16string name(program);
  // Only file names are compared, since argv[0] may be a relative path while the module name is a
  // full one. With no separator, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
  // string.
  name = name.substr(name.rfind(u'\\') + 1);
  std::u16string first(argv[0]);
  EXPECT_EQ(name, first.substr(first.find_last_of(u"\\/") + 1));
  LocalFree(argv);
}

TEST(CreateProcess, ExitCodesOfHostPrograms) {
  struct Case {
    const char* name;
    std::u16string line;
    DWORD exitCode;
  };
  // The uppercase helper name shows that the lookup ignores case, and false.exe that a host
  // program without an extension answers to its .exe name.
  const Case cases[] = {
      {".exe name found beside this program", u"qxprochelper.exe exit 0", 0},
      {"exit code passes through", u"qxprochelper.exe exit 3", 3},
      {"largest exit code", u"QXPROCHELPER.EXE exit 255", 255},
      {"Windows path of a host program", u"C:\\bin\\true", 0},
      {".exe name found on PATH", u"false.exe", 1},
      {"program name in quotes", u"\"qxprochelper.exe\" exit 9", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunChild(c.line);
    // Must stop here: a child that never started leaves exitCode at 0, which would satisfy the
    // rows that expect 0.
    ASSERT_TRUE(outcome.started) << outcome.error;
    EXPECT_EQ(c.exitCode, outcome.exitCode);
  }
}

TEST(CreateProcess, MissingProgramFailsAtOnce) {
  struct Case {
    std::u16string line;
    DWORD error;
  };
  // The error tells what was missing. A bare name that the search doesn't find, or a missing file
  // in an existing folder such as C:\bin, is "file not found"; a path whose folder doesn't exist
  // is "path not found".
  const Case cases[] = {
      {u"qxnosuchprogram.exe", ERROR_FILE_NOT_FOUND},
      {u"qxnosuchprogram", ERROR_FILE_NOT_FOUND},
      {u"C:\\nowhere\\tool.exe -x", ERROR_PATH_NOT_FOUND},
      {u"C:\\nowhere\\tool", ERROR_PATH_NOT_FOUND},
      {u"C:\\bin\\qxnosuchprogram", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    Outcome outcome = RunChild(c.line);
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(c.error, outcome.error);
  }
}

// A caller that asks for a suspended start counts on the child not running yet, so running it
// anyway would be worse than an error.
TEST(CreateProcess, SuspendedStartIsRefusedNotIgnored) {
  Outcome outcome = RunChild(u"qxprochelper.exe exit 0", nullptr, nullptr, CREATE_SUSPENDED);
  EXPECT_FALSE(outcome.started);
  EXPECT_EQ(DWORD{ERROR_NOT_SUPPORTED}, outcome.error);
}

TEST(CreateProcess, ArgumentsArriveAsWrittenWithoutAShell) {
  // A shell would run $(echo no), act on ; and |, expand * and strip the single quotes. Here they
  // arrive as plain text, and only blanks, double quotes and backslashes shape the arguments.
  Outcome outcome = RunChild(u"qxprochelper.exe args \"a b\" \"\" x\\\"y $(echo no) ;|* 'q'");
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ("[a b]\n[]\n[x\"y]\n[$(echo]\n[no)]\n[;|*]\n['q']\n", outcome.out);
}

TEST(CreateProcess, ChildSeesTheSameArgumentsThroughItsCommandLine) {
  Outcome outcome = RunChild(u"qxprochelper.exe cmdline \"a b\" \"\" x\\\"y tail\\ \"q\\\\\"");
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ("[a b]\n[]\n[x\"y]\n[tail\\]\n[q\\]\n", outcome.out);
  // The helper returns 3 when it can't parse its line, so 0 rules that out.
  EXPECT_EQ(0u, outcome.exitCode);
}

TEST(CreateProcess, PipesCarryAllThreeStreams) {
  // The helper works through its verbs from left to right, and "cat" returns only at end of input,
  // so exit code 4 also proves that its input was closed.
  Outcome outcome = RunChild(u"qxprochelper.exe out hello err oops cat exit 4", nullptr, nullptr, 0, "from parent\n");
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ("hello\nfrom parent\n", outcome.out);
  EXPECT_EQ("oops\n", outcome.err);
  EXPECT_EQ(4u, outcome.exitCode);
}

TEST(CreateProcess, LargeOutputIsNotCut) {
  // Large enough that neither side can finish alone: the child must be read from while it is still
  // being fed.
  std::string big(300000, 'x');
  for (size_t i = 0; i < big.size(); i += 1000) big[i] = '\n';
  Outcome outcome = RunChild(u"qxprochelper.exe cat", nullptr, nullptr, 0, big);
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ(big.size(), outcome.out.size());
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print both 300000-byte strings; the
  // size check above gives the useful number.
  EXPECT_TRUE(outcome.out == big);
}

class ProcessFolder : public testkit::DriveSandbox {};

TEST_F(ProcessFolder, ChildStartsInTheFolderAskedForOrInTheCurrentDirectory) {
  std::filesystem::create_directory(HostPath() / "Work");
  // Canonical because the child's getcwd reports the path with symbolic links resolved; the
  // newline is the one the helper prints.
  std::string work = std::filesystem::canonical(HostPath() / "Work").string() + "\n";
  ASSERT_TRUE(SetCurrentDirectoryW(Drive().c_str()));
  struct Case {
    const char* name;
    const char16_t* folder;
    const char16_t* current;
    std::string expected;
  };
  const std::u16string full = Path(u"work");  // matched without regard to case
  // The order matters: the relative row needs the drive's root as current directory, and the last
  // row moves it into the work folder.
  const Case cases[] = {
      {"full Windows path", full.c_str(), nullptr, work},
      {"relative to the current directory", u"WORK", nullptr, work},
      {"none: the current directory", nullptr, full.c_str(), work},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.current) {
      ASSERT_TRUE(SetCurrentDirectoryW(c.current));
    }
    Outcome outcome = RunChild(u"qxprochelper.exe cwd", c.folder);
    ASSERT_TRUE(outcome.started) << outcome.error;
    EXPECT_EQ(c.expected, outcome.out);
  }
  Outcome missing = RunChild(u"qxprochelper.exe cwd", Path(u"absent").c_str());
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(DWORD{ERROR_DIRECTORY}, missing.error);
}

TEST_F(ProcessFolder, FilesThatMayNotRunAreRefusedWithTheirReason) {
  MakeFile("plain.txt", "not a program\n");
  MakeFile("script", "no interpreter line, only words\n");
  // With execute permission granted, the script gets past the access check and fails on its
  // content, hence ERROR_BAD_EXE_FORMAT below instead of ERROR_ACCESS_DENIED.
  std::filesystem::permissions(HostPath() / "script", std::filesystem::perms::owner_all);
  std::filesystem::create_directory(HostPath() / "folder.exe");
  struct Case {
    std::u16string line;
    DWORD error;
  };
  const Case cases[] = {
      {Path(u"plain.txt"), ERROR_ACCESS_DENIED},
      {Path(u"folder.exe"), ERROR_ACCESS_DENIED},
      {Path(u"script"), ERROR_BAD_EXE_FORMAT},
      {Path(u"missing\\tool.exe"), ERROR_PATH_NOT_FOUND},
      {Path(u"tool.exe"), ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.line));
    Outcome outcome = RunChild(c.line);
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(c.error, outcome.error);
  }
}

TEST_F(ProcessFolder, ChildrenGetTheDriveMap) {
  MakeFile("shared.txt", "x");
  // The access number is 0x80000000, GENERIC_READ, in decimal, and 7 shares reading, writing and
  // deleting. The uppercase name must still find shared.txt.
  const std::string open = " open " + text::ToUtf8(Path(u"SHARED.TXT")) + " 2147483648 7";
  EXPECT_EQ("opened\n", RunChild(u"qxprochelper.exe" + text::FromUtf8(open)).out);
  // The written \0 ends the entry and the literal's own terminator ends the block.
  static const char16_t kBlock[] = u"QX_ONE=1\0";
  EXPECT_EQ("opened\n", RunChild(u"qxprochelper.exe" + text::FromUtf8(open), nullptr, kBlock, CREATE_UNICODE_ENVIRONMENT).out)
      << "also with an environment of the caller's";
  platform::UnmapDrive(kLetter);
  // The 3 is ERROR_PATH_NOT_FOUND: with the drive gone, the child can't even reach the folder.
  EXPECT_EQ("refused 3\n", RunChild(u"qxprochelper.exe" + text::FromUtf8(open)).out) << "a drive unmapped here is gone there";
  platform::MapDrive(kLetter, HostPath().string());
}

TEST(CreateProcess, EnvironmentBlockReplacesTheInheritedOne) {
  // The first entry has the form Windows uses for a drive's current directory. Its name starts
  // with "=", so splitting at the first "=" would leave an empty name.
  static const char16_t kWide[] = u"=C:=C:\\\0QX_ONE=1\0QX_TWO=zwei\0";
  // \xE9 is é in the Western ANSI code page, and the helper must print it as the UTF-8 bytes C3
  // A9. A hex escape swallows every hex digit after it, so the letter that follows must not be
  // one.
  static const char kAnsi[] = "QX_ONE=1\0QX_TWO=dr\xE9i\0";
  struct Case {
    const char* name;
    const void* block;
    DWORD flags;
    std::string two;
  };
  const Case cases[] = {
      {"UTF-16 block", kWide, CREATE_UNICODE_ENVIRONMENT, "zwei"},
      {"ANSI block", kAnsi, 0, "dr\xC3\xA9i"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // HOME is in neither block, so "<unset>" proves that the block replaces the parent's
    // environment instead of adding to it.
    Outcome outcome = RunChild(u"qxprochelper.exe env QX_TWO env QX_ONE env HOME", nullptr, c.block, c.flags);
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(c.two + "\n1\n<unset>\n", outcome.out);
  }
  ::setenv("QX_INHERITED", "yes", 1);
  EXPECT_EQ("yes\n", RunChild(u"qxprochelper.exe env QX_INHERITED").out);
  ::unsetenv("QX_INHERITED");
}

TEST(CreateProcess, RunningChildIsStillActiveUntilItEnds) {
  Child child(u"qxprochelper.exe sleep 300 exit 6");
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(child.info.hProcess, &code));
  EXPECT_EQ(DWORD{STILL_ACTIVE}, code);
  // The 20 ms wait has to run out well within the child's 300 ms sleep.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(child.info.hProcess, 20));
  HANDLE both[] = {child.info.hProcess, child.info.hThread};
  // TRUE waits for both handles, so the thread handle must be signalled too when the child ends,
  // and it reports the same exit code.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, TRUE, 10000));
  EXPECT_TRUE(GetExitCodeProcess(child.info.hProcess, &code));
  EXPECT_EQ(6u, code);
  EXPECT_TRUE(GetExitCodeThread(child.info.hThread, &code));
  EXPECT_EQ(6u, code);
  EXPECT_NE(0u, child.info.dwProcessId);
}

TEST(CreateProcess, TerminateKillsTheChildWithTheGivenCode) {
  // The sleep is longer than the ten-second wait below, so only the termination can end the child
  // in time.
  Child child(u"qxprochelper.exe sleep 20000");
  EXPECT_TRUE(TerminateProcess(child.info.hProcess, 7));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.info.hProcess, 10000));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(child.info.hProcess, &code));
  EXPECT_EQ(7u, code);
  // A process that has ended can't be ended again, and the second call fails with "access denied"
  // instead of replacing code 7.
  EXPECT_FALSE(TerminateProcess(child.info.hProcess, 8));
  EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
}

TEST(OpenProcess, ChildrenAndThisProcess) {
  Child child(u"qxprochelper.exe sleep 100");
  // A second handle to the same child, found by its id. SYNCHRONIZE is the right that the wait
  // needs.
  HANDLE opened = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, child.info.dwProcessId);
  ASSERT_NE(nullptr, opened);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(opened, 10000));
  CloseHandle(opened);

  HANDLE self = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId());
  ASSERT_NE(nullptr, self);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(self, &code));
  EXPECT_EQ(DWORD{STILL_ACTIVE}, code);
  CloseHandle(self);
  // GetCurrentProcess returns a pseudo handle, which needs no closing, unlike the one from
  // OpenProcess.
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(DWORD{STILL_ACTIVE}, code);

  // An id that no process is expected to have; the error is "invalid parameter", not "not found".
  EXPECT_EQ(nullptr, OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x3FFFFFF0));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
}

TEST(Pipe, ClosedEndsReportBrokenPipeAndNoData) {
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  DWORD count = 0;
  char buffer[8];
  EXPECT_FALSE(WriteFile(readEnd, "x", 1, &count, nullptr));  // wrong end
  EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
  EXPECT_TRUE(WriteFile(writeEnd, "abc", 3, &count, nullptr));
  EXPECT_EQ(3u, count);
  CloseHandle(writeEnd);
  // The data outlives its writer: the three bytes are still delivered after the write end closed,
  // and only the next read reports the broken pipe.
  EXPECT_TRUE(ReadFile(readEnd, buffer, sizeof buffer, &count, nullptr));
  EXPECT_EQ("abc", std::string(buffer, count));
  EXPECT_FALSE(ReadFile(readEnd, buffer, sizeof buffer, &count, nullptr));
  EXPECT_EQ(DWORD{ERROR_BROKEN_PIPE}, GetLastError());
  // The failed read must reset count, which still held 3 from the read before.
  EXPECT_EQ(0u, count);
  CloseHandle(readEnd);

  // Writing to a pipe nobody reads is an error, not the end of this program.
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  CloseHandle(readEnd);
  EXPECT_FALSE(WriteFile(writeEnd, "abc", 3, &count, nullptr));
  EXPECT_EQ(DWORD{ERROR_NO_DATA}, GetLastError());
  CloseHandle(writeEnd);
}

TEST_F(ProcessFolder, AFileHandleCanBeTheChildsOutput) {
  const std::u16string log = Path(u"child.log");
  HANDLE file = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = file;
  PROCESS_INFORMATION info{};
  std::u16string line = u"qxprochelper.exe out written";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  // Closed while the child may still be running: the child writes through its own inherited
  // handle, so the log must be complete regardless.
  CloseHandle(file);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 10000));
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  EXPECT_EQ("written\n", HostContents(u"child.log"));
}

namespace {

// The helper process, as another program would, opening or deleting a file this process holds open.
TEST_F(ProcessFolder, ShareModesHoldAcrossProcesses) {
  MakeFile("held.txt", "contents");
  std::string host = (HostPath() / "held.txt").string();
  std::u16string path = u"C:" + text::FromUtf8(host);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  std::string quoted = "\"" + text::ToUtf8(path) + "\"";
  struct Case {
    const char* name;
    DWORD heldAccess, heldShare;
    std::string childAsks;  // the helper's verb and operands after the path
    std::string answer;
  };
  const std::string violation = "refused " + std::to_string(ERROR_SHARING_VIOLATION) + "\n";
  // Two opens must agree both ways: each one's access has to be allowed by the other's share mode.
  // In the fourth row the child's read is shared by the holder, but its share mode 1 allows only
  // readers while the holder has write access, so it is refused. Access 0 takes no part in this,
  // so the last row opens even with share mode 0 on both sides.
  const Case cases[] = {
      {"held with share mode 0", GENERIC_READ | GENERIC_WRITE, 0, "open {} 0x80000000 3", violation},
      {"reading shared with readers", GENERIC_READ, FILE_SHARE_READ, "open {} 0x80000000 3", "opened\n"},
      {"writing not shared", GENERIC_READ, FILE_SHARE_READ, "open {} 0x40000000 3", violation},
      {"the other denies what is held", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, "open {} 0x80000000 1",
       violation},
      {"deleting not shared", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, "delete {}", violation},
      {"attributes only never conflict", 0, 0, "open {} 0x80000000 0", "opened\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE held = CreateFileW(Path(u"held.txt").c_str(), c.heldAccess, c.heldShare, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    std::string asks = c.childAsks;
    // Each row must contain "{}"; without it find gives npos and replace throws.
    asks.replace(asks.find("{}"), 2, quoted);
    Outcome outcome = RunChild(u"qxprochelper.exe " + text::FromUtf8(asks));
    EXPECT_EQ(c.answer, outcome.out) << outcome.err;
    CloseHandle(held);
  }
  // 0xC0000000 is read plus write, and share mode 0 tolerates no other user, so this open succeeds
  // only if no earlier row left a handle behind.
  Outcome after = RunChild(u"qxprochelper.exe open " + text::FromUtf8(quoted) + u" 0xC0000000 0");
  EXPECT_EQ("opened\n", after.out) << "closing the handle let the file go";
  // Also shows that the refused delete left the file intact.
  EXPECT_EQ("contents", HostContents("held.txt"));

  // A file this process makes for writing alone shows its share mode to the others as well.
  HANDLE made = CreateFileW(Path(u"made.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, made);
  std::string madeQuoted = quoted;
  // The 8 is the length of "held.txt"; the quotes and the folder are reused.
  madeQuoted.replace(madeQuoted.find("held.txt"), 8, "made.txt");
  // The child reads and shares everything with 7, so the refusal can only come from share mode 0
  // on the handle held here.
  Outcome refused = RunChild(u"qxprochelper.exe open " + text::FromUtf8(madeQuoted) + u" 0x80000000 7");
  EXPECT_EQ(violation, refused.out) << refused.err;
  CloseHandle(made);
}

}  // namespace
