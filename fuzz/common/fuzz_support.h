// fuzz_support.h - what every fuzz program needs around the product's entry point: a data folder and a drive
// of its own, the input as text or as a file, and a way to stop on a broken promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Points ORVANTA_HOME at a new temporary folder and maps drive T: to a second one, so that nothing a run
// writes touches the user's data. Call once, from LLVMFuzzerInitialize; later calls answer the same folders.
// Both are removed when the program exits.
struct Folders {
  std::string home;
  std::string drive;  // T:\ on the host
};
const Folders& Prepare();

// The input's bytes as UTF-16 code units, two bytes each (little-endian; an odd last byte is dropped).
std::u16string Utf16Of(const uint8_t* data, size_t size);

// Writes the bytes to a host file, replacing it whole. False when it could not be written.
bool WriteHostFile(const std::string& path, const uint8_t* data, size_t size);
// The whole of a host file, empty when it cannot be read.
std::string ReadHostFile(const std::string& path);

// The contents of the files of a host folder whose names start with the prefix, which are then removed: what a
// reader set aside during one input.
std::vector<std::string> TakeFiles(const std::string& folder, const std::string& prefix);

// Stops the run with a message: the entry point broke one of its promises on this input.
[[noreturn]] void Fail(const char* target, const char* what);

}  // namespace fuzz
