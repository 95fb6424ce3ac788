// viewer_run.cpp - what both viewers share: arguments, the tool's run and the record.
#include "viewer_run.h"

#include <unistd.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace viewers {
namespace {

// Reads a viewer's command line, runs a command with its output captured through a pipe, and
// writes what happened to a text file. The argument list goes from ReadArguments to WriteRecord,
// while the files picked from it pass through HostPathOf into the command for RunTool. No state is
// kept between calls: ToolRun carries the whole outcome, and a command that never started keeps
// the exit code -1.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

Arguments ReadArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    std::u16string argument = text::FromUtf8(argv[i]);
    // The cut lengths 6 and 7 are those of the two prefixes, so "/path:C:\a.txt" leaves
    // "C:\a.txt". The colon keeps the forms apart: "/path2:" has a 2 where "/path:" ends. An empty
    // argument counts as a file.
    if (StartsWithNoCase(argument, u"/path:"))
      arguments.files.push_back(argument.substr(6));
    else if (StartsWithNoCase(argument, u"/path2:"))
      arguments.files.push_back(argument.substr(7));
    else if (!argument.empty() && argument[0] == u'/')
      arguments.switches.push_back(argument);
    else
      arguments.files.push_back(argument);
  }
  return arguments;
}

std::string HostPathOf(const std::u16string& windowsPath) {
  std::string host;
  return platform::ToHostPath(windowsPath, host) ? host : std::string();
}

ToolRun RunTool(const std::vector<std::string>& command) {
  ToolRun run;
  run.command = command;
  std::vector<std::u16string> wide;
  for (const auto& part : command) wide.push_back(text::FromUtf8(part));
  std::u16string line = platform::JoinCommandLine(wide);
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, nullptr, 0)) return run;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != FALSE;
  // The error code is read before the CloseHandle calls below, which could change it.
  if (!started) run.output = "cannot start: error " + std::to_string(GetLastError()) + "\n";
  // This process must give up its own write end before reading: while it stays open, ReadFile
  // would wait for more output even after the tool has ended.
  CloseHandle(write);
  char buffer[4096];
  DWORD count = 0;
  while (started && ReadFile(read, buffer, sizeof buffer, &count, nullptr) && count) run.output.append(buffer, count);
  CloseHandle(read);
  if (!started) return run;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  run.exitCode = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

bool WriteRecord(const std::string& viewer, int argc, char** argv, const Arguments& arguments, const ToolRun& run) {
  const std::filesystem::path folder = std::filesystem::path(platform::DataFolder()) / "viewers";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Microseconds plus the process id keep apart the records of viewers started at the same moment.
  const std::string name = viewer + "-" + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
                           "-" + std::to_string(::getpid()) + ".txt";
  std::ofstream record(folder / name, std::ios::binary);
  record << "viewer: " << viewer << "\n";
  for (int i = 1; i < argc; ++i) record << "argument: " << argv[i] << "\n";
  for (const auto& file : arguments.files) record << "file: " << text::ToUtf8(file) << "\n";
  for (const auto& ignoredSwitch : arguments.switches) record << "ignored: " << text::ToUtf8(ignoredSwitch) << "\n";
  for (const auto& part : run.command) record << "tool: " << part << "\n";
  record << "exit: " << run.exitCode << "\n";
  record << "output:\n" << run.output;
  // The flush comes first because a full disk may show only when buffered text is written. A file
  // that failed to open also ends up false here, which is why the folder's error can be ignored
  // above.
  return static_cast<bool>(record.flush());
}

}  // namespace viewers
