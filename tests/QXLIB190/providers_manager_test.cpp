// providers_manager_test.cpp - the provider manager resolves a URL's service through the host's
// configuration registry to a provider, found running in the container or made by its creation function.
#include <ide_config_registry.h>

#include "framework/providers/provider.h"
#include "framework/providers/provider_manager.h"
#include "framework/utilities/service_query.h"
#include "items_fixture.h"

namespace itemstest {
namespace {

// {5B0F3C21-7D44-4E0A-9C11-00AA00BB0001}
constexpr GUID kTestProviderId = {0x5B0F3C21, 0x7D44, 0x4E0A, {0x9C, 0x11, 0x00, 0xAA, 0x00, 0xBB, 0x00, 0x01}};
// {5B0F3C21-7D44-4E0A-9C11-00AA00BB0002}
constexpr GUID kBrokenProviderId = {0x5B0F3C21, 0x7D44, 0x4E0A, {0x9C, 0x11, 0x00, 0xAA, 0x00, 0xBB, 0x00, 0x02}};
// The other failure cases expect different codes, so this one coming back from the manager can
// only be the provider's own answer, passed through unchanged.
constexpr HRESULT kNotMine = static_cast<HRESULT>(0x8000FFFF);

// What CreateTestProvider and TestProvider have done since SetUp last cleared it. The tests
// compare these counts to tell a provider that was created from one that was found.
struct ProviderLog {
  int created = 0;     // providers made by the creation function
  int destroyed = 0;
  int itemsMade = 0;
  // A failing value makes CreateTestProvider return it at once, before a provider is made, counted
  // or registered.
  HRESULT createResult = S_OK;
};
// Global because the creation function is handed to the registry as a bare function pointer, with
// no argument through which a test could pass its own log.
ProviderLog g_log;

// Makes a test item for URLs whose path does not begin with "refuse".
class TestProvider final : public CUB_Provider {
 public:
  explicit TestProvider(IQX_ServiceContainer* services) : CUB_Provider(services) {}
  HRESULT CreateItem(IStringObject* url, IUB_ProviderItem** out) override {
    // The refusal comes before the item is made, so itemsMade and the caller's out pointer both
    // stay as they were; the failure test checks both.
    if (UrlPart(TextOf(url), u"path").starts_with(u"refuse")) return kNotMine;
    auto* item = new TestItem(m_services.Get(), url);
    ++g_log.itemsMade;
    *out = item;
    return S_OK;
  }

 protected:
  // Counts the moment the last reference goes, which lets a test see whether anything besides the
  // container still held the provider.
  ~TestProvider() override { ++g_log.destroyed; }
};

// The function found under "CreateFunc". It registers the provider under its own id as well as
// returning it; that registration is what lets the next URL of the service find it running.
HRESULT CreateTestProvider(IQX_ServiceContainer* services, REFIID riid, void** out) {
  if (FAILED(g_log.createResult)) return g_log.createResult;
  auto* provider = new TestProvider(services);
  ++g_log.created;
  services->RegisterService(kTestProviderId, static_cast<IUB_Provider*>(provider));
  HRESULT result = provider->QueryInterface(riid, out);
  // The new object starts with one reference, the container adds one and QueryInterface adds the
  // caller's. This gives back the first, so once the caller is done the container alone keeps the
  // provider alive.
  provider->Release();
  return result;
}

class ProviderManagerTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // The log outlives each test, so without this the counts would carry over from the test
    // before.
    g_log = {};
    m_registry = qxlib::QueryServiceAs<IQX_ConfigurationRegistry>(Services(), IID_IQX_ConfigurationRegistry);
    ASSERT_TRUE(m_registry);
    // The lookup takes two steps: "Browser" maps the service name "test" to a provider id, and
    // that id leads to the creation function. Leaving out either step gives one of the failure
    // cases below.
    m_registry->SetIdentifierValue(u"Browser", u"test", kTestProviderId);
    // FARPROC carries no signature, so the compiler cannot check that CreateTestProvider takes the
    // arguments its caller passes; a change to its parameters has to be matched by hand.
    m_registry->SetFunctionValue(kTestProviderId, u"CreateFunc", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CreateTestProvider)));
    ASSERT_EQ(S_OK, PL_CreateProviderManager(Services(), IID_IUB_ProviderManager,
                                             reinterpret_cast<void**>(m_manager.Out())));
  }
  // Both pointers are dropped before the base class takes its container down. The manager is
  // revoked too, since the factory registered it there, and the provider is revoked whether or not
  // the test had one created.
  void TearDown() override {
    m_manager.Reset();
    m_registry.Reset();
    Services()->RevokeService(IID_IUB_ProviderManager);
    Services()->RevokeService(kTestProviderId);
    ItemsTest::TearDown();
  }

  HRESULT Create(const char16_t* url, InterfacePtr<IUB_ProviderItem>& item) {
    return m_manager->CreateItem(Str(url).Get(), item.Out());
  }

  InterfacePtr<IQX_ConfigurationRegistry> m_registry;
  InterfacePtr<IUB_ProviderManager> m_manager;
};

