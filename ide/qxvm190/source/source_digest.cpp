// source_digest.cpp - CRC-32C, eight bytes at a time.
#include "source/source_digest.h"

#include <array>
#include <bit>
#include <cstring>

// The instruction is asked of the processor when the program runs; QX_PORTABLE_SIMD builds the tables only.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(QX_PORTABLE_SIMD)
#include <nmmintrin.h>
#define QXVM_CRC32C_INSTRUCTION 1
#endif

namespace qxvm {

namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u;  // reflected

// Eight tables: table k gives a byte's contribution k bytes before the end of an eight-byte word.
constexpr auto kTables = [] {
  std::array<std::array<uint32_t, 256>, 8> tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Eight steps, one for each bit of the byte, lowest bit first, as the reflected polynomial
    // asks.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  // Table k is table k - 1 moved on by one zero byte, so for each i the tables must be filled in
  // rising k.
  for (uint32_t i = 0; i < 256; ++i)
    for (size_t k = 1; k < 8; ++k) tables[k][i] = tables[0][tables[k - 1][i] & 0xFF] ^ (tables[k - 1][i] >> 8);
  return tables;
}();

uint32_t PortableRaw(const unsigned char* at, size_t bytes, uint32_t state) {
  // The word's low byte must be the first in memory for the state to meet the right four bytes.
  // Other machines take the byte loop for everything.
  if constexpr (std::endian::native == std::endian::little) {
    for (; bytes >= 8; bytes -= 8, at += 8) {
      uint64_t word;
      std::memcpy(&word, at, sizeof word);
      word ^= state;
      // The first byte has seven more after it in the word, hence table 7; the last has none,
      // hence table 0.
      state = kTables[7][word & 0xFF] ^ kTables[6][(word >> 8) & 0xFF] ^ kTables[5][(word >> 16) & 0xFF] ^
              kTables[4][(word >> 24) & 0xFF] ^ kTables[3][(word >> 32) & 0xFF] ^
              kTables[2][(word >> 40) & 0xFF] ^ kTables[1][(word >> 48) & 0xFF] ^ kTables[0][word >> 56];
    }
  }
  for (; bytes; --bytes, ++at) state = kTables[0][(state ^ *at) & 0xFF] ^ (state >> 8);
  return state;
}

#ifdef QXVM_CRC32C_INSTRUCTION
// The attribute allows the instruction in this function alone, so call it only after
// HasInstruction has said yes.
__attribute__((target("sse4.2"))) uint32_t InstructionRaw(const unsigned char* at, size_t bytes, uint32_t state) {
  uint64_t wide = state;
  for (; bytes >= 8; bytes -= 8, at += 8) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    wide = _mm_crc32_u64(wide, word);
  }
  // The instruction leaves the upper 32 bits zero, so nothing is lost.
  state = static_cast<uint32_t>(wide);
  for (; bytes; --bytes, ++at) state = _mm_crc32_u8(state, *at);
  return state;
}

bool HasInstruction() {
  // The processor is asked once, on the first call.
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2") != 0;
  }();
  return has;
}
#endif

}  // namespace

// Inverting crc on the way in undoes the inversion of the earlier answer, so pieces chain. A crc
// of 0 starts from all ones, and zero bytes give crc back unchanged.
uint32_t Crc32cPortable(const void* data, size_t bytes, uint32_t crc) {
  return ~PortableRaw(static_cast<const unsigned char*>(data), bytes, ~crc);
}

uint32_t Crc32c(const void* data, size_t bytes, uint32_t crc) {
#ifdef QXVM_CRC32C_INSTRUCTION
  if (HasInstruction()) return ~InstructionRaw(static_cast<const unsigned char*>(data), bytes, ~crc);
#endif
  return Crc32cPortable(data, bytes, crc);
}

}  // namespace qxvm
