// plugin_fakes.cpp - the plug-in registry, service objects, groups and commands of the plug-in tests.
#include "fakes/plugin_fakes.h"

#include <qxsys190/context.h>

#include "fakes/counted.h"

namespace fakes {

// Held by shared pointer in the PluginSetup, the registry and each command provider, so an object
// that a caller still references after the setup is gone can go on reading and recording.
struct PluginSetup::State {
  std::vector<PluginServiceSetup> setups;
  std::vector<std::u16string> kindsAsked;
  std::vector<PluginExecution> executed;
};

namespace {

// Reference counting and the interface query of a fake; answers IUnknown and the identifiers given.
template <typename Interface>
class Answering : public Counted<Interface> {
 public:
  explicit Answering(std::vector<IID> ids) : m_ids(std::move(ids)) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    bool known = IsEqualIID(riid, IID_IUnknown);
    // One match among the given identifiers is enough, and each of them yields the same interface
    // pointer. An empty list would leave IUnknown alone.
    for (const IID& id : m_ids) known = known || IsEqualIID(riid, id);
    if (!known) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }

 private:
  std::vector<IID> m_ids;
};

// The four automation operations, which no caller here uses.
template <typename Interface>
class Dispatch : public Answering<Interface> {
 public:
  using Answering<Interface>::Answering;
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

class Command final : public Dispatch<IQX_PluginCommand> {
 public:
  explicit Command(PluginCommandSetup setup) : Dispatch({IID_IDispatch}), m_setup(setup) {}
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT GetCommandId(LONG* id) override {
    *id = m_setup.id;
    return S_OK;
  }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT GetInfo(QX_PluginCommandInfo* info) override {
    // The mask is compared as a whole: a request that adds other bits to the text bit is refused,
    // and the info stays untouched.
    if (info->mask != kPluginCommandText) return E_INVALIDARG;
    // Each call allocates a new string, which the caller has to free; a setup without a text gives
    // null with success.
    info->text = m_setup.text ? SysAllocString(m_setup.text) : nullptr;
    return S_OK;
  }

 private:
  PluginCommandSetup m_setup;
};

// Hands out one element after another from a list made for each call.
template <typename Interface, typename Element, typename Make>
class Enumerator final : public Dispatch<Interface> {
 public:
  // The make function carries its own copy of the elements, so the enumerator does not need the
  // object that created it to stay alive.
  Enumerator(size_t count, Make make) : Dispatch<Interface>({IID_IDispatch}), m_count(count), m_make(make) {}
  HRESULT Next(Element** out) override {
    *out = nullptr;
    // The end is told by S_FALSE and a null element: with two elements the answers are S_OK, S_OK,
    // S_FALSE, and S_FALSE again after that. Each element is made when asked for, and its creation
    // reference passes to the caller.
    if (m_next >= m_count) return S_FALSE;
    *out = m_make(m_next++);
    return S_OK;
  }

 private:
  size_t m_count;
  size_t m_next = 0;
  Make m_make;
};

class Group final : public Dispatch<IQX_PluginCommandGroup> {
 public:
  explicit Group(std::vector<PluginCommandSetup> commands) : Dispatch({IID_IDispatch}), m_commands(std::move(commands)) {}
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT GetCommands(IQX_PluginCommandEnum** out) override {
    // Captures the commands by value, since the caller may release the group while still walking
    // its commands.
    auto make = [commands = m_commands](size_t i) -> IQX_PluginCommand* { return new Command(commands[i]); };
    *out = new Enumerator<IQX_PluginCommandEnum, IQX_PluginCommand, decltype(make)>(m_commands.size(), make);
    return S_OK;
  }

 private:
  std::vector<PluginCommandSetup> m_commands;
};

// Knows its service by the index into the shared setups, so their order must not change while a
// provider lives.
class CommandProvider final : public Dispatch<IQX_PluginCommandProvider> {
 public:
  CommandProvider(std::shared_ptr<PluginSetup::State> state, size_t service)
      : Dispatch({IID_IDispatch, IID_IQX_PluginCommandProvider}), m_state(std::move(state)), m_service(service) {}
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT GetCommandGroups(BSTR contextKind, IQX_PluginGroupEnum** out) override {
    // Recorded at the call itself, even if the caller never takes a group from the enumerator; a
    // null kind is kept as the text "<null>".
    m_state->kindsAsked.push_back(contextKind ? contextKind : u"<null>");
    auto groups = m_state->setups[m_service].groups;
    auto make = [groups](size_t i) -> IQX_PluginCommandGroup* { return new Group(groups[i]); };
    *out = new Enumerator<IQX_PluginGroupEnum, IQX_PluginCommandGroup, decltype(make)>(groups.size(), make);
    return S_OK;
  }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  // Runs nothing: the service id, command and item address are recorded for the test, and success
  // is answered with result 0 if the caller wants one.
  HRESULT Execute(LONG command, BSTR itemUrl, LONG* result) override {
    m_state->executed.push_back({m_state->setups[m_service].serviceId, command, itemUrl ? itemUrl : u"<null>"});
    if (result) *result = 0;
    return S_OK;
  }