TEST_F(ProviderManagerTest, TheFirstUrlOfAServiceCreatesItsProviderTheNextFindsIt) {
  InterfacePtr<IUB_ProviderItem> first;
  ASSERT_EQ(S_OK, Create(u"test://T:\\a.txt?type=File", first));
  EXPECT_EQ(u"test://T:\\a.txt?type=File", Property(first.Get(), u"URL"));
  EXPECT_EQ(1, g_log.created);
  EXPECT_TRUE(qxlib::QueryServiceAs<IUnknown>(Services(), kTestProviderId));

  InterfacePtr<IUB_ProviderItem> second;
  ASSERT_EQ(S_OK, Create(u"test://T:\\b.txt?type=File", second));
  EXPECT_EQ(u"test://T:\\b.txt?type=File", Property(second.Get(), u"URL"));
  EXPECT_EQ(1, g_log.created);
  EXPECT_EQ(2, g_log.itemsMade);

  // The manager keeps no table: with the provider gone from the container, it is created again.
  Services()->RevokeService(kTestProviderId);
  // The first two items are still alive here, so the count also shows that neither they nor the
  // manager hold a reference to the provider.
  EXPECT_EQ(1, g_log.destroyed);
  InterfacePtr<IUB_ProviderItem> third;
  ASSERT_EQ(S_OK, Create(u"test://T:\\c.txt", third));
  EXPECT_EQ(2, g_log.created);
}

TEST_F(ProviderManagerTest, AProviderRunningInTheContainerNeedsNoCreationFunction) {
  // This id has no "CreateFunc" entry, so the URL can succeed only through the instance registered
  // below.
  m_registry->SetIdentifierValue(u"Browser", u"qxl", kBrokenProviderId);
  auto* running = new TestProvider(Services());
  Services()->RegisterService(kBrokenProviderId, static_cast<IUB_Provider*>(running));
  running->Release();
  InterfacePtr<IUB_ProviderItem> item;
  ASSERT_EQ(S_OK, Create(u"qxl://T:\\libs\\app.qxl?object=w_main&type=Window", item));
  EXPECT_EQ(u"w_main", UrlPart(Property(item.Get(), u"URL"), u"object"));
  EXPECT_EQ(0, g_log.created);
  // TearDown revokes only kTestProviderId, so this test takes back its own registration.
  Services()->RevokeService(kBrokenProviderId);
}

