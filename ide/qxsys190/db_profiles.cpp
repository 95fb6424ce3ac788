// db_profiles.cpp - the database profiles of the IDE, kept as an initialisation file in the data folder.
#include "qxsys190/db_profiles.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "qxsys190/ide_messages.h"

namespace {

// Keeps each database profile as a section of one initialisation file, with its settings as keys,
// and the chosen profile's name in a section of its own. DBProfiles reads and writes that file on
// each call and caches nothing, so changes are seen by later calls at once. DBProfileService hands
// out DBProfiles objects, and SysCreateDBProfileService makes the service. IsKnown decides which
// sections count as profiles.
std::u16string StorePath() { return platform::FromHostPath(platform::DataFolder() + "/dbprofiles.ini"); }

constexpr const char16_t* kCurrentSection = u"Current";

std::vector<WCHAR> SectionOf(const std::u16string& store, LPCWSTR profile) {
  // The section comes back as "key=value" texts, each ended by a null, with an empty text at the
  // end. Export relies on that layout, since writing a section takes the same form.
  std::vector<WCHAR> lines(32768);
  GetPrivateProfileSectionW(profile, lines.data(), static_cast<DWORD>(lines.size()), store.c_str());
  return lines;
}

bool IsKnown(const std::u16string& store, LPCWSTR profile) {
  // "Current" holds the selection and shares the file with the profiles, so it is refused as a
  // profile name in whatever case.
  if (!profile || !*profile || text::EqualNoCase(profile, kCurrentSection)) return false;
  std::vector<WCHAR> names(32768);
  // A null section name asks for the names of the sections, as in "Sales", null, "Test", null,
  // null; the loop steps over each name and its null until it meets the empty one.
  GetPrivateProfileStringW(nullptr, nullptr, u"", names.data(), static_cast<DWORD>(names.size()), store.c_str());
  for (LPCWSTR at = names.data(); *at; at += text::Length(at) + 1)
    if (text::EqualNoCase(at, profile)) return true;
  return false;
}

HRESULT CopyProfileText(const std::u16string& text, LPWSTR buffer, LONG capacity) {
  if (!buffer || capacity <= 0) return E_POINTER;
  // One place is kept for the null. A longer text is cut without an error: "Sales" with capacity 4
  // arrives as "Sal" and the result is still S_OK.
  size_t count = std::min<size_t>(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.data(), count, buffer);
  buffer[count] = 0;
  return S_OK;
}

inline constexpr IID IID_IQX_DBProfiles = {0x6A1E2F31, 0x4B7C, 0x4D2E, {0x9C, 0x51, 0x3F, 0x0A, 0x8B, 0x7D, 0x2E, 0x61}};

class DBProfiles final : public platform::ComObject<DBProfiles, IQX_DBProfiles, IID_IQX_DBProfiles> {
 public:
  HRESULT SetValue(LPCWSTR profile, LPCWSTR key, LPCWSTR value) override {
    if (!profile || !*profile || !key || !*key || text::EqualNoCase(profile, kCurrentSection)) return E_INVALIDARG;
    // A null value removes the key from the profile, following the platform's profile call.
    return WritePrivateProfileStringW(profile, key, value, StorePath().c_str()) ? S_OK : E_FAIL;
  }
  HRESULT SetCurrent(LPCWSTR profile) override {
    std::u16string store = StorePath();
    if (profile && *profile && !IsKnown(store, profile)) return E_INVALIDARG;
    // A null or empty name clears the selection by deleting the key, so GetCurrent then yields an
    // empty text. Other names have passed IsKnown above, so a profile must have a section before
    // it can be selected.
    return WritePrivateProfileStringW(kCurrentSection, u"Profile", profile && *profile ? profile : nullptr,
                                      store.c_str())
               ? S_OK
               : E_FAIL;
  }
  HRESULT GetCurrent(LPWSTR name, LONG capacity) override {
    WCHAR current[260] = {};
    GetPrivateProfileStringW(kCurrentSection, u"Profile", u"", current, 260, StorePath().c_str());
    return CopyProfileText(current, name, capacity);
  }
  HRESULT GetValue(LPCWSTR profile, LPCWSTR key, LPWSTR value, LONG capacity) override {
    if (!profile || !key) return E_INVALIDARG;
    std::vector<WCHAR> found(4096);
    DWORD length = GetPrivateProfileStringW(profile, key, nullptr, found.data(), static_cast<DWORD>(found.size()),
                                            StorePath().c_str());
    HRESULT copied = CopyProfileText(std::u16string(found.data(), length), value, capacity);
    // S_FALSE covers both a missing key and an empty value, and the caller's buffer then holds an
    // empty text. A bad buffer takes precedence over either.
    return FAILED(copied) ? copied : (length ? S_OK : S_FALSE);
  }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT Reserved12() override { return E_NOTIMPL; }
  HRESULT Reserved13() override { return E_NOTIMPL; }
  HRESULT Export(LPCWSTR profile, LPCWSTR file, LONG overwrite, LONG) override {
    std::u16string store = StorePath();
    if (!file || !*file || !IsKnown(store, profile)) return E_INVALIDARG;
    if (!overwrite) {
      WCHAR probe[4] = {};
      // Four characters are enough to see whether the target file already has content under this
      // name; the texts themselves don't matter. S_FALSE tells the caller that nothing was
      // written.
      if (GetPrivateProfileSectionW(profile, probe, 4, file) > 0) return S_FALSE;
    }
    std::vector<WCHAR> lines = SectionOf(store, profile);
    qxsys::RecordIdeEvent({"DBProfileExport", 0, 0, 0, std::u16string(profile) + u" > " + file});
    // Writing replaces the whole section in the target file, so keys that exist just there are
    // lost, while its other sections stay.
    return WritePrivateProfileSectionW(profile, lines.data(), file) ? S_OK : E_FAIL;
  }
  HRESULT Reserved15() override { return E_NOTIMPL; }
  HRESULT Batch(LONG begin) override {
    // Begin and end calls nest by count; an end without an open begin is answered with
    // E_UNEXPECTED and leaves the count at 0.
    if (begin)
      ++m_batches;
    else if (m_batches > 0)
      --m_batches;
    else
      return E_UNEXPECTED;
    return S_OK;
  }

 private:
  LONG m_batches = 0;
};

class DBProfileService final : public platform::ComObject<DBProfileService, IQX_DBProfileService, IID_IQX_DBProfileService> {
 public:
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT GetProfiles(IQX_DBProfiles** out) override {
    if (!out) return E_POINTER;
    *out = new DBProfiles;
    return S_OK;
  }
};

}  // namespace

SYSAPI HRESULT SysCreateDBProfileService(IQX_DBProfileService** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) DBProfileService;
  return *out ? S_OK : E_OUTOFMEMORY;
}
