// Registry hive files copied from elsewhere or damaged: any bytes as the current user's hive. Reading every key
// and value either works or finds the file corrupt, keeps it aside byte for byte and starts empty.
//
// The first byte of the input chooses the form: even, the rest is the whole file; odd, the rest is a payload
// behind a correct header and checksum, so that mutations reach the key records instead of stopping at the
// checksum.
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("registry", what); }

void PutLittleEndian(std::vector<uint8_t>& out, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> FileOf(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  if ((data[0] & 1) == 0) return std::vector<uint8_t>(data + 1, data + size);
  const char magic[8] = {'O', 'R', 'V', 'H', 'I', 'V', 'E', '\0'};
  std::vector<uint8_t> file(magic, magic + 8);
  PutLittleEndian(file, 1, 4);  // version
  PutLittleEndian(file, 0, 4);  // flags
  PutLittleEndian(file, size - 1, 8);
  PutLittleEndian(file, crc32(0, data + 1, static_cast<uInt>(size - 1)), 4);
  PutLittleEndian(file, 0, 4);
  file.insert(file.end(), data + 1, data + size);
  return file;
}

// Every subkey and value below key, as a reader of the registry goes through them.
void Walk(HKEY key, int depth) {
  if (depth > 600) Fail("keys nest deeper than a hive may hold");
  DWORD subkeys = 0, values = 0, maxName = 0, maxValueName = 0, maxData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxName, nullptr, &values, &maxValueName, &maxData,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return;
  std::vector<WCHAR> name(maxValueName + 1 > maxName + 1 ? maxValueName + 1 : maxName + 1);
  std::vector<BYTE> bytes(maxData + 1);
  for (DWORD i = 0; i < values; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size()), dataSize = static_cast<DWORD>(bytes.size()), type = 0;
    if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, bytes.data(), &dataSize) != ERROR_SUCCESS)
      continue;
    DWORD querySize = 0;
    if (RegQueryValueExW(key, name.data(), nullptr, &type, nullptr, &querySize) == ERROR_SUCCESS &&
        querySize != dataSize)
      Fail("a value's size differs between listing and query");
  }
  for (DWORD i = 0; i < subkeys; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    HKEY subkey = nullptr;
    if (RegOpenKeyExW(key, name.data(), 0, KEY_READ, &subkey) != ERROR_SUCCESS) Fail("a listed subkey does not open");
    Walk(subkey, depth + 1);
    RegCloseKey(subkey);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  std::filesystem::create_directories(fuzz::Prepare().home + "/registry");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string hive = fuzz::Prepare().home + "/registry/HKCU.hive";
  std::vector<uint8_t> file = FileOf(data, size);
  // A new file under the name, as a copy from elsewhere would be: the registry sees that it changed.
  std::string temp = hive + ".new";
  if (!fuzz::WriteHostFile(temp, file.data(), file.size()) || std::rename(temp.c_str(), hive.c_str()) != 0)
    Fail("cannot write the hive");

  Walk(HKEY_CURRENT_USER, 0);
  auto aside = fuzz::TakeFiles(fuzz::Prepare().home + "/registry", "HKCU.hive.corrupt-");
  if (aside.size() > 1) Fail("one hive was set aside more than once");
  if (aside.size() == 1 && aside[0] != std::string(file.begin(), file.end()))
    Fail("the hive set aside is not the file as it was");
  return 0;
}
