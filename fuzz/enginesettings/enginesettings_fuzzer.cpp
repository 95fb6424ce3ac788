// The engine's records in the registry, as another program or an older release may have left them: a
// workspace's source-control settings and the last Subversion and Git connections. The input gives each value
// in turn: a type byte (0 absent, 1 text, 2 binary, 3 a number), a length of two bytes and the bytes. Every
// record that loads saves and loads again as itself.
#include <win/text.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "settings/credentials.h"
#include "settings/reg_info.h"
#include "settings/settings.h"

using namespace SourceControlNS;

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("enginesettings", what); }

constexpr char16_t kKeyPath[] = u"Software\\Orvanta\\Fuzz";
constexpr char16_t kWorkspace[] = u"C:\\apps\\sales.qxw";
constexpr char16_t kSubkey[] = u"SourceControlVersion2";
constexpr const char16_t* kSettingNames[] = {u"Type",       u"Name",           u"ServerURL",   u"LocalPath",
                                             u"Author",     u"email",          u"LogAllActivity", u"LogFilePath",
                                             u"AppenOverWrite", u"Comments",   u"RefreshRate"};
constexpr const char16_t* kSvnNames[] = {u"name", u"pwd", u"url", u"rep", u"serverurl", u"key"};
constexpr const char16_t* kGitNames[] = {u"name", u"pwd", u"rep", u"author", u"email", u"url", u"key"};

// The input's values, one after another; what it lacks is absent.
class Values {
 public:
  Values(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  // Sets the next value under the name in the key (or leaves it out).
  void Put(HKEY key, const char16_t* name) {
    if (m_at + 3 > m_size) return;
    uint8_t type = m_data[m_at] % 4;
    size_t length = std::min<size_t>(m_data[m_at + 1] | (m_data[m_at + 2] << 8), m_size - m_at - 3);
    const BYTE* bytes = m_data + m_at + 3;
    m_at += 3 + length;
    static constexpr DWORD kTypes[] = {REG_NONE, REG_SZ, REG_BINARY, REG_DWORD};
    if (type != 0) RegSetValueExW(key, name, 0, kTypes[type], bytes, static_cast<DWORD>(length));
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

HKEY NewKey(const std::u16string& path) {
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    Fail("cannot make a key");
  return key;
}

void CheckSettings() {
  for (const char16_t* name : kSettingNames) {
    std::u16string text;
    if (!ReadRegInfoValue(name, text, kWorkspace, HKEY_CURRENT_USER, kKeyPath, kSubkey)) continue;
    if (text.size() > 259) Fail("a setting longer than the stored limit reads");
    if (!WriteRegInfoValue(name, text, kWorkspace, HKEY_CURRENT_USER, kKeyPath, kSubkey)) Fail("a setting read cannot be written");
    std::u16string again;
    if (!ReadRegInfoValue(name, again, kWorkspace, HKEY_CURRENT_USER, kKeyPath, kSubkey) || again != text)
      Fail("a setting written reads back as another");
    // The numbers among them go to the engine's buffers and back.
    if (auto number = TextToInteger(text)) {
      if (TextToInteger(IntegerToText(*number)) != number) Fail("a number read does not read back from its text");
      LONG stored = 0;
      if (!SettingValueToBuffer(text, &stored, kKindInteger, sizeof stored) || stored != *number)
        Fail("a number read does not reach its buffer");
      std::u16string back;
      if (!SettingValueFromBuffer(back, kKindInteger, &stored) || TextToInteger(back) != number)
        Fail("a number's buffer gives another number");
    }
    std::vector<WCHAR> buffer(text.size() + 1);
    std::u16string back;
    if (!SettingValueToBuffer(text, buffer.data(), kKindText, static_cast<LONG>(buffer.size())) ||
        !SettingValueFromBuffer(back, kKindText, buffer.data()) || back != text)
      Fail("a text setting does not pass its buffer");
  }
}

template <typename Record>
bool SameFields(const Record& a, const Record& b) {
  for (size_t i = 0; i < std::size(a.fields); ++i)
    if (std::u16string_view(a.fields[i]) != std::u16string_view(b.fields[i])) {
      std::fprintf(stderr, "field %zu: \"%s\" then \"%s\"\n", i, text::ToUtf8(a.fields[i]).c_str(),
                   text::ToUtf8(b.fields[i]).c_str());
      return false;
    }
  return true;
}

template <typename Record>
std::unique_ptr<Record> Empty() {
  auto record = std::make_unique<Record>();
  for (auto& field : record->fields) std::fill(std::begin(field), std::end(field), u'\0');
  return record;
}

template <typename Record>
void CheckCredentials(int (*load)(Record&), int (*save)(const Record&)) {
  auto first = Empty<Record>();
  if (!load(*first)) return;
  for (const auto& field : first->fields)
    if (std::find(std::begin(field), std::end(field), u'\0') == std::end(field)) Fail("a loaded field has no end");
  // A value that cannot be protected is not written: nothing to compare then.
  if (!save(*first)) return;
  auto second = Empty<Record>();
  if (!load(*second)) Fail("saved credentials do not load");
  if (!SameFields(*first, *second)) Fail("saved credentials load as others");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  // Held for the whole run: each load and save loads the cipher and lets it go, and the fuzzer must not lose
  // the counters of a library unloaded under it.
  if (!LoadLibraryW(u"qxcrypt190.dll")) Fail("no cipher library");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Values values(data, size);
  HKEY settings = NewKey(RegInfoKeyPath(kKeyPath, kWorkspace, kSubkey));
  for (const char16_t* name : kSettingNames) values.Put(settings, name);
  RegCloseKey(settings);
  HKEY svn = NewKey(CredentialKeyPath(kSystemSubversion));
  for (const char16_t* name : kSvnNames) values.Put(svn, name);
  RegCloseKey(svn);
  HKEY git = NewKey(CredentialKeyPath(kSystemGit));
  for (const char16_t* name : kGitNames) values.Put(git, name);
  RegCloseKey(git);

  CheckSettings();
  CheckCredentials<SVN_USER_INFO>(LoadSvnUserInfo, SaveSvnUserInfo);
  CheckCredentials<GIT_USER_INFO>(LoadGitUserInfo, SaveGitUserInfo);
  return 0;
}
