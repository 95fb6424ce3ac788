// command_line.cpp - Windows command lines: splitting, quoting and the program's own line.
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "win/error.h"
#include "win/modules.h"
#include "win/process.h"
#include "win/text.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The program name ends at the next quote when it starts with one, otherwise at the first blank;
// backslashes mean nothing in it.
size_t SplitProgramName(std::u16string_view line, std::u16string& name) {
  size_t i = 0;
  if (!line.empty() && line[0] == u'"') {
    for (i = 1; i < line.size() && line[i] != u'"'; ++i) name += line[i];
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && !IsBlank(line[i]); ++i) name += line[i];
  }
  return i;
}

std::u16string QuoteArgument(const std::u16string& argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) return argument;
  std::u16string quoted = u"\"";
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each one is doubled, and the quote escaped.
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(backslashes * 2, u'\\');  // before the closing quote
  return quoted + u"\"";
}

std::vector<std::u16string> ReadOwnArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::u16string> arguments;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    arguments.push_back(text::FromUtf8(std::string_view(raw).substr(start, end - start)));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

namespace platform {

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  if (line.empty()) return arguments;
  std::u16string current;
  size_t i = SplitProgramName(line, current);
  arguments.push_back(current);
  current.clear();
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool started = i < line.size();
  size_t backslashes = 0;
  int quotes = 0;  // 1 inside quotes; counts up to 3 over a run of quotes
  while (i < line.size()) {
    char16_t c = line[i];
    if (IsBlank(c) && quotes == 0) {
      arguments.push_back(current);
      current.clear();
      while (i < line.size() && IsBlank(line[i])) ++i;
      started = i < line.size();
      backslashes = 0;
      continue;
    }
    if (c == u'\\') {
      current += c;
      ++backslashes;
      ++i;
      continue;
    }
    if (c != u'"') {
      current += c;
      backslashes = 0;
      ++i;
      continue;
    }
    // 2n backslashes and a quote: n backslashes, and the quote opens or closes.
    // 2n+1 backslashes and a quote: n backslashes and a literal quote.
    current.resize(current.size() - backslashes / 2 - (backslashes % 2));
    if (backslashes % 2)
      current += u'"';
    else
      ++quotes;
    backslashes = 0;
    // In a run of quotes, every third one is a literal quote that also leaves the quoted part.
    for (++i; i < line.size() && line[i] == u'"'; ++i) {
      if (++quotes == 3) {
        current += u'"';
        quotes = 0;
      }
    }
    if (quotes == 2) quotes = 0;
  }
  if (started) arguments.push_back(current);
  return arguments;
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) {
      line += u' ';
      line += QuoteArgument(arguments[i]);
    } else if (arguments[0].empty() || arguments[0].find_first_of(u" \t") != std::u16string::npos) {
      line += u'"' + arguments[0] + u'"';  // a program name cannot hold a quote
    } else {
      line += arguments[0];
    }
  }
  return line;
}

}  // namespace platform

WINBASEAPI LPWSTR WINAPI GetCommandLineW() {
  // Built once and kept: callers hold on to the pointer.
  static std::u16string* line = new std::u16string(platform::JoinCommandLine(ReadOwnArguments()));
  return line->data();
}

WINBASEAPI LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount) {
  if (!argumentCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::u16string> arguments = platform::SplitCommandLine(text::View(commandLine));
  if (arguments.empty()) {
    WCHAR path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    arguments.emplace_back(path, length);
  }
  size_t bytes = (arguments.size() + 1) * sizeof(LPWSTR);
  for (const auto& a : arguments) bytes += (a.size() + 1) * sizeof(WCHAR);
  auto** block = static_cast<LPWSTR*>(LocalAlloc(LMEM_FIXED, bytes));
  if (!block) return nullptr;
  auto* next = reinterpret_cast<WCHAR*>(block + arguments.size() + 1);
  for (size_t i = 0; i < arguments.size(); ++i) {
    block[i] = next;
    std::memcpy(next, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(WCHAR));
    next += arguments[i].size() + 1;
  }
  block[arguments.size()] = nullptr;
  *argumentCount = static_cast<int>(arguments.size());
  return block;
}
