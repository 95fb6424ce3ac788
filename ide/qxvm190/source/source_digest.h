// source_digest.h - the CRC-32C that compiled entries keep of their source's bytes and of themselves.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qxvm {

// CRC-32C (Castagnoli polynomial, reflected, all ones in and out) of bytes; crc continues an earlier answer
// (0 to begin), so that a text fed in pieces digests as the whole. Every change of a single byte, and of any
// run of up to 32 bits, changes it. The machine's own instruction does the work where it has one.
uint32_t Crc32c(const void* data, size_t bytes, uint32_t crc = 0);
// The same, from tables only: what the instruction's answer is held to.
uint32_t Crc32cPortable(const void* data, size_t bytes, uint32_t crc = 0);

}  // namespace qxvm
