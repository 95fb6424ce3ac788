// brevolt.cc - the file-map program that offline sessions run on connect and close, as the tests need it:
// it appends one line with its arguments (tab-separated) to the file named by BREVOLT_RECORD and exits
// with the code in BREVOLT_EXIT_CODE (0 when unset). What it would do with the folder is not the client's
// concern, so it does nothing more.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += '\t';
    line += argv[i];
  }
  line += '\n';
  if (const char* record = std::getenv("BREVOLT_RECORD"); record && *record) {
    std::FILE* file = std::fopen(record, "ab");
    if (!file) return 120;
    bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    if (std::fclose(file) != 0 || !written) return 121;
  }
  const char* code = std::getenv("BREVOLT_EXIT_CODE");
  return code && *code ? std::atoi(code) : 0;
}
