// credentials.cpp - the user's last Subversion and Git connections, kept protected in the registry.
#include "settings/credentials.h"

#include <module_export.h>
#include <span>
#include <string_view>
#include <vector>

#include "bridges/library_binding.h"
#include "qxcrypt190/crypter.h"
#include "settings/reg_info.h"

namespace SourceControlNS {
namespace {

constexpr char16_t kMarkerName[] = u"key";
constexpr char16_t kMarkerText[] = u"Vb7kQm2Xw9PzR4tLc8NhJg==";
constexpr char kCipherKey[] = "Mjcrpk1029218844";
constexpr DWORD kValueBytes = 2048;

// A stored value and the record field it belongs to.
struct StoredField {
  const char16_t* name;
  int field;
};

// Writing order; the marker follows them.
constexpr StoredField kSvnWrite[] = {{u"name", SVN_USER_INFO::kUserName}, {u"pwd", SVN_USER_INFO::kPassword},
                                     {u"url", SVN_USER_INFO::kUrl},       {u"rep", SVN_USER_INFO::kRepository},
                                     {u"serverurl", SVN_USER_INFO::kServerUrl}};
constexpr StoredField kGitWrite[] = {{u"name", GIT_USER_INFO::kUserName}, {u"pwd", GIT_USER_INFO::kPassword},
                                     {u"url", GIT_USER_INFO::kUrl},       {u"rep", GIT_USER_INFO::kRepository},
                                     {u"author", GIT_USER_INFO::kAuthor}, {u"email", GIT_USER_INFO::kEmail}};

// The block the cipher binds each value to; the same for every call, so that a value can be opened again.
std::vector<BYTE> InitialisationBlock() {
  std::vector<BYTE> block(8);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(kCipherKey[i] ^ kCipherKey[15 - i]);
  return block;
}

std::u16string EncodeBase64(const BYTE* data, DWORD size) {
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD chars = 0;
  if (!CryptBinaryToStringW(data, size, flags, nullptr, &chars)) return {};
  std::u16string text(chars, u'\0');
  if (!CryptBinaryToStringW(data, size, flags, text.data(), &chars)) return {};
  text.resize(chars);
  return text;
}

bool DecodeBase64(const std::u16string& text, std::vector<BYTE>& bytes) {
  DWORD size = 0;
  if (!CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) return false;
  bytes.assign(size, 0);
  return size == 0 || CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, bytes.data(), &size, nullptr,
                                           nullptr);
}

bool WriteText(HKEY key, const char16_t* name, const std::u16string& text) {
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) == ERROR_SUCCESS;
}

bool ReadText(HKEY key, const char16_t* name, std::u16string& text) {
  std::vector<char16_t> buffer(kValueBytes / sizeof(char16_t) + 1, 0);
  DWORD type = 0;
  DWORD bytes = kValueBytes;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  text.assign(buffer.data());
  return true;
}

template <typename Record>
int SaveUserInfo(LONG system, const Record& record, std::span<const StoredField> fields) {
  CipherSession cipher;
  // Protect everything first: a value that cannot be protected is left as the registry holds it.
  std::vector<std::u16string> protectedTexts(fields.size());
  std::vector<bool> protectedOk(fields.size(), false);
  bool allProtected = true;
  for (size_t i = 0; i < fields.size(); ++i) {
    protectedOk[i] = cipher.ProtectValue(record.fields[fields[i].field], protectedTexts[i]) != 0;
    allProtected = allProtected && protectedOk[i];
  }
  RegistryKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, CredentialKeyPath(system).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      key.Out(), nullptr) != ERROR_SUCCESS)
    return 0;
  bool written = true;
  for (size_t i = 0; i < fields.size() && written; ++i) {
    if (protectedOk[i]) written = WriteText(key.Get(), fields[i].name, protectedTexts[i]);
  }
  if (!written || !allProtected) return 0;
  return WriteText(key.Get(), kMarkerName, kMarkerText) ? 1 : 0;
}

// Reads every value of the key in the given order and the marker; nothing when one is missing.
bool ReadStoredValues(LONG system, std::span<const char16_t* const> names, std::vector<std::u16string>& values,
                      std::u16string& marker) {
  RegistryKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, CredentialKeyPath(system).c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
    return false;
  values.assign(names.size(), std::u16string());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!ReadText(key.Get(), names[i], values[i])) return false;
  }
  return ReadText(key.Get(), kMarkerName, marker);
}

// False for a text with half a surrogate pair: no character, and one that would not be saved as it reads.
bool IsWholeText(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0xDC00 && text[i] <= 0xDFFF) return false;
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && (++i == text.size() || text[i] < 0xDC00 || text[i] > 0xDFFF))
      return false;
  }
  return true;
}

// Puts the stored values into the record: unprotected under a non-empty marker, else Base64 of UTF-16. A value
// that is not whole text is damaged and leaves its field as it was.
template <typename Record>
void TakeValues(CipherSession& cipher, Record& record, std::span<const StoredField> fields,
                const std::vector<std::u16string>& values, const std::u16string& marker, bool keepWhenEmpty) {
  for (size_t i = 0; i < fields.size(); ++i) {
    std::u16string plain;
    if (marker.empty()) {
      plain = DecodeBase64Text(values[i]);
    } else if (!cipher.UnprotectValue(values[i], plain)) {
      continue;
    }
    if ((keepWhenEmpty && plain.empty()) || !IsWholeText(plain)) continue;
    SetUserInfoField(record.fields[fields[i].field], plain);
  }
}

}  // namespace