TEST_F(ProviderManagerTest, FailuresComeBackAsTheyCameWithNothingCreated) {
  m_registry->SetIdentifierValue(u"Browser", u"broken", kBrokenProviderId);  // no "CreateFunc" for it
  struct Case {
    const char* name;
    const char16_t* url;
    HRESULT createResult;
    HRESULT expected;
  };
  // The order matters: the refusing URL is the only one that gets a provider created, and that
  // provider then stays in the container. Placed before the failing creation function, it would
  // let that URL find a running provider and succeed.
  const Case cases[] = {
      {"no service", u"T:\\a.txt?type=File", S_OK, E_INVALIDARG},
      {"service the registry does not list", u"other://T:\\a.txt", S_OK, E_FAIL},
      {"no creation function", u"broken://T:\\a.txt", S_OK, E_FAIL},
      {"creation function fails", u"test://T:\\a.txt", E_OUTOFMEMORY, E_OUTOFMEMORY},
      {"provider refuses the URL", u"test://refuse\\a.txt", S_OK, kNotMine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_log.createResult = c.createResult;
    int madeBefore = g_log.itemsMade;
    // A marker that is neither null nor a real object, and must never be released. Finding it
    // unchanged shows that a failing CreateItem does not write to out.
    IUB_ProviderItem* out = reinterpret_cast<IUB_ProviderItem*>(0x10);
    EXPECT_EQ(c.expected, m_manager->CreateItem(Str(c.url).Get(), &out));
    EXPECT_EQ(reinterpret_cast<IUB_ProviderItem*>(0x10), out);
    EXPECT_EQ(madeBefore, g_log.itemsMade);
  }
  IUB_ProviderItem* out = nullptr;
  EXPECT_EQ(E_INVALIDARG, m_manager->CreateItem(nullptr, &out));
}

TEST_F(ProviderManagerTest, WithoutConfigurationRegistryNothingIsResolved) {
  InterfacePtr<IQX_ServiceContainer> bare;
  ASSERT_EQ(S_OK, ShrCreateServiceContainer(bare.Out()));
  InterfacePtr<IUB_ProviderManager> manager;
  ASSERT_EQ(S_OK, PL_CreateProviderManager(bare.Get(), IID_IUB_ProviderManager, reinterpret_cast<void**>(manager.Out())));
  InterfacePtr<IUB_ProviderItem> item;
  // Creating the manager succeeds without a registry; the registry is missed only when a URL has
  // to be resolved.
  EXPECT_EQ(E_NOINTERFACE, manager->CreateItem(Str(u"test://T:\\a.txt").Get(), item.Out()));
  EXPECT_FALSE(item);
  bare->Close();
}

TEST_F(ProviderManagerTest, FactoryRegistersTheManagerAndAnswersTheAskedInterface) {
  InterfacePtr<IUnknown> registered = qxlib::QueryServiceAs<IUnknown>(Services(), IID_IUB_ProviderManager);
  EXPECT_EQ(static_cast<IUnknown*>(m_manager.Get()), registered.Get());

  struct Case {
    const char* name;
    const IID* id;
    HRESULT expected;
  };
  const Case cases[] = {{"IUnknown", &IID_IUnknown, S_OK},
                        {"IUB_ProviderManager", &IID_IUB_ProviderManager, S_OK},
                        {"IUB_Provider", &IID_IUB_Provider, E_NOINTERFACE},
                        {"IUB_ProviderItem", &IID_IUB_ProviderItem, E_NOINTERFACE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IQX_ServiceContainer> container;
    ASSERT_EQ(S_OK, ShrCreateServiceContainer(container.Out()));
    // Starts non-null, so a null after the call shows that the factory cleared it when the
    // interface was refused.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(c.expected, PL_CreateProviderManager(container.Get(), *c.id, &out));
    EXPECT_EQ(c.expected == S_OK, out != nullptr);
    // Registered either way: the container holds the only other reference.
    InterfacePtr<IUnknown> manager = qxlib::QueryServiceAs<IUnknown>(container.Get(), IID_IUB_ProviderManager);
    ASSERT_TRUE(manager);
    // One reference is the container's and one is the local pointer's; a successful call adds the
    // one in out, which makes 3 instead of 2.
    EXPECT_EQ(c.expected == S_OK ? 3u : 2u, RefsOf(manager.Get()));
    if (out) static_cast<IUnknown*>(out)->Release();
    container->Close();
  }
  void* out = nullptr;
  EXPECT_EQ(E_POINTER, PL_CreateProviderManager(Services(), IID_IUnknown, nullptr));
  EXPECT_EQ(E_INVALIDARG, PL_CreateProviderManager(nullptr, IID_IUnknown, &out));
  EXPECT_EQ(E_NOTIMPL, m_manager->Reserved3(nullptr, nullptr));
}

TEST_F(ProviderManagerTest, FactoryIsExportedFromTheModule) {
  HMODULE module = LoadLibraryW(u"QXLIB190.dll");
  ASSERT_NE(nullptr, module);
  EXPECT_NE(nullptr, GetProcAddress(module, "PL_CreateProviderManager"));
  FreeLibrary(module);
}

TEST_F(ProviderManagerTest, AProviderAnswersOnlyItsOwnInterface) {
  ULONG containerBefore = RefsOf(Services());
  auto* provider = new TestProvider(Services());
  EXPECT_EQ(containerBefore + 1, RefsOf(Services()));
  void* out = reinterpret_cast<void*>(1);
  // Unlike the usual COM object, a provider refuses even IID_IUnknown and clears out;
  // IID_IUB_Provider is the id it answers.
  EXPECT_EQ(E_NOINTERFACE, provider->QueryInterface(IID_IUnknown, &out));
  EXPECT_EQ(nullptr, out);
  ASSERT_EQ(S_OK, provider->QueryInterface(IID_IUB_Provider, &out));
  EXPECT_EQ(static_cast<IUB_Provider*>(provider), out);
  EXPECT_EQ(E_NOTIMPL, provider->Reserved3(nullptr, nullptr));
  // The first Release gives back the QueryInterface reference, the second the one from new. Only
  // then is the provider destroyed and its reference on the container returned.
  EXPECT_EQ(1u, provider->Release());
  EXPECT_EQ(0u, provider->Release());
  EXPECT_EQ(1, g_log.destroyed);
  EXPECT_EQ(containerBefore, RefsOf(Services()));
}

}  // namespace
}  // namespace itemstest
