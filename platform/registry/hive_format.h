// hive_format.h - the bytes of a hive file.
//
// A 32-byte header (magic, version, payload size, CRC-32 of the payload) followed by the root key. A key is
// its name, last-write time, values and subkeys; a value is its name, type and exact data bytes. Integers
// are little-endian, names UTF-16LE with a length in front.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "registry/key_tree.h"

namespace platform::registry {

std::vector<BYTE> SerializeHive(const Key& root);

// The root key of a hive file's bytes, or null with the reason when they are not a whole, valid hive.
std::unique_ptr<Key> ParseHive(const std::vector<BYTE>& bytes, std::string& reason);

}  // namespace platform::registry
