// scc_properties_fakes.cpp - QX_GetSourceControlProperties is weak in the module, as the SCC client is not
// linked; the tests' properties object reads what the test set.
#include "fakes/scc_properties_fakes.h"

#include <qxsys190.h>

#include <atomic>
#include <new>

#include "framework/utilities/source_control_properties.h"

namespace fakes {
namespace {

class Properties final : public IQX_SourceControlProperties {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetLogFile(IStringObject** out) override {
    if (!out) return E_FAIL;
    *out = nullptr;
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
#define FAKE_RESERVED(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }
  FAKE_RESERVED(4) FAKE_RESERVED(5) FAKE_RESERVED(7) FAKE_RESERVED(9) FAKE_RESERVED(10)
  FAKE_RESERVED(11) FAKE_RESERVED(12) FAKE_RESERVED(13) FAKE_RESERVED(14) FAKE_RESERVED(15) FAKE_RESERVED(16)
  FAKE_RESERVED(17) FAKE_RESERVED(18) FAKE_RESERVED(19) FAKE_RESERVED(20) FAKE_RESERVED(21) FAKE_RESERVED(22)
  FAKE_RESERVED(23) FAKE_RESERVED(24) FAKE_RESERVED(25) FAKE_RESERVED(26) FAKE_RESERVED(28)
#undef FAKE_RESERVED

 private:
  std::atomic<ULONG> m_references{1};
};

}  // namespace

IUnknown* NewSccPropertiesObject() {
  return static_cast<IQX_SourceControlProperties*>(new (std::nothrow) Properties());
}

SccPropertiesFakes& SccProperties() {
  static SccPropertiesFakes fakes;
  return fakes;
}

void ResetSccPropertiesFakes() { SccProperties() = SccPropertiesFakes(); }

void SwitchSccLogging(bool on) {
  SccProperties().logLevel = on ? SysReadProfileInt(nullptr, u"library", u"sccloglevel", 1) : 0;
}

}  // namespace fakes

extern "C" HRESULT QX_GetSourceControlProperties(IUnknown* object, IQX_SourceControlProperties** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!object) return E_INVALIDARG;
  if (!fakes::SccProperties().available) return E_FAIL;
  *out = new (std::nothrow) fakes::Properties();
  return *out ? S_OK : E_OUTOFMEMORY;
}