CipherSession::CipherSession() : m_library(LoadLibraryW(u"qxcrypt190.dll")), m_crypter(nullptr) {
  if (auto create = QX_EXPORT(m_library, CreateCrypterObject)) m_crypter = create();
}

CipherSession::~CipherSession() {
  if (m_crypter) m_crypter->Release();
  if (m_library) FreeLibrary(m_library);
}

int CipherSession::ProtectValue(const std::u16string& plain, std::u16string& protectedText) {
  if (!m_crypter) return 0;
  std::string bytes = text::ToUtf8(plain);
  std::vector<BYTE> block = InitialisationBlock();
  BYTE* output = nullptr;
  DWORD length = 0;
  // The result code alone tells success: sealed bytes may well start with a zero.
  LONG rc = m_crypter->Encrypt(0, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                               &output, &length, reinterpret_cast<const BYTE*>(kCipherKey), 16, block.data(), 8, 0, 4);
  if (rc > 0 || (!output && length)) return 0;
  protectedText = EncodeBase64(output, length);
  return protectedText.empty() && length ? 0 : 1;
}

int CipherSession::UnprotectValue(const std::u16string& protectedText, std::u16string& plain) {
  std::vector<BYTE> sealed;
  if (!m_crypter || !DecodeBase64(protectedText, sealed)) return 0;
  std::vector<BYTE> block = InitialisationBlock();
  BYTE* output = nullptr;
  DWORD length = 0;
  LONG rc = m_crypter->Decrypt(0, sealed.data(), static_cast<DWORD>(sealed.size()), &output, &length,
                               reinterpret_cast<const BYTE*>(kCipherKey), 16, block.data(), 8, 0, 4);
  if (rc > 0 || (!output && length)) return 0;
  plain = text::FromUtf8(std::string_view(reinterpret_cast<const char*>(output), length));
  return 1;
}

std::u16string CredentialKeyPath(LONG system) {
  // The version piece "190" is written with a dot before its last digit: 19.0.
  std::u16string path = u"Software\\Morrak\\Orvanta";
  path += u"\\";
  path += u"190";
  path.insert(path.size() - 1, u".");
  path += u"\\Workspace\\";
  path += system == kSystemGit ? u"Git" : u"Svn";
  return path;
}

int SaveSvnUserInfo(const SVN_USER_INFO& record) { return SaveUserInfo(kSystemSubversion, record, kSvnWrite); }

int SaveGitUserInfo(const GIT_USER_INFO& record) { return SaveUserInfo(kSystemGit, record, kGitWrite); }

int LoadSvnUserInfo(SVN_USER_INFO& record) {
  constexpr const char16_t* kReadOrder[] = {u"name", u"pwd", u"url", u"rep", u"serverurl"};
  constexpr StoredField kTakeOrder[] = {{u"url", SVN_USER_INFO::kUrl},        {u"rep", SVN_USER_INFO::kRepository},
                                        {u"name", SVN_USER_INFO::kUserName},  {u"pwd", SVN_USER_INFO::kPassword},
                                        {u"serverurl", SVN_USER_INFO::kServerUrl}};
  CipherSession cipher;
  std::vector<std::u16string> values;
  std::u16string marker;
  if (!ReadStoredValues(kSystemSubversion, kReadOrder, values, marker)) return 0;
  // Values in the order they are taken: url, rep, name, pwd, serverurl.
  const std::vector<std::u16string> taken = {values[2], values[3], values[0], values[1], values[4]};
  TakeValues(cipher, record, kTakeOrder, taken, marker, false);
  return 1;
}

int LoadGitUserInfo(GIT_USER_INFO& record) {
  constexpr const char16_t* kReadOrder[] = {u"name", u"pwd", u"rep", u"author", u"email", u"url"};
  constexpr StoredField kTakeOrder[] = {{u"url", GIT_USER_INFO::kUrl},       {u"rep", GIT_USER_INFO::kRepository},
                                        {u"name", GIT_USER_INFO::kUserName}, {u"pwd", GIT_USER_INFO::kPassword}};
  constexpr StoredField kTakeAuthor[] = {{u"author", GIT_USER_INFO::kAuthor}, {u"email", GIT_USER_INFO::kEmail}};
  CipherSession cipher;
  std::vector<std::u16string> values;
  std::u16string marker;
  if (!ReadStoredValues(kSystemGit, kReadOrder, values, marker)) return 0;
  // An empty url, rep, name or pwd keeps what the record held; author and e-mail are taken as they are.
  TakeValues(cipher, record, kTakeOrder, {values[5], values[2], values[0], values[1]}, marker, true);
  TakeValues(cipher, record, kTakeAuthor, {values[3], values[4]}, marker, false);
  return 1;
}

void SetUserInfoField(WCHAR (&field)[USER_INFO::kFieldLength], const std::u16string& text) {
  size_t count = std::min<size_t>(text.size(), USER_INFO::kFieldLength - 1);
  // A cut never parts a surrogate pair.
  if (count < text.size() && count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) --count;
  text.copy(field, count);
  field[count] = 0;
}

std::u16string DecodeBase64Text(const std::u16string& base64) {
  std::vector<BYTE> bytes;
  if (!DecodeBase64(base64, bytes)) return {};
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(bytes[2 * i] | (static_cast<char16_t>(bytes[2 * i + 1]) << 8));
  // A stored text ends with its terminator.
  if (size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return text;
}

}  // namespace SourceControlNS
