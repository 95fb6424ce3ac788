// scc_properties_fakes.cpp - QX_GetSourceControlProperties is weak in the module, as the SCC client is not
// linked; the tests' properties object reads what the test set.
#include "fakes/scc_properties_fakes.h"

#include <qxsys190.h>

#include <atomic>
#include <new>

#include "fakes/scc_interface_defaults.h"

namespace fakes {
namespace {

// Answers source-control properties from the state in SccProperties(), read anew at each call, so
// an object already handed out follows later changes by the test. QX_GetSourceControlProperties
// prefers the properties of a bound client and makes an object of this class only when there are
// none and available is set.
class Properties final : public SccPropertiesDefaults {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    // The count is kept in a local because the object may be gone when it is returned.
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetLogFile(IStringObject** out) override {
    if (!out) return E_FAIL;
    *out = nullptr;
    // An empty text means unset and fails, while GetUserId below gives out an empty string object.
    if (SccProperties().logFile.empty()) return E_FAIL;
    return ShrStringCreate(SccProperties().logFile.c_str(), out);
  }
  HRESULT GetUserId(IStringObject** out) override {
    if (!out) return E_FAIL;
    return ShrStringCreate(SccProperties().userId.c_str(), out);
  }
  HRESULT GetProvider(IStringObject** out) override {
    if (!out) return E_FAIL;
    *out = nullptr;
    if (SccProperties().providerName.empty()) return E_FAIL;
    return ShrStringCreate(SccProperties().providerName.c_str(), out);
  }
  HRESULT GetLogLevel(LONG* level) override {
    if (!level) return E_FAIL;
    *level = SccProperties().logLevel;
    return S_OK;
  }
  HRESULT GetUnattended(LONG* unattended) override {
    if (!unattended) return E_FAIL;
    *unattended = SccProperties().unattended;
    return S_OK;
  }

 private:
  std::atomic<ULONG> m_references{1};
};

}  // namespace

// Null when memory runs out; the recording client turns that into E_OUTOFMEMORY.
IUnknown* NewSccPropertiesObject() {
  return static_cast<IQX_SourceControlProperties*>(new (std::nothrow) Properties());
}

SccPropertiesFakes& SccProperties() {
  static SccPropertiesFakes fakes;
  return fakes;
}

void ResetSccPropertiesFakes() { SccProperties() = SccPropertiesFakes(); }

void SwitchSccLogging(bool on) {
  // The profile is read once, at the switch; later profile changes need another call.
  SccProperties().logLevel = on ? SysReadProfileInt(nullptr, u"library", u"sccloglevel", 1) : 0;
}

}  // namespace fakes

extern "C" HRESULT QX_GetSourceControlProperties(IUnknown* object, IQX_SourceControlProperties** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!object) return E_INVALIDARG;
  // A bound client answers its own properties.
  IQX_SourceControl* client = nullptr;
  // The weak function's address is null when nothing defines it, so it is tested before the call.
  if (QX_GetSourceControl && SUCCEEDED(QX_GetSourceControl(object, &client)) && client) {
    HRESULT answered = client->QueryInterface(IID_IQX_SourceControlProperties, reinterpret_cast<void**>(out));
    // The properties pointer holds its own reference, so the client's can go.
    client->Release();
    if (SUCCEEDED(answered) && *out) return S_OK;
    *out = nullptr;
  }
  if (!fakes::SccProperties().available) return E_FAIL;
  *out = new (std::nothrow) fakes::Properties();
  return *out ? S_OK : E_OUTOFMEMORY;
}
