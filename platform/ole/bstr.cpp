// bstr.cpp - BSTR: a byte count, the characters and a terminator in one block; the text pointer follows the count.
#include <cstdlib>
#include <cstring>

#include "win/ole.h"
#include "win/text.h"

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);
constexpr UINT kMaxBytes = 0x7FFFFFF0u;

// A block for byteLength bytes of text and a two-byte terminator; the bytes are copied when given.
BSTR Allocate(const void* bytes, UINT byteLength) {
  if (byteLength > kMaxBytes) return nullptr;
  auto* block = static_cast<BYTE*>(std::malloc(kPrefix + byteLength + sizeof(OLECHAR)));
  if (!block) return nullptr;
  uint32_t count = byteLength;
  std::memcpy(block, &count, kPrefix);
  if (bytes)
    std::memcpy(block + kPrefix, bytes, byteLength);
  else
    std::memset(block + kPrefix, 0, byteLength);
  block[kPrefix + byteLength] = 0;
  block[kPrefix + byteLength + 1] = 0;
  return reinterpret_cast<BSTR>(block + kPrefix);
}

uint32_t ByteCount(BSTR bstr) {
  uint32_t count;
  std::memcpy(&count, reinterpret_cast<BYTE*>(bstr) - kPrefix, kPrefix);
  return count;
}

}  // namespace

WINBASEAPI BSTR WINAPI SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  size_t length = text::Length(text);
  if (length > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  return Allocate(text, static_cast<UINT>(length * sizeof(OLECHAR)));
}

WINBASEAPI BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  return Allocate(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

WINBASEAPI BSTR WINAPI SysAllocStringByteLen(LPCSTR bytes, UINT length) { return Allocate(bytes, length); }

WINBASEAPI INT WINAPI SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length) {
  if (!bstr) return FALSE;
  // The new text may lie inside the old string: copy first, free after.
  BSTR fresh = SysAllocStringLen(text, length);
  if (!fresh) return FALSE;
  SysFreeString(*bstr);
  *bstr = fresh;
  return TRUE;
}

WINBASEAPI INT WINAPI SysReAllocString(BSTR* bstr, const OLECHAR* text) {
  if (!bstr) return FALSE;
  BSTR fresh = SysAllocString(text);
  if (text && !fresh) return FALSE;
  SysFreeString(*bstr);
  *bstr = fresh;
  return TRUE;
}

WINBASEAPI void WINAPI SysFreeString(BSTR bstr) {
  if (bstr) std::free(reinterpret_cast<BYTE*>(bstr) - kPrefix);
}

WINBASEAPI UINT WINAPI SysStringLen(BSTR bstr) { return bstr ? ByteCount(bstr) / sizeof(OLECHAR) : 0; }
WINBASEAPI UINT WINAPI SysStringByteLen(BSTR bstr) { return bstr ? ByteCount(bstr) : 0; }
