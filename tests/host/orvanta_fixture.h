// orvanta_fixture.h - the orvanta program run as a process of its own, as a person runs it: no terminal to
// answer from, and a time bound, so a program that waits for ever fails its test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"

class OrvantaTest : public HostTest {
 protected:
  // Well under a minute even for a sanitized program that opens a workspace and runs a Git task.
  static constexpr std::chrono::seconds kRunBound{40};

  // Runs the program next to this test with the arguments, stdin at its end; its output goes to out.txt and its
  // errors to err.txt in the drive. Its exit code, or -1 when it could not run or was killed at the bound.
  int Run(std::vector<std::string> arguments) {
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvanta";
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string output = (HostPath() / "out.txt").string(), errors = (HostPath() / "err.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + kRunBound;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "orvanta did not end within " << kRunBound.count() << " s; it printed:\n" << Output();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() { return HostContents("out.txt"); }
  std::string Errors() { return HostContents("err.txt"); }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};
