// config_registry_test.cpp - the configuration registry the host offers, through its numbered operations.
#include <ide_config_registry.h>

#include "host_fixture.h"

namespace {

// {1A2A6035-D948-11D1-988E-0060B01AC697}
constexpr GUID kProviderId = {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};
// Differs from kProviderId in one digit of the first field, so a comparison that skips part of the
// identifier would mix the two up.
constexpr GUID kOtherId = {0x1A2A6036, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

// The tests compare the addresses of these two and do not call them.
int FirstFunction() { return 1; }
int SecondFunction() { return 2; }

// Calls the registry by operation number: 4 and 5 set and get identifiers under a string key, 8
// and 9 set and get functions under a GUID key. The helpers fix the argument types, which CallSlot
// cannot check against a declared interface.
class ConfigRegistryTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    m_registry = QueryService<IUnknown>(Services(), IID_IQX_ConfigurationRegistry);
    ASSERT_NE(nullptr, m_registry);
  }
  void TearDown() override {
    // Released while the host still exists. googletest runs TearDown even after a fatal failure in
    // SetUp, so the pointer may be null here.
    if (m_registry) m_registry->Release();
    HostTest::TearDown();
  }
  HRESULT SetIdentifier(LPCWSTR key, LPCWSTR name, const GUID& value) {
    return CallSlot<HRESULT>(m_registry, 4, key, name, &value);
  }
  HRESULT GetIdentifier(LPCWSTR key, LPCWSTR name, GUID* value) {
    return CallSlot<HRESULT>(m_registry, 5, key, name, value);
  }
  HRESULT SetFunction(const GUID& key, LPCWSTR name, FARPROC value) {
    return CallSlot<HRESULT>(m_registry, 8, &key, name, value);
  }
  HRESULT GetFunction(const GUID& key, LPCWSTR name, FARPROC* value) {
    return CallSlot<HRESULT>(m_registry, 9, &key, name, value);
  }

  // Holds the reference that QueryService returned, given back in TearDown.
  IUnknown* m_registry = nullptr;
};

TEST_F(ConfigRegistryTest, IdentifiersByKeyAndValueNameWithoutRegardToCase) {
  ASSERT_EQ(S_OK, SetIdentifier(u"Browser", u"qxl", kProviderId));
  GUID read = GUID_NULL;
  ASSERT_EQ(S_OK, GetIdentifier(u"BROWSER", u"QXL", &read));
  EXPECT_TRUE(IsEqualGUID(kProviderId, read));

  ASSERT_EQ(S_OK, SetIdentifier(u"browser", u"QXL", kOtherId));  // the same value, replaced
  ASSERT_EQ(S_OK, GetIdentifier(u"Browser", u"qxl", &read));
  EXPECT_TRUE(IsEqualGUID(kOtherId, read));

  struct Missing {
    LPCWSTR key;
    LPCWSTR name;
  };
  // In turn: a known key with an unknown name, an unknown key, and key and name joined by a
  // backslash. The last shows that the two parts are not looked up as one path.
  for (const Missing& c : {Missing{u"Browser", u"ftp"}, Missing{u"Other", u"qxl"}, Missing{u"Browser\\qxl", u""}}) {
    // Set to a real identifier each time round, so the GUID_NULL below must come from the failing
    // call.
    read = kProviderId;
    EXPECT_EQ(E_FAIL, GetIdentifier(c.key, c.name, &read));
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, read));
  }
}

TEST_F(ConfigRegistryTest, FunctionsByIdentifierAndValueName) {
  ASSERT_EQ(S_OK, SetFunction(kProviderId, u"CreateFunc", &FirstFunction));
  ASSERT_EQ(S_OK, SetFunction(kOtherId, u"CreateFunc", &SecondFunction));
  FARPROC read = nullptr;
  // The name is matched without regard to case here too, while the GUID decides which of the two
  // functions is found.
  ASSERT_EQ(S_OK, GetFunction(kProviderId, u"createfunc", &read));
  EXPECT_EQ(&FirstFunction, read);
  ASSERT_EQ(S_OK, GetFunction(kOtherId, u"CreateFunc", &read));
  EXPECT_EQ(&SecondFunction, read);
  EXPECT_EQ(E_FAIL, GetFunction(kProviderId, u"Other", &read));
  // The variable still held SecondFunction from the call before, so the failing call must have
  // cleared it.
  EXPECT_EQ(nullptr, read);

  // Null removes the value.
  ASSERT_EQ(S_OK, SetFunction(kProviderId, u"CreateFunc", nullptr));
  EXPECT_EQ(E_FAIL, GetFunction(kProviderId, u"CreateFunc", &read));
  // Removal affects one key only: the value of the same name under kOtherId stays.
  EXPECT_EQ(S_OK, GetFunction(kOtherId, u"CreateFunc", &read));
}

// A null argument gives E_POINTER, distinct from the E_FAIL of a value that is not there.
TEST_F(ConfigRegistryTest, NullArgumentsAreRefused) {
  GUID read;
  FARPROC function;
  EXPECT_EQ(E_POINTER, GetIdentifier(nullptr, u"qxl", &read));
  EXPECT_EQ(E_POINTER, GetIdentifier(u"Browser", u"qxl", nullptr));
  EXPECT_EQ(E_POINTER, SetIdentifier(u"Browser", nullptr, kProviderId));
  EXPECT_EQ(E_POINTER, GetFunction(kProviderId, nullptr, &function));
  EXPECT_EQ(E_POINTER, GetFunction(kProviderId, u"CreateFunc", nullptr));
  // Operation 3 can be called but answers that it is not implemented.
  EXPECT_EQ(E_NOTIMPL, CallSlot<HRESULT>(m_registry, 3));
}

}  // namespace
