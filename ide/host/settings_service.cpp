// settings_service.cpp - keys are profile sections and values their keys, read when asked.
#include "settings_service.h"

#include <qxshr190.h>
#include <qxsys190/profile.h>

#include <new>
#include <string>

namespace qxhost {
namespace {

// A profile value holds at most this many characters.
constexpr int kValueCapacity = 4096;

HRESULT SettingText(const std::u16string& value, IStringObject** out) {
  if (!out) return E_POINTER;
  return ShrStringCreate(value.c_str(), out);
}

class SettingsValue final : public ComObject<IQX_SettingsValue> {
 public:
  explicit SettingsValue(std::u16string text) : m_text(std::move(text)) {}
  HRESULT GetText(IStringObject** out) override { return SettingText(m_text, out); }
  // Elements are the pieces between semicolons, counted from 0, and a call gives one of them. For
  // "a;b;c" and index 1 the loop leaves start at 2 and the next semicolon is at 3, so the result
  // is "b". An index past the last piece and an empty piece both give S_FALSE with a null out.
  HRESULT GetElements(LONG index, LONG count, IStringObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index < 0 || count != 1) return E_INVALIDARG;
    size_t start = 0;
    for (LONG at = 0; at < index; ++at) {
      start = m_text.find(u';', start);
      if (start == std::u16string::npos) return S_FALSE;
      ++start;
    }
    size_t end = m_text.find(u';', start);
    std::u16string element = m_text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    return element.empty() ? S_FALSE : SettingText(element, out);
  }

 protected:
  void* Answer(REFIID) override { return nullptr; }

 private:
  std::u16string m_text;
};

// Making a key reads nothing; it copies the section name, and the profile is consulted at each
// GetValue.
class SettingsKey final : public ComObject<IQX_SettingsKey> {
 public:
  SettingsKey(IdeContext* context, std::u16string name) : m_context(context), m_name(std::move(name)) {}
#define QXHOST_RESERVED(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }
  QXHOST_RESERVED(3)
  QXHOST_RESERVED(4)
  QXHOST_RESERVED(5)
  QXHOST_RESERVED(6)
  QXHOST_RESERVED(7)
  QXHOST_RESERVED(8)
  QXHOST_RESERVED(9)
  QXHOST_RESERVED(10)
  QXHOST_RESERVED(11)
#undef QXHOST_RESERVED
  HRESULT GetValue(LPCWSTR name, IQX_SettingsValue** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!name) return E_INVALIDARG;
    std::u16string text(kValueCapacity, u'\0');
    // The default is empty, so a missing value and an empty one fail alike with E_FAIL. Otherwise
    // the buffer is cut to the length read, and the SettingsValue keeps that text even if the
    // profile changes later.
    int length = SysReadProfileString(m_context, m_name.c_str(), name, u"", text.data(), kValueCapacity);
    if (length <= 0) return E_FAIL;
    text.resize(static_cast<size_t>(length));
    *out = new (std::nothrow) SettingsValue(std::move(text));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 protected:
  void* Answer(REFIID) override { return nullptr; }

 private:
  // Borrowed: a key may outlive the SettingsService that opened it, but not the context.
  IdeContext* m_context;
  std::u16string m_name;
};

}  // namespace

// The access argument has no effect, and opening does not check that the section exists.
HRESULT SettingsService::OpenKey(LPCWSTR name, DWORD, IQX_SettingsKey** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!name || !*name) return E_INVALIDARG;
  *out = new (std::nothrow) SettingsKey(m_context, name);
  return *out ? S_OK : E_OUTOFMEMORY;
}

void* SettingsService::Answer(REFIID riid) {
  // One object answers for all three ids. The cast comes before the conversion to void*, so the
  // caller receives a true IQX_SettingsService pointer.
  return IsSameIid(riid, IID_IQX_IdeSettings) || IsSameIid(riid, IID_IQX_ProjectSettings) ||
                 IsSameIid(riid, IID_IQX_EditionSettings)
             ? static_cast<IQX_SettingsService*>(this)
             : nullptr;
}

}  // namespace qxhost
