// compiled_format_support.h - compiled entries as format version 3 wrote them: FNV-1a for the source's digest
// and for the entry's sum, where later versions take CRC-32C. Such entries are still read.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vmtest {

inline uint32_t Fnv1a(std::string_view bytes) {
  uint32_t value = 2166136261u;
  for (unsigned char c : bytes) value = (value ^ c) * 16777619u;
  return value;
}

// The entry as version 3 would have written it from the same source bytes: its version, digest and sum.
inline std::string AsVersion3(std::string entry, std::string_view sourceBytes) {
  constexpr size_t kVersionAt = 8, kDigestAt = 8 + 4 + 2 + 4;
  uint32_t version = 3, digest = Fnv1a(sourceBytes);
  std::memcpy(entry.data() + kVersionAt, &version, 4);
  std::memcpy(entry.data() + kDigestAt, &digest, 4);
  uint32_t sum = Fnv1a(std::string_view(entry).substr(0, entry.size() - 4));
  std::memcpy(entry.data() + entry.size() - 4, &sum, 4);
  return entry;
}

}  // namespace vmtest
