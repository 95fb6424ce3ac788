// crypter_object.cpp - authenticated encryption of short secrets under the user's key.
//
// Output: a random 12-byte nonce, the AES-256-GCM cipher text, and its 16-byte tag. The cipher key is
// HMAC-SHA256 of the caller's key and block under the user's key, so the caller's constants alone, which
// travel with the program, open nothing.
#include "crypter_object.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>
#include <new>
#include <vector>

#include "user_key.h"

namespace qxcrypt {
namespace {

// Twelve bytes is the IV length EVP assumes for GCM, which is why neither method sets one. Another
// value here would also need a call that sets the IV length.
constexpr size_t kNonceLength = 12;
constexpr size_t kTagLength = 16;

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// Feeds key, a zero byte and block to the HMAC, whose 32-byte result fits AES-256 exactly. An HMAC
// failure returns false just like a missing user key, so callers report both as kCryptNoUserKey.
bool DeriveKey(const BYTE* key, DWORD keyLength, const BYTE* block, DWORD blockLength, uint8_t out[32]) {
  UserKey userKey;
  if (!LoadUserKey(userKey)) return false;
  std::vector<uint8_t> material(key, key + keyLength);
  material.push_back(0);  // keeps (key, block) pairs apart
  material.insert(material.end(), block, block + blockLength);
  unsigned int length = 0;
  bool ok = HMAC(EVP_sha256(), userKey.data(), static_cast<int>(userKey.size()), material.data(), material.size(),
                 out, &length) != nullptr &&
            length == 32;
  OPENSSL_cleanse(userKey.data(), userKey.size());
  return ok;
}

}  // namespace

// Mode, reserved and variant are ignored. A null input is accepted with length 0 and gives a
// result of nonce and tag alone.
LONG Crypter::Encrypt(LONG, const BYTE* input, DWORD inputLength, BYTE** output, DWORD* outputLength,
                      const BYTE* key, DWORD keyLength, const BYTE* block, DWORD blockLength, LONG, LONG) {
  if ((!input && inputLength) || !output || !outputLength || (!key && keyLength) || (!block && blockLength))
    return kCryptBadArguments;
  *output = nullptr;
  *outputLength = 0;
  uint8_t cipherKey[32];
  if (!DeriveKey(key, keyLength, block, blockLength, cipherKey)) return kCryptNoUserKey;

  // Sized up front so each part is written in place: for 5 input bytes the result has 33, with the
  // nonce at 0, the cipher text at 12 and the tag at 17. Being a fresh buffer, it leaves the last
  // output intact while input is still being read.
  std::vector<uint8_t> result(kNonceLength + inputLength + kTagLength);
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  // The order matters: the nonce must be drawn before the init call reads it from the result, and
  // the tag can be fetched only after the final call. Each && stops the chain at the first
  // failure. GCM adds no padding, so the cipher text is as long as the input.
  bool ok = ctx && RAND_bytes(result.data(), kNonceLength) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, cipherKey, result.data()) == 1 &&
            (inputLength == 0 || EVP_EncryptUpdate(ctx.get(), result.data() + kNonceLength, &length, input,
                                                   static_cast<int>(inputLength)) == 1) &&
            EVP_EncryptFinal_ex(ctx.get(), result.data() + kNonceLength + length, &length) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength,
                                result.data() + kNonceLength + inputLength) == 1;
  OPENSSL_cleanse(cipherKey, sizeof(cipherKey));
  if (!ok) return kCryptFailed;
  return Hand(std::move(result), output, outputLength);
}

LONG Crypter::Decrypt(LONG, const BYTE* input, DWORD inputLength, BYTE** output, DWORD* outputLength,
                      const BYTE* key, DWORD keyLength, const BYTE* block, DWORD blockLength, LONG, LONG) {
  if (!input || !output || !outputLength || (!key && keyLength) || (!block && blockLength))
    return kCryptBadArguments;
  *output = nullptr;
  *outputLength = 0;
  // 28 bytes, nonce plus tag, is the shortest possible input and stands for an empty text. The
  // test also keeps the subtraction for plainLength from wrapping below zero, and it answers
  // before the user key is loaded.
  if (inputLength < kNonceLength + kTagLength) return kCryptNotAuthentic;
  uint8_t cipherKey[32];
  if (!DeriveKey(key, keyLength, block, blockLength, cipherKey)) return kCryptNoUserKey;

  const DWORD plainLength = inputLength - static_cast<DWORD>(kNonceLength + kTagLength);
  std::vector<uint8_t> result(plainLength);
  // Copied because the EVP control call takes a non-const pointer. For 33 input bytes plainLength
  // is 5 and the tag is bytes 17 to 32.
  std::vector<uint8_t> tag(input + kNonceLength + plainLength, input + inputLength);
  CipherContext ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  // The update is skipped for an empty text because result.data() may then be null, and EVP takes
  // a null output in GCM to mean additional authenticated data. The tag has to be set before the
  // final call that compares it.
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, cipherKey, input) == 1 &&
            (plainLength == 0 || EVP_DecryptUpdate(ctx.get(), result.data(), &length, input + kNonceLength,
                                                   static_cast<int>(plainLength)) == 1) &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) == 1;
  OPENSSL_cleanse(cipherKey, sizeof(cipherKey));
  if (!ok) return kCryptFailed;
  // The tag is checked here: a changed byte, another user's key or another block all end up refused.
  if (EVP_DecryptFinal_ex(ctx.get(), result.data() + length, &length) != 1) return kCryptNotAuthentic;
  return Hand(std::move(result), output, outputLength);
}

// Takes over the finished buffer and points the caller at it. The old result is wiped first, since
// the move lets go of its memory. Failed calls return before reaching this, so they leave m_output
// as it was.
LONG Crypter::Hand(std::vector<uint8_t> result, BYTE** output, DWORD* outputLength) {
  if (!m_output.empty()) OPENSSL_cleanse(m_output.data(), m_output.size());
  m_output = std::move(result);
  // A zero-length result still gets a valid address to point at.
  m_output.reserve(1);
  *output = m_output.data();
  *outputLength = static_cast<DWORD>(m_output.size());
  return kCryptOk;
}

// Deletes the object itself, so it must have come from new, as in CreateCrypterObject, and can't
// be used afterwards; its last output goes with it.
void Crypter::Release() {
  if (!m_output.empty()) OPENSSL_cleanse(m_output.data(), m_output.size());
  delete this;
}

}  // namespace qxcrypt

extern "C" __attribute__((visibility("default"))) ICrypter* CreateCrypterObject() {
  // The nothrow form answers null when memory is short, so no exception leaves this C export.
  return new (std::nothrow) qxcrypt::Crypter();
}
