// crypter_object.h - authenticated encryption of short secrets under the user's key.
#pragma once

#include <cstdint>
#include <vector>

#include "qxcrypt190/crypter.h"

namespace qxcrypt {

// Holds one result at a time: Encrypt and Decrypt build theirs in a local buffer and pass it to
// Hand, which stores it in m_output and lends the caller a pointer. That shared buffer has no
// lock, so calls on one object must not overlap. Being final, the class can delete itself in
// Release although the interface has no virtual destructor.
class Crypter final : public ICrypter {
 public:
  LONG Encrypt(LONG mode, const BYTE* input, DWORD inputLength, BYTE** output, DWORD* outputLength, const BYTE* key,
               DWORD keyLength, const BYTE* block, DWORD blockLength, LONG reserved, LONG variant) override;
  LONG Decrypt(LONG mode, const BYTE* input, DWORD inputLength, BYTE** output, DWORD* outputLength, const BYTE* key,
               DWORD keyLength, const BYTE* block, DWORD blockLength, LONG reserved, LONG variant) override;
  // The placeholders answer a positive code, so a caller landing on one sees a failure.
  LONG Reserved2() override { return kCryptBadArguments; }
  LONG Reserved3() override { return kCryptBadArguments; }
  LONG Reserved4() override { return kCryptBadArguments; }
  LONG Reserved5() override { return kCryptBadArguments; }
  LONG Reserved6() override { return kCryptBadArguments; }
  LONG Reserved7() override { return kCryptBadArguments; }
  LONG Reserved8() override { return kCryptBadArguments; }
  LONG Reserved9() override { return kCryptBadArguments; }
  LONG Reserved10() override { return kCryptBadArguments; }
  LONG Reserved11() override { return kCryptBadArguments; }
  LONG Reserved12() override { return kCryptBadArguments; }
  void Release() override;

 private:
  LONG Hand(std::vector<uint8_t> result, BYTE** output, DWORD* outputLength);
  std::vector<uint8_t> m_output;  // the last result, until the next call
};

}  // namespace qxcrypt
