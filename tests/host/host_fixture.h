// host_fixture.h - a host in the test's process on a drive of its own, and calls by slot number.
#pragma once

#include <qxhost/host.h>

#include "testkit/testkit.h"

using testkit::CallSlot;

template <typename T>
T* QueryService(IQX_ServiceContainer* services, const IID& id) {
  void* out = nullptr;
  return SUCCEEDED(CallSlot<HRESULT>(services, 3, &id, &out)) ? static_cast<T*>(out) : nullptr;
}

inline std::u16string TextOf(IStringObject* text) {
  LPCWSTR buffer = nullptr;
  if (!text || FAILED(text->GetBuffer(&buffer))) return u"<none>";
  std::u16string copy = buffer;
  text->Release();
  return copy;
}

class HostTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
  }
  void TearDown() override {
    m_host.reset();
    DriveSandbox::TearDown();
  }
  IQX_ServiceContainer* Services() { return m_host->Services(); }

  std::unique_ptr<qxhost::IdeHost> m_host;
};
