// qxprochelper - does what its arguments say, in order, so a test can watch a child process:
//   out TEXT | err TEXT   write TEXT and a newline to standard output or error
//   cat                   copy standard input to standard output
//   env NAME | cwd        print a variable ("<unset>" when absent) or the working folder
//   sleep MS | exit CODE  wait, or end with that code
//   args | cmdline        print the remaining arguments, one "[...]" per line, as received or as
//                         the platform parses its own command line
//   open PATH ACCESS SHARE   open a file (ACCESS and SHARE as numbers); print "opened" or "refused CODE"
//   delete PATH           delete a file; print "deleted" or "refused CODE"
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void PrintBracketed(const std::string& s) { std::printf("[%s]\n", s.c_str()); }

int PrintParsedCommandLine(int from) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return 3;
  for (int i = from; i < count; ++i) PrintBracketed(text::ToUtf8(argv[i]));
  LocalFree(argv);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string verb = argv[i];
    const char* operand = i + 1 < argc ? argv[i + 1] : "";
    if (verb == "out" || verb == "err") {
      std::fprintf(verb == "out" ? stdout : stderr, "%s\n", operand);
      ++i;
    } else if (verb == "cat") {
      int c;
      while ((c = std::getchar()) != EOF) std::putchar(c);
    } else if (verb == "env") {
      const char* value = std::getenv(operand);
      std::printf("%s\n", value ? value : "<unset>");
      ++i;
    } else if (verb == "cwd") {
      char folder[4096];
      std::printf("%s\n", ::getcwd(folder, sizeof folder) ? folder : "?");
    } else if (verb == "sleep") {
      ::usleep(static_cast<useconds_t>(std::atoi(operand)) * 1000);
      ++i;
    } else if (verb == "exit") {
      std::fflush(nullptr);
      return std::atoi(operand);
    } else if (verb == "open" && i + 3 < argc) {
      std::u16string path = text::FromUtf8(argv[i + 1]);
      auto access = static_cast<DWORD>(std::strtoul(argv[i + 2], nullptr, 0));
      auto share = static_cast<DWORD>(std::strtoul(argv[i + 3], nullptr, 0));
      HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE)
        std::printf("refused %u\n", static_cast<unsigned>(GetLastError()));
      else
        std::printf("opened\n");
      std::fflush(stdout);
      i += 3;
    } else if (verb == "delete") {
      std::u16string path = text::FromUtf8(operand);
      if (DeleteFileW(path.c_str()))
        std::printf("deleted\n");
      else
        std::printf("refused %u\n", static_cast<unsigned>(GetLastError()));
      std::fflush(stdout);
      ++i;
    } else if (verb == "args") {
      for (int j = i + 1; j < argc; ++j) PrintBracketed(argv[j]);
      return 0;
    } else if (verb == "cmdline") {
      return PrintParsedCommandLine(i + 1);
    } else {
      std::fprintf(stderr, "unknown verb %s\n", verb.c_str());
      return 2;
    }
  }
  return 0;
}
