// Stored Subversion and Git credentials: protected in the registry, loaded back, and never lost.
#include <gtest/gtest.h>

#include <fstream>

#include "settings/credentials.h"
#include "engine_fixture.h"
#include "test_helpers.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

// Saves, damages and loads the stored Subversion and Git credentials, and checks both the registry
// values and the records that come back. A record is filled field by field, saved under its
// system's key together with a marker value named key, and loaded into a fresh record; without the
// marker nothing loads. The helpers at the top write raw values and search the registry's files,
// so a test can stage a stored state or show that a secret is not there in readable form.
constexpr char16_t kSvnKey[] = u"Software\\Morrak\\Orvanta\\19.0\\Workspace\\Svn";
constexpr char16_t kGitKey[] = u"Software\\Morrak\\Orvanta\\19.0\\Workspace\\Git";


void WriteValue(const char16_t* keyPath, const char16_t* name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  // The size is in bytes and includes the terminator: "carl" takes (4 + 1) * 2 = 10.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(key);
}

// Base64 of the UTF-16LE bytes and terminator, as values were stored before they were protected.
std::u16string PlainBase64(const std::u16string& text) {
  std::vector<BYTE> bytes;
  for (char16_t c : text) {
    // Low byte first. "pw" gives 70 00 77 00 and, with the terminator below, two more zero bytes;
    // those six bytes become the eight characters cAB3AAAA.
    bytes.push_back(static_cast<BYTE>(c));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  DWORD chars = 0;
  // The first call only asks for the length, which counts the terminator. The second call sets
  // chars to the length without it, so the resize cuts off the spare character.
  CryptBinaryToStringW(bytes.data(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF,
                       nullptr, &chars);
  std::u16string out(chars, u'\0');
  CryptBinaryToStringW(bytes.data(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF,
                       out.data(), &chars);
  out.resize(chars);
  return out;
}

std::string HiveBytes(const std::filesystem::path& home) {
  std::string all;
  // The registry is kept as files below the test's home folder; their bytes are joined so that one
  // search covers them all.
  for (auto& entry : std::filesystem::recursive_directory_iterator(home / "registry")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    all.append((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return all;
}

bool Contains(const std::string& bytes, const std::u16string& text) {
  // Looks for the text both as UTF-16 bytes and as UTF-8, so the check does not depend on how the
  // registry files store text.
  std::string utf16(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return bytes.find(utf16) != std::string::npos || bytes.find(text::ToUtf8(text)) != std::string::npos;
}

std::unique_ptr<SVN_USER_INFO> SvnRecord() {
  auto record = std::make_unique<SVN_USER_INFO>();
  // The two addresses differ, so a load that mixed up the fields would show.
  SetUserInfoField(record->fields[SVN_USER_INFO::kUrl], u"svn://server/login");
  SetUserInfoField(record->fields[SVN_USER_INFO::kServerUrl], u"svn://server/connect");
  SetUserInfoField(record->fields[SVN_USER_INFO::kRepository], u"sales");
  SetUserInfoField(record->fields[SVN_USER_INFO::kUserName], u"ann");
  SetUserInfoField(record->fields[SVN_USER_INFO::kPassword], u"Secret-Pa55");
  // Filled although it is not stored: only then does an empty field after loading prove anything.
  SetUserInfoField(record->fields[SVN_USER_INFO::kLocalFolder], u"C:\\work");
  return record;
}

std::unique_ptr<GIT_USER_INFO> GitRecord() {
  auto record = std::make_unique<GIT_USER_INFO>();
  SetUserInfoField(record->fields[GIT_USER_INFO::kUrl], u"https://server/sales.git");
  SetUserInfoField(record->fields[GIT_USER_INFO::kRepository], u"sales");
  SetUserInfoField(record->fields[GIT_USER_INFO::kUserName], u"bob");
  SetUserInfoField(record->fields[GIT_USER_INFO::kPassword], u"H1dden-W0rd");
  SetUserInfoField(record->fields[GIT_USER_INFO::kAuthor], u"Bob Builder");
  SetUserInfoField(record->fields[GIT_USER_INFO::kEmail], u"bob@example.com");
  SetUserInfoField(record->fields[GIT_USER_INFO::kLocalFolder], u"C:\\git");
  return record;
}

}  // namespace

class CredentialsTest : public EngineTest {};

TEST(CredentialKeys, TheVersionPieceCarriesItsDot) {
  EXPECT_EQ(kSvnKey, CredentialKeyPath(kSystemSubversion));
  EXPECT_EQ(kGitKey, CredentialKeyPath(kSystemGit));
}

TEST_F(CredentialsTest, SubversionRecordRoundTripsProtected) {
  auto saved = SvnRecord();
  ASSERT_EQ(1, SaveSvnUserInfo(*saved));
  EXPECT_EQ(u"Vb7kQm2Xw9PzR4tLc8NhJg==", ReadRegistryText(kSvnKey, u"key"));
  EXPECT_NE(u"<none>", ReadRegistryText(kSvnKey, u"pwd"));
  EXPECT_EQ(u"<none>", ReadRegistryText(kSvnKey, u"localfolder"));
  std::string hive = HiveBytes(Home());
  for (const char16_t* secret : {u"Secret-Pa55", u"svn://server/login", u"ann"}) {
    EXPECT_FALSE(Contains(hive, secret)) << text::ToUtf8(secret);
    // Encoding alone must not pass for protection, so the plain Base64 form is searched for as
    // well.
    EXPECT_FALSE(Contains(hive, PlainBase64(secret))) << text::ToUtf8(secret);
  }

  SVN_USER_INFO loaded;
  ASSERT_EQ(1, LoadSvnUserInfo(loaded));
  for (int field : {SVN_USER_INFO::kUrl, SVN_USER_INFO::kServerUrl, SVN_USER_INFO::kRepository,
                    SVN_USER_INFO::kUserName, SVN_USER_INFO::kPassword}) {
    // One side is made a string so that the texts are compared and not the addresses of two
    // arrays.
    EXPECT_EQ(std::u16string(saved->fields[field]), loaded.fields[field]) << field;
  }
  EXPECT_EQ(u'\0', loaded.fields[SVN_USER_INFO::kLocalFolder][0]) << "the local folder is not stored";
}

TEST_F(CredentialsTest, GitRecordRoundTripsProtected) {
  auto saved = GitRecord();
  ASSERT_EQ(1, SaveGitUserInfo(*saved));
  EXPECT_FALSE(Contains(HiveBytes(Home()), u"H1dden-W0rd"));
  GIT_USER_INFO loaded;
  ASSERT_EQ(1, LoadGitUserInfo(loaded));
  // The local folder is left out of the list, as it is not stored; it is checked for being empty
  // below.
  for (int field : {GIT_USER_INFO::kUrl, GIT_USER_INFO::kRepository, GIT_USER_INFO::kUserName,
                    GIT_USER_INFO::kPassword, GIT_USER_INFO::kAuthor, GIT_USER_INFO::kEmail}) {
    EXPECT_EQ(std::u16string(saved->fields[field]), loaded.fields[field]) << field;
  }
  EXPECT_EQ(u'\0', loaded.fields[GIT_USER_INFO::kLocalFolder][0]);
}

TEST_F(CredentialsTest, NothingLoadsWithoutTheMarkerOrWithAValueMissing) {
  auto saved = SvnRecord();
  ASSERT_EQ(1, SaveSvnUserInfo(*saved));
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kSvnKey, 0, KEY_WRITE, &key));
  // Only the marker goes and the five saved values stay, so the 0 below is due to the marker
  // alone.
  RegDeleteValueW(key, u"key");
  RegCloseKey(key);
  SVN_USER_INFO loaded;
  EXPECT_EQ(0, LoadSvnUserInfo(loaded));
  EXPECT_EQ(u'\0', loaded.fields[SVN_USER_INFO::kUserName][0]);

  // Nothing was saved for Git in this test, so its key does not exist.
  GIT_USER_INFO git;
  EXPECT_EQ(0, LoadGitUserInfo(git)) << "no key at all";
}

TEST_F(CredentialsTest, AnEmptyMarkerMeansPlainBase64Text) {
  // All five values a Subversion record is stored with.
  const std::pair<const char16_t*, std::u16string> values[] = {
      {u"name", u"carl"}, {u"pwd", u"pw"}, {u"url", u"svn://u"}, {u"rep", u"r"}, {u"serverurl", u"svn://s"}};
  for (auto& [name, value] : values) WriteValue(kSvnKey, name, PlainBase64(value));
  // The marker has to be written too, since a load without it returns 0.
  WriteValue(kSvnKey, u"key", u"");
  SVN_USER_INFO loaded;
  ASSERT_EQ(1, LoadSvnUserInfo(loaded));
  EXPECT_EQ(std::u16string(u"carl"), loaded.fields[SVN_USER_INFO::kUserName]);
  EXPECT_EQ(std::u16string(u"pw"), loaded.fields[SVN_USER_INFO::kPassword]);
  EXPECT_EQ(std::u16string(u"svn://s"), loaded.fields[SVN_USER_INFO::kServerUrl]);
}

TEST_F(CredentialsTest, ValuesThatDoNotUnprotectLeaveTheFieldsAsTheyWere) {
  auto saved = SvnRecord();
  ASSERT_EQ(1, SaveSvnUserInfo(*saved));
  WriteValue(kSvnKey, u"pwd", u"bm90IHNlYWxlZA==");  // Base64, but not sealed by the cipher
  SVN_USER_INFO loaded;
  // Filled beforehand to tell a field left alone from one that was blanked.
  SetUserInfoField(loaded.fields[SVN_USER_INFO::kPassword], u"before");
  // One damaged value does not fail the load: the result is 1 and the other fields are filled.
  ASSERT_EQ(1, LoadSvnUserInfo(loaded));
  EXPECT_EQ(std::u16string(u"before"), loaded.fields[SVN_USER_INFO::kPassword]);
  EXPECT_EQ(std::u16string(u"ann"), loaded.fields[SVN_USER_INFO::kUserName]);
}

// Half a surrogate pair is no character: such a value would save as another, so it loads as a damaged one does,
// and a value cut to fit its field keeps its pairs whole.
TEST_F(CredentialsTest, ValuesWithHalfACharacterLeaveTheFieldsAsTheyWere) {
  // The three ways a half can stand alone: a first half at the end, a second half at the start,
  // and a first half followed by an ordinary character.
  const std::u16string halves[] = {std::u16string(u"pw") + char16_t(0xD83D), std::u16string(1, char16_t(0xDE00)) + u"pw",
                                   std::u16string(u"p") + char16_t(0xD83D) + u"w"};
  for (const std::u16string& half : halves) {
    const std::pair<const char16_t*, std::u16string> values[] = {
        {u"name", u"carl"}, {u"pwd", half}, {u"url", u"svn://u"}, {u"rep", u"r"}, {u"serverurl", u"svn://s"}};
    // Overwrites the values of the round before, so only the password differs between rounds.
    for (auto& [name, value] : values) WriteValue(kSvnKey, name, PlainBase64(value));
    WriteValue(kSvnKey, u"key", u"");
    SVN_USER_INFO loaded;
    SetUserInfoField(loaded.fields[SVN_USER_INFO::kPassword], u"before");
    ASSERT_EQ(1, LoadSvnUserInfo(loaded));
    EXPECT_EQ(std::u16string(u"before"), loaded.fields[SVN_USER_INFO::kPassword]);
    EXPECT_EQ(std::u16string(u"carl"), loaded.fields[SVN_USER_INFO::kUserName]);
  }

  SVN_USER_INFO cut;
  // A field takes 1023 units and a terminator. The 1022 letters and the pair make 1024, and a cut
  // at 1023 would split the pair, so the whole pair is dropped.
  SetUserInfoField(cut.fields[SVN_USER_INFO::kUserName], std::u16string(1022, u'a') + u"\U0001F600");
  EXPECT_EQ(std::u16string(1022, u'a'), cut.fields[SVN_USER_INFO::kUserName]);
  // 1021 letters, the pair and the b also make 1024, but here the cut falls after the pair, so
  // only the b is lost.
  SetUserInfoField(cut.fields[SVN_USER_INFO::kUserName], std::u16string(1021, u'a') + u"\U0001F600b");
  EXPECT_EQ(std::u16string(1021, u'a') + u"\U0001F600", cut.fields[SVN_USER_INFO::kUserName]);
}

TEST_F(CredentialsTest, SealedTextStartingWithAZeroByteIsValid) {
  // The cipher's output starts with random bytes, so about one value in 256 begins with zero; each one
  // must protect and come back like any other.
  CipherSession cipher;
  ASSERT_TRUE(cipher.IsAvailable());
  int zeroFirst = 0;
  // Stops after three hits. About 12 are to be expected in 3000 tries, and the chance of none at
  // all is roughly 1 in 125,000.
  for (int i = 0; i < 3000 && zeroFirst < 3; ++i) {
    std::u16string plain = u"value " + text::Format(u"%d", i);
    std::u16string sealed;
    ASSERT_EQ(1, cipher.ProtectValue(plain, sealed)) << i;
    DWORD size = 0;
    // Asks for the size only; the call after the allocation fills the buffer.
    ASSERT_TRUE(CryptStringToBinaryW(sealed.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr));
    std::vector<BYTE> bytes(size);
    ASSERT_TRUE(CryptStringToBinaryW(sealed.c_str(), 0, CRYPT_STRING_BASE64, bytes.data(), &size, nullptr, nullptr));
    if (bytes[0] == 0) ++zeroFirst;
    std::u16string back;
    // Every value makes the round trip, whatever its first byte, so a failure names the try it
    // came from.
    ASSERT_EQ(1, cipher.UnprotectValue(sealed, back)) << i;
    ASSERT_EQ(plain, back);
  }
  EXPECT_GT(zeroFirst, 0) << "no sealed value began with zero in 3000 tries";
}

TEST_F(CredentialsTest, AValueThatCannotBeProtectedNeverReplacesTheStoredOne) {
  auto saved = GitRecord();
  ASSERT_EQ(1, SaveGitUserInfo(*saved));
  // Kept before the cipher is broken, to compare with what is stored after the failed save.
  const std::u16string storedPassword = ReadRegistryText(kGitKey, u"pwd");
  // A broken key file: the cipher refuses to seal anything.
  std::filesystem::resize_file(Home() / "qxcrypt190.key", 3);
  SetUserInfoField(saved->fields[GIT_USER_INFO::kPassword], u"new password");
  EXPECT_EQ(0, SaveGitUserInfo(*saved));
  EXPECT_EQ(storedPassword, ReadRegistryText(kGitKey, u"pwd"));
  // The comparison above would also hold for two empty texts; this rules that out.
  EXPECT_NE(u"", ReadRegistryText(kGitKey, u"pwd"));
}
