// sealed_text.cpp - AES-256-GCM under a per-user key file in the application's data folder.
#include "sealed_text.h"

#include <git2.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <qxcrypt190/key_file.h>

#include <array>
#include <memory>
#include <vector>

#include "errors.h"
#include "win/paths.h"

namespace gitclient {

namespace {

// Turns a string into printable text and back. Seal() puts nonce, ciphertext and tag into one
// buffer, encodes it and sets the prefix in front; Unseal() takes the same layout apart, so a
// change to a size, the order or the prefix makes texts already stored unreadable. Both load the
// key on each call and set their output only on success.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr const char kPrefix[] = "sealed1:";
using Key = std::array<unsigned char, kKeySize>;

// The user's key, made on first use.
int LoadKey(Key& key) {
  if (qxcrypt::LoadKeyFile("gitclient.key", key.data(), key.size())) return 0;
  return Fail(GIT_ERROR, "cannot read or make the key file 'gitclient.key' in " + platform::DataFolder());
}

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

std::string Base64(const std::vector<unsigned char>& bytes) {
  // Four characters for each started group of three bytes, plus the terminating zero that
  // EVP_EncodeBlock writes: 28 bytes need 40 characters, so 41 are reserved and resize() drops the
  // last.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                               static_cast<int>(bytes.size()));
  out.resize(length);
  return out;
}

bool FromBase64(const std::string& text, std::vector<unsigned char>& bytes) {
  if (text.size() % 4 != 0) return false;
  bytes.assign(3 * text.size() / 4, 0);
  int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
  if (length < 0) return false;
  // EVP_DecodeBlock counts the padding as data.
  size_t padding = 0;
  // Each '=' marks a byte that is not there: 28 bytes were encoded as 40 characters ending in
  // "==", which decode to 30 bytes, less 2.
  for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i) ++padding;
  bytes.resize(length - padding);
  return true;
}

}  // namespace

int Seal(const std::string& plain, std::string& sealed) {
  Key key;
  if (int error = LoadKey(key); error < 0) return error;
  std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
  unsigned char* nonce = out.data();
  unsigned char* body = nonce + kNonceSize;
  // GCM breaks down when a nonce repeats under one key, so each call draws a new one, and the same
  // text sealed twice gives different results.
  if (RAND_bytes(nonce, kNonceSize) != 1) return Fail(GIT_ERROR, "no random numbers");
  Cipher ctx(EVP_CIPHER_CTX_new());
  int length = 0, tail = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
            EVP_EncryptUpdate(ctx.get(), body, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), body + length, &tail) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) == 1;
  if (!ok) return Fail(GIT_ERROR, "encryption failed");
  sealed = kPrefix + Base64(out);
  return 0;
}

int Unseal(const std::string& sealed, std::string& plain) {
  std::vector<unsigned char> bytes;
  // Checked before the key is loaded. The shortest valid content is 28 bytes: the nonce and the
  // tag around an empty text.
  if (sealed.rfind(kPrefix, 0) != 0 || !FromBase64(sealed.substr(sizeof(kPrefix) - 1), bytes) ||
      bytes.size() < kNonceSize + kTagSize)
    return Fail(GIT_EINVALID, "the stored secret is damaged");
  Key key;
  if (int error = LoadKey(key); error < 0) return error;
  size_t bodySize = bytes.size() - kNonceSize - kTagSize;
  unsigned char* nonce = bytes.data();
  unsigned char* body = nonce + kNonceSize;
  std::string out(bodySize, '\0');
  Cipher ctx(EVP_CIPHER_CTX_new());
  int length = 0, tail = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, body,
                              static_cast<int>(bodySize)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, body + bodySize) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length, &tail) == 1;
  if (!ok) return Fail(GIT_EINVALID, "the stored secret was sealed under another key or changed since");
  // Reached only after EVP_DecryptFinal_ex has verified the tag; before that the decrypted bytes
  // may be forged and must not reach the caller.
  plain = std::move(out);
  return 0;
}

}  // namespace gitclient
