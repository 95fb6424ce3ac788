// test_aids.cpp - the server folder's "inject" file, whose lines make one call of a function answer a given
// result or wait first (each line applies once), and its "journal", one line per call when the file exists.
//   inject:  FUNCTION CALL RESULT        e.g. "SccCheckin 2 -8"
//            FUNCTION CALL delay MS      e.g. "SccGet 1 delay 300"
//   journal: FUNCTION<tab>FILES<tab>FLAGS<tab>RESULT
//            FUNCTION<tab>command<tab>NUMBER   before the line of a call given a command number
//            FUNCTION<tab>arguments<tab>window=0|1<tab>options=0|1<tab>comment=TEXT or (null)
//              <tab>files=NAME|NAME...[<tab>flags=N|N...]   before a file call's line, with "JournalArguments"
#include "test_aids.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "server.h"

namespace sccprovider {

namespace {

// A result word: a whole decimal number; any other line is not an injection and stays.
bool ResultOf(const std::string& word, long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  return errno == 0 && end != word.c_str() && *end == 0;
}

}  // namespace

std::optional<long> ApplyInjection(Context& context, const std::string& function, const std::string& closedRoot) {
  int call = ++context.calls[function];
  if (!context.server && closedRoot.empty()) return std::nullopt;
  std::string root = context.server ? context.server->Root() : closedRoot;
  std::string path = root + "/inject";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  std::optional<long> result;
  long delay = 0;
  {
    ServerLock lock(root, static_cast<int>(context.settings.lockWait));
    std::string bytes;
    if (!lock.Held() || !ReadWholeFile(path, bytes)) return std::nullopt;
    std::istringstream in(bytes);
    std::string line, kept;
    bool applied = false;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string name, word;
      int number = 0;
      long value = 0;
      bool matches = !applied && (fields >> name >> number >> word) && name == function && number == call;
      if (matches && word == "delay" && (fields >> value)) {
        delay = value;
        applied = true;
      } else if (matches && word != "delay" && ResultOf(word, value)) {
        result = value;
        applied = true;
      } else {
        kept += line + "\n";
      }
    }
    if (applied) WriteFileAtomically(path, kept);
  }
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return result;
}

namespace {

void AppendJournalLine(const Context& context, const std::string& line) {
  if (!context.server) return;
  std::string path = context.server->Root() + "/journal";
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  // One write with O_APPEND: lines of several processes never interleave.
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  ::close(fd);
}

}  // namespace

void WriteJournal(const Context& context, const std::string& function, long files, long flags, long result) {
  AppendJournalLine(context, function + "\t" + std::to_string(files) + "\t" + std::to_string(flags) + "\t" +
                                 std::to_string(result) + "\n");
}

void WriteJournalCommand(const Context& context, const std::string& function, long command) {
  AppendJournalLine(context, function + "\tcommand\t" + std::to_string(command) + "\n");
}

void WriteJournalArguments(const Context& context, const std::string& function, HWND window, LONG count,
                           LPCSTR* names, LPCSTR comment, const LONG* fileFlags, const void* options) {
  if (!context.settings.journalArguments) return;
  std::string line = function + "\targuments\twindow=" + (window ? "1" : "0") + "\toptions=" + (options ? "1" : "0") +
                     "\tcomment=" + (comment ? comment : "(null)") + "\tfiles=";
  // The names without their folders: the tests' files all lie in one folder.
  for (LONG i = 0; i < count && names; ++i) {
    std::string name = names[i] ? names[i] : "(null)";
    size_t slash = name.find_last_of("\\/");
    line += (i ? "|" : "") + (slash == std::string::npos ? name : name.substr(slash + 1));
  }
  if (fileFlags) {
    line += "\tflags=";
    for (LONG i = 0; i < count; ++i) line += (i ? "|" : "") + std::to_string(fileFlags[i]);
  }
  AppendJournalLine(context, line + "\n");
}

}  // namespace sccprovider
