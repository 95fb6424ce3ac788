// library_bench_support.h - what the benchmarks over a library of objects share: numbered names and a
// library of window objects of one source size, some with a binary entry, written in one batch.
#pragma once

#include <qxshr190.h>
#include <win/text.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace bench {

inline std::u16string Numbered(const char* format, int64_t value) {
  char name[64];
  std::snprintf(name, sizeof(name), format, static_cast<long long>(value));
  return text::FromUtf8(name);
}

inline std::u16string ObjectOf(int64_t i) { return Numbered("w_%06lld", i); }

// A fresh folder for the run's files in ORVANTA_BENCH_DIR (default: the temporary folder), mapped as drive B:.
inline std::filesystem::path MapBenchFolder(const std::string& prefix) {
  const char* base = std::getenv("ORVANTA_BENCH_DIR");
  std::filesystem::path folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                                 (prefix + std::to_string(std::random_device()()));
  std::filesystem::create_directories(folder);
  platform::MapDrive(u'B', folder.string());
  return folder;
}

// Creates the library with `count` objects, each an entry of `bytes` per suffix (".srw", ".win", ...), written
// in one batch; the run ends on a failure.
inline void WriteObjectEntries(const std::u16string& path, int64_t count, size_t bytes,
                               std::initializer_list<const char16_t*> suffixes) {
  if (ShrLibraryCreate(nullptr, path.c_str(), u"bench") != 0) std::exit(1);
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library || ShrLibraryBeginBatch(library) != 0) std::exit(1);
  std::string data(bytes, 'x');
  for (int64_t i = 0; i < count; ++i) {
    for (const char16_t* suffix : suffixes) {
      std::u16string name = ObjectOf(i) + suffix;
      ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u"an entry of the benchmark");
      ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size()));
      ShrEntryClose(library);
    }
  }
  if (ShrLibraryEndBatch(library, TRUE) != 0) std::exit(1);
  ShrLibraryClose(library);
}

// Creates the library with `count` objects: "<object>.srw" of sourceBytes each, and "<object>.bin" of
// binaryBytes for each object withBinary names. The library stays open for the caller; the run ends on a
// failure.
inline HLIBRARY WriteObjectLibrary(const std::u16string& path, int64_t count, size_t sourceBytes,
                                   size_t binaryBytes, const std::function<bool(int64_t)>& withBinary) {
  if (ShrLibraryCreate(nullptr, path.c_str(), u"bench") != 0) std::exit(1);
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library || ShrLibraryBeginBatch(library) != 0) std::exit(1);
  std::u16string source;
  while (source.size() * 2 < sourceBytes) source += u"x = x + 1 // a line of the source\r\n";
  source.resize(sourceBytes / 2);
  std::vector<unsigned char> binary(binaryBytes);
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<unsigned char>(i * 13);
  for (int64_t i = 0; i < count; ++i) {
    const std::u16string object = ObjectOf(i);
    ShrEntryOpen(library, (object + u".srw").c_str(), SHR_ENTRY_WRITE, u"an entry of the benchmark");
    ShrEntryWrite(library, source.data(), static_cast<DWORD>(sourceBytes));
    ShrEntryClose(library);
    if (!withBinary(i)) continue;
    ShrEntryOpen(library, (object + u".bin").c_str(), SHR_ENTRY_WRITE, nullptr);
    ShrEntryWrite(library, binary.data(), static_cast<DWORD>(binary.size()));
    ShrEntryClose(library);
  }
  if (ShrLibraryEndBatch(library, TRUE) != 0) std::exit(1);
  return library;
}

}  // namespace bench
