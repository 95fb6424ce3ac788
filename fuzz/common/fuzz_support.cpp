/*
 * Gives the fuzz targets their host side: the first call to Prepare makes two temporary folders,
 * and later calls return the same static object, which the exit handler also reads. The remaining
 * helpers are stateless and turn input bytes into text or files and back.
 */
#include "fuzz_support.h"

#include <unistd.h>
#include <win/paths.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

// In memory where the host offers it: the writers sync every file they replace, which a disk makes slow.
std::string NewTempFolder(const char* pattern) {
  std::error_code error;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::string path = (base / pattern).string();
  // mkdtemp overwrites the six trailing X characters in place, so path must be writable and holds
  // the real name afterwards.
  if (!::mkdtemp(path.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return path;
}

}  // namespace

const Folders& Prepare() {
  // Never destroyed, so that the handler removing the folders at exit can still read their names.
  static const Folders* folders = [] {
    auto* made = new Folders{NewTempFolder("orvanta-fuzz-home-XXXXXX"), NewTempFolder("orvanta-fuzz-drive-XXXXXX")};
    ::setenv("ORVANTA_HOME", made->home.c_str(), 1);
    platform::MapDrive(u'T', made->drive);
    // By the time this runs the static is set, so Prepare only returns the stored names.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Prepare().home, ignored);
      std::filesystem::remove_all(Prepare().drive, ignored);
    });
    return made;
  }();
  return *folders;
}

std::u16string Utf16Of(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  // The low byte comes first: 0x34 0x12 gives 0x1234.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return text;
}

bool WriteHostFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Flushing before the test lets a write error still held in the buffer show in the result.
  return static_cast<bool>(file.flush());
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> TakeFiles(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> contents;
  std::error_code error;
  // A folder that cannot be opened sets error and yields no files, so the result is empty.
  for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
    if (!file.path().filename().string().starts_with(prefix)) continue;
    contents.push_back(ReadHostFile(file.path().string()));
    std::filesystem::remove(file.path(), error);
  }
  return contents;
}

void Fail(const char* target, const char* what) {
  std::fprintf(stderr, "%s fuzzer: %s\n", target, what);
  // abort skips the atexit handlers, so the temporary folders stay behind after a failure.
  std::abort();
}

}  // namespace fuzz
