// target_settings.cpp - the settings object and the values a target's context keeps.
#include "target_settings.h"

#include "workspace_service.h"

#include <win/text.h>

#include <algorithm>
#include <new>


namespace qxhost {
namespace {

// Serves a target's path, label and named values out of its TargetEnvironment. Values are reached
// through the settings object or through TargetObject, and both go through the same two helpers.
// The settings object keeps no data: it asks its source for the context on each call, and the
// context guards path and values with m_lock, which Update takes too. A string object that is null
// or gives no buffer reads as empty text.
std::u16string SettingsTextOf(IStringObject* object) {
  LPCWSTR text = nullptr;
  if (!object || FAILED(object->GetBuffer(&text)) || !text) return {};
  return text;
}

// A null value object removes the entry, while one that reads as empty text is stored as an empty
// value.
HRESULT SetTargetValue(const Ref<TargetEnvironment>& target, IStringObject* name, IStringObject* value) {
  const std::u16string key = SettingsTextOf(name);
  if (key.empty()) return E_INVALIDARG;
  if (!target) return E_FAIL;
  const std::u16string kept = SettingsTextOf(value);
  target->SetValue(key, value ? &kept : nullptr);
  return S_OK;
}

HRESULT GetTargetValue(const Ref<TargetEnvironment>& target, IStringObject* name, IStringObject** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  const std::u16string key = SettingsTextOf(name);
  if (key.empty()) return E_INVALIDARG;
  if (!target) return E_FAIL;
  std::u16string kept;
  // S_FALSE, with *value left null, tells a name never set from one set to empty text.
  if (!target->GetValue(key, kept)) return S_FALSE;
  return ShrStringCreate(kept.c_str(), value);
}

class TargetSettings final : public ComObject<IQX_TargetSettings>, public IQX_TargetName, public IQX_TargetValues {
 public:
  explicit TargetSettings(TargetSettingsSource source) : m_source(std::move(source)) {}

  // Three bases each bring their own IUnknown; these overrides serve them all, so there is one
  // reference count whichever interface a caller holds.
  HRESULT QueryInterface(REFIID riid, void** out) override { return ComObject::QueryInterface(riid, out); }
  ULONG AddRef() override { return ComObject::AddRef(); }
  ULONG Release() override { return ComObject::Release(); }

  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }

  HRESULT GetPath(IStringObject** out) override {
    return Answer(out, [](TargetEnvironment& target) { return target.Path(); });
  }
  HRESULT GetName(IStringObject** out) override {
    return Answer(out, [](TargetEnvironment& target) { return target.Label(); });
  }
  // The settings object has no sheet of its own: only a target runs one.
  LONG RunSettingsSheet(HWND) override { return 0; }
  HRESULT SetValue(IStringObject* name, IStringObject* value) override {
    return SetTargetValue(m_source(), name, value);
  }
  HRESULT GetValue(IStringObject* name, IStringObject** value) override {
    return GetTargetValue(m_source(), name, value);
  }

 protected:
  // The result travels as void*, so each cast must pick the base that matches the id; a plain this
  // would hand out the wrong vtable.
  void* Answer(REFIID riid) override {
    if (IsSameIid(riid, kTargetSettingsService) || IsSameIid(riid, IID_IQX_TargetSettingsStore))
      return static_cast<IQX_TargetSettings*>(this);
    if (IsSameIid(riid, IID_IQX_TargetName)) return static_cast<IQX_TargetName*>(this);
    if (IsSameIid(riid, IID_IQX_Target)) return static_cast<IQX_TargetValues*>(this);
    return nullptr;
  }

 private:
  template <typename Read>
  HRESULT Answer(IStringObject** out, Read read) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The local reference keeps the context alive while read runs.
    Ref<TargetEnvironment> target = m_source();
    if (!target) return E_FAIL;
    const std::u16string text = read(*target.Get());
    // The path is empty until Update has been given one, and that is reported as a failure.
    if (text.empty()) return E_FAIL;
    return ShrStringCreate(text.c_str(), out);
  }

  TargetSettingsSource m_source;
};

}  // namespace

IUnknown* NewTargetSettings(TargetSettingsSource source) {
  auto* settings = new (std::nothrow) TargetSettings(std::move(source));
  // A direct conversion to IUnknown would be ambiguous among the three bases.
  return settings ? static_cast<IQX_TargetSettings*>(settings) : nullptr;
}

// The lambda holds a reference, so the context lives at least as long as the settings object.
HRESULT CreateTargetSettings(Ref<TargetEnvironment> environment, void** out) {
  *out = NewTargetSettings([environment] { return environment; });
  return *out ? S_OK : E_OUTOFMEMORY;
}

std::u16string TargetEnvironment::Path() {
  std::lock_guard guard(m_lock);
  return m_path;
}

// Takes no lock itself: Path() does, and m_lock is not recursive.
std::u16string TargetEnvironment::Label() { return FileLabel(Path()); }

// Names are unique without regard to case, and the first spelling stays: "Color"=1 then "COLOR"=2
// leaves one pair, "Color"=2.
void TargetEnvironment::SetValue(const std::u16string& name, const std::u16string* value) {
  std::lock_guard guard(m_lock);
  auto found = std::find_if(m_values.begin(), m_values.end(),
                            [&](const auto& kept) { return text::EqualNoCase(kept.first, name); });
  if (!value) {
    if (found != m_values.end()) m_values.erase(found);
  } else if (found != m_values.end()) {
    found->second = *value;
  } else {
    m_values.emplace_back(name, *value);
  }
}

// When the name is not found, value is left untouched.
bool TargetEnvironment::GetValue(const std::u16string& name, std::u16string& value) {
  std::lock_guard guard(m_lock);
  for (const auto& kept : m_values) {
    if (!text::EqualNoCase(kept.first, name)) continue;
    value = kept.second;
    return true;
  }
  return false;
}

HRESULT TargetObject::SetValue(IStringObject* name, IStringObject* value) {
  return SetTargetValue(m_environment, name, value);
}

HRESULT TargetObject::GetValue(IStringObject* name, IStringObject** value) {
  return GetTargetValue(m_environment, name, value);
}

}  // namespace qxhost
