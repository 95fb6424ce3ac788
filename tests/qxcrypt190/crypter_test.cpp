// The cipher for stored passwords: round trips, refusals and the user's key file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qxcrypt190/crypter.h"
#include "testkit/testkit.h"

namespace {

// Seals and opens short texts through ICrypter and checks that only the same key, block and user
// key file bring the plain text back. Encrypt and Decrypt of the fixture wrap the interface's long
// argument lists and copy the result into the test's own buffers. The user key lives in a file
// under the sandbox's home, which the first use creates, so tests that look at the file or remove
// it must encrypt something first.
const std::string kKey = "0123456789abcdef";
const BYTE kBlock[8] = {1, 2, 3, 4, 5, 6, 7, 8};

class CrypterTest : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    m_crypter = CreateCrypterObject();
    ASSERT_NE(nullptr, m_crypter);
  }
  void TearDown() override {
    m_crypter->Release();
    Sandbox::TearDown();
  }

  // The output is assigned only on success; after a refusal it keeps what it held before.
  LONG Encrypt(const std::string& plain, std::vector<BYTE>& out, const std::string& key = kKey,
               const BYTE* block = kBlock) {
    BYTE* data = nullptr;
    DWORD length = 0;
    LONG rc = m_crypter->Encrypt(0, reinterpret_cast<const BYTE*>(plain.data()), static_cast<DWORD>(plain.size()),
                                 &data, &length, reinterpret_cast<const BYTE*>(key.data()),
                                 static_cast<DWORD>(key.size()), block, 8, 0, 4);
    if (rc == kCryptOk) out.assign(data, data + length);
    return rc;
  }

  LONG Decrypt(const std::vector<BYTE>& sealed, std::string& out, const std::string& key = kKey,
               const BYTE* block = kBlock) {
    BYTE* data = nullptr;
    DWORD length = 0;
    LONG rc = m_crypter->Decrypt(0, sealed.data(), static_cast<DWORD>(sealed.size()), &data, &length,
                                 reinterpret_cast<const BYTE*>(key.data()), static_cast<DWORD>(key.size()), block,
                                 8, 0, 4);
    if (rc == kCryptOk) out.assign(reinterpret_cast<const char*>(data), length);
    return rc;
  }

  std::filesystem::path KeyFile() const { return Home() / "qxcrypt190.key"; }

  ICrypter* m_crypter = nullptr;
};

}  // namespace

TEST_F(CrypterTest, DecryptUndoesEncryptAndHidesThePlainText) {
  using namespace std::string_literals;
  // The s suffix matters for the fifth sample: it keeps the zero byte and what follows, 2 + 1 + 4
  // = 7 bytes, where a plain literal would end at the zero.
  const std::string samples[] = {"", "p", "secret password", std::string(1000, 'x'), "\xC3\xBC\x00zero"s, "s3cr3t"};
  ASSERT_EQ(7u, samples[4].size()) << "the bytes after the zero byte belong to the value";
  for (const auto& plain : samples) {
    std::vector<BYTE> sealed;
    ASSERT_EQ(kCryptOk, Encrypt(plain, sealed));
    std::string sealedText(sealed.begin(), sealed.end());
    // Short samples are left out: the empty text is found in any string, and a single "p" can turn
    // up in sealed bytes by chance.
    if (plain.size() > 3) {
      EXPECT_EQ(std::string::npos, sealedText.find(plain));
    }
    std::string back;
    ASSERT_EQ(kCryptOk, Decrypt(sealed, back));
    EXPECT_EQ(plain, back);
  }
}

TEST_F(CrypterTest, TheSameTextSealsDifferentlyEachTime) {
  std::vector<BYTE> a, b;
  ASSERT_EQ(kCryptOk, Encrypt("same", a));
  ASSERT_EQ(kCryptOk, Encrypt("same", b));
  // Equal passwords therefore cannot be recognised by comparing their sealed texts.
  EXPECT_NE(a, b);
}

TEST_F(CrypterTest, RefusesChangedTextOtherKeysAndOtherBlocks) {
  std::vector<BYTE> sealed;
  ASSERT_EQ(kCryptOk, Encrypt("password", sealed));
  std::string out;
  // One bit is flipped in each byte in turn, so no part of the sealed text may go unchecked.
  // Refusals are positive codes.
  for (size_t i = 0; i < sealed.size(); ++i) {
    auto changed = sealed;
    changed[i] ^= 0x01;
    EXPECT_GT(Decrypt(changed, out), 0) << "byte " << i;
  }
  // The other key has 16 bytes as well, so it is refused for its value and not for its length.
  EXPECT_GT(Decrypt(sealed, out, "fedcba9876543210"), 0);
  const BYTE otherBlock[8] = {8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_GT(Decrypt(sealed, out, kKey, otherBlock), 0);
  // Takes the first 20 bytes, which needs a sealed text of at least that length.
  EXPECT_GT(Decrypt(std::vector<BYTE>(sealed.begin(), sealed.begin() + 20), out), 0);
}

TEST_F(CrypterTest, KeepsTheUserKeyInAFileOnlyItsOwnerCanRead) {
  std::vector<BYTE> sealed;
  ASSERT_EQ(kCryptOk, Encrypt("x", sealed));
  struct stat st {};
  ASSERT_EQ(0, ::stat(KeyFile().c_str(), &st));
  // The mask leaves the permission bits: read and write for the owner, nothing for group and
  // others.
  EXPECT_EQ(0600u, st.st_mode & 0777);
  EXPECT_EQ(32, st.st_size);

  // A second object in the same home uses the same key.
  ICrypter* other = CreateCrypterObject();
  BYTE* data = nullptr;
  DWORD length = 0;
  EXPECT_EQ(kCryptOk, other->Decrypt(0, sealed.data(), static_cast<DWORD>(sealed.size()), &data, &length,
                                     reinterpret_cast<const BYTE*>(kKey.data()), 16, kBlock, 8, 0, 4));
  other->Release();
}

TEST_F(CrypterTest, AnotherUsersKeyCannotOpenTheText) {
  std::vector<BYTE> sealed;
  ASSERT_EQ(kCryptOk, Encrypt("mine", sealed));
  std::filesystem::remove(KeyFile());  // the next use makes a key of its own, as for another user
  std::string out;
  // The same object sealed the text a moment ago, so the key must come from the file again rather
  // than from memory. The exact code tells this from a key that cannot be had.
  EXPECT_EQ(kCryptNotAuthentic, Decrypt(sealed, out));
}

TEST_F(CrypterTest, NeverReplacesAKeyFileItCannotUse) {
  { std::ofstream(KeyFile()) << "not a key"; }
  std::vector<BYTE> sealed;
  // The file holds 9 bytes where a key has 32. Encrypt must fail instead of writing a new key,
  // since that would make texts sealed under the old one unreadable.
  EXPECT_EQ(kCryptNoUserKey, Encrypt("x", sealed));
  std::ifstream in(KeyFile());
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("not a key", content);
}