 private:
  std::shared_ptr<PluginSetup::State> m_state;
  size_t m_service;
};

class Registry final : public Answering<IQX_PluginRegistry> {
 public:
  explicit Registry(std::shared_ptr<PluginSetup::State> state)
      : Answering({IID_IQX_PluginRegistry}), m_state(std::move(state)) {}
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  // The key has to equal a setup's key exactly. An unknown key and an unknown value name both end
  // in E_FAIL with a null value.
  HRESULT GetStringValue(LPCWSTR key, LPCWSTR name, IStringObject** value) override {
    *value = nullptr;
    const PluginServiceSetup* setup = Find(key);
    if (!setup) return E_FAIL;
    std::u16string wanted = name;
    if (wanted == u"Type") return ShrStringCreate(setup->type.c_str(), value);
    if (wanted == u"SRVCID") return ShrStringCreate(setup->serviceId.c_str(), value);
    return E_FAIL;
  }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  // The state lies one level below the service's key: for a setup with key "A" it is found under
  // "A\Schemora" by the name "State". A setup without a state answers as if the value were
  // missing, and the caller's number is then left as it was.
  HRESULT GetNumberValue(LPCWSTR key, LPCWSTR name, DWORD* value) override {
    std::u16string path = key;
    for (const PluginServiceSetup& setup : m_state->setups) {
      if (path != setup.key + u"\\Schemora" || std::u16string(name) != u"State" || !setup.hasState) continue;
      *value = setup.state;
      return S_OK;
    }
    return E_FAIL;
  }
  HRESULT EnumServiceKey(DWORD index, IStringObject** key) override {
    *key = nullptr;
    // The failure ends the caller's count: with three setups, indexes 0 to 2 give keys and 3
    // fails.
    if (index >= m_state->setups.size()) return E_FAIL;
    return ShrStringCreate(m_state->setups[index].key.c_str(), key);
  }

 private:
  // The first setup with the key wins. The pointer leads into the shared vector, which stays
  // unchanged once the constructor has filled it.
  const PluginServiceSetup* Find(LPCWSTR key) const {
    for (const PluginServiceSetup& setup : m_state->setups)
      if (setup.key == key) return &setup;
    return nullptr;
  }
  std::shared_ptr<PluginSetup::State> m_state;
};

}  // namespace

PluginSetup::PluginSetup(IQX_ServiceContainer* services, std::vector<PluginServiceSetup> setups)
    : m_services(services), m_state(std::make_shared<State>()) {
  // Filled before the registry and the providers are made, as they read the setups through the
  // shared state.
  m_state->setups = std::move(setups);
  auto* registry = new Registry(m_state);
  m_services->RegisterService(IID_IQX_PluginRegistry, registry);
  registry->Release();
  for (size_t i = 0; i < m_state->setups.size(); ++i) {
    CLSID id;
    // A setup that is not marked registered, or whose id does not parse, stays listed in the
    // registry but gets no provider, which lets a test meet a listed service without an object
    // behind it.
    if (!m_state->setups[i].registered || FAILED(CLSIDFromString(m_state->setups[i].serviceId.c_str(), &id))) continue;
    auto* provider = new CommandProvider(m_state, i);
    SysRegisterService(id, static_cast<IDispatch*>(provider));
    // Drops the creation reference, so the provider's life rests with the service registration.
    provider->Release();
  }
}

PluginSetup::~PluginSetup() {
  m_services->RevokeService(IID_IQX_PluginRegistry);
  // Goes by the service id alone, without asking whether a provider was registered for the setup.
  for (const PluginServiceSetup& setup : m_state->setups) {
    CLSID id;
    if (SUCCEEDED(CLSIDFromString(setup.serviceId.c_str(), &id))) SysRevokeService(id);
  }
}

// The reference shows later calls too, as it leads to the shared record itself; copy it to keep
// the kinds beyond the life of the PluginSetup.
const std::vector<std::u16string>& PluginSetup::KindsAsked() const { return m_state->kindsAsked; }

const std::vector<PluginExecution>& PluginSetup::Executed() const { return m_state->executed; }

}  // namespace fakes
